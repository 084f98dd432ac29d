// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DemoData.h"

#include "common/DateText.h"
#include "data/CustomerPhones.h"
#include "data/SqlUtil.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Fills a newly created database with sample customers and their numbers, menu groups, products,
// extras, orders with their lines, calls and SMS records, stopping at the first failed insert with
// the engine's message in *error. Ids are counted from 1 in table order, so orders, calls and SMS
// rows name customers and products by their 1-based place in kCustomers and kProducts. Money is
// stored as whole ten-thousandths of a yuan through yuan(), which rounds half away from zero: 38
// becomes 380000. Payment methods are read from sys_params, so those rows must exist before this
// runs.
constexpr qint64 yuan(double value)
{
    return qint64(value * 10000 + (value >= 0 ? 0.5 : -0.5));
}

// A sex below zero is stored as NULL, as for the company row; telType applies to tel only, and an
// empty tel2 means the customer has one number.
struct DemoCustomer
{
    const char* name;
    int sex;
    const char* addr;
    const char* street;
    const char* tel;
    int telType;
    const char* tel2;
};

// The place in this table plus one is the cust_id, which the orders, calls and SMS records below
// refer to, so rows must not be reordered or removed.
const DemoCustomer kCustomers[] = {
    {"王建国", 0, "福州市鼓楼区五四路128号3楼", "五四路", "13905912345", 1, "059187654321"},
    {"李秀英", 1, "福州市台江区八一七中路56号", "八一七中路", "13859001122", 1, ""},
    {"张伟", 0, "福州市晋安区福新中路22号1502", "福新中路", "18650123456", 1, ""},
    {"刘芳", 1, "福州市仓山区首山路9号", "首山路", "059183331234", 0, "15960001234"},
    {"陈明", 0, "福州市鼓楼区东街口百货大楼6楼", "东街", "13705915566", 1, ""},
    {"杨静", 1, "福州市鼓楼区温泉支路3号", "温泉支路", "17750607080", 1, ""},
    {"黄磊", 0, "福州市台江区工业路201号", "工业路", "059188776655", 0, ""},
    {"赵丽", 1, "福州市晋安区岳峰镇竹屿路6号", "竹屿路", "19905917788", 1, ""},
    {"周杰", 0, "福州市马尾区江滨东大道68号", "江滨东大道", "15805919900", 1, ""},
    {"吴敏", 1, "福州市鼓楼区杨桥中路100号", "杨桥中路", "13609505050", 1, ""},
    {"福州鑫源贸易有限公司", -1, "福州市仓山区浦上大道216号8楼", "浦上大道", "059187001234", 0, "059187001235"},
    {"郑强", 0, "福州市闽侯县上街镇学府路1号", "学府路", "18959112233", 1, ""},
};

// group is the 1-based group_id given to kGroups in order; price is in yuan and goes through
// yuan().
struct DemoProduct
{
    const char* name;
    const char* code;
    int group;
    double price;
    int type;
};

const char* const kGroups[] = {"招牌菜", "家常小炒", "汤类", "主食", "饮料"};

// The 1-based place of each product here is what the order lines store as product_id and how
// Line.product picks its name and price.
const DemoProduct kProducts[] = {
    {"荔枝肉", "lzr", 1, 38, 2},      {"佛跳墙（位）", "ftq", 1, 88, 2}, {"醉排骨", "zpg", 1, 42, 3},
    {"鱼香肉丝", "yxrs", 2, 28, 3},   {"宫保鸡丁", "gbjd", 2, 30, 3},    {"清炒时蔬", "cqss", 2, 18, 1},
    {"麻婆豆腐", "mpdf", 2, 22, 3},   {"鱼丸汤", "ywt", 3, 15, 3},        {"紫菜蛋花汤", "zcdht", 3, 12, 3},
    {"扬州炒饭", "yzcf", 4, 20, 3},   {"米饭", "mf", 4, 2, 3},           {"福州拌面", "fzbm", 4, 10, 3},
    {"酸梅汤", "smt", 5, 8, 3},       {"可乐", "kl", 5, 5, 3},
};

struct DemoSpecial
{
    const char* name;
    int charged;
    double price;
};

// charged is written as special_type and price is the surcharge added to a line's unit price;
// Line.special refers to these by place plus one.
const DemoSpecial kSpecials[] = {{"少辣", 0, 0}, {"不要香菜", 0, 0}, {"加辣", 0, 0},
                                 {"加饭", 1, 2}, {"大份", 1, 8},     {"打包盒", 1, 1}};

} // namespace

bool DemoData::insert(QSqlDatabase& db, QString* error)
{
    const QDateTime now = QDateTime::currentDateTime();
    int custId = 0;
    for (const DemoCustomer& c : kCustomers) {
        ++custId;
        if (!Sql::exec(db,
                       "insert into cust_info(cust_id,cust_name,sex,addr,company_addr,cust_jifen,group_id,"
                       "cust_type,create_date,update_date) values(?,?,?,?,?,0,0,0,?,?)",
                       {custId, QString::fromUtf8(c.name), c.sex < 0 ? QVariant() : QVariant(c.sex),
                        QString::fromUtf8(c.addr), QString::fromUtf8(c.street), DateText::toDbText(now), DateText::toDbText(now)},
                       error))
            return false;
        for (const char* tel : {c.tel, c.tel2}) {
            // Skips an empty second number, so a customer with no tel2 gets one phone row.
            if (!*tel)
                continue;
            // The second number's type comes from its first digit: "15960001234" gives 1 and
            // "059187654321" gives 0.
            const int type = tel == c.tel ? c.telType : (QByteArray(tel).startsWith('1') ? 1 : 0);
            if (!CustomerPhones::insert(db, {custId, QString::fromLatin1(tel), type, 0, {}, QStringLiteral("")}, error))
                return false;
        }
    }

    int groupId = 0;
    // Group ids run 1 to 5 in kGroups order, matching DemoProduct.group.
    for (const char* g : kGroups)
        if (!Sql::exec(db, "insert into product_group(group_id,group_name,parent_group_id) values(?,?,-1)",
                       {++groupId, QString::fromUtf8(g)}, error))
            return false;
    // Lower price tiers are 90% and 85% of the price and cost is 40%: a 28 yuan dish gets 280000,
    // 252000, 238000 and 112000.
    for (const DemoProduct& p : kProducts)
        if (!Sql::exec(db,
                       "insert into product(product_name,presave8,group_id,unit,price,price2,price3,cost,"
                       "wh_amount,product_type,ji_fen,create_date) values(?,?,?,'份',?,?,?,?,100,?,0,?)",
                       {QString::fromUtf8(p.name), QString::fromLatin1(p.code), p.group, yuan(p.price),
                        yuan(p.price * 0.9), yuan(p.price * 0.85), yuan(p.price * 0.4), p.type, DateText::toDbText(now)},
                       error))
            return false;
    for (const DemoSpecial& s : kSpecials)
        if (!Sql::exec(db,
                       "insert into product_special(product_special_name,special_type,price,unit) "
                       "values(?,?,?,'份')",
                       {QString::fromUtf8(s.name), s.charged, yuan(s.price)}, error))
            return false;

    // Orders: (customer, minutes ago, type, settled, [product, amount, extra]...)
    struct Line
    {
        int product;
        int amount;
        int special; // 0 none, else index+1 into kSpecials
    };
    struct Order
    {
        int cust;
        int minutesAgo;
        int type;
        int status;
        QList<Line> lines;
    };
    const QList<Order> orders = {
        {1, 150, 0, 1, {{1, 1, 0}, {10, 2, 4}, {13, 2, 0}}},
        {2, 120, 0, 1, {{4, 1, 1}, {11, 2, 0}}},
        {3, 95, 2, 1, {{2, 2, 0}, {8, 1, 0}}},
        {5, 70, 0, 0, {{5, 1, 3}, {7, 1, 0}, {11, 2, 0}}},
        {1, 45, 0, 0, {{3, 1, 0}, {12, 3, 6}}},
        {11, 30, 0, 0, {{1, 2, 5}, {2, 4, 0}, {9, 2, 0}, {11, 6, 0}}},
        {0, 20, 1, 0, {{6, 1, 2}, {10, 1, 0}}},
    };
    // A line's unit price includes the surcharge of its extra.
    const auto unitPrice = [](const Line& l) {
        // For line {10, 2, 4}: product 10 costs 20 and extra 4 adds 2, so the unit price is 220000
        // and the line total 440000.
        return yuan(kProducts[l.product - 1].price) + (l.special ? yuan(kSpecials[l.special - 1].price) : 0);
    };
    // Each order is paid by one of the shop's payment methods, taken in turn.
    QList<int> payments;
    {
        // Ordered by param_id so that the rotation over methods gives the same assignment each
        // time.
        QSqlQuery q = Sql::select(
            db, "select param_id from sys_params where param_type_id=1 order by param_id", {}, error);
        // A failed select ends the fill with its error, like a failed insert.
        if (!q.isActive())
            return false;
        while (q.next())
            payments.append(q.value(0).toInt());
    }
    int orderNo = 0;
    for (const Order& o : orders) {
        ++orderNo;
        // The order total is summed from the same unitPrice the detail lines use, so it equals the
        // sum of their totals.
        qint64 total = 0;
        for (const Line& l : o.lines)
            total += unitPrice(l) * l.amount;
        // Customer 0 is a walk-in order: cust_id -999 and empty name, address and number.
        const DemoCustomer* c = o.cust ? &kCustomers[o.cust - 1] : nullptr;
        // minutesAgo 150 puts sale_time two and a half hours before now; ship_date is 30 minutes
        // after sale_time.
        const QDateTime when = now.addSecs(-60LL * o.minutesAgo);
        // With three payment methods, orders 1, 4 and 7 take the first; with none the payment is a
        // NULL int.
        if (!Sql::exec(
                db,
                "insert into orders(order_id,cust_id,cust_name,sale_time,order_type,status,payment,"
                "total_price,discount,if_tax,tax,ship_date,ship_addr,ship_tel,ship_contact,tb_id,remark,"
                "presave8) values(?,?,?,?,?,?,?,?,1,0,0,?,?,?,?,-999,'','demo')",
                {orderNo, o.cust ? o.cust : -999, c ? QString::fromUtf8(c->name) : QString(),
                 DateText::toDbText(when), o.type, o.status,
                 payments.isEmpty() ? QVariant(QMetaType::fromType<int>())
                                    : QVariant(payments.at((orderNo - 1) % payments.size())),
                 total, DateText::toDbText(when.addSecs(1800)), c ? QString::fromUtf8(c->addr) : QString(),
                 c ? QString::fromLatin1(c->tel) : QString(), c ? QString::fromUtf8(c->name) : QString()},
                error))
            return false;
        for (const Line& l : o.lines) {
            const DemoProduct& p = kProducts[l.product - 1];
            // Recomputed per line so the stored price includes the extra's surcharge, with
            // special_desc naming that extra.
            const qint64 price = unitPrice(l);
            if (!Sql::exec(db,
                           "insert into Order_detail(order_id,product_id,product_name,price,amount,total,"
                           "special_desc) values(?,?,?,?,?,?,?)",
                           {orderNo, l.product, QString::fromUtf8(p.name), price, l.amount, price * l.amount,
                            l.special ? QString::fromUtf8(kSpecials[l.special - 1].name) : QString()},
                           error))
                return false;
        }
    }

    // Calls: (customer or 0 with a number, minutes ago, duration, type, status)
    struct Call
    {
        int cust;
        const char* tel;
        int minutesAgo;
        int seconds;
        int type;
        int status;
    };
    const Call calls[] = {
        {1, "", 152, 95, 0, 1},  {2, "", 122, 64, 0, 1},        {3, "", 97, 40, 0, 1},
        {0, "13312345678", 85, 0, 0, 0}, {5, "", 72, 120, 0, 1}, {0, "4008123123", 60, 0, 0, 2},
        {9, "", 50, 33, 1, 1},  {1, "", 47, 58, 0, 1},         {11, "", 32, 180, 0, 1},
        {6, "", 10, 0, 0, 0},
    };
    int callId = 0;
    for (const Call& c : calls) {
        ++callId;
        // A known customer's call shows the first number from kCustomers; with cust 0 the row's
        // own number is used and cust_id is -999.
        const DemoCustomer* cust = c.cust ? &kCustomers[c.cust - 1] : nullptr;
        // start is minutesAgo before now and end_time adds the duration in seconds, so an
        // unanswered call with 0 seconds starts and ends together.
        const QDateTime start = now.addSecs(-60LL * c.minutesAgo);
        if (!Sql::exec(db,
                       "insert into call_info(call_id,start_time,end_time,call_dur,call_tel,local_nbr,cust_name,"
                       "cust_id,call_type,status,if_record,rec_file,remark,line_no,GuiShuDi,ZIP_STATE,BOX_ID,"
                       "preserve8) values(?,?,?,?,?,'',?,?,?,?,0,'','',1,'',0,1,'demo')",
                       {callId, DateText::toDbText(start), DateText::toDbText(start.addSecs(c.seconds)), c.seconds,
                        cust ? QString::fromLatin1(cust->tel) : QString::fromLatin1(c.tel),
                        cust ? QString::fromUtf8(cust->name) : QString(), cust ? c.cust : -999, c.type,
                        c.status},
                       error))
            return false;
    }

    const struct
    {
        int cust;
        const char* text;
        const char* status;
        int minutesAgo;
    } sms[] = {
        {1, "您的订单已送出，预计30分钟送达。", "发送成功", 140},
        {2, "本周新菜：荔枝肉八折优惠，欢迎订购！", "发送成功", 110},
        {3, "好的，谢谢！", "接收", 90},
        {5, "您的订单已送出，预计30分钟送达。", "发送失败", 65},
    };
    int smsIndex = 0;
    for (const auto& s : sms) {
        // Every SMS row names a customer, so s.cust is at least 1 and the lookup stays inside
        // kCustomers.
        const DemoCustomer& c = kCustomers[s.cust - 1];
        if (!Sql::exec(db,
                       "insert into SmsRecordTable(SmsIndex,SmsTime,Name,PhoneNumber,SmsContent,Status,CommName,"
                       "client_no) values(?,?,?,?,?,?,'/dev/ttyUSB0',-888)",
                       {++smsIndex, DateText::toDbText(now.addSecs(-60LL * s.minutesAgo)), QString::fromUtf8(c.name),
                        QString::fromLatin1(c.tel), QString::fromUtf8(s.text), QString::fromUtf8(s.status)},
                       error))
            return false;
    }
    return true;
}

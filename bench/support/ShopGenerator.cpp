// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ShopGenerator.h"

#include "data/CustomerPhones.h"

#include <QDateTime>
#include <QSqlDriver>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sqlite3.h>

namespace {

// Fills a freshly opened shop database with a catalogue, customers and their numbers, orders with
// lines, calls and messages, through prepared SQLite statements on the connection's raw handle.
// One Draw seeded from the spec feeds every builder in a fixed order, so the same spec gives the
// same rows; reordering the builders or adding a draw changes every value drawn after it. All rows
// go into one transaction, and any SQLite failure ends the process through check.
sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    // The Qt SQLite driver's handle is a QVariant holding a sqlite3 pointer; this reads that
    // pointer out of the variant's storage.
    return *static_cast<sqlite3* const*>(v.constData());
}

void check(int rc, sqlite3* h, const char* what)
{
    // SQLITE_DONE and SQLITE_ROW are normal results of a step, so only other codes count as
    // failures, and each failure ends the process with SQLite's message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "shop generator: %s: %s\n", what, sqlite3_errmsg(h));
        std::exit(1);
    }
}

// A prepared insert run once per row; the values are bound by position. Millions of rows go in
// through the C interface: QSqlQuery costs several times more per row.
class Insert
{
public:
    // A statement that fails to prepare stops the process, so any Insert that exists holds a
    // prepared statement.
    Insert(sqlite3* h, const char* sql) : m_h(h) { check(sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr), h, sql); }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    Insert& i(int pos, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, pos, v);
        return *this;
    }
    Insert& t(int pos, const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, needed because utf8 is destroyed when this
        // method returns.
        sqlite3_bind_text(m_stmt, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        check(sqlite3_step(m_stmt), m_h, "insert");
        // The reset lets the next row reuse the statement; bindings survive it, so a position not
        // rebound repeats the previous row's value.
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3* m_h;
    sqlite3_stmt* m_stmt = nullptr;
};

// Word lists, weighted by repetition where real shops are lopsided (a few surnames are common).
const QStringList kSurnames = QStringLiteral(
    "王 王 王 李 李 李 张 张 张 刘 刘 陈 陈 杨 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 "
    "田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 "
    "薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 向 汤 欧阳 司马 上官").split(u' ');
const QString kGivenChars = QStringLiteral(
    "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬斌宇浩凯鹏飞辉建国志刚文"
    "博海波云峰鑫林雪梅琳晨欣怡子涵梓轩雨婷思佳俊杰嘉豪诗琪一鸣晓东春生德福顺利成荣金宝翠兰凤珍慧君");
const QStringList kCities = QStringLiteral("福州市 厦门市 泉州市 上海市 杭州市 苏州市 南京市 广州市 深圳市 北京市 "
                                           "常州市 宁波市 温州市 合肥市 长沙市 武汉市")
                                .split(u' ');
const QStringList kDistricts = QStringLiteral("鼓楼区 台江区 仓山区 晋安区 思明区 湖里区 丰泽区 鲤城区 浦东新区 "
                                              "西湖区 姑苏区 玄武区 天河区 南山区 朝阳区 海淀区 新北区 鄞州区")
                                   .split(u' ');
const QStringList kRoads = QStringLiteral(
    "五一路 八一七路 中山路 解放路 人民路 建设路 和平路 东街 西湖路 湖东路 工业路 福新路 华林路 温泉路 "
    "六一路 杨桥路 白马路 江滨大道 金山大道 长乐路 延安路 南京路 淮海路 北京路 学院路 科技路 新华路 "
    "胜利路 光明路 青年路 朝阳街 文化街 府前街 滨海路 环城路 望江路 龙腾路 兴业路 迎宾大道 东环路")
                                 .split(u' ');
const QStringList kEstates = QStringLiteral(
    "阳光花园 金色家园 幸福里 锦绣华庭 碧水湾 世纪城 龙湖天街 万科城 翠苑小区 怡景苑 东方明珠 "
    "香榭丽舍 海景公寓 书香门第 紫金城 桂花园 新城国际 丽景湾 名仕花园 凤凰城")
                                   .split(u' ');
const QStringList kLandmarks = QStringLiteral("地铁站旁 菜市场对面 学校门口 银行隔壁 公交站 超市楼上 医院后门 "
                                              "公园北门 加油站旁 写字楼")
                                   .split(u' ');
const QStringList kCategories = QStringLiteral(
    "招牌菜 凉菜 热菜 汤羹 主食 面点 小吃 饮料 酒水 甜品 海鲜 河鲜 家常菜 川菜 湘菜 粤菜 闽菜 素菜 "
    "烧烤 火锅 盖浇饭 炒饭 炒面 粥品 套餐 早点 卤味 果汁 水果 特价")
                                    .split(u' ');
const QStringList kDishWords = QStringLiteral(
    "宫保鸡丁 鱼香肉丝 麻婆豆腐 红烧肉 糖醋排骨 水煮鱼 回锅肉 青椒肉丝 西红柿炒蛋 酸菜鱼 "
    "清蒸鲈鱼 蒜蓉西兰花 干锅花菜 可乐鸡翅 黄焖鸡 扬州炒饭 牛肉面 小笼包 葱油饼 酸辣汤")
                                   .split(u' ');
const char* const kAreaCodes[] = {"010", "021", "0591", "0592", "0755", "0571", "020", "0512", "0519", "0595"};

class Draw
{
public:
    explicit Draw(quint64 seed) : m_rng(seed) {}
    quint64 next() { return m_rng(); }
    // The 64-bit draw modulo n gives 0 to n-1; for example below(10) < 7 holds for 7 of its 10
    // outcomes.
    int below(int n) { return int(m_rng() % quint64(n)); }
    const QString& pick(const QStringList& list) { return list.at(below(int(list.size()))); }
    QString digits(int count)
    {
        QString s;
        s.reserve(count);
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }
    QString name()
    {
        QString n = pick(kSurnames);
        // Seven in ten names get two given characters after the surname, the rest one.
        const int given = below(10) < 7 ? 2 : 1;
        for (int i = 0; i < given; ++i)
            n += kGivenChars.at(below(int(kGivenChars.size())));
        return n;
    }
    QString address()
    {
        QString a = pick(kCities) + pick(kDistricts) + pick(kRoads) + QString::number(1 + below(300)) + u'号';
        // Two in three addresses get an estate part: a building of 1 to 30, then a floor of 1 to
        // 30 and a unit of 1 to 4 padded to two digits, so floor 12 unit 3 reads 1203.
        if (below(3) > 0)
            a += pick(kEstates) + QString::number(1 + below(30)) + QStringLiteral("栋") +
                 QString::number(1 + below(30)) + QString::number(1 + below(4)).rightJustified(2, u'0');
        return a;
    }

private:
    std::mt19937_64 m_rng;
};

void buildCatalogue(sqlite3* h, const ShopSpec& spec, Draw& draw)
{
    Insert group(h, "insert into product_group(group_id,group_name,parent_group_id) values(?,?,-1)");
    for (int g = 1; g <= spec.categories; ++g)
        group.i(1, g).t(2, g <= kCategories.size() ? kCategories.at(g - 1) : QStringLiteral("分类%1").arg(g)).run();
    Insert product(h, "insert into product(product_id,product_name,group_id,unit,price) values(?,?,?,'份',?)");
    // Products cycle through the groups, so with 30 categories product 31 lands in group 1; max
    // keeps the modulo off zero. buildOrders repeats the price formula, so order lines match the
    // product rows.
    for (int p = 1; p <= spec.products; ++p)
        product.i(1, p)
            .t(2, draw.pick(kDishWords) + QString::number(p))
            .i(3, 1 + (p - 1) % std::max(1, spec.categories))
            .i(4, 100000 + p * 1000)
            .run();
}

void buildCustomers(sqlite3* h, const ShopSpec& spec, Draw& draw, GeneratedShop& shop)
{
    Insert customer(h, "insert into cust_info(cust_id,cust_name,sex,addr,addr2,company_addr,nationality,remark,"
                       "group_id) values(?,?,?,?,?,?,?,?,-999)");
    // The reversed copy is what the caller lookup searches; CustomerPhones writes it in the program.
    Insert phone(h, "insert into cust_phone(Tel,type,cust_id,if_ext,tel_rev) values(?,?,?,0,?)");
    for (int c = 1; c <= spec.customers; ++c) {
        const QString name = draw.name();
        const QString addr = draw.address();
        // The second address is filled for one customer in five, the remark is always empty, and
        // the statement fixes the group at -999.
        customer.i(1, c)
            .t(2, name)
            .i(3, draw.below(2))
            .t(4, addr)
            .t(5, draw.below(5) == 0 ? draw.address() : QString())
            .t(6, draw.pick(kRoads))
            .t(7, draw.pick(kLandmarks))
            .t(8, QString())
            .run();
        // Declared outside the number loop so the sampling below sees this customer's mobile and
        // the local part of its first fixed line only.
        QString mobile, local;
        for (int n = 0; n < spec.numbersPerCustomer; ++n) {
            if (n == 0) {
                // An 11-digit mobile: 1, then a digit from 3 to 9, then nine random digits.
                mobile = u'1' + QString::number(3 + draw.below(7)) + draw.digits(9);
                phone.t(1, mobile).i(2, 1).i(3, c).t(4, CustomerPhones::reversedNumber(mobile)).run();
            } else {
                // Most fixed lines are stored with their area code, some without.
                const QString part = QString::number(2 + draw.below(8)) + draw.digits(7);
                // The local part is a digit from 2 to 9 plus seven digits; six in ten also get one
                // of the ten area codes in front.
                const QString fixed = draw.below(10) < 6 ? QString::fromLatin1(kAreaCodes[draw.below(10)]) + part : part;
                if (local.isEmpty())
                    local = part;
                phone.t(1, fixed).i(2, 0).i(3, c).t(4, CustomerPhones::reversedNumber(fixed)).run();
            }
        }
        // With the default of 100, customers 100, 200 and so on are sampled; a customer without a
        // fixed line adds no local number, so sampleLocalNumbers can be shorter than the other
        // lists.
        if (spec.sampleEvery > 0 && c % spec.sampleEvery == 0) {
            shop.sampleMobiles << mobile;
            if (!local.isEmpty())
                shop.sampleLocalNumbers << local;
            shop.sampleNames << name;
            shop.sampleAddresses << addr;
        }
    }
}

QString timeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void buildOrders(sqlite3* h, const ShopSpec& spec, Draw& draw)
{
    if (spec.orders <= 0)
        return;
    Insert order(h, "insert into orders(order_id,cust_id,cust_name,sale_time,order_type,status,total_price) "
                    "values(?,?,?,?,?,1,?)");
    Insert line(h, "insert into Order_detail(order_id,product_id,product_name,price,amount,total) "
                   "values(?,?,?,?,?,?)");
    const QDateTime first(spec.firstDay, QTime(10, 0));
    // Orders are spread evenly: order o is placed o times step seconds after 10:00 on the first
    // day, truncated to whole seconds.
    const double step = double(spec.days) * 86400.0 / spec.orders;
    for (int o = 1; o <= spec.orders; ++o) {
        const int cust = spec.customers > 0 ? 1 + draw.below(spec.customers) : -999;
        qint64 total = 0;
        // Each line draws a product, its catalogue price and an amount of 1 to 3; the order total
        // sums the line totals, and without products an order has no lines and a total of 0.
        for (int l = 0; l < spec.linesPerOrder && spec.products > 0; ++l) {
            const int p = 1 + draw.below(spec.products);
            const qint64 price = 100000 + p * 1000;
            const int amount = 1 + draw.below(3);
            total += price * amount;
            line.i(1, o).i(2, p).t(3, QStringLiteral("菜品%1").arg(p)).i(4, price).i(5, amount).i(6, price * amount).run();
        }
        // The order row follows its lines because its total is only known once they are drawn;
        // eight in ten orders get type 0, the rest 2.
        order.i(1, o)
            .i(2, cust)
            .t(3, QStringLiteral("客户%1").arg(cust))
            .t(4, timeText(first.addSecs(qint64(o * step))))
            .i(5, draw.below(10) < 8 ? 0 : 2)
            .i(6, total)
            .run();
    }
}

void buildCalls(sqlite3* h, const ShopSpec& spec, Draw& draw)
{
    if (spec.calls <= 0)
        return;
    Insert call(h, "insert into call_info(call_id,start_time,end_time,call_time,call_dur,call_tel,cust_name,cust_id,"
                   "call_type,status,if_record,rec_file,line_no) values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QDateTime first(spec.firstDay, QTime(9, 0));
    // For example, 1,000,000 calls over 730 days give step = 730 × 86400 / 1,000,000 = 63.072 s,
    // so call 1 starts 63 s after 9:00 and call 2 at 126 s.
    const double step = double(spec.days) * 86400.0 / spec.calls;
    for (int c = 1; c <= spec.calls; ++c) {
        const QDateTime start = first.addSecs(qint64(c * step));
        const int dur = 15 + draw.below(180);
        // Seven in ten calls belong to a random existing customer and carry a generated name; the
        // rest get -999 and an empty name.
        const bool known = spec.customers > 0 && draw.below(10) < 7;
        const int cust = known ? 1 + draw.below(spec.customers) : -999;
        const QString tel = u'1' + QString::number(3 + draw.below(7)) + draw.digits(9);
        const int type = draw.below(10) < 8 ? 0 : 1; // mostly incoming (0), else outgoing (1)
        // Nine in ten calls count as answered; those set both the status and the recorded flag and
        // name a recording after the call id, such as 42.wav.
        const int answered = draw.below(10) < 9 ? 1 : 0;
        call.i(1, c)
            .t(2, timeText(start))
            .t(3, timeText(start.addSecs(dur)))
            .i(4, dur)
            .i(5, dur)
            .t(6, tel)
            .t(7, known ? QStringLiteral("客户%1").arg(cust) : QString())
            .i(8, cust)
            .i(9, type)
            .i(10, answered)
            .i(11, answered)
            .t(12, answered ? QString::number(c) + QStringLiteral(".wav") : QString())
            .i(13, draw.below(2))
            .run();
    }
}

void buildMessages(sqlite3* h, const ShopSpec& spec, Draw& draw)
{
    if (spec.messages <= 0)
        return;
    Insert message(h, "insert into SmsRecordTable(SmsIndex,SmsTime,Name,PhoneNumber,SmsContent,Status,CommName) "
                      "values(?,?,?,?,?,?,?)");
    const QStringList statuses{QStringLiteral("接收"), QStringLiteral("发送成功"), QStringLiteral("发送失败")};
    const QDateTime first(spec.firstDay, QTime(9, 0));
    const double step = double(spec.days) * 86400.0 / spec.messages;
    for (int m = 1; m <= spec.messages; ++m) {
        const bool known = spec.customers > 0 && draw.below(10) < 7;
        // The status draws twice: half the messages take the first status, and nine in ten of the
        // rest the second, giving about 50, 45 and 5 percent.
        message.i(1, m)
            .t(2, timeText(first.addSecs(qint64(m * step))))
            .t(3, known ? QStringLiteral("客户%1").arg(1 + draw.below(spec.customers)) : QString())
            .t(4, u'1' + QString::number(3 + draw.below(7)) + draw.digits(9))
            .t(5, QStringLiteral("您好，您订的%1已送出~请稍候").arg(draw.pick(kDishWords)))
            .t(6, statuses.at(draw.below(10) < 5 ? 0 : (draw.below(10) < 9 ? 1 : 2)))
            .t(7, draw.below(2) ? QStringLiteral("com1:") : QStringLiteral("com2:"))
            .run();
    }
}

} // namespace

std::unique_ptr<GeneratedShop> ShopGenerator::build(const ShopSpec& spec)
{
    auto shop = std::make_unique<GeneratedShop>();
    shop->spec = spec;
    QString error;
    shop->database = Database::open(shop->folder.path() + u'/', {}, &error);
    // A failed open prints the reason Database::open gave and ends the process, so callers never
    // receive a null shop.
    if (!shop->database) {
        std::fprintf(stderr, "shop generator: cannot create the database: %s\n", qPrintable(error));
        std::exit(1);
    }
    sqlite3* h = handleOf(shop->database->connection());
    // Building only: the measured statements run on the normal WAL database afterwards.
    check(sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN",
                       nullptr, nullptr, nullptr),
          h, "begin");
    Draw draw(spec.seed);
    buildCatalogue(h, spec, draw);
    buildCustomers(h, spec, draw, *shop);
    buildOrders(h, spec, draw);
    buildCalls(h, spec, draw);
    buildMessages(h, spec, draw);
    // COMMIT has to come first, since SQLite cannot change the journal mode inside an open
    // transaction.
    check(sqlite3_exec(h, "COMMIT; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL", nullptr, nullptr,
                       nullptr),
          h, "commit");
    return shop;
}

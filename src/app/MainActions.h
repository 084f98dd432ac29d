// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Everything the main window's menus, navigation bar and application menu can do. Several
// entries may share one action ("配料管理" and "点菜特殊要求"); each action is handled once.
enum class MainAction
{
    // 信息
    CustInfo,            // 客户资料管理: TfrmCustInfo
    ImportCust,          // 客户资料导入
    ExportCust,          // 客户资料导出
    ProductManager,      // 菜谱管理 (navigation bar, application menu): TfrmProduct
    SpecialRequirements, // 配料管理 / 点菜特殊要求: workspace page
    Memo,                // 备忘录: workspace scheduler page
    ExtendConf,          // 信息设置: TfrmExtend_conf
    ImportProducts,      // 菜谱导入: TfrmImportProd
    Exit,                // 退出系统 / 退出程序
    // 电话
    CustBlack,  // 特殊号码管理
    ClrFiles,   // 录音文件清理
    SysConf,    // 基本设置 / 电话基本设置
    SpeechBox,  // 语音信箱管理
    SpeechLead, // 自动语音导航管理
    SpeechOut,  // 语音群呼
    // 短信
    SendSms,         // 发送短信
    SmsCfg,          // 手机设置
    ReconnectPhones, // 重新连接手机
    PhoneInfo,       // 查看手机信息
    // 查询
    OrderQuery,       // 订单查询
    CustQuery,        // 客户资料查询
    CallHistory,      // 历史通话记录 / 通话查询
    SmsQuery,         // 短信查询
    AreaCodeQuery,    // 区号查询
    MobileQuery,      // 手机号归属地查询
    CommonPhoneQuery, // 常用电话查询
    // 报表
    TodaySales,   // 今日销售统计
    SalesRanking, // 销售排行表 / 产品销售排行榜
    SalesTrend,   // 销售趋势表 / 销售趋势图
    CallStats,    // 话务统计
    // 系统
    Backup,         // 数据备份
    Restore,        // 数据恢复
    Compress,       // 压缩数据库
    UserManager,    // 用户管理
    ChangePassword, // 修改登陆密码
    // 帮助
    Manual,       // 使用手册
    OnlineUpdate, // 软件在线升级 / 在线升级
    CompanyWeb,   // 访问公司网站
    About,        // 关于...
    // Navigation bar only
    TodayOrders, // 今日订单
    NewOrder,    // 新订单
    TodayCalls,  // 今日通话记录
    Settlement,  // 送餐结算
};

// The administrator rules of the main window.
namespace MainActions {

// The entries of the main menu that other users do not see (the sub-menus "电话设置" and
// "备份/恢复" and the whole "报表" menu go with them).
bool hiddenFromOthers(MainAction action);

// The message with which the handler itself turns a user other than the administrator away;
// empty when the action is open to everybody (or `administrator`), whichever menu it was chosen
// from.
QString refusal(MainAction action, bool administrator);

} // namespace MainActions

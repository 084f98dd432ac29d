// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainActions.h"

#include "core/UserRights.h"

bool MainActions::hiddenFromOthers(MainAction action)
{
    // ImportCust is absent here but refused in refusal(), so other users still see that entry and
    // its handler turns them away.
    switch (action) {
    case MainAction::ExtendConf:
    case MainAction::CustBlack:
    case MainAction::ClrFiles:
    case MainAction::SysConf:
    case MainAction::SpeechBox:
    case MainAction::SpeechLead:
    case MainAction::SpeechOut:
    case MainAction::ExportCust:
    case MainAction::Backup:
    case MainAction::Restore:
    case MainAction::Compress:
    case MainAction::UserManager:
    case MainAction::TodaySales:
    case MainAction::SalesRanking:
    case MainAction::SalesTrend:
    case MainAction::CallStats:
        return true;
    default:
        return false;
    }
}

QString MainActions::refusal(MainAction action, bool administrator)
{
    // The administrator is never refused, whatever the action.
    if (administrator)
        return {};
    switch (action) {
    case MainAction::ImportCust:
        return QStringLiteral("只有管理员才可以导入");
    case MainAction::ExportCust:
        return QStringLiteral("只有管理员才可以导出");
    case MainAction::ClrFiles:
    case MainAction::Backup:
    case MainAction::Restore:
    case MainAction::Compress:
    case MainAction::ExtendConf:
    case MainAction::CustBlack:
    case MainAction::SysConf:
    case MainAction::SpeechBox:
    case MainAction::SpeechLead:
    case MainAction::SpeechOut:
    case MainAction::TodaySales:
    case MainAction::SalesRanking:
    case MainAction::SalesTrend:
    case MainAction::CallStats:
        // Every action in this group shares the one general administrator-only text; import,
        // export and user management have their own wording.
        return UserRights::adminOnlyMessage();
    case MainAction::UserManager:
        return QStringLiteral("只有管理员才可以管理用户");
    // Actions not listed are open to everyone, so a new MainAction is unrestricted until it is
    // added here.
    default:
        return {};
    }
}

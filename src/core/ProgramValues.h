// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IniFile;

// The program-wide values: one object for the program's lifetime, handed to every part that
// needs to know who is logged in, where the data folder is or what the product is called. The
// field names are the ones the rest of the system uses for these values.
class ProgramValues
{
public:
    // The data folder (see DataFolder), with a trailing "/".
    QString ProgramFolder;
    // users.user_id of the operator; 0 is the administrator, and the value before a login.
    int CurrentUserId = 0;
    // The user name as typed at login, trimmed.
    QString CurrentUserName;
    // The version the program was built as.
    QString FileVersion = QStringLiteral(QUORVEL_VERSION);
    // Product texts from conf.ini [productInfo]: captions, login and About windows.
    QString ProductName = QStringLiteral("Quorvel");
    QString CompanyName;
    QString CompanyWeb; // the address opened by "访问公司网站"
    QString NoticeText; // [productInfo] copyright
    // conf.ini [update] updateaddr: the base address of the online update.
    QString UpdateAddress;
    // conf.ini [other] machinePart and serialNo: with DeviceSelect 1 only the voice box with
    // serial number DeviceSerial is opened.
    int DeviceSelect = 0;
    int DeviceSerial = 0;
    // The next SmsRecordTable.SmsIndex to use.
    int NextSmsIndex = 1;
    // 0-based index of the line whose line button menu was opened last.
    int CurrentLine = 0;

    // Reads the product texts, the update address and the device choice from conf.ini; what the
    // file does not hold gets its default (ProductName "Quorvel", empty texts, 0).
    void loadFromConf(const IniFile& conf);
};

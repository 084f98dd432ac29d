// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmsRig.h"

#include "common/TextCodec.h"

#include <QFile>
#include <QSqlQuery>

// Members are built in declaration order, so data exists before ini, logs and records are built on
// it.
SmsRig::SmsRig()
    : ini(data.file(QStringLiteral("Quorvel.ini"))), logs(ini, data.path(), clock), records(data.db())
{
    slot.send = slot.receive = true;
    slot.useSendLog = true;
    general.programFolder = data.path();
    // smsNumber caps a message at three parts.
    general.smsNumber = 3;
}

QList<QStringList> SmsRig::rows() const
{
    QList<QStringList> r;
    QSqlQuery q(data.db());
    // Six columns are read, SmsIndex first and CommName last.
    q.exec(QStringLiteral("select SmsIndex,Name,PhoneNumber,SmsContent,Status,CommName from SmsRecordTable "
                          "order by SmsIndex"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row.append(q.value(i).toString());
        r.append(row);
    }
    return r;
}

QStringList SmsRig::contents() const
{
    QStringList r;
    for (const QStringList& row : rows())
        r.append(row.mid(1, 4).join(QLatin1Char('|')));
    return r;
}

QStringList SmsRig::fileLines(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The text is decoded from GBK and split on CRLF; removeAll drops the empty strings, such as
    // the one left after the final CRLF.
    QStringList lines = TextCodec::decodeGbk(f.readAll()).text.split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeGsmModem.h"

#include <QJsonDocument>

// Each Setup field becomes a command-line flag of the modem script; an empty PIN adds none.
FakeModem::Options FakeGsmModem::options(const Setup& setup)
{
    Options o;
    o.script = QStringLiteral("fake_gsm_modem.py");
    if (!setup.pin.isEmpty())
        o.arguments << QStringLiteral("--pin") << setup.pin;
    if (setup.noSim)
        o.arguments << QStringLiteral("--no-sim");
    if (setup.mute)
        o.arguments << QStringLiteral("--mute");
    return o;
}

FakeGsmModem::FakeGsmModem(const QString& folder, const Setup& setup) : FakeModem(folder, options(setup)) {}

bool FakeGsmModem::deliver(const QString& number, const QString& text, int reference, int count, int part)
{
    QByteArray hex;
    // Each UTF-16 unit becomes four upper-case hex digits: ORing with 0x10000 forces five digits
    // and the leading 1 is dropped, so 'A' (0x41) gives 10041 and then 0041.
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return command("deliver " + number.toLatin1() + ' ' + QByteArray::number(reference) + ' ' +
                   QByteArray::number(count) + ' ' + QByteArray::number(part) + ' ' + hex)
        .startsWith("ok");
}

bool FakeGsmModem::report(const QString& number)
{
    return command("report " + number.toLatin1()).startsWith("ok");
}

bool FakeGsmModem::failNextSend(int code)
{
    return command("fail " + QByteArray::number(code)).startsWith("ok");
}

QList<QJsonObject> FakeGsmModem::sent()
{
    const QByteArray answer = command("sent");
    QList<QJsonObject> result;
    if (!answer.startsWith("ok"))
        return result;
    // The answer is "ok " followed by JSON objects separated by '|'; mid(3) skips the "ok ".
    for (const QByteArray& item : answer.mid(3).split('|'))
        if (!item.isEmpty())
            result.append(QJsonDocument::fromJson(item).object());
    return result;
}

int FakeGsmModem::stored()
{
    const QByteArray answer = command("stored");
    // -1 marks a failed or missing answer, distinct from the 0 of an empty modem.
    return answer.startsWith("ok") ? answer.mid(3).toInt() : -1;
}

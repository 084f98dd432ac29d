// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/TelephoneSettingsEditor.h"

#include "common/IniFile.h"
#include "telephony/LineEngine.h"
#include "telephony/VoiceBox.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>

namespace {
const QString kOther = QStringLiteral("other");

// Trimming and cleaning make " /srv/rec/" and "/srv/rec" compare equal, which confirm relies on to
// tell whether the folder changed.
QString asShown(const QString& folder)
{
    return QDir::cleanPath(folder.trimmed());
}
} // namespace

TelephoneSettingsEditor::TelephoneSettingsEditor(LineEngine& engine, TelephoneSettings& settings,
                                                 QSqlDatabase db, IniFile& conf, QString programFolder)
    : m_engine(engine), m_settings(settings), m_db(std::move(db)), m_conf(conf),
      m_programFolder(std::move(programFolder))
{
    // Without lines m_shown stays -1 and lineRows keeps its defaults, so showLine and confirm
    // write no line.
    if (m_engine.LineCount() > 0) {
        m_shown = 0;
        lineRows = LineSettings::fromRecord(m_engine.line(0));
    }
    // Shows the folder actually in use rather than the configured datapath, so a start-up fallback
    // to the program folder is visible.
    otherRows.datapath = asShown(m_settings.DataFolder);
    otherRows.freespace = m_settings.freespace;
    otherRows.localhead = m_settings.localhead;
    otherRows.prenbr = m_settings.prenbr;
    otherRows.inprenbr = m_settings.inprenbr;
    otherRows.ifoutform = m_settings.ifoutform;
    otherRows.ifshowform = m_settings.ifshowform;
    otherRows.speedoff = m_settings.speedoff;
    otherRows.speedhang = m_settings.speedhang;
}

QStringList TelephoneSettingsEditor::lineCaptions() const
{
    QStringList captions;
    for (int i = 0; i < m_engine.LineCount(); ++i)
        captions << QStringLiteral("线路[") + QString::number(m_engine.line(i).LineNo) + QStringLiteral("]");
    return captions;
}

void TelephoneSettingsEditor::showLine(int index)
{
    // An index out of range is ignored entirely, and the rows of the current line are not written
    // back either.
    if (index < 0 || index >= m_engine.LineCount())
        return;
    // The previous line's edits go into its record before lineRows is refilled; otherwise they
    // would be lost on switching lines.
    if (m_shown >= 0)
        lineRows.applyTo(m_engine.line(m_shown));
    m_shown = index;
    lineRows = LineSettings::fromRecord(m_engine.line(index));
}

TelephoneSettingsEditor::Refusal TelephoneSettingsEditor::refusal() const
{
    // Built once because it is static. "0591" and "010" match; "591", "05912" and "0a91" do not.
    static const QRegularExpression areaCode(QStringLiteral("^0[0-9]{2,3}$"));
    const QString head = otherRows.localhead.trimmed();
    if (!head.isEmpty() && !areaCode.match(head).hasMatch())
        return {Refusal::LocalHead, QStringLiteral("本地区号必须是以0开头的3位或4位数字，例如0591")};
    // Only the upper bound is refused; values below 1 pass and are stored as the minimum in
    // confirm.
    if (otherRows.freespace > MaxFreeSpaceMb)
        return {Refusal::FreeSpace,
                QStringLiteral("磁盘剩余空间报警伐值(MB)不能大于") + QString::number(MaxFreeSpaceMb)};
    return {};
}

QString TelephoneSettingsEditor::confirm()
{
    if (const Refusal refused = refusal(); refused.field != Refusal::None)
        return refused.message;
    QStringList problems;

    // 1 and 2: the lines.
    if (m_shown >= 0)
        lineRows.applyTo(m_engine.line(m_shown));
    QString error;
    // One transaction covers every line, and each save nests its savepoint inside it. The first
    // failure stops the loop and the rollback drops the lines already saved. If the transaction
    // cannot even begin, nothing is saved.
    bool stored = m_db.transaction();
    for (int i = 0; stored && i < m_engine.LineCount(); ++i)
        stored = LineSettings::save(m_db, m_engine.line(i).LineNo, LineSettings::fromRecord(m_engine.line(i)),
                                    &error);
    if (stored)
        stored = m_db.commit();
    if (!stored) {
        // save fills error itself, but a failed begin or commit leaves it empty, so the database's
        // last error is shown instead.
        if (error.isEmpty())
            error = m_db.lastError().text();
        m_db.rollback();
        problems << error;
    }

    // 3: the program-wide values that changed.
    bool written = true;
    // Every key is written even after a failure, because writeString is called before && is
    // evaluated; written turns false if any write failed.
    const auto write = [&](const QString& key, const QString& value) {
        written = m_conf.writeString(kOther, key, value) && written;
    };
    const OtherRows& rows = otherRows;
    // Compared with the folder in use, not with datapath, so an untouched row writes nothing and
    // conf keeps, for example, "0".
    if (asShown(rows.datapath) != asShown(m_settings.DataFolder)) {
        m_settings.datapath = rows.datapath.trimmed();
        write(QStringLiteral("datapath"), m_settings.datapath);
    }
    if (rows.freespace != m_settings.freespace) {
        // An entry below 1, for example 0 or -5, is kept and written as 10.
        m_settings.freespace =
            rows.freespace < 1 ? TelephoneSettings::MinimumEnteredFreeSpaceMb : rows.freespace;
        write(QStringLiteral("freespace"), QString::number(m_settings.freespace));
    }
    // Compared untrimmed, so " 0591" against "0591" counts as a change and writes the trimmed
    // text.
    if (rows.localhead != m_settings.localhead) {
        const QString head = rows.localhead.trimmed();
        m_settings.localhead = head.isEmpty() ? QStringLiteral("0591") : head;
        write(QStringLiteral("localhead"), m_settings.localhead);
    }
    if (rows.ifoutform != m_settings.ifoutform) {
        m_settings.ifoutform = rows.ifoutform;
        write(QStringLiteral("ifoutform"), rows.ifoutform ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (rows.ifshowform != m_settings.ifshowform) {
        m_settings.ifshowform = rows.ifshowform;
        write(QStringLiteral("IfShowForm"), rows.ifshowform ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (rows.prenbr != m_settings.prenbr) {
        m_settings.prenbr = rows.prenbr;
        write(QStringLiteral("prenbr"), rows.prenbr);
    }
    if (rows.inprenbr != m_settings.inprenbr) {
        m_settings.inprenbr = rows.inprenbr;
        write(QStringLiteral("inprenbr"), rows.inprenbr);
    }
    VoiceBox* box = m_engine.voiceBox();
    // The channel passed is each line's LineIndex. Without a voice box nothing is sent, but the
    // value is still kept and written.
    const auto sendSensitivity = [&](int value, int offHook) {
        for (int i = 0; box && i < m_engine.LineCount(); ++i)
            box->setLocalTelSpeed(m_engine.line(i).LineIndex, value, offHook);
    };
    const auto clampSensitivity = [](int value) {
        return std::clamp(value, TelephoneSettings::MinSensitivity, TelephoneSettings::MaxSensitivity);
    };
    // The change test uses the unclamped row, and the clamp then turns 9 into 5 and 0 into 1.
    if (rows.speedoff != m_settings.speedoff) {
        m_settings.speedoff = clampSensitivity(rows.speedoff);
        write(QStringLiteral("speedoff"), QString::number(m_settings.speedoff));
        sendSensitivity(m_settings.speedoff, 1);
    }
    if (rows.speedhang != m_settings.speedhang) {
        m_settings.speedhang = clampSensitivity(rows.speedhang);
        write(QStringLiteral("speedhang"), QString::number(m_settings.speedhang));
        sendSensitivity(m_settings.speedhang, 0);
    }

    // 4: the dialog has been confirmed once; it no longer opens by itself.
    m_settings.first = 0;
    write(QStringLiteral("first"), QStringLiteral("0"));
    // Only the conf file's last error is reported, even when several writes failed.
    if (!written)
        problems << m_conf.lastError();

    // The running engine sees the new values at once.
    m_settings.applyTo(m_engine.settings(), m_engine.settings().ProgramFolder);

    // 5: the data folder. A folder that is not there is refused rather than created, so a typing
    // mistake does not scatter recordings into a new folder.
    const QString folder = TelephoneSettings::resolveFolder(rows.datapath, m_programFolder);
    // Checked on every confirmation, even when the folder row is unchanged. datapath has already
    // been written above, even when the folder is refused here.
    if (!QDir(folder).exists()) {
        problems << QStringLiteral("目录") + folder +
                        QStringLiteral("不存在, 请重新指定目录, 否则会无法录音");
    } else if (QString createError; !TelephoneSettings::createSubFolders(folder, &createError)) {
        problems << createError;
    } else {
        // Only a folder that exists and has its sub-folders becomes the folder in use and the
        // engine's recording folder.
        m_settings.DataFolder = folder;
        m_engine.settings().RecordFolder = m_settings.RecordFolder();
    }
    // Problems are joined one per line; the result is empty when everything succeeded.
    return problems.join(QLatin1Char('\n'));
}

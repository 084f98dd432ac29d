// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/GammuLibrary.h"

#include "common/PrivateFiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gammu.h>
#include <memory>

namespace {

// Maps a libgammu error onto a GsmStatus and keeps the raw code beside it, except for success,
// which carries 0. Any code not listed here becomes Other, so a new libgammu error still yields a
// failed result.
GsmResult fromGammu(GSM_Error e)
{
    switch (e) {
    case ERR_NONE:
        return {GsmStatus::Ok, 0};
    case ERR_TIMEOUT:
        return {GsmStatus::Timeout, int(e)};
    case ERR_ABORTED:
    case ERR_CANCELED:
        return {GsmStatus::Aborted, int(e)};
    case ERR_DEVICENOTEXIST:
    case ERR_DEVICENODRIVER:
        return {GsmStatus::DeviceMissing, int(e)};
    case ERR_DEVICEBUSY:
    case ERR_DEVICELOCKED:
        return {GsmStatus::DeviceBusy, int(e)};
    case ERR_DEVICENOPERMISSION:
    case ERR_PERMISSION:
        return {GsmStatus::DeviceDenied, int(e)};
    case ERR_DEVICEWRITEERROR:
    case ERR_DEVICEREADERROR:
    case ERR_DEVICENOTWORK:
        return {GsmStatus::DeviceLost, int(e)};
    case ERR_NOTCONNECTED:
        return {GsmStatus::NotConnected, int(e)};
    case ERR_NOSIM:
        return {GsmStatus::NoSim, int(e)};
    case ERR_SECURITYERROR:
        return {GsmStatus::SecurityError, int(e)};
    case ERR_EMPTY:
        return {GsmStatus::Empty, int(e)};
    default:
        return {GsmStatus::Other, int(e)};
    }
}

// libgammu's strings are UCS-2 big-endian ending in two zero bytes. Converted here rather than
// through its own helpers, which use a shared static buffer and the process's locale.
QString fromUcs2(const unsigned char* text, size_t maxUnits)
{
    QString out;
    // Reads two bytes per unit, high byte first: bytes 0x01, 0x02 give unit 0x0102. Stops at the
    // first zero unit or after `maxUnits` units, so a buffer with no terminator still ends inside
    // its bounds.
    for (size_t i = 0; i < maxUnits; ++i) {
        const char16_t unit = char16_t((text[2 * i] << 8) | text[2 * i + 1]);
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

void toUcs2(const QString& text, unsigned char* out, size_t maxUnits)
{
    // Texts longer than `maxUnits` units are cut. The terminator goes at unit n, so `out` must
    // have room for maxUnits + 1 units (2 * maxUnits + 2 bytes). Each UTF-16 code unit is written
    // as it stands, so a surrogate pair takes two units.
    const size_t n = std::min(size_t(text.size()), maxUnits);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = uchar(text.at(qsizetype(i)).unicode() >> 8);
        out[2 * i + 1] = uchar(text.at(qsizetype(i)).unicode() & 0xff);
    }
    out[2 * n] = out[2 * n + 1] = 0;
}

QDateTime fromGammu(const GSM_DateTime& t)
{
    // Builds a local date-time from the separate fields. Fields that do not form a real date or
    // time, such as all zeros, give an invalid QDateTime.
    return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second));
}

void replaceString(char*& field, const QString& value)
{
    // The old string is released with free(), so `field` must be null or come from malloc/strdup.
    // The new value is encoded in the local 8-bit encoding.
    std::free(field);
    field = strdup(value.toLocal8Bit().constData());
}

// Wraps one libgammu state machine for its whole life. connect() must succeed before the queries,
// reading or sending. nextMessage(true) begins a pass over the stored messages, and
// deleteMessage() only accepts messages that the current pass handed out. libgammu reports back
// through static callbacks that receive `this`.
class GammuConnection : public GsmConnection
{
public:
    GammuConnection() : m_sm(GSM_AllocStateMachine()) {}
    ~GammuConnection() override
    {
        // Ends any open connection before the state machine it uses is freed.
        disconnect();
        GSM_FreeStateMachine(m_sm);
    }

    GsmResult connect(const GsmConnectSettings& settings) override
    {
        // m_aborted is only ever set and never cleared, so after abort() every later connect() and
        // send reports Aborted.
        if (m_aborted)
            return {GsmStatus::Aborted, 0};
        // Reconnecting drops the previous connection and the messages read through it.
        disconnect();
        GSM_Config* cfg = GSM_GetConfig(m_sm, 0);
        // Defaults first: a configuration filled by hand makes libgammu refuse incoming SMS.
        GSM_ReadConfig(nullptr, cfg, 0);
        replaceString(cfg->Device, settings.device);
        replaceString(cfg->Connection, settings.connection);
        // strncpy leaves no terminator when the model fills the buffer, so the last byte is set by
        // hand.
        std::strncpy(cfg->Model, settings.model.toLatin1().constData(), sizeof(cfg->Model) - 1);
        cfg->Model[sizeof(cfg->Model) - 1] = 0;
        cfg->LockDevice = FALSE;
        cfg->StartInfo = FALSE;
        cfg->SyncTime = FALSE;
        cfg->UseGlobalDebugFile = FALSE;
        // The connection log goes through logText() below rather than to a file libgammu opens
        // itself: the PIN the gateway enters must not stand in it, and the file is the user's
        // alone (0600). Its binary level is a byte dump the PIN could not be masked in, so it
        // is written as full text instead.
        replaceString(cfg->DebugFile, QString());
        QString level = settings.logLevel.isEmpty() ? QStringLiteral("errorsdate") : settings.logLevel;
        if (level == QLatin1String("binary"))
            level = QStringLiteral("textalldate");
        // Any earlier log file is closed first. If the new file cannot be opened, logging is
        // silently turned off for this connection and the error text is dropped.
        m_log.reset();
        if (!settings.logFile.isEmpty()) {
            auto file = std::make_unique<QFile>(settings.logFile);
            QString error;
            if (PrivateFiles::openForWriting(*file, QIODevice::Append, &error))
                m_log = std::move(file);
        }
        // With no log file, DebugLevel is set empty, so libgammu has no level to log at.
        std::strncpy(cfg->DebugLevel, m_log ? level.toLatin1().constData() : "", sizeof(cfg->DebugLevel) - 1);
        cfg->DebugLevel[sizeof(cfg->DebugLevel) - 1] = 0;
        // Only configuration slot 0, filled above, is in use.
        GSM_SetConfigNum(m_sm, 1);
        const GsmResult r = fromGammu(m_log ? GSM_InitConnection_Log(m_sm, 1, &GammuConnection::logText, this)
                                            : GSM_InitConnection(m_sm, 1));
        if (!r.ok()) {
            // A failed init can leave the link half open, so it is closed here. An abort during
            // init is reported as Aborted but keeps libgammu's code.
            if (GSM_IsConnected(m_sm))
                GSM_TerminateConnection(m_sm);
            return m_aborted ? GsmResult{GsmStatus::Aborted, r.code} : r;
        }
        // Set after the connection is made, which clears them. The dummy phone calls the status
        // callback on every send and crashes without it.
        GSM_SetSendSMSStatusCallback(m_sm, &GammuConnection::onSendStatus, this);
        GSM_SetIncomingSMSCallback(m_sm, &GammuConnection::onIncoming, this);
        // Phones that cannot announce new messages are still read at connect time.
        GSM_SetIncomingSMS(m_sm, TRUE);
        // The message centre is read from location 1 for sendPart to copy. If that read fails, the
        // record is reset to zeros rather than left partly filled.
        m_smsc = {};
        m_smsc.Location = 1;
        if (GSM_GetSMSC(m_sm, &m_smsc) != ERR_NONE)
            m_smsc = {};
        return r;
    }

    void disconnect() override
    {
        if (GSM_IsConnected(m_sm))
            GSM_TerminateConnection(m_sm);
        // Messages read before the disconnect can no longer be deleted; deleteMessage then returns
        // Other.
        m_read.clear();
    }

    void abort() override
    {
        // The flag is atomic, so abort() can be called while another thread is blocked in
        // connect() or sendPart(). Both check the flag after libgammu returns.
        m_aborted = true;
        GSM_AbortOperation(m_sm);
    }

    GsmResult manufacturer(QString* out) override { return text(GSM_GetManufacturer, out); }
    GsmResult model(QString* out) override { return text(GSM_GetModel, out); }
    GsmResult imei(QString* out) override { return text(GSM_GetIMEI, out); }

    GsmResult firmware(QString* out) override
    {
        // Only the version string is kept; the date and the numeric version are thrown away.
        char value[256] = {}, date[256] = {};
        double number = 0;
        const GsmResult r = fromGammu(GSM_GetFirmware(m_sm, value, date, &number));
        if (r.ok())
            *out = QString::fromLatin1(value);
        return r;
    }

    GsmResult signalPercent(int* out) override
    {
        GSM_SignalQuality q{};
        const GsmResult r = fromGammu(GSM_GetSignalQuality(m_sm, &q));
        if (r.ok())
            *out = q.SignalPercent;
        return r;
    }

    GsmResult network(QString* out) override
    {
        GSM_NetworkInfo n{};
        const GsmResult r = fromGammu(GSM_GetNetworkInfo(m_sm, &n));
        if (r.ok()) {
            // NetworkName holds UCS-2, two bytes per unit. When the name is blank, the network
            // code is shown instead.
            const QString name = fromUcs2(n.NetworkName, sizeof(n.NetworkName) / 2);
            *out = name.isEmpty() ? QString::fromLatin1(n.NetworkCode) : name;
        }
        return r;
    }

    GsmResult securityState(SecurityState* out) override
    {
        GSM_SecurityCodeType type = SEC_None;
        const GSM_Error e = GSM_GetSecurityStatus(m_sm, &type);
        // A phone that cannot report its security state is not treated as an error: the result is
        // Ok and the state is NotKnown.
        if (e == ERR_NOTSUPPORTED || e == ERR_NOTIMPLEMENTED || e == ERR_UNKNOWNRESPONSE) {
            *out = SecurityState::NotKnown;
            return {};
        }
        const GsmResult r = fromGammu(e);
        if (r.ok())
            *out = type == SEC_None  ? SecurityState::Ready
                   : type == SEC_Pin ? SecurityState::PinNeeded
                                     : SecurityState::OtherCode;
        return r;
    }

    GsmResult enterPin(const QString& pin) override
    {
        GSM_SecurityCode code{};
        code.Type = SEC_Pin;
        // `code` was zero-initialised and at most size - 1 bytes are copied, so the PIN always
        // ends in a terminator.
        std::strncpy(code.Code, pin.toLatin1().constData(), sizeof(code.Code) - 1);
        return fromGammu(GSM_EnterSecurityCode(m_sm, &code));
    }

    bool pollIncoming() override
    {
        if (!GSM_IsConnected(m_sm))
            return false;
        // A non-blocking read, during which onIncoming may set m_incoming. The flag is read and
        // cleared in one step, so each notice is reported once.
        GSM_ReadDevice(m_sm, FALSE);
        return std::exchange(m_incoming, false);
    }

    GsmResult nextMessage(bool start, IncomingSms* out) override
    {
        // Starts a fresh pass. A zeroed buffer and m_first make GetNextSMS begin at the first
        // message, and m_read is emptied so only this pass's messages can be deleted.
        if (start) {
            m_pending.clear();
            m_read.clear();
            m_multi = std::make_unique<GSM_MultiSMSMessage>();
            std::memset(m_multi.get(), 0, sizeof(GSM_MultiSMSMessage));
            m_first = true;
        }
        // One location may hold several parts; they are handed out one by one.
        while (m_pending.isEmpty()) {
            // Before the first call with `start`, there is nothing to read.
            if (!m_multi)
                return {GsmStatus::Empty, 0};
            // Only the folder and the part count are reset. The rest of the buffer, including the
            // last location, is kept between calls.
            m_multi->SMS[0].Folder = 0;
            m_multi->Number = 0;
            const GsmResult r = fromGammu(GSM_GetNextSMS(m_sm, m_multi.get(), m_first));
            m_first = false;
            // The error that ends the pass, such as Empty, is passed back unchanged.
            if (!r.ok())
                return r;
            for (int i = 0; i < m_multi->Number; ++i)
                m_pending.append(m_multi->SMS[i]);
        }
        const GSM_SMSMessage sms = m_pending.takeFirst();
        // Kept by location so deleteMessage can hand libgammu the full record. A later part with
        // the same location replaces the earlier one.
        m_read.insert(sms.Location, sms);
        IncomingSms& m = *out;
        m = IncomingSms{};
        m.location = sms.Location;
        m.folder = sms.Folder;
        m.inbox = sms.InboxFolder;
        m.statusReport = sms.PDU == SMS_Status_Report;
        m.eightBit = sms.Coding == SMS_Coding_8bit;
        m.number = fromUcs2(sms.Number, GSM_MAX_NUMBER_LENGTH);
        // An 8-bit body is not UCS-2, so its text is left empty.
        if (!m.eightBit)
            m.text = fromUcs2(sms.Text, GSM_MAX_SMS_LENGTH);
        m.phoneTime = fromGammu(sms.DateTime);
        // Part details are filled in only for concatenated messages; otherwise they keep
        // IncomingSms's defaults.
        if (sms.UDH.Type == UDH_ConcatenatedMessages || sms.UDH.Type == UDH_ConcatenatedMessages16bit) {
            m.reference = sms.UDH.Type == UDH_ConcatenatedMessages ? sms.UDH.ID8bit : sms.UDH.ID16bit;
            m.partCount = sms.UDH.AllParts;
            m.partNumber = sms.UDH.PartNumber;
        }
        return {};
    }

    GsmResult deleteMessage(const IncomingSms& message) override
    {
        auto it = m_read.find(message.location);
        // The message was not read in the current pass.
        if (it == m_read.end())
            return {GsmStatus::Other, 0};
        GSM_SMSMessage sms = *it;
        sms.Folder = 0;
        return fromGammu(GSM_DeleteSMS(m_sm, &sms));
    }

    GsmResult sendPart(const OutgoingPart& part, int timeoutSeconds) override
    {
        auto sms = std::make_unique<GSM_SMSMessage>();
        std::memset(sms.get(), 0, sizeof(GSM_SMSMessage));
        GSM_SetDefaultSMSData(sms.get());
        sms->PDU = SMS_Submit;
        sms->SMSC = m_smsc;
        sms->SMSC.Location = 0;
        sms->Coding = part.unicode ? SMS_Coding_Unicode_No_Compression : SMS_Coding_Default_No_Compression;
        sms->Class = -1;
        toUcs2(part.number, sms->Number, GSM_MAX_NUMBER_LENGTH);
        // The body is cut at GSM_MAX_SMS_LENGTH units by toUcs2.
        toUcs2(part.text, sms->Text, GSM_MAX_SMS_LENGTH);
        sms->Length = int(part.text.size());
        if (part.reference >= 0) {
            // Our own reference: libgammu's comes from the clock and repeats within a second.
            sms->UDH.Type = UDH_ConcatenatedMessages;
            // A standard concatenation header: length 5, element 0, element length 3, then
            // reference, count and part number. Each value keeps only its low byte, so a reference
            // of 300 is sent as 44.
            const unsigned char header[] = {
                0x05, 0x00, 0x03, uchar(part.reference), uchar(part.partCount), uchar(part.partNumber)};
            std::memcpy(sms->UDH.Text, header, sizeof(header));
            sms->UDH.Length = int(sizeof(header));
            sms->UDH.ID8bit = part.reference;
            sms->UDH.ID16bit = -1;
            sms->UDH.AllParts = part.partCount;
            sms->UDH.PartNumber = part.partNumber;
        } else {
            sms->UDH.Type = UDH_NoUDH;
        }
        // Set before sending so onSendStatus can overwrite it; a status of 0 means the phone
        // accepted the message.
        m_sendStatus = Pending;
        const GsmResult r = fromGammu(GSM_SendSMS(m_sm, sms.get()));
        if (!r.ok())
            return m_aborted ? GsmResult{GsmStatus::Aborted, r.code} : r;
        // Reads blocking until the status callback arrives, abort() is called, the deadline passes
        // or the link drops. For example, 30 seconds becomes 30000 ms.
        QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
        while (m_sendStatus == Pending && !m_aborted && !deadline.hasExpired() && GSM_IsConnected(m_sm))
            GSM_ReadDevice(m_sm, TRUE);
        if (m_aborted)
            return {GsmStatus::Aborted, 0};
        // No status arrived, whether from the deadline or a dropped link, so the result is Timeout
        // with libgammu's timeout code.
        if (m_sendStatus == Pending)
            return {GsmStatus::Timeout, int(ERR_TIMEOUT)};
        if (m_sendStatus != 0)
            return {GsmStatus::SendRefused, m_sendStatus};
        return {};
    }

private:
    // Stands for no status yet; -1 is used because 0 is the status for success.
    static constexpr int Pending = -1;

    // Shared by the identity queries: a 256-byte buffer read as Latin-1 with surrounding spaces
    // trimmed.
    GsmResult text(GSM_Error (*ask)(GSM_StateMachine*, char*), QString* out)
    {
        char buffer[256] = {};
        const GsmResult r = fromGammu(ask(m_sm, buffer));
        if (r.ok())
            *out = QString::fromLatin1(buffer).trimmed();
        return r;
    }

    static void logText(const char* text, void* self)
    {
        auto* connection = static_cast<GammuConnection*>(self);
        if (!connection->m_log)
            return;
        // Compiled once. It masks the value after CPIN=, quoted or not, so AT+CPIN="1234" is
        // logged as AT+CPIN="****".
        static const QRegularExpression pin(QStringLiteral("(CPIN=)\"?[^\"\\r\\n]*\"?"));
        QString line = QString::fromLocal8Bit(text);
        line.replace(pin, QStringLiteral("\\1\"****\""));
        connection->m_log->write(line.toLocal8Bit());
        // Flushed after each line so the log is complete up to the last exchange.
        connection->m_log->flush();
    }

    static void onSendStatus(GSM_StateMachine*, int status, int, void* self)
    {
        static_cast<GammuConnection*>(self)->m_sendStatus = status;
    }
    static void onIncoming(GSM_StateMachine*, GSM_SMSMessage*, void* self)
    {
        // Only raises a flag for pollIncoming; the message itself is read later through
        // nextMessage.
        static_cast<GammuConnection*>(self)->m_incoming = true;
    }

    GSM_StateMachine* m_sm;
    std::unique_ptr<QFile> m_log;
    std::atomic<bool> m_aborted{false};
    int m_sendStatus = Pending;
    bool m_incoming = false;
    GSM_SMSC m_smsc{};
    std::unique_ptr<GSM_MultiSMSMessage> m_multi;
    bool m_first = true;
    // Parts of one stored location still waiting to be handed out.
    QList<GSM_SMSMessage> m_pending;
    QHash<int, GSM_SMSMessage> m_read;
};

} // namespace

// Each call gives an independent connection with its own state machine.
std::unique_ptr<GsmConnection> GammuLibrary::createConnection()
{
    return std::make_unique<GammuConnection>();
}

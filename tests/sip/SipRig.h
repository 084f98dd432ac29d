// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "support/FakeLineView.h"
#include "support/SipNetwork.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SipVoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>
#include <QUdpSocket>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Binding port 0 lets the system choose a port, which is read back; the socket closes when the
// function returns, so the caller can bind that port itself.
inline int freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

inline SipLineConfig directLine(const QString& user, const QString& server = {})
{
    SipLineConfig line;
    line.kind = SipLineConfig::Kind::Direct;
    line.user = user;
    line.server = server;
    return line;
}

// Digits the engine handed to the voice services.
class DigitLog : public NullVoiceServices
{
public:
    // Digits from all lines are appended in arrival order; the line and the number are not looked
    // at.
    void HandleDigit(LineEngine&, int, const QString& digits) override { digits_ += digits; }
    QString digits_;
};

// A SIP box with direct lines 201, 202... listening on `address` (a loopback address), the
// network beside it on 127.0.0.1 (or `gateway`: the port its lines dial through), and a real
// line engine on a fresh data folder driving the box in real time.
class SipRig
{
public:
    struct Options
    {
        int lines = 1;
        QString address = QStringLiteral("127.0.0.1");
        // 0 means the lines dial through the port of the rig's own network.
        int gateway = 0;
        bool open = true;
        VoiceServices* voice = nullptr; // null: the digits are only noted in `digits`
    };
    explicit SipRig(int lines = 1) : SipRig(Options{lines}) {}
    // network is built in the initializer list because it needs a fresh port; data and clock come
    // before it in declaration order, so they are ready too.
    explicit SipRig(const Options& options) : network(freeUdpPort())
    {
        SipSettings settings;
        settings.address = options.address;
        settings.sipPort = freeUdpPort();
        settings.rtpPort = freeUdpPort();
        settings.soundCard = false;
        // With more than one line, every line gets the same gateway, so the network sees calls
        // from user 201, 202 and so on.
        const int gateway = options.gateway ? options.gateway : network.port();
        for (int i = 0; i < options.lines; ++i)
            settings.lines.push_back(
                directLine(QString::number(201 + i), QStringLiteral("127.0.0.1:%1").arg(gateway)));
        box = std::make_unique<SipVoiceBox>(settings, data.file(QStringLiteral("sip")));
        box->setStatusReporter([this](const QString& text) { reports << text; });
        QString error;
        // EXPECT and not ASSERT, so the rig is still built when start fails, and started holds the
        // result.
        started = box->start(&error);
        EXPECT_TRUE(started) << error.toStdString();
        // A box selected by another serial stays closed.
        box->initializeOfSerial(options.open ? SipVoiceBox::SerialBase : SipVoiceBox::SerialBase + 1);

        // The engine keeps its recordings in this wavefile folder, and RecordFolder names it with
        // a trailing slash.
        QDir(data.path()).mkpath(QStringLiteral("wavefile"));
        EngineSettings engineSettings;
        engineSettings.ProgramFolder = data.path();
        engineSettings.RecordFolder = data.file(QStringLiteral("wavefile/"));
        // digits is a member declared before engine, so it outlives the engine that uses it as the
        // default voice services.
        VoiceServices& voice = options.voice ? *options.voice : static_cast<VoiceServices&>(digits);
        engine =
            std::make_unique<LineEngine>(box.get(), clock, data.db(), log, voice, display, engineSettings);
        for (int i = 0; i < options.lines; ++i) {
            views.push_back(std::make_unique<FakeLineView>());
            // addLine takes the line number i and the channel i + 1 and returns the engine's
            // index, which is used to attach the view and to turn on AutoRecord.
            const int index = engine->addLine(i, i + 1, views.back().get());
            views.back()->attach(engine.get(), index);
            engine->line(index).AutoRecord = 1;
        }
        // The device state is set before start, so the engine starts with the box open or closed
        // as the options asked.
        engine->setDeviceOpen(options.open);
        engine->start();
    }
    ~SipRig()
    {
        // The engine is shut down before the box is disabled, and both happen in the body, before
        // any members are destroyed in reverse declaration order.
        engine->shutdown();
        box->disable();
    }

    int boxPort() const { return box->settings().sipPort; }
    // Generous: a wait ends as soon as its condition holds, and a busy machine may be slow.
    bool waitFor(const std::function<bool()>& done, int ms = 10000) { return QTest::qWaitFor(done, ms); }

    QStringList rows() const
    {
        QSqlQuery q(data.db());
        // One string per call_info row in call order, built from the type, status, phone number,
        // record flag and line.
        q.exec(QStringLiteral("select call_type, status, call_tel, if_record, rec_file, line_no from "
                              "call_info order by call_id"));
        QStringList out;
        while (q.next())
            out << QStringLiteral("type=%1 status=%2 tel=%3 rec=%4 line=%5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(5).toString());
        return out;
    }
    QString recordingOf(int row) const
    {
        QSqlQuery q(data.db());
        q.exec(QStringLiteral("select rec_file from call_info order by call_id"));
        // row counts from 0; the path is taken relative to the data folder, and an empty string
        // comes back when there are fewer rows.
        for (int i = 0; q.next(); ++i)
            if (i == row)
                return QDir(data.path()).filePath(q.value(0).toString());
        return {};
    }

    TempDataFolder data;
    SystemClock clock;
    SipNetwork network;
    std::unique_ptr<SipVoiceBox> box;
    bool started = false;
    // The call log opens the same database as the data folder, which is declared above it and so
    // is built first.
    CallLogRepository log{data.db()};
    QStringList reports;
    DigitLog digits;
    FakeEngineDisplay display;
    std::vector<std::unique_ptr<FakeLineView>> views;
    // engine is declared last, so it is destroyed first, before the views, display and box it
    // points to.
    std::unique_ptr<LineEngine> engine;
};

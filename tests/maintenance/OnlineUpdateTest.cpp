// SPDX-License-Identifier: GPL-3.0-or-later
// The update window against a server of the test's own on 127.0.0.1: what it offers, what it
// refuses, and that nothing but a whole, signed file ever takes the program's place.
#include "maintenance/OnlineUpdate.h"
#include "LocalHttpServer.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "core/ProgramValues.h"
#include "maintenance/UpdateSignature.h"
#include "maintenance/ui/TfrmUpdate.h"
#include "support/FakeProcessRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The texts the window shows through the prompter; each test compares prompter.shown against
// these.
const QString kAsk = "已有更新版本的软件，需要更新吗？";
const QString kUpToDate = "没有找到比当前更新的软件版本！";
const QString kNetwork = "网络连接错误!";
const QString kNotVerified = "更新文件校验失败，未安装。";
const QString kInstalled = "更新成功,请重新启动软件!";
const QString kCancelQuestion = "正在下载, 要取消更新？";

// Written into place by every rig, so after a refused update the program file must still read
// exactly this.
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";

// A new program large enough to come in many pieces.
QByteArray newProgram()
{
    QByteArray bytes = "#!/bin/sh\necho new\nexit 0\n";
    // Each line is at least 17 bytes ("# padding line ", a digit, a newline), so the body is over
    // 340,000 bytes.
    for (int i = 0; i < 20'000; ++i)
        bytes += "# padding line " + QByteArray::number(i) + '\n';
    return bytes;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as "<missing>" so a failed comparison shows why instead of an empty
    // value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// How the server departs from an honest one.
enum class Fault
{
    None,
    FileTampered,       // the program's bytes differ from the signed hash (same size)
    FileShort,          // a complete transfer of fewer bytes than signed
    FileLonger,         // more bytes than signed
    FileCut,            // the server announces the whole file and stops half-way
    SignatureDamaged,   // one byte of the signature changed
    OtherKey,           // signed by somebody else's key
    ManifestEdited,     // the signed lines changed after signing
    NoManifest,         // a server of the old layout: version.txt and the file only
    VersionFileMissing, // the server has nothing at the address
    OldManifest,        // version.txt claims a newer version; the signed manifest names an old one
    RedirectSameHost,   // the files are found through redirects on the same server
    RedirectOtherHost,  // the program file is redirected to another host
};

struct UpdateRig
{
    QTemporaryDir dir;
    LocalHttpServer server;
    QtHttpClient http;
    FakeProcessRunner runner;
    VirtualClock clock;
    ScopedScriptedPrompter prompter;
    // Each rig gets its own key pair: setup() hands the window the public half and publish() signs
    // with the secret half.
    UpdateSignature::KeyPair supplier = UpdateSignature::generateKeyPair();
    int endCalls = 0;
    const QByteArray program = newProgram();
    // Declared before window, so window is destroyed first; the window holds a reference to this
    // update.
    std::unique_ptr<OnlineUpdate> update;
    std::unique_ptr<TfrmUpdate> window;

    UpdateRig()
    {
        QFile file(programPath());
        file.open(QIODevice::WriteOnly);
        file.write(kOldProgram);
        file.close();
        // The owner-execute bit is set on the old program; after an install the test checks that
        // the new file is executable as well.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    QString programPath() const { return dir.filePath("quorvel"); }

    UpdateSetup setup(const QString& ownVersion) const
    {
        UpdateSetup s;
        // The trailing slash matters: publish() places every file under "/quorvel/".
        s.serverAddress = server.address() + "/quorvel/";
        s.ownVersion = ownVersion;
        s.publicKey = supplier.publicKey;
        s.programPath = programPath();
        // Where a packaged install stores the downloaded .deb, checked later as
        // "update/quorvel_2.0_amd64.deb".
        s.packageFolder = dir.filePath("update");
        return s;
    }

    // Publishes `version` with the program (and a package) under /quorvel, as the server would.
    void publish(const QString& version, Fault fault = Fault::None)
    {
        UpdateManifest manifest;
        // With OldManifest, version.txt still names `version` while the signed manifest names
        // 0.0.1; the expected "up to date" shows that the signed version is the one that counts.
        manifest.version = fault == Fault::OldManifest ? QString("0.0.1") : version;
        // The manifest always describes the honest program; the faults below alter only what is
        // served or the signed text.
        manifest.program = {"quorvel-" + version, program.size(),
                            QCryptographicHash::hash(program, QCryptographicHash::Sha256)};
        // The package entry reuses the program's bytes and hash, so the same served body answers
        // both names.
        manifest.package = {"quorvel_" + version + "_amd64.deb", program.size(), manifest.program.sha256};
        const QByteArray key =
            fault == Fault::OtherKey ? UpdateSignature::generateKeyPair().secretKey : supplier.secretKey;
        QByteArray text = manifest.signedText(key);
        if (fault == Fault::SignatureDamaged)
            text[text.size() - 5] = text[text.size() - 5] == 'A' ? 'B' : 'A';
        if (fault == Fault::ManifestEdited)
            text.replace("program-size=", "program-size=1");

        LocalHttpServer::Answer file = LocalHttpServer::Answer::ok(program);
        switch (fault) {
        case Fault::FileTampered:
            // Changes one byte in the program's first line; the size stays equal to the signed
            // one.
            file.body[30] = '!';
            break;
        case Fault::FileShort:
            // Announced length follows the chopped body (announced stays -1), so the transfer
            // completes at 1000 bytes fewer than signed.
            file.body.chop(1000);
            break;
        case Fault::FileLonger:
            file.body += "echo extra\n";
            break;
        case Fault::FileCut:
            // Content-Length still announces the whole body while only half is sent, and without
            // holdOpen the transfer ends there; the table expects kNetwork.
            file.sent = file.body.size() / 2;
            break;
        default:
            break;
        }
        const QString base = "/quorvel/";
        if (fault != Fault::VersionFileMissing)
            serve(base + "version.txt", LocalHttpServer::Answer::ok(version.toUtf8() + "\r\n7\r\n"),
                  fault == Fault::RedirectSameHost);
        if (fault != Fault::NoManifest)
            serve(base + "manifest.txt", LocalHttpServer::Answer::ok(text), fault == Fault::RedirectSameHost);
        serve(base + manifest.program.name, file, fault == Fault::RedirectSameHost);
        // The package name is never redirected, whatever the fault.
        serve(base + manifest.package.name, file, false);
        if (fault == Fault::RedirectOtherHost) {
            // Same port under another host name; this replaces the program's entry set just above,
            // and the table expects the download to fail with kNetwork.
            const QString other = server.address().replace("127.0.0.1", "localhost");
            server.serve(base + manifest.program.name,
                         LocalHttpServer::Answer::redirect(302, (other + "/elsewhere").toLatin1()));
            server.serve("/elsewhere", file);
        }
    }

    // Serves `answer` at `path`, or at a second path that `path` redirects to.
    void serve(const QString& path, LocalHttpServer::Answer answer, bool throughRedirect)
    {
        if (!throughRedirect) {
            server.serve(path, answer);
            return;
        }
        // The real answer lives under "/moved" plus the path, and the original path answers 301
        // with the full address of it.
        server.serve("/moved" + path, answer);
        server.serve(path,
                     LocalHttpServer::Answer::redirect(301, (server.address() + "/moved" + path).toLatin1()));
    }

    // Opens the window, lets its first second pass and answers its question with Yes; returns
    // once `messages` texts have been shown and no download runs.
    void run(const UpdateSetup& s, qsizetype messages)
    {
        update = std::make_unique<OnlineUpdate>(http, runner, s);
        // The end callback only counts calls; a successful swap of the program calls it once.
        window = std::make_unique<TfrmUpdate>(*update, clock, [this] { ++endCalls; });
        window->show();
        // One Yes, for the kAsk question; later questions find no answer queued.
        prompter.answers = {true};
        // Nothing is fetched until the window's delay has passed on the virtual clock.
        EXPECT_TRUE(server.requests().isEmpty()) << "asked before the first second passed";
        clock.advance(TfrmUpdate::CheckDelayMs);
        // The check button stays disabled while the check it started is under way.
        EXPECT_FALSE(window->findChild<QPushButton*>("btCheck")->isEnabled());
        waitFor(messages);
    }

    void waitFor(qsizetype messages)
    {
        // QTest::qWaitFor gives up after its default five seconds; both conditions must hold,
        // since the last message can be shown before the download state changes.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return prompter.shown.size() >= messages && update->state() != OnlineUpdate::State::Downloading;
        })) << "shown: "
            << prompter.shown.join(" | ").toStdString();
        // Lets events still queued after the last message be delivered before the test inspects
        // the window.
        QCoreApplication::processEvents();
    }

    QString status() const { return window->findChild<QLabel*>("lbStatus")->text(); }
    QProgressBar* progress() const { return window->findChild<QProgressBar*>("ProgressBar1"); }
};

TEST(OnlineUpdate, InstallsOnlyAHigherSignedVersionWhoseFileArrivedWhole)
{
    const struct
    {
        const char* name;
        const char* own;
        const char* published;
        Fault fault;
        QStringList shown;
    } cases[] = {
        {"up to date", "1.9", "1.9", Fault::None, {kUpToDate}},
        {"letter case only", "2.0-rc1", "2.0-RC1", Fault::None, {kUpToDate}},
        {"lower", "1.10", "1.9", Fault::None, {kUpToDate}},
        {"old manifest served again", "1.9", "1.10", Fault::OldManifest, {kUpToDate}},
        {"newer", "1.9", "1.10", Fault::None, {kAsk, kInstalled}},
        {"redirects on the same host", "1.9", "1.10", Fault::RedirectSameHost, {kAsk, kInstalled}},
        {"redirect to another host", "1.9", "1.10", Fault::RedirectOtherHost, {kAsk, kNetwork}},
        {"tampered file", "1.9", "1.10", Fault::FileTampered, {kAsk, kNotVerified}},
        {"short transfer", "1.9", "1.10", Fault::FileShort, {kAsk, kNotVerified}},
        {"longer than signed", "1.9", "1.10", Fault::FileLonger, {kAsk, kNotVerified}},
        {"server stops mid-transfer", "1.9", "1.10", Fault::FileCut, {kAsk, kNetwork}},
        {"bad signature", "1.9", "1.10", Fault::SignatureDamaged, {kNotVerified}},
        {"signed by another key", "1.9", "1.10", Fault::OtherKey, {kNotVerified}},
        {"manifest edited after signing", "1.9", "1.10", Fault::ManifestEdited, {kNotVerified}},
        {"server without a manifest", "1.9", "1.10", Fault::NoManifest, {kNotVerified}},
        {"nothing at the address", "1.9", "1.10", Fault::VersionFileMissing, {kNetwork}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig;
        rig.publish(c.published, c.fault);
        rig.run(rig.setup(c.own), c.shown.size());
        EXPECT_EQ(rig.prompter.shown, c.shown);

        // Installed exactly when the last message is kInstalled; every other case must leave the
        // old program untouched.
        const bool installed = c.shown.last() == kInstalled;
        EXPECT_EQ(readFile(rig.programPath()), installed ? rig.program : kOldProgram);
        // No ".new" file may remain, whether the update succeeded or was refused.
        EXPECT_FALSE(QFile::exists(rig.programPath() + ".new")) << "a download was left beside the program";
        EXPECT_EQ(rig.endCalls, installed ? 1 : 0);
        // The window hides itself only when there is nothing newer; in every other case it stays
        // open.
        EXPECT_EQ(rig.window->isVisible(), c.shown.last() != kUpToDate);
        if (installed) {
            // The replaced program is kept beside the new one under ".old".
            EXPECT_EQ(readFile(rig.programPath() + ".old"), kOldProgram);
            EXPECT_TRUE(QFileInfo(rig.programPath()).isExecutable());
            EXPECT_EQ(rig.status(), kInstalled);
            // After an install the bar is full: value and maximum both equal the signed size.
            EXPECT_EQ(rig.progress()->value(), rig.program.size());
            EXPECT_EQ(rig.progress()->maximum(), rig.program.size());
        } else if (c.shown.first() == kAsk) {
            // A refused download after the question leaves this status text in the window.
            EXPECT_EQ(rig.status(), "完毕");
        }
    }
}

TEST(OnlineUpdate, ThePublicKeyIsASettingWithTheSuppliersKeyBuiltIn)
{
    QTemporaryDir dir;
    IniFile conf(dir.filePath("conf.ini"));
    ProgramValues values;
    // Spaces around the address are trimmed, as the next check shows.
    values.UpdateAddress = " http://updates.example.com/q ";
    const UpdateSetup builtIn = UpdateSetup::forRunningProgram(values, conf);
    EXPECT_EQ(builtIn.serverAddress, "http://updates.example.com/q");
    // With no updatekey in the conf file, the built-in key of the full size is used.
    EXPECT_EQ(builtIn.publicKey.size(), UpdateSignature::PublicKeySize);

    const QByteArray own = UpdateSignature::generateKeyPair().publicKey;
    // The setting lives in section "update" under "updatekey", in UpdateSignature's encoding.
    ASSERT_TRUE(conf.writeString("update", "updatekey", UpdateSignature::encode(own)));
    EXPECT_EQ(UpdateSetup::forRunningProgram(values, conf).publicKey, own);
    // A damaged setting verifies nothing rather than falling back to another key.
    ASSERT_TRUE(conf.writeString("update", "updatekey", "not a key"));
    EXPECT_TRUE(UpdateSetup::forRunningProgram(values, conf).publicKey.isEmpty());
}

TEST(OnlineUpdate, WithoutAServerAddressNothingIsAsked)
{
    UpdateRig rig;
    UpdateSetup setup = rig.setup("1.0");
    // An address of only spaces counts as no address at all.
    setup.serverAddress = "  ";
    rig.run(setup, 1);
    EXPECT_EQ(rig.prompter.shown, QStringList{"未设置升级服务器地址"});
    // The server never sees a request when no address is set.
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

TEST(OnlineUpdate, ClosingDuringTheDownloadAsksAndYesCancels)
{
    UpdateRig rig;
    rig.publish("2.0");
    // The server sends part of the file and then goes silent.
    LocalHttpServer::Answer stalled = LocalHttpServer::Answer::ok(rig.program);
    stalled.sent = rig.program.size() / 3;
    stalled.holdOpen = true;
    // Replaces the honest answer publish() registered for this path, since serve() inserts by
    // path.
    rig.server.serve("/quorvel/quorvel-2.0", stalled);
    rig.update = std::make_unique<OnlineUpdate>(rig.http, rig.runner, rig.setup("1.0"));
    rig.window = std::make_unique<TfrmUpdate>(*rig.update, rig.clock, [&] { ++rig.endCalls; });
    rig.window->show();
    rig.prompter.answers = {true};
    // Clicking the button starts the check at once, without waiting for the window's delay.
    rig.window->btCheckClick();
    // Waits for the first bytes to be counted, so the download is surely under way before closing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.progress()->value() > 0; }));
    EXPECT_EQ(rig.status(), "正在下载更新软件...");
    EXPECT_EQ(rig.progress()->maximum(), rig.program.size());

    // No: the download goes on and the window stays.
    rig.prompter.answers = {false};
    // Closing while downloading asks kCancelQuestion; the queued No leaves everything as it was.
    rig.window->reject();
    EXPECT_EQ(rig.update->state(), OnlineUpdate::State::Downloading);
    EXPECT_TRUE(rig.window->isVisible());

    // Yes: cancelled, the part already received is gone, the window stays until closed again.
    rig.prompter.answers = {true};
    rig.window->reject();
    EXPECT_EQ(rig.update->state(), OnlineUpdate::State::Failed);
    EXPECT_EQ(rig.status(), "已取消, 请关闭");
    EXPECT_TRUE(rig.window->isVisible());
    // kAsk once and kCancelQuestion twice, one for each close attempt during the download.
    EXPECT_EQ(rig.prompter.shown, (QStringList{kAsk, kCancelQuestion, kCancelQuestion}));
    EXPECT_FALSE(QFile::exists(rig.programPath() + ".new"));
    EXPECT_EQ(readFile(rig.programPath()), kOldProgram);

    // After the cancel the window closes at once and asks nothing more, as the unchanged count
    // shows.
    rig.window->reject();
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(rig.prompter.shown.size(), 3);
    // The end callback never runs for a cancelled update.
    EXPECT_EQ(rig.endCalls, 0);
}

TEST(OnlineUpdate, APackagedInstallGetsTheVerifiedPackageInstalledOrTheCommandToInstallIt)
{
    const struct
    {
        const char* name;
        bool pkexec;
        int pkexecExit;
        bool installed;
    } cases[] = {
        {"through pkexec", true, 0, true},
        {"pkexec refused", true, 126, false},
        {"no pkexec", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig;
        rig.publish("2.0");
        UpdateSetup setup = rig.setup("1.0");
        // A packaged install never swaps the program file; it downloads the .deb into
        // packageFolder instead.
        setup.kind = InstallKind::Package;
        setup.aptGetPath = "/usr/bin/apt-get";
        if (c.pkexec)
            setup.pkexecPath = "/usr/bin/pkexec";
        // The exit code is set in every case; without pkexecPath the runner is never called, so it
        // goes unused.
        rig.runner.setExitCode("/usr/bin/pkexec", c.pkexecExit);
        rig.run(setup, 2);

        const QString package = rig.dir.filePath("update/quorvel_2.0_amd64.deb");
        // The package arrives under its manifest name in the "update" folder, with the signed
        // bytes.
        EXPECT_EQ(readFile(package), rig.program);
        EXPECT_EQ(readFile(rig.programPath()), kOldProgram) << "a packaged program is never swapped";
        ASSERT_EQ(rig.runner.calls().size(), c.pkexec ? 1 : 0);
        if (c.pkexec) {
            // pkexec is given apt-get's path followed by install, -y and the downloaded package.
            EXPECT_EQ(rig.runner.calls()[0].arguments,
                      (QStringList{"/usr/bin/apt-get", "install", "-y", package}));
        }
        ASSERT_EQ(rig.prompter.shown.size(), 2);
        if (c.installed) {
            EXPECT_EQ(rig.prompter.shown[1], kInstalled);
        } else {
            // Whenever installing through pkexec is not possible or is refused, the owner is shown
            // the apt command for the verified package, and the end callback does not run.
            EXPECT_EQ(rig.prompter.shown[1],
                      "更新软件包已下载并通过校验，请在终端中执行以下命令安装：\nsudo apt install " +
                          package);
        }
        EXPECT_EQ(rig.endCalls, c.installed ? 1 : 0);
    }
}

} // namespace

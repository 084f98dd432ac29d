// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/OnlineUpdate.h"

#include "common/IniFile.h"
#include "common/PrivateFiles.h"
#include "common/ProcessRunner.h"
#include "core/ProgramValues.h"
#include "maintenance/ProgramSwap.h"
#include "maintenance/UpdateSignature.h"
#include "maintenance/VersionOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// version.txt and the manifest are a few lines; anything longer is not theirs.
constexpr qint64 TextFileLimit = 64 * 1024;

QString shellQuoted(const QString& text)
{
    // Text made only of these characters goes into the command unchanged.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    // Each ' becomes '\'' (close the quote, an escaped quote, reopen the quote). For example,
    // /tmp/a b's.deb becomes '/tmp/a b'\''s.deb'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// --------------------------------------------------------------------------------------------
// Setup

InstallKind UpdateSetup::kindOf(const QString& programPath)
{
    const QString folder = QFileInfo(programPath).absolutePath();
    // The system's folders belong to its package manager, even for a user who may write there.
    const bool systemFolder =
        folder.startsWith(QLatin1String("/usr/")) && !folder.startsWith(QLatin1String("/usr/local/"));
    // access() tests whether the folder is writable for this process's real user.
    const bool writable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    return writable && !systemFolder ? InstallKind::ProgramFile : InstallKind::Package;
}

UpdateSetup UpdateSetup::forRunningProgram(const ProgramValues& values, const IniFile& conf)
{
    UpdateSetup setup;
    setup.serverAddress = values.UpdateAddress.trimmed();
    setup.ownVersion = values.FileVersion;
    // An updatekey in conf.ini replaces the built-in key; either is decoded to PublicKeySize
    // bytes.
    setup.publicKey =
        UpdateSignature::decode(conf.readString(QStringLiteral("update"), QStringLiteral("updatekey"),
                                                UpdateSignature::builtInPublicKey()),
                                UpdateSignature::PublicKeySize);
    setup.programPath = QCoreApplication::applicationFilePath();
    setup.kind = kindOf(setup.programPath);
    setup.packageFolder = values.ProgramFolder + QStringLiteral("update");
    setup.pkexecPath = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    setup.aptGetPath = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
    return setup;
}

// --------------------------------------------------------------------------------------------
// Check

OnlineUpdate::OnlineUpdate(HttpClient& http, ProcessRunner& runner, UpdateSetup setup, QObject* parent)
    : QObject(parent), m_http(http), m_runner(runner), m_setup(std::move(setup))
{
}

OnlineUpdate::~OnlineUpdate() = default;

const UpdateManifest::File& OnlineUpdate::wantedFile() const
{
    // A program-file install wants the manifest's program file; a package install wants its
    // package.
    return m_setup.kind == InstallKind::ProgramFile ? m_manifest.program : m_manifest.package;
}

void OnlineUpdate::fetch(const QString& name, qint64 maxBytes, HttpClient::Consumer consumer,
                         std::function<void(HttpDownload::Result)> done)
{
    QString base = m_setup.serverAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    HttpRequest request;
    // fromUserInput gives an address without a scheme a default one. Any other scheme fails in
    // QtHttpDownload.
    request.url = QUrl::fromUserInput(base + QLatin1Char('/') + name);
    request.maxBytes = maxBytes;
    request.stallTimeoutMs = m_setup.stallTimeoutMs;
    // The transfer that ended may still be inside its own finished signal: it goes later.
    if (m_transfer)
        m_transfer.release()->deleteLater();
    // Only one transfer exists at a time; a new fetch replaces the last one.
    m_transfer = m_http.get(request, std::move(consumer));
    HttpDownload* transfer = m_transfer.get();
    // The total reported is the manifest's size, not the server's announced length. Text fetches
    // report nothing because the state is not Downloading.
    connect(transfer, &HttpDownload::progress, this, [this](qint64 received, qint64) {
        if (m_state == State::Downloading)
            emit downloadProgress(received, wantedFile().size);
    });
    // The raw pointer is safe to capture: the connection ends when the transfer is deleted.
    connect(transfer, &HttpDownload::finished, this, [transfer, done] { done(transfer->result()); });
}

void OnlineUpdate::fetchText(const QString& name, void (OnlineUpdate::*read)(HttpDownload::Result))
{
    // The consumer appends into m_text. TextFileLimit turns a body over 64 KiB into TooLarge.
    m_text.clear();
    fetch(
        name, TextFileLimit,
        [this](QByteArrayView bytes) {
            m_text.append(bytes);
            return true;
        },
        [this, read](HttpDownload::Result result) { (this->*read)(result); });
}

void OnlineUpdate::check()
{
    // The manifest is reset first, so wantedFile() stays invalid and download() does nothing until
    // a new manifest verifies.
    m_manifest = {};
    if (m_setup.serverAddress.trimmed().isEmpty()) {
        emit checked(CheckResult::NoServerAddress);
        return;
    }
    fetchText(QStringLiteral("version.txt"), &OnlineUpdate::versionFileRead);
}

void OnlineUpdate::versionFileRead(HttpDownload::Result result)
{
    if (result != HttpDownload::Result::Complete) {
        emit checked(CheckResult::NetworkError);
        return;
    }
    // Line 1 is the published version; line 2, a number, is there for older readers.
    const QString published = QString::fromUtf8(m_text.split('\n').value(0)).trimmed();
    // When the version is not newer, the manifest is never fetched.
    if (!VersionOrder::isNewer(published, m_setup.ownVersion)) {
        emit checked(CheckResult::UpToDate);
        return;
    }
    fetchText(QStringLiteral("manifest.txt"), &OnlineUpdate::manifestRead);
}

void OnlineUpdate::manifestRead(HttpDownload::Result result)
{
    // A server of the old layout, without a manifest, offers nothing that can be checked.
    if (result == HttpDownload::Result::NotFound || result == HttpDownload::Result::TooLarge) {
        emit checked(CheckResult::NotVerified);
        return;
    }
    if (result != HttpDownload::Result::Complete) {
        emit checked(CheckResult::NetworkError);
        return;
    }
    // std::nullopt means the text did not verify against m_setup.publicKey.
    const auto manifest = UpdateManifest::verify(m_text, m_setup.publicKey);
    if (!manifest) {
        emit checked(CheckResult::NotVerified);
        return;
    }
    m_manifest = *manifest;
    // The signed version decides: an old manifest served again cannot take the program back.
    if (!VersionOrder::isNewer(m_manifest.version, m_setup.ownVersion) || !wantedFile().isValid()) {
        emit checked(CheckResult::UpToDate);
        return;
    }
    emit checked(CheckResult::NewerVersion);
}

// --------------------------------------------------------------------------------------------
// Download

QString OnlineUpdate::downloadPath() const
{
    // A program file downloads to ProgramSwap's new path; a package goes into packageFolder under
    // the manifest's file name.
    if (m_setup.kind == InstallKind::ProgramFile)
        return ProgramSwap(m_setup.programPath).newPath();
    return m_setup.packageFolder + QLatin1Char('/') + wantedFile().name;
}

void OnlineUpdate::download()
{
    // A second call during a download is ignored, and so is a call without a verified file;
    // neither emits a signal.
    if (m_state == State::Downloading || !wantedFile().isValid())
        return;
    m_state = State::Downloading;
    m_detail.clear();
    // Only a package needs its own folder; a program file goes next to the program.
    if (m_setup.kind == InstallKind::Package && !PrivateFiles::makeFolder(m_setup.packageFolder, &m_detail)) {
        endDownload(DownloadResult::WriteError);
        return;
    }
    // The file is opened before any network work, so an unwritable place fails without a request.
    m_file = std::make_unique<DownloadFile>(downloadPath());
    if (!m_file->open(&m_detail)) {
        endDownload(DownloadResult::WriteError);
        return;
    }
    emit downloadProgress(0, wantedFile().size);
    fetch(
        wantedFile().name, wantedFile().size, [this](QByteArrayView bytes) { return m_file->append(bytes); },
        [this](HttpDownload::Result result) { fileRead(result); });
}

void OnlineUpdate::fileRead(HttpDownload::Result result)
{
    switch (result) {
    case HttpDownload::Result::Complete:
        // Size and hash are checked again because a server that announced no length counts as
        // Complete whatever arrived. finish() gets true only for a program-file install.
        if (m_file->size() != wantedFile().size || m_file->sha256() != wantedFile().sha256)
            endDownload(DownloadResult::NotVerified);
        else if (!m_file->finish(m_setup.kind == InstallKind::ProgramFile, &m_detail))
            endDownload(DownloadResult::WriteError);
        else
            endDownload(DownloadResult::Complete);
        return;
    case HttpDownload::Result::TooLarge:
        endDownload(DownloadResult::NotVerified);
        return;
    case HttpDownload::Result::Cancelled:
        endDownload(DownloadResult::Cancelled);
        return;
    case HttpDownload::Result::Refused:
        m_detail = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(m_file->path()));
        endDownload(DownloadResult::WriteError);
        return;
    // Running cannot arrive from finished(); it is listed so that every value is handled.
    case HttpDownload::Result::Running:
    case HttpDownload::Result::Failed:
    case HttpDownload::Result::NotFound:
        endDownload(DownloadResult::NetworkError);
        return;
    }
}

void OnlineUpdate::endDownload(DownloadResult result)
{
    // Only a whole, verified file stays on disk.
    if (result != DownloadResult::Complete && m_file)
        m_file->discard();
    // Failed, like Complete, lets download() start again; only Downloading blocks it.
    m_state = result == DownloadResult::Complete ? State::Complete : State::Failed;
    emit downloaded(result);
}

void OnlineUpdate::cancel()
{
    // With QtHttpDownload, abort() emits finished() at once, so fileRead(Cancelled) and
    // downloaded(Cancelled) run before cancel() returns.
    if (m_state == State::Downloading && m_transfer)
        m_transfer->abort();
}

// --------------------------------------------------------------------------------------------
// Install

QString OnlineUpdate::manualInstallCommand(const QString& packagePath)
{
    return QStringLiteral("sudo apt install ") + shellQuoted(QDir::toNativeSeparators(packagePath));
}

OnlineUpdate::InstallResult OnlineUpdate::install()
{
    if (m_state != State::Complete)
        return InstallResult::NotInstalled;
    // The state goes back to Idle before the attempt, so a second install() returns NotInstalled
    // even if this one fails.
    m_state = State::Idle;
    if (m_setup.kind == InstallKind::ProgramFile) {
        ProgramSwap swap(m_setup.programPath);
        return swap.swap(&m_detail) == ProgramSwap::Outcome::Swapped ? InstallResult::Installed
                                                                     : InstallResult::NotInstalled;
    }
    const QString package = downloadPath();
    // pkexec runs "apt-get install -y" on the package; only exit code 0 counts as installed.
    if (!m_setup.pkexecPath.isEmpty() && !m_setup.aptGetPath.isEmpty() &&
        m_runner.RunAndWait(m_setup.pkexecPath,
                            {m_setup.aptGetPath, QStringLiteral("install"), QStringLiteral("-y"), package},
                            true) == 0)
        return InstallResult::Installed;
    // Without pkexec or apt-get, or when the run fails, the verified package stays on disk and
    // detail() holds the command for the user to run.
    m_detail = manualInstallCommand(package);
    return InstallResult::PackageReady;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/DownloadFile.h"
#include "maintenance/HttpClient.h"
#include "maintenance/UpdateManifest.h"

#include <QObject>
#include <memory>

class IniFile;
class ProcessRunner;
class ProgramValues;

// How the program was installed decides what an update downloads and how it goes in.
enum class InstallKind
{
    ProgramFile, // a folder its user may write (a portable install, the build tree): swap the file
    Package,     // the system's package manager: download the package and have it installed
};

struct UpdateSetup
{
    QString serverAddress; // conf.ini [update] updateaddr
    QString ownVersion;
    QByteArray publicKey; // the supplier's; a manifest verifies against nothing else
    QString programPath;  // the running program file
    InstallKind kind = InstallKind::ProgramFile;
    QString packageFolder; // where a downloaded package is kept
    QString pkexecPath;    // empty when the system has none
    QString aptGetPath;
    int stallTimeoutMs = 30'000;

    // The running program's: the server address and the public key from conf.ini ([update]
    // updateaddr and updatekey, whose default is the built-in key), the program file, and the
    // kind of install its place shows (not writable, or the system's own folders: a package).
    static UpdateSetup forRunningProgram(const ProgramValues& values, const IniFile& conf);
    static InstallKind kindOf(const QString& programPath);
};

// The online update: reads "version.txt" and the signed "manifest.txt" from the server, downloads
// the file the manifest names for this kind of install, checks its size and SHA-256 against the
// manifest, and installs it. Nothing is installed that the supplier's key did not sign, and only
// a version higher than the running one is offered.
class OnlineUpdate : public QObject
{
    Q_OBJECT
public:
    enum class CheckResult
    {
        NoServerAddress,
        NetworkError,
        UpToDate,
        NotVerified, // no manifest, or one the supplier's key did not sign
        NewerVersion,
    };
    enum class DownloadResult
    {
        Complete, // the file is on disk, whole and verified
        NetworkError,
        NotVerified, // size or hash differ from the manifest; the file is deleted
        WriteError,  // detail() says why
        Cancelled,
    };
    enum class InstallResult
    {
        Installed,
        NotInstalled, // the program in use stays; detail() says why
        PackageReady, // the package is verified on disk; detail() is the command that installs it
    };
    // The download state the window watches.
    enum class State
    {
        Idle,
        Downloading,
        Failed,
        Complete,
    };

    OnlineUpdate(HttpClient& http, ProcessRunner& runner, UpdateSetup setup, QObject* parent = nullptr);
    ~OnlineUpdate() override;

    const UpdateSetup& setup() const { return m_setup; }
    // The signed manifest of the last check that found a newer version.
    const UpdateManifest& manifest() const { return m_manifest; }
    // The file of the manifest this install needs.
    const UpdateManifest::File& wantedFile() const;
    State state() const { return m_state; }
    // The reason of the last WriteError or NotInstalled; the command of PackageReady.
    QString detail() const { return m_detail; }

    // Asks the server; checked() follows.
    void check();
    // Downloads the wanted file of a NewerVersion; downloadProgress() and downloaded() follow.
    void download();
    // Ends a running download; downloaded(Cancelled) follows.
    void cancel();
    // Installs a Complete download.
    InstallResult install();

    // The command a user runs to install a downloaded package.
    static QString manualInstallCommand(const QString& packagePath);

signals:
    void checked(OnlineUpdate::CheckResult result);
    void downloadProgress(qint64 received, qint64 total);
    void downloaded(OnlineUpdate::DownloadResult result);

private:
    void fetch(const QString& name, qint64 maxBytes, HttpClient::Consumer consumer,
               std::function<void(HttpDownload::Result)> done);
    // A small text file into m_text; `read` follows.
    void fetchText(const QString& name, void (OnlineUpdate::*read)(HttpDownload::Result));
    void versionFileRead(HttpDownload::Result result);
    void manifestRead(HttpDownload::Result result);
    void fileRead(HttpDownload::Result result);
    void endDownload(DownloadResult result);
    QString downloadPath() const;

    HttpClient& m_http;
    ProcessRunner& m_runner;
    UpdateSetup m_setup;
    UpdateManifest m_manifest;
    std::unique_ptr<HttpDownload> m_transfer;
    QByteArray m_text;
    std::unique_ptr<DownloadFile> m_file;
    State m_state = State::Idle;
    QString m_detail;
};

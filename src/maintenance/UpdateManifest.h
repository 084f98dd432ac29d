// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The signed list of what the update server offers, "manifest.txt" beside "version.txt":
//
//     version=0.2.0
//     program=quorvel-0.2.0                  the program file, for installs in a writable folder
//     program-size=4718592
//     program-sha256=<64 hex digits>
//     package=quorvel_0.2.0_amd64.deb        the Debian package, for packaged installs
//     package-size=...
//     package-sha256=...
//     signature=<base64 Ed25519 signature of every byte above this line>
//
// Either file may be left out; unknown keys are ignored, so later versions can add some. Nothing
// of a manifest is believed before its signature has been checked.
class UpdateManifest
{
public:
    struct File
    {
        QString name; // a plain file name in the server's folder
        qint64 size = 0;
        QByteArray sha256; // 32 bytes
        bool isValid() const { return !name.isEmpty(); }
    };

    QString version;
    File program;
    File package;

    // Files larger than this are refused: no program or package comes near it.
    static constexpr qint64 MaxFileSize = 1024LL * 1024 * 1024;

    // The manifest in `text` when its last line is a valid signature of the lines above by the
    // holder of `publicKey` and those lines name a version and well-formed files. Otherwise empty,
    // with the reason (for logs, not for the user) in *why.
    static std::optional<UpdateManifest> verify(const QByteArray& text, const QByteArray& publicKey,
                                                QString* why = nullptr);

    // The text verify() reads back: these lines followed by their signature with `secretKey`.
    // Empty when the manifest cannot be written (a file name that is not plain, a missing version).
    QByteArray signedText(const QByteArray& secretKey) const;

    // A name the server folder and the download folder can hold as it is: letters, digits and
    // ". _ + - ~", not starting with a dot.
    static bool isPlainFileName(const QString& name);
};

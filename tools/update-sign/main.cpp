// SPDX-License-Identifier: GPL-3.0-or-later
// The supplier's side of the online update: makes the signing key pair and fills a folder of the
// update server with version.txt, the signed manifest.txt and the files it names.
#include "common/PrivateFiles.h"
#include "maintenance/UpdateManifest.h"
#include "maintenance/UpdateSignature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace {

const char* const kUsage = R"(usage:
  quorvel-update-sign keygen SECRET_KEY_FILE
      makes a new key pair: the secret key goes into SECRET_KEY_FILE (created with mode 0600, never
      overwritten), the public key is printed for conf.ini [update] updatekey
  quorvel-update-sign pubkey SECRET_KEY_FILE
      prints the public key of a secret key file
  quorvel-update-sign sign SECRET_KEY_FILE VERSION FOLDER [--program FILE] [--package FILE.deb]
      copies the files into FOLDER (the update server's folder) and writes version.txt and
      manifest.txt there, signed with the secret key
)";

// Prints the message with the tool's prefix to stderr and returns exit status 1, so every caller
// can end with `return fail(...)` and keep 1 for failed work, apart from 2 for bad usage.
int fail(const QString& message)
{
    std::fprintf(stderr, "quorvel-update-sign: %s\n", qPrintable(message));
    return 1;
}

// Reads the whole file as Latin-1 text and decodes it to SecretKeySize bytes; the key counts as
// valid only if a public key can be derived from it, so a short, garbled or empty file is rejected
// here with a message naming the path.
bool readSecretKey(const QString& path, QByteArray* key, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *key = UpdateSignature::decode(QString::fromLatin1(file.readAll()), UpdateSignature::SecretKeySize);
    if (UpdateSignature::publicKeyOf(*key).isEmpty()) {
        *error = QStringLiteral("%1 holds no secret key").arg(path);
        return false;
    }
    return true;
}

// Refuses an existing path before making any key, so nothing is generated when the command cannot
// succeed; the public key is printed only after the secret key has been written and flushed.
int keygen(const QString& path)
{
    QFile file(path);
    QString error;
    if (file.exists())
        return fail(QStringLiteral("%1 exists; a key file is never overwritten").arg(path));
    const UpdateSignature::KeyPair pair = UpdateSignature::generateKeyPair();
    if (pair.secretKey.isEmpty())
        return fail(QStringLiteral("no key pair could be made"));
    // NewOnly also makes the open fail if the file appeared after the exists() check, so an
    // existing key file is not replaced.
    if (!PrivateFiles::openForWriting(file, QIODevice::NewOnly, &error))
        return fail(error);
    const QByteArray text = UpdateSignature::encode(pair.secretKey).toLatin1() + '\n';
    // A short write or a failed flush both count as failure, and nothing is printed.
    if (file.write(text) != text.size() || !file.flush())
        return fail(QStringLiteral("cannot write %1").arg(path));
    std::printf("%s\n", qPrintable(UpdateSignature::encode(pair.publicKey)));
    return 0;
}

// Derives the public key again from the stored secret key, printed in the same encoding keygen
// uses.
int pubkey(const QString& path)
{
    QByteArray key;
    QString error;
    if (!readSecretKey(path, &key, &error))
        return fail(error);
    std::printf("%s\n", qPrintable(UpdateSignature::encode(UpdateSignature::publicKeyOf(key))));
    return 0;
}

// Copies `source` into `folder` (unless it is there already) and describes it for the manifest.
bool publish(const QString& source, const QDir& folder, UpdateManifest::File* entry, QString* error)
{
    const QFileInfo info(source);
    const QString name = info.fileName();
    if (!UpdateManifest::isPlainFileName(name)) {
        *error = QStringLiteral("%1: use a file name of letters, digits and . _ + - ~").arg(name);
        return false;
    }
    const QString target = folder.filePath(name);
    // Copying is skipped when the target already resolves to the source itself, since removing the
    // target would then delete the source; a missing target has an empty canonical path, so it is
    // copied. If both are missing, both paths are empty, the copy is skipped and the open below
    // reports the error.
    if (QFileInfo(target).canonicalFilePath() != info.canonicalFilePath()) {
        // QFile::copy does not overwrite an existing file, so an older copy is removed first.
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(source, target);
            return false;
        }
    }
    // Size and SHA-256 are taken from the copy in the folder, so the manifest describes the bytes
    // the server actually holds.
    QFile file(target);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        *error = QStringLiteral("cannot read %1").arg(target);
        return false;
    }
    entry->name = name;
    entry->size = file.size();
    entry->sha256 = hash.result();
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves any earlier file unchanged.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

int sign(const QStringList& arguments, const QString& program, const QString& package)
{
    // arguments[0] is the word "sign", so 4 means KEY, VERSION and FOLDER.
    if (arguments.size() != 4)
        return fail(QStringLiteral("sign needs SECRET_KEY_FILE VERSION FOLDER"));
    if (program.isEmpty() && package.isEmpty())
        return fail(QStringLiteral("sign needs --program, --package or both"));
    QByteArray key;
    QString error;
    if (!readSecretKey(arguments[1], &key, &error))
        return fail(error);
    const QDir folder(arguments[3]);
    // mkpath also creates missing parent folders.
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return fail(QStringLiteral("cannot make %1").arg(folder.path()));
    UpdateManifest manifest;
    manifest.version = arguments[2].trimmed();
    // Short-circuit order: the program is published before the package, and a failure stops at the
    // first error, so the package is then not copied.
    if ((!program.isEmpty() && !publish(program, folder, &manifest.program, &error)) ||
        (!package.isEmpty() && !publish(package, folder, &manifest.package, &error)))
        return fail(error);
    const QByteArray text = manifest.signedText(key);
    // Signing happens only after the files are copied, so this failure can leave copies in the
    // folder without a new manifest.
    if (text.isEmpty())
        return fail(QStringLiteral("the manifest cannot be signed (check the version and file names)"));
    // Line 2 of version.txt is a number older programs read and ignore.
    if (!writeFile(folder.filePath(QStringLiteral("manifest.txt")), text, &error) ||
        !writeFile(folder.filePath(QStringLiteral("version.txt")), manifest.version.toUtf8() + "\r\n0\r\n",
                   &error))
        return fail(error);
    // The signed manifest is echoed to stdout for checking.
    std::printf("%s", text.constData());
    return 0;
}

} // namespace

// Exit status is 0 on success, 1 for a failed command and 2 when the usage text is shown.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("program file"),
                                           QStringLiteral("FILE"));
    const QCommandLineOption packageOption(QStringLiteral("package"), QStringLiteral("Debian package"),
                                           QStringLiteral("FILE"));
    parser.addOption(programOption);
    parser.addOption(packageOption);
    // Options may stand anywhere among the positional arguments; process() itself ends the program
    // on an unknown option.
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    // keygen and pubkey need exactly one argument, or the usage text is shown; sign checks its own
    // count to give a more specific message.
    if (command == QLatin1String("keygen") && arguments.size() == 2)
        return keygen(arguments[1]);
    if (command == QLatin1String("pubkey") && arguments.size() == 2)
        return pubkey(arguments[1]);
    if (command == QLatin1String("sign"))
        return sign(arguments, parser.value(programOption), parser.value(packageOption));
    std::fputs(kUsage, stderr);
    return 2;
}

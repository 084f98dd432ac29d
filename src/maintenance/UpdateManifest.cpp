// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/UpdateManifest.h"

#include "maintenance/UpdateSignature.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

namespace {

// The key includes the '=', so only a line starting with "signature=" matches.
const QByteArray kSignatureKey = "signature=";

std::optional<UpdateManifest> refuse(QString* why, const QString& reason)
{
    // why may be null; the reason is then dropped.
    if (why)
        *why = reason;
    return std::nullopt;
}

// The file of `prefix` ("program", "package"): absent when none of its keys is there; an invalid
// name when its keys are incomplete or malformed.
std::optional<UpdateManifest::File> readFile(const QHash<QString, QString>& values, const QString& prefix)
{
    const QString name = values.value(prefix);
    const QString size = values.value(prefix + QStringLiteral("-size"));
    const QString hash = values.value(prefix + QStringLiteral("-sha256"));
    // All three keys missing gives a File with an empty name, which isValid() reports as absent.
    // If any of the three is present, all three must be well formed.
    if (name.isEmpty() && size.isEmpty() && hash.isEmpty())
        return UpdateManifest::File{};
    UpdateManifest::File file;
    bool sizeOk = false;
    // An empty or non-numeric size sets sizeOk to false.
    file.size = size.toLongLong(&sizeOk);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!UpdateManifest::isPlainFileName(name) || !sizeOk || file.size <= 0 ||
        file.size > UpdateManifest::MaxFileSize || !hex.match(hash).hasMatch())
        return std::nullopt;
    file.name = name;
    // Exactly 64 hex digits decode to the 32 bytes of a SHA-256 digest.
    file.sha256 = QByteArray::fromHex(hash.toLatin1());
    return file;
}

void writeFile(QByteArray& out, const UpdateManifest::File& file, const char* prefix)
{
    if (!file.isValid())
        return;
    // Plain names are ASCII, so toLatin1 writes them unchanged.
    out += QByteArray(prefix) + '=' + file.name.toLatin1() + '\n';
    out += QByteArray(prefix) + "-size=" + QByteArray::number(file.size) + '\n';
    out += QByteArray(prefix) + "-sha256=" + file.sha256.toHex() + '\n';
}

} // namespace

bool UpdateManifest::isPlainFileName(const QString& name)
{
    // The first character may not be a dot, and a name is 1 to 200 characters long.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+~-][A-Za-z0-9._+~-]{0,199}$"));
    return plain.match(name).hasMatch();
}

std::optional<UpdateManifest> UpdateManifest::verify(const QByteArray& text, const QByteArray& publicKey,
                                                     QString* why)
{
    // The signature is the last line; the signed lines are every byte before it.
    QByteArray trimmed = text;
    // Trailing line ends are stripped only to find the last line. The body is cut from the
    // untrimmed text, so it includes the newline before the signature line. Example:
    // "version=1\nsignature=X\n" gives lastLine 10 and the body "version=1\n".
    while (trimmed.endsWith('\n') || trimmed.endsWith('\r'))
        trimmed.chop(1);
    const qsizetype lastLine = trimmed.lastIndexOf('\n') + 1;
    // lastLine 0 means the text is a single line, so there is nothing signed.
    if (lastLine == 0 || !trimmed.mid(lastLine).startsWith(kSignatureKey))
        return refuse(why, QStringLiteral("no signature line"));
    const QByteArray body = text.left(lastLine);
    // decode gives an empty array on bad base64 or a wrong length, and verify rejects that by its
    // size check.
    const QByteArray signature = UpdateSignature::decode(
        QString::fromLatin1(trimmed.mid(lastLine + kSignatureKey.size())), UpdateSignature::SignatureSize);
    if (!UpdateSignature::verify(body, signature, publicKey))
        return refuse(why, QStringLiteral("signature does not match"));

    QHash<QString, QString> values;
    // Parsing starts only after the signature has matched. Lines with no '=' or a leading '=' are
    // skipped, and keys and values are trimmed.
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals)).trimmed();
        // A repeated key is refused even when it is not one this code reads.
        if (values.contains(key))
            return refuse(why, QStringLiteral("key %1 given twice").arg(key));
        values.insert(key, QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    UpdateManifest manifest;
    manifest.version = values.value(QStringLiteral("version"));
    const auto program = readFile(values, QStringLiteral("program"));
    const auto package = readFile(values, QStringLiteral("package"));
    // The version is required, but either file may be absent.
    if (manifest.version.isEmpty() || !program || !package)
        return refuse(why, QStringLiteral("missing or malformed entries"));
    manifest.program = *program;
    manifest.package = *package;
    return manifest;
}

QByteArray UpdateManifest::signedText(const QByteArray& secretKey) const
{
    for (const File* file : {&program, &package})
        if (file->isValid() && (!isPlainFileName(file->name) || file->sha256.size() != 32 || file->size <= 0))
            return {};
    // A newline in the version would add a line of its own to the signed text.
    if (version.trimmed().isEmpty() || version.contains(QLatin1Char('\n')))
        return {};
    // The version is written trimmed, matching the trimmed value verify() reads back.
    QByteArray body = "version=" + version.trimmed().toUtf8() + '\n';
    writeFile(body, program, "program");
    writeFile(body, package, "package");
    const QByteArray signature = UpdateSignature::sign(body, secretKey);
    if (signature.isEmpty())
        return {};
    return body + kSignatureKey + signature.toBase64() + '\n';
}

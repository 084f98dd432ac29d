// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 signatures (libsodium) over what the update server publishes. The supplier keeps the
// secret key in a file of its own; the program carries only the public key, as a setting
// (conf.ini [update] updatekey) whose default is the supplier's key built in here.
namespace UpdateSignature {

struct KeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes (the seed followed by the public key)
};

// The supplier's public key, base64.
QString builtInPublicKey();

KeyPair generateKeyPair();
// The public half of a secret key; empty when `secretKey` is not one.
QByteArray publicKeyOf(const QByteArray& secretKey);

// Keys as text (base64, one line) for settings and key files. decode returns empty unless the
// text holds exactly `size` bytes.
QString encode(const QByteArray& key);
QByteArray decode(const QString& text, int size);
inline constexpr int PublicKeySize = 32;
inline constexpr int SecretKeySize = 64;
inline constexpr int SignatureSize = 64;

// The detached signature of `message`; empty when `secretKey` is not a secret key.
QByteArray sign(const QByteArray& message, const QByteArray& secretKey);
// True only for a signature of exactly `message` made with the secret half of `publicKey`.
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

} // namespace UpdateSignature

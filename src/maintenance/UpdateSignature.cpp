// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/UpdateSignature.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init runs once, on the first call, and its result is kept. If it failed,
    // generateKeyPair returns an empty pair, publicKeyOf and sign return empty, and verify returns
    // false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const auto* bytes(const QByteArray& data)
{
    // libsodium takes unsigned byte pointers.
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

QString UpdateSignature::builtInPublicKey()
{
    // The supplier's signing key. Its secret half never leaves the supplier's key file.
    return QStringLiteral("PovmC3407hqYxHqnIw6kq5JUwCKz0qcmcRpxEzGDkUE=");
}

UpdateSignature::KeyPair UpdateSignature::generateKeyPair()
{
    KeyPair pair;
    if (!sodiumReady())
        return pair;
    // The buffers are sized from libsodium's constants before the key pair is written into them.
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray UpdateSignature::publicKeyOf(const QByteArray& secretKey)
{
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    // libsodium keeps the Ed25519 public key inside the 64-byte secret key, so this extracts it
    // rather than deriving it.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()), bytes(secretKey));
    return publicKey;
}

QString UpdateSignature::encode(const QByteArray& key)
{
    return QString::fromLatin1(key.toBase64());
}

QByteArray UpdateSignature::decode(const QString& text, int size)
{
    // AbortOnBase64DecodingErrors fails on any invalid character. A wrong length also returns
    // empty, so callers only need to test for emptiness. Example: 88 base64 characters decode to
    // the 64 bytes of a signature.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return {};
    return decoded.decoded;
}

QByteArray UpdateSignature::sign(const QByteArray& message, const QByteArray& secretKey)
{
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    // A detached signature of crypto_sign_BYTES, with the message kept separate.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytes(message),
                         quint64(message.size()), bytes(secretKey));
    return signature;
}

bool UpdateSignature::verify(const QByteArray& message, const QByteArray& signature,
                             const QByteArray& publicKey)
{
    // The size checks come first, so libsodium is never handed a buffer shorter than it reads.
    return sodiumReady() && signature.size() == crypto_sign_BYTES &&
           publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(bytes(signature), bytes(message), quint64(message.size()),
                                       bytes(publicKey)) == 0;
}

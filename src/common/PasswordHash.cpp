// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PasswordHash.h"

#include <sodium.h>

namespace {
bool sodiumReady()
{
    // sodium_init runs once, on the first call of either function. The static keeps its result, so
    // a failed start makes every later hash() return empty and every verify() return false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString PasswordHash::hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str picks a fresh random salt on each call, so the same password gives a
    // different text each time. That text carries its salt and limits, which is how verify() can
    // check it.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& password, const QString& stored)
{
    if (!sodiumReady() || stored.isEmpty())
        return false;
    const QByteArray hashText = stored.toLatin1();
    // A hash() result together with its terminating zero fits in STRBYTES, so a longer text cannot
    // be one of its hashes and is refused before libsodium reads it.
    if (hashText.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool PasswordHash::isHash(const QString& stored)
{
    // Only the prefix and the length are checked. A text that passes can still fail verify().
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)) &&
           stored.size() < crypto_pwhash_STRBYTES;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Passwords are kept only as salted, slow hashes (Argon2id through libsodium's crypto_pwhash_str).
namespace PasswordHash {

// Empty result when hashing fails (out of memory).
QString hash(const QString& password);
// True when `password` matches the stored hash. A stored value that is not a hash never matches.
bool verify(const QString& password, const QString& stored);
// True when `stored` has the form hash() gives; false for an empty or clear-text value.
bool isHash(const QString& stored);

} // namespace PasswordHash

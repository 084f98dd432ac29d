// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The one place where GBK (code page 936) text files are read and written: conf.ini,
// Quorvel.ini, queue files, QuickTel.txt, logs and text exports. Conversion goes through iconv
// so that bytes which are not GBK are reported with their position instead of turning into
// replacement characters that a later rewrite would store for good.
namespace TextCodec {

struct DecodeResult
{
    QString text; // the whole text when ok; the text before the bad bytes otherwise
    bool ok = false;
    qsizetype errorOffset = -1; // byte offset of the first byte that is not GBK
};

struct EncodeResult
{
    QByteArray bytes; // the whole text when ok; the bytes before the failing character otherwise
    bool ok = false;
    qsizetype errorIndex = -1; // index (in UTF-16 units) of the first character GBK cannot hold
};

DecodeResult decodeGbk(const QByteArray& bytes);
// For the files that say they are UTF-8 with a byte-order mark; bytes that are not UTF-8 are
// reported the same way.
DecodeResult decodeUtf8(const QByteArray& bytes);
EncodeResult encodeGbk(const QString& text);

} // namespace TextCodec

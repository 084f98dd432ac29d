// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextCodec.h"

#include <gtest/gtest.h>

using namespace TextCodec;

TEST(TextCodec, DecodesGbkAndReportsTheFirstBadByte)
{
    struct Case
    {
        QByteArray bytes;
        const char* text;      // UTF-8: the whole text, or what precedes the bad bytes
        qsizetype errorOffset; // -1 when the bytes are valid
    };
    const Case cases[] = {
        {QByteArray(), "", -1},
        {QByteArray("key=value\r\n"), "key=value\r\n", -1},
        {QByteArray("\xd6\xd0\xce\xc4"), "中文", -1},
        {QByteArray("\x80"), "€", -1}, // code page 936's single-byte euro sign
        {QByteArray("ab\xff"
                    "cd"),
         "ab", 2},
        {QByteArray("\xd6\xd0\xd6"), "中", 2}, // a lead byte cut off at the end
        {QByteArray("x\x81 y"), "x", 1},       // a lead byte followed by a byte that cannot trail
    };
    for (const Case& c : cases) {
        const DecodeResult r = decodeGbk(c.bytes);
        EXPECT_EQ(r.ok, c.errorOffset < 0) << c.bytes.toHex().constData();
        EXPECT_EQ(r.errorOffset, c.errorOffset) << c.bytes.toHex().constData();
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.bytes.toHex().constData();
    }
}

TEST(TextCodec, EncodesGbkAndReportsCharactersItCannotHold)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
        qsizetype errorIndex;
    };
    const Case cases[] = {
        {QString(), QByteArray(), -1},
        {QStringLiteral(u"中文abc"),
         QByteArray("\xd6\xd0\xce\xc4"
                    "abc"),
         -1},
        {QStringLiteral(u"€"), QByteArray("\x80"), -1},
        {QStringLiteral(u"a😀b"), QByteArray("a"), 1},
        {QStringLiteral(u"ab") + QChar(0xd800), QByteArray("ab"), 2}, // lone surrogate
    };
    for (const Case& c : cases) {
        const EncodeResult r = encodeGbk(c.text);
        EXPECT_EQ(r.ok, c.errorIndex < 0) << c.text.toStdString();
        EXPECT_EQ(r.errorIndex, c.errorIndex) << c.text.toStdString();
        EXPECT_EQ(r.bytes, c.bytes) << c.text.toStdString();
    }
}

TEST(TextCodec, RoundTripsEveryGbkCharacterOfALongText)
{
    // Long enough to make the converter grow its output buffer several times.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral(u"送餐地址：福州市鼓楼区 No.%1\r\n").arg(i);
    const EncodeResult encoded = encodeGbk(text);
    ASSERT_TRUE(encoded.ok);
    const DecodeResult decoded = decodeGbk(encoded.bytes);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, text);
}

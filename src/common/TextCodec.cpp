// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextCodec.h"

#include <QSysInfo>
#include <cerrno>
#include <iconv.h>

namespace TextCodec {

namespace {

// QString holds UTF-16 in the machine's byte order.
constexpr const char* NativeUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// Owns an iconv descriptor. iconv_open reports failure as iconv_t(-1), which isOpen tests and the
// destructor skips. Copying is deleted so that the descriptor is closed exactly once.
class Iconv
{
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool isOpen() const { return m_cd != iconv_t(-1); }

    // Converts `in` completely. Returns how many input bytes were consumed: all of them, or the
    // offset of the first sequence that is invalid or cut off at the end.
    size_t convert(const char* in, size_t inSize, QByteArray& out)
    {
        // This is a first guess at the output size. E2BIG below doubles it as often as needed.
        out.resize(qsizetype(inSize * 2 + 16));
        char* inPtr = const_cast<char*>(in);
        size_t inLeft = inSize;
        size_t produced = 0;
        for (;;) {
            char* outPtr = out.data() + produced;
            size_t outLeft = size_t(out.size()) - produced;
            // Once all input is taken, a call with null input flushes any pending output state. A
            // successful return with nothing left ends the loop, so empty input goes straight to
            // that flush.
            const size_t rc = iconv(m_cd, inLeft > 0 ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
            produced = size_t(outPtr - out.data());
            if (rc != size_t(-1)) {
                if (inLeft == 0)
                    break;
                continue;
            }
            // On E2BIG the output buffer is full. It is doubled and the loop resumes at
            // `produced`, while inPtr and inLeft stay where iconv left them.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            break; // EILSEQ or EINVAL: stop at the bad sequence
        }
        // Trims the buffer to the bytes actually produced.
        out.resize(qsizetype(produced));
        return inSize - inLeft;
    }

private:
    iconv_t m_cd;
};

} // namespace

namespace {

DecodeResult decode(const QByteArray& bytes, const char* charset)
{
    DecodeResult result;
    Iconv cd(NativeUtf16, charset);
    // A charset that iconv cannot open gives ok false, empty text and errorOffset 0.
    if (!cd.isOpen()) {
        result.errorOffset = 0;
        return result;
    }
    QByteArray utf16;
    const size_t consumed = cd.convert(bytes.constData(), size_t(bytes.size()), utf16);
    result.text = QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
    result.ok = consumed == size_t(bytes.size());
    // For 10 input bytes with a bad sequence starting at byte 6, consumed is 6, so errorOffset is
    // 6 and the text holds what the first 6 bytes decoded to.
    if (!result.ok)
        result.errorOffset = qsizetype(consumed);
    return result;
}

} // namespace

DecodeResult decodeGbk(const QByteArray& bytes)
{
    return decode(bytes, "GBK");
}

DecodeResult decodeUtf8(const QByteArray& bytes)
{
    return decode(bytes, "UTF-8");
}

EncodeResult encodeGbk(const QString& text)
{
    EncodeResult result;
    Iconv cd("GBK", NativeUtf16);
    if (!cd.isOpen()) {
        result.errorIndex = 0;
        return result;
    }
    const size_t size = size_t(text.size()) * sizeof(QChar);
    const size_t consumed = cd.convert(reinterpret_cast<const char*>(text.constData()), size, result.bytes);
    result.ok = consumed == size;
    // The consumed byte count becomes a UTF-16 index. If the third unit cannot be encoded,
    // consumed is 4 and errorIndex is 2.
    if (!result.ok)
        result.errorIndex = qsizetype(consumed / sizeof(QChar));
    return result;
}

} // namespace TextCodec

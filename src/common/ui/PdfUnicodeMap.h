// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class QRawFont;

// The text layer of the PDFs we write. Qt names each glyph of an embedded font, in the font's
// ToUnicode map, after the lowest code point the font maps to that glyph. A Chinese font shares
// glyphs between an ideograph and its radical (⾁ U+2F81 and 肉 U+8089) or its traditional twin
// (戶 U+6236 and 户 U+6237), so the text layer names the radical or the twin, and a search for
// the character, or a copy of the text, finds something else. Spaces come out as tabs the same
// way.
namespace PdfUnicodeMap {

// `pdf` with every such name in its ToUnicode maps replaced by the ordinary character of the
// same glyph of `font`: a unified ideograph of GB 2312 where there is one, otherwise any unified
// ideograph; a control character by the space. Each replacement has the length of what it
// replaces, so the file's cross-reference offsets stay right. Maps that are compressed, and
// ranges that name consecutive characters by their first, are left as they are (Qt writes its
// maps uncompressed and never names a radical or a twin in such a range of ten or more).
QByteArray withOrdinaryCharacters(const QByteArray& pdf, const QRawFont& font);

} // namespace PdfUnicodeMap

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Small stateless helpers shared by several screens and engines.

// The ASCII digits "0" to "9" of `text`, in their order; everything else (blanks, dashes,
// brackets, plus signs, letters, full-width digits) is dropped.
QString DigitsOnly(const QString& text);

// Whether `n` is one of the numbers in `list`, a text such as "1,3,4". Any character that is
// not an ASCII digit separates numbers, so "1;3" and "1 3" work too; a list without digits
// never matches. Only non-negative numbers can be listed, so a negative `n` never matches, and
// a run of digits too large for an int matches nothing.
bool NumberInList(int n, const QString& list);

// `value` in decimal, padded with leading zeros to `width` characters ("07" for 7 and 2); a
// wider value is returned unpadded. The width is capped at 11 characters, the widest an int
// can be written. A negative value keeps its sign in front of the zeros and the sign counts
// towards the width: ZeroPad(-5, 3) is "-05".
QString ZeroPad(int value, int width);

// Copies every byte of the file `source` to `destination`, creating or replacing it. Returns
// an empty text on success, otherwise the reason for the user (missing source, a destination
// that cannot be written, such as one in a missing folder). The destination is replaced only
// when the whole copy succeeded, and copying a file onto itself is refused rather than
// emptying it.
[[nodiscard]] QString CopyFileContents(const QString& source, const QString& destination);

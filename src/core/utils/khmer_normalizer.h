#pragma once

#include <QString>

namespace zv {

// Rewrites Khmer text into one canonical order and spelling before it is laid out or drawn:
// the signs of each syllable in a fixed order, invisible joiners tidied, split vowels in their
// canonical form, vowel U turned into a register shifter where the context asks for one,
// subscript RO moved last and subscript DA written as subscript TA. Text without any code point
// of the Khmer block comes back unchanged. Never fails.
QString normalizeKhmer(const QString &text);

// Whether the text holds a subscript sign (COENG, U+17D2).
bool hasCoeng(const QString &text);

} // namespace zv

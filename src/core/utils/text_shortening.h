#pragma once

#include <QString>

namespace zv {

// Texts shortened to a count of characters as a reader sees them (grapheme clusters): a Khmer
// consonant with its subscripts and vowel signs, or a letter with its accents, counts as one and
// is never split, so no shortened text shows a broken cluster.

// The number of such characters in `text`.
int visibleLength(const QString &text);

// `text` whole when it holds at most `whole` characters; otherwise its first `head` characters,
// "…" and its last `tail` characters.
QString keepEnds(const QString &text, int whole, int head, int tail);

// `text` whole when it holds at most `count` characters; otherwise its first `count` followed
// by "…".
QString keepStart(const QString &text, int count);

} // namespace zv

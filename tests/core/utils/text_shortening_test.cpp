/*
 * Runs one table of texts through the three shortening functions, comparing the visible length and
 * both shortened forms.
 */
#include "core/utils/text_shortening.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Shortened texts count what a reader sees as one character and never split it: a Khmer
// consonant keeps its subscripts and vowel signs, a letter its accent.
TEST(TextShortening, KeepsEndsAndStartsWithoutSplittingACharacter)
{
    // A text of exactly 16 visible characters stays whole. With 17, the first 8 and the last 6
    // remain around the ellipsis, so ABCDEFGHIJKLMNOPQ loses I, J and K. The ellipsis is not
    // counted in these limits.
    const struct {
        QString text;
        int visible;
        QString ends;  // keepEnds(text, 16, 8, 6)
        QString start; // keepStart(text, 5)
    } cases[] = {
        {QStringLiteral("ABCDEFGHIJKLMNOP"), 16, QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("ABCDE\u2026")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQ"), 17, QStringLiteral("ABCDEFGH\u2026LMNOPQ"), QStringLiteral("ABCDE\u2026")},
        {QString(), 0, QString(), QString()},
        {QStringLiteral("Cafe\u0301"), 4, QStringLiteral("Cafe\u0301"), QStringLiteral("Cafe\u0301")},
        {QStringLiteral("ប្រហុកខ្មែរ Prahok Jar"), 16, QStringLiteral("ប្រហុកខ្មែរ Prahok Jar"), QStringLiteral("ប្រហុកខ្មែរ\u2026")},
        {QStringLiteral("ប្រហុកខ្មែរ Prahok Jar 1kg"), 20, QStringLiteral("ប្រហុកខ្មែរ Pr\u2026ar 1kg"), QStringLiteral("ប្រហុកខ្មែរ\u2026")},
        {QStringLiteral("Palm Sugar · ស្ករត្នោតខ្មែរ"), 19, QStringLiteral("Palm Sug\u2026ស្ករត្នោតខ្មែរ"), QStringLiteral("Palm \u2026")},
        {QStringLiteral("Sugar · ស្ករត្នោតខ្មែរ Fresh"), 20, QStringLiteral("Sugar · \u2026 Fresh"), QStringLiteral("Sugar\u2026")},
        {QStringLiteral("Jar ស្ករត្នោតខ្មែរស្ករត្នោត"), 14, QStringLiteral("Jar ស្ករត្នោតខ្មែរស្ករត្នោត"), QStringLiteral("Jar ស្ក\u2026")},
    };
    for (const auto &c : cases) {
        // The length differs from the number of UTF-16 units: Cafe with a combining accent has
        // five units but four visible characters, so it also fits the limit of five below.
        EXPECT_EQ(visibleLength(c.text), c.visible) << c.text.toStdString();
        EXPECT_EQ(keepEnds(c.text, 16, 8, 6), c.ends) << c.text.toStdString();
        EXPECT_EQ(keepStart(c.text, 5), c.start) << c.text.toStdString();
    }
}

} // namespace
} // namespace zv

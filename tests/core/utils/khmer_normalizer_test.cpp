/*
 * Checks that normalizeKhmer rewrites each syllable into one fixed order of base, subscripts,
 * shifter and vowels, so that different typing orders give equal text. One table of code point
 * sequences feeds two tests: one compares the result with the expected sequence, the other
 * normalizes the result again and expects no change. Further tests cover text that has to stay as
 * it is and the hasCoeng lookup.
 */
#include "core/utils/khmer_normalizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QList>

namespace zv {
namespace {

using Cps = std::vector<char32_t>;

QString khmerNormalizerText(const Cps &cps)
{
    // The length is passed because the vector has no terminating zero.
    return QString::fromUcs4(cps.data(), qsizetype(cps.size()));
}

// Khmer sequences in different orders can look alike on screen, so comparisons are made on code
// points: KA AA becomes "1780 17B6 ".
std::string hex(const QString &s)
{
    std::string out;
    for (uint c : s.toUcs4())
        out += QString::number(c, 16).toUpper().toStdString() + ' ';
    return out;
}

constexpr char32_t KA = 0x1780, SA = 0x179F, MO = 0x1798, BA = 0x1794, RO = 0x179A, DA = 0x178A, TA = 0x178F,
                   AA = 0x17B6, I = 0x17B7, II = 0x17B8, U = 0x17BB, OE = 0x17BE, E = 0x17C1, OO = 0x17C4,
                   COENG = 0x17D2, ROBAT = 0x17CC, MUUS = 0x17C9, TRII = 0x17CA, NIKAHIT = 0x17C6, ZWNJ = 0x200C,
                   ZWJ = 0x200D, KHAN = 0x17D4, DIGIT_ONE = 0x17E1, DIGIT_TWO = 0x17E2;

struct KhmerNormalizerCase {
    const char *name;
    Cps input;
    Cps expected;
};

const KhmerNormalizerCase khmerNormalizerCases[] = {
    {"sign after subscript moves behind it", {KA, AA, COENG, KA}, {KA, COENG, KA, AA}},
    {"OE AA becomes OO II", {KA, OE, AA}, {KA, OO, II}},
    {"E II becomes OE", {KA, E, II}, {KA, OE}},
    {"E U II becomes strong shifter OE", {KA, E, U, II}, {KA, TRII, OE}},
    {"E U AA becomes OO U", {KA, E, U, AA}, {KA, OO, U}},
    {"strong consonant takes TRIISAP", {SA, U, I}, {SA, TRII, I}},
    {"weak consonant takes MUUSIKATOAN", {MO, U, I}, {MO, MUUS, I}},
    {"KA counts as strong first", {KA, U, I}, {KA, TRII, I}},
    {"U with nothing after it stays", {SA, U}, {SA, U}},
    {"U before AA NIKAHIT shifts", {MO, U, AA, NIKAHIT}, {MO, MUUS, AA, NIKAHIT}},
    {"U before AA alone stays", {MO, U, AA}, {MO, U, AA}},
    {"BA is weak", {BA, U, I}, {BA, MUUS, I}},
    {"a strong subscript makes the onset strong", {MO, COENG, KA, U, I}, {MO, COENG, KA, TRII, I}},
    {"a weak subscript after BA keeps it weak", {BA, COENG, MO, U, I}, {BA, COENG, MO, MUUS, I}},
    {"robat kept in the onset", {SA, ROBAT, U, I}, {SA, ROBAT, TRII, I}},
    {"subscript RO goes last", {KA, COENG, RO, COENG, KA}, {KA, COENG, KA, COENG, RO}},
    {"subscript DA becomes subscript TA", {KA, COENG, DA}, {KA, COENG, TA}},
    {"base DA is untouched", {DA, AA}, {DA, AA}},
    {"joiner before a consonant is dropped", {KA, ZWJ, KA}, {KA, KA}},
    {"joiner before a subscript stays once", {KA, ZWJ, COENG, KA}, {KA, ZWJ, COENG, KA}},
    {"non-joiners at the end go", {KA, ZWNJ, ZWNJ}, {KA}},
    {"leading subscript with no base is copied", {COENG, KA, AA}, {COENG, KA, AA}},
    {"Khmer digits and punctuation stay in place", {DIGIT_ONE, KHAN, DIGIT_TWO, COENG, KHAN}, {DIGIT_ONE, KHAN, DIGIT_TWO, COENG, KHAN}},
    {"syllables are each ordered, text between kept", {KA, AA, COENG, KA, ' ', MO, E, II}, {KA, COENG, KA, AA, ' ', MO, OE}},
};

TEST(NormalizeKhmer, RewritesEachSyllableIntoItsCanonicalForm)
{
    for (const KhmerNormalizerCase &c : khmerNormalizerCases) {
        SCOPED_TRACE(c.name);
        const QString out = normalizeKhmer(khmerNormalizerText(c.input));
        EXPECT_EQ(hex(out), hex(khmerNormalizerText(c.expected)));
    }
}

TEST(NormalizeKhmer, IsIdempotentOnItsOwnOutput)
{
    // A second pass would expose rules that feed each other, such as a merged vowel that another
    // rule changes again.
    for (const KhmerNormalizerCase &c : khmerNormalizerCases) {
        SCOPED_TRACE(c.name);
        const QString once = normalizeKhmer(khmerNormalizerText(c.input));
        EXPECT_EQ(hex(normalizeKhmer(once)), hex(once));
    }
}

TEST(NormalizeKhmer, LeavesTextWithoutKhmerAlone)
{
    // Khmer digits have no syllable to reorder, and joiners among Latin letters must survive,
    // though a joiner in front of a Khmer consonant is dropped.
    const QString samples[] = {QString(), QStringLiteral("Receipt #42, total $3.50"), khmerNormalizerText({0x17E0, 0x17E9, 0x17E5}),
                               khmerNormalizerText({'a', ZWJ, 'b', ZWNJ}), QStringLiteral("emoji \U0001F600 ok")};
    for (const QString &s : samples)
        EXPECT_EQ(normalizeKhmer(s), s);
}

TEST(HasCoeng, FindsTheSubscriptSign)
{
    EXPECT_FALSE(hasCoeng(QString()));
    EXPECT_FALSE(hasCoeng(khmerNormalizerText({KA, AA})));
    EXPECT_TRUE(hasCoeng(khmerNormalizerText({KA, COENG, KA})));
}

} // namespace
} // namespace zv

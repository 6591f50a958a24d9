/*
 * Brings Khmer text into one consistent order of code points, so that different typings of a
 * syllable can end up as the same string. normalizeKhmer gives each code point a category and cuts
 * the text into syllables, each starting at a base. normalizeSyllable sorts a syllable by category
 * and then runs a fixed series of rewrites, each relying on the order left by the earlier ones.
 * The Positions functions form a small pattern matcher that tells applyShifter which onsets
 * precede a vowel.
 */
#include "core/utils/khmer_normalizer.h"

#include <QList>

#include <algorithm>
#include <array>
#include <vector>

namespace zv {

namespace {

using CodePoints = std::vector<char32_t>;

constexpr char32_t BA = 0x1794;
constexpr char32_t RO = 0x179A;
constexpr char32_t DA = 0x178A;
constexpr char32_t TA = 0x178F;
constexpr char32_t COENG = 0x17D2;
constexpr char32_t ROBAT = 0x17CC;
constexpr char32_t MUUSIKATOAN = 0x17C9;
constexpr char32_t TRIISAP = 0x17CA;
constexpr char32_t NIKAHIT = 0x17C6;
constexpr char32_t VOWEL_AA = 0x17B6;
constexpr char32_t VOWEL_II = 0x17B8;
constexpr char32_t VOWEL_U = 0x17BB;
constexpr char32_t VOWEL_OE = 0x17BE;
constexpr char32_t VOWEL_E = 0x17C1;
constexpr char32_t VOWEL_OO = 0x17C4;
constexpr char32_t ZWNJ = 0x200C;
constexpr char32_t ZWJ = 0x200D;

// Sort keys of the character categories.
enum Category : int {
    // The numeric values matter: normalizeSyllable sorts by them, and normalizeKhmer lets a
    // syllable run on while the category is robat or higher. So other and base must stay the two
    // lowest.
    other = 0,
    base = 1,
    robat = 2,
    coeng = 3,
    shifter = 4,
    nonJoiner = 5,
    preBaseVowel = 6,
    belowVowel = 7,
    aboveVowel = 8,
    postBaseVowel = 9,
    sign = 10,
    finalSign = 11,
    joiner = 12,
};

bool in(char32_t c, char32_t lo, char32_t hi)
{
    return c >= lo && c <= hi;
}

// Indexed by code point - U+1780; built once.
const std::array<int, 0x80> &khmerCategories()
{
    static const std::array<int, 0x80> table = [] {
        std::array<int, 0x80> t{};
        for (char32_t c = 0x1780; c <= 0x17FF; ++c) {
            int cat = other;
            // Code points that match no branch, such as 0x17A3 and 0x17B4, stay other and
            // therefore end a syllable.
            if (in(c, 0x1780, 0x17A2) || in(c, 0x17A5, 0x17B3))
                cat = base;
            else if (c == ROBAT)
                cat = robat;
            else if (c == COENG)
                cat = coeng;
            else if (c == MUUSIKATOAN || c == TRIISAP)
                cat = shifter;
            else if (in(c, 0x17BE, 0x17C5))
                cat = preBaseVowel;
            else if (in(c, 0x17BB, 0x17BD))
                cat = belowVowel;
            else if (in(c, 0x17B7, 0x17BA))
                cat = aboveVowel;
            else if (c == VOWEL_AA)
                cat = postBaseVowel;
            else if (c == NIKAHIT || c == 0x17CB || in(c, 0x17CD, 0x17D1) || c == 0x17D3 || c == 0x17DD)
                cat = sign;
            else if (c == 0x17C7 || c == 0x17C8)
                cat = finalSign;
            t[c - 0x1780] = cat;
        }
        return t;
    }();
    return table;
}

int charCategory(char32_t c)
{
    if (in(c, 0x1780, 0x17FF))
        return khmerCategories()[c - 0x1780];
    if (c == ZWNJ)
        return nonJoiner;
    if (c == ZWJ)
        return joiner;
    return other;
}

bool isS1(char32_t c)
{
    return in(c, 0x1780, 0x1783) || in(c, 0x1785, 0x1788) || in(c, 0x178A, 0x178D) || in(c, 0x178F, 0x1792)
        || in(c, 0x1795, 0x1797) || in(c, 0x179E, 0x17A0) || c == 0x17A2;
}

// 0x1780 is in this set and in that of isS1, so alone it fits both strongEnds and weakEnds; the
// order of the applyShifter calls decides which one takes effect.
bool isS2(char32_t c)
{
    return c == 0x1780 || c == 0x1784 || c == 0x178E || c == 0x1793 || c == 0x1794 || in(c, 0x1798, 0x179D)
        || c == 0x17A1 || in(c, 0x17A3, 0x17B3);
}

// The code points of category base without BA; isNonRo does the same without RO.
bool isNonBA(char32_t c)
{
    return in(c, 0x1780, 0x1793) || in(c, 0x1795, 0x17A2) || in(c, 0x17A5, 0x17B3);
}

bool isNonRo(char32_t c)
{
    return in(c, 0x1780, 0x1799) || in(c, 0x179B, 0x17A2) || in(c, 0x17A5, 0x17B3);
}

bool isBase(char32_t c)
{
    return in(c, 0x1780, 0x17A2) || in(c, 0x17A5, 0x17B3) || c == 0x25CC;
}

bool isVPre(char32_t c)
{
    return in(c, 0x17C1, 0x17C5);
}

bool isCoeng(char32_t c)
{
    return c == COENG;
}

bool isBA(char32_t c)
{
    return c == BA;
}

bool isRobat(char32_t c)
{
    return c == ROBAT;
}

bool isBelowVowel(char32_t c)
{
    return in(c, 0x17BB, 0x17BD);
}

// A small set of positions: the places where a partly matched onset may continue.
using Positions = std::vector<int>;
using Pred = bool (*)(char32_t);

// Advances each position by one code point where pred accepts it and drops the others. An empty
// set stays empty, so a failed match passes through a chain of steps without special handling.
Positions step(const CodePoints &s, const Positions &from, Pred pred)
{
    Positions out;
    for (int p : from)
        if (p < int(s.size()) && pred(s[p]))
            out.push_back(p + 1);
    return out;
}

// Keeps the positions that skip the code point as well as those that consume it, without
// duplicates.
Positions optional(const CodePoints &s, const Positions &from, Pred pred)
{
    Positions out = from;
    for (int p : step(s, from, pred))
        if (std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    return out;
}

Positions merge(Positions a, const Positions &b)
{
    for (int p : b)
        if (std::find(a.begin(), a.end(), p) == a.end())
            a.push_back(p);
    return a;
}

// Ends of "first R? (C pred)*" for a list of predicates after the robat.
Positions sequence(const CodePoints &s, int k, Pred first, std::initializer_list<Pred> subscripts)
{
    // For 0x1780, COENG, RO with k = 0 and one subscript predicate accepting RO, the set goes {1},
    // stays {1} as there is no robat, then {2} after COENG and {3} after RO. A robat is looked for
    // only right after the first consonant, which is where the category sort puts it.
    Positions at = step(s, {k}, first);
    at = optional(s, at, isRobat);
    for (Pred pred : subscripts)
        at = step(s, step(s, at, isCoeng), pred);
    return at;
}

// Collects the ends of onsets with up to two subscripts. In each shape at least one consonant
// satisfies isS1, and none of the predicates accepts BA.
Positions strongEnds(const CodePoints &s, int k)
{
    Positions out;
    out = merge(out, sequence(s, k, isS1, {}));
    out = merge(out, sequence(s, k, isS1, {isNonBA}));
    out = merge(out, sequence(s, k, isS1, {isNonBA, isNonBA}));
    out = merge(out, sequence(s, k, isNonBA, {isS1}));
    out = merge(out, sequence(s, k, isNonBA, {isS1, isNonBA}));
    out = merge(out, sequence(s, k, isNonBA, {isNonBA, isS1}));
    return out;
}

// One subscript cluster: C base, or C non-RO C base.
Positions coengEnds(const CodePoints &s, const Positions &from)
{
    const Positions afterCoeng = step(s, from, isCoeng);
    Positions out = step(s, afterCoeng, isBase);
    // Read from the inside out: a consonant other than RO, another COENG, then a base.
    out = merge(out, step(s, step(s, step(s, afterCoeng, isNonRo), isCoeng), isBase));
    return out;
}

// The counterpart of strongEnds: consonants from isS2, or shapes in which BA takes part.
Positions weakEnds(const CodePoints &s, int k)
{
    Positions out;
    out = merge(out, sequence(s, k, isS2, {}));
    out = merge(out, sequence(s, k, isS2, {isS2}));
    out = merge(out, sequence(s, k, isS2, {isS2, isS2}));
    // BA R? followed by none, one or two subscript clusters.
    const Positions ba = optional(s, step(s, {k}, isBA), isRobat);
    // The ends after one cluster are kept apart because they are both a result and the starting
    // points for the second cluster.
    const Positions one = coengEnds(s, ba);
    out = merge(out, ba);
    out = merge(out, one);
    out = merge(out, coengEnds(s, one));
    out = merge(out, sequence(s, k, isBase, {isNonRo, isBA}));
    out = merge(out, sequence(s, k, isBase, {isBA, isBase}));
    return out;
}

using OnsetEnds = Positions (*)(const CodePoints &, int);

// Tries each start before end, so the match may cover only the last part of what precedes end.
// Here end is the index just after the onset, which is the index of the vowel being tested.
bool onsetEndsAt(const CodePoints &s, int end, OnsetEnds ends)
{
    for (int k = 0; k < end; ++k) {
        const Positions e = ends(s, k);
        if (std::find(e.begin(), e.end(), end) != e.end())
            return true;
    }
    return false;
}

bool isUpperSignAt(const CodePoints &s, int i)
{
    if (i >= int(s.size()))
        return false;
    const char32_t c = s[i];
    if (in(c, 0x17B7, 0x17BA) || c == 0x17BE || c == 0x17BF || c == 0x17D0 || c == 0x17DD)
        return true;
    // VOWEL_AA counts only together with a following NIKAHIT.
    return c == VOWEL_AA && i + 1 < int(s.size()) && s[i + 1] == NIKAHIT;
}

void applyShifter(CodePoints &s, OnsetEnds ends, char32_t shifterSign)
{
    for (int i = 0; i < int(s.size()); ++i) {
        if (s[i] != VOWEL_U)
            continue;
        // The second test steps back over one vowel that the sort has placed between the onset and
        // VOWEL_U.
        const bool endsOnset = onsetEndsAt(s, i, ends) || (i >= 1 && isVPre(s[i - 1]) && onsetEndsAt(s, i - 1, ends));
        // With nothing after it, or no upper sign, VOWEL_U is a real vowel and stays. In 0x1780,
        // VOWEL_U, VOWEL_II it is replaced by shifterSign.
        if (endsOnset && isUpperSignAt(s, i + 1))
            s[i] = shifterSign;
    }
}

// Removes runs of ZWNJ and ZWJ, except that a run directly before COENG shrinks to a single ZWJ.
void collapseInvisible(CodePoints &s)
{
    CodePoints out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] != ZWNJ && s[i] != ZWJ) {
            out.push_back(s[i++]);
            continue;
        }
        size_t j = i;
        while (j < s.size() && (s[j] == ZWNJ || s[j] == ZWJ))
            ++j;
        if (j < s.size() && s[j] == COENG)
            out.push_back(ZWJ);
        i = j;
    }
    s = std::move(out);
}

// first, second -> a, b
void pairReplace(CodePoints &s, char32_t first, char32_t second, char32_t a, char32_t b)
{
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == first && s[i + 1] == second) {
            s[i] = a;
            s[i + 1] = b;
            // Skips the second half of the pair just written, so it cannot start another match.
            ++i;
        }
    }
}

// E [below vowel] last -> replacement [below vowel]
void vowelSplit(CodePoints &s, char32_t last, char32_t replacement)
{
    CodePoints out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] == VOWEL_E) {
            if (i + 1 < s.size() && s[i + 1] == last) {
                out.push_back(replacement);
                i += 2;
                continue;
            }
            // The below vowel in the middle is kept and moves behind the replacement: E, U, II
            // becomes OE, U.
            if (i + 2 < s.size() && isBelowVowel(s[i + 1]) && s[i + 2] == last) {
                out.push_back(replacement);
                out.push_back(s[i + 1]);
                i += 3;
                continue;
            }
        }
        out.push_back(s[i++]);
    }
    s = std::move(out);
}

// Swaps the consonants of two neighbouring subscripts when the first is RO: COENG RO COENG TA
// becomes COENG TA COENG RO. The length is unchanged.
void coengRoLast(CodePoints &s)
{
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == COENG && s[i + 1] == RO && s[i + 2] == COENG && in(s[i + 3], 0x1780, 0x17B3)) {
            s[i + 1] = s[i + 3];
            s[i + 3] = RO;
            i += 3;
        }
    }
}

// A subscript DA and a subscript TA look the same in Khmer script, so both are stored as TA.
void coengDaToTa(CodePoints &s)
{
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == COENG && s[i + 1] == DA) {
            s[i + 1] = TA;
            ++i;
        }
    }
}

// cats must run parallel to cps, one category for each code point.
CodePoints normalizeSyllable(const CodePoints &cps, const std::vector<int> &cats)
{
    std::vector<size_t> order(cps.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stability is essential: a COENG and its consonant share a category, and only their original
    // order keeps them paired. Base, VOWEL_U, COENG, RO has the categories 1, 7, 3, 3 and becomes
    // base, COENG, RO, VOWEL_U.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cats[a] < cats[b]; });
    CodePoints s;
    s.reserve(cps.size());
    for (size_t i : order)
        s.push_back(cps[i]);

    // The order of these steps matters. For 0x1780, E, U, II, vowelSplit gives 0x1780, OE, U; the
    // second pairReplace puts U before OE; applyShifter then finds U between an onset and an upper
    // sign and turns it into TRIISAP.
    collapseInvisible(s);
    pairReplace(s, VOWEL_OE, VOWEL_AA, VOWEL_OO, VOWEL_II);
    vowelSplit(s, VOWEL_II, VOWEL_OE);
    vowelSplit(s, VOWEL_AA, VOWEL_OO);
    pairReplace(s, VOWEL_OE, VOWEL_U, VOWEL_U, VOWEL_OE);
    // The strong onsets go first. A VOWEL_U replaced here is no longer seen by the weak pass, so
    // an onset that fits both gets TRIISAP.
    applyShifter(s, strongEnds, TRIISAP);
    applyShifter(s, weakEnds, MUUSIKATOAN);
    coengRoLast(s);
    coengDaToTa(s);
    return s;
}

} // namespace

QString normalizeKhmer(const QString &text)
{
    // Works on whole code points, so characters outside the 16-bit range are not split into
    // surrogates.
    const QList<uint> ucs4 = text.toUcs4();
    const bool hasKhmer = std::any_of(ucs4.begin(), ucs4.end(), [](uint c) { return in(c, 0x1780, 0x17FF); });
    if (!hasKhmer)
        return text;

    const CodePoints cps(ucs4.begin(), ucs4.end());
    // The second pass below runs left to right so that a category carries along a chain: in ZWJ,
    // COENG, consonant, the COENG becomes joiner and the consonant then takes joiner from it. A
    // consonant after COENG thus stops being a base and does not open a new syllable.
    std::vector<int> cats(cps.size());
    for (size_t i = 0; i < cps.size(); ++i)
        cats[i] = charCategory(cps[i]);
    // A consonant or COENG joined to what precedes it takes that sign's category.
    for (size_t i = 1; i < cps.size(); ++i)
        if ((cps[i - 1] == ZWJ || cps[i - 1] == COENG) && (cats[i] == base || cats[i] == coeng))
            cats[i] = cats[i - 1];

    CodePoints out;
    out.reserve(cps.size());
    for (size_t i = 0; i < cps.size();) {
        // Code points outside a syllable, such as spaces, Latin letters or a vowel with no base
        // before it, are copied unchanged.
        if (cats[i] != base) {
            out.push_back(cps[i++]);
            continue;
        }
        size_t end = i + 1;
        // For 0x1780, COENG, RO, VOWEL_AA, 0x1780 the categories are 1, 3, 3, 9, 1, so end stops
        // at 4, where the next base begins.
        while (end < cps.size() && cats[end] >= robat)
            ++end;
        const CodePoints syllable(cps.begin() + qsizetype(i), cps.begin() + qsizetype(end));
        const std::vector<int> syllableCats(cats.begin() + qsizetype(i), cats.begin() + qsizetype(end));
        const CodePoints normalized = normalizeSyllable(syllable, syllableCats);
        out.insert(out.end(), normalized.begin(), normalized.end());
        i = end;
    }
    return QString::fromUcs4(out.data(), qsizetype(out.size()));
}

// COENG fits in one UTF-16 unit, so a plain character search finds it wherever it stands.
bool hasCoeng(const QString &text)
{
    return text.contains(QChar(0x17D2));
}

} // namespace zv

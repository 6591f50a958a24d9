#pragma once

#include "feature/product/data/models/product_analysis_model.h"
#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zv::create_page {

// Confidence from which a photo-analysis suggestion counts as high.
inline constexpr int highConfidence = 60;

// A field's text as a real: blanks around it are allowed; blank, non-numeric or "1,5" give none.
std::optional<double> realFromText(const QString &text);
// The real of a number field the rule takes (0 or more, at most `most`): the reading of
// realFromText when the text is not refused; none for a blank or refused text.
std::optional<double> measureFromText(const QString &text, double most);
// The largest weight or side of a package a field takes.
inline constexpr double mostMeasure = 100'000;
// Why a number field's text is refused (a sign, letters, past `most`); none for a blank or a
// number it takes. Shown under the field; the text stays as typed.
std::optional<QString> measureProblem(const QString &text, double most);
// The stored value's own text ("7.0" for a real 7, "20" for a whole 20); none when absent or none.
std::optional<QString> valueText(const QVariant &value);
// "$" and two decimals for a number; none when absent or none.
std::optional<QString> moneyText(const QVariant &value);

// How many shown suggestions are high and how many low: title, description, alt text and the
// keywords (tags do not count).
struct SeoBannerCounts {
    int high = 0;
    int low = 0;
    bool operator==(const SeoBannerCounts &) const = default;
};
SeoBannerCounts seoBannerCounts(const SeoSuggestions &seo);
// The banner's translated text for those counts.
QString seoBannerText(const SeoSuggestions &seo);

// The keywords of a comma-separated text, trimmed, empty pieces dropped, in order.
QStringList keywordsOf(const std::optional<QString> &text);
// Whether a suggested keyword is already among the keywords, ignoring case.
bool keywordTaken(const std::optional<QString> &text, const QString &keyword);
// The keywords text after a chip is taken: its trimmed text appended, later duplicates
// (ignoring case) dropped, joined with ", ".
QString keywordsAfterChip(const std::optional<QString> &text, const QString &keyword);

// The mark after an SEO field's label: " ✓" AI-filled, " ✦" a suggestion waits, else empty.
QString seoLabelMark(const QString &key, const QSet<QString> &aiFilledKeys, const std::optional<SeoSuggestions> &seo);

// One line of the review: the label's translation key and its value text.
struct ReviewLine {
    QString labelKey;
    QString value;
    bool operator==(const ReviewLine &) const = default;
};
// A box of the review: its title key and the lines left once empty values are dropped.
struct ReviewBox {
    QString id;
    QString titleKey;
    QList<ReviewLine> lines;
    bool operator==(const ReviewBox &) const = default;
};
// The review's boxes in order: basic, pricing, inventory, shipping, and seo when a title or
// description is typed. A box may have no lines; it then shows nothing.
QList<ReviewBox> createReviewBoxes(const OrderedVariantMap &data);
// The photos worth showing: local files and address texts that are not blank.
QVariantList usableReviewImages(const QVariantList &images);

} // namespace zv::create_page

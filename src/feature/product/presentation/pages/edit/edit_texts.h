#pragma once

#include "core/enums/product_status.h"
#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace zv::edit_wizard {

inline constexpr int stepCount = 7;
// From this window width the wizard shows its step rail and centres its content.
inline constexpr int wideWidth = 900;
inline constexpr int railWidth = 280;
inline constexpr int contentMaxWidth = 920;

// The translation key of a step's name, 0 to 6.
QString stepLabelKey(int step);
// The icon of a step's marker.
QString stepSymbol(int step);

// A number the edit data holds; none for anything else.
std::optional<double> editNumber(const QVariant &value);
// "$" and exactly two decimals: 20 reads "$20.00", 19.5 "$19.50".
QString editMoneyText(double dollars);
// The margin over the selling price with one decimal and "%": "25.0%", "-20.0%"; none unless
// both prices are above 0.
std::optional<QString> editMarginText(std::optional<double> sellingPrice, std::optional<double> costPrice);
// The status the edit data holds, draft when it holds none.
ProductStatus editStatusOf(const QVariant &value);
QColor statusChipColor(ProductStatus status);

// Whether an image or the video is still going up: "edit_video_uploading" true or a
// non-empty "edit_uploading_paths" list.
bool editUploadsBusy(const OrderedVariantMap &editData);
// The saving indicator's text: the saving text, then the percentage when there is a progress.
QString editSavingText(std::optional<double> uploadProgress);
// The busy next button's text: the percentage while uploading, else the saving text.
QString editBusyNextText(std::optional<double> uploadProgress);

struct EditReviewRow {
    QString labelKey;
    QString value;
    bool operator==(const EditReviewRow &) const = default;
};
struct EditReviewGroup {
    QString id;
    QString titleKey;
    QList<EditReviewRow> rows;
    bool operator==(const EditReviewGroup &) const = default;
};
// The edit review's boxes in order: basic, pricing, inventory, shipping and, with tags, tags.
QList<EditReviewGroup> editReviewGroups(const OrderedVariantMap &editData);

} // namespace zv::edit_wizard

#pragma once

#include "feature/category/data/models/category_model.h"
#include "feature/spin/data/models/spin_admin_models.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The item editor's rules: presets, number texts, and what a type change does to an item.
namespace zv {

// The ten preset item colours and the five preset coupon expiries, in the order shown.
const QStringList &spinPresetColors();
const QList<int> &spinPresetExpiries();

// The number as its digits when whole, else the shortest text that reads back the same ("2.5").
QString spinNumberText(double value);
// A trimmed text as a finite real; none for anything else (an infinite value included).
std::optional<double> spinParseReal(const QString &text);
// A trimmed text of an optional sign and digits; none for anything else.
std::optional<qint64> spinParseWhole(const QString &text);
// The money fields' text: empty for none and for 0.
QString spinMoneyText(const std::optional<double> &amount);
// True when (relative luminance + 0.05) squared is at most 0.15.
bool spinIsDark(const QColor &colour);
// The trimmed prefix in capitals; none when nothing is left.
std::optional<QString> spinCodePrefixOf(const QString &text);

// What the item's type change does to its coupon settings and value.
void spinEnsureCouponConfig(SpinItemData &item);
void spinSyncValueFromCoupon(SpinItemData &item);
void spinChangeType(SpinItemData &item, const QString &type);
// The picker's starting selection: each id with the name at its place, or the id itself.
QList<CategoryModel> spinCategorySelection(const QStringList &ids, const QStringList &names);

// The preview's large line ("$5", "2.5%", the free-shipping word) and its minimum-spend line.
QString spinPreviewAmount(const SpinCouponConfig &config);
QString spinPreviewMinimum(const SpinCouponConfig &config);

} // namespace zv

#pragma once

#include "core/utils/json_read.h"

#include <QJsonValue>

#include <optional>

// Loose number readers: a number may come as a number or as a text, and whatever is not one
// gives 0 (no fallback). Unlike readInt, the whole-number reader takes a text only when it holds
// a whole number ("7.9" gives 0, not 7) and keeps numbers up to the range of qint64 (readInt
// drops them past 9e15); a boolean, a non-finite or a larger number gives 0.
namespace zv::json {

// A number, or a text that parses as one (surrounding spaces allowed); none otherwise.
std::optional<double> toDecimal(const QJsonValue &v);
// As toDecimal, with 0 for none.
double decimalOrZero(const QJsonValue &v);
// A number truncated toward zero, or a text holding a whole number; 0 otherwise, and 0 for a
// number that is not finite or does not fit a qint64.
qint64 wholeNumberOrZero(const QJsonValue &v);

// The same readers over the first present, non-null value under the keys.
double readDecimalOrZero(const QJsonObject &o, const Keys &keys);
qint64 readWholeNumberOrZero(const QJsonObject &o, const Keys &keys);

} // namespace zv::json

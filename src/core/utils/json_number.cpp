/*
 * Reads loosely typed JSON numbers, the OrZero forms turning a failure into 0. The readers that
 * take keys let pick find the value and hand it to the value-level functions.
 */
#include "core/utils/json_number.h"

#include <QJsonObject>
#include <QString>

#include <cmath>

namespace zv::json {

std::optional<double> toDecimal(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

double decimalOrZero(const QJsonValue &v)
{
    return toDecimal(v).value_or(0.0);
}

qint64 wholeNumberOrZero(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = std::trunc(v.toDouble());
        // The limit lies just under 2^63 (about 9.223e18), so the cast below cannot overflow.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return static_cast<qint64>(d);
    }
    if (v.isString()) {
        bool ok = false;
        // Parsed directly as an integer, so a long text keeps digits that a double would round.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

double readDecimalOrZero(const QJsonObject &o, const Keys &keys)
{
    return decimalOrZero(pick(o, keys));
}

qint64 readWholeNumberOrZero(const QJsonObject &o, const Keys &keys)
{
    return wholeNumberOrZero(pick(o, keys));
}

} // namespace zv::json

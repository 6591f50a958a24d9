/*
 * Rewrites phone numbers by reducing them to digits, replacing the country prefix with a leading
 * 0, and grouping the result. "+855 12 345 678" becomes "85512345678", then "012345678", then "012
 * 345 678".
 */
#include "core/utils/kh_phone_formatter.h"

#include <QRegularExpression>
#include <QStringList>

namespace zv {

namespace {
QString localDigits(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty())
        return digits;
    if (digits.startsWith(u"00"))
        digits.remove(0, 2);
    // The longer prefix is tested first; otherwise "855012345678" would keep its own 0 and gain a
    // second one.
    if (digits.startsWith(u"8550"))
        digits.remove(0, 4);
    else if (digits.startsWith(u"855"))
        digits.remove(0, 3);
    else if (digits.startsWith(u'0'))
        return digits;
    return QString(u'0' % digits);
}

QString group(const QString &digits)
{
    // Other lengths come back as plain digits, ungrouped.
    if (digits.size() != 9 && digits.size() != 10)
        return digits;
    return QString(digits.left(3) % u' ' % digits.mid(3, 3) % u' ' % digits.mid(6));
}
} // namespace

QString KhPhoneFormatter::forDisplay(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (trimmed.contains(u'/') || trimmed.contains(u',')) {
        QStringList parts;
        for (const QString &number : trimmed.split(QRegularExpression(QStringLiteral("[/,]")))) {
            // The recursion goes one level deep, because a split part holds no separator.
            const QString formatted = forDisplay(number.trimmed());
            if (!formatted.isEmpty())
                parts << formatted;
        }
        return parts.join(QStringLiteral(" / "));
    }
    const QString digits = localDigits(trimmed);
    if (digits.isEmpty())
        return trimmed;
    return group(digits);
}

} // namespace zv

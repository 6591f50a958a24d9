/*
 * Checks the sign-in fields and returns the first problem found as a text to show. The input is
 * taken as typed, without trimming, so a blank before or after an address or number makes it
 * invalid.
 */
#include "core/utils/validators.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv {

namespace {
// Takes a plain function pointer, so the lambdas passed in must not capture anything.
bool hasAny(const QString &text, bool (*pred)(QChar))
{
    return std::any_of(text.begin(), text.end(), pred);
}
} // namespace

std::optional<QString> Validators::validateIdentifier(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Please enter your email or phone number");
    // Anchored on the whole text, so a trailing line break does not slip through.
    static const QRegularExpression email(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([\w\-.]+@([\w-]+\.)+[\w-]{2,4})")));
    // No separators are allowed: "+85512345678" has 11 digits and passes, "+855 12 345 678" does
    // not.
    static const QRegularExpression phone(QRegularExpression::anchoredPattern(QStringLiteral(R"(\+?[0-9]{10,15})")));
    if (email.match(*value).hasMatch() || phone.match(*value).hasMatch())
        return std::nullopt;
    return QStringLiteral("Please enter a valid email or phone number");
}

std::optional<QString> Validators::validatePassword(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Please enter a password");
    const QString &p = *value;
    // The rules run in a fixed order and the first one broken decides the message. "Passw0rd" has
    // 8 characters, both cases and a digit, so it gets as far as the special character rule and
    // fails there.
    if (p.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    if (!hasAny(p, [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        return QStringLiteral("Password must contain at least one uppercase letter");
    if (!hasAny(p, [](QChar c) { return c >= u'a' && c <= u'z'; }))
        return QStringLiteral("Password must contain at least one lowercase letter");
    if (!hasAny(p, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QStringLiteral("Password must contain at least one number");
    if (!hasAny(p, [](QChar c) { return QStringView(u"!@#$%^&*(),.?\":{}|<>").contains(c); }))
        return QStringLiteral("Password must contain at least one special character");
    return std::nullopt;
}

} // namespace zv

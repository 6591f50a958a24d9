/*
 * Checks the fields of a staff account form one at a time and turns a failed check into text. Each
 * check returns a translation key, with a count where the message names a length, and
 * staffFieldMessage() translates it. The checks share no state and may run in any order.
 */
#include "core/utils/staff_account_rules.h"

#include "core/services/translator.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv {

std::optional<StaffFieldError> staffRequiredError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return StaffFieldError{QStringLiteral("common.required"), {}};
    return std::nullopt;
}

std::optional<StaffFieldError> staffEmailError(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return StaffFieldError{QStringLiteral("common.required"), {}};
    if (!pattern.match(trimmed).hasMatch())
        return StaffFieldError{QStringLiteral("store_users.create.invalid_email"), {}};
    return std::nullopt;
}

// The length is taken after trimming, so " ab " counts as 2 and is refused.
std::optional<StaffFieldError> staffUserNameError(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return StaffFieldError{QStringLiteral("common.required"), {}};
    if (trimmed.size() < 3)
        return StaffFieldError{QStringLiteral("store_users.create.min_chars"), QStringLiteral("3")};
    return std::nullopt;
}

// Not trimmed, unlike the other fields: eight blanks have a size of 8 and pass.
std::optional<StaffFieldError> staffPasswordError(const QString &text)
{
    if (text.isEmpty())
        return StaffFieldError{QStringLiteral("common.required"), {}};
    if (text.size() < 8)
        return StaffFieldError{QStringLiteral("store_users.create.min_chars"), QStringLiteral("8")};
    return std::nullopt;
}

std::optional<StaffFieldError> staffPhoneError(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9 ().\\-]+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The pattern alone would accept "---", so the digits are counted apart from the marks. "+855
    // 12 345 678" has 11 and passes.
    const qsizetype digits = std::count_if(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!pattern.match(trimmed).hasMatch() || digits < 6 || digits > 15)
        return StaffFieldError{QStringLiteral("store_users.create.invalid_phone"), {}};
    return std::nullopt;
}

QString staffFieldMessage(const StaffFieldError &error)
{
    // An empty count marks a message without a placeholder to fill.
    if (error.count.isEmpty())
        return t(error.key);
    return t(error.key, {{"count", error.count}});
}

} // namespace zv

/*
 * Collects the secret values of a call and replaces them with a fixed mark in text, JSON and
 * failures. The add methods must run before apply, which knows only the values gathered so far.
 * addJson picks values by key name, while apply looks for the values themselves, whatever key they
 * sit under.
 */
#include "core/network/secret_mask.h"

#include "core/errors/app_exception.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace zv {

namespace {
const QString kBlank = QStringLiteral("***");

// Numbers become text so that a numeric code such as 123456 can be masked too. Other kinds give an
// empty text, which add() drops as too short.
QString scalarText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return {};
}
} // namespace

bool SecretMask::isSecretKey(const QString &key)
{
    // The first words match anywhere in a key, so access_token counts; pin, code and passcode must
    // be the whole key, so zip_code does not.
    static const QRegularExpression secret(QStringLiteral("token|password|passwd|secret|otp|^(?:pin|code|passcode)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

void SecretMask::add(const QString &value)
{
    if (value.size() < kMinimumLength || m_values.contains(value))
        return;
    m_values.append(value);
    // With abcd and abcdefgh stored, replacing abcd first would leave ***efgh in the text.
    std::stable_sort(m_values.begin(), m_values.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void SecretMask::addField(const QString &key, const QString &value)
{
    if (isSecretKey(key))
        add(value);
}

void SecretMask::addJson(const QJsonValue &value)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            addJson(item);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject() || it.value().isArray())
            addJson(it.value());
        else
            addField(it.key(), scalarText(it.value()));
    }
}

QString SecretMask::apply(QString text) const
{
    for (const QString &value : m_values)
        text.replace(value, kBlank);
    return text;
}

QJsonValue SecretMask::apply(const QJsonValue &value) const
{
    if (m_values.isEmpty())
        return value;
    if (value.isString())
        return apply(value.toString());
    if (value.isDouble()) {
        const QString text = value.toVariant().toString();
        // A number that contains a secret is replaced whole, since it cannot hold the mark: with
        // 1234 stored, 51234 becomes the text ***. Other numbers keep their type.
        return apply(text) == text ? value : QJsonValue(kBlank);
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(apply(item));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), apply(it.value()));
        return out;
    }
    return value;
}

std::shared_ptr<const AppException> SecretMask::apply(const AppException &failure) const
{
    // Edits a copy, so the failure passed in stays unchanged.
    ExceptionInfo info = failure.info();
    info.message = apply(info.message);
    if (info.messageKh)
        info.messageKh = apply(*info.messageKh);
    info.details = apply(info.details);
    return failure.withInfo(std::move(info));
}

} // namespace zv

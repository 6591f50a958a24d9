#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

namespace zv {

class AppException;

// The secret values of one call: the session's tokens and the passwords, codes and tokens it
// sends. Masking by key name alone misses a service that echoes a value under another key and
// an answer cut before the closing quote, so these values are blanked as "***" wherever they
// turn up in a log line or a failure's texts.
class SecretMask {
public:
    // Values shorter than this are left alone: blanking "12" everywhere would garble the log.
    static constexpr qsizetype kMinimumLength = 4;

    void add(const QString &value);
    // Every value held under a secret key, at any depth.
    void addJson(const QJsonValue &value);
    void addField(const QString &key, const QString &value);
    // Names that hold a secret: tokens, passwords, secrets, one-time and verification codes.
    static bool isSecretKey(const QString &key);

    QString apply(QString text) const;
    QJsonValue apply(const QJsonValue &value) const;
    // The same failure with the values blanked in its message, Khmer message and details.
    std::shared_ptr<const AppException> apply(const AppException &failure) const;

private:
    QStringList m_values; // longest first, so a value that holds another is blanked whole
};

} // namespace zv

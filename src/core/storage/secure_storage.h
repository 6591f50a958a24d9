#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace zv {

class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The credential store for the session. The console's implementation is the system
// keychain; tests use the in-memory one. There is never a plain-text fallback: when no
// keychain is available, writes fail and the session lasts only as long as the process.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    // The stored value, or none when the key is absent. Throws SecureStorageError.
    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<> remove(const QString &key) = 0;

    static SecureStorage &shared();
    static void setShared(std::shared_ptr<SecureStorage> storage);
};

class KeychainSecureStorage final : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("zv-console"));
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;

private:
    QString m_service;
};

class InMemorySecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;

    // Makes the next operations fail, to exercise the callers' failure paths.
    void setFailing(bool failing) { m_failing = failing; }
    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
    bool m_failing = false;
};

} // namespace zv

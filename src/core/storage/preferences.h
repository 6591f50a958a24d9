#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace zv {

// The key-value preferences of this user, kept in an INI file in the user's config
// folder. Nothing secret is stored here: the session lives in SecureStorage.
class Preferences {
public:
    explicit Preferences(const QString &filePath = defaultFilePath());
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    static QString defaultFilePath();

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    bool boolean(const QString &key, bool fallback = false) const;
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();
    QString filePath() const;

    // The process-wide instance; tests install their own with setShared().
    static Preferences &shared();
    static void setShared(std::shared_ptr<Preferences> preferences);

private:
    std::unique_ptr<QSettings> m_settings;
};

// One preference, declared once with its key and default and read only through it.
template <class T> struct Pref {
    const char *key;
    T fallback;

    QString keyString() const { return QString::fromLatin1(key); }
    T get(const Preferences &p = Preferences::shared()) const
    {
        const QVariant v = p.value(keyString());
        return v.isValid() ? v.template value<T>() : fallback;
    }
    void set(const T &value, Preferences &p = Preferences::shared()) const { p.setValue(keyString(), QVariant::fromValue(value)); }
    void clear(Preferences &p = Preferences::shared()) const { p.remove(keyString()); }
    bool isSet(const Preferences &p = Preferences::shared()) const { return p.contains(keyString()); }
};

} // namespace zv

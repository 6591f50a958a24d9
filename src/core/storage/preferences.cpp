/*
 * Keeps settings in an INI file through QSettings, with getters that convert the stored QVariant
 * to text, a flag or a number. The fallback stands in for an absent key. One process-wide instance
 * lives in a slot that shared() fills on first use and setShared() replaces.
 */
#include "core/storage/preferences.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace zv {

namespace {
std::shared_ptr<Preferences> &sharedSlot()
{
    static std::shared_ptr<Preferences> slot;
    return slot;
}
} // namespace

Preferences::Preferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return dir + QStringLiteral("/preferences.ini");
}

QVariant Preferences::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

QString Preferences::string(const QString &key, const QString &fallback) const
{
    return m_settings->value(key, fallback).toString();
}

bool Preferences::boolean(const QString &key, bool fallback) const
{
    return m_settings->value(key, fallback).toBool();
}

qint64 Preferences::integer(const QString &key, qint64 fallback) const
{
    bool ok = false;
    // Values loaded from the INI file are text, so conversion can fail: "12" gives 12, while "abc"
    // clears ok and gives the fallback.
    const qint64 v = m_settings->value(key, fallback).toLongLong(&ok);
    return ok ? v : fallback;
}

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
}

void Preferences::sync()
{
    m_settings->sync();
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

Preferences &Preferences::shared()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<Preferences>();
    return *slot;
}

void Preferences::setShared(std::shared_ptr<Preferences> preferences)
{
    // Replacing the slot can destroy the previous instance, so a reference taken earlier from
    // shared() must not outlive this call. Installing null makes the next shared() build a default
    // instance.
    sharedSlot() = std::move(preferences);
}

} // namespace zv

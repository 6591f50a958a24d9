#pragma once

#include "core/storage/preferences.h"

#include <QString>

namespace zv {

// Where the installation's id is kept.
inline const Pref<QString> deviceIdPref{"zv_store_device_uuid", QString()};

// A random version-4 UUID (RFC 4122 variant) from the system's secure generator, in the
// 36-character lower-case form.
QString generateUuidV4();

// The installation's stable random identity, sent by features that must recognise this
// machine. Made once and kept in the preferences; deleting the preference makes a new one.
class DeviceIdService {
public:
    // The first call reads the stored id (making and storing one when it is absent or empty);
    // later calls return the same instance without reading again.
    static const DeviceIdService &init(Preferences &preferences = Preferences::shared());
    // The instance, or null before init() has run.
    static const DeviceIdService *instance();

    // The stored id, or a new one written before it is returned.
    static QString loadOrCreate(Preferences &preferences);

    const QString &deviceId() const { return m_deviceId; }

private:
    explicit DeviceIdService(QString id) : m_deviceId(std::move(id)) {}
    QString m_deviceId;
};

} // namespace zv

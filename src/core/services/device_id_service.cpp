/*
 * Gives the installation a random id that stays the same between runs. The first init() loads it
 * from the preferences, or makes and stores one, and keeps it in a process-wide slot that
 * instance() reads.
 */
#include "core/services/device_id_service.h"

#include <QRandomGenerator>

#include <array>
#include <memory>

namespace zv {

namespace {
std::unique_ptr<DeviceIdService> &slot()
{
    static std::unique_ptr<DeviceIdService> instance;
    return instance;
}
} // namespace

QString generateUuidV4()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<quint8, 16> bytes{};
    // Takes each word lowest byte first: byte 5 is words[1] shifted right by 8.
    for (int i = 0; i < 16; ++i)
        bytes[i] = quint8(words[i / 4] >> (8 * (i % 4)));
    // The high half of byte 6 becomes the version, so 0xAB turns into 0x4B; byte 8 keeps its low
    // six bits, so 0xFF turns into 0xBF.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);

    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += u'-';
        out += QLatin1Char(hex[bytes[i] >> 4]);
        out += QLatin1Char(hex[bytes[i] & 0x0F]);
    }
    return out;
}

QString DeviceIdService::loadOrCreate(Preferences &preferences)
{
    QString id = deviceIdPref.get(preferences);
    if (id.isEmpty()) {
        id = generateUuidV4();
        deviceIdPref.set(id, preferences);
        preferences.sync();
    }
    return id;
}

const DeviceIdService &DeviceIdService::init(Preferences &preferences)
{
    // Once the slot is filled, the preferences argument is ignored.
    auto &instance = slot();
    if (!instance)
        instance.reset(new DeviceIdService(loadOrCreate(preferences)));
    return *instance;
}

const DeviceIdService *DeviceIdService::instance()
{
    return slot().get();
}

} // namespace zv

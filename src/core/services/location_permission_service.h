#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zv {

enum class LocationPermissionStatus { granted, deniedFirstTime, deniedPermanently, serviceDisabled };
// What the platform says about the program's use of location.
enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPosition &) const = default;
};

// The platform side of location; QtPositioning by default, a fake in tests.
class LocationPlatform {
public:
    virtual ~LocationPlatform() = default;
    virtual bool servicesEnabled() = 0;
    virtual LocationPermission permission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    virtual QCoro::Task<std::optional<GeoPosition>> currentPosition() = 0;
    // The system's location settings page; on a system without one it only logs.
    virtual void openLocationSettings();
};

// Asks whether the program may use the device's location, and where the device is.
class LocationPermissionService {
public:
    static QCoro::Task<LocationPermissionStatus> checkAndRequest();
    // Never fails: no position gives nothing. Callers check the permission first.
    static QCoro::Task<std::optional<GeoPosition>> getCurrentPosition();
    static void openLocationSettings();

    // Replaces the platform (null restores QtPositioning).
    static void setPlatform(std::shared_ptr<LocationPlatform> platform);
};

} // namespace zv

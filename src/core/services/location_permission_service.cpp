/*
 * Finds out whether location may be used and where the device is, by asking a replaceable platform
 * object. The service's static calls share one platform pointer, and the default platform creates
 * a new Qt positioning source for each question. The permission check looks at whether positioning
 * is available, then at the current permission, and makes a request only after a plain denial.
 */
#include "core/services/location_permission_service.h"

#include <QCoro/QCoroSignal>

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>
#include <QPointer>
#include <QtPositioning/QGeoPositionInfoSource>

namespace zv {

namespace {

// Ends the wait for a position on either of the source's answers.
class PositionWait final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// Desktops grant location to every program; the source's access error is the only denial.
class QtLocationPlatform final : public LocationPlatform {
public:
    bool servicesEnabled() override
    {
        // Null when Qt finds no positioning plugin, which counts as location being switched off.
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        return source && source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    }
    // This platform never answers plain "denied", so checkAndRequest() does not go on to request
    // permission from it.
    LocationPermission permission() override
    {
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source)
            return LocationPermission::unableToDetermine;
        return source->error() == QGeoPositionInfoSource::AccessError ? LocationPermission::deniedForever
                                                                      : LocationPermission::whileInUse;
    }
    QCoro::Task<LocationPermission> requestPermission() override { co_return permission(); }
    QCoro::Task<std::optional<GeoPosition>> currentPosition() override
    {
        // The source has no parent and QPointer does not own it, so this method has to delete it
        // itself.
        QPointer<QGeoPositionInfoSource> source = QGeoPositionInfoSource::createDefaultSource(nullptr);
        if (!source)
            co_return std::nullopt;
        auto out = std::make_shared<std::optional<GeoPosition>>();
        // The source may answer inside requestUpdate(), before the coroutine starts to wait. The
        // flag records that; otherwise the wait would be for a signal already sent.
        auto done = std::make_shared<bool>(false);
        PositionWait wait;
        // An invalid position still ends the wait but leaves the result empty. Using the local
        // object as context drops the connection when that object goes.
        QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, &wait, [out, done, &wait](const QGeoPositionInfo &info) {
            if (info.isValid())
                *out = GeoPosition{info.coordinate().latitude(), info.coordinate().longitude()};
            *done = true;
            Q_EMIT wait.settled();
        });
        // An error, the timeout included, ends the wait without touching the result.
        QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, &wait, [done, &wait](QGeoPositionInfoSource::Error) {
            *done = true;
            Q_EMIT wait.settled();
        });
        // High accuracy, and no longer than 15 s: the source then reports a timeout.
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        source->requestUpdate(15000);
        if (!*done)
            co_await qCoro(&wait, &PositionWait::settled);
        delete source.data();
        co_return *out;
    }
};

// Returned by reference so that setPlatform() can replace the pointer in place.
std::shared_ptr<LocationPlatform> &platform()
{
    static std::shared_ptr<LocationPlatform> current = std::make_shared<QtLocationPlatform>();
    return current;
}

} // namespace

void LocationPlatform::openLocationSettings()
{
#ifdef Q_OS_WIN
    QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:privacy-location")));
#else
    qInfo() << "[LocationPermissionService] this system has no location settings page to open";
#endif
}

void LocationPermissionService::openLocationSettings()
{
    platform()->openLocationSettings();
}

void LocationPermissionService::setPlatform(std::shared_ptr<LocationPlatform> p)
{
    platform() = p ? std::move(p) : std::make_shared<QtLocationPlatform>();
}

QCoro::Task<LocationPermissionStatus> LocationPermissionService::checkAndRequest()
{
    // The copy keeps this platform alive across the wait, even if setPlatform() replaces it
    // meanwhile.
    const std::shared_ptr<LocationPlatform> p = platform();
    if (!p->servicesEnabled())
        co_return LocationPermissionStatus::serviceDisabled;
    const LocationPermission current = p->permission();
    // Only a plain denial is worth asking about: "denied" followed by "whileInUse" gives granted,
    // while a second "denied" gives deniedFirstTime. A permanent denial is reported without
    // asking.
    if (current == LocationPermission::denied) {
        const LocationPermission answer = co_await p->requestPermission();
        if (answer == LocationPermission::denied)
            co_return LocationPermissionStatus::deniedFirstTime;
        if (answer == LocationPermission::deniedForever)
            co_return LocationPermissionStatus::deniedPermanently;
        co_return LocationPermissionStatus::granted;
    }
    if (current == LocationPermission::deniedForever)
        co_return LocationPermissionStatus::deniedPermanently;
    // Covers whileInUse, always and unableToDetermine; in the last case the position call may
    // still find nothing.
    co_return LocationPermissionStatus::granted;
}

QCoro::Task<std::optional<GeoPosition>> LocationPermissionService::getCurrentPosition()
{
    const std::shared_ptr<LocationPlatform> p = platform();
    try {
        // Awaited inside the try block, so an exception from the platform's coroutine also ends as
        // no position.
        const std::optional<GeoPosition> position = co_await p->currentPosition();
        co_return position;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[LocationPermissionService] no position:" << e.what();
        co_return std::nullopt;
    }
}

} // namespace zv

#include "location_permission_service.moc"

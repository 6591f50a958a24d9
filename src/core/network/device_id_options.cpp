/*
 * Looks up this device's id through a replaceable source and puts it into request options as a
 * header.
 */
#include "core/network/device_id_options.h"

#include "core/services/device_id_service.h"

#include <stdexcept>

namespace zv {

DeviceIdSource processDeviceId()
{
    // The service is looked up at each call, so a source made before it exists can still find the
    // id later.
    return [] {
        const DeviceIdService *service = DeviceIdService::instance();
        return service ? service->deviceId() : QString();
    };
}

RequestOptions deviceIdOptions(const DeviceIdSource &source)
{
    const QString id = source ? source() : QString();
    if (id.isEmpty())
        throw std::runtime_error("no device id yet: the request needs one");
    RequestOptions options;
    options.headers.append({QByteArrayLiteral("X-Device-Id"), id.toUtf8()});
    return options;
}

} // namespace zv

#pragma once

#include "core/network/api_client.h"

#include <QString>

#include <functional>

namespace zv {

// Where a request that names this device finds the id; empty while there is none.
using DeviceIdSource = std::function<QString()>;
// The id of DeviceIdService::instance(), or empty before its init has run.
DeviceIdSource processDeviceId();

// Request options that carry "X-Device-Id", built afresh for each call. Without an id it throws
// (a plain std::runtime_error, outside the client's family), so nothing is sent.
RequestOptions deviceIdOptions(const DeviceIdSource &source);

} // namespace zv

#pragma once

#include <QString>

#include <optional>

namespace zv::testing {
struct FakeRequest;
struct FakeResponse;
} // namespace zv::testing

namespace zv::standin {

// 403 with the service's message (English and Khmer) when the signed-in account lacks the pair
// of the request's route; none when it may go on.
std::optional<zv::testing::FakeResponse> refusedForPermission(const zv::testing::FakeRequest &request);
// Whether the account reads inbox entries of `type` (the wallet's need ("wallet", "view")).
bool mayReadNotification(const zv::testing::FakeRequest &request, const QString &type);

} // namespace zv::standin

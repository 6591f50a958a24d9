#pragma once

#include <QString>

namespace zv::testing {
struct FakeRequest;
}

namespace zv::standin {

// The access tokens the stand-in has issued, with the user type each was issued to, so that
// routes for administrators can refuse other callers.
void recordIssuedToken(const QString &accessToken, const QString &userType);
// "store", "admin", ... for a request whose bearer token the stand-in issued; empty otherwise.
QString userTypeOf(const zv::testing::FakeRequest &request);
inline bool isAdministrator(const zv::testing::FakeRequest &request)
{
    return userTypeOf(request) == QStringLiteral("admin");
}

} // namespace zv::standin

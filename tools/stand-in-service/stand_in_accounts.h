#pragma once

#include <QJsonObject>
#include <QString>

namespace zv::testing {
struct FakeRequest;
}

namespace zv::standin {

// The access tokens the stand-in has issued, with the user type and the user each was issued
// to, so that routes for administrators can refuse other callers and a sale knows its cashier.
void recordIssuedToken(const QString &accessToken, const QString &userType, const QJsonObject &user = {});
// "store", "admin", ... for a request whose bearer token the stand-in issued; empty otherwise.
QString userTypeOf(const zv::testing::FakeRequest &request);
// The user a request's bearer token was issued to, as the sign-in answered it; empty otherwise.
QJsonObject signedInUser(const zv::testing::FakeRequest &request);
// A user the stand-in signed in, by "_id"; empty when there is none.
QJsonObject knownUser(const QString &id);
// The store of the seller a request is signed in as; `fallback` for other callers.
inline QString signedInStoreId(const zv::testing::FakeRequest &request, const QString &fallback)
{
    const QString own = signedInUser(request).value(QStringLiteral("store_id")).toString();
    return own.isEmpty() ? fallback : own;
}
inline bool isAdministrator(const zv::testing::FakeRequest &request)
{
    return userTypeOf(request) == QStringLiteral("admin");
}

// The second, limited staff account of the demo store, for trying what permissions hide.
inline const QString kLimitedStaffId = QStringLiteral("65b000000000000000000003");
inline bool isLimitedStaff(const zv::testing::FakeRequest &request)
{
    return signedInUser(request).value(QStringLiteral("_id")).toString() == kLimitedStaffId;
}

// Whether the signed-in account's permission set (as "users/meta" answers it) holds the pair.
bool signedInHolds(const zv::testing::FakeRequest &request, const QString &resource, const QString &action);

} // namespace zv::standin

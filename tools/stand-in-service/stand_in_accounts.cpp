#include "stand_in_accounts.h"

#include "support/fake_service.h"

#include <QHash>

namespace zv::standin {

namespace {
QHash<QString, QString> &issued()
{
    static QHash<QString, QString> tokens;
    return tokens;
}
} // namespace

void recordIssuedToken(const QString &accessToken, const QString &userType)
{
    issued().insert(accessToken, userType);
}

QString userTypeOf(const zv::testing::FakeRequest &request)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return {};
    return issued().value(QString::fromUtf8(header.mid(7)).trimmed());
}

} // namespace zv::standin

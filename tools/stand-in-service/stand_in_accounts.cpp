/*
 * Remembers in memory whom each access token was issued to. recordIssuedToken fills two tables, by
 * token and by user id, and the lookups read them back from a request's bearer token or an id.
 * Both tables last as long as the process and are shared by every service in it.
 */
#include "stand_in_accounts.h"

#include "support/fake_service.h"

#include <QHash>

namespace zv::standin {

namespace {

struct IssuedToken {
    QString userType;
    QJsonObject user;
};

QHash<QString, IssuedToken> &issued()
{
    static QHash<QString, IssuedToken> tokens;
    return tokens;
}

QHash<QString, QJsonObject> &usersById()
{
    static QHash<QString, QJsonObject> users;
    return users;
}

QString bearerOf(const zv::testing::FakeRequest &request)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(header.mid(7)).trimmed();
}

} // namespace

void recordIssuedToken(const QString &accessToken, const QString &userType, const QJsonObject &user)
{
    issued().insert(accessToken, IssuedToken{userType, user});
    const QString id = user.value(QStringLiteral("_id")).toString();
    // A user without an "_id" can be found through the token only.
    if (!id.isEmpty())
        usersById().insert(id, user);
}

QString userTypeOf(const zv::testing::FakeRequest &request)
{
    // value() gives an empty record for an unknown or missing token and adds nothing to the table.
    return issued().value(bearerOf(request)).userType;
}

QJsonObject signedInUser(const zv::testing::FakeRequest &request)
{
    return issued().value(bearerOf(request)).user;
}

QJsonObject knownUser(const QString &id)
{
    return usersById().value(id);
}

} // namespace zv::standin

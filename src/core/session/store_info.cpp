/*
 * Reads a store from JSON and gives it a display text, a hash and debug output, which wraps the
 * display text in "StoreInfo(...)".
 */
#include "core/session/store_info.h"

#include "core/utils/json_read.h"

namespace zv {

StoreInfo StoreInfo::fromJson(const QJsonObject &json)
{
    StoreInfo store;
    store.id = json::requireString(json, "_id");
    store.name = json::requireString(json, "name");
    store.code = json::requireString(json, "code");
    store.status = json::strictString(json, "status").value_or(QStringLiteral("active"));
    // Called for its check alone: a logo of the wrong kind throws, and the returned text is
    // dropped.
    json::strictString(json, "logo");
    return store;
}

QString StoreInfo::toString() const
{
    return QString(name % u" (" % code % u')');
}

size_t qHash(const StoreInfo &store, size_t seed)
{
    return qHashMulti(seed, store.id, store.name, store.code, store.status);
}

QDebug operator<<(QDebug debug, const StoreInfo &store)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "StoreInfo(" << store.toString() << ')';
    return debug;
}

} // namespace zv

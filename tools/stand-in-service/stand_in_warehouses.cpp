// Warehouses and the zones, aisles, bays, shelves and bins inside them.
#include "stand_in_stock.h"

#include "support/fake_service.h"

#include <QJsonArray>
#include <QUrl>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The last path segment but `back` ("warehouses/<id>/locations": back 1 gives the id).
QString warehousePathId(const FakeRequest &r, int back = 0)
{
    // The split comes before the decoding, so an escaped slash (%2F) inside an id stays part of
    // that id instead of cutting it in two. For "warehouses/abc/locations" there are three parts,
    // and back 1 picks index 1, "abc". If the path is too short, value() gives an empty string
    // rather than failing.
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - back).toUtf8());
}

// Cuts one page out of a list that is already filtered, and reports the size of the whole list in
// "meta" so that a client can work out how many pages to ask for.
FakeResponse warehousePaged(const QJsonArray &all, const FakeRequest &r)
{
    // A missing or non-numeric page reads as 0 and is raised to 1.
    const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
    // A missing limit means 20, while one that is given is held to 1..500: "1000" becomes 500, and
    // "abc" reads as 0 and becomes 1. The lower bound also keeps the total_pages division below
    // from dividing by zero.
    const int limit = qBound(1, r.queryValue(QStringLiteral("limit")).isEmpty() ? 20 : r.queryValue(QStringLiteral("limit")).toInt(), 500);
    QJsonArray slice;
    // Page 3 with limit 20 covers indexes 40 to 59. The product is done in qsizetype so that a
    // large page number doesn't overflow an int. A page past the end gives an empty slice, still
    // with status 200.
    for (qsizetype i = qsizetype(page - 1) * limit; i < all.size() && i < qsizetype(page) * limit; ++i)
        slice.append(all[i]);
    // total_pages rounds up: 41 entries at limit 20 give (41 + 19) / 20 = 3, and an empty list
    // gives 0.
    return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("data"), slice},
                                               {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                                    {QStringLiteral("limit"), limit},
                                                                                    {QStringLiteral("total"), all.size()},
                                                                                    {QStringLiteral("total_pages"), (all.size() + limit - 1) / limit}}}});
}

// The body's own keys over the record, except those the service keeps; a null clears its key
// ("temperature_zone": null removes a zone's range).
void warehouseMerge(QJsonObject &record, const QJsonObject &body)
{
    // The merge is shallow: a nested object or array in the body replaces the old value whole.
    // Keys that the body leaves out keep their value in the record.
    for (auto it = body.begin(); it != body.end(); ++it) {
        // These keys tie a record to its identity and owner. They are skipped silently, so a
        // client may send back a full record without getting an error.
        if (it.key() == u"_id" || it.key() == u"store_id" || it.key() == u"warehouse_id")
            continue;
        if (it.value().isNull())
            record.remove(it.key());
        else
            record.insert(it.key(), it.value());
    }
}

} // namespace

// Each handler captures the shared pointer by value, so the store lives as long as any handler
// does, and a change made through one route is seen by the others.
void installWarehouseRoutes(zv::testing::FakeService &service, const std::shared_ptr<StockStore> &store)
{
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), patch = QStringLiteral("PATCH"),
                  del = QStringLiteral("DELETE");

    // Filters combine with AND, and an empty one lets everything through. The search needs to
    // match only the name or the code, in any case; the other filters compare exactly.
    service.onHandler(get, QStringLiteral("warehouses"), [store](const FakeRequest &r) {
        const QString search = r.queryValue(QStringLiteral("search")).trimmed();
        const QString status = r.queryValue(QStringLiteral("status"));
        const QString type = r.queryValue(QStringLiteral("type"));
        const QString storeId = r.queryValue(QStringLiteral("store_id"));
        QJsonArray all;
        for (const QJsonObject &w : store->warehouses) {
            if (!search.isEmpty() && !w.value(QStringLiteral("name")).toString().contains(search, Qt::CaseInsensitive)
                && !w.value(QStringLiteral("code")).toString().contains(search, Qt::CaseInsensitive))
                continue;
            if (!status.isEmpty() && w.value(QStringLiteral("status")).toString() != status)
                continue;
            if (!type.isEmpty() && w.value(QStringLiteral("type")).toString() != type)
                continue;
            if (!storeId.isEmpty() && w.value(QStringLiteral("store_id")).toString() != storeId)
                continue;
            all.append(store->warehouseAnswer(w));
        }
        // Paging comes after filtering, so the total counts only the warehouses that matched.
        return warehousePaged(all, r);
    });
    service.onHandler(get, QStringLiteral("warehouses/*"), [store](const FakeRequest &r) {
        const qsizetype i = store->warehouseIndex(warehousePathId(r));
        if (i < 0)
            return FakeResponse::failure(404, QStringLiteral("Warehouse not found"));
        return FakeResponse::ok(store->warehouseAnswer(store->warehouses[i]));
    });
    service.onHandler(post, QStringLiteral("warehouses"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // A missing name or one that isn't a string reads as empty, so it is refused just like a
        // blank one.
        if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            return FakeResponse::failure(400, QStringLiteral("name is required"));
        // Defaults go in first so that the body can override them in the merge below. With two
        // warehouses stored, a body without a code gets "WH-3". The _id and store_id set here
        // stay, as the merge skips them.
        QJsonObject w{{QStringLiteral("_id"), store->newId("wh")},
                      {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                      {QStringLiteral("code"), QStringLiteral("WH-%1").arg(store->warehouses.size() + 1)},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("is_default"), false},
                      {QStringLiteral("special_handling"), QJsonArray{}},
                      {QStringLiteral("operating_hours"), QJsonArray{}},
                      {QStringLiteral("created_at"), store->now()},
                      {QStringLiteral("updated_at"), store->now()}};
        warehouseMerge(w, body);
        // A warehouse code is the store's own: a second warehouse may not take it.
        const QString code = w.value(QStringLiteral("code")).toString().trimmed();
        // The new record isn't in the list yet, so it can't clash with itself.
        for (const QJsonObject &other : std::as_const(store->warehouses))
            if (other.value(QStringLiteral("code")).toString().compare(code, Qt::CaseInsensitive) == 0)
                return FakeResponse::failure(409, QStringLiteral("Warehouse code %1 is already in use").arg(code));
        // At most one warehouse should be the default, so a new default takes the flag from the
        // others. This waits until the code check has passed, so a refused request leaves the old
        // default in place.
        if (w.value(QStringLiteral("is_default")).toBool())
            for (QJsonObject &other : store->warehouses)
                other.insert(QStringLiteral("is_default"), false);
        store->warehouses.append(w);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), store->warehouseAnswer(w)}});
    });
    service.onHandler(patch, QStringLiteral("warehouses/*"), [store](const FakeRequest &r) {
        const qsizetype i = store->warehouseIndex(warehousePathId(r));
        if (i < 0)
            return FakeResponse::failure(404, QStringLiteral("Warehouse not found"));
        const QJsonObject body = r.jsonObject();
        // The code is checked only when the body brings one as a string. Skipping index i lets a
        // warehouse send its own code again, or change only its case.
        if (body.value(QStringLiteral("code")).isString()) {
            const QString code = body.value(QStringLiteral("code")).toString().trimmed();
            for (qsizetype k = 0; k < store->warehouses.size(); ++k)
                if (k != i && store->warehouses[k].value(QStringLiteral("code")).toString().compare(code, Qt::CaseInsensitive) == 0)
                    return FakeResponse::failure(409, QStringLiteral("Warehouse code %1 is already in use").arg(code));
        }
        // This clears the flag on this warehouse too, and the merge below sets it again from the
        // body. In the opposite order no warehouse would be left as the default.
        if (body.value(QStringLiteral("is_default")).toBool())
            for (QJsonObject &other : store->warehouses)
                other.insert(QStringLiteral("is_default"), false);
        warehouseMerge(store->warehouses[i], body);
        // Set after the merge, so that an updated_at sent in the body doesn't win over the store's
        // own time.
        store->warehouses[i].insert(QStringLiteral("updated_at"), store->now());
        return FakeResponse::ok(store->warehouseAnswer(store->warehouses[i]));
    });
    service.onHandler(del, QStringLiteral("warehouses/*"), [store](const FakeRequest &r) {
        const QString id = warehousePathId(r);
        const qsizetype i = store->warehouseIndex(id);
        if (i < 0)
            return FakeResponse::failure(404, QStringLiteral("Warehouse not found"));
        // Only rows with a quantity above zero block the removal; a row that has run down to 0
        // does not. The check runs before anything is removed, so a refusal changes nothing.
        for (const QJsonObject &row : store->rows)
            if (row.value(QStringLiteral("warehouse_id")).toString() == id && row.value(QStringLiteral("quantity")).toInt() > 0)
                return FakeResponse::failure(400, QStringLiteral("Warehouse still holds stock"));
        store->warehouses.removeAt(i);
        // Each location carries its warehouse_id whatever its depth, so one pass removes the whole
        // tree without following parent links.
        store->locations.removeIf([&id](const QJsonObject &l) { return l.value(QStringLiteral("warehouse_id")).toString() == id; });
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
    });

    // Answers a flat, unpaged list in stored order; the nesting has to be read from each
    // location's parent_id.
    service.onHandler(get, QStringLiteral("warehouses/*/locations"), [store](const FakeRequest &r) {
        // The last segment here is "locations", so the id is one step back.
        const QString id = warehousePathId(r, 1);
        if (store->warehouseIndex(id) < 0)
            return FakeResponse::failure(404, QStringLiteral("Warehouse not found"));
        QJsonArray out;
        for (const QJsonObject &l : store->locations)
            if (l.value(QStringLiteral("warehouse_id")).toString() == id)
                out.append(l);
        return FakeResponse::ok(out);
    });
    service.onHandler(post, QStringLiteral("warehouses/*/locations"), [store](const FakeRequest &r) {
        const QString id = warehousePathId(r, 1);
        if (store->warehouseIndex(id) < 0)
            return FakeResponse::failure(404, QStringLiteral("Warehouse not found"));
        const QJsonObject body = r.jsonObject();
        if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty()
            || body.value(QStringLiteral("code")).toString().trimmed().isEmpty())
            return FakeResponse::failure(400, QStringLiteral("name and code are required"));
        // The warehouse_id comes from the path, and the merge ignores one in the body, so a
        // location can't be created under a different warehouse than the one checked above.
        QJsonObject l{{QStringLiteral("_id"), store->newId("loc")},
                      {QStringLiteral("warehouse_id"), id},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("product_type_restrictions"), QJsonArray{}},
                      {QStringLiteral("created_at"), store->now()},
                      {QStringLiteral("updated_at"), store->now()}};
        warehouseMerge(l, body);
        store->locations.append(l);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), l}});
    });
    // Finds a location by id across all warehouses, since the routes below carry no warehouse id.
    // Gives -1 when there is none, which callers must test before indexing.
    const auto locationAt = [store](const QString &id) -> qsizetype {
        for (qsizetype i = 0; i < store->locations.size(); ++i)
            if (store->locations[i].value(QStringLiteral("_id")).toString() == id)
                return i;
        return -1;
    };
    service.onHandler(patch, QStringLiteral("warehouses/locations/*"), [store, locationAt](const FakeRequest &r) {
        const qsizetype i = locationAt(warehousePathId(r));
        if (i < 0)
            return FakeResponse::failure(404, QStringLiteral("Location not found"));
        // A body can change parent_id, and so move the location within the tree, but not its _id
        // or warehouse_id.
        warehouseMerge(store->locations[i], r.jsonObject());
        store->locations[i].insert(QStringLiteral("updated_at"), store->now());
        return FakeResponse::ok(store->locations[i]);
    });
    service.onHandler(del, QStringLiteral("warehouses/locations/*"), [store, locationAt](const FakeRequest &r) {
        const QString id = warehousePathId(r);
        if (locationAt(id) < 0)
            return FakeResponse::failure(404, QStringLiteral("Location not found"));
        // Looks only for direct children, which is enough: a tree has to be taken down from the
        // bottom, bins before their shelf. Otherwise the children would keep a parent_id that
        // points to nothing.
        for (const QJsonObject &l : store->locations)
            if (l.value(QStringLiteral("parent_id")).toString() == id)
                return FakeResponse::failure(400, QStringLiteral("Location still holds other locations"));
        store->locations.removeAt(locationAt(id));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
    });
}

} // namespace zv::standin

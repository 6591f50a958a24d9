// The seeded stock side of the demo store: four warehouses with zone-to-bin trees, stock rows
// over the shared catalogue and a month of movements of every kind.
#include "stand_in_catalogue.h"
#include "stand_in_stock.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>

#include "support/fake_service.h"

#include <algorithm>

namespace zv::standin {

namespace {

// The same store id goes onto each seeded warehouse and stock row; locations and movements don't
// carry it.
const QString kStockStoreId = QStringLiteral("65a000000000000000000001");

// Scans the seeded catalogue and gives an empty object for an unknown id. Callers lean on that:
// reading a price from the empty object gives 0, and rowListing tests for it before filling in the
// draft product.
QJsonObject stockProductById(const QString &id)
{
    for (const QJsonValue &p : seededPosProducts())
        if (p.toObject().value(QStringLiteral("_id")).toString() == id)
            return p.toObject();
    return {};
}

// The catalogue's thumbnail of a product, or null where it has no picture.
QJsonValue thumbnailOf(const QString &productId)
{
    // An empty cover becomes JSON null, so the answer holds either a real picture or null and
    // never an empty string.
    const QString cover = seededPosCover(productId);
    return cover.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(cover);
}

// A product without a "variants" list reads as an empty array, so both that case and an unknown
// variant id end in an empty object.
QJsonObject stockVariantById(const QJsonObject &product, const QString &variantId)
{
    for (const QJsonValue &v : product.value(QStringLiteral("variants")).toArray())
        if (v.toObject().value(QStringLiteral("_id")).toString() == variantId)
            return v.toObject();
    return {};
}

// Counts back from the base, so a positive number lies in the past: 90 * 86400 is ninety days
// earlier. The format is the one now() uses, so seeded and later timestamps, both in UTC, compare
// in time order as plain text.
QString stockIsoAt(const QDateTime &base, qint64 secondsBack)
{
    return base.addSecs(-secondsBack).toString(Qt::ISODateWithMs);
}

// The strings are plain literals that seededStockStore turns into JSON. Name and contact are read
// there as UTF-8, the other strings as Latin-1, so Khmer text belongs only in those two fields.
struct WarehouseSeed {
    const char *id;
    const char *name;
    const char *code;
    const char *type;
    bool isDefault;
    const char *status;
    double capacity;
    double capacityUsed;
    const char *contact;
    const char *phone;
    const char *handling; // empty: none
};

// The stock rows below name "wh-main", "wh-toul-kork" and "wh-cold" as literals, so changing an id
// here means changing it there as well. "wh-old" is seeded with locations but no stock rows, which
// makes it the warehouse that starts with a count and value of zero.
const WarehouseSeed kWarehouseSeeds[] = {
    {"wh-main", "Main Warehouse · ឃ្លាំងធំ", "WH-MAIN", "storage", true, "active", 100, 95, "Sok Dara", "012345601", "fragile"},
    {"wh-toul-kork", "Toul Kork Shop · ហាងទួលគោក", "TK-SHOP", "retail", false, "active", 30, 12, "Chan Sreymom", "012345602", ""},
    {"wh-cold", "Cold Room · បន្ទប់ត្រជាក់", "COLD-01", "cold_storage", false, "active", 20, 9, "Vann Piseth", "012345603", "temperature_controlled"},
    {"wh-old", "Old Depot · ឃ្លាំងចាស់", "OLD-DEPOT", "distribution", false, "inactive", 60, 0, "Keo Rithy", "012345604", ""},
};

// Builds each zone as a chain of aisle, bay and shelf with two bins at the end, six locations in
// all. An ordinary warehouse has two zones and so twelve locations; a cold one has a single zone
// and six. Codes grow along the chain, so the first bin of WH-MAIN is WH-MAIN-Z1-A1-B1-S1-01.
void seedStockLocations(StockStore &store, const QString &warehouseId, const QString &code, bool cold)
{
    // Appends one location and returns its new id, which the caller passes on as the parent of the
    // next level. An empty parent is stored as null and marks the top of a tree.
    const auto add = [&](const QString &name, const QString &locCode, const char *type, const QString &parent,
                         const QJsonValue &zone) {
        QJsonObject l{{QStringLiteral("_id"), store.newId("loc")},
                      {QStringLiteral("warehouse_id"), warehouseId},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("code"), locCode},
                      {QStringLiteral("type"), QString::fromLatin1(type)},
                      {QStringLiteral("parent_id"), parent.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(parent)},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("product_type_restrictions"), QJsonArray{}},
                      {QStringLiteral("created_at"), stockIsoAt(store.seededAt, 90 * 86400)},
                      {QStringLiteral("updated_at"), stockIsoAt(store.seededAt, 90 * 86400)}};
        // A null zone leaves the key out altogether instead of storing a null temperature.
        if (!zone.isNull())
            l.insert(QStringLiteral("temperature_zone"), zone);
        // Only bins carry "bin_location", and it repeats their own code. Stock rows refer to a bin
        // by this text, not by the location's id.
        if (QString::fromLatin1(type) == u"bin")
            l.insert(QStringLiteral("bin_location"), locCode);
        store.locations.append(l);
        return l.value(QStringLiteral("_id")).toString();
    };
    const QStringList zones = cold ? QStringList{QStringLiteral("Chiller · ទូរត្រជាក់")}
                                   : QStringList{QStringLiteral("Zone A · តំបន់ A"), QStringLiteral("Zone B · តំបន់ B")};
    for (qsizetype z = 0; z < zones.size(); ++z) {
        const QString zc = code + QStringLiteral("-Z") + QString::number(z + 1);
        // The range of 2 to 8 degrees sits on the chilled zone alone; the aisle, bay, shelf and
        // bins under it are added without one.
        const QJsonValue temperature = cold ? QJsonValue(QJsonObject{{QStringLiteral("min"), 2}, {QStringLiteral("max"), 8},
                                                                    {QStringLiteral("unit"), QStringLiteral("celsius")}})
                                            : QJsonValue(QJsonValue::Null);
        // Parents have to be added before their children, because each call needs the id the
        // previous one returned. Both bins hang from the same shelf.
        const QString zone = add(zones[z], zc, "zone", QString(), temperature);
        const QString aisle = add(QStringLiteral("Aisle 1"), zc + QStringLiteral("-A1"), "aisle", zone, QJsonValue::Null);
        const QString bay = add(QStringLiteral("Bay 1"), zc + QStringLiteral("-A1-B1"), "bay", aisle, QJsonValue::Null);
        const QString shelf = add(QStringLiteral("Shelf 1"), zc + QStringLiteral("-A1-B1-S1"), "shelf", bay, QJsonValue::Null);
        add(QStringLiteral("Bin 1"), zc + QStringLiteral("-A1-B1-S1-01"), "bin", shelf, QJsonValue::Null);
        add(QStringLiteral("Bin 2"), zc + QStringLiteral("-A1-B1-S1-02"), "bin", shelf, QJsonValue::Null);
    }
}

// Builds a row and uses up an id, but leaves appending to the caller, so that extra keys such as a
// batch number can be set first. The product is looked up only for the variant's sku, so an id the
// catalogue doesn't know still gives a usable row.
QJsonObject stockRowSeed(StockStore &store, const QString &productId, const QString &variantId, const QString &warehouseId,
                         int quantity, int reorderLevel)
{
    const QJsonObject product = stockProductById(productId);
    QJsonObject row{{QStringLiteral("_id"), store.newId("inv")},
                    {QStringLiteral("store_id"), kStockStoreId},
                    {QStringLiteral("product_id"), productId},
                    {QStringLiteral("warehouse_id"), warehouseId},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("reorder_level"), reorderLevel},
                    {QStringLiteral("quantity_reserved"), 0},
                    {QStringLiteral("created_at"), stockIsoAt(store.seededAt, 60 * 86400)},
                    {QStringLiteral("updated_at"), stockIsoAt(store.seededAt, 86400)}};
    // A row without a variant has no "variant_id" key at all. Reading the missing key as a string
    // gives an empty one, which is how an empty variantId finds such rows in rowIndex, sell,
    // restock and reserve; addMovement and withCatalogueStock test for the key itself.
    if (!variantId.isEmpty()) {
        row.insert(QStringLiteral("variant_id"), variantId);
        row.insert(QStringLiteral("variant_sku"), stockVariantById(product, variantId).value(QStringLiteral("sku")));
    }
    return row;
}

} // namespace

// One counter serves every prefix, so no number is used twice within a store. The four seeded
// warehouses take 12, 12, 6 and 12 location ids, which makes the first stock row inv-0043. Four
// digits is the least width: after 9999 the number simply grows longer. Adding or reordering seeds
// shifts the ids that follow.
QString StockStore::newId(const char *prefix)
{
    return QString::fromLatin1(prefix) + QStringLiteral("-%1").arg(nextId++, 4, 10, QLatin1Char('0'));
}

QString StockStore::now() const
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Gives -1 for an unknown id, which callers must check before indexing the list.
qsizetype StockStore::warehouseIndex(const QString &id) const
{
    for (qsizetype i = 0; i < warehouses.size(); ++i)
        if (warehouses[i].value(QStringLiteral("_id")).toString() == id)
            return i;
    return -1;
}

// All three ids must match. An empty variantId finds only a row without a variant, unlike in
// stockOnHand, where it means every variant of the product.
qsizetype StockStore::rowIndex(const QString &productId, const QString &variantId, const QString &warehouseId) const
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject &r = rows[i];
        if (r.value(QStringLiteral("product_id")).toString() == productId
            && r.value(QStringLiteral("variant_id")).toString() == variantId
            && r.value(QStringLiteral("warehouse_id")).toString() == warehouseId)
            return i;
    }
    return -1;
}

// Gives -1 when no row has the id. The empty id that reserve returns on failure matches no seeded
// row, so release and ship do nothing with it.
qsizetype StockStore::rowIndexById(const QString &id) const
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].value(QStringLiteral("_id")).toString() == id)
            return i;
    return -1;
}

// The counts and the value are worked out from the rows and locations on each call and put on a
// copy, so the stored warehouse never holds figures that a later movement would make stale.
QJsonObject StockStore::warehouseAnswer(const QJsonObject &warehouse) const
{
    const QString id = warehouse.value(QStringLiteral("_id")).toString();
    int skus = 0;
    double value = 0;
    for (const QJsonObject &r : rows) {
        if (r.value(QStringLiteral("warehouse_id")).toString() != id)
            continue;
        // This counts rows, so a product with three variants in the warehouse adds three.
        ++skus;
        const QJsonObject product = stockProductById(r.value(QStringLiteral("product_id")).toString());
        // Variant rows are valued at the product's price. A product the catalogue doesn't know has
        // no price and adds nothing to the value, though its row is still counted.
        value += r.value(QStringLiteral("quantity")).toInt() * product.value(QStringLiteral("price")).toDouble();
    }
    int locationCount = 0;
    for (const QJsonObject &l : locations)
        if (l.value(QStringLiteral("warehouse_id")).toString() == id)
            ++locationCount;
    QJsonObject out = warehouse;
    out.insert(QStringLiteral("total_sku_count"), skus);
    // Rounds to whole cents: 10.126 becomes 1012.6, then 1013, then 10.13.
    out.insert(QStringLiteral("total_inventory_value"), qRound(value * 100) / 100.0);
    out.insert(QStringLiteral("location_count"), locationCount);
    return out;
}

// Works on a copy and keeps the flat ids beside the embedded objects, so a reader can use either.
QJsonObject StockStore::rowListing(const QJsonObject &row) const
{
    QJsonObject out = row;
    const QString productId = row.value(QStringLiteral("product_id")).toString();
    QJsonObject product = stockProductById(productId);
    // Gives the draft product a name and sku when the catalogue has no entry for it; without this
    // its row would be listed with neither.
    if (product.isEmpty() && productId == u"p-draft-lotus-tea") {
        product = QJsonObject{{QStringLiteral("_id"), productId},
                              {QStringLiteral("name"), QStringLiteral("Lotus Tea (draft) · តែផ្កាឈូក")},
                              {QStringLiteral("sku"), QStringLiteral("LOTUS-TEA")}};
    }
    // The status follows from the id alone, not from a field of the product, so every other row is
    // listed as active.
    const bool draft = productId == u"p-draft-lotus-tea";
    out.insert(QStringLiteral("product"),
               QJsonObject{{QStringLiteral("_id"), productId},
                           {QStringLiteral("name"), product.value(QStringLiteral("name"))},
                           {QStringLiteral("sku"), product.value(QStringLiteral("sku"))},
                           {QStringLiteral("thumbnail_url"), thumbnailOf(productId)},
                           {QStringLiteral("status"), draft ? QStringLiteral("draft") : QStringLiteral("active")},
                           {QStringLiteral("hs_code"), QStringLiteral(" 2101 ")}});
    const qsizetype w = warehouseIndex(row.value(QStringLiteral("warehouse_id")).toString());
    // With an unknown warehouse the "warehouse" object is left out, and only the flat id remains.
    if (w >= 0)
        out.insert(QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("_id"), warehouses[w].value(QStringLiteral("_id"))},
                                                            {QStringLiteral("name"), warehouses[w].value(QStringLiteral("name"))},
                                                            {QStringLiteral("code"), warehouses[w].value(QStringLiteral("code"))}});
    const QString variantId = row.value(QStringLiteral("variant_id")).toString();
    if (!variantId.isEmpty()) {
        // The variant's "attributes" in the catalogue are answered under the name "options". A
        // variant that isn't found still gives an object with its id.
        const QJsonObject variant = stockVariantById(product, variantId);
        out.insert(QStringLiteral("product_variant"),
                   QJsonObject{{QStringLiteral("_id"), variantId},
                               {QStringLiteral("sku"), variant.value(QStringLiteral("sku"))},
                               {QStringLiteral("options"), variant.value(QStringLiteral("attributes"))},
                               {QStringLiteral("hs_code"), QString()}});
    }
    return out;
}

// Unlike rowListing, which adds new keys, this replaces the plain ids with objects under the same
// "product_id" and "warehouse_id" keys. The stored movement must stay flat, since restock reads
// those two as strings.
QJsonObject StockStore::movementListing(const QJsonObject &movement) const
{
    QJsonObject out = movement;
    const QString productId = movement.value(QStringLiteral("product_id")).toString();
    const QJsonObject product = stockProductById(productId);
    out.insert(QStringLiteral("product_id"),
               QJsonObject{{QStringLiteral("_id"), productId},
                           {QStringLiteral("name"), product.value(QStringLiteral("name"))},
                           {QStringLiteral("sku"), product.value(QStringLiteral("sku"))},
                           {QStringLiteral("thumbnail_url"), thumbnailOf(productId)}});
    // An unknown warehouse keeps its plain id string here, so "warehouse_id" is an object only
    // when the warehouse was found.
    const qsizetype w = warehouseIndex(movement.value(QStringLiteral("warehouse_id")).toString());
    if (w >= 0)
        out.insert(QStringLiteral("warehouse_id"),
                   QJsonObject{{QStringLiteral("_id"), warehouses[w].value(QStringLiteral("_id"))},
                               {QStringLiteral("name"), warehouses[w].value(QStringLiteral("name"))},
                               {QStringLiteral("code"), warehouses[w].value(QStringLiteral("code"))}});
    // The stored flat name moves into a "performed_by" object, and the flat key is dropped from
    // the answer.
    out.insert(QStringLiteral("performed_by"), QJsonObject{{QStringLiteral("name"), movement.value(QStringLiteral("performed_by_name"))}});
    out.remove(QStringLiteral("performed_by_name"));
    return out;
}

// The index must be valid; callers check for -1 first. This changes the count and the timestamp
// only: the reserved quantity stays, and the matching movement is the caller's to add.
void StockStore::setQuantity(qsizetype row, int quantity)
{
    rows[row].insert(QStringLiteral("quantity"), quantity);
    rows[row].insert(QStringLiteral("updated_at"), now());
}

// A sale comes from one row and is never split. With rows of 3 and 10, a sale of 5 takes the
// second and leaves 5. With rows of 3 and 4, no row has enough, so the second gives its 4 and the
// movement records 4, not 5.
void StockStore::sell(const QString &productId, const QString &variantId, int quantity, const QString &reference)
{
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject &row = rows[i];
        if (row.value(QStringLiteral("product_id")).toString() != productId
            || row.value(QStringLiteral("variant_id")).toString() != variantId)
            continue;
        const int onHand = row.value(QStringLiteral("quantity")).toInt();
        // The first row with enough ends the search, even if a later one holds more, so the order
        // of the rows decides which warehouse sells first.
        if (onHand >= quantity) {
            chosen = i;
            break;
        }
        // Remembers the fullest row so far in case none has enough. On a tie the earlier row stays
        // chosen.
        if (chosen < 0 || onHand > rows[chosen].value(QStringLiteral("quantity")).toInt())
            chosen = i;
    }
    // Without the check on quantity, a negative sale would raise the stock: the smaller of 8 and
    // -3 is -3, and taking that away leaves 11.
    if (chosen < 0 || quantity <= 0)
        return;
    const int onHand = rows[chosen].value(QStringLiteral("quantity")).toInt();
    // Limits the sale to what the row holds. A row at zero still gets its movement, with a
    // quantity of 0, where ship would add none.
    const int taken = std::min(onHand, quantity);
    setQuantity(chosen, onHand - taken);
    addMovement(QStringLiteral("OUT"), rows[chosen], taken, QStringLiteral("Counter sale"), reference, now());
}

// Looks through the history for the warehouse that the sale came out of, then raises the first
// matching row there and records an IN movement under the same reference.
void StockStore::restock(const QString &productId, const QString &variantId, int quantity, const QString &reference)
{
    if (quantity <= 0)
        return;
    QString warehouseId;
    // The loop runs to the end on purpose: movements are appended, so the last match is the latest
    // sale under this reference. An empty reference matches nothing and leaves the warehouse open.
    for (const QJsonObject &m : movements)
        if (!reference.isEmpty() && m.value(QStringLiteral("reference_id")).toString() == reference
            && m.value(QStringLiteral("transaction_type")).toString() == u"OUT"
            && m.value(QStringLiteral("product_id")).toString() == productId)
            warehouseId = m.value(QStringLiteral("warehouse_id")).toString();
    qsizetype chosen = -1;
    // The search stops at the first match. With no warehouse known, any row of the product and
    // variant will do; with one known, only a row there counts, and if there is none the refund
    // changes nothing.
    for (qsizetype i = 0; i < rows.size() && chosen < 0; ++i) {
        const QJsonObject &row = rows[i];
        if (row.value(QStringLiteral("product_id")).toString() == productId
            && row.value(QStringLiteral("variant_id")).toString() == variantId
            && (warehouseId.isEmpty() || row.value(QStringLiteral("warehouse_id")).toString() == warehouseId))
            chosen = i;
    }
    if (chosen < 0)
        return;
    setQuantity(chosen, rows[chosen].value(QStringLiteral("quantity")).toInt() + quantity);
    addMovement(QStringLiteral("IN"), rows[chosen], quantity, QStringLiteral("Refund"), reference, now());
}

// Only the reserved figure grows; the quantity stays until ship. With rows of 4 and 9, reserving 3
// picks the second, which then has quantity 9 and reserved 3. The caller has to keep the returned
// id, because release and ship find the row by it.
QString StockStore::reserve(const QString &productId, const QString &variantId, int quantity)
{
    qsizetype chosen = -1;
    // Rows are compared by quantity alone, without taking off what is already reserved, and a tie
    // goes to the earlier row.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject &row = rows[i];
        if (row.value(QStringLiteral("product_id")).toString() == productId
            && row.value(QStringLiteral("variant_id")).toString() == variantId
            && (chosen < 0 || row.value(QStringLiteral("quantity")).toInt() > rows[chosen].value(QStringLiteral("quantity")).toInt()))
            chosen = i;
    }
    if (chosen < 0 || quantity <= 0)
        return {};
    rows[chosen].insert(QStringLiteral("quantity_reserved"), rows[chosen].value(QStringLiteral("quantity_reserved")).toInt() + quantity);
    rows[chosen].insert(QStringLiteral("updated_at"), now());
    return rows[chosen].value(QStringLiteral("_id")).toString();
}

void StockStore::release(const QString &rowId, int quantity)
{
    const qsizetype i = rowIndexById(rowId);
    if (i < 0 || quantity <= 0)
        return;
    // Stops at zero, so giving back 5 when 2 are reserved leaves 0 and not -3.
    rows[i].insert(QStringLiteral("quantity_reserved"), std::max(0, rows[i].value(QStringLiteral("quantity_reserved")).toInt() - quantity));
    rows[i].insert(QStringLiteral("updated_at"), now());
}

// Ends a reservation and takes the goods off the shelf, so a line needs either release or ship,
// not both; calling both would lower the reserved figure twice. With quantity 4 and reserved 6,
// shipping 6 leaves both at 0 and records an OUT of 4.
void StockStore::ship(const QString &rowId, int quantity, const QString &reference)
{
    release(rowId, quantity);
    const qsizetype i = rowIndexById(rowId);
    if (i < 0 || quantity <= 0)
        return;
    const int onHand = rows[i].value(QStringLiteral("quantity")).toInt();
    // A count below zero is treated as nothing on hand, so the amount taken can't be negative and
    // raise the stock.
    const int taken = std::min(std::max(onHand, 0), quantity);
    // With nothing to take, the reservation is already gone but the quantity and the history stay
    // as they are.
    if (taken <= 0)
        return;
    setQuantity(i, onHand - taken);
    addMovement(QStringLiteral("OUT"), rows[i], taken, QStringLiteral("Online order %1").arg(reference), reference, now());
}

// Records a change without making it: the caller sets the row's quantity itself. The direction
// lies in the type, so sell, restock and ship all pass a positive or zero amount. The list stays
// newest last only if callers add movements in time order.
QJsonObject StockStore::addMovement(const QString &type, const QJsonObject &row, int quantity, const QString &remarks,
                                    const QString &reference, const QString &when)
{
    QJsonObject m{{QStringLiteral("_id"), newId("txn")},
                  {QStringLiteral("product_id"), row.value(QStringLiteral("product_id"))},
                  {QStringLiteral("warehouse_id"), row.value(QStringLiteral("warehouse_id"))},
                  {QStringLiteral("transaction_type"), type},
                  {QStringLiteral("quantity"), quantity},
                  {QStringLiteral("reference_id"), reference.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(reference)},
                  {QStringLiteral("remarks"), remarks.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(remarks)},
                  {QStringLiteral("performed_by_name"), QStringLiteral("Demo Seller")},
                  {QStringLiteral("created_at"), when},
                  {QStringLiteral("updated_at"), when}};
    // The variant keys are copied only when the row has them, so a movement of a plain product has
    // none, just like its row.
    if (row.contains(QStringLiteral("variant_id"))) {
        m.insert(QStringLiteral("variant_id"), row.value(QStringLiteral("variant_id")));
        m.insert(QStringLiteral("variant_sku"), row.value(QStringLiteral("variant_sku")));
    }
    movements.append(m);
    return m;
}

std::shared_ptr<StockStore> seededStockStore()
{
    auto store = std::make_shared<StockStore>();
    StockStore &s = *store;
    for (const WarehouseSeed &seed : kWarehouseSeeds) {
        // An empty handling text becomes an empty list, not a list holding an empty string.
        QJsonObject w{{QStringLiteral("_id"), QString::fromLatin1(seed.id)},
                      {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                      {QStringLiteral("code"), QString::fromLatin1(seed.code)},
                      {QStringLiteral("store_id"), kStockStoreId},
                      {QStringLiteral("location_id"), QStringLiteral("loc-riverside")},
                      {QStringLiteral("type"), QString::fromLatin1(seed.type)},
                      {QStringLiteral("capacity"), seed.capacity},
                      {QStringLiteral("capacity_unit"), QStringLiteral("cubic_meters")},
                      {QStringLiteral("capacity_used"), seed.capacityUsed},
                      {QStringLiteral("is_default"), seed.isDefault},
                      {QStringLiteral("status"), QString::fromLatin1(seed.status)},
                      {QStringLiteral("contact_name"), QString::fromUtf8(seed.contact)},
                      {QStringLiteral("phone"), QString::fromLatin1(seed.phone)},
                      {QStringLiteral("special_handling"),
                       seed.handling[0] ? QJsonArray{QString::fromLatin1(seed.handling)} : QJsonArray{}},
                      {QStringLiteral("operating_hours"),
                       QJsonArray{QJsonObject{{QStringLiteral("day"), QStringLiteral("monday")},
                                              {QStringLiteral("open"), QStringLiteral("07:30")},
                                              {QStringLiteral("close"), QStringLiteral("17:30")},
                                              {QStringLiteral("is_closed"), false}},
                                  QJsonObject{{QStringLiteral("day"), QStringLiteral("sunday")},
                                              {QStringLiteral("open"), QStringLiteral("00:00")},
                                              {QStringLiteral("close"), QStringLiteral("00:00")},
                                              {QStringLiteral("is_closed"), true}}}},
                      {QStringLiteral("created_at"), stockIsoAt(s.seededAt, 120 * 86400)},
                      {QStringLiteral("updated_at"), stockIsoAt(s.seededAt, 5 * 86400)}};
        s.warehouses.append(w);
        // The warehouse type alone decides on the chilled tree, so a new seed of type
        // "cold_storage" gets it without further changes.
        seedStockLocations(s, w.value(QStringLiteral("_id")).toString(), w.value(QStringLiteral("code")).toString(),
                           QString::fromLatin1(seed.type) == u"cold_storage");
    }

    // Every catalogue product (and each of its variants) in the main warehouse, at its
    // catalogue stock; the first dozen also on the shop floor.
    int n = 0;
    for (const QJsonValue &value : seededPosProducts()) {
        const QJsonObject p = value.toObject();
        const QString id = p.value(QStringLiteral("_id")).toString();
        const QJsonArray variants = p.value(QStringLiteral("variants")).toArray();
        // A product with variants gets one row per variant and none for itself, so its total
        // exists only as the sum that stockOnHand makes.
        if (variants.isEmpty()) {
            s.rows.append(stockRowSeed(s, id, QString(), QStringLiteral("wh-main"), p.value(QStringLiteral("stock_qty")).toInt(), 5));
        } else {
            for (const QJsonValue &v : variants)
                s.rows.append(stockRowSeed(s, id, v.toObject().value(QStringLiteral("_id")).toString(), QStringLiteral("wh-main"),
                                           v.toObject().value(QStringLiteral("stock_qty")).toInt(), 5));
        }
        // The nearly sold out stay so: none of them waits on the shop floor too.
        if (n < 12 && variants.isEmpty() && p.value(QStringLiteral("stock_qty")).toInt() >= 10)
            s.rows.append(stockRowSeed(s, id, QString(), QStringLiteral("wh-toul-kork"), 4 + (n * 7) % 20, 6));
        // Counts every product, also those that got no shop row, so the shop has at most twelve
        // rows, drawn from the first twelve products. Their quantities run from 4 to 23: product 0
        // gets 4, product 1 gets 11 and product 3 gets 5, so products 0 and 3 would start below
        // the reorder level of 6.
        ++n;
    }
    // Chilled goods, one batch close to its expiry, and a product still in draft.
    QJsonObject soy = stockRowSeed(s, QStringLiteral("p-soy-milk"), QString(), QStringLiteral("wh-cold"), 24, 10);
    soy.insert(QStringLiteral("batch_number"), QStringLiteral("SOY-2605-A"));
    // Counted from the seeding time, so the batch is ten days from expiry at every start instead
    // of going out of date.
    soy.insert(QStringLiteral("expiry_date"), s.seededAt.addDays(10).toString(Qt::ISODateWithMs));
    // Has to match the code that seedStockLocations builds for the first bin of COLD-01, as the
    // text is the only link between the two.
    soy.insert(QStringLiteral("bin_location"), QStringLiteral("COLD-01-Z1-A1-B1-S1-01"));
    s.rows.append(soy);
    QJsonObject ice = stockRowSeed(s, QStringLiteral("p-ice"), QString(), QStringLiteral("wh-cold"), 8, 8);
    ice.insert(QStringLiteral("batch_number"), QStringLiteral("ICE-2606"));
    ice.insert(QStringLiteral("expiry_date"), s.seededAt.addDays(75).toString(Qt::ISODateWithMs));
    s.rows.append(ice);
    // Goes in by its literal id; rowListing knows the same id and supplies the name, sku and draft
    // status.
    s.rows.append(stockRowSeed(s, QStringLiteral("p-draft-lotus-tea"), QString(), QStringLiteral("wh-main"), 12, 0));

    // About sixty movements over the last month, oldest first, of every kind.
    const char *types[] = {"IN", "OUT", "IN", "ADJUST", "OUT", "TRANSFER"};
    // Runs in step with the types above: both are read at i % 6, so an entry added to one needs
    // its partner in the other, and the 6 must change too.
    const char *remarks[] = {"Supplier delivery · ការដឹកជញ្ជូន", "Counter sale", "Restock from Sokha Trading",
                             "Cycle count", "Damaged in transit", "Moved to Toul Kork Shop"};
    for (int i = 0; i < 60; ++i) {
        // Steps of seven spread the history over products and warehouses, and the remainder keeps
        // the index in range. The rows added above by literal id mean the list is never empty
        // here, so the division is valid.
        const QJsonObject &row = s.rows[(i * 7) % s.rows.size()];
        // Movements lie twelve hours apart: the first is thirty days before seeding, the last
        // twelve hours before it.
        const QString when = stockIsoAt(s.seededAt, qint64(60 - i) * 12 * 3600);
        // Quantities run from 1 to 12, beginning 1, 6, 11, 4. These entries are history only: the
        // rows keep their seeded quantities, so adding up the movements does not give the stock.
        s.addMovement(QString::fromLatin1(types[i % 6]), row, 1 + (i * 5) % 12, QString::fromUtf8(remarks[i % 6]),
                      QStringLiteral("REF-%1").arg(1000 + i), when);
    }
    return store;
}

// Keeps one store per service, keyed by the service's address. Every route that asks with the same
// service gets the same store, so a sale in one shows in the others.
std::shared_ptr<StockStore> stockStoreOf(zv::testing::FakeService &service)
{
    static QHash<const QObject *, std::shared_ptr<StockStore>> stores;
    const QObject *key = &service;
    if (auto it = stores.constFind(key); it != stores.cend())
        return *it;
    auto store = seededStockStore();
    stores.insert(key, store);
    // Drops the entry when the service goes, or a new service at the same address would inherit
    // the old stock. Only the pointer's value is used as a key, which is fine this late in
    // destruction. A store still held elsewhere lives on until its last holder lets go.
    QObject::connect(&service, &QObject::destroyed, &service, [key] { stores.remove(key); });
    return store;
}

// Adds up the quantities over all warehouses, inactive ones included, and does not take off what
// is reserved. A product with 20 in the main warehouse and 4 in the shop gives 24; an unknown
// product gives 0.
int stockOnHand(const StockStore &store, const QString &productId, const QString &variantId)
{
    int sum = 0;
    for (const QJsonObject &row : store.rows) {
        if (row.value(QLatin1String("product_id")).toString() != productId)
            continue;
        const QString rowVariant = row.value(QLatin1String("variant_id")).toString();
        if (!variantId.isEmpty() && rowVariant != variantId)
            continue;
        sum += row.value(QLatin1String("quantity")).toInt();
    }
    return sum;
}

// Takes the product by value and returns the changed copy, so the catalogue's own figures stay as
// seeded while the answer follows the store.
QJsonObject withPosStock(const StockStore &store, QJsonObject product)
{
    const QString id = product.value(QLatin1String("_id")).toString();
    QJsonArray variants = product.value(QLatin1String("variants")).toArray();
    for (qsizetype i = 0; i < variants.size(); ++i) {
        QJsonObject variant = variants.at(i).toObject();
        variant.insert(QStringLiteral("stock_qty"), stockOnHand(store, id, variant.value(QLatin1String("_id")).toString()));
        // The variant is a copy, so it has to be written back into the array, and the array into
        // the product below, for the new stock to show.
        variants[i] = variant;
    }
    if (!variants.isEmpty())
        product.insert(QStringLiteral("variants"), variants);
    // With no variant given this covers every row of the product: variants with 5 and 3 give a
    // product total of 8.
    product.insert(QStringLiteral("stock_qty"), stockOnHand(store, id));
    // The selling screen's tiles show the catalogue's thumbnail.
    if (const QString cover = seededPosCover(id); !cover.isEmpty() && !product.contains(QLatin1String("thumbnail_url")))
        product.insert(QStringLiteral("thumbnail_url"), cover);
    return product;
}

// Gives one entry per stock row, so a product in two warehouses lists two. A product without rows
// keeps the "inventories" it came with.
QJsonObject withCatalogueStock(const StockStore &store, QJsonObject product)
{
    const QString id = product.value(QLatin1String("_id")).toString();
    QJsonArray inventories;
    for (const QJsonObject &row : store.rows) {
        if (row.value(QLatin1String("product_id")).toString() != id)
            continue;
        const QString warehouseId = row.value(QLatin1String("warehouse_id")).toString();
        QString warehouseName;
        // An unknown warehouse still gives an entry, with its id and an empty name, so no stock
        // disappears from the list.
        if (const qsizetype w = store.warehouseIndex(warehouseId); w >= 0)
            warehouseName = store.warehouses.at(w).value(QLatin1String("name")).toString();
        QJsonObject entry{{QStringLiteral("_id"), row.value(QLatin1String("_id"))},
                          {QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("_id"), warehouseId}, {QStringLiteral("name"), warehouseName}}},
                          {QStringLiteral("quantity"), row.value(QLatin1String("quantity")).toInt()},
                          {QStringLiteral("quantity_reserved"), row.value(QLatin1String("quantity_reserved")).toInt()}};
        // The key is present only for variant rows, so a reader can tell a variant's stock from
        // that of a plain product.
        if (row.contains(QLatin1String("variant_id")))
            entry.insert(QStringLiteral("variant_id"), row.value(QLatin1String("variant_id")));
        inventories.append(entry);
    }
    // The service lists a product's stock, none as an empty list.
    if (!inventories.isEmpty() || !product.contains(QLatin1String("inventories")))
        product.insert(QStringLiteral("inventories"), inventories);
    return product;
}

} // namespace zv::standin

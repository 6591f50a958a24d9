#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zv::standin {

struct StockStore;

// The seeded catalogue, the moderation queue's listings and the product routes' store, shared by
// the files of the products area.
namespace products_area {

using zv::testing::FakeChunk;
using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

inline const QString kStoreId = QStringLiteral("65a000000000000000000001");

QString objectId(int kind, int n);
QString slugOf(const QString &latin);
// Options are kept under lower-cased names, as the service does; a later name that lower-cases
// alike replaces the earlier value.
QJsonValue standInLowerCasedOptions(const QJsonValue &attributes);
QJsonObject catalogueProduct(const QString &id, const QString &name, const QString &slug, const QString &sku,
                             const QString &barcode, double price, const QString &category);
// The primary category as an embedded record, with its icon where the seed draws one.
void embedDetailCategory(QJsonObject &p);
// A 240 px picture of a product: a colour per product and picture, with its number.
QByteArray detailPicturePng(const QString &path);
// The mean colour of an encoded picture; none when it is no picture.
std::optional<QColor> meanColourOf(const QByteArray &bytes);
// Only the fields a projection names, with the id.
QJsonObject detailProjected(const QJsonObject &p, const QStringList &fields);
// The catalogue: the shared point-of-sale products first, then this area's own.
QList<QJsonObject> seededCatalogue();
// The other stores' listings, in every status of the moderation queue.
QList<QJsonObject> marketplaceListings();
bool isMarketplaceListing(const QJsonObject &p);
QJsonObject listingStore(const QString &storeId);

struct Upload {
    QString productId;
    QString variantId;
    QString fileName;
    QString purpose;
    QString contentType;
    qint64 totalSize = 0;
    qint64 totalChunks = 0;
    qint64 nextChunk = 0;
    QByteArray bytes;
};

struct Job {
    QDateTime started;
    QString fileName;
};

struct ProductStore {
    QList<QJsonObject> products = seededCatalogue() + marketplaceListings();
    QMap<QString, QString> draftsByDevice; // by user, store and device
    QMap<QString, Upload> uploads;
    QMap<QString, std::pair<QByteArray, QByteArray>> media; // completed uploads: bytes, type
    QMap<QString, Job> jobs;
    int counter = 0;

    QString newId(int kind) { return objectId(kind, 900000 + ++counter); }
    qsizetype indexOf(const QString &id) const
    {
        for (qsizetype i = 0; i < products.size(); ++i)
            if (products[i].value(QStringLiteral("_id")).toString() == id)
                return i;
        return -1;
    }
};

QString segmentAt(const FakeRequest &r, int index);
FakeResponse notFound(const QString &what);
// The refusal of a SKU or barcode that another product of the store (or one of its variants)
// already carries, or that two of the sent variants share; none when every code is free. `owner`
// is the product saved, `variantId` the variant saved on its own.
std::optional<FakeResponse> codeClash(const ProductStore &store, const QString &owner, const QJsonObject &sent,
                                      const QString &variantId = {});
// Whether a list search finds the product: a piece of its name, or one of its or its variants' codes whole.
bool searchFinds(const QJsonObject &product, const QString &search);
// The list and detail queries: search, filters, sort and paging.
FakeResponse listProducts(const ProductStore &store, const FakeRequest &r);
// The cover a save names ("image": an id or an address of one of its photos), else the first photo:
// flagged in the records, and its address as the main image and the list thumbnail.
void applyCover(QJsonObject &product, const QJsonValue &named);
// A variant's opening stock: a row in the default warehouse with an IN movement, as the service
// books the stock a product is created with.
void placeOpeningStock(StockStore &stock, const QString &productId, const QJsonObject &variant);
// A null in a save clears the value: the key is dropped, in "dimensions" too, and a cleared
// brand takes its embedded record with it.
void merge(QJsonObject &into, const QJsonObject &changes);
// The brand record of the product's "brand_id", as the service embeds it (dropped when unknown).
void embedBrand(zv::testing::FakeService &service, QJsonObject &product);
// The variants a save sends, each kept with the id, options and stock the product's own variant
// of the same id or SKU already has; a variant new to the product gets an id of its own.
QJsonArray variantsKept(ProductStore &store, const QJsonArray &stored, const QJsonArray &sent);
// The stages an analysis passes through, one event each, as the stream and the polls tell them.
QList<QJsonObject> analysisStages(const QString &fileName);

} // namespace products_area

} // namespace zv::standin

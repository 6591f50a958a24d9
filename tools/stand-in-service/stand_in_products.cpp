/*
 * Plays the seller's and the administrator's product routes against one in-memory ProductStore
 * that the handlers share. A product usually starts as a draft, gains variants and uploaded
 * pictures under its id, and becomes a real product when it is posted to its own path. Stock lives
 * apart in the service's stock store: reads lay it over copies of the products, and variants place
 * their opening stock there once the product is no longer an open draft. Uploads and analysis jobs
 * are entries in the same store, found again by the id handed out at their start. Routes are
 * registered from general to specific, because a later match wins.
 */
#include "stand_in_products.h"

#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "stand_in_stock.h"
#include "stand_in_store_admin.h"

#include "support/fake_service.h"

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zv::standin::products_area {

namespace {

// Shared by the event stream, as the delay before each stage, and by the poll, as the divisor of
// the elapsed time. Both have to use the same value to tell the same story.
constexpr int kStageMs = 700;

// Builds one store and registers the handlers over it. The lambdas hold the store by shared
// pointer, so it lives as long as they do, but some hold the service by reference, so the service
// must outlive them. Each call makes a fresh store, so two services do not see each other's
// products.
void installProductRoutes(zv::testing::FakeService &service)
{
    auto store = std::make_shared<ProductStore>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), patch = QStringLiteral("PATCH"),
                  del = QStringLiteral("DELETE");

    // Generic routes first: later, more specific ones win.
    service.onHandler(post, QStringLiteral("products/*"), [store, &service](const FakeRequest &r) {
        // Segments count from 0, so in "products/<id>" the id is segment 1. The index is looked up
        // anew in each request, because adding a draft at the front or deleting a product shifts
        // the positions.
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Draft"));
        // Checked before anything is changed, so a refused request leaves the product as it was.
        if (auto refused = codeClash(*store, segmentAt(r, 1), r.jsonObject()))
            return *refused;
        // The work is done on a copy that is stored back near the end. The 422 below can then
        // return without leaving a half-edited product behind.
        QJsonObject product = store->products[i];
        // Both marks are read before the merge, since the body may overwrite them. They differ in
        // use: the status decides whether a name is demanded, and "is_draft" decides whether
        // opening stock is still to be placed.
        const bool wasDraft = product.value(QStringLiteral("status")).toString() == u"draft";
        const bool wasOpenDraft = product.value(QStringLiteral("is_draft")).toBool();
        merge(product, r.jsonObject());
        embedBrand(service, product);
        // The photos named are the product's, in order; "image" names the cover, else the first is.
        if (r.jsonObject().value(QLatin1String("images")).isArray())
            applyCover(product, r.jsonObject().value(QLatin1String("image")));
        // The old variants are taken from the stored product, not from the copy, which has already
        // been through the merge with the request's fields.
        if (r.jsonObject().value(QLatin1String("variants")).isArray())
            product.insert(QStringLiteral("variants"),
                           variantsKept(*store, store->products[i].value(QLatin1String("variants")).toArray(),
                                        r.jsonObject().value(QLatin1String("variants")).toArray()));
        // Only a product that was a draft must have a name here, and a name of blanks counts as
        // none. Drafts themselves may be nameless, as they are created with an empty one.
        if (wasDraft && product.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Validation failed: name is required"));
        // Posting a draft without naming another status makes it active. A status sent in the
        // body, other than "draft", is kept.
        if (product.value(QStringLiteral("status")).toString() == u"draft")
            product.insert(QStringLiteral("status"), QStringLiteral("active"));
        product.insert(QStringLiteral("is_draft"), false);
        // Opening stock is placed on the first posting only. After that "is_draft" is false in the
        // store, so posting the product again does not place the stock a second time.
        if (wasOpenDraft) {
            const auto stock = stockStoreOf(service);
            for (const QJsonValue &variant : product.value(QStringLiteral("variants")).toArray())
                placeOpeningStock(*stock, product.value(QStringLiteral("_id")).toString(), variant.toObject());
        }
        // From here on the change is visible to other requests.
        store->products[i] = product;
        // Forgets which device had this draft open, so that the device's next request for a draft
        // starts a new one instead of getting the finished product back. The map is keyed by user,
        // store and device, hence the search by value.
        store->draftsByDevice.removeIf([&](const auto &it) { return it.value() == product.value(QStringLiteral("_id")).toString(); });
        return FakeResponse::ok(product);
    });
    // Edits a product in place. Unlike the POST above it neither demands a name nor touches the
    // draft marks or the stock by itself.
    service.onHandler(patch, QStringLiteral("products/*"), [store, &service](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        if (auto refused = codeClash(*store, segmentAt(r, 1), r.jsonObject()))
            return *refused;
        // Writes straight into the stored product, so the clash check has to stay above it.
        merge(store->products[i], r.jsonObject());
        embedBrand(service, store->products[i]);
        // Here a changed "image" alone is enough to choose the cover again, without the list of
        // images being sent.
        if (r.jsonObject().value(QLatin1String("images")).isArray() || r.jsonObject().value(QLatin1String("image")).isString())
            applyCover(store->products[i], r.jsonObject().value(QLatin1String("image")));
        return FakeResponse::ok(store->products[i]);
    });
    service.onHandler(del, QStringLiteral("products/*"), [store](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        // takeAt removes the product and hands it back, which lets the answer name its id after it
        // is gone.
        const QString id = store->products.takeAt(i).value(QStringLiteral("_id")).toString();
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
    });
    service.onHandler(patch, QStringLiteral("products/*/status"), [store](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        store->products[i].insert(QStringLiteral("status"), r.jsonObject().value(QStringLiteral("status")));
        return FakeResponse::ok(store->products[i]);
    });
    // The stock of a listed or detailed product is that of the stock routes' rows.
    service.onHandler(get, QStringLiteral("products"), [store, &service](const FakeRequest &r) {
        // Filtering and paging happen in listProducts; this handler just adds stock to the rows
        // that came back, so the work is limited to one page.
        FakeResponse response = listProducts(*store, r);
        QJsonObject body = response.json.toObject();
        if (!body.value(QLatin1String("data")).isArray())
            return response;
        // Every listed product carries its stock rows, as its detail does, unless the projection leaves them out.
        const QStringList projection = r.queryValue(QStringLiteral("projection")).split(u',', Qt::SkipEmptyParts);
        // "projection" is a comma-separated list of fields. With "name,price" the rows go out as
        // they are; with "name,inventories" or no projection at all they get their stock.
        if (!projection.isEmpty() && !projection.contains(QStringLiteral("inventories")))
            return response;
        const auto stock = stockStoreOf(service);
        QJsonArray data = body.value(QLatin1String("data")).toArray();
        // The rows are replaced in the response's array. The store's products keep no stock rows
        // from this.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = withCatalogueStock(*stock, data.at(i).toObject());
        body.insert(QStringLiteral("data"), data);
        response.json = body;
        return response;
    });
    // The seeded pictures, drawn once each.
    auto pictures = std::make_shared<QMap<QString, QByteArray>>();
    // Collects the picture paths with empty bytes as a sign that they are not drawn yet. A path
    // used by several products becomes one entry, because the map's keys are unique.
    for (const QJsonObject &p : store->products)
        for (const QJsonValue &image : p.value(QStringLiteral("images")).toArray()) {
            const QString path = image.toObject().value(QStringLiteral("url")).toString();
            if (path.startsWith(QLatin1String("/media/")))
                pictures->insert(path, QByteArray());
        }
    // The logos of the administrators' stores are served by the same mechanism as the product
    // pictures.
    for (const QString &logo : standInAdminStoreLogoPaths())
        pictures->insert(logo, QByteArray());
    // Thumbnails of the list and the stock rows: any picture under the products' path, drawn on first use.
    service.onHandler(get, QStringLiteral("/media/products/**"), [pictures](const FakeRequest &r) {
        if (!r.path.endsWith(QLatin1String(".png")))
            return FakeResponse::failure(404, QStringLiteral("Not found"));
        // Indexing the map creates an empty entry for a path not seen before. The reference then
        // stores the drawn bytes in the map, so the next request for the same path reuses them.
        QByteArray &bytes = (*pictures)[r.path];
        if (bytes.isEmpty())
            bytes = detailPicturePng(r.path);
        FakeResponse answer;
        answer.raw = bytes;
        // A picture is sent as raw bytes, so the JSON part is set to Undefined, meaning no value
        // at all, as opposed to a JSON null.
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = "image/png";
        return answer;
    });
    // Gives each collected path a handler of its own. The path is copied into the lambda because
    // the iterator is gone by the time a request comes.
    for (auto it = pictures->begin(); it != pictures->end(); ++it) {
        const QString path = it.key();
        service.onHandler(get, path, [pictures, path](const FakeRequest &) {
            QByteArray &bytes = (*pictures)[path];
            if (bytes.isEmpty())
                bytes = detailPicturePng(path);
            FakeResponse answer;
            answer.raw = bytes;
            answer.json = QJsonValue(QJsonValue::Undefined);
            answer.contentType = "image/png";
            return answer;
        });
    }
    // Finds a product by "id" or by "barcode", the latter also among its variants. Stock and
    // category are added to a copy.
    service.onHandler(get, QStringLiteral("products/detail"), [store, &service](const FakeRequest &r) {
        const QString id = r.queryValue(QStringLiteral("id")), barcode = r.queryValue(QStringLiteral("barcode"));
        const auto stock = stockStoreOf(service);
        for (const QJsonObject &stored : store->products) {
            QJsonObject p = withCatalogueStock(*stock, stored);
            embedDetailCategory(p);
            // An empty parameter is never compared. Otherwise a request with just an id would
            // match the first product that has no barcode, since a missing field reads as empty
            // text.
            if ((!id.isEmpty() && p.value(QStringLiteral("_id")).toString() == id)
                || (!barcode.isEmpty() && p.value(QStringLiteral("barcode")).toString() == barcode))
                return FakeResponse::ok(p);
            if (barcode.isEmpty())
                continue;
            // A variant's barcode answers the whole product, without marking which variant was
            // meant.
            for (const QJsonValue &v : p.value(QStringLiteral("variants")).toArray())
                if (v.toObject().value(QStringLiteral("barcode")).toString() == barcode)
                    return FakeResponse::ok(p);
        }
        return notFound(QStringLiteral("Product"));
    });
    // Ranks the products with pictures by how near each picture's mean colour is to the upload's.
    service.onHandler(post, QStringLiteral("products/search-by-image"), [store](const FakeRequest &r) {
        // These defaults hold when a part is missing. A part that is present but not a number
        // reads as 0 and is raised to 1, for the page as well as the page size.
        QString category;
        int pageSize = 20;
        int page = 1;
        std::optional<QColor> wanted;
        // The form's fields are told apart by name, and any other part that carries a file name is
        // taken as the picture, whatever it is called.
        for (const auto &part : r.parts) {
            if (part.name == u"category_id")
                category = QString::fromUtf8(part.data);
            else if (part.name == u"page_size")
                pageSize = std::clamp(QString::fromUtf8(part.data).toInt(), 1, 50);
            else if (part.name == u"page")
                page = std::max(1, QString::fromUtf8(part.data).toInt());
            else if (!part.fileName.isEmpty())
                wanted = meanColourOf(part.data);
        }
        QList<std::pair<double, QJsonObject>> ranked;
        for (const QJsonObject &p : std::as_const(store->products)) {
            if (!category.isEmpty() && p.value(QStringLiteral("primary_category_id")).toString() != category)
                continue;
            const QString picture = p.value(QStringLiteral("image")).toString();
            if (picture.isEmpty())
                continue;
            // The product's picture is drawn afresh for the comparison, with grey standing in when
            // no mean colour can be had from it.
            const QColor own = meanColourOf(detailPicturePng(picture)).value_or(QColor(Qt::gray));
            // Without a readable upload the product is compared with itself. The distance is then
            // 0 and the score 1 for each product, so the result is the store's own order.
            const QColor near = wanted.value_or(own);
            // The straight-line distance between two colours in red, green and blue. Its largest
            // value, black against white, is the root of 3 × 255², about 441.7, so dividing by
            // that brings the score between 0 and 1. Colours that differ by 100 in red alone score
            // 1 - 100 / 441.7, sent as 0.774.
            const double distance = std::hypot(own.red() - near.red(), own.green() - near.green(), own.blue() - near.blue());
            ranked.append({1.0 - distance / 441.7, p});
        }
        // Best score first. The sort is stable, so products with equal scores keep their order and
        // do not move between pages.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QJsonArray hits;
        // The picture index knows no stock: its hits carry none.
        for (qsizetype i = qsizetype(page - 1) * pageSize; i < ranked.size() && i < qsizetype(page) * pageSize; ++i) {
            // Removed from the ranked copy, not from the stored product.
            ranked[i].second.remove(QStringLiteral("inventories"));
            hits.append(QJsonObject{{QStringLiteral("product"), ranked[i].second},
                                    {QStringLiteral("score"), std::round(ranked[i].first * 1000.0) / 1000.0}});
        }
        return FakeResponse::ok(hits);
    });
    service.onHandler(post, QStringLiteral("products/draft"), [store](const FakeRequest &r) {
        const QString device = r.jsonObject().value(QStringLiteral("device_id")).toString();
        // One open draft per user, store and device.
        const QJsonObject user = signedInUser(r);
        const QString key = user.value(QStringLiteral("_id")).toString() + u'|'
                            + user.value(QStringLiteral("store_id")).toString() + u'|' + device;
        const QString open = store->draftsByDevice.value(key);
        // The remembered id is checked against the store because deleting a product does not clear
        // it from this map. A draft that is gone leads to a new one.
        if (!device.isEmpty() && store->indexOf(open) >= 0)
            return FakeResponse::ok(store->products[store->indexOf(open)]);
        const QString id = store->newId(3);
        // Starts from the catalogue's template with blank texts and then corrects what a draft
        // must not have. The barcode is removed altogether, so the draft has no such field rather
        // than an empty one.
        QJsonObject draft = catalogueProduct(id, QString(), QString(), QString(), QString(), 0, QStringLiteral("c-food"));
        draft.insert(QStringLiteral("status"), QStringLiteral("draft"));
        draft.remove(QStringLiteral("barcode"));
        draft.insert(QStringLiteral("is_draft"), true);
        // A new product is the signed-in seller's and nobody has rated it yet.
        draft.insert(QStringLiteral("store_id"), signedInStoreId(r, kStoreId));
        draft.remove(QStringLiteral("rating_avg"));
        draft.remove(QStringLiteral("rating_count"));
        // New drafts go to the front of the list, which moves the other products up by one index.
        store->products.prepend(draft);
        // A request without a device still gets a draft, but it is not remembered, so each such
        // request makes another.
        if (!device.isEmpty())
            store->draftsByDevice.insert(key, id);
        return FakeResponse::ok(draft);
    });

    // Variants.
    service.onHandler(post, QStringLiteral("products/*/variants"), [store, &service](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        const QJsonObject body = r.jsonObject();
        // The variant has no id yet, so "new" is passed where a change to an existing variant
        // passes its id.
        if (auto refused = codeClash(*store, segmentAt(r, 1), body, QStringLiteral("new")))
            return *refused;
        // Price and stock are read as text and kept as numbers: "12.50" is stored as 12.5, and
        // text that is not a number as 0. The request calls the choices "attributes" while the
        // stored variant calls them "options".
        QJsonObject variant{{QStringLiteral("_id"), store->newId(2)},
                            {QStringLiteral("sku"), body.value(QStringLiteral("sku")).toString(QStringLiteral("SKU-V%1").arg(store->counter))},
                            {QStringLiteral("price"), body.value(QStringLiteral("price")).toString().toDouble()},
                            {QStringLiteral("stock_quantity"), body.value(QStringLiteral("stock")).toString().toDouble()},
                            {QStringLiteral("options"), standInLowerCasedOptions(body.value(QStringLiteral("attributes")))},
                            {QStringLiteral("is_active"), true}};
        if (body.contains(QStringLiteral("barcode")))
            variant.insert(QStringLiteral("barcode"), body.value(QStringLiteral("barcode")));
        // toArray returns a copy, so the longer list has to be inserted back into the product.
        QJsonArray variants = store->products[i].value(QStringLiteral("variants")).toArray();
        variants.append(variant);
        store->products[i].insert(QStringLiteral("variants"), variants);
        store->products[i].insert(QStringLiteral("has_variants"), true);
        // A draft's variants get their stock when the draft becomes a product.
        if (!store->products[i].value(QStringLiteral("is_draft")).toBool())
            placeOpeningStock(*stockStoreOf(service), store->products[i].value(QStringLiteral("_id")).toString(), variant);
        return FakeResponse::ok(variant);
    });
    // Serves both PATCH and DELETE, which find the variant in the same way. The product's id is
    // segment 1 and the variant's is segment 3 of "products/<id>/variants/<id>".
    auto changeVariant = [store](const FakeRequest &r, bool remove) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        const QString variantId = segmentAt(r, 3);
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        QJsonArray variants = store->products[i].value(QStringLiteral("variants")).toArray();
        for (qsizetype v = 0; v < variants.size(); ++v) {
            QJsonObject variant = variants[v].toObject();
            if (variant.value(QStringLiteral("_id")).toString() != variantId)
                continue;
            // Removing inside the loop is fine because the function returns right after; going on
            // would skip the entry that moved into the gap.
            if (remove) {
                variants.removeAt(v);
                store->products[i].insert(QStringLiteral("variants"), variants);
                return FakeResponse::ok(QJsonObject{{QStringLiteral("variant_id"), variantId}});
            }
            const QJsonObject body = r.jsonObject();
            if (auto refused = codeClash(*store, segmentAt(r, 1), body, variantId))
                return *refused;
            // Only the fields sent are changed. "attributes" is stored as "options", the two
            // prices are turned from text into numbers, and other fields are stored under their
            // own name as they came.
            for (auto it = body.begin(); it != body.end(); ++it) {
                if (it.key() == u"attributes")
                    variant.insert(QStringLiteral("options"), standInLowerCasedOptions(it.value()));
                else if (it.key() == u"price" || it.key() == u"coin_price")
                    variant.insert(it.key(), it.value().toString().toDouble());
                else
                    variant.insert(it.key(), it.value());
            }
            // The variant and the list are both copies, so the change is written back in two
            // steps: into the list, then into the product.
            variants[v] = variant;
            store->products[i].insert(QStringLiteral("variants"), variants);
            return FakeResponse::ok(variant);
        }
        return notFound(QStringLiteral("Variant"));
    };
    service.onHandler(patch, QStringLiteral("products/*/variants/*"), [changeVariant](const FakeRequest &r) { return changeVariant(r, false); });
    service.onHandler(del, QStringLiteral("products/*/variants/*"), [changeVariant](const FakeRequest &r) { return changeVariant(r, true); });

    // Chunked uploads, assembled per upload id; chunks must come in order.
    auto init = [store](const FakeRequest &r, bool variant) {
        if (store->indexOf(segmentAt(r, 1)) < 0)
            return notFound(QStringLiteral("Product"));
        const QJsonObject body = r.jsonObject();
        // Records what the client announces. The product and variant ids are kept with the upload,
        // so the later steps rely on the upload's id and not on the ids in their own paths.
        Upload upload;
        upload.productId = segmentAt(r, 1);
        upload.variantId = variant ? segmentAt(r, 3) : QString();
        upload.fileName = body.value(QStringLiteral("filename")).toString();
        upload.purpose = body.value(QStringLiteral("purpose")).toString();
        upload.contentType = body.value(QStringLiteral("contentType")).toString();
        upload.totalSize = body.value(QStringLiteral("totalSize")).toInteger();
        upload.totalChunks = body.value(QStringLiteral("totalChunks")).toInteger();
        // At least one chunk is needed, and the size may reach 2147483648 bytes, that is 2 to the
        // power of 31, but not exceed it. The shift is done on a qint64 because it would overflow
        // a 32-bit int.
        if (upload.totalChunks < 1 || upload.totalSize < 0 || upload.totalSize > (qint64(1) << 31))
            return FakeResponse::failure(422, QStringLiteral("Invalid upload size"));
        // The counter is shared with the analysis jobs below, so the numbers of the uploads need
        // not follow one another.
        const QString id = QStringLiteral("upl-%1").arg(++store->counter);
        store->uploads.insert(id, upload);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("uploadId"), id}});
    };
    // Appends one chunk to its upload. The form's parts may come in any order, so they are all
    // gathered before the upload is looked up.
    auto chunk = [store, &service](const FakeRequest &r) {
        // The fake records every request; a long video's chunks would stay in memory twice.
        service.clearRequests();
        QString id;
        qint64 index = -1;
        QByteArray bytes;
        for (const auto &part : r.parts) {
            if (part.name == u"uploadId")
                id = QString::fromUtf8(part.data);
            else if (part.name == u"chunkIndex")
                index = QString::fromUtf8(part.data).toLongLong();
            else if (part.name == u"chunk")
                bytes = part.data;
        }
        auto it = store->uploads.find(id);
        if (it == store->uploads.end())
            return notFound(QStringLiteral("Upload"));
        // A client that missed the answer may send its last chunk again. With nextChunk at 3,
        // index 2 is acknowledged once more and its bytes are not added a second time.
        if (index == it->nextChunk - 1)
            return FakeResponse::ok(QJsonObject{{QStringLiteral("received"), index}}); // a repeat of the last one
        // Refuses a gap, an older chunk, or bytes beyond the announced size. Nothing has been
        // appended yet, so the client can still send the right chunk.
        if (index != it->nextChunk || it->bytes.size() + bytes.size() > it->totalSize)
            return FakeResponse::failure(409, QStringLiteral("Unexpected chunk %1").arg(index));
        it->bytes += bytes;
        ++it->nextChunk;
        return FakeResponse::ok(QJsonObject{{QStringLiteral("received"), index}});
    };
    // Turns a finished upload into a served file and attaches it to its product or variant.
    auto complete = [store](const FakeRequest &r, bool variant) {
        const QString id = r.jsonObject().value(QStringLiteral("uploadId")).toString();
        auto it = store->uploads.find(id);
        if (it == store->uploads.end())
            return notFound(QStringLiteral("Upload"));
        // Both the number of chunks and the number of bytes must be as announced. A refusal leaves
        // the upload in place, so the missing chunks can still follow.
        if (it->nextChunk != it->totalChunks || it->bytes.size() != it->totalSize)
            return FakeResponse::failure(409, QStringLiteral("Upload is incomplete"));
        // Taking the upload out of the map frees its entry and makes a second completion of the
        // same id answer 404 instead of attaching the file twice.
        const Upload upload = store->uploads.take(id);
        const QString fileId = store->newId(4);
        const QString url = QStringLiteral("/media/uploads/%1/%2").arg(fileId, upload.fileName);
        store->media.insert(url, {upload.bytes, upload.contentType.toUtf8()});
        // The product is looked up again, since it may have been moved or deleted while the chunks
        // were arriving.
        const qsizetype i = store->indexOf(upload.productId);
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        // A reference into the store, so the inserts below take effect at once. It holds only as
        // long as no product is added or removed.
        QJsonObject &product = store->products[i];
        if (variant) {
            // The picture goes on its variant and among the product's images, so a reopened
            // product shows it.
            QJsonArray variants = product.value(QStringLiteral("variants")).toArray();
            for (qsizetype v = 0; v < variants.size(); ++v) {
                QJsonObject entry = variants[v].toObject();
                if (entry.value(QStringLiteral("_id")).toString() != upload.variantId)
                    continue;
                // Replaces the variant's former pictures with this one; the product's images below
                // are added to instead.
                entry.insert(QStringLiteral("image_ids"), QJsonArray{fileId});
                variants[v] = entry;
            }
            product.insert(QStringLiteral("variants"), variants);
            QJsonArray images = product.value(QStringLiteral("images")).toArray();
            images.append(QJsonObject{{QStringLiteral("image_id"), fileId}, {QStringLiteral("url"), url},
                                      {QStringLiteral("sort_order"), int(images.size())}, {QStringLiteral("is_cover"), false},
                                      {QStringLiteral("variant_ids"), QJsonArray{upload.variantId}}});
            product.insert(QStringLiteral("images"), images);
            return FakeResponse::ok(QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("_id"), fileId}, {QStringLiteral("url"), url}}}});
        }
        // A video replaces the product's former one and does not enter the images.
        if (upload.purpose == u"video") {
            product.insert(QStringLiteral("video_url"), url);
        } else {
            QJsonArray images = product.value(QStringLiteral("images")).toArray();
            // A true or false "is_cover" in the request decides; without one, the purpose
            // announced at the start of the upload does.
            const bool cover = r.jsonObject().value(QStringLiteral("is_cover")).toBool(upload.purpose == u"cover");
            // A product has one cover: a new one takes the mark from the others.
            if (cover) {
                for (qsizetype k = 0; k < images.size(); ++k) {
                    QJsonObject other = images[k].toObject();
                    other.insert(QStringLiteral("is_cover"), false);
                    images[k] = other;
                }
            }
            // Without a position in the request the picture goes last: with 3 images present it
            // gets sort_order 3, as the count starts from 0.
            images.append(QJsonObject{{QStringLiteral("image_id"), fileId}, {QStringLiteral("url"), url},
                                      {QStringLiteral("sort_order"), r.jsonObject().value(QStringLiteral("sort_order")).toInt(int(images.size()))},
                                      {QStringLiteral("is_cover"), cover}});
            product.insert(QStringLiteral("images"), images);
            if (cover)
                product.insert(QStringLiteral("thumbnail_url"), url);
        }
        // The answer names the product "draft" or "product" after its present status.
        const bool draft = product.value(QStringLiteral("status")).toString() == u"draft";
        return FakeResponse::ok(QJsonObject{{draft ? QStringLiteral("draft") : QStringLiteral("product"), product}});
    };
    service.onHandler(post, QStringLiteral("products/*/uploads/init"), [init](const FakeRequest &r) { return init(r, false); });
    service.onHandler(post, QStringLiteral("products/*/variants/*/uploads/init"), [init](const FakeRequest &r) { return init(r, true); });
    // One chunk handler serves both paths, as the upload already knows whether it belongs to a
    // variant.
    service.onHandler(post, QStringLiteral("products/*/uploads/chunk"), chunk);
    service.onHandler(post, QStringLiteral("products/*/variants/*/uploads/chunk"), chunk);
    service.onHandler(post, QStringLiteral("products/*/uploads/complete"), [complete](const FakeRequest &r) { return complete(r, false); });
    service.onHandler(post, QStringLiteral("products/*/variants/*/uploads/complete"), [complete](const FakeRequest &r) { return complete(r, true); });
    // Completed uploads are served where their URLs point.
    service.onHandler(get, QStringLiteral("/media/uploads/**"), [store](const FakeRequest &r) {
        // The files are stored under URLs with a leading slash, so one is added to a path that
        // lacks it before the lookup.
        const auto it = store->media.constFind(r.path.startsWith(u'/') ? r.path : u'/' + r.path);
        if (it == store->media.constEnd())
            return notFound(QStringLiteral("File"));
        FakeResponse answer;
        // A stored file is a pair: its bytes first, then the content type the client announced,
        // which may be empty.
        answer.raw = it->first;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = it->second.isEmpty() ? QByteArray("application/octet-stream") : it->second;
        return answer;
    });

    // The photo analysis: a job whose stages follow one another every kStageMs, told by the
    // event stream and by polls alike.
    service.onHandler(post, QStringLiteral("products/analyze"), [store](const FakeRequest &r) {
        if (r.parts.isEmpty() || r.parts.first().data.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("An image is required"));
        const QString id = QStringLiteral("job-%1").arg(++store->counter);
        // Only the start time and the file name are kept. No timer runs: a poll works out the
        // current stage from the time that has passed.
        store->jobs.insert(id, Job{QDateTime::currentDateTimeUtc(), r.parts.first().fileName});
        return FakeResponse::ok(QJsonObject{{QStringLiteral("job_id"), id}, {QStringLiteral("status"), QStringLiteral("queued")}});
    });
    service.onHandler(get, QStringLiteral("products/analyze/jobs/*/stream"), [store](const FakeRequest &r) {
        const auto it = store->jobs.constFind(segmentAt(r, 3));
        if (it == store->jobs.constEnd())
            return notFound(QStringLiteral("Job"));
        // In an event stream a line that begins with a colon is a comment, which clients ignore.
        // Sent without delay, it gives the client its first bytes before the first stage is due.
        QList<FakeChunk> chunks{{0, QByteArrayLiteral(": connected\n\n")}};
        // The blank line ends each event. The JSON is written compactly because a line break
        // inside it would cut the data line short. The stream tells the stages from the first one,
        // whatever the age of the job.
        for (const QJsonObject &stage : analysisStages(it->fileName))
            chunks << FakeChunk{kStageMs, "event: progress\ndata: " + QJsonDocument(stage).toJson(QJsonDocument::Compact) + "\n\n"};
        return FakeResponse::stream(chunks);
    });
    service.onHandler(get, QStringLiteral("products/analyze/jobs/*"), [store](const FakeRequest &r) {
        const auto it = store->jobs.constFind(segmentAt(r, 3));
        if (it == store->jobs.constEnd())
            return notFound(QStringLiteral("Job"));
        const QList<QJsonObject> stages = analysisStages(it->fileName);
        // Whole steps since the start: after 1500 ms it is 1500 / 700 = 2, the third stage. The
        // clamp keeps a finished job at its last stage, and a clock that was set back at the
        // first.
        const qint64 step = it->started.msecsTo(QDateTime::currentDateTimeUtc()) / kStageMs;
        return FakeResponse::ok(stages[qsizetype(std::clamp<qint64>(step, 0, stages.size() - 1))]);
    });

    // Marketplace moderation for administrators: the products put forward for listing, and
    // the actions that change their listing in the catalogue.
    service.onHandler(get, QStringLiteral("super-admin/products"), [store](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Forbidden"));
        // A missing or unreadable number reads as 0, which becomes 1 both for the page and for the
        // limit.
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
        const QString status = r.queryValue(QStringLiteral("ecommerce_status"));
        const QString storeId = r.queryValue(QStringLiteral("store_id"));
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        const QString barcode = r.queryValue(QStringLiteral("barcode")).trimmed();
        QList<QJsonObject> hits;
        for (const QJsonObject &p : std::as_const(store->products)) {
            // A product without this field was never put forward for the marketplace and stays out
            // of the list, whatever the filters.
            if (!p.contains(QStringLiteral("ecommerce_status")))
                continue;
            if (!status.isEmpty() && p.value(QStringLiteral("ecommerce_status")).toString() != status)
                continue;
            if (!storeId.isEmpty() && p.value(QStringLiteral("store_id")).toString() != storeId)
                continue;
            if (!q.isEmpty() && !p.value(QStringLiteral("name")).toString().contains(q, Qt::CaseInsensitive))
                continue;
            // One search field covers both codes: a product passes if either its barcode or its
            // SKU equals the text in full.
            if (!barcode.isEmpty() && p.value(QStringLiteral("barcode")).toString() != barcode
                && p.value(QStringLiteral("sku")).toString() != barcode)
                continue;
            QJsonObject listed = p;
            listed.insert(QStringLiteral("store"), listingStore(p.value(QStringLiteral("store_id")).toString()));
            if (!listed.contains(QStringLiteral("ecommerce_submission_at")))
                listed.insert(QStringLiteral("ecommerce_submission_at"), listed.value(QStringLiteral("created_at")));
            hits << listed;
        }
        QJsonArray data;
        for (qsizetype i = qsizetype(page - 1) * limit; i < hits.size() && i < qsizetype(page) * limit; ++i)
            data.append(hits[i]);
        FakeResponse response = FakeResponse::ok(data);
        // The paging block stands beside "data", so the finished answer is opened, extended and
        // put back. Its total counts the matches on all pages: 101 matches at 50 a page give 3
        // pages.
        QJsonObject body = response.json.toObject();
        body.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                        {QStringLiteral("limit"), limit},
                                                        {QStringLiteral("total"), int(hits.size())},
                                                        {QStringLiteral("total_pages"), int((hits.size() + limit - 1) / limit)}});
        response.json = body;
        return response;
    });
    // Registers one handler per action. The name is copied into each lambda, which uses it to tell
    // which action it serves.
    for (const char *action : {"approve", "reject", "suspend", "inactivate", "reactivate"}) {
        const QString name = QString::fromLatin1(action);
        service.onHandler(post, QStringLiteral("super-admin/products/*/") + name, [store, name](const FakeRequest &r) {
            if (!isAdministrator(r))
                return FakeResponse::failure(403, QStringLiteral("Forbidden"));
            const qsizetype i = store->indexOf(segmentAt(r, 2));
            if (i < 0)
                return notFound(QStringLiteral("Product"));
            QJsonObject &p = store->products[i];
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            const QString reason = r.jsonObject().value(QStringLiteral("reason")).toString().trimmed();
            // Checked before the product is touched. The reason was trimmed, so blanks alone do
            // not count.
            if ((name == u"reject" || name == u"suspend") && reason.isEmpty())
                return FakeResponse::failure(400, QStringLiteral("A reason is required"));
            // Both actions lead back to the public listing, and a reason left by an earlier
            // rejection is cleared so that it does not linger on a listed product.
            if (name == u"approve" || name == u"reactivate") {
                p.insert(QStringLiteral("ecommerce_status"), QStringLiteral("public"));
                p.insert(QStringLiteral("ecommerce_approved_at"), now);
                p.remove(QStringLiteral("ecommerce_rejection_reason"));
            } else if (name == u"reject") {
                p.insert(QStringLiteral("ecommerce_status"), QStringLiteral("rejected"));
                p.insert(QStringLiteral("ecommerce_rejected_at"), now);
                p.insert(QStringLiteral("ecommerce_rejection_reason"), reason);
            } else {
                // Reached by "suspend" and "inactivate", which end in the same status.
                p.insert(QStringLiteral("ecommerce_status"), QStringLiteral("suspended"));
            }
            return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), p.value(QStringLiteral("_id"))},
                                                {QStringLiteral("ecommerce_status"), p.value(QStringLiteral("ecommerce_status"))}});
        });
    }
}

// Ties the area's name to its installer; the installer has no other use here.
const RouteArea productsArea{"products", installProductRoutes};

} // namespace

} // namespace zv::standin::products_area

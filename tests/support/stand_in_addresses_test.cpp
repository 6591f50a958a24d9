#include "support/stand_in_http.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::testing {
namespace {

using StandInAddressesTest = StandInHttpTest;

// Judges by the text first and by the key only for a rooted path: "/x.png" counts under "logo_url"
// but not under "name", and a bare "x.png" counts under neither.
bool looksLikeAddress(const QString &key, const QString &text)
{
    // Paths without an origin are taken as well, so that an answer that left the origin out is
    // collected and then fails the checks, instead of going unnoticed.
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("/media/"))
        || text.startsWith(QLatin1String("media/")) || text.startsWith(QLatin1String("/pages/")))
        return true;
    // A relative path under a key that names a picture or a link.
    const QString k = key.toLower();
    // The key was lowered first, so "imageUrl" matches too. "icon" has to be the whole key, while
    // the other words may stand anywhere in it, or at its end for "url".
    const bool addressKey = k.endsWith(QLatin1String("url")) || k.contains(QLatin1String("image")) || k.contains(QLatin1String("logo"))
                            || k.contains(QLatin1String("avatar")) || k.contains(QLatin1String("thumbnail"))
                            || k.contains(QLatin1String("picture")) || k.contains(QLatin1String("banner")) || k == u"icon";
    return addressKey && text.startsWith(u'/');
}

// Every string of an answer that is an address, with where it was found.
void collectAddresses(const QJsonValue &value, const QString &where, const QString &key, QMap<QString, QString> &out)
{
    // Strings are judged, arrays and objects are walked further; numbers, booleans and null end
    // the walk.
    if (value.isString()) {
        // An address met again replaces the earlier place, so a failure message names the last
        // one.
        if (looksLikeAddress(key, value.toString()))
            out.insert(value.toString(), where);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Elements keep the key of their array, so a string in "images" is still judged as a
        // picture; its place then reads like "images[0]".
        for (qsizetype i = 0; i < array.size(); ++i)
            collectAddresses(array.at(i), where + u'[' + QString::number(i) + u']', key, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectAddresses(it.value(), where + u'.' + it.key(), it.key(), out);
    }
}

// Collects addresses from all the reads first and checks them afterwards, so a picture shared by
// several lists is fetched only once.
TEST_F(StandInAddressesTest, EverySeededAddressIsOnItsOwnOriginAndAnswersWithAPicture)
{
    struct Read {
        const char *path;
        bool admin;
    };
    const Read reads[] = {
        {"products?page=1&limit=100", false},
        {"pos/products?page=1&limit=100", false},
        {"inventory?page=1&limit=100", false},
        {"inventory/transactions?page=1&limit=50", false},
        {"store/reviews?page=1&limit=60", false},
        {"brands?page=1&limit=100", false},
        {"categories?page=1&limit=100", false},
        {"sale-orders?page=1&limit=50", false},
        {"notifications?page=1&limit=50", false},
        {"users?page=1&limit=50", false},
        {"stores/customers/top", false},
        {"stores/65a000000000000000000001", false},
        {"admin/banners?page=1&limit=50", true},
        {"super-admin/categories?page=1&limit=100", true},
        {"super-admin/stores?page=1&limit=100", true},
        {"super-admin/products?page=1&limit=100", true},
    };
    QMap<QString, QString> addresses;
    for (const Read &read : reads) {
        const QString path = QString::fromLatin1(read.path);
        const QJsonValue data = api(path, read.admin ? adminToken : sellerToken);
        collectAddresses(data, path, {}, addresses);
        // The prefix leaves out the counter's and the administrator's product lists, so one detail
        // is read, that of the first product in the seller's own list.
        if (path.startsWith(u"products?")) {
            const QString id = firstId(data);
            ASSERT_FALSE(id.isEmpty());
            collectAddresses(api(QStringLiteral("products/detail?id=") + id, sellerToken), QStringLiteral("products/detail"), {},
                             addresses);
        }
        if (path.startsWith(u"sale-orders?")) {
            const QString id = firstId(data);
            // An empty order list is tolerated here, while a product list without an id stops the
            // test above.
            if (!id.isEmpty())
                collectAddresses(api(QStringLiteral("sale-orders/") + id, sellerToken), QStringLiteral("sale-orders/id"), {},
                                 addresses);
        }
    }
    // With too few addresses the loops below would pass while checking next to nothing.
    ASSERT_GT(addresses.size(), 50) << "the seeded lists carry pictures";

    // Every picture and video the lists name is fetched.
    QStringList pictures;
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
        const QUrl url(it.key());
        // An address without an origin has an empty scheme and host, so it fails here together
        // with the place it came from.
        EXPECT_EQ(url.scheme(), u"http") << it.key().toStdString() << " at " << it.value().toStdString();
        EXPECT_EQ(url.host(), u"127.0.0.1") << it.key().toStdString() << " at " << it.value().toStdString();
        EXPECT_EQ(url.port(), int(service.port())) << it.key().toStdString() << " at " << it.value().toStdString();
        // Addresses outside the media folder, such as page links, are checked for their origin but
        // not fetched.
        if (url.path().startsWith(QLatin1String("/media/")))
            pictures.append(it.key());
    }
    // The total alone would hide a kind that lost all its pictures, so each folder has to occur at
    // least once.
    for (const char *kind : {"banners", "brands", "categories", "customers", "products", "reviews", "staff", "stores"})
        EXPECT_TRUE(std::any_of(pictures.cbegin(), pictures.cend(),
                                [&](const QString &a) { return a.contains(QStringLiteral("/media/%1/").arg(QLatin1String(kind))); }))
            << kind;
    for (const QString &address : std::as_const(pictures)) {
        const Fetched picture = fetch(QUrl(address), sellerToken);
        EXPECT_EQ(picture.status, 200) << address.toStdString();
        // Only an .mp4 ending stands for a video; everything else must be answered as an image.
        const QByteArray kind = address.endsWith(QLatin1String(".mp4")) ? "video/" : "image/";
        EXPECT_TRUE(picture.contentType.startsWith(kind)) << address.toStdString() << " " << picture.contentType.toStdString();
        // Status and type would also pass for a damaged file, so raster pictures are decoded. SVG
        // is left out, as QImage reads it only with an extra plugin.
        if (kind == "image/" && !picture.contentType.startsWith("image/svg"))
            EXPECT_FALSE(QImage::fromData(picture.body).isNull()) << address.toStdString();
    }
}

// An upload's completion names where the picture now is: absolute on the stand-in, and served.
TEST_F(StandInAddressesTest, ACompletedUploadAnswersAnAbsoluteAddressThatServesTheBytes)
{
    const QString id = firstId(api(QStringLiteral("products?page=1&limit=5"), sellerToken));
    ASSERT_FALSE(id.isEmpty());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        // The inner scope closes the buffer before the size of `png` is read below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // An upload runs in three steps, init, chunk and complete, joined by the upload id from this
    // answer. The whole PNG goes as one chunk, so the announced size is that of `png`.
    const QJsonObject init = api(QStringLiteral("products/%1/uploads/init").arg(id), sellerToken, "POST",
                                 QJsonObject{{QStringLiteral("filename"), QStringLiteral("red.png")},
                                             {QStringLiteral("contentType"), QStringLiteral("image/png")},
                                             {QStringLiteral("totalSize"), int(png.size())},
                                             {QStringLiteral("totalChunks"), 1},
                                             {QStringLiteral("purpose"), QStringLiteral("gallery")}})
                                 .toObject();
    const QString uploadId = init.value(QLatin1String("uploadId")).toString();
    ASSERT_FALSE(uploadId.isEmpty());

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto addPart = [multipart](const char *name, const QByteArray &data) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(data);
        multipart->append(part);
    };
    addPart("uploadId", uploadId.toUtf8());
    // Chunks count from 0, so the only one of the single announced chunk is number 0.
    addPart("chunkIndex", "0");
    addPart("chunk", png);
    QNetworkRequest chunkRequest(QUrl(service.baseUrl() + QStringLiteral("products/%1/uploads/chunk").arg(id)));
    chunkRequest.setRawHeader("Authorization", "Bearer " + sellerToken);
    QNetworkReply *chunk = network.post(chunkRequest, multipart);
    // The network code reads the multipart while it sends, so it must outlive the request; as a
    // child of the reply it is deleted along with it.
    multipart->setParent(chunk);
    ASSERT_TRUE(waitUntil([&] { return chunk->isFinished(); }));
    EXPECT_EQ(chunk->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    chunk->deleteLater();

    const QJsonValue done = api(QStringLiteral("products/%1/uploads/complete").arg(id), sellerToken, "POST",
                                QJsonObject{{QStringLiteral("uploadId"), uploadId}});
    QMap<QString, QString> addresses;
    collectAddresses(done, QStringLiteral("complete"), {}, addresses);
    QString uploaded;
    // Each address in the answer must be on the service's origin; the one that ends in the sent
    // file name is the upload itself.
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
        EXPECT_TRUE(it.key().startsWith(service.origin() + u'/')) << it.key().toStdString();
        if (it.key().endsWith(QLatin1String("/red.png")))
            uploaded = it.key();
    }
    ASSERT_FALSE(uploaded.isEmpty()) << QJsonDocument(done.toObject()).toJson().toStdString();
    const Fetched served = fetch(QUrl(uploaded), sellerToken);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, png);
}

// A shared upload (spin items, shipping photos) answers its addresses on the stand-in too.
TEST_F(StandInAddressesTest, ASharedUploadAnswersAbsoluteAddressesThatServeTheBytes)
{
    // The length of 16 takes in the 15 written characters and the literal's closing zero byte, so
    // the comparison below also covers a zero in the data.
    const QByteArray bytes("\x89PNG not really", 16);
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart directory;
    // This field chooses the folder: "spin" comes back as "/media/spin/" in the addresses checked
    // below.
    directory.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"directory\""));
    directory.setBody("spin");
    multipart->append(directory);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"file\"; filename=\"prize.png\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    file.setBody(bytes);
    multipart->append(file);
    QNetworkRequest request(QUrl(service.baseUrl() + QStringLiteral("upload/single")));
    request.setRawHeader("Authorization", "Bearer " + adminToken);
    QNetworkReply *reply = network.post(request, multipart);
    multipart->setParent(reply);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    // The request does not go through api(), so the `data` member of the answer is unwrapped here.
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("data")).toObject();
    reply->deleteLater();
    // Both addresses must serve the upload, not just the first.
    for (const char *key : {"url", "cdn_url"}) {
        const QString address = data.value(QLatin1String(key)).toString();
        EXPECT_TRUE(address.startsWith(service.origin() + QStringLiteral("/media/spin/"))) << key << " " << address.toStdString();
        const Fetched served = fetch(QUrl(address), adminToken);
        EXPECT_EQ(served.status, 200) << key;
        EXPECT_EQ(served.body, bytes) << key;
    }
}

} // namespace
} // namespace zv::testing

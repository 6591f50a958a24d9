// The marketplace banners the administrators manage: fourteen seeded banners over every
// placement, some still under the names the service used before, with pictures drawn here;
// uploads are kept and served back. Only the administrator may call these routes.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the seed table. Title and subtitle are read as UTF-8, while placement, platform, link
// type and link reference are read as Latin-1, so those must stay plain ASCII.
struct BannerSeed {
    const char *title;
    const char *subtitle;   // empty: none
    const char *placement;  // as stored, older names included
    const char *platform;   // empty: every platform
    const char *linkType;
    const char *linkRef;    // empty: none
    const char *from;       // colours of the drawn picture
    const char *to;
    // Also gives the impression count, clicks * 23 + 140: 1840 clicks make 42460 impressions, and
    // 0 clicks still make 140.
    int clicks;
    bool active;
    // Days counted from the day the store is seeded, negative for the past. As 0 means no start, a
    // start on that same day cannot be written here.
    int startsInDays;       // 0: no start
    int endsInDays;         // 0: no end
};

// A row's position is data too: it sets the id, the sort order, the created and updated times, and
// whether there is a thumbnail. A row inserted in the middle shifts all of these for the rows
// after it, so new rows fit best at the end.
const BannerSeed kBannerSeeds[] = {
    {"Khmer New Year · ចូលឆ្នាំខ្មែរ", "Up to 40% off across the marketplace", "homepage_hero", "", "url",
     "/pages/new-year", "#C62828", "#F9A825", 1840, true, -10, 20},
    {"Rainy season deals", "Umbrellas, boots and raincoats", "home_top", "android", "category", "67e000000000000000000011",
     "#1565C0", "#4FC3F7", 932, true, 0, 0},
    {"ផលិតផលខ្មែរ · Made in Cambodia", "", "homepage_grid", "ios", "store", "67c000000000000000000001", "#2E7D32",
     "#9CCC65", 411, true, 0, 0},
    {"Kampot pepper week", "Fresh from the farms of Kampot", "sidebar", "", "product", "67f000000000000000000021",
     "#4E342E", "#A1887F", 265, true, 0, 0},
    {"Free delivery in Phnom Penh · ដឹកជញ្ជូនឥតគិតថ្លៃ", "", "homepage_strip", "web", "url", "/pages/delivery",
     "#00695C", "#4DB6AC", 120, true, 0, 0},
    {"Flash sale: 12.12", "Midnight deals for two hours only", "category_top", "all", "flash_sale",
     "67f100000000000000000003", "#AD1457", "#F06292", 2210, true, -2, 5},
    {"ម្ហូបខ្មែរ · Khmer kitchen", "Rice, noodles and prahok", "category_deal_strip", "", "category",
     "67e000000000000000000014", "#E65100", "#FFB74D", 88, true, 0, 0},
    {"Back to school", "Bags, books and uniforms", "search_top", "mobile", "category", "67e000000000000000000019",
     "#283593", "#7986CB", 540, true, 0, 0},
    {"Angkor Lights LED sale", "", "product_detail_bottom", "", "store", "67c000000000000000000002", "#F9A825",
     "#FFF176", 76, true, 0, 0},
    {"Pchum Ben gifts · ភ្ជុំបិណ្ឌ", "Offerings and gift baskets", "checkout", "desktop", "product",
     "67f000000000000000000034", "#6A1B9A", "#BA68C8", 310, false, -120, -100},
    {"Water Festival · បុណ្យអុំទូក", "Boat race week specials", "home_middle", "", "url", "/pages/water-festival",
     "#0277BD", "#81D4FA", 0, true, 30, 33},
    {"Coffee lovers", "Bokor highland arabica", "product_top", "ios", "product", "67f000000000000000000041", "#5D4037",
     "#BCAAA4", 57, false, 0, 0},
    {"Seller of the month", "", "home_bottom", "", "store", "67c000000000000000000003", "#37474F", "#90A4AE", 12, true, 0,
     0},
    {"Silk from Takeo · សូត្រតាកែវ", "Handwoven scarves", "search_top", "web", "flash_sale", "67f100000000000000000007",
     "#880E4F", "#F48FB1", 199, true, -1, 60},
};

struct BannerPicture {
    QByteArray contentType;
    QByteArray bytes;
};

// The state behind the banner routes, shared by their handlers. A picture address is looked up in
// pictures first; drawers, under the same kind of key, fill in the seeded ones on demand.
struct BannerStore {
    // List order is the order of the GET answer; sort_order is stored but not used to sort here.
    QList<QJsonObject> banners;
    QMap<QString, BannerPicture> pictures; // "<id>/<name>"
    // The seeded pictures are drawn when first asked for, so that routes install quickly.
    QMap<QString, std::function<QByteArray()>> drawers;
    // One counter for both new banner ids and uploaded picture names, raised before use. The first
    // banner created with an image part gets the number 101 in its id, and its picture becomes
    // image-102.
    int nextId = 100;
};

// Paints a diagonal gradient, two pale circles and the caption, then encodes the result as PNG in
// memory. Positions are fractions of the size, so the wide picture and the thumbnail share one
// layout. Drawing text needs a running QGuiApplication.
QByteArray bannerDrawnPng(const QColor &from, const QColor &to, const QString &caption, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    // A new QImage holds uninitialised pixels, so this fill has to cover the whole rectangle
    // before anything else is drawn.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    // White at 40 of 255 opacity lets the gradient show through. Parts of the circles that fall
    // outside the image are simply cut off.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(size.width() * 0.82, size.height() * 0.3), size.height() * 0.55, size.height() * 0.55);
    p.drawEllipse(QPointF(size.width() * 0.95, size.height() * 0.9), size.height() * 0.3, size.height() * 0.3);
    QFont font;
    // Caption size follows the height but stays at 14 pixels or more: a height of 300 gives 42, a
    // height of 160 gives 22.
    font.setPixelSize(std::max(14, size.height() / 7));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // In the middle half: the console's cards crop a wide banner to their own shape.
    p.drawText(QRect(size.width() / 4, 0, size.width() / 2, size.height()), Qt::AlignCenter | Qt::TextWordWrap, caption);
    // Ends the painting before the image is read; the painter must not still be active on it when
    // it is saved.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which must therefore outlive it, and it has to be
    // open for writing before save() is called.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The Latin part of a title: the drawn captions carry no Khmer, which needs a font the
// stand-in may not have.
QString bannerCaption(const QString &title)
{
    // Titles may hold two languages split by " · ". "Khmer New Year · …" gives its first part; a
    // title without the separator comes back whole.
    const QString latin = title.section(QStringLiteral(" · "), 0, 0);
    bool khmer = false;
    // U+1780 to U+17FF is the Unicode Khmer block. One such character in the first part is enough
    // to take the second part instead, as with "… · Made in Cambodia". A Khmer title with no
    // second part would give an empty caption.
    for (const QChar c : latin)
        khmer = khmer || (c.unicode() >= 0x1780 && c.unicode() <= 0x17FF);
    return khmer ? title.section(QStringLiteral(" · "), 1, 1) : latin;
}

QString bannerTime(const QDateTime &t)
{
    // The Z in the format is plain text, not a conversion, so the time must be turned into UTC
    // first or the label would be false.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Turns the seed table into stored banners and registers a drawer for each picture, without
// drawing any yet.
std::shared_ptr<BannerStore> seedBannerStore()
{
    auto store = std::make_shared<BannerStore>();
    // Created and updated times count back from this fixed moment, so they are the same on each
    // run; the start and end times below follow the current day instead.
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(2, 0), QTimeZone::utc());
    int n = 0;
    for (const BannerSeed &seed : kBannerSeeds) {
        ++n;
        // The number is padded to four digits, so the third row ends in 0003. Created banners
        // start with 67bb rather than 67ba, which keeps the two kinds of id apart.
        const QString id = QStringLiteral("67ba0000000000000000%1").arg(n, 4, 10, QLatin1Char('0'));
        const QString caption = bannerCaption(QString::fromUtf8(seed.title));
        const QColor from(QLatin1String(seed.from)), to(QLatin1String(seed.to));
        // The colours and caption are captured by value because the drawer runs long after this
        // loop's variables are gone. The key must equal the part of image_url that follows
        // /media/banners/, since the picture route looks it up by that.
        store->drawers.insert(id + QStringLiteral("/image.png"),
                              [from, to, caption] { return bannerDrawnPng(from, to, caption, QSize(960, 300)); });
        // For the third row, created_at is nine days before base and updated_at three days before,
        // so no seed is updated before it was created.
        QJsonObject banner{{QStringLiteral("_id"), id},
                           {QStringLiteral("title"), QString::fromUtf8(seed.title)},
                           {QStringLiteral("image_url"), QString(QStringLiteral("/media/banners/") + id + QStringLiteral("/image.png"))},
                           {QStringLiteral("link_type"), QString::fromLatin1(seed.linkType)},
                           {QStringLiteral("placement"), QString::fromLatin1(seed.placement)},
                           {QStringLiteral("sort_order"), n},
                           {QStringLiteral("is_active"), seed.active},
                           {QStringLiteral("click_count"), seed.clicks},
                           {QStringLiteral("impression_count"), seed.clicks * 23 + 140},
                           {QStringLiteral("created_by"), QStringLiteral("67b000000000000000000002")},
                           {QStringLiteral("created_at"), bannerTime(base.addDays(-n * 3))},
                           {QStringLiteral("updated_at"), bannerTime(base.addDays(-n))}};
        // Tests the first character, so an empty seed string leaves the key out of the JSON
        // altogether. The same goes for platform and link_ref.
        if (*seed.subtitle)
            banner.insert(QStringLiteral("subtitle"), QString::fromUtf8(seed.subtitle));
        if (*seed.platform)
            banner.insert(QStringLiteral("platform"), QString::fromLatin1(seed.platform));
        if (*seed.linkRef)
            banner.insert(QStringLiteral("link_ref"), QString::fromLatin1(seed.linkRef));
        // Rows 3, 6, 9 and 12 get a thumbnail; the others have no thumbnail_url, so both cases
        // appear in the list.
        if (n % 3 == 0) {
            store->drawers.insert(id + QStringLiteral("/thumbnail.png"),
                                  [from, to, caption] { return bannerDrawnPng(from, to, caption, QSize(400, 160)); });
            banner.insert(QStringLiteral("thumbnail_url"),
                          QString(QStringLiteral("/media/banners/") + id + QStringLiteral("/thumbnail.png")));
        }
        // Windows move with the current day, so the mix holds whenever the service starts: the
        // flash sale (-2, 5) is running, the Pchum Ben row (-120, -100) is over and the Water
        // Festival row (30, 33) is still to come.
        const QDateTime today = QDateTime::currentDateTimeUtc();
        if (seed.startsInDays)
            banner.insert(QStringLiteral("starts_at"), bannerTime(QDateTime(today.date().addDays(seed.startsInDays), QTime(17, 0), QTimeZone::utc())));
        if (seed.endsInDays)
            banner.insert(QStringLiteral("ends_at"), bannerTime(QDateTime(today.date().addDays(seed.endsInDays), QTime(17, 0), QTimeZone::utc())));
        store->banners.append(banner);
    }
    return store;
}

// A stored placement or platform under its current name, so that a filter also finds the
// banners stored under an older one.
QString bannerCurrentPlacement(const QString &stored)
{
    // Only older names are keys. A filter for homepage_grid thus finds banners stored as
    // homepage_grid, home_middle and sidebar.
    static const QMap<QString, QString> older{{QStringLiteral("home_top"), QStringLiteral("homepage_hero")},
                                              {QStringLiteral("home_middle"), QStringLiteral("homepage_grid")},
                                              {QStringLiteral("sidebar"), QStringLiteral("homepage_grid")},
                                              {QStringLiteral("home_bottom"), QStringLiteral("homepage_strip")},
                                              {QStringLiteral("product_top"), QStringLiteral("product_detail_bottom")},
                                              {QStringLiteral("checkout"), QStringLiteral("product_detail_bottom")}};
    // A name that is not in the table, current or unknown, comes back unchanged.
    return older.value(stored, stored);
}

QString bannerCurrentPlatform(const QString &stored)
{
    // A filter for android therefore also finds banners stored as mobile, and one for web those
    // stored as desktop.
    if (stored == QLatin1String("mobile"))
        return QStringLiteral("android");
    if (stored == QLatin1String("desktop"))
        return QStringLiteral("web");
    return stored;
}

// Applies a multipart form to a banner; uploads are kept under a new address each time, so
// that a cached old picture is not shown.
void bannerApplyForm(QJsonObject &banner, const FakeRequest &r, BannerStore &store)
{
    // Picture addresses are built from this id, so the banner must already carry its _id when it
    // is passed in.
    const QString id = banner.value(QStringLiteral("_id")).toString();
    for (const auto &part : r.parts) {
        if (part.name == QLatin1String("image") || part.name == QLatin1String("thumbnail")) {
            const QString name = QStringLiteral("%1-%2").arg(part.name).arg(++store.nextId);
            // A .png file name wins over the type sent with the part; next, a missing type counts
            // as JPEG; otherwise the sent type is kept. So "a.PNG" becomes image/png, and "a.webp"
            // sent as image/webp stays so.
            const QByteArray type = part.fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? QByteArray("image/png")
                                    : part.contentType.isEmpty() ? QByteArray("image/jpeg")
                                                                 : part.contentType;
            // Stored under id/name, the same text that ends the address written next. Earlier
            // uploads stay in the map under their own names.
            store.pictures.insert(id + u'/' + name, BannerPicture{type, part.data});
            banner.insert(part.name == QLatin1String("image") ? QStringLiteral("image_url") : QStringLiteral("thumbnail_url"),
                          QString(QStringLiteral("/media/banners/") + id + u'/' + name));
        } else if (part.name == QLatin1String("is_active")) {
            // Stored as a JSON boolean. Only the exact text "true" switches the banner on; "True"
            // or "1" gives false.
            banner.insert(QStringLiteral("is_active"), part.data == "true");
        } else {
            // Other parts are stored as text under their own names. Fields that the form leaves
            // out keep their value, which is what makes this usable for PATCH as well as POST.
            banner.insert(part.name, QString::fromUtf8(part.data));
        }
    }
    // Set after the loop, so it wins over an updated_at part in the form.
    banner.insert(QStringLiteral("updated_at"), bannerTime(QDateTime::currentDateTimeUtc()));
}

// A missing title and a blank one both give an empty string, so callers need a single check. The
// trimming serves that check; bannerApplyForm stores the title as sent.
QString bannerFormTitle(const FakeRequest &r)
{
    for (const auto &part : r.parts)
        if (part.name == QLatin1String("title"))
            return QString::fromUtf8(part.data).trimmed();
    return {};
}

FakeResponse bannerRefusal(const FakeRequest &)
{
    return FakeResponse::failure(403, QStringLiteral("Only platform administrators can manage banners"));
}

void installBannerRoutes(zv::testing::FakeService &service)
{
    // The handlers that need the store capture this shared_ptr by value, so it lives as long as
    // they do and a change made by one is seen by the others.
    auto store = seedBannerStore();

    service.onHandler(QStringLiteral("GET"), QStringLiteral("admin/banners"), [store](const FakeRequest &r) {
        if (!isAdministrator(r))
            return bannerRefusal(r);
        // An empty filter value means no filter. With both set, a banner has to match both.
        const QString placement = r.queryValue(QStringLiteral("placement"));
        const QString platform = r.queryValue(QStringLiteral("platform"));
        QJsonArray data;
        for (const QJsonObject &b : store->banners) {
            // Only the stored side is translated, so the query must use current names: asking for
            // home_top finds nothing, asking for homepage_hero finds the home_top banners.
            if (!placement.isEmpty() && bannerCurrentPlacement(b.value(QStringLiteral("placement")).toString()) != placement)
                continue;
            if (!platform.isEmpty() && bannerCurrentPlatform(b.value(QStringLiteral("platform")).toString()) != platform)
                continue;
            // Goes out as stored, older placement and platform names included.
            data.append(b);
        }
        return FakeResponse::ok(data);
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("admin/banners"), [store](const FakeRequest &r) {
        if (!isAdministrator(r))
            return bannerRefusal(r);
        // Checked before the counter is raised or anything is stored, so a refused form leaves no
        // trace.
        if (bannerFormTitle(r).isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A banner needs a title"));
        const QString id = QStringLiteral("67bb0000000000000000%1").arg(++store->nextId, 4, 10, QLatin1Char('0'));
        // Defaults for what the form may leave out; bannerApplyForm writes over them. image_url
        // stays an empty string until an image part arrives.
        QJsonObject banner{{QStringLiteral("_id"), id},
                           {QStringLiteral("image_url"), QString()},
                           {QStringLiteral("sort_order"), 0},
                           {QStringLiteral("is_active"), true},
                           {QStringLiteral("click_count"), 0},
                           {QStringLiteral("impression_count"), 0},
                           {QStringLiteral("created_by"), signedInUser(r).value(QStringLiteral("_id")).toString()},
                           {QStringLiteral("created_at"), bannerTime(QDateTime::currentDateTimeUtc())}};
        bannerApplyForm(banner, r, *store);
        // New banners go to the front, so they come first in the next list.
        store->banners.prepend(banner);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("message"), QStringLiteral("Banner created")},
                                                   {QStringLiteral("data"), banner}});
    });

    // Returns an iterator into the shared list, or end() when the id is unknown. It is valid only
    // until the list changes, so callers use it at once. The id is section 2 of
    // admin/banners/<id>, a path without a leading slash.
    auto findBanner = [store](const FakeRequest &r) {
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 2, 2).toUtf8());
        return std::find_if(store->banners.begin(), store->banners.end(),
                            [&](const QJsonObject &b) { return b.value(QStringLiteral("_id")).toString() == id; });
    };

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("admin/banners/*"), [store, findBanner](const FakeRequest &r) {
        if (!isAdministrator(r))
            return bannerRefusal(r);
        const auto it = findBanner(r);
        if (it == store->banners.end())
            return FakeResponse::failure(404, QStringLiteral("Banner not found"));
        // A PATCH must carry the title even when it changes something else.
        if (bannerFormTitle(r).isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A banner needs a title"));
        // Edits the banner in place through the iterator, so its position in the list does not
        // change.
        bannerApplyForm(*it, r, *store);
        return FakeResponse::ok(*it);
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("admin/banners/*"), [store, findBanner](const FakeRequest &r) {
        if (!isAdministrator(r))
            return bannerRefusal(r);
        const auto it = findBanner(r);
        if (it == store->banners.end())
            return FakeResponse::failure(404, QStringLiteral("Banner not found"));
        // Removes the list entry only; pictures and drawers are left alone, so the banner's
        // picture addresses still answer.
        store->banners.erase(it);
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("message"), QStringLiteral("Banner deleted")}});
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/banners/**"), [store](const FakeRequest &r) {
        // This path begins with a slash, so section 0 is empty and the id and name are sections 3
        // and 4, giving "<id>/image.png".
        const QString key = r.path.section(u'/', 3, 4);
        // Draws a seeded picture on its first request and keeps the bytes, so later requests skip
        // the drawing. Uploads are already in pictures and never reach a drawer.
        if (!store->pictures.contains(key) && store->drawers.contains(key))
            store->pictures.insert(key, BannerPicture{"image/png", store->drawers.value(key)()});
        // Looked up after the insert above, so a picture drawn just now is found as well.
        const auto it = store->pictures.constFind(key);
        if (it == store->pictures.constEnd())
            return FakeResponse::failure(404, QStringLiteral("No picture"));
        FakeResponse answer;
        answer.status = 200;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.raw = it->bytes;
        answer.contentType = it->contentType;
        return answer;
    });
    // The pages that "url" banners open, so that a click stays on this machine.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/pages/*"), [](const FakeRequest &r) {
        FakeResponse answer;
        answer.json = QJsonValue(QJsonValue::Undefined);
        // Everything after /pages/ becomes the heading, so /pages/new-year shows "new-year". The
        // escaping makes markup characters in the path appear as text.
        answer.raw = QByteArrayLiteral("<!doctype html><meta charset=\"utf-8\"><title>ZV Mart</title><h1>")
                     + r.path.section(u'/', 2).toHtmlEscaped().toUtf8() + QByteArrayLiteral("</h1>");
        answer.contentType = "text/html; charset=utf-8";
        return answer;
    });
}

// Seeding waits until installBannerRoutes is called, so the start and end dates count from that
// day.
const RouteArea kBannerArea{"banners", installBannerRoutes};

} // namespace

} // namespace zv::standin

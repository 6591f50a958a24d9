// The administrators' platform announcements: eight bilingual templates, an audience of
// customers and stores the estimate counts by every filter, sends (at once or scheduled)
// and a history of about thirty past sends. Only administrators may use them.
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
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One countable customer. Each field after the id answers one filter key in announcementAudience,
// and a customer counts only when it passes every filter that is set.
struct AnnouncementCustomer {
    QString id;
    QString province;
    QString tier;
    double spent = 0;
    bool ordered = false;
};

// One countable store. Its status is matched as exact text against the store_statuses filter; the
// customer filters have no effect on it.
struct AnnouncementStore {
    QString id;
    QString status;
};

// The whole mutable state behind the routes. The handlers share one instance, so a template
// created by one request is found by a later send or edit. Nothing is written to disk, so a new
// seed starts again from the same shape of data.
struct AnnouncementData {
    QList<QJsonObject> templates;
    QList<QJsonObject> history; // newest first
    QList<AnnouncementCustomer> customers;
    QList<AnnouncementStore> stores;
    // Keyed by the path below "/media/", for example "notification-seeds/1.png", which is also the
    // text kept in a template's image field.
    QMap<QString, QByteArray> pictures;
    // Both counters are incremented before use, so the first created id ends in 101. The seeded
    // templates end in 001 to 008 and the seeded sends in 001 to 030, which leaves no overlap.
    int nextTemplate = 100;
    int nextSend = 100;
};

// The customer seed indexes this table modulo a literal 25, so the number of entries and that
// literal must change together: a shorter table would be read past its end, and added names would
// never be picked.
const char *const kAnnouncementProvinces[] = {
    "Banteay Meanchey", "Battambang", "Kampong Cham", "Kampong Chhnang", "Kampong Speu", "Kampong Thom", "Kampot",
    "Kandal", "Koh Kong", "Kratie", "Mondulkiri", "Phnom Penh", "Preah Vihear", "Prey Veng", "Pursat",
    "Ratanakiri", "Siem Reap", "Preah Sihanouk", "Stung Treng", "Svay Rieng", "Takeo", "Oddar Meanchey", "Kep",
    "Pailin", "Tboung Khmum"};

// The Z in the format is literal text, not a computed zone, so the conversion to UTC has to come
// first; without it a local time would be labelled as UTC.
QString announcementTime(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Draws a 640 by 320 banner and returns it as PNG bytes held in memory. Qt needs a running
// QGuiApplication to draw text, so the seeding that calls this must come after the application
// object exists.
QByteArray announcementPicture(const QColor &from, const QColor &to, const QString &caption)
{
    QImage image(QSize(640, 320), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 640, 320);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    // A QImage made from a size starts with undefined pixels. The gradient covers the full
    // rectangle, so none of them reach the PNG.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    // Alpha 46 of 255 is about 18% opaque. The circle spans x 390 to 690 and is cut off by the
    // right edge; the caption box reaches x 500, so the circle is drawn first and the text stays
    // on top.
    p.setBrush(QColor(255, 255, 255, 46));
    p.drawEllipse(QPointF(540, 80), 150, 150);
    QFont font;
    font.setPixelSize(42);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 0, 460, 320), Qt::AlignVCenter | Qt::TextWordWrap, caption);
    // Painting is finished before the image is read for encoding.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Both texts are decoded as UTF-8, which the Khmer literals need; a Latin-1 conversion would turn
// each of their bytes into a separate character.
QJsonObject announcementText(const char *en, const char *km)
{
    return QJsonObject{{QStringLiteral("en"), QString::fromUtf8(en)}, {QStringLiteral("km"), QString::fromUtf8(km)}};
}

// An empty link leaves the deep_link key out altogether instead of storing an empty string. The
// link must not be a null pointer, because its first character is read.
QJsonObject announcementButton(const char *id, const char *en, const char *km, const char *link)
{
    QJsonObject b{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("text"), announcementText(en, km)}};
    if (*link)
        b.insert(QStringLiteral("deep_link"), QLatin1String(link));
    return b;
}

// One row of the seed table, used both for a template and for the past sends that repeat its text.
// Optional texts are empty strings, never null, since the seeding tests their first character. The
// two colours are read only when there is a picture caption.
struct AnnouncementTemplateSeed {
    const char *name;
    const char *category;
    const char *titleEn, *titleKm, *messageEn, *messageKm;
    const char *deepLink;
    const char *picture; // caption of a drawn picture; empty for none
    const char *from, *to;
    bool active;
    // From 0 to 2: one gives the "Open" button, two adds "Later". Larger values add nothing more.
    int buttons;
};

// Row order matters: the position, counted from 1, becomes the template's id and picture name, and
// the history picks rows by index modulo a literal 8. Adding or removing a row means changing that
// 8 too.
const AnnouncementTemplateSeed kAnnouncementTemplates[] = {
    {"Flash sale weekend", "promotional", "Flash sale starts now", "ការលក់បញ្ចុះតម្លៃចាប់ផ្តើមហើយ",
     "Up to 50% off electronics until Sunday night.", "បញ្ចុះតម្លៃរហូតដល់ ៥០% លើគ្រឿងអេឡិចត្រូនិច ដល់យប់ថ្ងៃអាទិត្យ។",
     "flash_sale?id=67f100000000000000000003", "Flash sale", "#E65100", "#FFB74D", true, 2},
    {"Khmer New Year", "promotional", "Happy Khmer New Year", "សួស្តីឆ្នាំថ្មី",
     "Celebrate with free delivery on every order over $20.", "អបអរជាមួយការដឹកជញ្ជូនឥតគិតថ្លៃ សម្រាប់ការបញ្ជាទិញលើស ២០ ដុល្លារ។",
     "coupons", "Choul Chnam Thmey", "#AD1457", "#F48FB1", true, 1},
    {"Maintenance window", "system_alert", "Scheduled maintenance tonight", "ការថែទាំប្រព័ន្ធនៅយប់នេះ",
     "The app will be unavailable from 1:00 to 3:00 AM.", "កម្មវិធីនឹងមិនអាចប្រើបាន ពីម៉ោង ១:០០ ដល់ ៣:០០ ព្រឹក។", "", "", "", "", true, 0},
    {"Update your app", "system_alert", "A new version is ready", "កំណែថ្មីរួចរាល់ហើយ",
     "Update now for faster checkout and KHQR fixes.", "ធ្វើបច្ចុប្បន្នភាពឥឡូវនេះ ដើម្បីទូទាត់លឿនជាងមុន។", "home", "", "", "", false, 0},
    {"Payment received", "order_payment", "Payment received", "បានទទួលការទូទាត់",
     "Your KHQR payment was confirmed. Thank you!", "ការទូទាត់ KHQR របស់អ្នកត្រូវបានបញ្ជាក់។ សូមអរគុណ!", "wallet", "", "", "", true, 1},
    {"Order on the way", "order_payment", "Your order is on the way", "ការបញ្ជាទិញរបស់អ្នកកំពុងដឹកជញ្ជូន",
     "Track your parcel from Phnom Penh to your door.", "តាមដានកញ្ចប់អីវ៉ាន់ពីភ្នំពេញដល់មាត់ទ្វារ។",
     "order_detail?id=67d000000000000000000012", "On the way", "#1565C0", "#90CAF9", true, 2},
    {"Double coins", "loyalty_reward", "Double coins this week", "កាក់ទ្វេដងសប្តាហ៍នេះ",
     "Earn 2x coins on every purchase until Friday.", "ទទួលកាក់ ២ ដង លើការទិញនីមួយៗ រហូតដល់ថ្ងៃសុក្រ។", "wallet", "2x coins",
     "#6A1B9A", "#CE93D8", true, 1},
    {"Gold tier welcome", "loyalty_reward", "Welcome to Gold", "សូមស្វាគមន៍មកកាន់កម្រិតមាស",
     "Enjoy free shipping and early access to sales.", "រីករាយនឹងការដឹកឥតគិតថ្លៃ និងការចូលមុនគេ។", "store?id=67c000000000000000000002",
     "Gold member", "#F9A825", "#FFF59D", true, 0},
};

// Builds the starting state from fixed arithmetic instead of random numbers, so ids, counts and
// statuses are the same on each run. Only the times differ, since they are offsets from the moment
// of the call.
std::shared_ptr<AnnouncementData> announcementSeed()
{
    auto data = std::make_shared<AnnouncementData>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int n = 0;
    for (const AnnouncementTemplateSeed &seed : kAnnouncementTemplates) {
        ++n;
        // The number is padded to three digits, so row 1 ends in 001. Creation times run forward
        // with the rows: row 1 is 37 days old (-40 + 3) and row 8 is 16 days old (-40 + 24).
        QJsonObject t{{QStringLiteral("_id"), QStringLiteral("6a1000000000000000000%1").arg(n, 3, 10, QLatin1Char('0'))},
                      {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                      {QStringLiteral("category"), QLatin1String(seed.category)},
                      {QStringLiteral("title"), announcementText(seed.titleEn, seed.titleKm)},
                      {QStringLiteral("message"), announcementText(seed.messageEn, seed.messageKm)},
                      {QStringLiteral("created_at"), announcementTime(now.addDays(-40 + n * 3))}};
        // Only an inactive template carries the key; an active one is recognised by its absence.
        if (!seed.active)
            t.insert(QStringLiteral("is_active"), false);
        if (*seed.deepLink)
            t.insert(QStringLiteral("deep_link"), QLatin1String(seed.deepLink));
        if (*seed.picture) {
            // The same key goes into the picture map, the image field and, behind "/media/", the
            // image_url. The picture route cuts that prefix off again to look the bytes up, so the
            // three must stay in step.
            const QString key = QStringLiteral("notification-seeds/%1.png").arg(n);
            data->pictures.insert(key, announcementPicture(QColor(QLatin1String(seed.from)), QColor(QLatin1String(seed.to)),
                                                           QString::fromUtf8(seed.picture)));
            t.insert(QStringLiteral("image"), key);
            t.insert(QStringLiteral("image_url"), QString(QStringLiteral("/media/") + key));
        }
        QJsonArray buttons;
        // "Open" takes the template's own link, while "Later" is given an empty one and so has no
        // deep_link.
        if (seed.buttons >= 1)
            buttons.append(announcementButton("btn1", "Open", "បើក", seed.deepLink));
        if (seed.buttons >= 2)
            buttons.append(announcementButton("btn2", "Later", "ពេលក្រោយ", ""));
        // Stored even when empty, so a seeded template without buttons has an empty array, not a
        // missing key.
        t.insert(QStringLiteral("action_buttons"), buttons);
        data->templates.append(t);
    }

    // 250 customers over the provinces and tiers; 50 stores.
    static const char *const tiers[] = {"bronze", "silver", "gold", "platinum"};
    for (int i = 0; i < 250; ++i) {
        AnnouncementCustomer c;
        // Adding 100 keeps the suffix at three digits, from 100 to 349.
        c.id = QStringLiteral("65b000000000000000000%1").arg(i + 100, 3, 10, QLatin1Char('0'));
        // 7 and 25 share no factor, so stepping by 7 reaches each province before repeating:
        // customer 1 gets index 7, Kandal, and customer 2 gets index 14, Pursat. The next step
        // then moves every third customer to Phnom Penh, which ends up with 91 of the 250.
        c.province = QLatin1String(kAnnouncementProvinces[(i * 7) % 25]);
        if (i % 3 == 0)
            c.province = QStringLiteral("Phnom Penh");
        // The last digit of i decides: 0 to 4 bronze, 5 to 7 silver, 8 gold, 9 platinum. Over 250
        // customers that gives 125, 75, 25 and 25.
        c.tier = QLatin1String(tiers[i % 10 < 5 ? 0 : i % 10 < 8 ? 1 : i % 10 < 9 ? 2 : 3]);
        // Every fifth customer has never ordered and has spent 0, so the two fields agree. The
        // other 200 have spent between 5 and 484; customer 1, for example, 37 + 5 = 42.
        c.ordered = i % 5 != 0;
        c.spent = c.ordered ? double((i * 37) % 480) + 5 : 0;
        data->customers.append(c);
    }
    static const char *const statuses[] = {"active", "active", "active", "pending", "inactive", "active", "suspended", "active"};
    // Six full rounds of the eight statuses plus two more stores give 32 active and 6 each of
    // pending, inactive and suspended.
    for (int i = 0; i < 50; ++i)
        data->stores.append({QStringLiteral("67c000000000000000000%1").arg(i + 100, 3, 10, QLatin1Char('0')),
                             QLatin1String(statuses[i % 8])});

    // Thirty past sends, newest first, a few scheduled ahead.
    static const char *const sendStatuses[] = {"sent", "sent", "partial", "sent", "failed", "canceled", "sent", "sent"};
    static const char *const targets[] = {"customer", "seller", "both", "customer", "customer"};
    // Appending keeps the newest first because each step goes two days further back. The extra i %
    // 7 hours are at most six, too few to swap two neighbours.
    for (int i = 0; i < 30; ++i) {
        const AnnouncementTemplateSeed &seed = kAnnouncementTemplates[i % 8];
        const QString target = QLatin1String(targets[i % 5]);
        const bool scheduled = i < 3;
        // The first three entries are scheduled whatever the status table says for them; the table
        // applies from index 3 on.
        const QString status = scheduled ? QStringLiteral("scheduled") : QLatin1String(sendStatuses[i % 8]);
        // A side that is not targeted gets 0, which later suppresses its result entry. A targeted
        // side is never 0: customers lie between 120 and 249, sellers between 20 and 49.
        const qint64 customers = target == u"seller" ? 0 : 120 + (i * 13) % 130;
        const qint64 sellers = target == u"customer" ? 0 : 20 + (i * 7) % 30;
        const bool test = i % 9 == 4;
        QJsonObject send{{QStringLiteral("_id"), QStringLiteral("6a2000000000000000000%1").arg(i + 1, 3, 10, QLatin1Char('0'))},
                         {QStringLiteral("category"), QLatin1String(seed.category)},
                         {QStringLiteral("title"), announcementText(seed.titleEn, seed.titleKm)},
                         {QStringLiteral("message"), announcementText(seed.messageEn, seed.messageKm)},
                         {QStringLiteral("target_type"), target},
                         {QStringLiteral("is_test"), test},
                         {QStringLiteral("status"), status},
                         {QStringLiteral("estimated_audience"), test ? 2 : customers + sellers},
                         {QStringLiteral("created_at"), announcementTime(now.addDays(-i * 2).addSecs(-3600 * (i % 7)))}};
        if (*seed.deepLink)
            send.insert(QStringLiteral("deep_link"), QLatin1String(seed.deepLink));
        // Offsets of one, two and three days plus two hours put these ahead of the seeding time,
        // so they start out as sends that can be cancelled.
        if (scheduled)
            send.insert(QStringLiteral("schedule_at"), announcementTime(now.addDays(i + 1).addSecs(3600 * 2)));
        // Only sends that were attempted get results, stats and sent_at. Scheduled and canceled
        // entries go without all three.
        if (status == u"sent" || status == u"partial" || status == u"failed") {
            QJsonArray results;
            qint64 delivered = 0, failed = 0;
            // Adds one app's result and also raises the delivered and failed totals it captures by
            // reference, so the stats must be built after the calls below.
            const auto result = [&](const char *app, qint64 reached) {
                qint64 count = reached;
                // A test goes to two accounts; a failed send reaches nobody.
                if (test)
                    count = 2;
                // A failed send loses everyone and a partial one a fifth, rounded down: entry 10
                // targets 120 customers, so 24 are lost and 96 reached. Of the sent ones, those
                // with i % 4 == 1 lose 2 unless they are tests: entry 9 reaches 235 of 237.
                const qint64 lost = status == u"failed" ? count : status == u"partial" ? count / 5 : (i % 4 == 1 && !test ? 2 : 0);
                QJsonObject r{{QStringLiteral("app_type"), QLatin1String(app)},
                              {QStringLiteral("recipients"), count - lost},
                              {QStringLiteral("failed"), lost},
                              {QStringLiteral("success"), status != u"failed"}};
                if (status == u"failed")
                    r.insert(QStringLiteral("error"), QStringLiteral("Push gateway timed out"));
                delivered += count - lost;
                failed += lost;
                results.append(r);
            };
            if (customers > 0)
                result("customer", customers);
            if (sellers > 0)
                result("seller", sellers);
            send.insert(QStringLiteral("results"), results);
            send.insert(QStringLiteral("stats"), QJsonObject{{QStringLiteral("total_recipients"), delivered},
                                                             {QStringLiteral("total_failed"), failed}});
            // The same offset as created_at plus 60 seconds, so a send goes out one minute after
            // it was created.
            send.insert(QStringLiteral("sent_at"), announcementTime(now.addDays(-i * 2).addSecs(-3600 * (i % 7) + 60)));
            if (status == u"failed")
                send.insert(QStringLiteral("error"), QStringLiteral("No device accepted the message"));
        }
        data->history.append(send);
    }
    return data;
}

// A missing key or a value that is not an array gives an empty list, which the audience count
// reads as "no filter". An element that is not a string becomes an empty string and still counts
// as an entry.
QStringList announcementStrings(const QJsonObject &filters, const char *key)
{
    QStringList out;
    for (const QJsonValue &v : filters.value(QLatin1String(key)).toArray())
        out.append(v.toString());
    return out;
}

struct AnnouncementCount {
    qint64 customer = 0;
    qint64 seller = 0;
};

// Counts how many customers and stores a send would reach. Values within one list are
// alternatives, while the different filters must all hold. With no filters and target "both" the
// seeded data gives 250 customers and 50 stores.
AnnouncementCount announcementAudience(const AnnouncementData &data, const QString &target, const QJsonObject &filters)
{
    const QStringList provinces = announcementStrings(filters, "provinces");
    const QStringList tiers = announcementStrings(filters, "loyalty_tiers");
    const QStringList statuses = announcementStrings(filters, "store_statuses");
    const QStringList users = announcementStrings(filters, "user_ids");
    const QJsonValue minSpent = filters.value(QStringLiteral("min_total_spent"));
    const QJsonValue ordered = filters.value(QStringLiteral("has_ordered"));
    AnnouncementCount count;
    // The list length is the answer: ids are not looked up, a repeated id counts twice, and the
    // other filters are ignored. The whole number goes to one side, the seller side only for
    // target "seller"; two ids with target "both" give customer 2, seller 0.
    if (!users.isEmpty()) {
        // A test goes to the listed accounts only.
        (target == u"seller" ? count.seller : count.customer) = users.size();
        return count;
    }
    // Each side is skipped only when the target names the other one, so "both" needs no case of
    // its own and any other text counts both sides too.
    if (target != u"seller")
        for (const AnnouncementCustomer &c : data.customers)
            if ((provinces.isEmpty() || provinces.contains(c.province)) && (tiers.isEmpty() || tiers.contains(c.tier))
                && (!minSpent.isDouble() || c.spent >= minSpent.toDouble()) && (!ordered.isBool() || c.ordered == ordered.toBool()))
                ++count.customer;
    if (target != u"customer")
        for (const AnnouncementStore &s : data.stores)
            if (statuses.isEmpty() || statuses.contains(s.status))
                ++count.seller;
    return count;
}

using AnnouncementHandler = std::function<FakeResponse(const FakeRequest &)>;

// Wraps a handler so that it runs only for administrators; anyone else gets a 403 before the body
// is read or any data is touched. The handler is captured by value because the returned function
// outlives this call.
AnnouncementHandler announcementGuard(AnnouncementHandler handler)
{
    return [handler](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Administrators only"));
        return handler(r);
    };
}

// Takes a path segment counted from the end: 0 is the last one, as in "templates/<id>", and 1 the
// one before it, as in "history/<id>/cancel". A path too short gives an empty string.
QString announcementPathId(const FakeRequest &r, int fromEnd)
{
    // Splitting comes before percent-decoding, so an encoded slash inside an id does not cut it in
    // two.
    const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts);
    return parts.size() > fromEnd ? QUrl::fromPercentEncoding(parts.at(parts.size() - 1 - fromEnd).toUtf8()) : QString();
}

// The template as the body asks, or the reason it cannot be stored.
std::optional<QString> announcementTemplateProblem(const QJsonObject &body)
{
    // Only the name and the Khmer texts are required, and only the first problem is reported.
    // Absent or wrongly typed objects read as empty, so they fail the same checks, and trimming
    // makes a text of spaces fail as well.
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        return QStringLiteral("name is required");
    if (body.value(QStringLiteral("title")).toObject().value(QStringLiteral("km")).toString().trimmed().isEmpty())
        return QStringLiteral("title.km is required");
    if (body.value(QStringLiteral("message")).toObject().value(QStringLiteral("km")).toString().trimmed().isEmpty())
        return QStringLiteral("message.km is required");
    return std::nullopt;
}

// Shared by create and edit. The editable keys are cleared before the body is copied in, so the
// body replaces the template instead of being merged: an edit without deep_link removes the old
// link. The _id and created_at keys are not cleared and survive a body that leaves them out.
QJsonObject announcementStoredTemplate(QJsonObject t, const QJsonObject &body)
{
    for (const char *key : {"name", "category", "title", "message", "deep_link", "action_buttons", "is_active", "image"})
        t.remove(QLatin1String(key));
    // This is derived from image, so the old one goes too; otherwise a template whose picture was
    // dropped would keep pointing at it.
    t.remove(QStringLiteral("image_url"));
    for (auto it = body.begin(); it != body.end(); ++it)
        t.insert(it.key(), it.value());
    const QString image = body.value(QStringLiteral("image")).toString();
    if (!image.isEmpty())
        t.insert(QStringLiteral("image_url"), QString(QStringLiteral("/media/") + image));
    return t;
}

// Seeds one data set and registers the routes over it. Each handler holds its own shared pointer
// to the data, which therefore lives as long as any handler does.
void installNotificationRoutes(zv::testing::FakeService &service)
{
    auto data = announcementSeed();
    const QString base = QStringLiteral("super-admin/notifications");

    service.onHandler(QStringLiteral("GET"), base + QStringLiteral("/templates"), announcementGuard([data](const FakeRequest &) {
                          QJsonArray list;
                          for (const QJsonObject &t : data->templates)
                              list.append(t);
                          return FakeResponse::ok(list);
                      }));
    service.onHandler(QStringLiteral("POST"), base + QStringLiteral("/templates"), announcementGuard([data](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          // Validation comes before the counter is raised, so a rejected body uses
                          // up no id and changes nothing.
                          if (const auto problem = announcementTemplateProblem(body))
                              return FakeResponse::failure(422, *problem);
                          QJsonObject t{{QStringLiteral("_id"), QStringLiteral("6a1000000000000000000%1").arg(++data->nextTemplate)},
                                        {QStringLiteral("created_at"), announcementTime(QDateTime::currentDateTimeUtc())}};
                          t = announcementStoredTemplate(t, body);
                          // New templates go to the front of the list, ahead of the seeded ones,
                          // which stand oldest first.
                          data->templates.prepend(t);
                          return FakeResponse::ok(t);
                      }));
    service.onHandler(QStringLiteral("PUT"), base + QStringLiteral("/templates/*"), announcementGuard([data](const FakeRequest &r) {
                          const QString id = announcementPathId(r, 0);
                          const QJsonObject body = r.jsonObject();
                          if (const auto problem = announcementTemplateProblem(body))
                              return FakeResponse::failure(422, *problem);
                          // Iterates by reference so that the assignment changes the stored
                          // template; the position in the list stays the same.
                          for (QJsonObject &t : data->templates)
                              if (t.value(QStringLiteral("_id")).toString() == id) {
                                  t = announcementStoredTemplate(t, body);
                                  return FakeResponse::ok(t);
                              }
                          return FakeResponse::failure(404, QStringLiteral("Template not found"));
                      }));
    service.onHandler(QStringLiteral("DELETE"), base + QStringLiteral("/templates/*"), announcementGuard([data](const FakeRequest &r) {
                          const QString id = announcementPathId(r, 0);
                          // The size before and after tells whether the id existed. Past sends
                          // hold their own copies of the texts, so deleting a template does not
                          // alter the history.
                          const auto before = data->templates.size();
                          data->templates.removeIf([&](const QJsonObject &t) { return t.value(QStringLiteral("_id")).toString() == id; });
                          if (data->templates.size() == before)
                              return FakeResponse::failure(404, QStringLiteral("Template not found"));
                          return FakeResponse::ok(QJsonValue());
                      }));
    // Runs the same count as a send but stores nothing, so it can be repeated freely.
    service.onHandler(QStringLiteral("POST"), base + QStringLiteral("/preview-audience"), announcementGuard([data](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const AnnouncementCount count = announcementAudience(*data, body.value(QStringLiteral("target_type")).toString(),
                                                                               body.value(QStringLiteral("filters")).toObject());
                          return FakeResponse::ok(QJsonObject{
                              {QStringLiteral("total"), count.customer + count.seller},
                              {QStringLiteral("breakdown"), QJsonObject{{QStringLiteral("customer"), count.customer},
                                                                        {QStringLiteral("seller"), count.seller}}}});
                      }));
    // Builds the send in stages: content from a template or from the body, then the audience, then
    // either a schedule or an immediate result. The error returns all lie in the first stage,
    // before the counter and the history change.
    service.onHandler(QStringLiteral("POST"), base + QStringLiteral("/send"), announcementGuard([data](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          QJsonObject send;
                          const QString templateId = body.value(QStringLiteral("template_id")).toString();
                          if (!templateId.isEmpty()) {
                              const auto t = std::find_if(data->templates.cbegin(), data->templates.cend(), [&](const QJsonObject &o) {
                                  return o.value(QStringLiteral("_id")).toString() == templateId;
                              });
                              if (t == data->templates.cend())
                                  return FakeResponse::failure(404, QStringLiteral("Template not found"));
                              // Copies the content as it is now, so later edits to the template do
                              // not reach this send. A key the template lacks stays absent here.
                              // Content fields in the body are not consulted when a template is
                              // named.
                              for (const char *key : {"category", "title", "message", "image_url", "deep_link", "action_buttons"})
                                  if (t->contains(QLatin1String(key)))
                                      send.insert(QLatin1String(key), t->value(QLatin1String(key)));
                              send.insert(QStringLiteral("template_id"), templateId);
                          } else {
                              const QJsonObject title = body.value(QStringLiteral("title")).toObject();
                              const QJsonObject message = body.value(QStringLiteral("message")).toObject();
                              // One language is enough for each text here, whereas storing a
                              // template insists on Khmer. A title in English with a message in
                              // Khmer passes.
                              if ((title.value(QStringLiteral("km")).toString().isEmpty() && title.value(QStringLiteral("en")).toString().isEmpty())
                                  || (message.value(QStringLiteral("km")).toString().isEmpty()
                                      && message.value(QStringLiteral("en")).toString().isEmpty()))
                                  return FakeResponse::failure(422, QStringLiteral("A title and a message are required"));
                              for (const char *key : {"category", "title", "message", "deep_link"})
                                  if (body.contains(QLatin1String(key)))
                                      send.insert(QLatin1String(key), body.value(QLatin1String(key)));
                              const QString image = body.value(QStringLiteral("image")).toString();
                              if (!image.isEmpty())
                                  send.insert(QStringLiteral("image_url"), QString(QStringLiteral("/media/") + image));
                          }
                          // A missing target, or one that is not a string, falls back to
                          // customers.
                          const QString target = body.value(QStringLiteral("target_type")).toString(QStringLiteral("customer"));
                          // Counted once and used for both the estimate and the recipients below,
                          // so the two figures agree.
                          const AnnouncementCount count = announcementAudience(*data, target, body.value(QStringLiteral("filters")).toObject());
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          send.insert(QStringLiteral("_id"), QStringLiteral("6a2000000000000000000%1").arg(++data->nextSend));
                          send.insert(QStringLiteral("target_type"), target);
                          send.insert(QStringLiteral("is_test"), body.value(QStringLiteral("is_test")).toBool());
                          send.insert(QStringLiteral("estimated_audience"), count.customer + count.seller);
                          send.insert(QStringLiteral("created_at"), announcementTime(now));
                          // An absent, unreadable or past time counts as "send now" and raises no
                          // error. The format accepts an offset, and storing converts it to UTC:
                          // 09:00+07:00 becomes 02:00Z. A text without an offset is read as local
                          // time.
                          const QDateTime at = QDateTime::fromString(body.value(QStringLiteral("schedule_at")).toString(), Qt::ISODateWithMs);
                          if (at.isValid() && at > now) {
                              send.insert(QStringLiteral("status"), QStringLiteral("scheduled"));
                              send.insert(QStringLiteral("schedule_at"), announcementTime(at));
                          } else {
                              // An immediate send succeeds in full. Each targeted app gets an
                              // entry even when its count is 0, unlike the seeded history, which
                              // leaves such entries out.
                              QJsonArray results;
                              if (target != u"seller")
                                  results.append(QJsonObject{{QStringLiteral("app_type"), QStringLiteral("customer")},
                                                             {QStringLiteral("recipients"), count.customer},
                                                             {QStringLiteral("failed"), 0},
                                                             {QStringLiteral("success"), true}});
                              if (target != u"customer")
                                  results.append(QJsonObject{{QStringLiteral("app_type"), QStringLiteral("seller")},
                                                             {QStringLiteral("recipients"), count.seller},
                                                             {QStringLiteral("failed"), 0},
                                                             {QStringLiteral("success"), true}});
                              send.insert(QStringLiteral("status"), QStringLiteral("sent"));
                              send.insert(QStringLiteral("results"), results);
                              send.insert(QStringLiteral("stats"), QJsonObject{{QStringLiteral("total_recipients"), count.customer + count.seller},
                                                                               {QStringLiteral("total_failed"), 0}});
                              send.insert(QStringLiteral("sent_at"), announcementTime(now));
                          }
                          // Prepending keeps the history newest first. Scheduled sends are added
                          // as well, which is how the cancel route can find them.
                          data->history.prepend(send);
                          return FakeResponse::ok(send);
                      }));
    service.onHandler(QStringLiteral("GET"), base + QStringLiteral("/history"), announcementGuard([data](const FakeRequest &) {
                          QJsonArray list;
                          for (const QJsonObject &n : data->history)
                              list.append(n);
                          return FakeResponse::ok(list);
                      }));
    service.onHandler(QStringLiteral("POST"), base + QStringLiteral("/history/*/cancel"), announcementGuard([data](const FakeRequest &r) {
                          // The last segment is "cancel", so the id is one step before it.
                          const QString id = announcementPathId(r, 1);
                          for (QJsonObject &n : data->history)
                              if (n.value(QStringLiteral("_id")).toString() == id) {
                                  // Cancelling is a one-way change from "scheduled", so a second
                                  // cancel of the same send gets 409. An unknown id gets 404
                                  // instead.
                                  if (n.value(QStringLiteral("status")).toString() != u"scheduled")
                                      return FakeResponse::failure(409, QStringLiteral("Only a scheduled send can be cancelled"));
                                  n.insert(QStringLiteral("status"), QStringLiteral("canceled"));
                                  return FakeResponse::ok(n);
                              }
                          return FakeResponse::failure(404, QStringLiteral("Notification not found"));
                      }));
    // The one route here without the administrator guard; it serves the seeded pictures to anyone
    // who asks.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/notification-seeds/*"), [data](const FakeRequest &r) {
        // The leading slash makes section 0 empty and "media" section 1, so everything from
        // section 2 on is the map key: "/media/notification-seeds/1.png" gives
        // "notification-seeds/1.png".
        const auto it = data->pictures.constFind(r.path.section(u'/', 2));
        if (it == data->pictures.constEnd())
            return FakeResponse::failure(404, QStringLiteral("No picture"));
        FakeResponse answer;
        answer.status = 200;
        // Undefined is Qt's "no value", distinct from a JSON null; the content of this answer is
        // the PNG bytes in raw.
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.raw = *it;
        answer.contentType = "image/png";
        return answer;
    });
}

const RouteArea kNotificationArea{"notifications", installNotificationRoutes};

} // namespace

} // namespace zv::standin

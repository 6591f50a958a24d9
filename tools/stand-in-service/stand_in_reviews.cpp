// Product reviews of the catalogue's products: filters, summary, pages of ten, and the store's
// replies, which move the summary's replied and unreplied counts.
#include "stand_in_catalogue.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimeZone>
#include <QUrl>

#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

struct ReviewerSeed {
    const char *firstName;
    const char *lastName;
};

// Both this table and kReviewTexts have twelve entries and are indexed by n modulo their own
// length, so review n and review n + 12 share the same person and the same text. Changing the
// length of one table alone shifts every pairing after the first pass.
const ReviewerSeed kReviewers[] = {
    {"Dara", "Sok"},   {"សុខា", "ចាន់"},   {"Sreymom", "Keo"}, {"វណ្ណា", "លី"},    {"Pisey", "Chea"},
    {"Bopha", "Ouk"},  {"រតនា", "ហេង"},   {"Vibol", "Mao"},   {"ស្រីនាង", "ពេជ្រ"}, {"Rithy", "Kim"},
    {"Chenda", "Yim"}, {"សុភ័ក្រ", "ណុប"},
};

// The strings are UTF-8 and must go through QString::fromUtf8, as seedReview does, or the Khmer
// text is garbled.
struct ReviewTextSeed {
    int rating;
    const char *title; // empty: none
    const char *comment;
};

const ReviewTextSeed kReviewTexts[] = {
    {5, "Excellent!", "Fresh and delivered fast. I will order again."},
    {4, "ល្អណាស់", "រសជាតិឆ្ងាញ់ ប៉ុន្តែការដឹកជញ្ជូនយឺតបន្តិច។"},
    {5, "", "Exactly as pictured, well packed."},
    {3, "Okay", "Good taste but the portion was smaller than I expected."},
    {2, "Late delivery", "Arrived two hours late and a little cold."},
    {5, "ពេញចិត្តខ្លាំង", "ទំនិញមានគុណភាព តម្លៃសមរម្យ។ អរគុណហាង!"},
    {4, "", "Nice quality for the price."},
    {1, "Wrong item", "I received a different flavour from the one I ordered."},
    {5, "Great shop", "Friendly seller, answered my questions quickly."},
    {4, "មិនអាក្រក់", "ល្អ ប៉ុន្តែកញ្ចប់ខូចបន្តិច។"},
    {3, "", "Average. Nothing special."},
    {5, "Love it", "My family enjoyed it very much!"},
};

const char *const kStoreReplies[] = {
    "Thank you for your kind words! We hope to see you again soon.",
    "អរគុណច្រើនសម្រាប់មតិយោបល់របស់អ្នក!",
    "We are sorry about the delay; we have spoken with our rider.",
    "Thank you! Your next order ships with a small gift.",
};

struct ReviewStore {
    QList<QJsonObject> reviews;
};

// Pads n to five digits, so 1 ends in 00001 and 60 in 00060. The ids differ for each n, which
// reviewById relies on.
QString reviewStandInId(int n)
{
    return QStringLiteral("6700000000000000000%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Builds review n purely from n and the tables, so a given catalogue yields the same reviews on
// every run. The different moduli below spread pictures, photos and replies over different
// reviews.
QJsonObject seedReview(int n)
{
    const QJsonArray &products = seededPosProducts();
    // The catalogue must hold at least one product, because its size is the divisor. Stepping by 7
    // mixes the products, and reaches all of them only while the size is not a multiple of 7.
    const QJsonObject product = products.at(n * 7 % products.size()).toObject();
    const ReviewerSeed &reviewer = kReviewers[n % std::size(kReviewers)];
    const ReviewTextSeed &text = kReviewTexts[n % std::size(kReviewTexts)];
    // Each review is 17 hours older than the one before: n = 0 is 12 December 09:00 UTC and n = 1
    // is 11 December 16:00. The list route does not sort, so this is what puts the newest first.
    const QDateTime created = QDateTime(QDate(2026, 12, 12), QTime(9, 0), QTimeZone::utc()).addSecs(-qint64(n) * 17 * 3600);
    QJsonObject review{{QStringLiteral("_id"), reviewStandInId(n + 1)},
                       {QStringLiteral("rating"), text.rating},
                       {QStringLiteral("comment"), QString::fromUtf8(text.comment)},
                       {QStringLiteral("created_at"), created.toString(Qt::ISODateWithMs)},
                       {QStringLiteral("like_count"), (n * 5) % 9},
                       {QStringLiteral("report_count"), n % 11 == 0 ? 1 : 0},
                       {QStringLiteral("status"), QStringLiteral("approved")},
                       {QStringLiteral("product"),
                        QJsonObject{{QStringLiteral("name"), product.value(QStringLiteral("name"))},
                                    {QStringLiteral("thumbnail_url"),
                                     QStringLiteral("/media/reviews/product-%1.png").arg(n % 8)}}},
                       {QStringLiteral("user"),
                        QJsonObject{{QStringLiteral("first_name"), QString::fromUtf8(reviewer.firstName)},
                                    {QStringLiteral("last_name"), QString::fromUtf8(reviewer.lastName)}}}};
    // Half of the reviewers have a picture; the others show their initial.
    if (n % 2 == 1) {
        // value() returns a copy, so the changed user object has to be inserted back into the
        // review.
        QJsonObject user = review.value(QStringLiteral("user")).toObject();
        user.insert(QStringLiteral("avatar"), QStringLiteral("/media/reviews/avatar-%1.png").arg(n % 8));
        review.insert(QStringLiteral("user"), user);
    }
    // Without a title the key is left out altogether, not sent as an empty string.
    if (*text.title)
        review.insert(QStringLiteral("title"), QString::fromUtf8(text.title));
    // Every fourth review gets one to three photos: n = 0 has one, n = 4 has two (photo-4 and
    // photo-5), n = 8 has three.
    if (n % 4 == 0) {
        QJsonArray images;
        for (int i = 0; i < 1 + n % 3; ++i)
            images.append(QStringLiteral("/media/reviews/photo-%1.png").arg((n + i) % 8));
        review.insert(QStringLiteral("images"), images);
    }
    // One review in three starts with a reply, dated five hours after the review. Since n is a
    // multiple of 3 here, n % 4 runs through 0, 3, 2, 1 and all four replies are used.
    if (n % 3 == 0) {
        review.insert(QStringLiteral("reply"), QString::fromUtf8(kStoreReplies[n % std::size(kStoreReplies)]));
        review.insert(QStringLiteral("replied_at"), created.addSecs(5 * 3600).toString(Qt::ISODateWithMs));
    }
    return review;
}

// A missing reply reads as an empty string, so absent and blank replies both count as unreplied.
// The filter and the summary share this test, which keeps their numbers in agreement.
bool reviewIsReplied(const QJsonObject &review)
{
    return !review.value(QStringLiteral("reply")).toString().trimmed().isEmpty();
}

// The filters combine with AND, and an absent or empty parameter leaves its filter off.
bool reviewMatches(const QJsonObject &review, const FakeRequest &request)
{
    const QString rating = request.queryValue(QStringLiteral("rating"));
    // A rating that is not a number converts to 0, which no seeded review has, so nothing matches.
    if (!rating.isEmpty() && review.value(QStringLiteral("rating")).toInt() != rating.toInt())
        return false;
    const QString replied = request.queryValue(QStringLiteral("replied"));
    // Any non-empty value other than "true" selects the unreplied reviews.
    if (!replied.isEmpty() && reviewIsReplied(review) != (replied == u"true"))
        return false;
    // Only "true" filters here; has_images=false does not restrict the list to reviews without
    // photos.
    if (request.queryValue(QStringLiteral("has_images")) == u"true"
        && review.value(QStringLiteral("images")).toArray().isEmpty())
        return false;
    const QString q = request.queryValue(QStringLiteral("q")).trimmed();
    if (q.isEmpty())
        return true;
    const QJsonObject user = review.value(QStringLiteral("user")).toObject();
    // The fields are joined with spaces so that a search for "dara sok" matches across first and
    // last name. The query is looked for as one phrase, not word by word.
    const QString haystack = review.value(QStringLiteral("title")).toString() + u' '
        + review.value(QStringLiteral("comment")).toString() + u' '
        + review.value(QStringLiteral("product")).toObject().value(QStringLiteral("name")).toString() + u' '
        + user.value(QStringLiteral("first_name")).toString() + u' ' + user.value(QStringLiteral("last_name")).toString();
    return haystack.contains(q, Qt::CaseInsensitive);
}

// Counts everything afresh on each call, so saving or deleting a reply needs no counter of its own
// to be updated.
QJsonObject reviewSummaryOf(const QList<QJsonObject> &reviews)
{
    int replied = 0;
    double sum = 0;
    // Indexed directly by star, leaving slot 0 unused.
    int counts[6] = {};
    for (const QJsonObject &review : reviews) {
        const int rating = review.value(QStringLiteral("rating")).toInt();
        sum += rating;
        // Guards the array index; a rating outside 1 to 5 would still count in the total and the
        // average.
        if (rating >= 1 && rating <= 5)
            ++counts[rating];
        if (reviewIsReplied(review))
            ++replied;
    }
    QJsonObject breakdown;
    // All five keys are present even when a count is zero.
    for (int star = 1; star <= 5; ++star)
        breakdown.insert(QString::number(star), counts[star]);
    const int total = int(reviews.size());
    // The average is rounded to two decimals: the 60 seeded reviews sum to 230, and 230 / 60 * 100
    // rounds to 383, giving 3.83. An empty list gives 0.0 instead of dividing by zero.
    return QJsonObject{{QStringLiteral("total"), total},
                       {QStringLiteral("replied"), replied},
                       {QStringLiteral("unreplied"), total - replied},
                       {QStringLiteral("average"), total ? qRound(sum / total * 100) / 100.0 : 0.0},
                       {QStringLiteral("breakdown"), breakdown}};
}

// A square picture in one of eight colours, with a plate drawn on it.
QByteArray reviewPicture(int n)
{
    static const QColor colours[] = {QColor(0xE5, 0x73, 0x73), QColor(0xFF, 0xB7, 0x4D), QColor(0x81, 0xC7, 0x84),
                                     QColor(0x4F, 0xC3, 0xF7), QColor(0x95, 0x75, 0xCD), QColor(0xF0, 0x62, 0x92),
                                     QColor(0x4D, 0xB6, 0xAC), QColor(0xA1, 0x88, 0x7F)};
    QImage image(240, 240, QImage::Format_RGB32);
    // n must not be negative, since it indexes the colours through n % 8.
    image.fill(colours[n % 8]);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(120, 120), 70, 70);
    // The offset of 3 makes the inner disc's base colour differ from the background for every n.
    painter.setBrush(colours[(n + 3) % 8].darker(120));
    painter.drawEllipse(QPointF(120, 120), 38, 38);
    // Painting is finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns a pointer into the store's own list, so edits through it are seen by later requests. It
// stays valid only while the list is not resized or reallocated; null means no such id.
QJsonObject *reviewById(ReviewStore &store, const QString &id)
{
    for (QJsonObject &review : store.reviews)
        if (review.value(QStringLiteral("_id")).toString() == id)
            return &review;
    return nullptr;
}

void installReviewRoutes(zv::testing::FakeService &service)
{
    // The handlers that read or change reviews each hold a share of this store, which keeps it
    // alive after this function returns. Each call makes a new store, so reply changes do not
    // carry over from one installation to the next.
    auto store = std::make_shared<ReviewStore>();
    for (int n = 0; n < 60; ++n)
        store->reviews.append(seedReview(n));
    const QString get = QStringLiteral("GET");

    service.onHandler(get, QStringLiteral("store/reviews"), [store](const FakeRequest &request) {
        QList<QJsonObject> matching;
        for (const QJsonObject &review : store->reviews)
            if (reviewMatches(review, request))
                matching.append(review);
        // A missing, non-numeric, zero or negative limit falls back to 10, which also keeps the
        // total_pages division below from dividing by zero.
        const int askedLimit = request.queryValue(QStringLiteral("limit")).toInt();
        const int limit = askedLimit > 0 ? askedLimit : 10;
        const int page = qMax(1, request.queryValue(QStringLiteral("page")).toInt());
        const int total = int(matching.size());
        QJsonArray rows;
        // Pages count from 1. With rating=4 there are 15 matches, so page 2 covers indexes 10 to
        // 14; a page past the end returns no rows, not an error.
        for (int i = (page - 1) * limit; i < qMin(total, page * limit); ++i)
            rows.append(matching.at(i));
        // total counts the filtered matches, not the whole store. total_pages rounds up: 15
        // matches at 10 a page give 24 / 10 = 2, and no matches give 0.
        return FakeResponse::body(
            200, QJsonObject{{QStringLiteral("success"), true},
                             {QStringLiteral("data"), rows},
                             {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                  {QStringLiteral("limit"), limit},
                                                                  {QStringLiteral("total"), total},
                                                                  {QStringLiteral("total_pages"),
                                                                   (total + limit - 1) / limit}}}});
    });
    // Query parameters are ignored here, so the summary covers all reviews whatever the list is
    // filtered by.
    service.onHandler(get, QStringLiteral("store/reviews/summary"),
                      [store](const FakeRequest &) { return FakeResponse::ok(reviewSummaryOf(store->reviews)); });

    // Serves both POST and PUT, because inserting overwrites any earlier reply.
    auto saveReply = [store](const FakeRequest &request) {
        // Sections count from 0, so in store/reviews/<id>/reply section 2 is the id. This depends
        // on the path having no leading slash.
        QJsonObject *review = reviewById(*store, QUrl::fromPercentEncoding(request.path.section(u'/', 2, 2).toUtf8()));
        if (!review)
            return FakeResponse::failure(404, QStringLiteral("Review not found"));
        // Blank text is refused after trimming, so any reply stored here also passes
        // reviewIsReplied.
        const QString text = request.jsonObject().value(QStringLiteral("reply")).toString().trimmed();
        if (text.isEmpty())
            return FakeResponse::failure(400, QStringLiteral("Reply cannot be empty"));
        review->insert(QStringLiteral("reply"), text);
        review->insert(QStringLiteral("replied_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        return FakeResponse::ok(*review);
    };
    service.onHandler(QStringLiteral("POST"), QStringLiteral("store/reviews/*/reply"), saveReply);
    service.onHandler(QStringLiteral("PUT"), QStringLiteral("store/reviews/*/reply"), saveReply);
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("store/reviews/*/reply"), [store](const FakeRequest &request) {
        QJsonObject *review = reviewById(*store, QUrl::fromPercentEncoding(request.path.section(u'/', 2, 2).toUtf8()));
        if (!review)
            return FakeResponse::failure(404, QStringLiteral("Review not found"));
        // Both keys go together so that no reply date outlives its reply. Deleting where there is
        // no reply succeeds as well.
        review->remove(QStringLiteral("reply"));
        review->remove(QStringLiteral("replied_at"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Reply deleted")}});
    });

    service.onHandler(get, QStringLiteral("/media/reviews/**"), [](const FakeRequest &request) {
        const QString name = request.path.section(u'/', -1);
        // Takes the number between the last dash and the next dot: photo-3.png gives 3. Splitting
        // on the dash means no negative number can come out, and a name without a number gives 0.
        const int n = name.section(u'-', -1).section(u'.', 0, 0).toInt();
        FakeResponse answer;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = "image/png";
        // The offsets give the same number a different colour per kind: photo-1 draws picture 1,
        // avatar-1 picture 3 and product-1 picture 5.
        answer.raw = reviewPicture(n + (name.startsWith(u"product") ? 4 : name.startsWith(u"avatar") ? 2 : 0));
        return answer;
    });
}

// Nothing else here refers to installReviewRoutes; it is reached through this object.
const RouteArea kReviewArea{"reviews", installReviewRoutes};

} // namespace

} // namespace zv::standin

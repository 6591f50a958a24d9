/*
 * Turns typed text or coordinates into places by querying an HTTP geocoder. Both public calls
 * build a parameter list, share one request coroutine that returns the raw body or nothing, and
 * then parse the JSON themselves. Network errors and unreadable answers are logged and become an
 * empty result, so callers cannot tell a failure from no match.
 */
#include "core/services/geocoding_service.h"

#include "core/services/app_settings.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <exception>

namespace zv {

GeocodingService::GeocodingService(const QString &baseUrl, QObject *parent, int timeout)
    : QObject(parent), m_baseUrl(baseUrl.trimmed().isEmpty() ? AppSettings::current().geocoderBaseUrl : baseUrl.trimmed()),
      m_network(new QNetworkAccessManager(this)), m_timeoutMs(timeout)
{
    // Paths such as "search" are appended directly, so the root must end in a slash.
    if (!m_baseUrl.endsWith(u'/'))
        m_baseUrl += u'/';
}

GeocodingService::~GeocodingService() = default;

// The arguments are taken by value so that they live in the coroutine while it is suspended; the
// path is still needed for the log afterwards.
QCoro::Task<std::optional<QByteArray>> GeocodingService::get(QString path, QList<QPair<QString, QString>> query)
{
    QUrl url(m_baseUrl + path);
    // Percent-encoded by hand: a query such as "A & B+C" must arrive as typed.
    QUrlQuery q;
    // "A & B+C" becomes "A%20%26%20B%2BC". Left raw, the "&" would start another parameter and the
    // "+" could be read as a space.
    for (const auto &[key, value] : query)
        q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(q);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "zv_store_app/1.0");
    request.setTransferTimeout(m_timeoutMs);
    QPointer<QNetworkReply> reply = m_network->get(request);
    // A reply that has already finished will not emit the signal again, so waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    // The reply may have been destroyed during the wait; the tracked pointer is then null.
    if (!reply)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the error and the body can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << "[GeocodingService]" << path << "failed:" << reply->errorString();
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

QCoro::Task<QList<PlaceSuggestion>> GeocodingService::searchPlaces(QString query)
{
    // Blank text never reaches the network; other text is sent untrimmed.
    if (query.trimmed().isEmpty())
        co_return {};
    QList<QPair<QString, QString>> params;
    params.append({QStringLiteral("q"), query});
    params.append({QStringLiteral("format"), QStringLiteral("json")});
    params.append({QStringLiteral("addressdetails"), QStringLiteral("1")});
    params.append({QStringLiteral("limit"), QStringLiteral("5")});
    const std::optional<QByteArray> body = co_await get(QStringLiteral("search"), std::move(params));
    QList<PlaceSuggestion> out;
    if (!body || body->trimmed().isEmpty())
        co_return out;
    const QJsonDocument doc = QJsonDocument::fromJson(*body);
    // Malformed JSON gives a null document, which is not an array either, so it also ends as an
    // empty list.
    if (!doc.isArray())
        co_return out;
    try {
        for (const QJsonValue &v : doc.array())
            if (v.isObject())
                out.append(PlaceSuggestion::fromNominatim(v.toObject()));
    } catch (const std::exception &e) {
        // One place that does not read fails the whole answer.
        qInfo().noquote() << "[GeocodingService] search answer unreadable:" << e.what();
        // Also drops the places read before the bad one: if the third of five throws, the first
        // two go too.
        out.clear();
    }
    co_return out;
}

QCoro::Task<std::optional<PlaceSuggestion>> GeocodingService::reverseGeocode(double latitude, double longitude)
{
    // Writes the fewest digits that read back as the same double. The default six digits would
    // shorten 104.928212 to 104.928 and move the point.
    const auto number = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    QList<QPair<QString, QString>> params;
    params.append({QStringLiteral("lat"), number(latitude)});
    params.append({QStringLiteral("lon"), number(longitude)});
    params.append({QStringLiteral("format"), QStringLiteral("json")});
    params.append({QStringLiteral("addressdetails"), QStringLiteral("1")});
    const std::optional<QByteArray> body = co_await get(QStringLiteral("reverse"), std::move(params));
    if (!body)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*body);
    if (!doc.isObject() || doc.object().isEmpty())
        co_return std::nullopt;
    try {
        co_return PlaceSuggestion::fromNominatim(doc.object());
    } catch (const std::exception &e) {
        qInfo().noquote() << "[GeocodingService] reverse answer unreadable:" << e.what();
        co_return std::nullopt;
    }
}

} // namespace zv

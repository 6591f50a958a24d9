#pragma once

#include "core/services/place_suggestion.h"

#include <QCoro/QCoroFwd>

#include <QList>
#include <QObject>

#include <optional>

class QNetworkAccessManager;


namespace zv {

// Place search and reverse look-up over a Nominatim-speaking service. Nothing here fails:
// a search fails to an empty list, a look-up to nothing.
class GeocodingService final : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 10000;

    // `baseUrl`: the service's root; empty takes the setting.
    explicit GeocodingService(const QString &baseUrl = {}, QObject *parent = nullptr, int timeout = timeoutMs);
    ~GeocodingService() override;

    QString baseUrl() const { return m_baseUrl; }
    QCoro::Task<QList<PlaceSuggestion>> searchPlaces(QString query);
    QCoro::Task<std::optional<PlaceSuggestion>> reverseGeocode(double latitude, double longitude);

private:
    QCoro::Task<std::optional<QByteArray>> get(QString path, QList<QPair<QString, QString>> query);

    QString m_baseUrl;
    QNetworkAccessManager *m_network;
    int m_timeoutMs;
};

} // namespace zv

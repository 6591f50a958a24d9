#include "core/network/api_client.h"

#include "core/services/auth_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>

namespace zv {

namespace {

constexpr int kDefaultTimeoutMs = 30000;
const QByteArray kRetryHeader = "x-retry";

// The one refresh of the process, shared by every client.
class RefreshOutcome final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool ok = false;
    void complete(bool success)
    {
        ok = success;
        done = true;
        Q_EMIT completed();
    }
Q_SIGNALS:
    void completed();
};

struct RefreshState {
    bool inFlight = false;
    std::shared_ptr<RefreshOutcome> outcome;
};

RefreshState &refreshState()
{
    static RefreshState state;
    return state;
}

QCoro::Task<bool> awaitOutcome(std::shared_ptr<RefreshOutcome> outcome)
{
    if (!outcome->done)
        co_await qCoro(outcome.get(), &RefreshOutcome::completed);
    co_return outcome->ok;
}

bool hasHeader(const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void setHeader(QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, v] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    headers.append({name, value});
}

QString bodyForLog(const RequestBody &body)
{
    if (const auto *json = std::get_if<QJsonValue>(&body)) {
        const QByteArray bytes = json->isArray() ? QJsonDocument(json->toArray()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(json->toObject()).toJson(QJsonDocument::Compact);
        return ApiClient::maskForLog(bytes);
    }
    if (const auto *ordered = std::get_if<json::OrderedObject>(&body))
        return ApiClient::maskForLog(ordered->toJson());
    if (const auto *form = std::get_if<MultipartForm>(&body))
        return QStringLiteral("<multipart: %1 fields, %2 files>").arg(form->fields.size()).arg(form->files.size());
    return {};
}

QString queryForLog(const QUrl &url)
{
    QUrlQuery query(url);
    static const QRegularExpression secret(QStringLiteral("token|password|otp|code|secret"),
                                           QRegularExpression::CaseInsensitiveOption);
    auto items = query.queryItems();
    for (auto &[key, value] : items)
        if (secret.match(key).hasMatch())
            value = QStringLiteral("***");
    query.setQueryItems(items);
    QUrl copy = url;
    copy.setQuery(query);
    return copy.toDisplayString();
}

} // namespace

// ---- ByteStream -------------------------------------------------------------------------------

ByteStream::ByteStream(QNetworkReply *reply) : m_reply(reply)
{
    reply->setParent(this);
    connect(reply, &QNetworkReply::readyRead, this, [this] { Q_EMIT chunk(m_reply->readAll()); });
    connect(reply, &QNetworkReply::finished, this, [this] {
        if (m_reply->bytesAvailable() > 0)
            Q_EMIT chunk(m_reply->readAll());
        if (m_reply->error() != QNetworkReply::NoError && m_reply->error() != QNetworkReply::OperationCanceledError)
            Q_EMIT failed(m_reply->errorString());
        Q_EMIT finished();
    });
}

ByteStream::~ByteStream()
{
    m_reply->disconnect(this);
    m_reply->abort();
}

void ByteStream::cancel()
{
    m_reply->abort();
}

// ---- ApiClient --------------------------------------------------------------------------------

ApiClient::ApiClient(std::shared_ptr<AuthService> auth, AppSettings settings, QObject *parent)
    : QObject(parent), m_auth(std::move(auth)), m_settings(std::move(settings)),
      m_network(new QNetworkAccessManager(this))
{
    // Certificates are validated as usual; a failing one is refused and logged.
    connect(m_network, &QNetworkAccessManager::sslErrors, this, [](QNetworkReply *reply, const QList<QSslError> &) {
        qWarning().noquote() << QStringLiteral("[ApiClient] Rejected SSL cert for %1:%2")
                                    .arg(reply->url().host())
                                    .arg(reply->url().port(443));
    });
}

ApiClient::~ApiClient() = default;

QString ApiClient::segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl ApiClient::urlFor(const QString &path, const QVariantMap &query) const
{
    QString relative = path;
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    QUrl url(m_settings.apiBaseUrl + relative, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QUrlQuery q(url);
        for (auto it = query.begin(); it != query.end(); ++it) {
            const QVariant &v = it.value();
            if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList) {
                for (const QVariant &item : v.toList())
                    q.addQueryItem(it.key(), QString::fromLatin1(QUrl::toPercentEncoding(item.toString())));
            } else {
                q.addQueryItem(it.key(), QString::fromLatin1(QUrl::toPercentEncoding(v.toString())));
            }
        }
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

QString ApiClient::maskForLog(const QByteArray &body)
{
    QString text = QString::fromUtf8(body);
    static const QRegularExpression secret(
        QStringLiteral(R"RE(("[^"]*(?:token|password|otp|code|secret)[^"]*"\s*:\s*)("(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?))RE"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secret, QStringLiteral("\\1\"***\""));
    if (text.size() > 2000)
        text = text.left(2000) + QStringLiteral("…");
    return text;
}

QCoro::Task<QString> ApiClient::bearer(bool useDefaultToken) const
{
    // co_await stays a statement of its own: GCC 12 mishandles temporaries around it.
    QString token;
    if (!useDefaultToken && m_auth) {
        const std::optional<QString> stored = co_await m_auth->getAccessToken();
        token = stored.value_or(QString());
    }
    if (token.isEmpty())
        token = m_settings.serviceToken;
    co_return token.startsWith(QStringLiteral("Bearer ")) ? token : QStringLiteral("Bearer ") + token;
}

QCoro::Task<ApiClient::Answer> ApiClient::request(const QString &method, const QString &path, const RequestBody &body,
                                                  const RequestOptions &options, const QVariantMap &query,
                                                  bool useDefaultToken)
{
    Prepared p;
    p.method = method;
    p.path = path;
    p.query = query;
    p.body = body;
    p.timeoutMs = options.timeoutMs;
    const QString authorization = co_await bearer(useDefaultToken);
    p.headers.append({QByteArray("Authorization"), authorization.toUtf8()});
    if (!std::holds_alternative<MultipartForm>(body)) {
        p.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        p.headers.append({QByteArray("Accept"), QByteArray("application/json")});
    }
    for (const auto &[name, value] : options.headers)
        setHeader(p.headers, name, value);
    co_return co_await execute(std::move(p));
}

QCoro::Task<ApiClient::Answer> ApiClient::send(const Prepared &p)
{
    const QUrl url = urlFor(p.path, p.query);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &[name, value] : p.headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    QByteArray payload;
    if (const auto *json = std::get_if<QJsonValue>(&p.body)) {
        payload = json->isArray() ? QJsonDocument(json->toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(json->toObject()).toJson(QJsonDocument::Compact);
        reply = m_network->sendCustomRequest(request, p.method.toLatin1(), payload);
    } else if (const auto *ordered = std::get_if<json::OrderedObject>(&p.body)) {
        reply = m_network->sendCustomRequest(request, p.method.toLatin1(), ordered->toJson());
    } else if (const auto *form = std::get_if<MultipartForm>(&p.body)) {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &field : form->fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(field.name));
            part.setBody(field.value.toUtf8());
            multi->append(part);
        }
        for (const auto &file : form->files) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file.name, file.fileName));
            if (!file.contentType.isEmpty())
                part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
            part.setBody(file.data);
            multi->append(part);
        }
        reply = m_network->sendCustomRequest(request, p.method.toLatin1(), multi);
        multi->setParent(reply);
    } else {
        reply = m_network->sendCustomRequest(request, p.method.toLatin1());
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    qInfo().noquote() << "[ApiClient] -->" << p.method << queryForLog(url) << bodyForLog(p.body);

    // Our own inactivity timer, so that a time-out is told apart from a cancel.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(p.timeoutMs.value_or(kDefaultTimeoutMs));
    connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, &timer, [&timer] { timer.start(); });
    connect(reply, &QNetworkReply::uploadProgress, &timer, [&timer] { timer.start(); });
    timer.start();
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer.stop();

    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        answer.status = status.toInt();
    answer.raw = reply->readAll();
    if (!answer.raw.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.raw, &error);
        if (error.error != QJsonParseError::NoError)
            answer.body = QJsonValue(QJsonValue::Null);
        else
            answer.body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    const bool accepted = answer.status && *answer.status >= 200 && *answer.status < 300
                          && reply->error() == QNetworkReply::NoError;
    if (accepted) {
        qInfo().noquote() << "[ApiClient] <--" << *answer.status << url.path() << maskForLog(answer.raw);
        co_return answer;
    }

    TransportFailure kind = TransportFailure::unknown;
    if (timedOut)
        kind = TransportFailure::receiveTimeout;
    else if (answer.status)
        kind = TransportFailure::badResponse;
    else
        kind = transportFailureFromNetworkError(reply->error());
    std::optional<TransportAnswer> transport;
    if (answer.status)
        transport = TransportAnswer{answer.status, answer.body.isUndefined() ? QJsonValue(QJsonValue::Null)
                                                   : answer.body.isNull() ? QJsonValue(QString::fromUtf8(answer.raw))
                                                                          : answer.body};
    answer.failure = mapTransportFailure(kind, transport);
    qWarning().noquote() << "[ApiClient] <-- failed" << (answer.status ? QString::number(*answer.status) : QStringLiteral("-"))
                         << url.path() << answer.failure->typeName() << maskForLog(answer.raw);
    co_return answer;
}

bool ApiClient::shouldRefreshToken(const Prepared &p, const Answer &answer) const
{
    if (hasHeader(p.headers, kRetryHeader))
        return false;
    if (dynamic_cast<const ExpiredTokenException *>(answer.failure.get()))
        return true;
    if (answer.status != 401 && answer.status != 500)
        return false;
    if (!answer.body.isObject())
        return false;
    const QJsonObject body = answer.body.toObject();
    QJsonValue message = body.value(QLatin1String("message"));
    if (message.isUndefined() || message.isNull())
        message = body.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    if (message.isUndefined() || message.isNull())
        message = body.value(QLatin1String("detail"));
    const QString text = message.isString() ? message.toString() : message.toVariant().toString();
    return isExpiredTokenMessage(text);
}

QCoro::Task<ApiClient::Answer> ApiClient::execute(Prepared p)
{
    Answer answer = co_await send(p);
    if (!answer.failure || !shouldRefreshToken(p, answer))
        co_return answer;
    if (p.path.toLower().contains(QStringLiteral("auth/refresh")) || p.authRetry > 0)
        co_return answer;

    RefreshState &state = refreshState();
    if (state.inFlight) {
        const bool ok = co_await awaitOutcome(state.outcome);
        if (!ok)
            co_return answer;
        const int attempt = p.authRetry + 1;
        co_return co_await retry(std::move(p), attempt);
    }

    state.inFlight = true;
    state.outcome = std::make_shared<RefreshOutcome>();
    auto outcome = state.outcome;
    const bool ok = co_await refreshToken();
    state.inFlight = false;
    outcome->complete(ok);
    if (!ok) {
        try {
            if (m_auth)
                co_await m_auth->logout();
        } catch (const std::exception &e) {
            qWarning() << "[ApiClient] sign-out after a failed refresh failed:" << e.what();
        }
        co_return answer;
    }
    const int attempt = p.authRetry + 1;
    co_return co_await retry(std::move(p), attempt);
}

QCoro::Task<ApiClient::Answer> ApiClient::retry(Prepared p, int attempt)
{
    const QString authorization = co_await bearer(false);
    setHeader(p.headers, "Authorization", authorization.toUtf8());
    setHeader(p.headers, kRetryHeader, "true");
    p.authRetry = attempt;
    co_return co_await execute(std::move(p));
}

QCoro::Task<bool> ApiClient::refreshToken()
{
    try {
        std::optional<QString> stored;
        if (m_auth)
            stored = co_await m_auth->getRefreshToken();
        const QString refresh = stored.value_or(QString());
        if (refresh.isEmpty())
            co_return false;
        QNetworkRequest request(urlFor(QStringLiteral("auth/refresh")));
        request.setRawHeader("Authorization", "Bearer " + m_settings.serviceToken.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(kDefaultTimeoutMs);
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refresh}}).toJson(QJsonDocument::Compact);
        qInfo().noquote() << "[ApiClient] --> POST auth/refresh" << maskForLog(body);
        QNetworkReply *reply = m_network->post(request, body);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray raw = reply->readAll();
        qInfo().noquote() << "[ApiClient] <--" << status << "auth/refresh" << maskForLog(raw);
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        if (status != 200 || !doc.isObject())
            co_return false;
        co_await m_auth->saveAuthResponse(doc.object());
        co_return true;
    } catch (const std::exception &e) {
        qWarning() << "[ApiClient] refresh failed:" << e.what();
        co_return false;
    }
}

void ApiClient::throwRefusedEnvelope(std::optional<int> status, const QJsonObject &body,
                                     const std::optional<QString> &message, const std::optional<QString> &error)
{
    const MessageCode found = extractMessageCode(body);
    std::optional<QString> text = found.message;
    if (!text || text->isEmpty())
        text = message;
    if (!text || text->isEmpty())
        text = error;
    if (!text || text->isEmpty())
        text = QStringLiteral("Unknown server error");
    std::optional<QString> code = found.code;
    if (!code && status)
        code = QString::number(*status);
    mapStatus(status, code, QJsonValue(QJsonValue::Null), text, found.messageKey, found.messageKh)->raise();
    std::abort(); // raise() never returns
}

QCoro::Task<std::unique_ptr<ByteStream>> ApiClient::getStream(QString path)
{
    QNetworkRequest request(urlFor(path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    const QString authorization = co_await bearer(false);
    request.setRawHeader("Authorization", authorization.toUtf8());
    qInfo().noquote() << "[ApiClient] --> GET (stream)" << path;
    QNetworkReply *reply = m_network->get(request);
    auto stream = std::make_unique<ByteStream>(reply);
    // Wait for the status line before handing the stream out.
    if (!reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_await qCoro(reply, &QNetworkReply::metaDataChanged);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->isFinished() && reply->error() != QNetworkReply::NoError) {
        std::optional<TransportAnswer> answer;
        if (status.isValid())
            answer = TransportAnswer{status.toInt(), QJsonDocument::fromJson(reply->readAll()).object()};
        mapTransportFailure(status.isValid() ? TransportFailure::badResponse
                                             : transportFailureFromNetworkError(reply->error()),
                            answer)
            ->raise();
    }
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        mapTransportFailure(TransportFailure::badResponse,
                            TransportAnswer{status.toInt(), QJsonDocument::fromJson(reply->readAll()).object()})
            ->raise();
    }
    if (status.toInt() == 204)
        throw std::runtime_error("SSE stream returned no body for " + path.toStdString());
    co_return stream;
}

} // namespace zv

#include "api_client.moc"

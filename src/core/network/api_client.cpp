/*
 * Sends the application's HTTP requests, turns replies into an Answer or a failure, and renews an
 * expired access token on the way. request() goes through requestSteps(), execute() and send();
 * send() collects the secrets, transfers the body by one of two transports and lets answerOf()
 * read the result. When the failure means an expired token, execute() waits for refreshOnce() and
 * repeats the request through retry(), at most once. getStream() follows the same pattern for an
 * event stream but hands over an open reply. The refresh state is shared by all clients, while
 * each client has its own network manager.
 */
#include "core/network/api_client.h"

#include "core/network/secret_mask.h"
#include "core/network/upload_transport.h"
#include "core/services/auth_service.h"
#include "core/utils/job.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QElapsedTimer>
#include <QIODevice>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <cstring>
#include <utility>

namespace zv {

namespace {

constexpr int kDefaultTimeoutMs = 30000;
// Marks a repeated request. shouldRefreshToken() turns down a request carrying it, which keeps one
// expired answer from starting refresh after refresh.
const QByteArray kRetryHeader = "x-retry";

// The one refresh of the process, shared by every client.
class RefreshOutcome final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool ok = false;
    // ok and done are set before the signal, because a waiter may resume inside the emit and read
    // them at once.
    void complete(bool success)
    {
        ok = success;
        done = true;
        Q_EMIT completed();
    }
Q_SIGNALS:
    void completed();
};

// outcome is replaced for each refresh and stays set afterwards; inFlight tells whether it is
// still pending. Nothing locks these fields, so clients must use them from one thread.
struct RefreshState {
    bool inFlight = false;
    std::shared_ptr<RefreshOutcome> outcome;
};

RefreshState &refreshState()
{
    static RefreshState state;
    return state;
}

// Taken by value so that the outcome outlives the wait even if a new refresh replaces it in the
// state. done is tested first, since a signal already emitted would never come again.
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

// Replaces the first header of that name, ignoring case, and keeps its place and spelling; appends
// when there is none. Setting "authorization" over "Authorization" therefore leaves one header,
// not two.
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

// Fires once, on the first of several signals connected to open().
class Latch final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    void open()
    {
        if (done)
            return;
        done = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A request body that can be read only once. When a connection drops before any answer
// byte, Qt sends a buffered request again on a new connection, so the service would record
// a sale twice; with this body the resend fails (ContentReSendError) and the caller gets the
// failure instead.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray data, QObject *parent = nullptr) : QIODevice(parent), m_data(std::move(data))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A sequential device has no position to seek back to; together with the refused reset() this
    // is what stops a second sending.
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size(); }

protected:
    // Hands out the next piece and advances. With 10 bytes and a max of 4 the calls give 4, 4 and
    // 2, then -1, which tells the reader that the body has ended.
    qint64 readData(char *out, qint64 max) override
    {
        if (m_pos >= m_data.size())
            return -1;
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// QJsonDocument takes only an array or an object at the top, so any other value, null included, is
// written as {}.
QByteArray jsonBytes(const QJsonValue &json)
{
    return json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
}

// A multipart form as the blocks of its body in order (a file's data stays shared, not
// copied), with the Content-Type that names its boundary.
std::pair<QList<QByteArray>, QByteArray> multipartBlocks(const MultipartForm &form)
{
    const QByteArray boundary = "boundary_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QList<QByteArray> blocks;
    QByteArray head;
    // head collects the text between two data blocks and, after the first part, starts with the
    // line break that ends the previous data. Each part adds two blocks and the end adds one, so a
    // form with one field and one file gives five.
    auto part = [&](const QByteArray &disposition, const QByteArray &contentType, const QByteArray &data) {
        head += "--" + boundary + "\r\n";
        head += "Content-Disposition: " + disposition + "\r\n";
        if (!contentType.isEmpty())
            head += "Content-Type: " + contentType + "\r\n";
        head += "\r\n";
        blocks.append(std::exchange(head, {}));
        blocks.append(data);
        head = "\r\n";
    };
    // A quote or line break in a picked file's name must not end the header or start another.
    auto quoted = [](QString text) {
        text.replace(u'"', QStringLiteral("%22")).replace(u'\r', u' ').replace(u'\n', u' ');
        return text;
    };
    auto fields = [&] {
        for (const auto &field : form.fields)
            part(QStringLiteral("form-data; name=\"%1\"").arg(quoted(field.name)).toUtf8(), {}, field.value.toUtf8());
    };
    if (!form.filesFirst)
        fields();
    for (const auto &file : form.files)
        part(QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(quoted(file.name), quoted(file.fileName)).toUtf8(),
             file.contentType, file.data);
    if (form.filesFirst)
        fields();
    head += "--" + boundary + "--\r\n";
    blocks.append(head);
    return {blocks, "multipart/form-data; boundary=" + boundary};
}

// The same form as one byte array.
std::pair<QByteArray, QByteArray> multipartBytes(const MultipartForm &form)
{
    auto [blocks, contentType] = multipartBlocks(form);
    qsizetype size = 0;
    for (const QByteArray &block : blocks)
        size += block.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArray &block : blocks)
        out.append(block);
    return {out, contentType};
}

// Puts a one-shot body on the request and sends it.
QNetworkReply *sendOnce(QNetworkAccessManager *network, QNetworkRequest request, const QByteArray &method,
                        const QByteArray &data)
{
    // Without this attribute Qt copies the sequential body into a buffer of its own, which it
    // could send again. The length must then be given, because a sequential device cannot tell its
    // size.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
    auto *body = new OneShotBody(data);
    QNetworkReply *reply = network->sendCustomRequest(request, method, body);
    // The reply reads the body while sending, so the body must live as long as the reply; as its
    // child it is deleted with it.
    body->setParent(reply);
    return reply;
}

} // namespace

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
    // Qt resolves dot segments: "sales/" + ".." + "/receipt" would ask for "/receipt".
    const QString decoded = QUrl::fromPercentEncoding(id.toUtf8());
    // Both spellings are tested: "%2e%2e" differs from ".." as written but equals it once decoded.
    // An id that passes is encoded whole, so "a/b" becomes "a%2Fb" and stays one path segment.
    for (const QString &name : {id, decoded})
        if (name.isEmpty() || name == u"." || name == u"..")
            throw ValidationException(ExceptionInfo{
                QStringLiteral("Invalid identifier \"%1\" in a request path").arg(id.left(40)), {}, {}, {}, {}});
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl ApiClient::urlFor(const QString &path, const QVariantMap &query) const
{
    QString relative = path;
    // The path is joined to apiBaseUrl by plain concatenation, so the base must end with a slash;
    // leading slashes of the path are removed to avoid doubling it.
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    QUrl url(m_settings.apiBaseUrl + relative, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QUrlQuery q(url);
        for (auto it = query.begin(); it != query.end(); ++it) {
            const QVariant &v = it.value();
            // A list becomes one item per element under the same key: ids = [1, 2] gives
            // ids=1&ids=2. Values are encoded before they are added, because QUrlQuery expects
            // encoded text and would leave a plus sign as it is.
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

QUrl ApiClient::urlFor(const QString &path, const QVariantMap &query, const QueryItems &ordered) const
{
    QUrl url = urlFor(path, query);
    if (ordered.isEmpty())
        return url;
    QUrlQuery q(url);
    for (const auto &[key, value] : ordered)
        q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

// Works on text, not on parsed JSON, so a body need not be complete. A key that merely contains
// one of the listed words counts, "barcode" as much as "code"; {"otp":123456} becomes
// {"otp":"***"}.
QString ApiClient::maskForLog(const QByteArray &body, const SecretMask *mask)
{
    QString text = QString::fromUtf8(body);
    if (mask)
        text = mask->apply(text);
    // A value cut before its closing quote is masked to the end of the text.
    static const QRegularExpression secret(
        QStringLiteral(R"RE(("[^"]*(?:token|password|otp|code|secret)[^"]*"\s*:\s*)("(?:[^"\\]|\\.?)*(?:"|$)|-?\d+(?:\.\d+)?))RE"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secret, QStringLiteral("\\1\"***\""));
    // A messenger link command and the start value of a bot link let anyone link a chat.
    static const QRegularExpression linkCommand(QStringLiteral(R"RE(("link_command"\s*:\s*)("(?:[^"\\]|\\.?)*(?:"|$)))RE"));
    text.replace(linkCommand, QStringLiteral("\\1\"***\""));
    static const QRegularExpression startValue(QStringLiteral(R"RE(("bot_link"\s*:\s*"[^"]*?[?&]start(?:group)?=)[^"&]*)RE"));
    text.replace(startValue, QStringLiteral("\\1***"));
    // Cutting comes last: a secret cut in two earlier might no longer be recognised by the mask.
    if (text.size() > 2000)
        text = text.left(2000) + QStringLiteral("…");
    return text;
}

// Prefers the signed-in user's stored token and falls back on the service token when the default
// is asked for, no sign-in service exists or nothing is stored. A token already starting with
// "Bearer " is not prefixed again.
Job<QString> ApiClient::bearer(bool useDefaultToken) const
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

// Turns the end of an abandoned job into the shared cancelled failure, so callers meet a member of
// the AppException family instead of JobAbandoned. steps is taken by value so that it lives in
// this coroutine's frame.
template <class T> QCoro::Task<T> ApiClient::cancelledWithClient(Job<T> steps)
{
    try {
        co_return co_await std::move(steps);
    } catch (const JobAbandoned &) {
        UnknownException::cancelled()->raise();
    }
}

QCoro::Task<ApiClient::Answer> ApiClient::request(const QString &method, const QString &path, const RequestBody &body,
                                                  const RequestOptions &options, const QVariantMap &query,
                                                  bool useDefaultToken, const QueryItems &orderedQuery)
{
    return cancelledWithClient(requestSteps(method, path, body, options, query, useDefaultToken, orderedQuery));
}

Job<ApiClient::Answer> ApiClient::requestSteps(QString method, QString path, RequestBody body, RequestOptions options,
                                               QVariantMap query, bool useDefaultToken, QueryItems orderedQuery)
{
    Prepared p;
    p.method = method;
    p.path = path;
    p.query = query;
    p.orderedQuery = orderedQuery;
    p.body = body;
    p.timeoutMs = options.timeoutMs;
    // Only a form can go through the bulk transport; sendBulk() relies on this test, as its
    // std::get would throw for any other body.
    p.bulkUpload = options.bulkUpload && std::holds_alternative<MultipartForm>(body);
    const QString authorization = co_await bearer(useDefaultToken);
    p.headers.append({QByteArray("Authorization"), authorization.toUtf8()});
    // A form must not get application/json: its Content-Type carries the boundary, which is known
    // only once send() or sendBulk() has built the body.
    if (!std::holds_alternative<MultipartForm>(body)) {
        p.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        p.headers.append({QByteArray("Accept"), QByteArray("application/json")});
    }
    // Applied last, so a caller's own header replaces a default of the same name, Authorization
    // included.
    for (const auto &[name, value] : options.headers)
        setHeader(p.headers, name, value);
    co_return co_await execute(std::move(p));
}

// Gathers the values to hide before anything is sent: the token of this request, the service
// token, both stored tokens, and the named values of body and query.
Job<std::shared_ptr<const SecretMask>> ApiClient::secretsOf(const Prepared &p) const
{
    auto mask = std::make_shared<SecretMask>();
    for (const auto &[name, value] : p.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
            QString token = QString::fromUtf8(value);
            if (token.startsWith(QStringLiteral("Bearer ")))
                token = token.mid(7);
            mask->add(token);
        }
    }
    mask->add(m_settings.serviceToken);
    if (m_auth) {
        const std::optional<QString> access = co_await m_auth->getAccessToken();
        mask->add(access.value_or(QString()));
        const std::optional<QString> refresh = co_await m_auth->getRefreshToken();
        mask->add(refresh.value_or(QString()));
    }
    if (const auto *json = std::get_if<QJsonValue>(&p.body))
        mask->addJson(*json);
    else if (const auto *ordered = std::get_if<json::OrderedObject>(&p.body))
        mask->addJson(QJsonDocument::fromJson(ordered->toJson()).object());
    else if (const auto *form = std::get_if<MultipartForm>(&p.body))
        for (const auto &field : form->fields)
            mask->addField(field.name, field.value);
    for (auto it = p.query.begin(); it != p.query.end(); ++it)
        mask->addField(it.key(), it.value().toString());
    for (const auto &[key, value] : p.orderedQuery)
        mask->addField(key, value);
    co_return mask;
}

// p is held by reference across several waits, so the caller must keep it alive; execute() has it
// in its own frame.
Job<ApiClient::Answer> ApiClient::send(const Prepared &p)
{
    const std::shared_ptr<const SecretMask> mask = co_await secretsOf(p);
    const QUrl url = urlFor(p.path, p.query, p.orderedQuery);
    if (p.bulkUpload) {
        qInfo().noquote() << "[ApiClient] -->" << p.method << url.path();
        QElapsedTimer clock;
        clock.start();
        Exchange exchange = co_await sendBulk(p, url);
        exchange.method = p.method;
        exchange.elapsedMs = clock.elapsed();
        co_return answerOf(url, mask, std::move(exchange));
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &[name, value] : p.headers)
        request.setRawHeader(name, value);

    // Every request but a read goes out with a one-shot body, so Qt never sends it twice.
    QByteArray payload;
    if (const auto *json = std::get_if<QJsonValue>(&p.body)) {
        payload = jsonBytes(*json);
    } else if (const auto *ordered = std::get_if<json::OrderedObject>(&p.body)) {
        payload = ordered->toJson();
    } else if (const auto *form = std::get_if<MultipartForm>(&p.body)) {
        auto [bytes, contentType] = multipartBytes(*form);
        payload = std::move(bytes);
        if (!hasHeader(p.headers, "Content-Type"))
            request.setRawHeader("Content-Type", contentType);
    }
    const QByteArray method = p.method.toLatin1();
    QNetworkReply *reply = nullptr;
    if (method == "GET" || method == "HEAD")
        reply = payload.isEmpty() ? m_network->sendCustomRequest(request, method)
                                  : m_network->sendCustomRequest(request, method, payload);
    else
        reply = sendOnce(m_network, request, method, payload);
    // deleteLater() rather than delete, because this coroutine can be resumed from inside one of
    // the reply's own signals. The guard also covers a coroutine destroyed while it waits.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    // The log keeps what was asked of whom, never what was sent or answered: bodies and queries
    // carry customers' names and phone numbers.
    qInfo().noquote() << "[ApiClient] -->" << p.method << url.path();
    QElapsedTimer clock;
    clock.start();

    // Our own inactivity timer, so that a time-out is told apart from a cancel.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(p.timeoutMs.value_or(kDefaultTimeoutMs));
    connect(&timer, &QTimer::timeout, reply, [&] {
        // Set before abort(), which emits finished and may resume the coroutine at once; Qt itself
        // would report the abort as a cancel.
        timedOut = true;
        reply->abort();
    });
    // Each sign of progress restarts the limit, so it bounds silence and not the whole transfer:
    // with 30000 ms, a download of two minutes passes if bytes keep coming.
    connect(reply, &QNetworkReply::downloadProgress, &timer, [&timer] { timer.start(); });
    connect(reply, &QNetworkReply::uploadProgress, &timer, [&timer] { timer.start(); });
    timer.start();
    // finished is emitted once; waiting for it on a reply that has already ended would never
    // return.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer.stop();

    Exchange exchange;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        exchange.status = status.toInt();
    exchange.raw = reply->readAll();
    exchange.transportOk = !timedOut && reply->error() == QNetworkReply::NoError;
    exchange.kind = timedOut ? TransportFailure::receiveTimeout : transportFailureFromNetworkError(reply->error());
    exchange.method = p.method;
    exchange.elapsedMs = clock.elapsed();
    co_return answerOf(url, mask, std::move(exchange));
}

// Sends a form through UploadTransport as a list of blocks, so large files need not be joined into
// one array as multipartBytes() does. The result has the same Exchange shape as the normal path,
// and send() adds method and time.
Job<ApiClient::Exchange> ApiClient::sendBulk(const Prepared &p, const QUrl &url)
{
    const auto &form = std::get<MultipartForm>(p.body);
    auto [blocks, contentType] = multipartBlocks(form);
    UploadRequest request;
    request.url = url;
    request.method = p.method.toLatin1();
    request.headers = p.headers;
    if (!hasHeader(p.headers, "Content-Type"))
        request.headers.append({QByteArray("Content-Type"), contentType});
    request.body = std::move(blocks);
    request.inactivityMs = p.timeoutMs.value_or(kDefaultTimeoutMs);
    if (!m_uploads)
        m_uploads = std::make_unique<UploadTransport>();
    const UploadAnswer answer = co_await m_uploads->send(std::move(request));
    Exchange exchange;
    exchange.status = answer.status;
    exchange.raw = answer.raw;
    exchange.transportOk = !answer.failure;
    exchange.kind = answer.failure.value_or(TransportFailure::badResponse);
    co_return exchange;
}

ApiClient::Answer ApiClient::answerOf(const QUrl &url, std::shared_ptr<const SecretMask> mask, Exchange exchange)
{
    Answer answer;
    answer.mask = mask;
    answer.status = exchange.status;
    answer.raw = std::move(exchange.raw);
    if (!answer.raw.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.raw, &error);
        if (error.error != QJsonParseError::NoError)
            answer.body = QJsonValue(QJsonValue::Null);
        else
            answer.body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    // A 2xx status alone is not enough: if the connection breaks after the status line,
    // transportOk is false and the answer fails. With a 200 and half a JSON body the caller gets a
    // ServerException with code "200" and the unexpectedAnswer() text.
    const bool accepted = answer.status && *answer.status >= 200 && *answer.status < 300 && exchange.transportOk;
    if (accepted) {
        qInfo().noquote() << "[ApiClient] <--" << *answer.status << exchange.method << url.path()
                          << QStringLiteral("%1 ms").arg(exchange.elapsedMs);
        return answer;
    }

    TransportFailure kind = exchange.kind;
    // A status means the service did answer, so its status and body decide instead of Qt's error.
    // A time-out stays a time-out even when headers had arrived.
    if (kind != TransportFailure::receiveTimeout && answer.status)
        kind = TransportFailure::badResponse;
    std::optional<TransportAnswer> transport;
    if (answer.status) {
        // A body that is not JSON (a proxy's page, an answer cut in the middle) is never shown
        // as it is; only a plain "token expired" keeps its meaning.
        QJsonValue body = answer.body;
        if (body.isUndefined())
            body = QJsonValue(QJsonValue::Null);
        else if (body.isNull())
            body = isExpiredTokenMessage(QString::fromUtf8(answer.raw)) ? QJsonValue(QString::fromUtf8(answer.raw))
                                                                        : QJsonValue(unexpectedAnswer());
        transport = TransportAnswer{answer.status, body};
    }
    answer.failure = mask->apply(*mapTransportFailure(kind, transport));
    qWarning().noquote() << "[ApiClient] <-- failed" << (answer.status ? QString::number(*answer.status) : QStringLiteral("-"))
                         << exchange.method << url.path() << QStringLiteral("%1 ms").arg(exchange.elapsedMs)
                         << answer.failure->typeName() << answer.failure->message();
    return answer;
}

// Decides whether a refused request may be repeated after a refresh. A request already marked is
// turned down first; an ExpiredTokenException is enough whatever the status; otherwise only a 401
// or 500 whose message, error.message or detail says so qualifies.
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


// execute() and retry() call each other, and authRetry ends the loop: a repeat carries a count
// above 0, so an expired answer to it is returned as it is. The auth/refresh path is excluded, so
// that a refused refresh does not start another.
Job<ApiClient::Answer> ApiClient::execute(Prepared p)
{
    Answer answer = co_await send(p);
    if (!answer.failure || !shouldRefreshToken(p, answer))
        co_return answer;
    if (p.path.toLower().contains(QStringLiteral("auth/refresh")) || p.authRetry > 0)
        co_return answer;
    const bool ok = co_await refreshOnce();
    if (!ok)
        co_return answer;
    const int attempt = p.authRetry + 1;
    co_return co_await retry(std::move(p), attempt);
}

// Lets one caller refresh while the others wait for its result. If three requests find the token
// expired while the refresh is running, one call goes to auth/refresh and all three then repeat
// with the new token.
Job<bool> ApiClient::refreshOnce()
{
    RefreshState &state = refreshState();
    if (state.inFlight) {
        const bool ok = co_await awaitOutcome(state.outcome);
        co_return ok;
    }
    // No wait may come between the inFlight test and this line, or two callers could both start a
    // refresh.
    state.inFlight = true;
    state.outcome = std::make_shared<RefreshOutcome>();
    // Settled however this ends, also when the client goes first: the refresh is the process's,
    // and the other clients waiting on it must not wait for ever.
    struct Settle {
        RefreshState &state;
        std::shared_ptr<RefreshOutcome> outcome;
        bool ok = false;
        // inFlight is cleared before complete() wakes the waiters, since one of them may run at
        // once and find a new refresh necessary. The struct holds its own outcome pointer because
        // such a refresh replaces state.outcome.
        ~Settle()
        {
            state.inFlight = false;
            outcome->complete(ok);
        }
    };
    bool ok = false;
    {
        // The inner block ends the refresh before any sign-out, so waiters get their result
        // without waiting for logout(). Settle's ok stays false if refreshToken() leaves by an
        // exception or the coroutine is destroyed.
        Settle settle{state, state.outcome};
        ok = co_await refreshToken();
        settle.ok = ok;
    }
    if (!ok) {
        try {
            if (m_auth)
                co_await m_auth->logout();
        } catch (const std::exception &e) {
            qWarning() << "[ApiClient] sign-out after a failed refresh failed:" << e.what();
        }
    }
    co_return ok;
}

// Reads the token anew, since refreshToken() has just had another one saved, and overwrites the
// old header instead of adding a second.
Job<ApiClient::Answer> ApiClient::retry(Prepared p, int attempt)
{
    const QString authorization = co_await bearer(false);
    setHeader(p.headers, "Authorization", authorization.toUtf8());
    setHeader(p.headers, kRetryHeader, "true");
    p.authRetry = attempt;
    co_return co_await execute(std::move(p));
}

// Calls the service directly and not through execute(), which could ask for a refresh again. A
// std::exception is logged and gives false like a refused answer, so refreshOnce() needs one test
// for both.
Job<bool> ApiClient::refreshToken()
{
    try {
        std::optional<QString> stored;
        // Without a sign-in service stored stays empty and the method returns below, which is why
        // m_auth can be used unchecked further down.
        if (m_auth)
            stored = co_await m_auth->getRefreshToken();
        const QString refresh = stored.value_or(QString());
        if (refresh.isEmpty())
            co_return false;
        SecretMask mask;
        mask.add(refresh);
        mask.add(m_settings.serviceToken);
        QNetworkRequest request(urlFor(QStringLiteral("auth/refresh")));
        request.setRawHeader("Authorization", "Bearer " + m_settings.serviceToken.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(kDefaultTimeoutMs);
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refresh}}).toJson(QJsonDocument::Compact);
        qInfo().noquote() << "[ApiClient] --> POST auth/refresh";
        // One refresh token, one call: a dropped connection must not spend it twice.
        QNetworkReply *reply = sendOnce(m_network, request, "POST", body);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray raw = reply->readAll();
        qInfo().noquote() << "[ApiClient] <--" << status << "POST auth/refresh";
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        // Only a plain 200 with a JSON object counts; the status is 0 when no answer came.
        if (status != 200 || !doc.isObject() || reply->error() != QNetworkReply::NoError)
            co_return false;
        co_await m_auth->saveAuthResponse(doc.object());
        co_return true;
    } catch (const std::exception &e) {
        qWarning() << "[ApiClient] refresh failed:" << e.what();
        co_return false;
    }
}

QString ApiClient::unexpectedAnswer()
{
    return QStringLiteral("Unexpected response from server");
}

void ApiClient::raiseMasked(const Answer &answer, const AppException &failure)
{
    if (answer.mask)
        answer.mask->apply(failure)->raise();
    failure.raise();
    std::abort(); // raise() never returns
}

// Raises the failure for an answer whose envelope reports a refusal. The text comes from the body,
// then message, then error, then a fixed sentence. With status 200 and {"message":"Sold out"} the
// result is a ServerException reading "Sold out" with code "200".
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


// Returns as soon as the fate of the reply is known: opened.stream is set on success,
// opened.answer.failure otherwise. streamSteps() relies on one of the two being set.
Job<ApiClient::Opened> ApiClient::openStream(const Prepared &p)
{
    const std::shared_ptr<const SecretMask> mask = co_await secretsOf(p);
    QNetworkRequest request(urlFor(p.path));
    // A redirect is not followed; its 3xx status lies outside 200 to 299 and counts as refused
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : p.headers)
        request.setRawHeader(name, value);
    qInfo().noquote() << "[ApiClient] --> GET (stream)" << mask->apply(p.path);
    QNetworkReply *reply = m_network->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    Opened opened;
    opened.answer.mask = mask;

    // Until the status line the send limit applies; a refused connection ends the reply
    // without any headers, so its end counts as well.
    bool timedOut = false;
    // Three events can end the wait: the time limit, the arrival of headers and the end of the
    // reply. The latch merges them into one signal to wait for and ignores the later ones.
    Latch ready;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(p.timeoutMs.value_or(kDefaultTimeoutMs));
    connect(&timer, &QTimer::timeout, &ready, [&] {
        timedOut = true;
        ready.open();
    });
    connect(reply, &QNetworkReply::metaDataChanged, &ready, &Latch::open);
    connect(reply, &QNetworkReply::finished, &ready, &Latch::open);
    timer.start();
    if (!reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_await qCoro(&ready, &Latch::opened);
    // An open stream may be silent for long, so the limit no longer applies once the headers are
    // in.
    timer.stop();
    if (timedOut) {
        opened.answer.failure = TimeoutException::timedOut();
        co_return opened;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        opened.answer.status = status.toInt();
    const bool refused = status.isValid() && (status.toInt() < 200 || status.toInt() >= 300);
    if (refused && !reply->isFinished()) {
        Latch ended;
        connect(reply, &QNetworkReply::finished, &ended, &Latch::open);
        co_await qCoro(&ended, &Latch::opened);
    }
    if (refused || (reply->isFinished() && reply->error() != QNetworkReply::NoError)) {
        std::optional<TransportAnswer> answer;
        if (status.isValid()) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            opened.answer.body = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QJsonValue::Null);
            answer = TransportAnswer{status.toInt(), opened.answer.body};
        }
        const TransportFailure kind =
            status.isValid() ? TransportFailure::badResponse : transportFailureFromNetworkError(reply->error());
        opened.answer.failure = mask->apply(*mapTransportFailure(kind, answer));
        qWarning().noquote() << "[ApiClient] <-- failed (stream)" << (status.isValid() ? status.toString() : QStringLiteral("-"))
                             << mask->apply(p.path) << opened.answer.failure->typeName();
        co_return opened;
    }
    // Ownership passes to the ByteStream here; on the earlier returns owner disposes of the reply.
    opened.stream = std::make_unique<ByteStream>(owner.release());
    co_return opened;
}

QCoro::Task<std::unique_ptr<ByteStream>> ApiClient::getStream(QString path)
{
    return cancelledWithClient(streamSteps(std::move(path)));
}

// The loop runs at most twice: authRetry becomes 1 after a successful refresh, and a second
// expired answer then raises its failure.
Job<std::unique_ptr<ByteStream>> ApiClient::streamSteps(QString path)
{
    Prepared p;
    p.method = QStringLiteral("GET");
    p.path = path;
    const QString authorization = co_await bearer(false);
    p.headers = {{QByteArray("Accept"), QByteArray("text/event-stream")},
                 {QByteArray("Cache-Control"), QByteArray("no-cache")},
                 {QByteArray("Authorization"), authorization.toUtf8()}};
    for (;;) {
        Opened opened = co_await openStream(p);
        if (opened.stream) {
            // 204 lies within the accepted range, so openStream() returns a stream for it although
            // no events can follow.
            if (opened.answer.status == 204)
                throw std::runtime_error("SSE stream returned no body for " + path.toStdString());
            co_return std::move(opened.stream);
        }
        const bool refresh = p.authRetry == 0 && shouldRefreshToken(p, opened.answer);
        if (refresh) {
            const bool ok = co_await refreshOnce();
            if (ok) {
                const QString renewed = co_await bearer(false);
                setHeader(p.headers, "Authorization", renewed.toUtf8());
                setHeader(p.headers, kRetryHeader, "true");
                p.authRetry = 1;
                continue;
            }
        }
        opened.answer.failure->raise();
    }
}

} // namespace zv

#include "api_client.moc"

#pragma once

#include "core/errors/app_exception.h"
#include "core/network/api_response.h"
#include "core/network/byte_stream.h"
#include "core/services/app_settings.h"
#include "core/utils/job_fwd.h"
#include "core/utils/ordered_json.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

class AuthService;
class SecretMask;
class UploadTransport;
struct UploadAnswer;

// A multipart form kept as values, so that a retried request can be built again.
struct MultipartForm {
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };
    QList<Field> fields;
    QList<File> files;
    bool filesFirst = false; // the file parts before the text fields
};

// A JSON body (an ordered object keeps its key order on the wire) or a multipart form.
using RequestBody = std::variant<std::monostate, QJsonValue, json::OrderedObject, MultipartForm>;

// Per-call options: extra headers (they win over the client's own), and time limits.
struct RequestOptions {
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<int> timeoutMs;
    // A large multipart body (a media chunk): it goes out over the upload transport, which
    // keeps the line busy where Qt's network manager cannot (see UploadTransport).
    bool bulkUpload = false;
};

template <class T> using FromJson = std::function<T(const QJsonValue &)>;

// Query parameters that keep their order on the wire (a QVariantMap sorts its keys); the
// values are the texts to send, encoded by the client.
using QueryItems = QList<std::pair<QString, QString>>;

// The console's one road to the REST service. Paths are relative to apiBaseUrl (a leading
// "/" is joined under it too); identifiers put into a path go through segment(). Every
// failure leaves as a member of the AppException family. An answer whose message says the
// access token expired starts one refresh for the whole process; every request that failed
// so is sent again once, marked "x-retry: true"; a failed refresh signs the user out.
class ApiClient final : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(std::shared_ptr<AuthService> auth, AppSettings settings = AppSettings::current(),
                       QObject *parent = nullptr);
    ~ApiClient() override;

    template <class T = QJsonValue>
    QCoro::Task<ApiResponse<T>> get(QString path, FromJson<T> fromJson = {}, RequestOptions options = {},
                                    QVariantMap query = {}, bool useDefaultToken = false)
    {
        const Answer answer = co_await request(QStringLiteral("GET"), path, {}, options, query, useDefaultToken);
        co_return convert(answer, fromJson);
    }
    // A GET whose query parameters go out in the order given.
    template <class T = QJsonValue>
    QCoro::Task<ApiResponse<T>> getOrdered(QString path, QueryItems query, FromJson<T> fromJson = {},
                                           RequestOptions options = {}, bool useDefaultToken = false)
    {
        const Answer answer =
            co_await request(QStringLiteral("GET"), path, {}, options, {}, useDefaultToken, query);
        co_return convert(answer, fromJson);
    }
    template <class T = QJsonValue>
    QCoro::Task<ApiResponse<T>> post(QString path, RequestBody data = {}, FromJson<T> fromJson = {},
                                     RequestOptions options = {}, QVariantMap query = {}, bool useDefaultToken = false)
    {
        const Answer answer = co_await request(QStringLiteral("POST"), path, data, options, query, useDefaultToken);
        co_return convert(answer, fromJson);
    }
    template <class T = QJsonValue>
    QCoro::Task<ApiResponse<T>> put(QString path, RequestBody data = {}, FromJson<T> fromJson = {}, RequestOptions options = {})
    {
        const Answer answer = co_await request(QStringLiteral("PUT"), path, data, options, {}, false);
        co_return convert(answer, fromJson);
    }
    template <class T = QJsonValue>
    QCoro::Task<ApiResponse<T>> patch(QString path, RequestBody data = {}, FromJson<T> fromJson = {}, RequestOptions options = {})
    {
        const Answer answer = co_await request(QStringLiteral("PATCH"), path, data, options, {}, false);
        co_return convert(answer, fromJson);
    }
    template <class T = QJsonValue>
    QCoro::Task<ApiResponse<T>> del(QString path, RequestBody data = {}, FromJson<T> fromJson = {},
                                    RequestOptions options = {}, bool useDefaultToken = false)
    {
        const Answer answer = co_await request(QStringLiteral("DELETE"), path, data, options, {}, useDefaultToken);
        co_return convert(answer, fromJson);
    }

    // Opens a server-sent-event stream; fails with a family member, or with a plain
    // std::runtime_error "SSE stream returned no body for <path>". An expired token is
    // refreshed and the stream opened once more, as for every other call.
    QCoro::Task<std::unique_ptr<ByteStream>> getStream(QString path);

    // One identifier as one percent-encoded path segment. An empty identifier, "." or ".."
    // (also once percent-decoded) would name another resource: it throws ValidationException.
    static QString segment(const QString &id);
    QUrl urlFor(const QString &path, const QVariantMap &query = {}) const;
    // The map's parameters first (sorted), then the ordered ones in their order.
    QUrl urlFor(const QString &path, const QVariantMap &query, const QueryItems &ordered) const;
    const AppSettings &settings() const { return m_settings; }

    // Masks tokens, passwords and codes in a body for the request log: by key (also in a body
    // cut inside a value), and every value of `mask` wherever it stands.
    static QString maskForLog(const QByteArray &body, const SecretMask *mask = nullptr);

    // What the transport layer gives back: an accepted answer, or a failure already mapped
    // to its family member (with the status and body it came with).
    struct Answer {
        std::optional<int> status;
        QJsonValue body = QJsonValue::Undefined; // undefined: no body; null: not JSON
        QByteArray raw;
        AppExceptionPtr failure;                // its texts already masked
        std::shared_ptr<const SecretMask> mask; // the call's secret values
    };

private:
    struct Prepared {
        QString method;
        QString path;
        QVariantMap query;
        QueryItems orderedQuery;
        RequestBody body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::optional<int> timeoutMs;
        bool bulkUpload = false;
        int authRetry = 0;
    };
    // What came back over either transport, before it is read as an Answer.
    struct Exchange {
        std::optional<int> status;
        QByteArray raw;
        bool transportOk = true;                         // the transfer itself completed
        TransportFailure kind = TransportFailure::unknown; // why not, when it did not
        QString method;                                    // for the log line
        qint64 elapsedMs = 0;
    };

    // A request's steps are Jobs of the client: one it outlives ends with "Request cancelled" for
    // its caller instead of resuming into the client's freed members.
    QCoro::Task<Answer> request(const QString &method, const QString &path, const RequestBody &body,
                                const RequestOptions &options, const QVariantMap &query, bool useDefaultToken,
                                const QueryItems &orderedQuery = {});
    template <class T> static QCoro::Task<T> cancelledWithClient(Job<T> steps);
    Job<Answer> requestSteps(QString method, QString path, RequestBody body, RequestOptions options,
                             QVariantMap query, bool useDefaultToken, QueryItems orderedQuery);
    Job<Answer> execute(Prepared prepared);
    Job<Answer> send(const Prepared &prepared);
    Job<Exchange> sendBulk(const Prepared &prepared, const QUrl &url);
    static Answer answerOf(const QUrl &url, std::shared_ptr<const SecretMask> mask, Exchange exchange);
    Job<Answer> retry(Prepared prepared, int attempt);
    Job<std::shared_ptr<const SecretMask>> secretsOf(const Prepared &prepared) const;
    // Runs the one refresh of the process, or waits for the one in flight; true on success.
    Job<bool> refreshOnce();
    Job<bool> refreshToken();
    struct Opened {
        std::unique_ptr<ByteStream> stream;
        Answer answer;
    };
    Job<Opened> openStream(const Prepared &prepared);
    Job<std::unique_ptr<ByteStream>> streamSteps(QString path);
    bool shouldRefreshToken(const Prepared &prepared, const Answer &answer) const;
    Job<QString> bearer(bool useDefaultToken) const;

    // Reads an accepted answer as an envelope of T, or throws the answer's failure, with the
    // call's secret values blanked in whatever failure leaves.
    template <class T> static ApiResponse<T> convert(const Answer &answer, const FromJson<T> &fromJson)
    {
        try {
            return read(answer, fromJson);
        } catch (const AppException &e) {
            raiseMasked(answer, e);
        }
    }
    [[noreturn]] static void raiseMasked(const Answer &answer, const AppException &failure);
    template <class T> static ApiResponse<T> read(const Answer &answer, const FromJson<T> &fromJson)
    {
        auto apply = [&](const QJsonValue &v) -> T {
            if (fromJson)
                return fromJson(v);
            if constexpr (std::is_same_v<T, QJsonValue>)
                return v;
            else
                throw UnknownException(ExceptionInfo{QStringLiteral("No reader for the answer"), {}, {}, {}, {}});
        };
        if (answer.failure) {
            // A 422 whose "found" object is an envelope is that envelope, whatever it says.
            const QJsonValue found = answer.body.toObject().value(QLatin1String("found"));
            if (answer.status == 422 && found.isObject() && found.toObject().contains(QLatin1String("success")))
                return readEnvelope<T>(found.toObject(), apply);
            answer.failure->raise();
        }
        if (answer.body.isUndefined()) {
            ApiResponse<T> empty;
            empty.success = true;
            return empty;
        }
        if (answer.body.isObject() && answer.body.toObject().contains(QLatin1String("success"))) {
            const QJsonObject body = answer.body.toObject();
            ApiResponse<T> envelope = readEnvelope<T>(body, apply);
            if (envelope.success)
                return envelope;
            throwRefusedEnvelope(answer.status, body, envelope.message, envelope.error);
        }
        if (answer.body.isNull())
            throw UnknownException(ExceptionInfo{unexpectedAnswer(), {}, {}, {}, {}});
        ApiResponse<T> payload;
        payload.success = true;
        payload.data = apply(answer.body);
        return payload;
    }
    template <class T, class Apply> static ApiResponse<T> readEnvelope(const QJsonObject &body, Apply &apply)
    {
        try {
            return ApiResponse<T>::fromJson(body, apply);
        } catch (const AppException &) {
            throw;
        } catch (const std::exception &e) {
            throw UnknownException(ExceptionInfo{QString::fromUtf8(e.what()), {}, {}, {}, {}});
        }
    }
    static QString unexpectedAnswer();
    [[noreturn]] static void throwRefusedEnvelope(std::optional<int> status, const QJsonObject &body,
                                                  const std::optional<QString> &message,
                                                  const std::optional<QString> &error);

    std::shared_ptr<AuthService> m_auth;
    AppSettings m_settings;
    QNetworkAccessManager *m_network;
    std::unique_ptr<UploadTransport> m_uploads; // made on the first bulk upload
};

} // namespace zv

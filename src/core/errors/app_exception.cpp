/*
 * Builds the failures of the AppException family and decides which one an HTTP answer or a broken
 * transfer becomes. A transfer error is first reduced to a TransportFailure; mapTransportFailure()
 * then picks a shared object or goes on to mapAnswer(), which reads the body's texts and leaves
 * the choice by status to mapStatus(). Results are shared pointers to const objects, so one
 * instance can serve several callers. A caller that needs other texts takes a copy with
 * withInfo(), and throws through raise().
 */
#include "core/errors/app_exception.h"

#include <QJsonObject>

namespace zv {

namespace {
// Empty text counts as missing here, so that a lookup can go on to its next source.
std::optional<QString> nonEmptyText(const QJsonValue &v)
{
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    return std::nullopt;
}

// Unlike nonEmptyText(), keeps an empty string; a value that is not a string still gives none.
std::optional<QString> anyText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

QString messageOr(const std::optional<QString> &message, const char *fallback)
{
    if (message && !message->isEmpty())
        return *message;
    return QString::fromLatin1(fallback);
}
} // namespace

// m_what is built from m_info because info has already been moved from; this relies on m_info
// being declared before m_what. what() can then return a pointer into a stored string without
// allocating.
AppException::AppException(ExceptionInfo info)
    : m_info(std::move(info)), m_what(m_info.message.toStdString())
{
}

// Both members change together so that what() stays equal to message(). withInfo() calls this on a
// fresh copy, before it is handed out as const.
void AppException::replaceInfo(ExceptionInfo info)
{
    m_info = std::move(info);
    m_what = m_info.message.toStdString();
}

NetworkException::NetworkException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
TimeoutException::TimeoutException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
UnauthorizedException::UnauthorizedException(ExceptionInfo info, bool forbidden, bool serviceMessage)
    : AppExceptionOf(std::move(info)), m_forbidden(forbidden), m_serviceMessage(serviceMessage)
{
}
ValidationException::ValidationException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
NotFoundException::NotFoundException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
ServerException::ServerException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
InternalServerException::InternalServerException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
UnknownException::UnknownException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}
ExpiredTokenException::ExpiredTokenException(ExceptionInfo info) : AppExceptionOf(std::move(info)) {}

StoreSelectRequiredException::StoreSelectRequiredException(ExceptionInfo info, QList<StoreInfo> stores,
                                                           QString tempToken)
    : AppExceptionOf(std::move(info)), m_stores(std::move(stores)), m_tempToken(std::move(tempToken))
{
}

VerifyRequiredException::VerifyRequiredException(ExceptionInfo info, QString identifier)
    : AppExceptionOf(std::move(info)), m_identifier(std::move(identifier))
{
}

std::optional<QString> NetworkException::messageKey() const { return QStringLiteral("error.network"); }
std::optional<QString> TimeoutException::messageKey() const { return QStringLiteral("error.timeout"); }
// Three outcomes: a 401 has the key error.unauthorized, a 403 without a service text has
// error.forbidden, and a 403 with one has no key, which lets errorMessage() fall through to
// message().
std::optional<QString> UnauthorizedException::messageKey() const
{
    if (!m_forbidden)
        return QStringLiteral("error.unauthorized");
    if (m_serviceMessage)
        return std::nullopt;
    return QStringLiteral("error.forbidden");
}
std::optional<QString> InternalServerException::messageKey() const { return QStringLiteral("error.server"); }
std::optional<QString> UnknownException::messageKey() const { return QStringLiteral("error.generic"); }

// The static is initialised once, even with several threads, and each call shares that one object.
// It is const, so a caller wanting other texts must go through withInfo().
std::shared_ptr<const NetworkException> NetworkException::noConnection()
{
    static const auto instance =
        std::make_shared<const NetworkException>(ExceptionInfo{.message = QStringLiteral("No internet connection")});
    return instance;
}

std::shared_ptr<const TimeoutException> TimeoutException::timedOut()
{
    static const auto instance =
        std::make_shared<const TimeoutException>(ExceptionInfo{.message = QStringLiteral("Request timed out")});
    return instance;
}

std::shared_ptr<const UnknownException> UnknownException::cancelled()
{
    static const auto instance =
        std::make_shared<const UnknownException>(ExceptionInfo{.message = QStringLiteral("Request cancelled")});
    return instance;
}

std::shared_ptr<const ExpiredTokenException> ExpiredTokenException::expiredToken()
{
    static const auto instance =
        std::make_shared<const ExpiredTokenException>(ExceptionInfo{.message = QStringLiteral("expired token")});
    return instance;
}

// Each field is looked up on its own, so an answer may give a code without a message. For
// {"error":"LIMIT","detail":"Too many"} the message is "Too many" and the code "LIMIT".
MessageCode extractMessageCode(const QJsonValue &body)
{
    MessageCode out;
    if (body.isString()) {
        out.message = nonEmptyText(body);
        return out;
    }
    if (!body.isObject())
        return out;
    const QJsonObject o = body.toObject();
    const QJsonValue error = o.value(QLatin1String("error"));
    out.message = nonEmptyText(o.value(QLatin1String("message")));
    // "error" can be an object holding a message or a plain string; only the object is searched
    // here, the string serves as the code further down.
    if (!out.message && error.isObject())
        out.message = anyText(error.toObject().value(QLatin1String("message")));
    if (!out.message)
        out.message = anyText(o.value(QLatin1String("detail")));
    out.code = nonEmptyText(o.value(QLatin1String("error_code")));
    if (!out.code)
        out.code = anyText(error);
    out.messageKey = nonEmptyText(o.value(QLatin1String("message_key")));
    out.messageKh = nonEmptyText(o.value(QLatin1String("message_kh")));
    return out;
}

// Compares the whole text, not a part of it: " Token Expired " matches, "Your token expired" does
// not.
bool isExpiredTokenMessage(const QString &message)
{
    const QString m = message.trimmed().toLower();
    return m == u"expire token" || m == u"expired token" || m == u"token expired";
}

// The texts are moved into the one result that gets built, so a branch must not read them after
// that. message is only read, through messageOr().
AppExceptionPtr mapStatus(std::optional<int> status, std::optional<QString> code, QJsonValue details,
                          std::optional<QString> message, std::optional<QString> messageKey,
                          std::optional<QString> messageKh)
{
    // -1 matches none of the cases below, so an answer without a status ends in the default
    // branch.
    const int s = status.value_or(-1);
    // Service texts and details are dropped for server errors; only the code survives, and the
    // user sees the text of error.server.
    if (s >= 500)
        return std::make_shared<const InternalServerException>(
            ExceptionInfo{.message = QStringLiteral("Internal server error"), .code = std::move(code)});
    switch (s) {
    case 400:
    case 422:
        return std::make_shared<const ValidationException>(ExceptionInfo{
            messageOr(message, "Invalid request"), std::move(code), std::move(details),
            std::move(messageKey), std::move(messageKh)});
    case 401:
        return std::make_shared<const UnauthorizedException>(ExceptionInfo{
            messageOr(message, "Unauthorized"), std::move(code), QJsonValue::Null,
            std::move(messageKey), std::move(messageKh)});
    case 402: {
        // A plan-limit answer carries its limits in an inner "details" block.
        QJsonValue planDetails = details;
        // With {"details":{"limit":5}} the result holds {"limit":5}; when the inner block is
        // missing or null the whole body stays.
        if (details.isObject()) {
            const QJsonValue inner = details.toObject().value(QLatin1String("details"));
            if (!inner.isUndefined() && !inner.isNull())
                planDetails = inner;
        }
        return std::make_shared<const ServerException>(ExceptionInfo{
            messageOr(message, "Plan limit reached"), std::move(code), planDetails,
            std::move(messageKey), std::move(messageKh)});
    }
    case 403: {
        // Decides between the service's words and the translated permission text: a message of
        // blanks only does not count as one.
        const bool serviceMessage = message && !message->trimmed().isEmpty();
        return std::make_shared<const UnauthorizedException>(
            ExceptionInfo{messageOr(message, "Forbidden"), std::move(code), QJsonValue::Null, std::move(messageKey),
                          std::move(messageKh)},
            true, serviceMessage);
    }
    case 404:
        return std::make_shared<const NotFoundException>(ExceptionInfo{
            messageOr(message, "Resource not found"), std::move(code), QJsonValue::Null,
            std::move(messageKey), std::move(messageKh)});
    case 408:
        return TimeoutException::timedOut();
    default:
        break;
    }
    // A 409 without a code of its own gets "409"; without a status the code stays none.
    if (!code && status)
        code = QString::number(*status);
    return std::make_shared<const ServerException>(ExceptionInfo{
        messageOr(message, "Request failed"), std::move(code), QJsonValue::Null,
        std::move(messageKey), std::move(messageKh)});
}

// The expiry check comes before the status is looked at, because a caller has to recognise this
// failure to refresh the token. Otherwise the whole body goes along as details, which mapStatus()
// uses for 400, 402 and 422 only.
AppExceptionPtr mapAnswer(std::optional<int> status, const QJsonValue &body)
{
    MessageCode texts = extractMessageCode(body);
    if (texts.message && isExpiredTokenMessage(*texts.message))
        return ExpiredTokenException::expiredToken();
    return mapStatus(status, std::move(texts.code), body, std::move(texts.message),
                     std::move(texts.messageKey), std::move(texts.messageKh));
}

// Statuses such as 404 and 500 arrive here as Qt errors too, yet they are answers, hence
// badResponse: the real status then decides in mapStatus().
TransportFailure transportFailureFromNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return TransportFailure::badResponse;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportFailure::connectionTimeout;
    case QNetworkReply::OperationCanceledError:
        return TransportFailure::cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return TransportFailure::badCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    // Qt gives this when a dropped request would have to be sent again and its body cannot
    // be read twice: the request is not repeated, the caller just lost the connection.
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return TransportFailure::connectionError;
    // Qt's names for refused HTTP statuses (400 is "invalid operation").
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return TransportFailure::badResponse;
    default:
        return TransportFailure::unknown;
    }
}

// Without an answer, badResponse and unknown part ways: badResponse gives a ServerException with
// "Request failed" and no code, unknown gives the shared noConnection().
AppExceptionPtr mapTransportFailure(TransportFailure kind, const std::optional<TransportAnswer> &answer)
{
    switch (kind) {
    case TransportFailure::connectionTimeout:
    case TransportFailure::sendTimeout:
    case TransportFailure::receiveTimeout:
        return TimeoutException::timedOut();
    case TransportFailure::cancelled:
        return UnknownException::cancelled();
    case TransportFailure::connectionError:
        return NetworkException::noConnection();
    case TransportFailure::badResponse:
        return answer ? mapAnswer(answer->status, answer->body) : mapAnswer(std::nullopt, QJsonValue::Null);
    case TransportFailure::badCertificate:
    case TransportFailure::unknown:
        break;
    }
    return answer ? mapAnswer(answer->status, answer->body) : NetworkException::noConnection();
}

} // namespace zv

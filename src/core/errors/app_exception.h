#pragma once

#include "core/session/store_info.h"

#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace zv {

// What a failure carries besides its kind.
struct ExceptionInfo {
    QString message{};                      // the service's message, or the kind's default
    std::optional<QString> code{};          // the service's error code, or the status as text
    QJsonValue details = QJsonValue::Null; // extra data of the answer; null when none
    std::optional<QString> apiMessageKey{}; // the service's "message_key"
    std::optional<QString> messageKh{};     // the service's "message_kh"
};

// The one family of failures the data layer hands to the interface. Members are immutable;
// state holders catch them and turn them into text with errorMessage() (error_message.h).
// what() is the message in UTF-8, and never holds a token or a password.
class AppException : public std::exception {
public:
    const QString &message() const { return m_info.message; }
    const std::optional<QString> &code() const { return m_info.code; }
    const QJsonValue &details() const { return m_info.details; }
    const std::optional<QString> &apiMessageKey() const { return m_info.apiMessageKey; }
    const std::optional<QString> &messageKh() const { return m_info.messageKh; }
    const ExceptionInfo &info() const { return m_info; }

    // The translation key of the member's own generic text, if it has one.
    virtual std::optional<QString> messageKey() const { return std::nullopt; }
    // The member's class name, for log lines.
    virtual const char *typeName() const = 0;
    // Throws a copy of this failure with its own dynamic type.
    [[noreturn]] virtual void raise() const = 0;
    // A copy of this failure, same kind and extra fields, carrying `info` instead.
    virtual std::shared_ptr<const AppException> withInfo(ExceptionInfo info) const = 0;

    const char *what() const noexcept override { return m_what.c_str(); }

protected:
    explicit AppException(ExceptionInfo info);
    void replaceInfo(ExceptionInfo info);

private:
    ExceptionInfo m_info;
    std::string m_what;
};

using AppExceptionPtr = std::shared_ptr<const AppException>;

namespace detail {
template <class Self> class AppExceptionOf : public AppException {
public:
    [[noreturn]] void raise() const override { throw static_cast<const Self &>(*this); }
    std::shared_ptr<const AppException> withInfo(ExceptionInfo info) const override
    {
        auto copy = std::make_shared<Self>(static_cast<const Self &>(*this));
        copy->replaceInfo(std::move(info));
        return copy;
    }

protected:
    using AppException::AppException;
};
} // namespace detail

// No connection, no answer.
class NetworkException final : public detail::AppExceptionOf<NetworkException> {
public:
    explicit NetworkException(ExceptionInfo info);
    std::optional<QString> messageKey() const override;
    const char *typeName() const override { return "NetworkException"; }
    // The shared "No internet connection".
    static std::shared_ptr<const NetworkException> noConnection();
};

// Time-outs and status 408.
class TimeoutException final : public detail::AppExceptionOf<TimeoutException> {
public:
    explicit TimeoutException(ExceptionInfo info);
    std::optional<QString> messageKey() const override;
    const char *typeName() const override { return "TimeoutException"; }
    // The shared "Request timed out".
    static std::shared_ptr<const TimeoutException> timedOut();
};

// Status 401 and 403. A 403 is a permission refusal, not a failed sign-in: it shows the
// service's own message, or a permission text when the service gave none.
class UnauthorizedException final : public detail::AppExceptionOf<UnauthorizedException> {
public:
    explicit UnauthorizedException(ExceptionInfo info, bool forbidden = false, bool serviceMessage = false);
    std::optional<QString> messageKey() const override;
    const char *typeName() const override { return "UnauthorizedException"; }
    bool forbidden() const { return m_forbidden; }

private:
    bool m_forbidden = false;
    bool m_serviceMessage = false;
};

// Status 400 and 422; details hold the answer body.
class ValidationException final : public detail::AppExceptionOf<ValidationException> {
public:
    explicit ValidationException(ExceptionInfo info);
    const char *typeName() const override { return "ValidationException"; }
};

// Status 404.
class NotFoundException final : public detail::AppExceptionOf<NotFoundException> {
public:
    explicit NotFoundException(ExceptionInfo info);
    const char *typeName() const override { return "NotFoundException"; }
};

// Status 402 (plan limit) and every status without a member of its own.
class ServerException final : public detail::AppExceptionOf<ServerException> {
public:
    explicit ServerException(ExceptionInfo info);
    const char *typeName() const override { return "ServerException"; }
};

// Status 500 and above.
class InternalServerException final : public detail::AppExceptionOf<InternalServerException> {
public:
    explicit InternalServerException(ExceptionInfo info);
    std::optional<QString> messageKey() const override;
    const char *typeName() const override { return "InternalServerException"; }
};

// Cancelled requests and failures nobody recognised (an unreadable answer, for one).
class UnknownException final : public detail::AppExceptionOf<UnknownException> {
public:
    explicit UnknownException(ExceptionInfo info);
    std::optional<QString> messageKey() const override;
    const char *typeName() const override { return "UnknownException"; }
    // The shared "Request cancelled".
    static std::shared_ptr<const UnknownException> cancelled();
};

// An answer whose message says the access token expired; the ApiClient refreshes on it.
class ExpiredTokenException final : public detail::AppExceptionOf<ExpiredTokenException> {
public:
    explicit ExpiredTokenException(ExceptionInfo info);
    const char *typeName() const override { return "ExpiredTokenException"; }
    // The shared "expired token".
    static std::shared_ptr<const ExpiredTokenException> expiredToken();
};

// A sign-in that must pick one of several stores, then continue with tempToken.
class StoreSelectRequiredException final : public detail::AppExceptionOf<StoreSelectRequiredException> {
public:
    StoreSelectRequiredException(ExceptionInfo info, QList<StoreInfo> stores, QString tempToken);
    const char *typeName() const override { return "StoreSelectRequiredException"; }
    const QList<StoreInfo> &stores() const { return m_stores; }
    const QString &tempToken() const { return m_tempToken; }

private:
    QList<StoreInfo> m_stores;
    QString m_tempToken;
};

// A sign-in whose e-mail address is not verified yet.
class VerifyRequiredException final : public detail::AppExceptionOf<VerifyRequiredException> {
public:
    VerifyRequiredException(ExceptionInfo info, QString identifier);
    const char *typeName() const override { return "VerifyRequiredException"; }
    const QString &identifier() const { return m_identifier; }

private:
    QString m_identifier;
};

// The service's texts found in an answer body.
struct MessageCode {
    std::optional<QString> message{};
    std::optional<QString> code{};
    std::optional<QString> messageKey{};
    std::optional<QString> messageKh{};
};

// Reads an answer body: non-empty text is the message; an object gives "message" (else
// "error"."message", else "detail"), "error_code" (else "error" as text), "message_key" and
// "message_kh"; anything else gives nothing. A body that was not JSON is passed as text.
MessageCode extractMessageCode(const QJsonValue &body);

// True for "expire token", "expired token" and "token expired", ignoring case and blanks.
bool isExpiredTokenMessage(const QString &message);

// The member for a status (none when the answer had no status), with the service's texts.
// An empty message counts as none and gives the status's default text.
AppExceptionPtr mapStatus(std::optional<int> status, std::optional<QString> code, QJsonValue details,
                          std::optional<QString> message, std::optional<QString> messageKey,
                          std::optional<QString> messageKh);

// The member for a refused answer: an expired-token message gives the shared
// ExpiredTokenException whatever the status; otherwise mapStatus with the body as details.
AppExceptionPtr mapAnswer(std::optional<int> status, const QJsonValue &body);

// How a request failed on the way, before any reading of an answer.
enum class TransportFailure {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badResponse,    // an answer arrived with a status the client does not accept
    cancelled,
    connectionError,
    badCertificate,
    unknown,
};

// Qt's reply error as a kind. NoError and the HTTP status errors give badResponse.
// Qt reports its own transfer time-out as OperationCanceledError; a client that aborts on
// its own timer passes receiveTimeout instead of using this.
TransportFailure transportFailureFromNetworkError(QNetworkReply::NetworkError error);

// An answer that came with a failure: its status (if any) and its body.
struct TransportAnswer {
    std::optional<int> status{};
    QJsonValue body = QJsonValue::Null;
};

// The member for a transport failure: time-outs give the shared TimeoutException, cancelling the
// shared UnknownException, a connection error the shared NetworkException; a bad answer is
// mapped by mapAnswer; a bad certificate or an unknown kind by its answer when there is one,
// else as no connection.
AppExceptionPtr mapTransportFailure(TransportFailure kind, const std::optional<TransportAnswer> &answer = {});

} // namespace zv

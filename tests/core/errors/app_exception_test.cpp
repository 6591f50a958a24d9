/*
 * Checks, through tables of inputs and expected values, how an HTTP answer, a transport failure or
 * a Qt network error becomes a member of the AppException family. mapAnswer picks type, message,
 * code and details from status and body, and extractMessageCode is tested apart for the texts it
 * reads from a body. Expired tokens and failures without an answer map to shared instances, which
 * the tests compare by pointer, so a new object with equal fields would fail. The last test covers
 * throwing a member through a base reference.
 */
#include "core/errors/app_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

// Text that is not a JSON object is read as an array, so a broken literal gives an empty array
// instead of failing the test. Keep the literals valid: "{}" gives an empty object, "[1,2]" an
// array of two.
QJsonValue body(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// The optional fields let a row tell an absent text from an empty one. In details, JSON null
// stands for no details.
struct AnswerCase {
    const char *name;
    std::optional<int> status;
    QJsonValue body;
    std::string type;
    QString message;
    std::optional<QString> code;
    QJsonValue details;
    std::optional<QString> messageKey;
    std::optional<QString> messageKh;
};

TEST(MapAnswer, GivesTheMemberTextsAndDetailsOfEachStatus)
{
    const QJsonValue withTexts = body(R"({"message":"Bad","message_key":"bad_key","message_kh":"ខុស","error_code":"E1"})");
    // Only this body has an inner details object, which separates the two 402 outcomes: the
    // unwrapped {"max":5} here, the whole body for plainPlan.
    const QJsonValue planLimit = body(R"({"message":"Limit","details":{"max":5}})");
    const QJsonValue plainPlan = body(R"({"message":"Limit"})");
    const QJsonValue null(QJsonValue::Null);
    const auto s = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // With the same withTexts body, 503 keeps only the code E1, 422 keeps all texts and the body
    // as details, and 401 keeps the texts but no details. For 404, {"error":"missing"} supplies
    // the code while the message stays the default. 418 without a body takes "418" as its code,
    // but the row without a status has no code.
    const AnswerCase cases[] = {
        {"5xx ignores the service's texts", 503, withTexts, "InternalServerException", QStringLiteral("Internal server error"), s("E1"), null, {}, {}},
        {"500 without body", 500, null, "InternalServerException", QStringLiteral("Internal server error"), {}, null, {}, {}},
        {"422 keeps code, body and key", 422, withTexts, "ValidationException", QStringLiteral("Bad"), s("E1"), withTexts, s("bad_key"), s("ខុស")},
        {"400 with a text body", 400, QJsonValue(QStringLiteral("plain words")), "ValidationException", QStringLiteral("plain words"), {}, QJsonValue(QStringLiteral("plain words")), {}, {}},
        {"400 default", 400, body("{}"), "ValidationException", QStringLiteral("Invalid request"), {}, body("{}"), {}, {}},
        {"401 has no details", 401, withTexts, "UnauthorizedException", QStringLiteral("Bad"), s("E1"), null, s("bad_key"), s("ខុស")},
        {"401 default", 401, null, "UnauthorizedException", QStringLiteral("Unauthorized"), {}, null, {}, {}},
        {"402 takes the inner details", 402, planLimit, "ServerException", QStringLiteral("Limit"), {}, body(R"({"max":5})"), {}, {}},
        {"402 without inner details keeps the body", 402, plainPlan, "ServerException", QStringLiteral("Limit"), {}, plainPlan, {}, {}},
        {"402 default", 402, null, "ServerException", QStringLiteral("Plan limit reached"), {}, null, {}, {}},
        {"403", 403, null, "UnauthorizedException", QStringLiteral("Forbidden"), {}, null, {}, {}},
        {"404", 404, body(R"({"error":"missing"})"), "NotFoundException", QStringLiteral("Resource not found"), s("missing"), null, {}, {}},
        {"408 is the shared time-out", 408, withTexts, "TimeoutException", QStringLiteral("Request timed out"), {}, null, {}, {}},
        {"418 empty body: status as code", 418, null, "ServerException", QStringLiteral("Request failed"), s("418"), null, {}, {}},
        {"409 keeps the service's code", 409, withTexts, "ServerException", QStringLiteral("Bad"), s("E1"), null, s("bad_key"), s("ខុស")},
        {"no status", std::nullopt, null, "ServerException", QStringLiteral("Request failed"), {}, null, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AppExceptionPtr e = mapAnswer(c.status, c.body);
        EXPECT_EQ(e->typeName(), c.type);
        EXPECT_EQ(e->message(), c.message);
        EXPECT_EQ(e->code(), c.code);
        // QJsonValue compares by type and content, so a null and an undefined value differ, and an
        // empty object is not the same as no details.
        EXPECT_EQ(e->details(), c.details);
        EXPECT_EQ(e->apiMessageKey(), c.messageKey);
        EXPECT_EQ(e->messageKh(), c.messageKh);
    }
}

TEST(MapAnswer, AnExpiredTokenMessageWinsOverEveryStatus)
{
    // The match ignores case, outer spaces and word order, and accepts "expire" as well as
    // "expired". The rows place the text under error.message, message and detail. Status 500 is
    // among them because a 5xx otherwise hides the service's message.
    const struct {
        int status;
        const char *body;
    } cases[] = {
        {401, R"({"error":{"message":"  Token EXPIRED "}})"},
        {401, R"({"message":"expired token"})"},
        {403, R"({"detail":"Expire Token"})"},
        {500, R"({"message":"token expired"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // Both sides are pointers, so this demands the one shared instance and not merely an equal
        // message.
        EXPECT_EQ(mapAnswer(c.status, body(c.body)), ExpiredTokenException::expiredToken());
    }
    // A word between "token" and "expired" breaks the match, so this body takes the ordinary 401
    // path.
    EXPECT_EQ(mapAnswer(401, body(R"({"message":"token has expired"})"))->typeName(), std::string("UnauthorizedException"));
}

TEST(ExtractMessageCode, FollowsThePreferenceOfEachField)
{
    const auto s = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // The message is sought in message, then error.message, then detail, and an empty or
    // non-string value passes the turn on: {"error":{"message":5},"detail":"d"} gives "d". The
    // code comes from error_code, then from error when that is a string. Empty message_key and
    // message_kh count as absent.
    const struct {
        const char *body;
        std::optional<QString> message, code, messageKey, messageKh;
    } cases[] = {
        {R"({"message":"m","error":{"message":"inner"},"detail":"d"})", s("m"), {}, {}, {}},
        {R"({"message":"","error":{"message":"inner"},"detail":"d"})", s("inner"), {}, {}, {}},
        {R"({"error":{"message":5},"detail":"d"})", s("d"), {}, {}, {}},
        {R"({"message":7})", {}, {}, {}, {}},
        {R"({"error_code":"E","error":"text"})", {}, s("E"), {}, {}},
        {R"({"error_code":"","error":"text"})", {}, s("text"), {}, {}},
        {R"({"message_key":"k","message_kh":"ខ"})", {}, {}, s("k"), s("ខ")},
        {R"({"message_key":"","message_kh":""})", {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const MessageCode r = extractMessageCode(body(c.body));
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.messageKey, c.messageKey);
        EXPECT_EQ(r.messageKh, c.messageKh);
    }
    // A bare string body is itself the message, while a null string, an array or a number supplies
    // no text.
    EXPECT_EQ(extractMessageCode(QJsonValue(QStringLiteral("oops"))).message, QStringLiteral("oops"));
    EXPECT_EQ(extractMessageCode(QJsonValue(QString())).message, std::nullopt);
    EXPECT_EQ(extractMessageCode(body("[1,2]")).message, std::nullopt);
    EXPECT_EQ(extractMessageCode(QJsonValue(42)).code, std::nullopt);
}

TEST(MapTransportFailure, GivesTheSharedMembersAndMapsAnswersByStatus)
{
    // The null body carries no texts, so NotFoundException in the rows below can come only from
    // the status 404.
    const TransportAnswer answer{404, QJsonValue(QJsonValue::Null)};
    // A row sets either shared or type, never both. connectionTimeout, cancelled and
    // connectionError ignore the answer they are given. badCertificate and unknown map an answer
    // by its status when there is one, and otherwise fall back to noConnection.
    const struct {
        TransportFailure kind;
        std::optional<TransportAnswer> answer;
        AppExceptionPtr shared;
        const char *type;
    } cases[] = {
        {TransportFailure::connectionTimeout, answer, TimeoutException::timedOut(), nullptr},
        {TransportFailure::sendTimeout, {}, TimeoutException::timedOut(), nullptr},
        {TransportFailure::receiveTimeout, {}, TimeoutException::timedOut(), nullptr},
        {TransportFailure::cancelled, answer, UnknownException::cancelled(), nullptr},
        {TransportFailure::connectionError, answer, NetworkException::noConnection(), nullptr},
        {TransportFailure::badCertificate, {}, NetworkException::noConnection(), nullptr},
        {TransportFailure::unknown, {}, NetworkException::noConnection(), nullptr},
        {TransportFailure::badResponse, answer, nullptr, "NotFoundException"},
        {TransportFailure::badCertificate, answer, nullptr, "NotFoundException"},
        {TransportFailure::unknown, answer, nullptr, "NotFoundException"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const AppExceptionPtr e = mapTransportFailure(c.kind, c.answer);
        // Rows with a shared member must get that very object; the others are checked by type
        // name.
        if (c.shared)
            EXPECT_EQ(e, c.shared);
        else
            EXPECT_EQ(e->typeName(), std::string(c.type));
    }
    EXPECT_EQ(NetworkException::noConnection()->message(), QStringLiteral("No internet connection"));
    EXPECT_EQ(UnknownException::cancelled()->message(), QStringLiteral("Request cancelled"));
    EXPECT_EQ(ExpiredTokenException::expiredToken()->message(), QStringLiteral("expired token"));
}

TEST(TransportFailureFromNetworkError, SortsQtErrorsIntoKinds)
{
    // A refused connection and an unresolved host are one kind. HTTP-level errors such as
    // ContentNotFoundError become badResponse, which leaves the exact member to the status of the
    // answer. TooManyRedirectsError stays unknown.
    const struct {
        QNetworkReply::NetworkError error;
        TransportFailure kind;
    } cases[] = {
        {QNetworkReply::ConnectionRefusedError, TransportFailure::connectionError},
        {QNetworkReply::HostNotFoundError, TransportFailure::connectionError},
        {QNetworkReply::TimeoutError, TransportFailure::connectionTimeout},
        {QNetworkReply::OperationCanceledError, TransportFailure::cancelled},
        {QNetworkReply::SslHandshakeFailedError, TransportFailure::badCertificate},
        {QNetworkReply::ProtocolInvalidOperationError, TransportFailure::badResponse},
        {QNetworkReply::ContentNotFoundError, TransportFailure::badResponse},
        {QNetworkReply::InternalServerError, TransportFailure::badResponse},
        {QNetworkReply::TooManyRedirectsError, TransportFailure::unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.error));
        EXPECT_EQ(transportFailureFromNetworkError(c.error), c.kind);
    }
}

TEST(AppException, RaiseThrowsTheMemberWithItsOwnTypeAndFields)
{
    const StoreSelectRequiredException original({.message = QStringLiteral("pick")},
                                                {StoreInfo{QStringLiteral("a1"), QStringLiteral("One"), QStringLiteral("S1")}},
                                                QStringLiteral("temp"));
    // A plain throw of this reference would slice the object to its base. raise has to throw the
    // derived type, or the catch below would not match and the stores and token would be lost.
    const AppException &asBase = original;
    try {
        asBase.raise();
        FAIL() << "nothing thrown";
    } catch (const StoreSelectRequiredException &e) {
        EXPECT_EQ(e.stores().size(), 1);
        EXPECT_EQ(e.tempToken(), QStringLiteral("temp"));
        EXPECT_STREQ(e.what(), "pick");
    }
    // The pointer is a temporary here, so the thrown exception cannot depend on it staying alive.
    EXPECT_THROW(mapAnswer(422, QJsonValue())->raise(), ValidationException);
}

} // namespace
} // namespace zv

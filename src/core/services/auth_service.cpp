/*
 * Keeps the signed-in session and the current till shift in memory and mirrors them to storage,
 * the session in secure storage and the shift in the preferences. init() restores both at
 * start-up; setAuth(), saveAuthResponse() and logout() change the session afterwards. Memory is
 * updated before storage, so the token getters answer with the new state while a write is still
 * pending. User changes are announced through the event loop, while shift changes are signalled
 * directly.
 */
#include "core/services/auth_service.h"

#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/json_read.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMetaObject>

namespace zv {

namespace {
const QString sessionKey = QStringLiteral("auth_response");
const Pref<QString> posShiftPref{"pos_shift_v1", QString()};

// Malformed text and valid JSON of another kind, such as an array, both end in the throw.
// Returning an empty object instead would let posShiftFromJson() build a shift out of defaults.
QJsonObject parseObject(const QString &text, const char *what)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!doc.isObject())
        throw json::JsonReadError(std::string("stored ") + what + " is not a JSON object");
    return doc.object();
}

// Tries the format with milliseconds first, then the plain ISO one. Missing and unreadable text
// give the same empty result, so the caller chooses the substitute.
std::optional<QDateTime> parseStoredTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(*text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
} // namespace

AuthService::AuthService(QObject *parent) : QObject(parent) {}

AuthService::~AuthService() = default;

const std::shared_ptr<AuthService> &AuthService::shared()
{
    static const std::shared_ptr<AuthService> instance = std::make_shared<AuthService>();
    return instance;
}

// The keys and the status words must stay in step with posShiftFromJson(), which reads this text
// back at the next start.
QJsonObject AuthService::posShiftToJson(const PosShiftEntity &shift)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), shift.id);
    o.insert(QStringLiteral("terminalId"), shift.terminalId);
    o.insert(QStringLiteral("cashierId"), shift.cashierId);
    o.insert(QStringLiteral("openingFloat"), shift.openingFloat);
    o.insert(QStringLiteral("closingCash"), shift.closingCash ? QJsonValue(*shift.closingCash) : QJsonValue());
    o.insert(QStringLiteral("status"),
             shift.status == PosShiftStatus::closed ? QStringLiteral("closed") : QStringLiteral("open"));
    o.insert(QStringLiteral("openedAt"), shift.openedAt.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("closedAt"),
             shift.closedAt ? QJsonValue(shift.closedAt->toString(Qt::ISODateWithMs)) : QJsonValue());
    o.insert(QStringLiteral("notes"), orNull(shift.notes));
    return o;
}

PosShiftEntity AuthService::posShiftFromJson(const QJsonObject &json)
{
    PosShiftEntity shift;
    shift.id = json::strictString(json, "id").value_or(QString());
    shift.terminalId = json::strictString(json, "terminalId").value_or(QString());
    shift.cashierId = json::strictString(json, "cashierId").value_or(QString());
    shift.openingFloat = json::strictDouble(json, "openingFloat").value_or(0.0);
    shift.closingCash = json::strictDouble(json, "closingCash");
    const QJsonValue status = json.value(QLatin1String("status"));
    // Any status other than "closed", a missing one included, reads as open.
    shift.status = status.toString() == u"closed" ? PosShiftStatus::closed : PosShiftStatus::open;
    // The opening time is not optional, so an unreadable one becomes the epoch; an unreadable
    // closing time is simply left unset.
    shift.openedAt = parseStoredTime(json::strictString(json, "openedAt"))
                         .value_or(QDateTime::fromMSecsSinceEpoch(0));
    shift.closedAt = parseStoredTime(json::strictString(json, "closedAt"));
    shift.notes = json::strictString(json, "notes");
    return shift;
}

QCoro::Task<> AuthService::init()
{
    // C++ does not allow co_await inside a catch handler, so the handlers record the failure here
    // and the clean-up runs after them.
    bool failed = false;
    try {
        // Both parts are read into locals and moved to the members together at the end. A damaged
        // shift therefore cannot leave a restored session beside it: the failure path clears both.
        std::optional<AuthResponse> auth;
        if (const auto stored = co_await SecureStorage::shared().read(sessionKey))
            auth = AuthResponse::fromJson(parseObject(*stored, "session"));
        std::optional<PosShiftEntity> shift;
        const QString shiftText = posShiftPref.get();
        if (!shiftText.isEmpty())
            shift = posShiftFromJson(parseObject(shiftText, "shift"));
        m_authResponse = std::move(auth);
        m_posShift = std::move(shift);
    } catch (const SecureStorageError &e) {
        // A keychain that holds nothing for the console can answer with a failure of its own.
        qInfo().noquote() << QStringLiteral("[AuthService] no saved session, starting signed out (%1)")
                                 .arg(QString::fromUtf8(e.what()));
        failed = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AuthService] stored session unusable, starting signed out:" << e.what();
        failed = true;
    }
    if (failed) {
        co_await deleteAllStored();
        m_authResponse.reset();
        m_posShift.reset();
        // A successful restore sends no userChanged; just this failure path does.
        announce(std::nullopt);
    }
}

QCoro::Task<> AuthService::setAuth(AuthResponse response)
{
    // Must be worked out before the member is overwritten below. New tokens for the same user id
    // keep the till shift, while a different id, or a missing user on either side, clears it.
    const bool sameUser = m_authResponse && m_authResponse->user && response.user
                          && m_authResponse->user->id == response.user->id;
    m_authResponse = response;
    if (!sameUser)
        clearPosSession();

    const QString text = QString::fromUtf8(response.toJson().toJson());
    bool stored = false;
    try {
        co_await SecureStorage::shared().write(sessionKey, text);
        stored = true;
    } catch (const std::exception &) {
        qWarning() << "[AuthService] could not store the session, retrying once";
    }
    // The retry first deletes what is stored, so a second failed write does not leave the previous
    // session to be restored, provided the delete went through. The session in memory stays valid
    // either way.
    if (!stored) {
        co_await deleteAllStored();
        try {
            co_await SecureStorage::shared().write(sessionKey, text);
        } catch (const std::exception &) {
            qWarning() << "[AuthService] could not store the session; it lasts for this run only";
        }
    }
    announce(response.user);
}

QCoro::Task<> AuthService::saveAuthResponse(QJsonObject json)
{
    AuthResponse next;
    // A reply with a "user" key replaces the whole session, even if its value is null. Otherwise
    // the tokens are merged: a reply holding just "access_token" keeps the current refresh token.
    // Reading finishes before setAuth(), so an exception here leaves the session as it was.
    if (!m_authResponse || json.contains(QLatin1String("user"))) {
        next = AuthResponse::fromJson(json);
    } else {
        const auto access = json::strictString(json, "access_token");
        const auto refresh = json::strictString(json, "refresh_token");
        next = m_authResponse->withTokens(access ? access : m_authResponse->accessToken,
                                          refresh ? refresh : m_authResponse->refreshToken);
    }
    co_await setAuth(std::move(next));
}

QCoro::Task<> AuthService::logout()
{
    // Memory is cleared before the first suspension, so the token getters return nothing while the
    // stored entry is still being removed.
    m_authResponse.reset();
    clearPosSession();
    try {
        co_await SecureStorage::shared().remove(sessionKey);
    } catch (const std::exception &) {
        qWarning() << "[AuthService] could not delete the stored session";
    }
    announce(std::nullopt);
}

// Empty both when signed out and when the session carries no access token, so callers cannot tell
// the two apart from this result.
QCoro::Task<std::optional<QString>> AuthService::getAccessToken() const
{
    co_return m_authResponse ? m_authResponse->accessToken : std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::getRefreshToken() const
{
    co_return m_authResponse ? m_authResponse->refreshToken : std::nullopt;
}

void AuthService::setPosShift(const PosShiftEntity &shift)
{
    m_posShift = shift;
    posShiftPref.set(QString::fromUtf8(QJsonDocument(posShiftToJson(shift)).toJson(QJsonDocument::Compact)));
    Preferences::shared().sync();
    // Emitted last and directly, so directly connected slots already see the new shift.
    Q_EMIT posShiftChanged();
}

void AuthService::clearPosSession()
{
    m_posShift.reset();
    posShiftPref.clear();
    Preferences::shared().sync();
    Q_EMIT posShiftChanged();
}

// Queued so that listeners run from the event loop and not in the middle of the calling coroutine.
// The user is captured now: a sign-in followed at once by a logout still delivers two signals, in
// that order. Pending calls are dropped if this object is destroyed first.
void AuthService::announce(std::optional<User> user)
{
    QMetaObject::invokeMethod(
        this, [this, user = std::move(user)] { Q_EMIT userChanged(user); }, Qt::QueuedConnection);
}

QCoro::Task<> AuthService::deleteAllStored()
{
    try {
        co_await SecureStorage::shared().remove(sessionKey);
    } catch (const std::exception &) {
        qWarning() << "[AuthService] could not delete the stored session";
    }
    // Runs even when the secure delete failed. The members are left alone and no signal is sent;
    // init() does both itself after this returns.
    posShiftPref.clear();
    Preferences::shared().sync();
}

} // namespace zv

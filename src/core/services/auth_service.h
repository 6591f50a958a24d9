#pragma once

#include "core/services/pos_shift_entity.h"
#include "core/session/auth_response.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// Who is signed in: the current sign-in answer (tokens and user) and the cashier's open POS
// shift on this machine.
//
// The session is stored only in SecureStorage::shared() under "auth_response"; the shift, which
// holds no secret, in Preferences::shared() under "pos_shift_v1". Tokens never reach a log line.
// The open shift is forgotten when the signed-in user changes or signs out; a new answer for the
// same user (a token refresh) keeps it.
//
// The console uses the one instance from shared(); tests build their own.
class AuthService final : public QObject {
    Q_OBJECT
public:
    explicit AuthService(QObject *parent = nullptr);
    ~AuthService() override;

    static const std::shared_ptr<AuthService> &shared();

    const std::optional<AuthResponse> &authResponse() const { return m_authResponse; }
    const std::optional<PosShiftEntity> &posShift() const { return m_posShift; }

    // Restores the session and the shift. When anything stored is unreadable (or the store
    // fails), both entries are deleted, nothing is held and userChanged(nullopt) follows.
    QCoro::Task<> init();
    // Holds, stores and announces a new sign-in answer. A failed write is retried once after
    // wiping both entries; if that fails too the session holds for this run only.
    QCoro::Task<> setAuth(AuthResponse response);
    // Takes the JSON of a sign-in or refresh answer. With nothing held, or with a "user" key
    // (even null), it is the whole new answer; otherwise only "access_token" and
    // "refresh_token" replace the held tokens when present. Throws json::JsonReadError on a
    // value of the wrong kind, and then changes nothing.
    QCoro::Task<> saveAuthResponse(QJsonObject json);
    // Forgets the session and the shift, deletes the stored session (a failure is ignored)
    // and announces no user.
    QCoro::Task<> logout();

    QCoro::Task<std::optional<QString>> getAccessToken() const;
    QCoro::Task<std::optional<QString>> getRefreshToken() const;

    // The shift opened or resumed on this machine; stored without waiting.
    void setPosShift(const PosShiftEntity &shift);
    // Forgets the shift; the stored entry is deleted without waiting.
    void clearPosSession();

    // The shift's stored form and its reading rules (throws json::JsonReadError on a value of
    // the wrong kind).
    static QJsonObject posShiftToJson(const PosShiftEntity &shift);
    static PosShiftEntity posShiftFromJson(const QJsonObject &json);

Q_SIGNALS:
    // The signed-in user after each change (none when signed out). Always delivered from the
    // event loop after the call that caused it has returned.
    void userChanged(const std::optional<zv::User> &user);
    // The shift was set or forgotten (setPosShift, clearPosSession), told at once.
    void posShiftChanged();

private:
    void announce(std::optional<User> user);
    QCoro::Task<> deleteAllStored();

    std::optional<AuthResponse> m_authResponse;
    std::optional<PosShiftEntity> m_posShift;
};

} // namespace zv

#pragma once

#include "core/utils/job.h"
#include "feature/store/presentation/cubit/bakong_accounts_state.h"
#include "shared/bloc/cubit.h"

#include <QDateTime>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {

class AuthRepository;
class StoreBakongRepository;

// A refusal of the holder itself (a short password, a closed window): its text is for the user.
class BakongRefusal final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// The text a failed Bakong action shows, on the card as in its dialogs: the holder's own
// refusal as it stands ("Password verification failed"), else the display text of the failure.
QString bakongFailureText(std::exception_ptr failure);

// The store's Bakong accounts: the list, its changes, the account checks one at a time and the
// password window that sensitive changes need. Failures of the changes and of the password
// check reach the caller after the state shows them.
class BakongAccountsCubit final : public Cubit<BakongAccountsState> {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    BakongAccountsCubit(std::shared_ptr<StoreBakongRepository> repository, std::shared_ptr<AuthRepository> auth,
                        Clock clock = {}, QObject *parent = nullptr);

    Job<void> load();
    // A new default account redirects the store's payments: it needs the window too.
    Job<void> createAccount(StoreBakongAccountCreateBody body);
    Job<void> updateAccount(QString id, StoreBakongAccountUpdateBody body);
    Job<void> deleteAccount(QString id);
    Job<void> verifyAccount(QString id);
    Job<void> verifyPasswordForSensitiveOps(QString password);
    void hideAccountIds();

    bool canRevealAccountIds() const;
    bool isWindowOpen() const;
    QDateTime now() const;

private:
    void startAutoVerification();
    Job<void> verifyAllAccounts();
    Job<void> verifyOne(BakongAccountListItem item);
    void setVerificationState(const QString &id, BakongAccountVerificationStatus status,
                              const std::optional<QString> &message);
    void requirePasswordVerified() const;

    std::shared_ptr<StoreBakongRepository> m_repository;
    std::shared_ptr<AuthRepository> m_auth;
    Clock m_clock;
    // The account checks: a new run or a single check drops the checks of the one before.
    Newest m_checks;
};

} // namespace zv

/*
 * Drives the account list through one state object: a load or a change emits a busy status, awaits
 * the repository, then emits the outcome or the failure's text. A successful load replaces the
 * rows and starts a run that checks them one after another; m_checks holds the current run, so a
 * new run or a single check supersedes it. Changes that need a verified password compare the clock
 * with an expiry kept in the state, which verifyPasswordForSensitiveOps sets and a successful
 * update or delete clears.
 */
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"

#include "core/errors/error_message.h"
#include "feature/auth/domain/repositories/auth_repository.h"
#include "feature/store/domain/repositories/store_bakong_repository.h"

#include <exception>

namespace zv {

// Rethrows the stored failure only to learn its type: a BakongRefusal gives its own text, and
// everything else, a null pointer included, falls through to errorMessage.
QString bakongFailureText(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const BakongRefusal &refusal) {
        return refusal.text();
    } catch (...) {
    }
    return errorMessage(failure);
}

namespace {

const char *const kBakongWindowRequired = "Password verification required";

BakongVerifyAccountBody bakongVerifyBodyOf(const StoreBakongAccountModel &account)
{
    return BakongVerifyAccountBody{account.accountId, account.phoneNumber, account.fullName, account.email,
                                   account.currency};
}

} // namespace

// An empty clock falls back to the system time in UTC.
BakongAccountsCubit::BakongAccountsCubit(std::shared_ptr<StoreBakongRepository> repository,
                                         std::shared_ptr<AuthRepository> auth, Clock clock, QObject *parent)
    : Cubit(BakongAccountsState{}, parent),
      m_repository(std::move(repository)),
      m_auth(std::move(auth)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

QDateTime BakongAccountsCubit::now() const
{
    return m_clock();
}

// Strictly before the expiry, while isWindowOpen also accepts the expiry itself: with an expiry of
// 10:05:00.000, at that very millisecond the ids are hidden but a change still passes.
bool BakongAccountsCubit::canRevealAccountIds() const
{
    const auto &until = state().sensitiveVerifiedUntil;
    return until && now() < *until;
}

bool BakongAccountsCubit::isWindowOpen() const
{
    const auto &until = state().sensitiveVerifiedUntil;
    return until && now() <= *until;
}

// Callers run this before their first emit, so a refusal leaves the status and message as they
// were.
void BakongAccountsCubit::requirePasswordVerified() const
{
    if (!isWindowOpen())
        throw BakongRefusal(kBakongWindowRequired);
}

Job<void> BakongAccountsCubit::load()
{
    auto repository = m_repository;
    emit(state().withStatus(BakongAccountsStatus::loading).withMessage(std::nullopt));
    try {
        const QList<StoreBakongAccountModel> accounts = co_await repository->listAccounts();
        // Built from the state as it is after the await, so that what changed during the wait,
        // such as the password window, is kept.
        BakongAccountsState next = state().withStatus(BakongAccountsStatus::loaded);
        next.accounts.clear();
        // Rows start as verifying because the run started below takes them up at once.
        for (const StoreBakongAccountModel &account : accounts)
            next.accounts.append({account, BakongAccountVerificationStatus::verifying, std::nullopt});
        emit(next);
        startAutoVerification();
    } catch (const std::exception &error) {
        emit(state().withStatus(BakongAccountsStatus::loaded).withMessage(errorMessage(error)));
    }
}

void BakongAccountsCubit::startAutoVerification()
{
    // Each check turns its own failure into its row, so the run itself never fails.
    (void)verifyAllAccounts();
}

Job<void> BakongAccountsCubit::verifyAllAccounts()
{
    m_checks.drop();
    // The ids are copied because the state can be replaced during each await. Every row is looked
    // up again by id, so one that has gone is skipped and the rest are still checked.
    QStringList ids;
    for (const BakongAccountListItem &item : state().accounts)
        ids.append(item.account.id);
    for (const QString &id : ids) {
        const BakongAccountListItem *found = nullptr;
        for (const BakongAccountListItem &item : state().accounts)
            if (item.account.id == id)
                found = &item;
        if (!found)
            continue;
        // A later run or single check ends this run here.
        co_await m_checks.join(verifyOne(*found));
    }
}

// The item is taken by value: the caller's pointer leads into the state's rows, which the emits
// here replace.
Job<void> BakongAccountsCubit::verifyOne(BakongAccountListItem item)
{
    auto repository = m_repository;
    setVerificationState(item.account.id, BakongAccountVerificationStatus::verifying, std::nullopt);
    std::optional<QString> failure;
    try {
        co_await m_checks.join(repository->verifyAccount(bakongVerifyBodyOf(item.account)));
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (failure)
        setVerificationState(item.account.id, BakongAccountVerificationStatus::failed, failure);
    else
        setVerificationState(item.account.id, BakongAccountVerificationStatus::verified, std::nullopt);
}

void BakongAccountsCubit::setVerificationState(const QString &id, BakongAccountVerificationStatus status,
                                               const std::optional<QString> &message)
{
    BakongAccountsState next = state();
    for (BakongAccountListItem &item : next.accounts) {
        if (item.account.id != id)
            continue;
        // An unchanged row emits nothing: after a load the row is already verifying, so
        // verifyOne's first call stops here.
        if (item.verificationStatus == status && item.verificationMessage == message)
            return;
        item.verificationStatus = status;
        item.verificationMessage = message;
        emit(next);
        return;
    }
}

Job<void> BakongAccountsCubit::verifyAccount(QString id)
{
    std::optional<BakongAccountListItem> target;
    for (const BakongAccountListItem &item : state().accounts)
        if (item.account.id == id)
            target = item;
    // An unknown id returns before the drop, so the run in progress goes on undisturbed.
    if (!target)
        co_return;
    m_checks.drop();
    // The run this check supersedes never comes back to its rows: they wait for a check of their own.
    BakongAccountsState next = state();
    // With A verified and B and C still verifying, a check of A sets B and C to unknown; left
    // alone, they would show as verifying with no check under way.
    for (BakongAccountListItem &item : next.accounts) {
        if (item.account.id != id && item.verificationStatus == BakongAccountVerificationStatus::verifying) {
            item.verificationStatus = BakongAccountVerificationStatus::unknown;
            item.verificationMessage.reset();
        }
    }
    emit(next);
    co_await verifyOne(*target);
}

Job<void> BakongAccountsCubit::verifyPasswordForSensitiveOps(QString password)
{
    // Blanks at the ends do not count towards the length: "  abc  " counts as 3 and is refused
    // before anything is sent.
    if (password.trimmed().size() < 6)
        throw BakongRefusal("Password must be at least 6 characters");
    auto auth = m_auth;
    emit(state().withStatus(BakongAccountsStatus::verifying).withMessage(std::nullopt));
    std::exception_ptr failure;
    QDateTime until;
    try {
        // Sent as typed: blanks can belong to a password.
        const VerifyPasswordForSensitiveOpsResult result =
            co_await auth->verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest{password});
        // Thrown inside the try so that a negative answer takes the same path as a failed call:
        // message in the state, then the exception to the caller.
        if (!result.verified)
            throw BakongRefusal("Password verification failed");
        until = result.expiresAt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(state().withStatus(BakongAccountsStatus::loaded).withMessage(bakongFailureText(failure)));
        std::rethrow_exception(failure);
    }
    emit(state().withStatus(BakongAccountsStatus::loaded).withWindow(until));
}

void BakongAccountsCubit::hideAccountIds()
{
    emit(state().withWindow(std::nullopt));
}

Job<void> BakongAccountsCubit::createAccount(StoreBakongAccountCreateBody body)
{
    // Only a new default account needs the password window; an unset flag counts as false.
    if (body.isDefault.value_or(false))
        requirePasswordVerified();
    auto repository = m_repository;
    emit(state().withStatus(BakongAccountsStatus::creating).withMessage(std::nullopt));
    std::exception_ptr failure;
    try {
        co_await repository->createAccount(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(state().withStatus(BakongAccountsStatus::loaded).withMessage(bakongFailureText(failure)));
        std::rethrow_exception(failure);
    }
    // Outside the try, so the reload is not part of what counts as a failed creation.
    co_await load();
}

Job<void> BakongAccountsCubit::updateAccount(QString id, StoreBakongAccountUpdateBody body)
{
    requirePasswordVerified();
    auto repository = m_repository;
    emit(state().withStatus(BakongAccountsStatus::updating).withMessage(std::nullopt));
    std::exception_ptr failure;
    try {
        co_await repository->updateAccount(id, std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(state().withStatus(BakongAccountsStatus::loaded).withMessage(bakongFailureText(failure)));
        std::rethrow_exception(failure);
    }
    // One verification serves one successful update. A failed one has left above with the window
    // still open, so it can be tried again without the password until the expiry.
    emit(state().withWindow(std::nullopt));
    co_await load();
}

Job<void> BakongAccountsCubit::deleteAccount(QString id)
{
    requirePasswordVerified();
    auto repository = m_repository;
    emit(state().withStatus(BakongAccountsStatus::deleting).withMessage(std::nullopt));
    std::exception_ptr failure;
    try {
        co_await repository->deleteAccount(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(state().withStatus(BakongAccountsStatus::loaded).withMessage(bakongFailureText(failure)));
        std::rethrow_exception(failure);
    }
    // Closed before the reload, so the ids are hidden while the list is fetched and stay hidden if
    // that fetch fails.
    emit(state().withWindow(std::nullopt));
    co_await load();
}

} // namespace zv

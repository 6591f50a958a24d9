/*
 * Stores text values by key behind awaitable calls, either in the system keychain or in memory.
 * Each keychain call sets up its own job, starts it from the event loop, waits for its finished
 * signal and turns an error into SecureStorageError. The in-memory variant completes without
 * waiting and can be switched to fail. shared() creates the keychain variant unless setShared()
 * has installed another.
 */
#include "core/storage/secure_storage.h"

#include <QCoro/QCoroSignal>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace zv {

namespace {
// A job may finish inside start(); starting it from the event loop makes sure the
// awaiter is connected first.
void startLater(QKeychain::Job *job)
{
    // The job is also the timer's context object, so if it is destroyed before the timer fires,
    // the lambda does not run.
    QTimer::singleShot(0, job, [job] { job->start(); });
}

std::shared_ptr<SecureStorage> &secureStorageSharedSlot()
{
    static std::shared_ptr<SecureStorage> slot;
    return slot;
}

} // namespace

SecureStorage &SecureStorage::shared()
{
    auto &slot = secureStorageSharedSlot();
    if (!slot)
        slot = std::make_shared<KeychainSecureStorage>();
    return *slot;
}

void SecureStorage::setShared(std::shared_ptr<SecureStorage> storage)
{
    secureStorageSharedSlot() = std::move(storage);
}

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // By default a job deletes itself after finishing. Turning that off keeps error() and
    // textData() readable after the wait, and the unique_ptr then frees the job on every way out,
    // including a throw.
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::ReadPasswordJob> owner(job);
    startLater(job);
    co_await qCoro(job, &QKeychain::Job::finished);
    // A missing entry is an ordinary result, so it is tested before the general error check and
    // gives no value.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError("keychain read failed: " + job->errorString().toStdString());
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    // Key and value are handed to the job before the first suspension; the reference parameters
    // are not touched after it, when the caller's strings may be gone.
    job->setKey(key);
    job->setTextData(value);
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::WritePasswordJob> owner(job);
    startLater(job);
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError("keychain write failed: " + job->errorString().toStdString());
}

QCoro::Task<> KeychainSecureStorage::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::DeletePasswordJob> owner(job);
    startLater(job);
    co_await qCoro(job, &QKeychain::Job::finished);
    // Deleting an entry that does not exist counts as success, so removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStorageError("keychain delete failed: " + job->errorString().toStdString());
}

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(const QString &key)
{
    // Inside a coroutine this throw is kept in the task and reaches the caller when it awaits, as
    // with the keychain errors.
    if (m_failing)
        throw SecureStorageError("secure storage unavailable");
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> InMemorySecureStorage::write(const QString &key, const QString &value)
{
    if (m_failing)
        throw SecureStorageError("secure storage unavailable");
    m_values.insert(key, value);
    // Nothing is awaited here; co_return is what makes the function a coroutine and so produces
    // its task.
    co_return;
}

QCoro::Task<> InMemorySecureStorage::remove(const QString &key)
{
    if (m_failing)
        throw SecureStorageError("secure storage unavailable");
    m_values.remove(key);
    co_return;
}

} // namespace zv

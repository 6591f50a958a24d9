#pragma once

#include "core/utils/ordered_json.h"
#include "feature/app_config/domain/repositories/app_config_repository.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv::testing {

// Holds calls until the test opens it; `passed` counts the calls that went through.
class Gate final : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    void close() { m_open = false; }
    QCoro::Task<> pass()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
        ++passed;
    }
    int passed = 0;
Q_SIGNALS:
    void opened();

private:
    bool m_open = true;
};

// Records per target, scripted failures, and every body written.
class FakeAppConfigRepository final : public AppConfigRepository {
public:
    QHash<QString, QJsonObject> records;
    QHash<QString, std::exception_ptr> loadFailures;
    std::exception_ptr saveFailure;
    QList<QByteArray> savedBodies;
    QStringList loads;
    Gate gate;
    // Written bodies become the stored record unless this is set.
    std::optional<QJsonObject> readBackOverride;

    QCoro::Task<QJsonObject> getConfig(QString appType) override
    {
        loads.append(appType);
        co_await gate.pass();
        if (auto failure = loadFailures.value(appType))
            std::rethrow_exception(failure);
        co_return records.value(appType);
    }
    QCoro::Task<> upsertConfig(json::OrderedObject body) override
    {
        co_await gate.pass();
        if (saveFailure)
            std::rethrow_exception(saveFailure);
        savedBodies.append(body.toJson());
        records.insert(body.value(QStringLiteral("app_type")).toString(),
                       readBackOverride.value_or(body.toObject()));
    }
};

} // namespace zv::testing

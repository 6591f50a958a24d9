#pragma once

#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "feature/printing/data/repositories/printer_profile_repository_impl.h"
#include "feature/printing/data/services/hive_printer_profile.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace zv::testing {

inline QCoro::Task<bool> answerOnboarding(bool pending)
{
    co_return pending;
}

// The real profile store over a box in a temporary folder, with the shared preferences
// redirected there too. With `interleave`, every flag write first yields to the event loop,
// so calls started together really overlap.
class PrinterProfileStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        store.registerAdapter<HivePrinterProfile>(std::make_shared<HivePrinterProfileAdapter>());
        box = store.openBox<HivePrinterProfile>(QStringLiteral("pos_printer_profiles_v1"));
        makeRepository(false);
    }
    void TearDown() override { Preferences::setShared(nullptr); }

    void makeRepository(bool interleave)
    {
        PrinterProfileRepositoryImpl::WritePause pause;
        if (interleave)
            pause = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); };
        repository = std::make_shared<PrinterProfileRepositoryImpl>(box, pause);
    }

    void markOnboardingSeen() { onboardingPending = false; }
    // The question a profile holder asks on each load; it reads onboardingPending then.
    std::function<QCoro::Task<bool>()> onboardingQuestion()
    {
        return [this] { return answerOnboarding(onboardingPending); };
    }

    // A profile written straight into the box (times in whole milliseconds).
    PrinterProfileEntity put(const QString &id, PrinterProfile role, bool isDefault, qint64 createdMs)
    {
        PrinterProfileEntity p;
        p.id = id;
        p.name = QStringLiteral("Profile ") + id;
        p.config = PrinterConfig::forRole(role);
        p.config.ipAddress = QStringLiteral("127.0.0.1");
        p.receiptTemplate = ReceiptTemplateEntity::defaults();
        p.isDefault = isDefault;
        p.createdAt = ProfileTime::fromMs(createdMs);
        p.updatedAt = ProfileTime::fromMs(createdMs);
        box->put(id, HivePrinterProfile::fromEntity(p));
        return p;
    }

    HivePrinterProfile record(const QString &id) const { return box->get(id).value(); }

    // Onboarding has not been seen until a test says so.
    bool onboardingPending = true;
    QTemporaryDir dir;
    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    std::shared_ptr<RecordBox<HivePrinterProfile>> box;
    std::shared_ptr<PrinterProfileRepositoryImpl> repository;
};

} // namespace zv::testing

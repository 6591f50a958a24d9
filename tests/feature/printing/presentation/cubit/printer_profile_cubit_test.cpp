#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/printer_profile_test_support.h"

#include <QtMessageHandler>

#include <functional>

namespace zv {
namespace {

using testing::await;

class PrinterProfileCubitTest : public testing::PrinterProfileStoreFixture {
protected:
    void SetUp() override
    {
        PrinterProfileStoreFixture::SetUp();
        holder = std::make_unique<PrinterProfileCubit>(repository, onboardingQuestion());
        QObject::connect(holder.get(), &StateHolder::stateChanged, [this] { statuses.append(holder->state().status); });
    }

    std::unique_ptr<PrinterProfileCubit> holder;
    QList<PrinterProfileStatus> statuses;
};

using PS = PrinterProfileStatus;

TEST_F(PrinterProfileCubitTest, EveryOperationReportsItsStepThenTheReload)
{
    await(holder->createProfile(QStringLiteral("Counter")));
    ASSERT_EQ(holder->state().profiles.size(), 1);
    const PrinterProfileEntity created = holder->state().profiles.first();
    const QString id = created.id;

    struct Case {
        const char *name;
        std::function<Job<>()> run;
        PS first;
    };
    const Case cases[] = {
        {"create", [&] { return holder->createProfile(QStringLiteral("Bar")); }, PS::saving},
        {"save", [&] { return holder->saveProfile(created.copyWith({.name = QStringLiteral("Front")})); }, PS::saving},
        {"set default", [&] { return holder->setDefault(id); }, PS::saving},
        {"template", [&] { return holder->updateTemplate(id, ReceiptTemplateEntity{}); }, PS::saving},
        {"delete", [&] { return holder->deleteProfile(id); }, PS::deleting},
    };
    for (const Case &c : cases) {
        statuses.clear();
        await(c.run());
        EXPECT_EQ(statuses, (QList<PS>{c.first, PS::loading, PS::loaded})) << c.name;
    }
    EXPECT_EQ(holder->state().profiles.size(), 1);
    EXPECT_EQ(holder->state().profiles.first().name, QStringLiteral("Bar"));
}

TEST_F(PrinterProfileCubitTest, SavingATemplateReplacesOnlyTheTemplate)
{
    await(holder->createProfile(QStringLiteral("Counter")));
    const PrinterProfileEntity before = holder->state().profiles.first();
    ReceiptTemplateEntity small;
    small.showLogo = true;
    await(holder->updateTemplate(before.id, small));
    const PrinterProfileEntity after = holder->state().profiles.first();
    EXPECT_EQ(after.receiptTemplate, small);
    EXPECT_EQ(after.config, before.config);
    EXPECT_EQ(after.isDefault, before.isDefault);
    EXPECT_EQ(after.createdAt.msSinceEpoch(), before.createdAt.msSinceEpoch());
}

TEST_F(PrinterProfileCubitTest, AfterOnboardingAnEmptyStoreLoadsOneSelectedDefaultPrinter)
{
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().status, PS::loaded);
    EXPECT_TRUE(holder->state().profiles.isEmpty()) << "before onboarding nothing is created";
    EXPECT_FALSE(holder->state().selectedProfile);
    EXPECT_EQ(box->size(), 0);

    markOnboardingSeen();
    await(holder->loadProfiles());
    ASSERT_EQ(holder->state().profiles.size(), 1);
    const PrinterProfileEntity made = holder->state().profiles.first();
    EXPECT_EQ(made.name, QStringLiteral("Default Printer"));
    EXPECT_EQ(made.config.profile, PrinterProfile::receipt);
    EXPECT_TRUE(made.isDefault);
    EXPECT_EQ(made.receiptTemplate, ReceiptTemplateEntity::defaults());
    EXPECT_EQ(holder->state().selectedProfile, made);

    // Deleting the only profile brings a new default back.
    await(holder->deleteProfile(made.id));
    ASSERT_EQ(holder->state().profiles.size(), 1);
    EXPECT_NE(holder->state().profiles.first().id, made.id);
}

TEST_F(PrinterProfileCubitTest, WithoutAnOnboardingQuestionTheFirstLoadMakesTheDefault)
{
    PrinterProfileCubit alone(repository, {});
    await(alone.loadProfiles());
    ASSERT_EQ(alone.state().profiles.size(), 1);
    EXPECT_TRUE(alone.state().profiles.first().isDefault);
}

TEST_F(PrinterProfileCubitTest, AfterOnboardingOnlyAnyFlaggedProfileStopsTheReceiptDefault)
{
    markOnboardingSeen();
    put(QStringLiteral("label"), PrinterProfile::label, true, 1000);
    await(holder->loadProfiles());
    EXPECT_EQ(box->size(), 1) << "a label default counts as a flagged profile";
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("label"));

    box->clear();
    put(QStringLiteral("label"), PrinterProfile::label, false, 1000);
    put(QStringLiteral("young"), PrinterProfile::receipt, false, 3000);
    put(QStringLiteral("old"), PrinterProfile::receipt, false, 2000);
    await(holder->loadProfiles());
    EXPECT_EQ(box->size(), 3);
    EXPECT_TRUE(record(QStringLiteral("old")).isDefault);
    EXPECT_FALSE(record(QStringLiteral("label")).isDefault);
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("old"));
}

TEST_F(PrinterProfileCubitTest, TheSelectionIsTheOldestFlaggedProfileOfAnyRole)
{
    put(QStringLiteral("r"), PrinterProfile::receipt, false, 1000);
    put(QStringLiteral("l"), PrinterProfile::label, true, 2000);
    put(QStringLiteral("d"), PrinterProfile::receipt, true, 3000);
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("l"));

    holder->selectProfile(holder->state().profiles.first());
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("r"));
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("l")) << "a load replaces the selection";

    box->clear();
    put(QStringLiteral("r"), PrinterProfile::receipt, false, 1000);
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("r")) << "none flagged: the oldest";
}

TEST_F(PrinterProfileCubitTest, TheFirstReceiptProfileCreatedBecomesTheDefault)
{
    await(holder->createProfile(QStringLiteral("One")));
    await(holder->createProfile(QStringLiteral("Two")));
    const QList<PrinterProfileEntity> all = holder->state().profiles;
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[0].isDefault);
    EXPECT_FALSE(all[1].isDefault);
    EXPECT_EQ(all[1].config, PrinterConfig::forRole(PrinterProfile::receipt));
}

TEST_F(PrinterProfileCubitTest, AnUnknownTemplateIdEndsInTheGenericErrorAndWritesNothing)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    await(holder->loadProfiles());
    const PrinterProfileState loaded = holder->state();
    const QList<HivePrinterProfile> before = box->values();

    await(holder->updateTemplate(QStringLiteral("missing"), ReceiptTemplateEntity{}));
    EXPECT_EQ(holder->state().status, PS::error);
    EXPECT_EQ(holder->state().errorMessage, t("error.generic"));
    EXPECT_EQ(holder->state().profiles, loaded.profiles);
    EXPECT_EQ(holder->state().selectedProfile, loaded.selectedProfile);
    EXPECT_EQ(box->values(), before);

    // The next operation clears the error.
    await(holder->loadProfiles());
    EXPECT_FALSE(holder->state().errorMessage);
}

TEST_F(PrinterProfileCubitTest, AStoreFailureBecomesALoadError)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    HivePrinterProfile broken = record(QStringLiteral("a"));
    broken.templateJson = QStringLiteral("[]");
    box->put(QStringLiteral("a"), broken);
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().status, PS::error);
    EXPECT_EQ(holder->state().errorMessage, t("error.generic"));
}

QStringList *capturedLines = nullptr;
void captureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLines)
        capturedLines->append(message);
}

TEST_F(PrinterProfileCubitTest, LoadingLogsTheProfileCount)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    put(QStringLiteral("b"), PrinterProfile::label, true, 2000);
    QStringList lines;
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    await(holder->loadProfiles());
    qInstallMessageHandler(previous);
    capturedLines = nullptr;
    EXPECT_TRUE(lines.contains(QStringLiteral("[PrinterProfileCubit] Loaded 2 profile(s)"))) << lines.join(u'|').toStdString();
}

TEST(PrinterProfileState, CopyWithClearsTheSelectionAndErrorOnlyWhenAskedTo)
{
    PrinterProfileState s;
    s.selectedProfile = PrinterProfileEntity{};
    s.errorMessage = QStringLiteral("boom");
    EXPECT_EQ(s.copyWith({.status = PrinterProfileStatus::loading}).selectedProfile, s.selectedProfile);
    EXPECT_EQ(s.copyWith({.status = PrinterProfileStatus::loading}).errorMessage, s.errorMessage);
    EXPECT_FALSE(s.copyWith({.selectedProfile = std::nullopt}).selectedProfile);
    EXPECT_FALSE(s.copyWith({.errorMessage = std::nullopt}).errorMessage);
    EXPECT_EQ(enumText(PrinterProfileStatus::deleting), QStringLiteral("PrinterProfileStatus.deleting"));
}

} // namespace
} // namespace zv

/*
 * Runs a PrinterProfileCubit on the profile store of the shared fixture and checks which statuses
 * it reports, which profile becomes the default or the selection, and how failures show. Tests put
 * records straight into the store with `put` or `box`, let the holder load them, then compare its
 * state with what the store holds. Whether onboarding is over decides if a load may create a
 * default, so tests set that first. For a holder that goes away early, HeldProfiles wraps the same
 * store and stops one named call until the test lets it continue.
 */
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/printer_profile_test_support.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTimer>
#include <QtMessageHandler>

#include <functional>

namespace zv {
namespace {

using testing::await;

// Adds the holder under test and a record of its statuses to the store fixture.
class PrinterProfileCubitTest : public testing::PrinterProfileStoreFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the holder is built from the repository and the onboarding
        // question that it provides.
        PrinterProfileStoreFixture::SetUp();
        holder = std::make_unique<PrinterProfileCubit>(repository, onboardingQuestion());
        // Keeps just the status of each emitted state, which is enough to compare the order of
        // steps.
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
    // Kept apart because the cases below change the list it came from.
    const QString id = created.id;

    struct Case {
        const char *name;
        std::function<Job<>()> run;
        PS first;
    };
    // The cases share one store and run in this order: "Bar" joins "Counter", "Counter" becomes
    // "Front" and is deleted last, which leaves 1 + 1 - 1 = 1 profile, "Bar".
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
        // Exactly three states: the operation's own step, then the two of the reload that follows
        // it.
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
    // The age of a profile decides the selection and the fallback default, so saving a template
    // must not renew it.
    EXPECT_EQ(after.createdAt.msSinceEpoch(), before.createdAt.msSinceEpoch());
}

TEST_F(PrinterProfileCubitTest, AfterOnboardingAnEmptyStoreLoadsOneSelectedDefaultPrinter)
{
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().status, PS::loaded);
    EXPECT_TRUE(holder->state().profiles.isEmpty()) << "before onboarding nothing is created";
    EXPECT_FALSE(holder->state().selectedProfile);
    // Asks the store itself, as an empty list in the state alone would not show that nothing was
    // written.
    EXPECT_EQ(box->size(), 0);

    // From here on a load of an empty store may create the default.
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
    // A different id shows that this is a new record and not the deleted one left in place.
    EXPECT_NE(holder->state().profiles.first().id, made.id);
}

TEST_F(PrinterProfileCubitTest, WithoutAnOnboardingQuestionTheFirstLoadMakesTheDefault)
{
    // With an empty question there is nothing to wait for, so the load acts as if onboarding were
    // over, though this test never marks it as seen.
    PrinterProfileCubit alone(repository, {});
    await(alone.loadProfiles());
    ASSERT_EQ(alone.state().profiles.size(), 1);
    EXPECT_TRUE(alone.state().profiles.first().isDefault);
}

TEST_F(PrinterProfileCubitTest, AfterOnboardingOnlyAnyFlaggedProfileStopsTheReceiptDefault)
{
    markOnboardingSeen();
    // The last argument is the creation time, where a smaller number means an older profile.
    put(QStringLiteral("label"), PrinterProfile::label, true, 1000);
    await(holder->loadProfiles());
    EXPECT_EQ(box->size(), 1) << "a label default counts as a flagged profile";
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("label"));

    box->clear();
    // No profile is flagged now. The label is the oldest at 1000 but has the wrong role; of the
    // two receipt profiles 2000 is older than 3000, so "old" gets the flag and no fourth record is
    // made.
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
    // The oldest profile, at 1000, is not flagged; of the flagged ones 2000 comes before 3000, so
    // the label "l" wins over the receipt default "d".
    put(QStringLiteral("r"), PrinterProfile::receipt, false, 1000);
    put(QStringLiteral("l"), PrinterProfile::label, true, 2000);
    put(QStringLiteral("d"), PrinterProfile::receipt, true, 3000);
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("l"));

    // The list is ordered by age, so its first entry is "r", which a load would not select by
    // itself.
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
    // The flag goes to the first one only; a later profile must not take it over.
    EXPECT_TRUE(all[0].isDefault);
    EXPECT_FALSE(all[1].isDefault);
    // A new profile begins with the standard configuration of the receipt role.
    EXPECT_EQ(all[1].config, PrinterConfig::forRole(PrinterProfile::receipt));
}

TEST_F(PrinterProfileCubitTest, AnUnknownTemplateIdEndsInTheGenericErrorAndWritesNothing)
{
    // One good profile is loaded first, so that there is a list and a selection for the error to
    // preserve.
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    await(holder->loadProfiles());
    const PrinterProfileState loaded = holder->state();
    // A copy of the stored records, to show that the failed call neither added nor changed one.
    const QList<HivePrinterProfile> before = box->values();

    await(holder->updateTemplate(QStringLiteral("missing"), ReceiptTemplateEntity{}));
    EXPECT_EQ(holder->state().status, PS::error);
    EXPECT_EQ(holder->state().errorMessage, t("error.generic"));
    // An error replaces the status and the message only; the page keeps the profiles it was
    // showing.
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
    // Valid JSON, but an array, which cannot be read as a template.
    broken.templateJson = QStringLiteral("[]");
    // Written directly to the box, because the point is a record that is already damaged when the
    // load reads it.
    box->put(QStringLiteral("a"), broken);
    await(holder->loadProfiles());
    EXPECT_EQ(holder->state().status, PS::error);
    EXPECT_EQ(holder->state().errorMessage, t("error.generic"));
}

// A Qt message handler is a plain function and cannot capture a local list, so it finds the list
// through this pointer.
QStringList *capturedLines = nullptr;
void captureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Null outside the logging test, when there is no list to add to.
    if (capturedLines)
        capturedLines->append(message);
}

TEST_F(PrinterProfileCubitTest, LoadingLogsTheProfileCount)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    put(QStringLiteral("b"), PrinterProfile::label, true, 2000);
    QStringList lines;
    // Set before the handler is installed and cleared after the old one is back, so the handler
    // never runs with a pointer to a list that is gone.
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    await(holder->loadProfiles());
    qInstallMessageHandler(previous);
    capturedLines = nullptr;
    // The count covers both roles. On failure the captured lines are printed, joined by bars.
    EXPECT_TRUE(lines.contains(QStringLiteral("[PrinterProfileCubit] Loaded 2 profile(s)"))) << lines.join(u'|').toStdString();
}

// The real store behind a gate: the call named `holdOn` waits until the test releases it.
class HeldProfiles final : public PrinterProfileRepository {
public:
    explicit HeldProfiles(std::shared_ptr<PrinterProfileRepository> inner) : m_inner(std::move(inner))
    {
        // A repeating timer with interval 0 would fire over and over; the gate is to open once per
        // release.
        m_gate.setSingleShot(true);
    }
    // Has to match a name passed to turn(); while it is empty no call is held.
    QString holdOn;
    // Filled as soon as a call arrives, before any wait, so a held call is already listed.
    QStringList calls;
    // Counts only calls that were held and then let go, not those that passed straight through.
    int answered = 0;
    // The timer fires from the event loop and not inside this call. A timeout is not remembered,
    // so the held call must already be waiting.
    void release() { m_gate.start(0); }

    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override
    {
        // Each override waits its turn first and only then asks the real store, so a held call has
        // not touched the data yet.
        co_await turn(QStringLiteral("getAll"));
        co_return co_await m_inner->getAllProfiles();
    }
    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override
    {
        co_await turn(QStringLiteral("getDefault"));
        co_return co_await m_inner->getDefaultProfile(role);
    }
    // The profile is taken by value, so it lives in the coroutine while the gate is closed, even
    // if the caller is gone.
    QCoro::Task<void> saveProfile(PrinterProfileEntity profile) override
    {
        co_await turn(QStringLiteral("save"));
        co_await m_inner->saveProfile(std::move(profile));
    }
    QCoro::Task<void> deleteProfile(QString id) override
    {
        co_await turn(QStringLiteral("delete"));
        co_await m_inner->deleteProfile(std::move(id));
    }
    QCoro::Task<void> setDefaultProfile(QString id) override
    {
        co_await turn(QStringLiteral("setDefault"));
        co_await m_inner->setDefaultProfile(std::move(id));
    }
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig config,
                                                                                QString name) override
    {
        co_await turn(QStringLiteral("ensureDefault"));
        co_return co_await m_inner->ensureDefaultProfileExists(std::move(config), std::move(name));
    }

private:
    // Records the call and returns at once, unless it is the one to hold; that one waits for the
    // gate's next timeout.
    QCoro::Task<> turn(QString call)
    {
        calls.append(call);
        if (call != holdOn)
            co_return;
        co_await qCoro(&m_gate, &QTimer::timeout);
        // Raised before the real store is asked, so a test that sees it must still give the call
        // time to finish.
        ++answered;
    }

    std::shared_ptr<PrinterProfileRepository> m_inner;
    QTimer m_gate;
};

// The holder goes (closed by its page, or destroyed with it) while a call to the store is in
// flight; once the store answers the holder emits nothing and asks the store nothing more.
TEST_F(PrinterProfileCubitTest, AStoreAnswerAfterTheHolderWentTouchesNothing)
{
    const struct {
        const char *name;
        const char *holdOn;
        // An empty store after onboarding: the load makes the receipt default itself.
        bool ensures;
        // Starts the operation and returns its job; the loads ignore the id.
        std::function<Job<>(PrinterProfileCubit &, const QString &id)> start;
    } cases[] = {
        {"load", "getAll", false, [](PrinterProfileCubit &h, const QString &) { return h.loadProfiles(); }},
        {"load that ensures the default", "ensureDefault", true,
         [](PrinterProfileCubit &h, const QString &) { return h.loadProfiles(); }},
        {"create", "save", false,
         [](PrinterProfileCubit &h, const QString &) { return h.createProfile(QStringLiteral("Bar")); }},
        {"template", "save", false,
         [](PrinterProfileCubit &h, const QString &id) { return h.updateTemplate(id, ReceiptTemplateEntity{}); }},
        {"set default", "setDefault", false,
         [](PrinterProfileCubit &h, const QString &id) { return h.setDefault(id); }},
        {"delete", "delete", false, [](PrinterProfileCubit &h, const QString &id) { return h.deleteProfile(id); }},
    };
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            // Empties what the last round left, through the real repository, so the new gate's
            // list of calls stays clean.
            for (const PrinterProfileEntity &p : await(repository->getAllProfiles()))
                await(repository->deleteProfile(p.id));
            // Only the case that ensures a default may have onboarding behind it; in the others
            // the load must not create a profile.
            onboardingPending = !c.ensures;
            // The test holds its own reference, so the gate and its counters outlive a destroyed
            // holder.
            auto store = std::make_shared<HeldProfiles>(repository);
            auto held = std::make_unique<PrinterProfileCubit>(store, onboardingQuestion());
            QString id;
            // The other cases need a profile to work on; here the store has to stay empty, or the
            // load would have no default to create.
            if (!c.ensures) {
                await(held->createProfile(QStringLiteral("Counter")));
                id = held->state().profiles.value(0).id;
            }
            // Set only now, as creating "Counter" above also saves and reloads and would have been
            // stopped at the gate.
            store->holdOn = QString::fromLatin1(c.holdOn);
            (void)c.start(*held, id);
            ASSERT_TRUE(testing::waitUntil([&] { return store->calls.contains(store->holdOn); }));
            // Calls made up to now are allowed; one more after the release means the holder went
            // on working.
            const qsizetype asked = store->calls.size();
            const PrinterProfileState before = held->state();
            // Made after the start, so the saving, deleting or loading status already emitted does
            // not count.
            QSignalSpy changes(held.get(), &StateHolder::stateChanged);
            if (destroy)
                held.reset();
            else
                held->close();
            store->release();
            ASSERT_TRUE(testing::waitUntil([&] { return store->answered == 1; }));
            // Lets the real store answer and the waiting operation resume, which is when a wrong
            // emit or reload would happen.
            testing::spinFor(20);
            EXPECT_EQ(changes.count(), 0);
            // A living holder would go on here, with a reload after a save or delete.
            EXPECT_EQ(store->calls.size(), asked) << "no reload: " << store->calls.join(u',').toStdString();
            if (held)
                EXPECT_EQ(held->state(), before);
        }
    }
}

TEST(PrinterProfileState, CopyWithClearsTheSelectionAndErrorOnlyWhenAskedTo)
{
    // A field left out of the argument keeps its value, while one given as nullopt is cleared.
    // Both are optional fields, so copyWith has to tell "not given" from "given as empty".
    PrinterProfileState s;
    s.selectedProfile = PrinterProfileEntity{};
    s.errorMessage = QStringLiteral("boom");
    EXPECT_EQ(s.copyWith({.status = PrinterProfileStatus::loading}).selectedProfile, s.selectedProfile);
    EXPECT_EQ(s.copyWith({.status = PrinterProfileStatus::loading}).errorMessage, s.errorMessage);
    EXPECT_FALSE(s.copyWith({.selectedProfile = std::nullopt}).selectedProfile);
    EXPECT_FALSE(s.copyWith({.errorMessage = std::nullopt}).errorMessage);
    // The text carries the name of the enum in front of the value.
    EXPECT_EQ(enumText(PrinterProfileStatus::deleting), QStringLiteral("PrinterProfileStatus.deleting"));
}

} // namespace
} // namespace zv

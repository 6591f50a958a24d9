/*
 * Runs the template, history and send cubits against a fake repository and checks the state they
 * publish. A test swaps one of the fake's answer functions for one that returns data or throws,
 * awaits a cubit call, then reads the state and the fake's call counters. The counters tell a list
 * that was fetched again from one that was merely kept. Where an answer is held back, the hold is
 * set before the request starts and lifted later, so the test decides which answer comes last.
 */
#include "../../notification_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/platform_notification/presentation/cubit/history_cubit.h"
#include "feature/platform_notification/presentation/cubit/send_cubit.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"

#include <QSignalSpy>

#include <functional>

namespace zv {
namespace {

// Marked noreturn so that a lambda with a non-void return type can consist of this call alone,
// with no return statement after it. The text is read as Latin-1, so messages should stay plain
// ASCII.
[[noreturn]] void cubitsRefuse(const char *message)
{
    throw ServerException(ExceptionInfo{QLatin1String(message)});
}

class NotificationCubitsTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
    // GoogleTest builds a new fixture for each test, so the call counters start again and no
    // replaced answer leaks into the next test.
    std::shared_ptr<testing::FakeNotificationRepository> repo = std::make_shared<testing::FakeNotificationRepository>();
};

// The save and the reload after it report in separate fields: formStatus for the save, status and
// error for the list. The result of create() follows the save alone.
TEST_F(NotificationCubitsTest, ASavedTemplateAnswersTrueEvenWhenTheReloadFails)
{
    TemplateCubit cubit(repo);
    repo->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
    testing::await(cubit.load());
    ASSERT_EQ(cubit.state().templates.size(), 1);
    // The return type has to be spelled out: with no return statement it would be deduced as void
    // and would not fit a function that returns a list.
    repo->templates = []() -> QList<NotificationTemplate> { cubitsRefuse("reload broke"); };
    EXPECT_TRUE(testing::await(cubit.create(TemplatePayload{})));
    EXPECT_EQ(cubit.state().formStatus, ViewStatus::success);
    EXPECT_EQ(cubit.state().status, ViewStatus::failure);
    EXPECT_EQ(cubit.state().error, u"reload broke");
    EXPECT_EQ(cubit.state().templates.size(), 1);
    // One request from load() and one from the reload after create() make 2, so the reload was
    // really tried and the single template is the old list, kept.
    EXPECT_EQ(repo->templateCalls, 2);
}

TEST_F(NotificationCubitsTest, AFailedSaveKeepsTheListAndAsksForNoReload)
{
    TemplateCubit cubit(repo);
    repo->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
    testing::await(cubit.load());
    repo->saved = [] { cubitsRefuse("name taken"); };
    EXPECT_FALSE(testing::await(cubit.update(QStringLiteral("t1"), TemplatePayload{})));
    EXPECT_EQ(cubit.state().formStatus, ViewStatus::failure);
    EXPECT_EQ(cubit.state().formError, u"name taken");
    EXPECT_EQ(cubit.state().templates.size(), 1);
    // Still the one request from load(): a refused save asks for no list.
    EXPECT_EQ(repo->templateCalls, 1);
    EXPECT_EQ(repo->saves.constLast().first, u"t1");
}

TEST_F(NotificationCubitsTest, AFailedDeleteKeepsTheTemplatesAndAGoodOneReloads)
{
    TemplateCubit cubit(repo);
    repo->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
    testing::await(cubit.load());
    repo->deleted = [](const QString &) { cubitsRefuse("in use"); };
    testing::await(cubit.remove(QStringLiteral("t1")));
    // A failed delete reports in status and error, the fields of the list, and not in the form
    // fields that a failed save uses.
    EXPECT_EQ(cubit.state().status, ViewStatus::failure);
    EXPECT_EQ(cubit.state().error, u"in use");
    EXPECT_EQ(cubit.state().templates.size(), 1);
    EXPECT_EQ(repo->templateCalls, 1);
    repo->deleted = [](const QString &) {};
    // With an empty answer the reload becomes visible: the count falls from 1 to 0 only if the
    // list is fetched again after the delete.
    repo->templates = [] { return QList<NotificationTemplate>{}; };
    testing::await(cubit.remove(QStringLiteral("t1")));
    EXPECT_EQ(cubit.state().status, ViewStatus::success);
    EXPECT_TRUE(cubit.state().templates.isEmpty());
}

TEST_F(NotificationCubitsTest, ACancelMarksTheSendWhileItRunsAndReportsAFailure)
{
    HistoryCubit cubit(repo);
    PlatformNotification scheduled;
    scheduled.id = QStringLiteral("n1");
    repo->history = [scheduled] { return QList<PlatformNotification>{scheduled}; };
    testing::await(cubit.load());
    // The id is set only while the request runs and is gone once await returns, so it has to be
    // copied from inside the signal. Changes without an id are skipped, or the final clearing
    // would wipe what was seen.
    std::optional<QString> seen;
    QObject::connect(&cubit, &HistoryCubit::stateChanged, &cubit, [&] {
        if (cubit.state().cancelingId)
            seen = cubit.state().cancelingId;
    });
    // No value means success; a failed cancel returns the error text instead.
    EXPECT_EQ(testing::await(cubit.cancel(QStringLiteral("n1"))), std::nullopt);
    EXPECT_EQ(seen, u"n1");
    EXPECT_FALSE(cubit.state().cancelingId);
    EXPECT_EQ(repo->historyCalls, 2);
    repo->cancelled = [](const QString &) { cubitsRefuse("already sent"); };
    EXPECT_EQ(testing::await(cubit.cancel(QStringLiteral("n1"))), u"already sent");
    EXPECT_EQ(cubit.state().status, ViewStatus::failure);
    EXPECT_FALSE(cubit.state().cancelingId);
    EXPECT_EQ(cubit.state().items.size(), 1);
    // The load and the reload after the good cancel made 2; the refused cancel adds none.
    EXPECT_EQ(repo->historyCalls, 2);
}

TEST_F(NotificationCubitsTest, AnOlderEstimateAnsweringLastIsDropped)
{
    SendCubit cubit(repo);
    repo->estimate = [](const SendNotificationRequest &r) {
        return r.targetType == PlatformNotificationTarget::seller ? AudienceEstimate{50, 0, 50} : AudienceEstimate{250, 250, 0};
    };
    // Holds the first estimate request, index 0, while later ones are answered at once.
    repo->heldEstimates = {0};
    SendNotificationRequest customers, sellers;
    sellers.targetType = PlatformNotificationTarget::seller;
    // Not awaited here, because its answer is held until the list of holds is cleared.
    auto older = cubit.previewAudience(customers);
    testing::await(cubit.previewAudience(sellers));
    EXPECT_EQ(cubit.state().estimate, (AudienceEstimate{50, 0, 50}));
    repo->heldEstimates.clear();
    testing::await(std::move(older));
    // The customers' answer of 250 arrives now, after the sellers' 50. It belongs to a request
    // that has been overtaken, so 50 must stay.
    EXPECT_EQ(cubit.state().estimate, (AudienceEstimate{50, 0, 50}));
    EXPECT_FALSE(cubit.state().estimating);
}

TEST_F(NotificationCubitsTest, AFailedEstimateIsZeroAndAFailedSendKeepsItsText)
{
    SendCubit cubit(repo);
    repo->estimate = [](const SendNotificationRequest &) -> AudienceEstimate { cubitsRefuse("no audience"); };
    testing::await(cubit.previewAudience(SendNotificationRequest{}));
    EXPECT_EQ(cubit.state().estimate, AudienceEstimate{});
    // A failed estimate only falls back to zeros; the error field is left to the send.
    EXPECT_FALSE(cubit.state().error);
    repo->sent = [](const SendNotificationRequest &) -> PlatformNotification { cubitsRefuse("quota reached"); };
    EXPECT_FALSE(testing::await(cubit.send(SendNotificationRequest{})));
    EXPECT_EQ(cubit.state().status, ViewStatus::failure);
    EXPECT_EQ(cubit.state().error, u"quota reached");
}


// A holder closed or destroyed while its request waits: the late answer reaches nothing, and
// no reload follows it.
TEST_F(NotificationCubitsTest, ALateAnswerChangesNoClosedOrDestroyedHolder)
{
    using Repo = std::shared_ptr<testing::FakeNotificationRepository>;
    // Each case starts one request without awaiting it and returns the cubit as its base type, so
    // one loop can close or destroy them all.
    const struct {
        const char *name;
        std::function<std::shared_ptr<StateHolder>(const Repo &)> start;
        int lists; // list requests the case itself sends
    } cases[] = {
        {"templates", [](const Repo &r) { auto h = std::make_shared<TemplateCubit>(r); (void)h->load(); return h; }, 1},
        {"template save",
         [](const Repo &r) { auto h = std::make_shared<TemplateCubit>(r); (void)h->create(TemplatePayload{}); return h; }, 0},
        {"template delete",
         [](const Repo &r) { auto h = std::make_shared<TemplateCubit>(r); (void)h->remove(QStringLiteral("t1")); return h; }, 0},
        {"history", [](const Repo &r) { auto h = std::make_shared<HistoryCubit>(r); (void)h->load(); return h; }, 1},
        {"cancel",
         [](const Repo &r) { auto h = std::make_shared<HistoryCubit>(r); (void)h->cancel(QStringLiteral("n1")); return h; }, 0},
        {"estimate", [](const Repo &r) { auto h = std::make_shared<SendCubit>(r); (void)h->previewAudience({}); return h; }, 0},
        {"send", [](const Repo &r) { auto h = std::make_shared<SendCubit>(r); (void)h->send({}); return h; }, 0},
    };
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            auto held = std::make_shared<testing::FakeNotificationRepository>();
            held->history = [] { return QList<PlatformNotification>{PlatformNotification{}}; };
            held->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
            // Set before the case starts, or the request could be answered before the holder is
            // closed.
            held->holdAll = true;
            std::shared_ptr<StateHolder> holder = c.start(held);
            // Attached after the start, so changes made by starting the request are not counted.
            QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
            if (destroy)
                holder.reset();
            else
                holder->close();
            held->holdAll = false;
            // Waiting for the answer first gives the zero below its meaning: the answer did come
            // and changed nothing.
            ASSERT_TRUE(testing::waitUntil([&] { return held->answered == 1; }));
            EXPECT_EQ(changes.count(), 0);
            // A load is itself one list request, so 1 is expected there; a save, delete or cancel
            // expects 0, and a reload would raise it to 1.
            EXPECT_EQ(held->templateCalls + held->historyCalls, c.lists);
        }
    }
}

} // namespace
} // namespace zv

/*
 * Shared support for the announcement tests, at two levels. Tests of real traffic use the service
 * fixture, which joins the real client and auth service to a local fake service. Tests of pages
 * can use the fake repository, timer and pickers instead, which answer from values the test sets
 * and record what they were asked. The navigator harness shows pages in a real widget so they can
 * push and close themselves. The held calls and hand-fired timer let a test decide when an answer
 * arrives.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/time_picker.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"
#include "feature/platform_notification/presentation/pages/notification_page_services.h"
#include "shared/widgets/image_picker.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QImage>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv::testing {

// The real client over the fake service, signed in as an administrator when asked.
class NotificationServiceFixture : public ::testing::Test {
protected:
    // Builds the chain from the bottom up: service, storage, translations, auth, client. Derived
    // fixtures call this first when they need `client`, which is null until it returns.
    void SetUp() override
    {
        // Started first, so the base URL read further down is that of a running service.
        ASSERT_TRUE(service.start());
        // Preferences live in this test's temporary folder and secrets in memory, so a test
        // neither reads nor changes the user's own settings and starts without leftovers from
        // another.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
    }
    void TearDown() override
    {
        // Released in reverse order of creation, the client before the auth service it was built
        // on.
        client.reset();
        auth.reset();
        // The shared instances are global; clearing them keeps this test's storage from reaching
        // the next one.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    void signInAs(const QString &token, const QJsonObject &user)
    {
        // Waits until the sign-in is stored, so a request made right afterwards already carries
        // the token. Inside zv the name `testing` means zv::testing, which is why the fixture's
        // gtest base is written with a leading "::".
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
};

// A repository whose answers the test sets; a held call waits until the test lets it go.
class FakeNotificationRepository final : public PlatformNotificationRepository {
public:
    // The answer functions run when a call is released, not when it is made, so a test can swap
    // one while the call is held. One that throws makes that call fail with its exception.
    std::function<QList<NotificationTemplate>()> templates = [] { return QList<NotificationTemplate>{}; };
    std::function<QList<PlatformNotification>()> history = [] { return QList<PlatformNotification>{}; };
    std::function<AudienceEstimate(const SendNotificationRequest &)> estimate = [](const SendNotificationRequest &) {
        return AudienceEstimate{250, 250, 0};
    };
    std::function<PlatformNotification(const SendNotificationRequest &)> sent = [](const SendNotificationRequest &) {
        PlatformNotification n;
        n.id = QStringLiteral("n1");
        n.status = PlatformNotificationStatus::sent;
        return n;
    };
    std::function<UploadedImage(const QString &)> uploaded = [](const QString &) {
        return UploadedImage{QStringLiteral("notifications/1-a.jpg"), QStringLiteral("/media/notifications/1-a.jpg")};
    };
    std::function<void(const QString &)> cancelled = [](const QString &) {};
    std::function<void()> saved = [] {};
    std::function<void(const QString &)> deleted = [](const QString &) {};
    // Estimates wait while their index is held.
    QList<int> heldEstimates;
    // Holds sends alone, so a test can look at a page in mid-send while its other calls still
    // answer.
    bool holdSend = false;
    // Every call waits while this is set; `answered` counts the calls that went past it.
    bool holdAll = false;
    int answered = 0;

    // Calls are counted and recorded before any wait, so a held call already shows up here while
    // `answered` has not yet moved.
    int templateCalls = 0, historyCalls = 0;
    QList<SendNotificationRequest> estimates, sends;
    QList<std::pair<QString, TemplatePayload>> saves; // id empty for a create
    QStringList uploads, cancels, deletes;

    // The pattern the methods share: record the call, wait in pass(), then ask the test's function
    // for the answer.
    QCoro::Task<QList<NotificationTemplate>> getTemplates() override
    {
        ++templateCalls;
        co_await pass();
        co_return templates();
    }
    // Create and update share `saves` and `saved`; the empty id tells a create apart. The returned
    // template is blank, so tests should check the recorded payload and not the result.
    QCoro::Task<NotificationTemplate> createTemplate(TemplatePayload payload) override
    {
        saves.append({QString(), payload});
        co_await pass();
        saved();
        co_return NotificationTemplate{};
    }
    QCoro::Task<NotificationTemplate> updateTemplate(QString id, TemplatePayload payload) override
    {
        saves.append({id, payload});
        co_await pass();
        saved();
        co_return NotificationTemplate{};
    }
    QCoro::Task<void> deleteTemplate(QString id) override
    {
        deletes.append(id);
        co_await pass();
        deleted(id);
    }
    // Lets estimates finish out of order. With heldEstimates = {0} the first call waits while the
    // second answers; clearing the list then lets the older answer arrive last.
    QCoro::Task<AudienceEstimate> previewAudience(SendNotificationRequest request) override
    {
        // Read before the append, so the first call has index 0.
        const int index = int(estimates.size());
        estimates.append(request);
        // The list is read again after every short sleep. Sleeping through co_await keeps the
        // event loop running, so the page stays responsive while its call is held.
        while (heldEstimates.contains(index))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // holdAll applies on top of the index hold, so both must be lifted before the estimate is
        // answered.
        co_await pass();
        co_return estimate(request);
    }
    QCoro::Task<PlatformNotification> send(SendNotificationRequest request) override
    {
        sends.append(request);
        // A held send is already in `sends`, so a test can count repeated clicks before letting it
        // go.
        while (holdSend)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await pass();
        co_return sent(request);
    }
    QCoro::Task<QList<PlatformNotification>> getHistory() override
    {
        ++historyCalls;
        co_await pass();
        co_return history();
    }
    QCoro::Task<PlatformNotification> cancelScheduled(QString id) override
    {
        cancels.append(id);
        co_await pass();
        cancelled(id);
        co_return PlatformNotification{};
    }
    QCoro::Task<UploadedImage> uploadImage(QString filePath) override
    {
        uploads.append(filePath);
        co_await pass();
        co_return uploaded(filePath);
    }

private:
    // The common gate for the calls. Held calls keep reading this object's members after each
    // sleep, so the fake must outlive them. With holdAll off it finishes without suspending.
    QCoro::Task<> pass()
    {
        while (holdAll)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++answered;
    }
};

// The estimate timer fired by hand.
class ManualEstimateTimer final : public NotificationEstimateTimer {
public:
    // Kept apart from the timer because the page owns the timer, while the test needs to see and
    // fire what is pending from outside.
    struct Shared {
        int restarts = 0;
        int lastMs = 0;
        std::function<void()> pending;
    };
    explicit ManualEstimateTimer(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    // Replaces whatever was pending, as a debounce does: three edits in a row give restarts = 3
    // but a single callback, the latest. The delay is only noted, never waited for.
    void restart(int ms, std::function<void()> fire) override
    {
        ++m_shared->restarts;
        m_shared->lastMs = ms;
        m_shared->pending = std::move(fire);
    }
    // Drops the callback and leaves the counters, so a test can still see the earlier restarts.
    void cancel() override { m_shared->pending = {}; }

private:
    std::shared_ptr<Shared> m_shared;
};

// Runs the pending estimate once and tells whether there was one; a second call without a restart
// in between returns false.
inline bool fireEstimate(ManualEstimateTimer::Shared &timer)
{
    // Emptied before the call, so a restart made from inside the callback stays pending and is not
    // wiped out afterwards.
    auto fire = std::exchange(timer.pending, {});
    if (!fire)
        return false;
    fire();
    return true;
}

// Answers the next pick with the day (or a cancel), keeping what it was asked.
class FakeDatePicker final : public DatePicker {
public:
    // Left empty, it stands for a dismissed picker: the call is counted but onPicked is never run.
    std::optional<QDate> answer;
    QDate first, initial, last;
    int calls = 0;
    // Replies before returning, so `answer` must be set before the click that opens the picker.
    // The dates arrive as first, initial, last.
    void pick(QWidget *, QDate f, QDate i, QDate l, std::function<void(QDate)> onPicked) override
    {
        ++calls;
        first = f;
        initial = i;
        last = l;
        if (answer)
            onPicked(*answer);
    }
};

// The time counterpart of the date picker, with the same rules: an empty answer means cancelled,
// and a set one is delivered inside pick().
class FakeTimePicker final : public TimePicker {
public:
    std::optional<QTime> answer;
    QTime initial;
    int calls = 0;
    void pick(QWidget *, QTime i, std::function<void(QTime)> onPicked) override
    {
        ++calls;
        initial = i;
        if (answer)
            onPicked(*answer);
    }
};

// Hands back a small PNG written into `folder`, or nothing.
class FakeNotificationImagePicker final : public ImagePicker {
public:
    // `folder` must already exist, since pickImage() saves into it without creating it.
    explicit FakeNotificationImagePicker(QString folder) : m_folder(std::move(folder)) {}
    bool cancel = false;
    // Stays -1 until pickImage() is called, and is recorded even when the pick is cancelled.
    int quality = -1;
    QString fileName = QStringLiteral("poster.png");
    // The gallery path always comes back empty; tests that need a file go through pickImage().
    void pickFromGallery(QWidget *, Done done) override { done(std::nullopt); }
    void pickImage(QWidget *, PickSource, int q, Done done) override
    {
        quality = q;
        if (cancel) {
            done(std::nullopt);
            return;
        }
        // A new QImage has undefined pixels, so it is filled before being saved.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(QColor(0xFF, 0x8F, 0x00));
        // The format is named explicitly when saving, so the content is PNG whatever extension a
        // test gives `fileName`.
        const QString path = m_folder + u'/' + fileName;
        image.save(path, "PNG");
        done(path);
    }

private:
    QString m_folder;
};

// A navigator over a bare host, with a root page, for pages that push and close themselves.
struct NotificationNavigatorHarness {
    // Declared first and therefore destroyed last, after the navigator that was given a pointer to
    // it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    // Keeps the running pushes for the life of the harness. They sit behind shared pointers
    // because a QCoro task can be moved but not copied, which does not suit a QList.
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushes;

    // Any route name gives a blank widget, and one is pushed as the root so that a page under test
    // has something to return to when it closes. The host is shown because visibility checks and
    // clicks need it.
    NotificationNavigatorHarness()
    {
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.resize(1024, 700);
        host.show();
    }
    // Members would otherwise go in reverse order, ending the tasks while the navigator still
    // existed; the reset makes the navigator go first.
    ~NotificationNavigatorHarness() { navigator.reset(); }
    // Pushes `page`; the answer it closes with lands in `answer`.
    void push(QWidget *page, std::shared_ptr<std::optional<QVariant>> answer = nullptr)
    {
        // Takes everything as parameters and captures nothing: parameters are copied into the
        // coroutine's frame, while captures would vanish with `run` when push() returns, long
        // before the page closes.
        auto run = [](Navigator *on, QWidget *pushed, std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<QVariant> {
            QVariant result = co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/pushed"), {}});
            // `into` is written only after the page closes, so an empty optional means it is still
            // open, and one holding an invalid QVariant means it closed without a result.
            if (into)
                *into = result;
            co_return result;
        };
        pushes.append(std::make_shared<QCoro::Task<QVariant>>(run(navigator.get(), page, answer)));
    }
};

// Types `text` as key presses, any script (QTest::keyClicks knows only Latin keys).
inline void typeText(QWidget *field, const QString &text)
{
    // Sends one click per UTF-16 unit, with the text in the event and no real key code. Khmer
    // letters take one unit each, so each arrives whole.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Builds a template with just enough filled in to be shown: the name "Promo" gives the title
// "Title Promo". Id and name are read as Latin-1, so text in other scripts has to be set on the
// result.
inline NotificationTemplate notificationTemplate(const char *id, const char *name, PlatformNotificationCategory category = {},
                                                 bool active = true)
{
    NotificationTemplate t;
    t.id = QLatin1String(id);
    t.name = QLatin1String(name);
    t.category = category;
    t.title = LocalizedText{QStringLiteral("Title ") + t.name, QString()};
    t.message = LocalizedText{QStringLiteral("Message"), QString()};
    t.isActive = active;
    return t;
}

} // namespace zv::testing

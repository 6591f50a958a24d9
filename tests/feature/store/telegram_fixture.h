/*
 * Gives a test a TelegramStoreBodyState whose surroundings it holds itself: scripted answers,
 * time, opened links and copied text. services() bundles the fakes, makeState() builds the state
 * over them and gathers its messages, and count() and lastBody() tell what was sent. The set-up
 * scripts an empty status and empty preferences. A test that wants another first status calls
 * scriptStatus() before makeState(), which loads at once unless told not to.
 */
#pragma once

#include "core/services/clipboard.h"
#include "core/services/url_launcher.h"
#include "feature/store/presentation/cubit/telegram_store_body_state.h"
#include "store_fixture.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace zv::testing {

// Records every link it is handed and answers per link (true unless told otherwise).
class FakeUrlLauncher final : public UrlLauncher {
public:
    QStringList opened;
    QHash<QString, bool> answers;
    bool open(const QUrl &url) override
    {
        // The keys in answers must be written in this fully encoded form; a link spelled otherwise
        // is not found there and counts as opened.
        const QString text = url.toString(QUrl::FullyEncoded);
        opened.append(text);
        return answers.value(text, true);
    }
};

// Keeps the copies in order, so a test can count them as well as read the latest. With none made,
// the text is empty.
class FakeClipboard final : public Clipboard {
public:
    QStringList copies;
    void setText(const QString &text) override { copies.append(text); }
    QString text() const override { return copies.isEmpty() ? QString() : copies.last(); }
};

inline QJsonObject telegramLinkedStatus(const QString &chatType = QStringLiteral("supergroup"))
{
    return QJsonObject{{QStringLiteral("linked"), true},
                       {QStringLiteral("chat_id"), QStringLiteral("-1001234567890")},
                       {QStringLiteral("chat_type"), chatType},
                       {QStringLiteral("group_name"), QStringLiteral("ZV Mart Team · ក្រុមហាង")},
                       {QStringLiteral("routing_mode"), QStringLiteral("all_in_one")}};
}

// The Telegram routes over a scripted service, with a clock, a launcher and a clipboard the
// test holds. Timers are slow on purpose: ticks come from the test.
class TelegramFixture : public StoreServiceFixture {
protected:
    void SetUp() override
    {
        StoreServiceFixture::SetUp();
        scriptStatus(QJsonObject{});
        service.on(QStringLiteral("GET"), QStringLiteral("my/notifications/preferences"), FakeResponse::ok(QJsonObject{}));
    }
    void scriptStatus(const QJsonValue &data)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"), FakeResponse::ok(data));
    }
    TelegramServices services()
    {
        TelegramServices out;
        out.client = client;
        out.launcher = launcher;
        out.clipboard = clipboard;
        // The time is read from the fixture at each call, so changing now moves the clock of a
        // state already made. The state must not outlive the fixture.
        out.clock = [this] { return now; };
        // One hour in milliseconds, so no poll comes by itself during a test.
        out.pollIntervalMs = 3600 * 1000;
        out.feedbackMs = 2000;
        return out;
    }
    // A state object that records its messages, loaded once.
    std::unique_ptr<TelegramStoreBodyState> makeState(const QString &chatId = QString(), bool load = true)
    {
        auto state = std::make_unique<TelegramStoreBodyState>(services(), chatId);
        // Connected before the load, so messages sent while loading are recorded too. A successful
        // "Saved" is kept as "ok: Saved", a failed one as "error: Saved".
        QObject::connect(state.get(), &TelegramStoreBodyState::message, state.get(),
                         [this](bool ok, const QString &text) { messages.append((ok ? QStringLiteral("ok: ") : QStringLiteral("error: ")) + text); });
        if (load)
            await(state->loadStatus());
        return state;
    }
    int count(const char *method, const char *path) const { return service.countOf(QLatin1String(method), QLatin1String(path)); }
    QJsonObject lastBody(const char *method, const char *path) const
    {
        const auto requests = service.requestsTo(QLatin1String(method), QLatin1String(path));
        // An empty object can mean that no request was made or that its body was empty; count()
        // tells the two apart.
        return requests.isEmpty() ? QJsonObject{} : requests.last().jsonObject();
    }

    // Shared with the state, so the test can look into the same fakes that the state uses.
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    // A fixed start keeps results independent of the day on which the tests run.
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QStringList messages;
};

} // namespace zv::testing

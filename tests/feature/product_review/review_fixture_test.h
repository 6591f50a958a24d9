/*
 * Gives product review tests two footings: a real ApiClient over a scriptable service, and a
 * repository fake that needs no network. ReviewServiceFixture installs the shared Preferences and
 * SecureStorage before it builds the client and clears them after the test. GatedReviewRepository
 * records a call first, may then wait on a ReviewGate, and only after that fails or answers, so a
 * test can act while the call is pending.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/product_review/domain/repositories/product_review_repository.h"
#include "support/fake_service.h"

#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::testing {

// A real client over the scriptable service, with the preferences it needs.
class ReviewServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Started first because apiBaseUrl is read from it below; if it fails, SetUp returns and
        // the test body does not run.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
    }
    void TearDown() override
    {
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Deleted with its contents when the fixture goes, so no preferences file carries over to the
    // next test.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
};

// Opens once; every call waiting on it goes on.
class ReviewGate final : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open()
    {
        // Set before the signal, so code that runs from opened() already finds the gate open.
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// The shared pointer is taken by value so that the suspended coroutine keeps the gate alive. An
// open gate is passed without awaiting, since a wait for a signal that has already gone out would
// not end.
inline QCoro::Task<void> passReviewGate(std::shared_ptr<ReviewGate> gate)
{
    if (!gate->isOpen)
        co_await qCoro(gate.get(), &ReviewGate::opened);
}

inline ProductReview sampleReview(const QString &id, int rating = 5, std::optional<QString> reply = std::nullopt)
{
    ProductReview review;
    review.id = id;
    review.rating = rating;
    review.comment = QStringLiteral("Fresh and fast · ល្អណាស់");
    review.user = ReviewUser{QStringLiteral("Dara"), QStringLiteral("Sok"), std::nullopt};
    review.product = ReviewProduct{QStringLiteral("Iced Coffee"), std::nullopt};
    review.reply = std::move(reply);
    return review;
}

// A repository whose answers the test holds back and lets go, one call at a time.
class GatedReviewRepository final : public ProductReviewRepository {
public:
    struct ListCall {
        ProductReviewQuery query;
        std::shared_ptr<ReviewGate> gate = std::make_shared<ReviewGate>();
        // Filled when the call arrives but read after the gate, as fail is, so a test can change
        // both while the call is held.
        ProductReviewListResult answer;
        bool fail = false;
    };
    QList<std::shared_ptr<ListCall>> lists;
    int summaryCalls = 0;
    bool holdLists = false;
    bool failSummary = false;
    ProductReviewSummary summary{3, 1, 2, 4.5, {{5, 2}, {4, 1}}};
    // Pages of the whole list, ten at a time, when not held.
    QList<ProductReview> all;
    std::shared_ptr<ReviewGate> replyGate; // none: answer at once
    bool failReplies = false;
    QList<std::pair<QString, QString>> replies;
    QStringList deletes;

    QCoro::Task<ProductReviewListResult> listReviews(ProductReviewQuery query) override
    {
        auto call = std::make_shared<ListCall>();
        call->query = query;
        // Pages count from 1. With 23 reviews, page 3 starts at 20 and holds the last 3, and
        // totalPages is (23 + 9) / 10 = 3. An empty list has 0 pages.
        const int from = (query.page - 1) * 10;
        call->answer.items = all.mid(from, 10);
        call->answer.page = query.page;
        call->answer.total = int(all.size());
        call->answer.totalPages = (int(all.size()) + 9) / 10;
        lists.append(call);
        if (holdLists)
            co_await passReviewGate(call->gate);
        if (call->fail)
            throw std::runtime_error("list failed");
        co_return ProductReviewListResult(call->answer);
    }
    QCoro::Task<ProductReviewSummary> getSummary() override
    {
        ++summaryCalls;
        if (failSummary)
            throw std::runtime_error("summary failed");
        co_return ProductReviewSummary(summary); // a copy: a named member would be moved out
    }
    QCoro::Task<ProductReview> reply(QString reviewId, QString text) override
    {
        co_return co_await answerReply(reviewId, text);
    }
    QCoro::Task<ProductReview> updateReply(QString reviewId, QString text) override
    {
        co_return co_await answerReply(reviewId, text);
    }
    QCoro::Task<void> deleteReply(QString reviewId) override
    {
        deletes.append(reviewId);
        if (failReplies)
            throw std::runtime_error("delete failed");
        co_return;
    }

private:
    QCoro::Task<ProductReview> answerReply(QString reviewId, QString text)
    {
        replies.append({reviewId, text});
        if (replyGate)
            co_await passReviewGate(replyGate);
        if (failReplies)
            throw std::runtime_error("reply failed");
        // Used when the id is not in all; otherwise the listed review replaces it. Only the
        // returned copy gets the new text, so all keeps its old reply.
        ProductReview answered = sampleReview(reviewId);
        for (const ProductReview &r : all)
            if (r.id == reviewId)
                answered = r;
        answered.reply = text;
        co_return answered;
    }
};

} // namespace zv::testing

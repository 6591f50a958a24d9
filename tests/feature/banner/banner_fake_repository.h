/*
 * An in-memory repository lets a test decide when a banner call answers and whether it fails. A
 * held call polls its flag every 5 ms, then counts itself as answered and throws if a failure is
 * armed. The waiting is done with timers, so the event loop has to keep running for a held call to
 * finish.
 */
#pragma once

#include "banner_fixture.h"
#include "core/errors/app_exception.h"
#include "feature/banner/domain/repositories/banner_repository.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace zv::testing {

// Three banners in memory; each list answers the banners its filter matches. Failures are
// counted down per kind; lists, saves and deletes can be held until released, and `answers`
// counts the calls that have answered.
class FakeBannerRepository final : public BannerRepository {
public:
    FakeBannerRepository()
    {
        // "b1" keeps the placement of bannerJson, "b2" moves to the sidebar, and "b3" sits in
        // search_top on the web, so a searchTop filter finds "b3" alone.
        QJsonObject grid = bannerJson(QStringLiteral("b2"), QStringLiteral("Rainy season deals"));
        grid.insert(QStringLiteral("placement"), QStringLiteral("sidebar"));
        QJsonObject search = bannerJson(QStringLiteral("b3"), QStringLiteral("Back to school"));
        search.insert(QStringLiteral("placement"), QStringLiteral("search_top"));
        search.insert(QStringLiteral("platform"), QStringLiteral("web"));
        banners = {BannerModel::fromJson(bannerJson(QStringLiteral("b1"))), BannerModel::fromJson(grid),
                   BannerModel::fromJson(search)};
    }

    QCoro::Task<QList<BannerModel>> getBanners(BannerListQuery query) override
    {
        // Noted before any waiting, so a test can see the query while its answer is still held.
        queries.append(query);
        while (holdLists)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++answers;
        // Counted down before the throw: with failLists at 1, this call fails and the next one
        // answers.
        if (failLists > 0) {
            --failLists;
            throw ValidationException(ExceptionInfo{QStringLiteral("list refused"), {}, {}, {}, {}});
        }
        // An unset filter lets every banner through; when both are set, both have to match.
        QList<BannerModel> kept;
        for (const BannerModel &b : banners)
            if ((!query.placement || b.placement == *query.placement) && (!query.platform || b.platform == query.platform))
                kept.append(b);
        co_return kept;
    }
    QCoro::Task<BannerModel> createBanner(BannerCreateRequest request) override
    {
        // Requests are kept even when the save is then refused.
        created.append(request);
        co_await hold();
        // A save leaves the list as it was and answers its first banner, whatever was requested,
        // so the list must not be empty.
        co_return banners.first();
    }
    QCoro::Task<BannerModel> updateBanner(QString id, BannerUpdateRequest request) override
    {
        updated.append({id, request});
        co_await hold();
        co_return banners.first();
    }
    QCoro::Task<> deleteBanner(QString id) override
    {
        while (holdDeletes)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++answers;
        if (failDeletes > 0) {
            --failDeletes;
            throw ValidationException(ExceptionInfo{QStringLiteral("delete refused"), {}, {}, {}, {}});
        }
        // An unknown id removes nothing, yet is still noted as deleted.
        banners.removeIf([&](const BannerModel &b) { return b.id == id; });
        deleted.append(id);
        co_return;
    }
    // Waiting calls go on at their next poll, up to 5 ms later; armed failures stay armed.
    void release()
    {
        holdSaves = false;
        holdLists = false;
        holdDeletes = false;
    }

    QList<BannerModel> banners;
    QList<BannerListQuery> queries;
    QList<BannerCreateRequest> created;
    QList<std::pair<QString, BannerUpdateRequest>> updated;
    QStringList deleted;
    int failLists = 0;
    int failSaves = 0;
    int failDeletes = 0;
    bool holdSaves = false;
    bool holdLists = false;
    bool holdDeletes = false;
    int answers = 0;

private:
    // Shared by create and update, so failSaves counts both together.
    QCoro::Task<> hold()
    {
        while (holdSaves)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++answers;
        if (failSaves > 0) {
            --failSaves;
            throw ValidationException(ExceptionInfo{QStringLiteral("save refused"), {}, {}, {}, {}});
        }
    }
};

} // namespace zv::testing

/*
 * Test doubles for the promotion feature at two depths: a scripted repository for code that sits
 * above PromotionRepository, and a fixture that runs the real PromotionRepositoryImpl against a
 * local FakeService. In the scripted repository a call is first written to the log, then waits at
 * the gate if that is held, and then takes its answer from a replaceable function. Tests can so
 * hold several requests open, let them finish in a chosen order and compare the log and the
 * emitted states. The small builders give rows with predictable ids for such answers.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/promotion/data/repositories/promotion_repository_impl.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_state.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_state.h"
#include "support/fake_service.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zv::testing {

// For the id "c1" the name is "Coupon c1" and the code "C1", so a test can work out the texts to
// expect from the id alone.
inline Coupon couponNamed(const QString &id, CouponStatus status = CouponStatus::active)
{
    Coupon c;
    c.id = id;
    c.name = QStringLiteral("Coupon ") + id;
    c.code = id.toUpper();
    c.status = status;
    return c;
}

// Ids count from 0: couponsOf(2) gives c0 and c1. Pass another prefix for a second page, or its
// ids repeat those of the first. A count of zero or less gives an empty list.
inline QList<Coupon> couponsOf(int count, const QString &prefix = QStringLiteral("c"))
{
    QList<Coupon> out;
    for (int i = 0; i < count; ++i)
        out.append(couponNamed(prefix + QString::number(i)));
    return out;
}

// The status is set as given and not worked out from the dates. The window is fixed at 1 to 3
// December 2026, 09:00 UTC, so a sale can be active here while a test's clock stands outside it.
inline FlashSale flashSaleNamed(const QString &id, FlashSaleStatus status = FlashSaleStatus::active)
{
    FlashSale s;
    s.id = id;
    s.productId = QStringLiteral("p-") + id;
    s.status = status;
    s.startAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    s.endAt = s.startAt.addDays(2);
    return s;
}

inline QList<FlashSale> flashSalesOf(int count, const QString &prefix = QStringLiteral("f"))
{
    QList<FlashSale> out;
    for (int i = 0; i < count; ++i)
        out.append(flashSaleNamed(prefix + QString::number(i)));
    return out;
}

// A loaded state of the coupon or flash-sale holder as the holder shows it.
template <class Loaded, class Row> Loaded promotionLoaded(const QList<Row> &rows, int page, bool hasMore, bool isLoadingMore)
{
    Loaded loaded;
    loaded.list.rows = rows;
    loaded.list.page = page;
    loaded.list.hasMore = hasMore;
    loaded.list.phase = isLoadingMore ? PagedPhase::loadingMore : PagedPhase::loaded;
    return loaded;
}

// While held, answers wait; a release lets them all go on at once, in the order they were asked,
// and releaseOne lets one go alone.
struct AnswerGate {
    bool held = false;
    // Handles still suspended. releaseOne takes its handle out of here, so a later release does
    // not resume the same coroutine twice.
    std::vector<std::coroutine_handle<>> waiting;
    // Every answer held, in the order asked; null once let go.
    std::vector<std::coroutine_handle<>> asked;
    struct Awaiter {
        AnswerGate &gate;
        // An open gate does not suspend at all: the caller runs straight on, and its answer comes
        // without a turn of the event loop.
        bool await_ready() const { return !gate.held; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            gate.waiting.push_back(handle);
            gate.asked.push_back(handle);
        }
        void await_resume() const {}
    };
    Awaiter pass() { return Awaiter{*this}; }
    void release()
    {
        // Opened before anything is resumed, so a resumed coroutine that asks for a further answer
        // passes the gate instead of joining the queue again.
        held = false;
        // Indexes for releaseOne start again at 0 when the gate is next held.
        asked.clear();
        // The queue is moved out before the loop, because resumed code may hold the gate again and
        // push to `waiting`, which would upset a loop running over it.
        for (std::coroutine_handle<> handle : std::exchange(waiting, {}))
            handle.resume();
    }
    // Lets the `index`-th answer held go on, the gate staying shut for the others.
    void releaseOne(std::size_t index)
    {
        ASSERT_LT(index, asked.size());
        // The slot is set to null and not erased, which keeps later indexes steady: with three
        // answers held, releaseOne(0) and then releaseOne(2) let go the first and the third.
        const std::coroutine_handle<> handle = std::exchange(asked[index], nullptr);
        ASSERT_TRUE(handle) << "answer " << index << " was let go already";
        // Taken off the queue before the resume, since the resumed code may itself call release.
        std::erase(waiting, handle);
        handle.resume();
    }
};

// Answers at once from the scripted functions (after the gate, when it is held); a handler that
// throws is a refusal. Every call is logged as "name argument" as it is asked.
class ScriptedPromotionRepository final : public PromotionRepository {
public:
    // Replace these to script a page. They run after the gate, so a change made while a request is
    // held still shapes its answer.
    std::function<QList<Coupon>(int page)> onCoupons = [](int) { return QList<Coupon>(); };
    std::function<QList<FlashSale>(int page)> onFlashSales = [](int) { return QList<FlashSale>(); };
    // Where set, the list answers come from these, told the index in `calls` of the request.
    std::function<QList<Coupon>(int page, int call)> onCouponCall;
    std::function<QList<FlashSale>(int page, int call)> onFlashSaleCall;
    // Gets the same text that is logged, for instance "pauseCoupon c1", so a handler can refuse
    // one call by comparing it. The two analytics reads come through here as well.
    std::function<void(const QString &call)> onWrite = [](const QString &) {};
    std::function<FlashSale(const QString &id)> onSaleAnswer = [](const QString &id) { return flashSaleNamed(id); };
    QStringList calls;
    AnswerGate gate;

    QCoro::Task<CouponPage> getCoupons(int page, int) override
    {
        calls << QStringLiteral("getCoupons %1").arg(page);
        // Taken before the gate, because calls made during the wait lengthen the log. The first
        // call logged has index 0 and keeps it, however late it is answered.
        const int call = int(calls.size()) - 1;
        co_await gate.pass();
        // Only the rows are filled in; the other fields of the page keep their defaults.
        CouponPage answer;
        answer.rows = onCouponCall ? onCouponCall(page, call) : onCoupons(page);
        co_return answer;
    }
    QCoro::Task<void> createCoupon(Coupon coupon) override { co_await logWrite(QStringLiteral("createCoupon"), coupon.code); }
    QCoro::Task<void> updateCoupon(Coupon coupon) override { co_await logWrite(QStringLiteral("updateCoupon"), coupon.id); }
    QCoro::Task<void> deleteCoupon(QString id) override { co_await logWrite(QStringLiteral("deleteCoupon"), id); }
    QCoro::Task<void> pauseCoupon(QString id) override { co_await logWrite(QStringLiteral("pauseCoupon"), id); }
    QCoro::Task<void> resumeCoupon(QString id) override { co_await logWrite(QStringLiteral("resumeCoupon"), id); }
    QCoro::Task<QStringList> bulkGenerateCoupons(json::OrderedObject body) override
    {
        // The JSON body becomes the log argument, so a test can check the exact text and key order
        // that was sent.
        co_await logWrite(QStringLiteral("bulkGenerateCoupons"), QString::fromUtf8(body.toJson()));
        co_return QStringList{QStringLiteral("ZV-1"), QStringLiteral("ZV-2")};
    }
    QCoro::Task<CouponAnalytics> getCouponAnalytics(QString id) override
    {
        co_await logWrite(QStringLiteral("getCouponAnalytics"), id);
        CouponAnalytics a;
        a.couponId = id;
        a.totalOrders = 3;
        co_return a;
    }

    QCoro::Task<FlashSalePage> getFlashSales(int page, int) override
    {
        calls << QStringLiteral("getFlashSales %1").arg(page);
        const int call = int(calls.size()) - 1;
        co_await gate.pass();
        FlashSalePage answer;
        answer.rows = onFlashSaleCall ? onFlashSaleCall(page, call) : onFlashSales(page);
        co_return answer;
    }
    QCoro::Task<FlashSale> createFlashSale(json::OrderedObject) override
    {
        // The body is not logged. With an empty argument the entry is "createFlashSale " with a
        // trailing space, which a comparison must include.
        co_await logWrite(QStringLiteral("createFlashSale"), QString());
        co_return onSaleAnswer(QStringLiteral("new"));
    }
    QCoro::Task<FlashSale> updateFlashSale(QString id, json::OrderedObject) override
    {
        co_await logWrite(QStringLiteral("updateFlashSale"), id);
        co_return onSaleAnswer(id);
    }
    QCoro::Task<FlashSale> stopFlashSale(QString id) override
    {
        co_await logWrite(QStringLiteral("stopFlashSale"), id);
        co_return onSaleAnswer(id);
    }
    QCoro::Task<void> deleteFlashSale(QString id) override { co_await logWrite(QStringLiteral("deleteFlashSale"), id); }
    QCoro::Task<FlashSale> boostFlashSale(QString id, int days, int priority) override
    {
        co_await logWrite(QStringLiteral("boostFlashSale"), QStringLiteral("%1 %2 %3").arg(id).arg(days).arg(priority));
        co_return onSaleAnswer(id);
    }
    QCoro::Task<FlashSaleAnalytics> getFlashSaleAnalytics(QString id) override
    {
        co_await logWrite(QStringLiteral("getFlashSaleAnalytics"), id);
        co_return FlashSaleAnalytics{};
    }

private:
    // Shared path of the writes and analytics reads. The strings are taken by value so that they
    // live in the coroutine's frame while it waits at the gate. What onWrite throws passes through
    // the co_await to the caller, which then never reaches its own co_return.
    QCoro::Task<> logWrite(QString name, QString argument)
    {
        const QString call = name + u' ' + argument;
        calls << call;
        co_await gate.pass();
        onWrite(call);
    }
};

// Every state a holder emits, in order, as its text form.
template <class Holder> class EmittedStates {
public:
    explicit EmittedStates(Holder &holder) : m_holder(holder)
    {
        // The state is turned into text during the signal, so a later change of the holder cannot
        // alter an entry already noted.
        QObject::connect(&holder, &Holder::stateChanged, &holder, [this] { m_texts << toString(m_holder.state()); });
    }
    // Empties the log as it returns it, so the next call gives just the states emitted since this
    // one.
    QStringList take()
    {
        QStringList out = m_texts;
        m_texts.clear();
        return out;
    }

private:
    Holder &m_holder;
    QStringList m_texts;
};

class PromotionServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server must run before its baseUrl is read below. A failed assertion here makes
        // gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The time comes through a lambda that reads `clock` at each call, so a test moves the
        // repository's time by assigning the member.
        repo = std::make_shared<PromotionRepositoryImpl>(
            std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings), [this] { return clock; });
    }
    void TearDown() override
    {
        // The repository is let go while the shared stores are still set.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    FakeService service;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
    std::shared_ptr<PromotionRepositoryImpl> repo;
};

} // namespace zv::testing

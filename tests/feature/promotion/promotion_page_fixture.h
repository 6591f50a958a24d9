/*
 * Sets up promotion pages for widget tests without a server: a repository, product catalogue,
 * permission source and pickers that answer from plain members, and a fixture that joins them to a
 * real Navigator, AuthService and PermissionCubit. A test first signs in with the permission pairs
 * it needs, then takes services() to build a page, and then hands that page to push(). The page's
 * calls end up in the fakes' lists, where the test reads them back. Failures are scripted by
 * setting a text or a flag before the page acts.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/time_picker.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/pages/promotion_page_services.h"
#include "promotion_fakes.h"
#include "support/wait.h"

#include <QJsonObject>
#include <QLocale>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv::testing {

// Answers at once; keeps every coupon it was asked to save and refuses a write while
// `refusal` is set.
class PagePromotionRepository final : public PromotionRepository {
public:
    // Writes do not touch what this returns: after a delete or a pause a reload gives the same
    // rows unless the test changes the handler.
    std::function<QList<Coupon>(int page)> onCoupons = [](int) { return QList<Coupon>(); };
    std::function<QList<FlashSale>(int page)> onFlashSales = [](int) { return QList<FlashSale>(); };
    // Also the message of the exception thrown. It covers whatever goes through write(), which
    // includes getCouponAnalytics; the flash sale analytics have a flag of their own.
    QString refusal;
    // Looked at by getCoupons alone; getFlashSales answers whatever its value.
    bool failLoads = false;
    CouponAnalytics analytics;
    QStringList calls;
    QList<Coupon> saved;
    QList<QByteArray> bulkBodies;

    QCoro::Task<CouponPage> getCoupons(int page, int) override
    {
        // Logged before the failure check, so a test can count the attempts, a retry among them,
        // while loads fail.
        calls << QStringLiteral("getCoupons %1").arg(page);
        if (failLoads)
            throw ValidationException(ExceptionInfo{QStringLiteral("The list is out of reach")});
        CouponPage answer;
        answer.rows = onCoupons(page);
        co_return answer;
    }
    // write() returns void, so co_return runs it and then ends the coroutine. An exception from it
    // is kept in the task and reaches the page where it awaits the call.
    QCoro::Task<void> createCoupon(Coupon coupon) override { co_return write(QStringLiteral("createCoupon"), coupon); }
    QCoro::Task<void> updateCoupon(Coupon coupon) override { co_return write(QStringLiteral("updateCoupon"), coupon); }
    QCoro::Task<void> deleteCoupon(QString id) override { co_return write(QStringLiteral("deleteCoupon ") + id, {}); }
    QCoro::Task<void> pauseCoupon(QString id) override { co_return write(QStringLiteral("pauseCoupon ") + id, {}); }
    QCoro::Task<void> resumeCoupon(QString id) override { co_return write(QStringLiteral("resumeCoupon ") + id, {}); }
    QCoro::Task<QStringList> bulkGenerateCoupons(json::OrderedObject body) override
    {
        // The body is noted before write() may throw, so a refused request can still have its body
        // checked.
        bulkBodies << body.toJson();
        write(QStringLiteral("bulkGenerateCoupons"), {});
        co_return QStringList{QStringLiteral("AB123456")};
    }
    QCoro::Task<CouponAnalytics> getCouponAnalytics(QString id) override
    {
        write(QStringLiteral("getCouponAnalytics ") + id, {});
        co_return analytics;
    }
    QCoro::Task<FlashSalePage> getFlashSales(int page, int) override
    {
        calls << QStringLiteral("getFlashSales %1").arg(page);
        FlashSalePage answer;
        answer.rows = onFlashSales(page);
        co_return answer;
    }
    QCoro::Task<FlashSale> createFlashSale(json::OrderedObject body) override
    {
        // Stored ahead of the refusal check, as with the bulk bodies. Creates and updates share
        // one list, in the order they were called.
        saleBodies << body.toJson();
        write(QStringLiteral("createFlashSale"), {});
        // A default sale comes back, not one built from the body; a page that shows the answer
        // shows empty fields.
        co_return FlashSale{};
    }
    QCoro::Task<FlashSale> updateFlashSale(QString id, json::OrderedObject body) override
    {
        saleBodies << body.toJson();
        write(QStringLiteral("updateFlashSale ") + id, {});
        co_return FlashSale{};
    }
    QCoro::Task<FlashSale> stopFlashSale(QString id) override
    {
        write(QStringLiteral("stopFlashSale ") + id, {});
        co_return FlashSale{};
    }
    QCoro::Task<void> deleteFlashSale(QString id) override { co_return write(QStringLiteral("deleteFlashSale ") + id, {}); }
    QCoro::Task<FlashSale> boostFlashSale(QString id, int days, int priority) override
    {
        write(QStringLiteral("boostFlashSale %1 %2 %3").arg(id).arg(days).arg(priority), {});
        co_return FlashSale{};
    }
    QCoro::Task<FlashSaleAnalytics> getFlashSaleAnalytics(QString id) override
    {
        // Does not use write(), so `refusal` has no effect here and `failAnalytics` decides alone.
        calls << QStringLiteral("getFlashSaleAnalytics ") + id;
        if (failAnalytics)
            throw ValidationException(ExceptionInfo{QStringLiteral("No figures yet")});
        co_return saleAnalytics;
    }
    QList<QByteArray> saleBodies;
    FlashSaleAnalytics saleAnalytics;
    bool failAnalytics = false;

private:
    // Order matters: the call is logged first, then refused, and a coupon is saved only after
    // passing both. With a refusal set, `calls` grows while `saved` stays as it was.
    void write(const QString &call, const Coupon &coupon)
    {
        calls << call;
        if (!refusal.isEmpty())
            throw ValidationException(ExceptionInfo{refusal});
        // Whole texts are compared. The other calls carry different names, most with an id added,
        // so the empty coupon they pass is not stored.
        if (call == u"createCoupon" || call == u"updateCoupon")
            saved << coupon;
    }
};

// The catalogue the flash sale wizard's picker loads by id; the rest is unused.
class PromotionProducts final : public ProductRepository {
public:
    QList<Product> products;
    QStringList asked;

    QCoro::Task<Product> getProductById(ProductDetailQuery query) override
    {
        // A query without an id is noted as an empty string and then looked up like any other id.
        const QString id = query.id.value_or(QString());
        asked << id;
        for (const Product &p : products)
            if (p.id == id)
                co_return p;
        // An unknown id fails as a ValidationException, the kind of failure a page can be expected
        // to show, unlike the logic_error of the methods below.
        throw ValidationException(ExceptionInfo{QStringLiteral("Product not found")});
    }
    // The query is ignored and nothing is added to `asked`: the full list comes back whatever the
    // filter or page.
    QCoro::Task<QList<Product>> listProducts(ProductListQuery) override { co_return products; }
    QCoro::Task<QList<Product>> searchByImage(PickedFile, int, int, std::optional<QString>) override { co_return {}; }
    // With no co_await or co_return in the body this is an ordinary function, not a coroutine. The
    // exception therefore leaves the call itself, before there is a task to await. The same holds
    // for the methods below that only throw.
    QCoro::Task<Product> getOrCreateDraft(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> patchDraft(QString, json::OrderedObject) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> createProduct(QString, ProductWizardPayload) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> updateProduct(QString, ProductWizardPayload) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> updateProductStatus(QString, ProductStatus) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> requestMarketplaceListing(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> deleteProduct(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject, QString, double, double, NewVariantOptions) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<ProductVariant> updateVariant(QString, QString, VariantChanges) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> deleteVariant(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> initDraftUpload(QString, QString, QString, QString, qint64, qint64) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> uploadDraftChunk(QByteArray, qint64, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> completeDraftUpload(QString, QString, QString, UploadCompletion) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<QString> initVariantUpload(QString, QString, QString, qint64, qint64, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> uploadVariantChunk(QByteArray, qint64, QString, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> completeVariantUpload(QString, QString, QString) override { throw std::logic_error("unused"); }
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile) override { throw std::logic_error("unused"); }
};

// Builds a catalogue of one role that holds the given resource and action pairs, which is where
// PermissionCubit gets its grants in these tests.
class PromotionPermissions final : public PermissionRepository {
public:
    explicit PromotionPermissions(QList<std::pair<QString, QString>> pairs) : m_pairs(std::move(pairs)) {}
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        for (const auto &[resource, action] : m_pairs) {
            PermissionEntity p;
            p.resource = resource;
            p.action = action;
            role.permissions.append(p);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }

private:
    QList<std::pair<QString, QString>> m_pairs;
};

// Answers inside pick() itself, so the chosen date has reached the page by the time the call
// returns. With no answer set, onPicked is not called, as when a user closes the picker. The
// answer is not checked against first and last; a test that cares about the limits reads them from
// `opened`.
class ScriptedPromotionDates final : public DatePicker {
public:
    void pick(QWidget *, QDate first, QDate initial, QDate last, std::function<void(QDate)> onPicked) override
    {
        opened.append({first, initial, last});
        if (answer)
            onPicked(*answer);
    }
    struct Opening {
        QDate first, initial, last;
    };
    QList<Opening> opened;
    std::optional<QDate> answer;
};

// Works like the date picker above: the initial time is noted first, and an unset answer means
// that nothing was picked.
class ScriptedPromotionTimes final : public TimePicker {
public:
    void pick(QWidget *, QTime initial, std::function<void(QTime)> onPicked) override
    {
        opened.append(initial);
        if (answer)
            onPicked(*answer);
    }
    QList<QTime> opened;
    std::optional<QTime> answer;
};

// Wraps the navigator's awaitable in a Task<> with no value, so that pushes can be kept in one
// list whatever they yield.
inline QCoro::Task<> promotionAwaitPush(Navigator *navigator, QWidget *page)
{
    co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/promotions"), {}});
}

// A signed-in seller with the pairs given, a navigator in a 1366 x 768 host and a clock.
class PromotionPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A settings file in this test's own directory and an in-memory secret store keep a
        // session saved by one test from being read by the next.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        Translator::instance().load();
        // Sets the locale for the whole process, so numbers and dates formatted with the default
        // locale do not depend on the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        host.resize(1366, 768);
        // Named routes get a blank widget. The page under test does not come from here but through
        // push().
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        // The task is kept as a member and not awaited, so SetUp goes on at once.
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    void TearDown() override
    {
        // The navigator goes before the permission cubit, which services() lends out as a bare
        // pointer.
        navigator.reset();
        permissions.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    void signIn(QList<std::pair<QString, QString>> pairs)
    {
        // Added to whatever the test asks for, so that the wait at the end has a pair it can count
        // on.
        pairs.append({QStringLiteral("promotion"), QStringLiteral("view")});
        permissions = std::make_unique<PermissionCubit>(std::make_shared<PromotionPermissions>(pairs), auth);
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("u1")},
                               {QStringLiteral("user_name"), QStringLiteral("sreymom")},
                               {QStringLiteral("first_name"), QStringLiteral("Sreymom")},
                               {QStringLiteral("last_name"), QStringLiteral("Chea")},
                               {QStringLiteral("user_type"), QStringLiteral("seller")}};
        // Runs after the cubit has been given `auth`, so the session is saved while the cubit
        // already exists.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
        // Permissions arrive asynchronously; seeing promotion/view granted is the sign that the
        // catalogue has been read. On a timeout the ASSERT leaves signIn only, and the calling
        // test runs on.
        ASSERT_TRUE(testing::waitUntil(
            [this] { return permissions->hasPermission(QStringLiteral("promotion"), QStringLiteral("view")); }));
    }
    // Grants coupon/manage plus the promotion/view that signIn adds, and nothing for flash sales
    // by name.
    void signInManager() { signIn({{QStringLiteral("coupon"), QStringLiteral("manage")}}); }
    PromotionPageServices services()
    {
        PromotionPageServices s;
        s.repository = repo;
        // A bare pointer that is null until signIn has run and is replaced by a second signIn.
        // Take services() after signing in.
        s.permissions = permissions.get();
        s.datePicker = dates;
        s.timePicker = times;
        s.products = products;
        // Reads the member at each call, so assigning `now` moves the clock of a page that is
        // already open.
        s.now = [this] { return now; };
        // A fixed draw: a bound of 10 gives 7 and a bound of 5 gives 2, so generated codes can be
        // foretold. The bound must not be 0.
        s.randomIndex = [](quint32 bound) { return 7u % bound; };
        return s;
    }
    // The push starts at once, because a QCoro task runs up to its first suspension when called.
    // The typed page is handed back so that a test can create and push it in one expression.
    template <class Page> Page *push(Page *page)
    {
        pushed.append(std::make_shared<QCoro::Task<>>(promotionAwaitPush(navigator.get(), page)));
        return page;
    }

    QTemporaryDir dir;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<PagePromotionRepository> repo = std::make_shared<PagePromotionRepository>();
    std::shared_ptr<ScriptedPromotionDates> dates = std::make_shared<ScriptedPromotionDates>();
    std::shared_ptr<ScriptedPromotionTimes> times = std::make_shared<ScriptedPromotionTimes>();
    std::shared_ptr<PromotionProducts> products = std::make_shared<PromotionProducts>();
    std::unique_ptr<PermissionCubit> permissions;
    // Local time, since no time zone is given, unlike the UTC clock of PromotionServiceFixture.
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    // Held through shared_ptr because QCoro tasks can be moved but not copied, while QList wants
    // elements it can copy.
    QList<std::shared_ptr<QCoro::Task<>>> pushed;
};

// Coupons with names, codes, amounts and a usage, `active` of them active.
inline QList<Coupon> promotionCoupons(int active, int inactive)
{
    // The active coupons come first: promotionCoupons(2, 1) gives c0 and c1 active and c2
    // inactive.
    QList<Coupon> out;
    for (int i = 0; i < active + inactive; ++i) {
        Coupon c;
        c.id = QStringLiteral("c%1").arg(i);
        // Khmer and Latin script stand in one name, so pages are laid out with both.
        c.name = QStringLiteral("ចូលឆ្នាំ · Coupon %1").arg(i);
        c.code = QStringLiteral("CODE%1").arg(i);
        c.discountType = i % 2 ? QStringLiteral("fixed") : QStringLiteral("percent");
        // Runs from 5 to 14 and starts again at the eleventh coupon. Even indexes are percent and
        // odd ones fixed, so c0 is 5 percent and c1 a fixed 6.
        c.amount = 5 + i % 10;
        c.usageLimit = 100;
        // Stays between 0 and 99, always below the limit of 100, so no coupon here is used up.
        c.usedCount = i % 100;
        c.status = i < active ? CouponStatus::active : CouponStatus::inactive;
        out.append(c);
    }
    return out;
}

} // namespace zv::testing

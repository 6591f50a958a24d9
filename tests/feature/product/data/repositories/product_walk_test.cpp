/*
 * Drives the product list, moderation and detail screens against a fake HTTP service, with real
 * clients, repositories and widgets in between. The fixture signs in two users, each with an own
 * AuthService, and gives the list page a clock that the test moves by hand. Steps share one
 * pattern: note loads(), act on the page, then wait until a newer request has been answered. The
 * first test follows one product from search to approval and on to its detail page; the second
 * opens the label sheet from a list row. That second test registers its dependencies in the
 * process-wide locator and has to take them out again.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/category/data/repositories/category_repository_impl.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/product/eproduct/data/repositories/eproduct_repository_impl.h"
#include "feature/product/eproduct/presentation/bloc/eproduct_cubit.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_detail_page.h"
#include "feature/product/presentation/pages/product_list_page.h"
#include "feature/product/presentation/pages/product_routes.h"
#include "feature/product/presentation/widgets/label/label_printer_fixture_test.h"
#include "feature/product/presentation/widgets/label/print_label_sheet.h"
#include "feature/product/presentation/widgets/product_list_card.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/image_picker.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zv::testing {
namespace {

// A seller's way through the stand-in's catalogue on the product list — a Khmer name, a scanned
// barcode, a photo, a filter with a sort — then the administrator approving the listing the seller
// asked for, which the seller's detail page then shows as public.
class ProductWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Routes are installed before the service starts, so the sign-ins below already find them.
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        // Each user has a separate AuthService, so signing in the administrator does not replace
        // the seller's session. Only the seller's login names a store.
        seller = signedIn(sellerAuth, QStringLiteral("demo@zv.local"), true);
        admin = signedIn(adminAuth, QStringLiteral("admin@zv.local"), false);
        products = std::make_shared<ProductRepositoryImpl>(seller, 5);
    }
    void TearDown() override
    {
        products.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Builds a client, logs in through it and stores the answer in the same auth object the client
    // was given, which is how later calls through that client come to act as this user. Failures
    // are reported with EXPECT because the function returns a value; the client is returned even
    // when the login failed.
    std::shared_ptr<ApiClient> signedIn(const std::shared_ptr<AuthService> &auth, const QString &identifier, bool withStore)
    {
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auto client = std::make_shared<ApiClient>(auth, settings);
        QJsonObject body{{QStringLiteral("identifier"), identifier}, {QStringLiteral("password"), QStringLiteral("Demo1234!")}};
        if (withStore)
            body.insert(QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001"));
        const auto answer = await(client->post<QJsonValue>(QStringLiteral("auth/login"), body));
        EXPECT_TRUE(answer.data && answer.data->isObject());
        if (answer.data)
            await(auth->saveAuthResponse(answer.data->toObject()));
        return client;
    }

    // Reports at once that nothing was picked. The walk hands its photo to the page through
    // usePhoto instead, so no file dialog can block the test.
    class WalkPicker final : public ImagePicker {
    public:
        void pickFromGallery(QWidget *, Done done) override { done(std::nullopt); }
    };

    // The clock and scanner callbacks capture this and read the fixture's fields when called, so a
    // test can change clock or scanned after the page has been built. The navigation callbacks
    // finish at once with an empty result, which keeps the walk on the list page.
    ProductListPageDeps listDeps()
    {
        ProductListPageDeps d;
        d.repository = products;
        d.categories = std::make_shared<CategoryRepositoryImpl>(seller);
        d.picker = std::make_shared<WalkPicker>();
        d.now = [this] { return clock; };
        d.openDetail = [](Navigator *, QString, QString) -> QCoro::Task<QVariant> { co_return QVariant(); };
        d.openCreate = [](Navigator *) -> QCoro::Task<QVariant> { co_return QVariant(); };
        d.scanBarcode = [this](Navigator *) -> QCoro::Task<std::optional<QString>> { co_return scanned; };
        d.openLabel = [](QWidget *, const Product &) {};
        return d;
    }

    // Lets the debounce run out once the page has taken `search`, and waits for the list the
    // stand-in answered with.
    bool settled(ProductListPage &page, int loadsBefore, std::optional<QString> search = std::nullopt)
    {
        // The page must have taken the search text before the clock moves; otherwise the tick
        // could come too early and the search would still be pending.
        if (search && !waitUntil([&] {
                const auto &query = page.bloc().state().activeQuery;
                return query && query->search == search;
            }))
            return false;
        // Time passes only in the test's own clock: it jumps by 300 and the bloc is ticked by
        // hand, so no real delay is needed.
        clock += 300;
        page.bloc().tickSearchDebounce();
        // Success alone proves nothing, as the previous list also ended in success. The higher
        // request count shows that a new load was made, and the image flag that no photo search is
        // still running.
        const bool done = waitUntil([&] {
            return loads() > loadsBefore && page.bloc().state().status == ProductListStatus::success
                   && !page.bloc().state().isImageSearching;
        });
        // The caller's ASSERT would print just "false", so the state that blocked the wait is
        // reported here.
        if (!done)
            ADD_FAILURE() << "loads " << loads() << " before " << loadsBefore << " status "
                          << int(page.bloc().state().status) << " image " << page.bloc().state().isImageSearching;
        return done;
    }
    // Counts list requests and photo searches alike. The last path segment must be exactly
    // "products", so a GET for products/d1 does not count. Callers compare with a value noted
    // before their action, since the total keeps growing over the test.
    int loads() const
    {
        const auto requests = service.requests();
        return int(std::count_if(requests.begin(), requests.end(), [](const FakeRequest &r) {
            return (r.method == u"GET" && r.path.section(u'/', -1) == u"products") || r.path.contains(u"search-by-image");
        }));
    }
    static bool holds(const QList<Product> &list, const QString &id)
    {
        return std::any_of(list.begin(), list.end(), [&](const Product &p) { return p.id == id; });
    }

    // Declared first and therefore destroyed last, after the clients that talk to it.
    FakeService service;
    QTemporaryDir dir;
    std::shared_ptr<AuthService> sellerAuth = std::make_shared<AuthService>();
    std::shared_ptr<AuthService> adminAuth = std::make_shared<AuthService>();
    std::shared_ptr<ApiClient> seller;
    std::shared_ptr<ApiClient> admin;
    std::shared_ptr<ProductRepositoryImpl> products;
    // What the next scan returns; nullopt until a test sets it.
    std::optional<QString> scanned;
    // Read by the page through its now callback and moved forward by settled().
    qint64 clock = 0;
};

TEST_F(ProductWalkTest, FindFilterThenApproveTheRequestedListing)
{
    // The seller's product waiting for the marketplace, as the catalogue holds it.
    QList<Product> catalogue;
    // Reads up to 300 products, in three pages of 100.
    for (int page = 1; page <= 3; ++page)
        catalogue += await(products->listProducts(ProductListQuery{.page = page, .limit = 100}));
    // The barcode must be present and not empty, because the scanner step below dereferences it.
    const auto requested = std::find_if(catalogue.begin(), catalogue.end(), [](const Product &p) {
        return p.ecommerceStatus == EcommerceStatus::requested && !p.barcode.value_or(QString()).isEmpty();
    });
    ASSERT_NE(requested, catalogue.end());
    const Product wanted = *requested;
    // Takes the text up to the first space: "កាហ្វេទឹកដោះគោ Iced Latte" would give
    // "កាហ្វេទឹកដោះគោ".
    const QString khmerWord = wanted.name.section(u' ', 0, 0);
    // U+1780 to U+17FF is the Khmer block. Without this check a product with a Latin name would
    // let the search step pass without testing Khmer input.
    ASSERT_TRUE(std::any_of(khmerWord.begin(), khmerWord.end(), [](QChar c) { return c.unicode() >= 0x1780 && c.unicode() <= 0x17FF; }))
        << qPrintable(wanted.name);

    ProductListPage page(listDeps(), nullptr);
    page.resize(1366, 768);
    page.show();
    // The first load has to finish before loads() is noted below, or it could be mistaken for the
    // answer to the search.
    ASSERT_TRUE(waitUntil([&] { return page.bloc().state().status == ProductListStatus::success; }));

    // A Khmer name typed into the search field.
    auto *search = page.findChild<QWidget *>(QStringLiteral("productListSearch"));
    ASSERT_NE(search, nullptr);
    auto *field = search->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    int before = loads();
    // Typed through the input method, as a Khmer keyboard commits it.
    field->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(khmerWord);
    // sendEvent delivers the event before it returns, so the field's text can be checked on the
    // next line without waiting.
    QApplication::sendEvent(field, &typed);
    ASSERT_EQ(field->text(), khmerWord);
    ASSERT_TRUE(settled(page, before, khmerWord));
    EXPECT_TRUE(holds(page.bloc().state().products(), wanted.id));
    // A hit may match by name or by SKU, so both are accepted.
    for (const Product &p : page.bloc().state().products())
        EXPECT_TRUE(p.name.contains(khmerWord) || p.sku.contains(khmerWord)) << qPrintable(p.name);

    // Its barcode from the scanner.
    scanned = wanted.barcode;
    // scanned is set before the click, because the page's scan callback reads it when the button
    // is pressed.
    before = loads();
    QTest::mouseClick(page.findChild<QToolButton *>(QStringLiteral("productListScan")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return field->text() == *wanted.barcode; }));
    ASSERT_TRUE(settled(page, before, wanted.barcode));
    ASSERT_EQ(page.bloc().state().products().size(), 1);
    EXPECT_EQ(page.bloc().state().products().first().id, wanted.id);

    // The clear button empties the search; a photo of a product that has a picture finds that
    // product first.
    auto *searchField = qobject_cast<AppSearchTextField *>(search);
    ASSERT_NE(searchField, nullptr);
    searchField->clear();
    // A cleared search has to become nullopt in the query, not an empty text. Just the query is
    // awaited here, not a reload.
    ASSERT_TRUE(waitUntil([&] {
        const auto &query = page.bloc().state().activeQuery;
        return query && !query->search;
    }));
    const auto pictured = std::find_if(catalogue.begin(), catalogue.end(), [](const Product &p) {
        return p.image && !p.image->isEmpty();
    });
    ASSERT_NE(pictured, catalogue.end());
    QNetworkAccessManager network;
    // The picture comes from the address the product itself carries, so the photo search receives
    // that product's own image. The reply is declared after the manager and so is deleted before
    // it.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*pictured->image))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    const QString photo = dir.path() + QStringLiteral("/photo.png");
    {
        // The inner block closes the file, so all bytes are on disk before the page is given the
        // path.
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reply->readAll());
    }
    before = loads();
    page.usePhoto(PickedFile{photo, QStringLiteral("photo.png")});
    // No search text is involved, so this waits directly and does not move the clock; loads()
    // rises because it also counts search-by-image requests.
    ASSERT_TRUE(waitUntil([&] { return loads() > before && !page.bloc().state().isImageSearching; }));
    ASSERT_FALSE(page.bloc().state().products().isEmpty());
    EXPECT_EQ(page.bloc().state().products().first().id, pictured->id);
    page.removePhoto(photo);

    // Prices between $1 and $3, cheapest first.
    before = loads();
    // The filter goes straight to the bloc, without opening the filter controls. Both price limits
    // are inclusive in the checks below.
    page.bloc().add(ProductListFiltersApplied{ProductListQuery{.page = 1, .limit = 20, .minPrice = 1.0, .maxPrice = 3.0,
                                                               .sort = QStringLiteral("price_asc")},
                                              QStringLiteral("all")});
    ASSERT_TRUE(settled(page, before));
    const QList<Product> filtered = page.bloc().state().products();
    // With fewer than two products the order check in the loop would compare nothing.
    ASSERT_GE(filtered.size(), 2);
    for (qsizetype i = 0; i < filtered.size(); ++i) {
        const double price = filtered[i].sellingPrice;
        EXPECT_GE(price, 1.0);
        EXPECT_LE(price, 3.0);
        if (i > 0)
            EXPECT_GE(price, filtered[i - 1].sellingPrice);
    }

    // The administrator approves the request on the moderation list.
    EProductCubit moderation(std::make_shared<EProductRepositoryImpl>(admin));
    // The moderation list works through the administrator's client, so the approval reaches the
    // seller only by way of the service.
    await(moderation.setFilter(QStringLiteral("requested")));
    const QList<EProductItem> asked = moderation.state().items();
    ASSERT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const EProductItem &i) { return i.id == wanted.id; }));
    EXPECT_TRUE(await(moderation.approve(wanted.id)));

    // The seller's detail page now shows the listing as public.
    ProductDetailPageDeps deps;
    deps.repository = products;
    // Grants every permission, so no part of the detail page is held back for lack of one.
    deps.hasPermission = [](const QString &, const QString &) { return true; };
    // Built after the approval, so the product it loads already carries the new status.
    ProductDetailPage detail(wanted.id, QString(), deps, nullptr);
    detail.resize(1366, 768);
    detail.show();
    ASSERT_TRUE(waitUntil([&] { return detail.bloc().state().product.has_value(); }));
    EXPECT_EQ(detail.bloc().state().product->ecommerceStatus, EcommerceStatus::public_);
    auto *badge = detail.findChild<QLabel *>(QStringLiteral("productHeaderEcommerce"));
    ASSERT_NE(badge, nullptr);
    // Compared with the translated text of the label key, so the check does not depend on the
    // active language.
    EXPECT_EQ(badge->text(), t(product_detail::ecommerceLabelKey(EcommerceStatus::public_)));
}

// The label icon of a row, wired as the console wires the list page, opens the quick print sheet
// for that row's product.
TEST_F(ProductWalkTest, TheLabelIconOfARowOpensThePrintSheetForItsProduct)
{
    LabelPrinterRig printers;
    // The locator outlives this test, so each registration here has a matching unregister at the
    // end.
    sl().registerSingleton<ProductRepository>(products);
    sl().registerSingleton<ApiClient>(seller);
    sl().registerSingleton<CategoryRepository>(std::make_shared<CategoryRepositoryImpl>(seller));
    sl().registerSingleton<ProductLabelCubit>(std::make_shared<ProductLabelCubit>(printers.service, &printers.prefs));
    // Registered as a factory under a name: each request builds a new cubit over the same printer
    // service. The lambda refers to the local printers object, so it must be unregistered before
    // that object goes away.
    sl().registerFactory<PrinterCubit>([&] { return std::make_shared<PrinterCubit>(printers.service); },
                                       QStringLiteral("label_printer_cubit"));
    sl().registerSingleton<PrinterProfileRepository>(printers.profiles);

    // Uses the application's own wiring instead of listDeps(), as the label callback there does
    // nothing; only the clock is replaced.
    ProductListPageDeps deps = productListDeps({});
    deps.now = [this] { return clock; };
    ProductListPage page(deps, nullptr);
    page.resize(1366, 768);
    page.show();
    // The state can reach success before the row widgets exist, so both are awaited.
    ASSERT_TRUE(waitUntil([&] {
        return page.bloc().state().status == ProductListStatus::success && !page.findChildren<ProductListCard *>().isEmpty();
    }));
    ProductListCard *row = nullptr;
    // findChildren does not promise screen order, so the topmost visible card is found by its y
    // position.
    for (ProductListCard *card : page.findChildren<ProductListCard *>())
        if (card->isVisible() && (!row || card->y() < row->y()))
            row = card;
    ASSERT_NE(row, nullptr);
    // The product is copied before the click, so the later comparison does not depend on the card
    // still showing it.
    const Product shown = row->product();
    auto *icon = row->findChild<QToolButton *>(QStringLiteral("productCardLabel"));
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->isVisible());
    QTest::mouseClick(icon, Qt::LeftButton);

    PrintLabelSheetBody *body = nullptr;
    // The sheet may sit in a window of its own or inside the page, so both places are searched on
    // each pass. Being visible is not enough: the label data must have arrived as well, because
    // the next check reads it.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (!body)
                body = top->findChild<PrintLabelSheetBody *>(QStringLiteral("printLabelSheetBody"));
        body = body ? body : page.findChild<PrintLabelSheetBody *>(QStringLiteral("printLabelSheetBody"));
        return body && body->isVisible() && body->cubit().state().labelData.has_value();
    }));
    EXPECT_TRUE(body->cubit().state().labelData->name.startsWith(shown.name)) << qPrintable(body->cubit().state().labelData->name);
    QTest::mouseClick(body->findChild<QPushButton *>(QStringLiteral("labelSheetClose")), Qt::LeftButton);
    // Closing may hide the sheet or delete it. QPointer turns null on deletion, so either outcome
    // ends the wait.
    QPointer<PrintLabelSheetBody> closing(body);
    EXPECT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));

    // Removed in the reverse order of registration; the named factory needs the same name again.
    sl().unregister<PrinterProfileRepository>();
    sl().unregister<PrinterCubit>(QStringLiteral("label_printer_cubit"));
    sl().unregister<ProductLabelCubit>();
    sl().unregister<CategoryRepository>();
    sl().unregister<ApiClient>();
    sl().unregister<ProductRepository>();
}

} // namespace
} // namespace zv::testing

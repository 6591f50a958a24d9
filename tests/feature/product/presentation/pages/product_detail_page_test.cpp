#include "feature/product/presentation/pages/product_detail_page.h"

#include "../../data/product_repository_fixture.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"
#include "feature/product/presentation/pages/edit_product_wizard.h"
#include "feature/product/presentation/pages/edit/edit_inventory_step.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/video_playback.h"
#include "stand_in_routes.h"
#include "support/media_fakes.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollEvent>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zv::testing {
namespace {

const QString pageProductId = QStringLiteral("65f1c0ffee00000000000007");

// The figures are chosen so that derived texts can be told apart: 12.5 against 15 is a 17 %
// discount, and the selling price converts to 51,300 riel. Tests override single keys of the
// returned object and register the route again before opening the page.
QJsonObject pageProductJson(int images = 3)
{
    QJsonObject json = productJson(pageProductId);
    json.insert(QStringLiteral("selling_price"), 12.5);
    json.insert(QStringLiteral("compare_at_price"), 15.0);
    json.insert(QStringLiteral("cost_price"), 10.0);
    QJsonArray list;
    for (int i = 0; i < images; ++i)
        list.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("img-%1").arg(i)},
                                {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:1/media/%1.png").arg(i)}});
    json.insert(QStringLiteral("images"), list);
    // The two quantities add up to 3.1, shown as 3 in total, while the second row alone shows 0.
    // That row has no warehouse, so the page must also cope with stock that names none.
    json.insert(QStringLiteral("inventories"),
                QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("i1")}, {QStringLiteral("quantity"), 2.9},
                                       {QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("w1")},
                                                                                 {QStringLiteral("name"), QStringLiteral("ឃ្លាំងធំ Main")}}}},
                           QJsonObject{{QStringLiteral("_id"), QStringLiteral("i2")}, {QStringLiteral("quantity"), 0.2}}});
    json.insert(QStringLiteral("weight"), 2);
    return json;
}

// A player that keeps what it was asked to open and answers at once.
class DetailPagePlayback final : public VideoPlayback {
public:
    // The list is shared because the page owns the player and may destroy it first; the test goes
    // on reading what was opened.
    explicit DetailPagePlayback(std::shared_ptr<QList<VideoSource>> opened) : m_opened(std::move(opened)) {}
    void load(const VideoSource &source) override
    {
        m_opened->append(source);
        // The signal fires inside load(), before it returns, so whoever uses this player must be
        // connected before calling load().
        Q_EMIT loadFinished(true, QString());
    }
    bool isLoaded() const override { return true; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 12'000; }
    qreal aspectRatio() const override { return 16.0 / 9.0; }
    void play() override {}
    void pause() override {}
    // Each call makes a new label without a parent, so the caller has to parent or delete it.
    QWidget *takeView() override { return new QLabel(QStringLiteral("picture")); }

private:
    std::shared_ptr<QList<VideoSource>> m_opened;
};

class ProductDetailPageTest : public ProductRepositoryFixture {
protected:
    // The base fixture comes first because service belongs to it. The routes go in before the
    // navigator shows anything, so no page can ask for a product that has no answer yet.
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        Translator::instance().load();
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(pageProductJson()));
        service.on(QStringLiteral("DELETE"), QStringLiteral("products/*"), FakeResponse::ok(QJsonObject{{QStringLiteral("id"), pageProductId}}));
        QJsonObject archived = pageProductJson();
        archived.insert(QStringLiteral("status"), QStringLiteral("archived"));
        // The reply says archived whatever status was sent, so a test that picks another status
        // has to register its own answer.
        service.on(QStringLiteral("PATCH"), QStringLiteral("products/*/status"), FakeResponse::ok(archived));
        // Whatever the route name, the builder gives a plain label standing for the list. Pushing
        // it first gives depth 1, so the detail page has something to pop back to.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QLabel(QStringLiteral("list")); },
                                                QStringLiteral("/"));
        navigator->push(QStringLiteral("/"));
    }
    void TearDown() override
    {
        // The navigator goes before the base fixture is torn down, because the pages it holds
        // still use the repository from there.
        navigator.reset();
        ProductRepositoryFixture::TearDown();
    }

    // Opens the page at a window width and waits for the product.
    ProductDetailPage *open(int width, bool granted = true, ProductDetailPageDeps deps = {})
    {
        // deps is taken by value, so a caller can preset the currency, the clock or the player,
        // while the repository and token are overwritten here for everyone who opens this way.
        deps.repository = repo;
        // Without the grant hasPermission stays an empty function, which the page has to treat as
        // no permission.
        if (granted)
            deps.hasPermission = [](const QString &, const QString &) { return true; };
        deps.accessToken = [] { return std::optional<QString>(QStringLiteral("user-token")); };
        page = new ProductDetailPage(pageProductId, QStringLiteral("product_image_") + pageProductId, deps, navigator.get());
        // The outcome outlives the fixture: the navigator releases a waiting push when it goes.
        auto pushed = navigator->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), pageProductId});
        awaitOutcome(outcome, std::move(pushed));
        // Phone widths get a tall window and the others a desk-like one. The height decides how
        // far the sections can scroll, which the header tests depend on.
        host.resize(width, width <= 480 ? 860 : 768);
        host.show();
        // This is an EXPECT because ASSERT needs a function returning void. After a failed load
        // the page is still returned, and the test runs on with more failures.
        EXPECT_TRUE(waitUntil([&] { return page->bloc().state().status == ProductDetailStatus::loaded; }));
        QApplication::processEvents();
        return page;
    }
    // page is a QPointer and turns null once the page is destroyed, so a lookup after a pop gives
    // null instead of touching freed memory. Callers check the result before using it.
    template <class T> T *find(const QString &name) const { return page ? page->findChild<T *>(name) : nullptr; }
    QScrollArea *scrollArea() const { return find<QScrollArea>(QStringLiteral("productDetailScroll")); }
    int headerHeight() const { return find<QWidget>(QStringLiteral("productHeader"))->height(); }
    // One notch is 120 angle units, the standard wheel step, and a positive count turns the wheel
    // upward. The event goes straight to the viewport and is handled before the call returns. Zero
    // notches with ScrollEnd means the fingers were lifted.
    void wheel(int notches, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        QWidget *viewport = scrollArea()->viewport();
        QWheelEvent event(QPointF(200, 200), viewport->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &event);
    }
    QDialog *dialogNamed(const QString &name) const
    {
        // A dialog is a window of its own even when it has a parent, so the top-level list is
        // searched first and hidden leftovers are skipped. The fallback below searches the page's
        // children and does not check visibility. The cast trusts the object name, so these names
        // must be given to dialogs alone.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return static_cast<QDialog *>(w);
        return page ? page->findChild<QDialog *>(name) : nullptr;
    }
    void triggerMenu(const QString &entry)
    {
        auto *menu = find<QMenu>(QStringLiteral("productDetailMenu"));
        ASSERT_NE(menu, nullptr);
        // The entries are read after this signal, so whatever the page fills in on opening is
        // there, and no real popup has to be opened, which would grab the mouse and keyboard.
        Q_EMIT menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->objectName() == entry)
                return action->trigger();
        FAIL() << "no menu entry " << entry.toStdString();
    }

    // Members are destroyed in reverse order, so the host declared first outlives the navigator
    // that works on it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    QPointer<ProductDetailPage> page;
    // popped tells "still waiting" apart from "closed without a result"; the result alone is an
    // invalid QVariant in both situations.
    struct Outcome {
        QVariant result;
        bool popped = false;
    };
    // Parameters live in the coroutine's frame, so nothing here dangles once the test ends.
    static QCoro::Task<> awaitOutcome(std::shared_ptr<Outcome> into, QCoro::Task<QVariant> task)
    {
        // The result is stored before popped is set, so a test that waited for popped can read the
        // result at once.
        into->result = co_await std::move(task);
        into->popped = true;
    }
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    // These references are bound once to the first Outcome. Giving outcome another object later
    // would leave them reading the old one. They must also stay declared after outcome, which they
    // are initialised from.
    const QVariant &result = outcome->result;
    const bool &popped = outcome->popped;
};

TEST_F(ProductDetailPageTest, ColumnsSplitSevenToFiveFromNineHundredPixels)
{
    // 899 is the last width with one column; the same page is widened to 900 further down to cross
    // the limit.
    open(899);
    EXPECT_EQ(find<QWidget>(QStringLiteral("productDetailLeftColumn")), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("productDetailSection_media")), nullptr);
    // The header shrinks as the sections scroll, down to the bar's height.
    auto *scroll = find<QScrollArea>(QStringLiteral("productDetailScroll"));
    // The bar must have at least 100 px of travel, or setValue(100) would be clamped and the
    // header height below would not be 180.
    ASSERT_GE(scroll->verticalScrollBar()->maximum(), 100);
    scroll->verticalScrollBar()->setValue(100);
    // The header gives up one pixel for each pixel scrolled: 280 - 100 = 180.
    EXPECT_EQ(find<QWidget>(QStringLiteral("productHeader"))->minimumHeight(), 180);
    scroll->verticalScrollBar()->setValue(0);
    EXPECT_EQ(find<QWidget>(QStringLiteral("productHeader"))->minimumHeight(), 280);

    // The open page is resized rather than opened again, so this also shows that it lays itself
    // out anew when its width crosses the limit.
    host.resize(900, 768);
    QApplication::processEvents();
    auto *left = find<QWidget>(QStringLiteral("productDetailLeftColumn"));
    ASSERT_NE(left, nullptr);
    // The row of columns is the second item of the layout around it. If another item is put before
    // it, the cast gives null and the next check says so.
    auto *row = qobject_cast<QBoxLayout *>(left->parentWidget()->layout()->itemAt(1)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->stretch(0), 7);
    EXPECT_EQ(row->stretch(1), 5);
    EXPECT_EQ(find<QLabel>(QStringLiteral("productPriceLarge"))->text(), QStringLiteral("$12.50"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("productDiscountBadge"))->text(), QStringLiteral("-17%"));
    // The total is cut after adding (2.9 + 0.2 = 3.1, so 3), while the badge of the second row
    // shows its own 0.2 as 0.
    EXPECT_EQ(find<QLabel>(QStringLiteral("productStatInStock"))->text(), QStringLiteral("3"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("productStockBadge1"))->property("quantity").toLongLong(), 0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("productWeight"))->text(), QStringLiteral("2.0 kg"));
    saveScreenshot(&host, QStringLiteral("product_detail_loaded_900"));
}

// Settings as a price field left them.
class DetailCurrency final : public CurrencyRepository {
public:
    explicit DetailCurrency(CurrencySettingsEntity held) : settings(held) {}
    CurrencySettingsEntity settings;
    // Nothing here waits, so the settings are ready when the call returns, and the caller gets a
    // copy that later saves do not touch.
    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return settings; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity next) override
    {
        settings = next;
        co_return;
    }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

// Typing prices in riel is the editors' choice; the detail's headline stays in the shop's base
// currency, riel only when the shop counts in riel.
TEST_F(ProductDetailPageTest, ThePriceHeadlineFollowsTheBaseCurrencyNotThePriceInputToggle)
{
    struct Case {
        SupportedCurrency input, base;
        QString large, small;
    };
    // Input and base currency are opposites in both rows, so a headline that followed the input
    // currency would fail both. Each row expects the other's two texts swapped.
    const Case cases[] = {
        {SupportedCurrency::khr, SupportedCurrency::usd, QStringLiteral("$12.50"), QStringLiteral("\u17DB51,300")},
        {SupportedCurrency::usd, SupportedCurrency::khr, QStringLiteral("\u17DB51,300"), QStringLiteral("$12.50")},
    };
    for (const Case &c : cases) {
        CurrencySettingsEntity settings;
        settings.priceInputCurrency = c.input;
        settings.baseCurrency = c.base;
        ProductDetailPageDeps deps;
        deps.currency = std::make_shared<DetailCurrency>(settings);
        open(1366, true, deps);
        // Settings are read separately from the product, so the headline may change after the page
        // counts as loaded. Waiting for the expected text covers that, and the small label is
        // looked up first because the next line reads it without a check.
        ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("productPriceSmall"))
                                           && find<QLabel>(QStringLiteral("productPriceLarge"))->text() == c.large; }))
            << find<QLabel>(QStringLiteral("productPriceLarge"))->text().toStdString();
        EXPECT_EQ(find<QLabel>(QStringLiteral("productPriceSmall"))->text(), c.small);
        navigator->pop();
        // The first page must be gone or hidden before the second case opens, since open() points
        // page at the new one and the label lookups follow it.
        ASSERT_TRUE(waitUntil([&] { return page.isNull() || !page->isVisible(); }));
    }
}

// Beside the seller's rail the page gets the window less the rail; every card fits it, its chips
// and thumbnails wrapping rather than widening the sections past the window.
TEST_F(ProductDetailPageTest, BesideTheRailEveryCardFitsWithoutAHorizontalScrollBar)
{
    // At 1024 the page keeps 1024 - 260 = 764 px, less than the 900 at which a page filling its
    // window splits. Both columns are still expected below, so the split must not be decided by
    // the page's own width.
    constexpr int railWidth = 260;
    // Eight pictures instead of three give the media card more thumbnails to place, so it has a
    // reason to wrap.
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(pageProductJson(8)));
    QWidget desk;
    auto *row = new QHBoxLayout(&desk);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(railWidth);
    row->addWidget(&host);
    // The fixture owns the host: it leaves the desk before the desk goes.
    const auto release = qScopeGuard([this] { host.setParent(nullptr); });
    open(1024);
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        desk.resize(size);
        desk.show();
        // The first pass delivers the resize, and the layout requests it posts are handled in the
        // second; measuring after one pass could read old positions.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_NE(find<QWidget>(QStringLiteral("productDetailRightColumn")), nullptr);
        QScrollArea *scroll = scrollArea();
        // The content may not ask for more than the viewport offers, or the scroll area would have
        // to scroll sideways. This catches a card that is too wide even if the bar happens to be
        // hidden.
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        for (const QString &name : {QStringLiteral("inventory"), QStringLiteral("shipping"), QStringLiteral("media")}) {
            auto *card = find<QWidget>(QStringLiteral("productDetailSection_") + name);
            ASSERT_NE(card, nullptr);
            // Each visible widget is mapped into the card's coordinates and must lie fully inside
            // it. Direct children of an AppNetworkImage are left out: their parent clips them, so
            // a larger picture inside does not widen the card.
            for (QWidget *inside : card->findChildren<QWidget *>())
                if (inside->isVisible() && !qobject_cast<AppNetworkImage *>(inside->parentWidget()))
                    EXPECT_TRUE(card->rect().contains(QRect(inside->mapTo(card, QPoint()), inside->size())))
                        << name.toStdString() << " " << inside->objectName().toStdString();
        }
    }
    saveScreenshot(&desk, QStringLiteral("product_detail_beside_rail_1366"));
}

TEST_F(ProductDetailPageTest, ThreePicturesGiveThreeDotsAndOnlyTheFirstCarriesTheHeroTag)
{
    open(1366);
    auto *pager = find<QStackedWidget>(QStringLiteral("productHeaderPageView"));
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->count(), 3);
    // The tag is the one open() hands to the page. If more than one picture carried it, the
    // transition from the list could not tell which one to fly to.
    EXPECT_EQ(pager->widget(0)->property("heroTag").toString(), QStringLiteral("product_image_") + pageProductId);
    EXPECT_FALSE(pager->widget(1)->property("heroTag").isValid());
    EXPECT_FALSE(pager->widget(2)->property("heroTag").isValid());
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(find<QWidget>(QStringLiteral("productHeaderDot%1").arg(i)), nullptr);

    pager->setFocus();
    QTest::keyClick(pager, Qt::Key_Right);
    EXPECT_EQ(pager->currentIndex(), 1);
    auto *dot0 = find<QWidget>(QStringLiteral("productHeaderDot0"));
    auto *dot1 = find<QWidget>(QStringLiteral("productHeaderDot1"));
    EXPECT_TRUE(dot1->property("current").toBool());
    EXPECT_FALSE(dot0->property("current").toBool());
    // Width and colour move together over 250 ms: half-way the new dot is between faint and white.
    auto *growing = dot1->findChild<QVariantAnimation *>(QStringLiteral("productHeaderDotAnimation"));
    auto *shrinking = dot0->findChild<QVariantAnimation *>(QStringLiteral("productHeaderDotAnimation"));
    // Both pointers are checked together because everything below steps the two animations by
    // hand.
    ASSERT_TRUE(growing && shrinking);
    EXPECT_EQ(growing->duration(), 250);
    // Both are paused before their time is set; left running, they would move on with the real
    // clock and the half-way widths would vary from run to run.
    growing->pause();
    shrinking->pause();
    growing->setCurrentTime(125);
    shrinking->setCurrentTime(125);
    // Half-way from 8 to 18 is 13, and the dot that shrinks from 18 to 8 passes the same width at
    // the same moment.
    EXPECT_EQ(dot1->width(), 13);
    EXPECT_EQ(dot0->width(), 13);
    // Alpha runs from 110 for a faint dot to 255 for the current one. Only bounds are tested here,
    // so a change of easing that keeps the mid-point between them would pass.
    const int halfAlpha = dot1->property("dotColor").value<QColor>().alpha();
    EXPECT_GT(halfAlpha, 110);
    EXPECT_LT(halfAlpha, 255);
    growing->setCurrentTime(250);
    shrinking->setCurrentTime(250);
    EXPECT_EQ(dot1->property("dotColor").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(dot1->width(), 18);
    EXPECT_EQ(dot0->property("dotColor").value<QColor>().alpha(), 110);
    EXPECT_EQ(dot0->width(), 8);
    // The pointer is pressed at x 300 and released at 200. A drag of 100 px to the left moves from
    // the second picture to the third.
    QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(pager->currentIndex(), 2);
    saveScreenshot(&host, QStringLiteral("product_detail_loaded_1366"));
}

TEST_F(ProductDetailPageTest, DeleteToastsAndPopsOnceWithTrue)
{
    open(1366);
    triggerMenu(QStringLiteral("delete"));
    QDialog *dialog = nullptr;
    // The lambda stores the dialog as it tests for it, so after the wait the pointer is set. The
    // same pattern is used wherever a dialog is answered.
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDeleteDialog"))) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDeleteConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return popped; }));
    // true tells the page underneath that the product changed and its list has to be read again;
    // closing without changes leaves the result invalid.
    EXPECT_EQ(result, QVariant(true));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("DELETE"), QStringLiteral("products/") + pageProductId), 1);
    // The toast is looked for on the host, since the page that caused it has been popped. An exact
    // count of one catches a message shown twice.
    EXPECT_EQ(toastTexts(&host).count(QStringLiteral("Product deleted successfully")), 1);
}

TEST_F(ProductDetailPageTest, BackWithUnsavedEditsAsksAndDiscardPopsWithNoResult)
{
    open(1366);
    triggerMenu(QStringLiteral("edit"));
    ASSERT_NE(find<EditProductWizard>(QStringLiteral("editProductWizard")), nullptr);
    EXPECT_EQ(page->crossFade()->duration(), 320);
    // The event is added directly instead of typed, and the next line reads the state without
    // waiting, so the bloc has to handle it at once.
    page->bloc().add(ProductDetailFieldUpdated{QStringLiteral("name"), QStringLiteral("Iced Mocha")});
    ASSERT_TRUE(page->bloc().state().hasUnsavedChanges);

    // Asking whether back is allowed is what opens the discard dialog: the page answers no
    // straight away and closes itself later if the user confirms.
    EXPECT_TRUE(navigator->backAllowed(page) == false);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDiscardKeep")), Qt::LeftButton);
    // Gives the first dialog a turn of the loop to go, so that the lookup after the second attempt
    // does not find it again.
    QApplication::processEvents();
    EXPECT_FALSE(popped);

    EXPECT_FALSE(navigator->backAllowed(page));
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDiscardConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return popped; }));
    // Nothing was saved, so the list gets no result and has no reason to reload.
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/") + pageProductId), 0);
}

TEST_F(ProductDetailPageTest, StatusSheetHighlightsTheCurrentStatusAndAnotherRowChangesIt)
{
    open(480);
    triggerMenu(QStringLiteral("status"));
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = dialogNamed(QStringLiteral("productStatusSheet"))) != nullptr; }));
    auto *active = sheet->findChild<QPushButton *>(QStringLiteral("productStatusRow_active"));
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->property("current").toBool());
    // Every row's dot is in its status colour, not only the highlighted row's.
    auto *archived = sheet->findChild<QPushButton *>(QStringLiteral("productStatusRow_archived"));
    EXPECT_FALSE(archived->icon().isNull());
    // The colours are compared through a property set on the row; the icon itself is only checked
    // for being there.
    EXPECT_EQ(archived->property("dotColor").value<QColor>(), QColor(0xFF4527A0));
    EXPECT_EQ(active->property("dotColor").value<QColor>(), QColor(0xFF2E7D32));
    saveScreenshot(&host, QStringLiteral("product_detail_loaded_480"));
    saveScreenshot(sheet, QStringLiteral("product_detail_status_sheet_480"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("productStatusRow_archived")), Qt::LeftButton);
    // Archiving closes the page, so the wait is for the pop and not for a new status on a page
    // that is about to go.
    ASSERT_TRUE(waitUntil([&] { return popped; }));
    EXPECT_EQ(result, QVariant(true));
    // The status goes to its own address below the product. Matching that path keeps an ordinary
    // product save from passing for it.
    const auto sent = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + pageProductId + QStringLiteral("/status"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().jsonObject().value(QStringLiteral("status")).toString(), QStringLiteral("archived"));
}

TEST_F(ProductDetailPageTest, WithoutPublishTheListingSwitchIsInertAndTheMenuEmpty)
{
    // Opened without a permission function, the page must fall back to refusing both publishing
    // and the menu entries.
    open(1366, false);
    auto *toggle = find<QCheckBox>(QStringLiteral("productMarketplaceSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isEnabled());
    auto *menu = find<QMenu>(QStringLiteral("productDetailMenu"));
    // The signal comes first so that the check sees the menu as it would open, not one that is
    // empty because nothing has filled it yet.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(ProductDetailPageTest, AFailedLoadShowsTheErrorAndRetryAsksForTheSameProduct)
{
    // Registering the route again replaces the good answer from SetUp. It has to happen before the
    // page is built, which asks for its product on its own.
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::failure(500, QStringLiteral("Server down")));
    ProductDetailPageDeps deps;
    deps.repository = repo;
    // The page is built by hand because open() waits for a loaded product, and that would time out
    // here.
    page = new ProductDetailPage(pageProductId, QString(), deps, navigator.get());
    navigator->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), pageProductId});
    host.resize(1366, 768);
    host.show();
    // Checked before any wait, while the request is still out; after a turn of the loop the error
    // view could have taken its place.
    EXPECT_NE(find<QWidget>(QStringLiteral("productDetailLoading")), nullptr);
    saveScreenshot(&host, QStringLiteral("product_detail_loading_1366"));
    ASSERT_TRUE(waitUntil([&] { return find<QPushButton>(QStringLiteral("productDetailRetry")) != nullptr; }));
    EXPECT_FALSE(toastTexts(page).isEmpty());
    saveScreenshot(&host, QStringLiteral("product_detail_error_1366"));

    // The route answers well again before retry is pressed. The product has no pictures this time,
    // so the same test also reaches the header's placeholder.
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(pageProductJson(0)));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("productDetailRetry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().status == ProductDetailStatus::loaded; }));
    const auto asked = service.requestsTo(QStringLiteral("GET"), QStringLiteral("products/detail"));
    // One request from opening and one from retry. A third would mean that the page repeats the
    // load by itself.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().queryValue(QStringLiteral("id")), pageProductId);
    QApplication::processEvents();
    EXPECT_NE(find<QWidget>(QStringLiteral("productHeaderNoImage")), nullptr);
}

TEST_F(ProductDetailPageTest, ARejectedListingAskedAgainConfirmsOnceWhenItTurnsPending)
{
    QJsonObject rejected = pageProductJson(1);
    rejected.insert(QStringLiteral("ecommerce_status"), QStringLiteral("rejected"));
    rejected.insert(QStringLiteral("ecommerce_rejection_reason"), QStringLiteral("រូបភាពមិនច្បាស់ Blurry photos"));
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(rejected));
    QJsonObject pending = rejected;
    pending.insert(QStringLiteral("ecommerce_status"), QStringLiteral("pending"));
    // The request asks for "requested" while the service answers "pending", so the page has to
    // take the status from the reply. The confirmation depends on that step from rejected to
    // pending.
    service.on(QStringLiteral("PATCH"), QStringLiteral("products/*"), FakeResponse::ok(pending));
    open(1366);
    EXPECT_NE(find<QLabel>(QStringLiteral("productMarketplaceReason")), nullptr);
    auto *toggle = find<QCheckBox>(QStringLiteral("productMarketplaceSwitch"));
    ASSERT_TRUE(toggle && toggle->isEnabled());
    saveScreenshot(&host, QStringLiteral("product_detail_marketplace_rejected_1366"));
    toggle->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().product->ecommerceStatus == EcommerceStatus::pending; }));
    const auto sent = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + pageProductId);
    ASSERT_EQ(sent.size(), 1);
    // Whole bodies are compared, so an extra field sent along would fail. The outer brackets keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(sent.first().jsonObject(), (QJsonObject{{QStringLiteral("ecommerce_status"), QStringLiteral("requested")}}));
    const QString confirmation = t("product.marketplace.submit_success");
    ASSERT_TRUE(waitUntil([&] { return toastTexts(page).count(confirmation) == 1; }));
    // One more turn of the loop gives a second toast the chance to appear before the count is
    // taken again.
    QApplication::processEvents();
    EXPECT_EQ(toastTexts(page).count(confirmation), 1);
    EXPECT_FALSE(popped);
    // The switch is looked up again, since the page may have rebuilt the card for the new status;
    // while the listing is pending it can't be pressed.
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("productMarketplaceSwitch"))->isEnabled());
    saveScreenshot(&host, QStringLiteral("product_detail_marketplace_pending_1366"));
}

TEST_F(ProductDetailPageTest, PulledPastTheTopTheHeaderStretchesAndBlursThenSettles)
{
    open(1366);
    auto *spacer = find<QWidget>(QStringLiteral("productHeaderSpacer"));
    ASSERT_NE(spacer, nullptr);
    ASSERT_EQ(headerHeight(), 280);

    // The wheel turned upward at the top: three notches pull 36 px, the sections move with it.
    wheel(3);
    EXPECT_EQ(scrollArea()->verticalScrollBar()->value(), 0);
    // Each notch pulls 12 px, so 280 + 3 * 12 = 316. The spacer grows by the same amount to push
    // the sections down with the header.
    EXPECT_EQ(headerHeight(), 316);
    EXPECT_EQ(spacer->height(), 316);
    auto *pager = find<QWidget>(QStringLiteral("productHeaderPageView"));
    auto *blur = qobject_cast<QGraphicsBlurEffect *>(pager->graphicsEffect());
    ASSERT_NE(blur, nullptr);
    // The blur radius is a tenth of the pull: 36 / 10 = 3.6.
    EXPECT_NEAR(blur->blurRadius(), 3.6, 0.01);
    // Zero notches with ScrollEnd lets go of the header. It returns over some time, hence the wait
    // for 280.
    wheel(0, Qt::ScrollEnd);
    ASSERT_TRUE(waitUntil([&] { return headerHeight() == 280; }));
    EXPECT_EQ(spacer->height(), 280);
    // The effect is removed altogether, not left at radius 0, so a header at rest is painted
    // without it.
    EXPECT_EQ(pager->graphicsEffect(), nullptr);

    // A drag past the top arrives as the scroller's overshoot; the viewport itself moves.
    QScrollEvent overshoot(QPointF(0, 0), QPointF(0, -40), QScrollEvent::ScrollUpdated);
    QApplication::sendEvent(scrollArea()->viewport(), &overshoot);
    EXPECT_EQ(headerHeight(), 320);
    // The spacer keeps its height here, because the overshoot already moves the viewport by 40 px;
    // growing it as well would shift the sections twice.
    EXPECT_EQ(spacer->height(), 280);
    QScrollEvent finished(QPointF(0, 0), QPointF(0, 0), QScrollEvent::ScrollFinished);
    QApplication::sendEvent(scrollArea()->viewport(), &finished);
    EXPECT_EQ(headerHeight(), 280);

    // Scrolled down, the wheel scrolls instead of stretching.
    scrollArea()->verticalScrollBar()->setValue(100);
    // A set scroll position shrinks the header: 280 - 100 = 180. The wheel event that follows must
    // then be left to normal scrolling.
    EXPECT_EQ(headerHeight(), 180);
    wheel(1);
    const int value = scrollArea()->verticalScrollBar()->value();
    EXPECT_LT(value, 100);
    // The distance of a normal wheel step depends on the platform, so the height is worked out
    // from the value reached. It stays between the bar's 56 and the full 280.
    EXPECT_EQ(headerHeight(), std::clamp(280 - value, 56, 280));
    EXPECT_EQ(spacer->height(), 280);
}

TEST_F(ProductDetailPageTest, SwitchingToEditFadesTheViewOutWhileTheEditorFadesIn)
{
    open(1366);
    triggerMenu(QStringLiteral("edit"));
    auto *editor = find<EditProductWizard>(QStringLiteral("editProductWizard"));
    auto *outgoing = find<QLabel>(QStringLiteral("productDetailOutgoing"));
    // The outgoing label holds a picture of the old view, so the view itself can be replaced at
    // once while its image fades.
    ASSERT_TRUE(editor && outgoing);
    EXPECT_TRUE(outgoing->isVisible());
    EXPECT_FALSE(outgoing->pixmap().isNull());
    QVariantAnimation *fade = page->crossFade();
    // Stopped and set by hand to 80 of 320 ms, a quarter of the way, so that the opacities do not
    // depend on how fast the test runs.
    fade->pause();
    fade->setCurrentTime(80);
    // Valid only while the fade runs: the effect is dereferenced without a check, and at the end
    // it is taken off the widget.
    const auto opacity = [](QWidget *w) { return qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect())->opacity(); };
    // A quarter in: the editor eases out (fast at first), the view eases in (slow at first).
    EXPECT_NEAR(opacity(editor), 1 - 0.75 * 0.75 * 0.75, 0.01);
    // That gives about 0.58 for the editor and 0.98 for the view. The new content is half visible
    // before the old one has noticeably faded, so the background hardly shows through.
    EXPECT_NEAR(opacity(outgoing), 1 - 0.25 * 0.25 * 0.25, 0.01);
    // At the last step the effect comes off at once. The snapshot label may be deleted a turn of
    // the loop later, so its absence is waited for.
    fade->setCurrentTime(320);
    EXPECT_EQ(editor->graphicsEffect(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("productDetailOutgoing")) == nullptr; }));
}

TEST_F(ProductDetailPageTest, TagsWrapAsOutlinedChipsAndTheDescriptionCrossFadesWhenToggled)
{
    QJsonObject json = pageProductJson(1);
    // Khmer and Latin tags are mixed, so chip widths come from two scripts, and eight of them are
    // too many for one row.
    const QStringList tags{QStringLiteral("កាហ្វេ coffee"), QStringLiteral("iced"), QStringLiteral("ស្រស់ fresh"),
                           QStringLiteral("best seller"), QStringLiteral("Kampot pepper"), QStringLiteral("no sugar"),
                           QStringLiteral("takeaway"), QStringLiteral("ផ្លែឈើ fruit")};
    json.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
    // The Latin part of the phrase alone is 28 characters, 224 after eight repeats. That is past
    // the 200 above which a description gets its toggle.
    json.insert(QStringLiteral("description"), QString(QStringLiteral("កាហ្វេទឹកកក Iced coffee brewed strong. ")).repeated(8));
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(json));
    open(480);
    const QList<QLabel *> chips = find<QWidget>(QStringLiteral("productTags"))->findChildren<QLabel *>(QStringLiteral("productTagChip"));
    QStringList shown;
    for (QLabel *chip : chips)
        shown.append(chip->text());
    // Comparing whole lists checks the order of the tags as well as their texts.
    EXPECT_EQ(shown, tags);
    QApplication::processEvents();
    EXPECT_GT(chips.last()->y(), chips.first()->y()) << "eight chips do not fit one row at 480 px";
    EXPECT_TRUE(chips.first()->styleSheet().contains(QStringLiteral("border:1px solid")));

    auto *body = find<QLabel>(QStringLiteral("productDescription"));
    auto *toggle = find<QPushButton>(QStringLiteral("productDescriptionToggle"));
    ASSERT_TRUE(body && toggle);
    const int collapsed = body->maximumHeight();
    // Collapsed, the first four lines show: the text starts at the top, not centred on its middle.
    EXPECT_EQ(collapsed, body->fontMetrics().lineSpacing() * 4);
    EXPECT_TRUE(body->alignment() & Qt::AlignTop);
    scrollArea()->ensureWidgetVisible(toggle);
    QApplication::processEvents();
    QTest::mouseClick(toggle, Qt::LeftButton);
    auto *fade = page->findChild<QVariantAnimation *>(QStringLiteral("productDescriptionFade"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 250);
    // The click starts the fade right away. These checks come without a turn of the loop between,
    // while the label with the old text still exists.
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_NE(find<QLabel>(QStringLiteral("productDescriptionOutgoing")), nullptr);
    // The same label, toggled in place: the page is not built again.
    EXPECT_EQ(find<QLabel>(QStringLiteral("productDescription")), body);
    // The height limit is lifted when the toggle is pressed, not when the fade ends, so the full
    // text has its room while it fades in.
    EXPECT_GT(body->maximumHeight(), collapsed);
    EXPECT_EQ(toggle->text(), t("product.detail.description.show_less"));
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("productDescriptionOutgoing")) == nullptr; }));
    // The body drops its opacity effect when the fade is over and is painted directly again.
    EXPECT_EQ(body->graphicsEffect(), nullptr);
    scrollArea()->ensureWidgetVisible(toggle);
    QApplication::processEvents();
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Collapsing gives back exactly the earlier limit, and this too applies at once, before the
    // second fade has finished.
    EXPECT_EQ(body->maximumHeight(), collapsed);
    EXPECT_EQ(toggle->text(), t("product.detail.description.show_more"));
}

TEST_F(ProductDetailPageTest, TheLoadingBlocksSweepInStepWithTheClockAndStartOverEachPeriod)
{
    FakeResponse stalled = FakeResponse::ok(pageProductJson());
    // The reply is held back for a minute, far longer than the test takes, so the page stays on
    // its loading view throughout.
    stalled.delayMs = 60'000;
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), stalled);
    // The time is shared with the page's clock function and not captured by reference, because the
    // page lives in the fixture and may still read it after this test's locals are gone.
    auto now = std::make_shared<qint64>(50'000);
    ProductDetailPageDeps deps;
    deps.repository = repo;
    deps.clock = [now] { return *now; };
    page = new ProductDetailPage(pageProductId, QString(), deps, navigator.get());
    navigator->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), pageProductId});
    host.resize(1366, 768);
    host.show();
    // The bar, four tiles and three sections (a view built before is gone once the loop runs).
    ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget *>(QStringLiteral("productDetailShimmer")).size() == 8; }));
    // The blocks are collected once the count is right. Collected earlier, the list could hold
    // widgets of a previous view that is about to be deleted.
    const QList<QWidget *> blocks = page->findChildren<QWidget *>(QStringLiteral("productDetailShimmer"));
    // One shared tolerance for the whole set: a single block out of step with the others makes
    // this false.
    const auto allAt = [&](double sweep) {
        return std::all_of(blocks.begin(), blocks.end(),
                           [sweep](QWidget *b) { return std::abs(b->property("sweep").toDouble() - sweep) < 0.01; });
    };
    // The sweep counts from the moment loading starts. 50,000 ms is 1,000 ms into a 1,400 ms
    // period, so a phase taken from the absolute clock would not give -1 here.
    EXPECT_TRUE(allAt(-1.0));
    struct Step {
        qint64 at;
        double sweep;
    };
    // Forward only: at the period's end it starts again from the left, not back.
    for (const Step &step : {Step{700, 0.5}, Step{1399, 2.0}, Step{1400, -1.0}, Step{2100, 0.5}}) {
        SCOPED_TRACE(step.at);
        *now = 50'000 + step.at;
        // The blocks read the clock on their own timer, so the new value shows after the next tick
        // and not when the time is set.
        EXPECT_TRUE(waitUntil([&] { return allAt(step.sweep); }));
    }
    saveScreenshot(&host, QStringLiteral("product_detail_loading_sweep_1366"));
}

TEST_F(ProductDetailPageTest, TheVideoGetsTheUsersTokenOnlyOnTheServicesOrigin)
{
    // A second server on another port is another origin, though both run on the same machine.
    FakeService other;
    ASSERT_TRUE(other.start());
    const QString servicePath = QStringLiteral("/api/v1/images/videos/file/store/clip.mp4");
    const QString otherPath = QStringLiteral("/api/v1/images/videos/file/clip.mp4");
    serveVideoLookup(service, servicePath, QJsonObject{});
    serveVideoLookup(other, otherPath, QJsonObject{});
    // In each case host is the server that must receive the lookup, and an empty authorization
    // means that the header must be absent. The member hides the fixture's host only within the
    // struct.
    struct Case {
        QString videoUrl;
        FakeService *host;
        QString lookupPath;
        QByteArray authorization;
    };
    // The relative address is resolved against the service and gets the token. The absolute one
    // names the other server, which must not be given the user's credentials.
    for (const Case &c : {Case{QStringLiteral("store/clip.mp4"), &service, servicePath, QByteArray("Bearer user-token")},
                          Case{other.origin() + otherPath, &other, otherPath, QByteArray()}}) {
        SCOPED_TRACE(c.videoUrl.toStdString());
        QJsonObject json = pageProductJson(1);
        json.insert(QStringLiteral("video_url"), c.videoUrl);
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(json));
        auto opened = std::make_shared<QList<VideoSource>>();
        ProductDetailPageDeps deps;
        deps.video.playback = [opened] { return std::make_unique<DetailPagePlayback>(opened); };
        // The base address is what the page compares a video's origin with, so it has to be the
        // fake service's own.
        deps.video.videoApiBaseUrl = service.baseUrl();
        open(1366, true, deps);
        auto *tile = find<AppVideoTile>(QStringLiteral("productMediaVideo"));
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !opened->isEmpty(); }));
        // The recorded path may lack the leading API part, so it is matched as an ending of the
        // full lookup path.
        QList<QByteArray> sent;
        for (const auto &request : c.host->requests())
            if (c.lookupPath.endsWith(request.path))
                sent.append(request.header("Authorization"));
        // Exactly one lookup is expected, so a first try with the token followed by one without it
        // would fail as well.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first(), c.authorization);
        // The player must not receive the token either: it opens the address by itself with the
        // headers it is handed.
        if (c.authorization.isEmpty())
            EXPECT_TRUE(opened->first().headers.isEmpty());
        // Deleted here so that the next case starts with a page of its own; the QPointer becomes
        // null along with it.
        delete page;
    }
}

TEST_F(ProductDetailPageTest, ScreenshotsOfTheStatusSheetAtTheDeskWidth)
{
    // Drawing the images is the purpose of this test, so it is skipped unless a directory for them
    // is set.
    if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "screenshots are off";
    open(1366);
    triggerMenu(QStringLiteral("status"));
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = dialogNamed(QStringLiteral("productStatusSheet"))) != nullptr; }));
    // On a wide window the sheet keeps to at most 560 px instead of spanning the page.
    EXPECT_LE(sheet->width(), 560);
    EXPECT_FALSE(saveScreenshot(sheet, QStringLiteral("product_detail_status_sheet_1366")).isEmpty());
    EXPECT_FALSE(saveScreenshot(&host, QStringLiteral("product_detail_status_sheet_page_1366")).isEmpty());
}


// The stand-in's catalogue, edited the way a seller does it.
class ProductDetailStandInTest : public ProductDetailPageTest {
protected:
    void SetUp() override
    {
        ProductDetailPageTest::SetUp();
        service.clearRoutes();
        standin::installRoutes(service);
        // The registry holds no repository here: the wizard's steps get the test's own.
        ProductEditorRegistry::setFactory([this](const ProductDetailState &state, ProductEditorCallbacks callbacks,
                                                 QWidget *parent) -> ProductEditorView * {
            // The usual wizard dependencies are kept and only the repository is replaced, so the
            // steps talk to the same fake service as the page.
            EditWizardDeps deps = editWizardDeps();
            deps.repository = repo;
            return new EditProductWizard(state, std::move(callbacks), std::move(deps), parent);
        });
    }
    void TearDown() override
    {
        // The factory captured this fixture, so it is taken out before the fixture goes; a later
        // test would otherwise call into a destroyed object.
        ProductEditorRegistry::setFactory({});
        ProductDetailPageTest::TearDown();
    }
    // An ASSERT in here ends this helper and not the test that called it, so after a failure the
    // test goes on with a page that may not be in edit mode.
    void openStandIn(const QString &id)
    {
        ProductDetailPageDeps deps;
        deps.repository = repo;
        deps.hasPermission = [](const QString &, const QString &) { return true; };
        // The platform's player stays out of tests.
        auto opened = std::make_shared<QList<VideoSource>>();
        deps.video.playback = [opened] { return std::make_unique<DetailPagePlayback>(opened); };
        page = new ProductDetailPage(id, QString(), deps, navigator.get());
        auto pushed = navigator->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), id});
        awaitOutcome(outcome, std::move(pushed));
        host.resize(1366, 768);
        host.show();
        ASSERT_TRUE(waitUntil([&] { return page->bloc().state().status == ProductDetailStatus::loaded; }));
        triggerMenu(QStringLiteral("edit"));
        ASSERT_NE(find<EditProductWizard>(QStringLiteral("editProductWizard")), nullptr);
    }
    // Step 3 of the wizard, with its variant editor.
    VariantManagementSection *openVariants(const QString &id)
    {
        // The step is then set through the bloc, without walking through the steps before it, so
        // their checks do not run. A null return means that the editor did not appear, and callers
        // assert on it.
        openStandIn(id);
        page->bloc().add(ProductDetailStepChanged{3});
        VariantManagementSection *section = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (section = find<VariantManagementSection>(QStringLiteral("editVariantEditor"))) != nullptr; }));
        return section;
    }
    // Real key presses make the field emit textEdited, which setText does not do. Selecting the
    // old name first means that the typed one replaces it instead of being added to it.
    void typeName(const QString &name)
    {
        QLineEdit *edit = find<edit_wizard::EField>(QStringLiteral("editBasicName"))->editor();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
    }
};

// The stock by warehouse is one row per warehouse with its whole stock, each variant named
// under it with its own, as the stock rows hold them.
TEST_F(ProductDetailStandInTest, StockByWarehouseIsOneRowPerWarehouseWithItsVariantsNamed)
{
    // Opened by hand because openStandIn goes on into the editor, and the stock rows belong to the
    // plain detail view.
    ProductDetailPageDeps deps;
    deps.repository = repo;
    deps.hasPermission = [](const QString &, const QString &) { return true; };
    page = new ProductDetailPage(QStringLiteral("p-tshirt"), QString(), deps, navigator.get());
    awaitOutcome(outcome, navigator->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), QStringLiteral("p-tshirt")}));
    host.resize(1366, 768);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().status == ProductDetailStatus::loaded; }));
    ASSERT_NE(find<QLabel>(QStringLiteral("productWarehouse0")), nullptr);
    EXPECT_TRUE(find<QLabel>(QStringLiteral("productWarehouse0"))->text().contains(QStringLiteral("Main Warehouse")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("productWarehouse1")), nullptr);
    // The row shows the sum of its variants, 30, and the variant with no stock still counts as one
    // of them.
    EXPECT_EQ(find<QLabel>(QStringLiteral("productStockBadge0"))->property("quantity").toLongLong(), 10 + 14 + 6 + 0);
    const QList<ProductVariant> variants = page->bloc().state().product->variants.value_or(QList<ProductVariant>{});
    ASSERT_EQ(variants.size(), 4);
    // The stocks are in the order of the product's variants, so this also checks that each name
    // stands beside its own number. The variant at 0 keeps its row.
    const qint64 stocks[] = {10, 14, 6, 0};
    for (int i = 0; i < 4; ++i) {
        auto *name = find<QLabel>(QStringLiteral("productWarehouseVariant%1").arg(i));
        ASSERT_NE(name, nullptr) << i;
        EXPECT_EQ(name->text(), variants[i].name()) << i;
        EXPECT_FALSE(name->text().isEmpty());
        EXPECT_EQ(find<QLabel>(QStringLiteral("productVariantStockBadge%1").arg(i))->property("quantity").toLongLong(), stocks[i]);
    }
}

TEST_F(ProductDetailStandInTest, ANewNameIsSavedAndThePageClosesWithTheSuccessMessage)
{
    // Fresh Orange Juice: a drink with the seeded brand and category embedded.
    openStandIn(QStringLiteral("660100000000000000000003"));
    // The brand and category are readable as soon as the editor opens, with no further wait,
    // because the product carries their names and not just their ids.
    EXPECT_EQ(find<QLabel>(QStringLiteral("editBasicBrandName"))->text(), QStringLiteral("Bokor Coffee"));
    EXPECT_NE(find<QWidget>(QStringLiteral("editBasicBrandLogo")), nullptr);
    EXPECT_EQ(find<ElidedLabel>(QStringLiteral("primaryCategoryName"))->fullText(), QStringLiteral("Drinks · ភេសជ្ជៈ"));
    typeName(QStringLiteral("Orange Juice 1L"));
    auto *save = find<QPushButton>(QStringLiteral("editSave"));
    // The button exists before it is shown, and a click on a hidden widget is not delivered the
    // way a user's would be, so its visibility is awaited first.
    ASSERT_TRUE(waitUntil([&] { return save->isVisible(); }));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return popped; }));
    EXPECT_EQ(result, QVariant(true));
    EXPECT_EQ(toastTexts(&host).count(QStringLiteral("Product updated successfully")), 1);
    // The path must match the product's own address, and one request is expected: the new name
    // goes out in a single save.
    const QList<FakeRequest> patches = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/660100000000000000000003"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(patches.first().jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("Orange Juice 1L"));
}

// A save that names another brand gets that brand back, so the editor names it rather than the
// brand the product had or the hint to choose one.
TEST_F(ProductDetailStandInTest, TheEditorNamesTheBrandTheLastSaveGave)
{
    const QString juice = QStringLiteral("660100000000000000000003");
    // The brand is changed through the client before the page opens, so the editor meets it as
    // stored data. Only the id is sent; the name has to come back from the service.
    const auto saved = zv::testing::await(client->patch(QStringLiteral("products/") + juice,
                                                        QJsonObject{{QStringLiteral("brand_id"), QStringLiteral("67d000000000000000000004")}}));
    ASSERT_TRUE(saved.success);
    openStandIn(juice);
    EXPECT_EQ(find<QLabel>(QStringLiteral("editBasicBrandName"))->text(), QStringLiteral("Kampot Pepper Co."));
    // The same label shows the hint to choose a brand when there is none, and this property tells
    // a real name from that hint.
    EXPECT_FALSE(find<QLabel>(QStringLiteral("editBasicBrandName"))->property("hint").toBool());
}

TEST_F(ProductDetailStandInTest, DiscardingChangesAsksFirst)
{
    openStandIn(QStringLiteral("660100000000000000000003"));
    typeName(QStringLiteral("Iced Latte"));
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().hasUnsavedChanges; }));
    // On the first step the wizard's back arrow means leaving the edit, so it has to ask. On later
    // steps it goes one step back.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavBack")), Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDiscardKeep")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(page->bloc().state().isEditing);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavBack")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDiscardConfirm")), Qt::LeftButton);
    // Confirming here ends the edit and returns to the detail view. This differs from back on the
    // page itself, where the same answer closes the page.
    ASSERT_TRUE(waitUntil([&] { return !page->bloc().state().isEditing; }));
    EXPECT_FALSE(popped);
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/660100000000000000000003")), 0);
}

TEST_F(ProductDetailStandInTest, VariantRowsKeepTheDetailsIdsAndEnterSendsTheNewPriceWithoutLeavingTheStep)
{
    // Fresh Orange Juice comes in three sizes.
    const QString id = QStringLiteral("660100000000000000000003");
    VariantManagementSection *section = openVariants(id);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->variants().size(), 3);
    for (const VariantEditModel &variant : section->variants()) {
        EXPECT_FALSE(variant.id.value_or(QString()).isEmpty());
        // A stored variant uses the service's id as its local id. Fields are looked up by local
        // id, and the saved price goes to an address built from the service's id, so the two must
        // agree.
        EXPECT_EQ(variant.localId, variant.id.value_or(QString()));
        ASSERT_TRUE(variant.attributes.has_value());
        EXPECT_FALSE(variant.attributes->isEmpty());
        EXPECT_GT(variant.stock, 0);
    }
    const VariantEditModel first = section->variants().first();
    // Stock is held as a floating number and shown as a whole one, rounded and not cut.
    EXPECT_EQ(section->stockField(first.localId)->text(), QString::number(qRound(first.stock)));
    QLineEdit *price = section->priceField(first.localId);
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("2.75"));
    // Return sends this one price at once, without the wizard's own save.
    QTest::keyClick(price, Qt::Key_Return);
    const QString path = QStringLiteral("products/%1/variants/%2").arg(id, *first.id);
    // The count rises when the request reaches the service, which is before the section has dealt
    // with the reply. Waiting for busy() to end as well makes the checks below see the finished
    // state.
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("PATCH"), path) == 1 && !section->busy(); }));
    // Going through QVariant accepts the price whether it was sent as a number or as text.
    EXPECT_EQ(service.requestsTo(QStringLiteral("PATCH"), path).first().jsonObject().value(QStringLiteral("price")).toVariant().toDouble(), 2.75);
    EXPECT_EQ(page->bloc().state().currentEditStep, 3);
    EXPECT_EQ(price->text(), QStringLiteral("2.75"));
}

TEST_F(ProductDetailStandInTest, LeavingTheInventoryStepLetsItsGenerationFinishAndHoldsTheSave)
{
    const QString id = QStringLiteral("660100000000000000000003");
    VariantManagementSection *section = openVariants(id);
    ASSERT_NE(section, nullptr);
    auto *save = find<QPushButton>(QStringLiteral("editSave"));
    // One option with three values makes three variants, each created by its own request. The task
    // is kept so that its end can be seen after the step has been left.
    auto run = section->generateVariants(
        {{{QStringLiteral("Pack"), {QStringLiteral("Single"), QStringLiteral("Six"), QStringLiteral("Twelve")}}}, 2, 4});
    page->bloc().add(ProductDetailStepChanged{4});
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().currentEditStep == 4; }));
    QApplication::processEvents();
    // Save is held while requests are still running, so a product save cannot go out with a
    // variant list that is half made.
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return run.isDone(); }));
    // All three requests were made although the step that started them was left after the start.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("products/%1/variants").arg(id)), 3);
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }));
    // The edit data holds the three new variants beside the three sizes.
    EXPECT_EQ(edit_wizard::editVariantsOf(page->bloc().state().editData.value(QStringLiteral("variants"))).size(), 6);
    page->bloc().add(ProductDetailStepChanged{3});
    VariantManagementSection *again = nullptr;
    // Visibility is part of the wait, as a section that is found might belong to a step that is
    // not on show yet.
    ASSERT_TRUE(waitUntil([&] { return (again = find<VariantManagementSection>(QStringLiteral("editVariantEditor"))) != nullptr
                                       && again->isVisible(); }));
    // The count comes out the same after returning, so the step takes its list from the edit data
    // and not from the product as first loaded.
    EXPECT_EQ(again->variants().size(), 6);
}

TEST_F(ProductDetailStandInTest, EditsOnALaterStepAreNotDroppedByAnyWayOutAndEscStepsBack)
{
    openStandIn(QStringLiteral("660100000000000000000003"));
    // Keys go to the widget with the focus, and Qt reports one only while a window is active, so
    // the host is activated by hand.
    QApplication::setActiveWindow(&host);
    // Waits for the dialog, presses the named button and then waits until the dialog is gone.
    // Without the last wait the next call could find the old dialog and press its button again.
    const auto answer = [&](const char *button) {
        QDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return dialogNamed(QStringLiteral("productDiscardDialog")) == nullptr; }));
    };
    page->bloc().add(ProductDetailStepChanged{4});
    QLineEdit *weight = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto *field = find<edit_wizard::EField>(QStringLiteral("editWeight"));
        // The editor pointer is assigned as the last part of the condition, so it is set only when
        // the field exists and is visible.
        return field && field->isVisible() && (weight = field->editor());
    }));
    weight->setFocus();
    weight->selectAll();
    QTest::keyClicks(weight, QStringLiteral("0.8"));
    ASSERT_TRUE(page->bloc().state().hasUnsavedChanges);

    // A rail entry and a jump home ask; keeping stays on the step with the edit.
    const auto toFirst = [this](const RouteSettings &) { return navigator->depth() == 1; };
    // The navigator asks the page before it removes it. With "keep" the whole move is dropped, so
    // no /orders page may be left on top.
    navigator->pushAndRemoveUntil(QStringLiteral("/orders"), toFirst);
    answer("productDiscardKeep");
    navigator->popUntil([](const RouteSettings &r) { return r.name == u"/"; });
    answer("productDiscardKeep");
    EXPECT_EQ(navigator->currentPage(), page.data());
    EXPECT_EQ(page->bloc().state().currentEditStep, 4);
    // The value is read from the edit data, not from the field, so this holds for what a save
    // would send.
    EXPECT_EQ(page->bloc().state().editData.value(QStringLiteral("weight")).toDouble(), 0.8);

    // Esc steps back as the back arrow does; on the first step it asks before the edits go.
    QApplication::setActiveWindow(&host);
    // From step 4, four presses lead through 3, 2 and 1 to 0. The focus may be lost as steps
    // change, so the key goes to the page when no widget has it.
    for (int step = 3; step >= 0; --step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.data(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return page->bloc().state().currentEditStep == step; })) << step;
    }
    // Going back between steps loses nothing, so no question has been asked so far; the next press
    // would leave the edit and does ask.
    EXPECT_EQ(dialogNamed(QStringLiteral("productDiscardDialog")), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.data(), Qt::Key_Escape);
    answer("productDiscardKeep");
    EXPECT_TRUE(page->bloc().state().isEditing);

    // Discarding in answer to the rail makes the rail's move, and nothing is saved.
    navigator->pushAndRemoveUntil(QStringLiteral("/orders"), toFirst);
    answer("productDiscardConfirm");
    // The navigator resumes the move it had put on hold, which ends the waiting push and leaves
    // /orders on top.
    ASSERT_TRUE(waitUntil([&] { return popped; }));
    EXPECT_EQ(navigator->currentRoute().name, QStringLiteral("/orders"));
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/660100000000000000000003")), 0);
}

TEST_F(ProductDetailStandInTest, ARefusedSaveIsShownAgainAtEachPress)
{
    openStandIn(QStringLiteral("660100000000000000000003"));
    page->bloc().add(ProductDetailStepChanged{2});
    QLineEdit *selling = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto *field = find<edit_wizard::EField>(QStringLiteral("editSellingPrice"));
        return field && field->isVisible() && (selling = field->editor());
    }));
    selling->setFocus();
    selling->selectAll();
    // A negative price can be typed; it is refused when saving, not filtered out at the keyboard.
    QTest::keyClicks(selling, QStringLiteral("-1"));
    auto *save = find<QPushButton>(QStringLiteral("editSave"));
    ASSERT_TRUE(waitUntil([&] { return save->isVisible() && save->isEnabled(); }));
    const QString refusal = t("product.edit.pricing.price_negative");
    // The recorder is set up before the first press and adds up the toasts, so a repeated message
    // counts as a second one.
    ToastRecorder toasts(page);
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(save, Qt::LeftButton);
        // The count must equal the number of presses: it fails if the second refusal is swallowed
        // as unchanged, and equally if one press shows the message twice.
        ASSERT_TRUE(waitUntil([&] { return toasts.texts().count(refusal) == press; })) << press;
    }
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/660100000000000000000003")), 0);
}

TEST_F(ProductDetailStandInTest, ANumberOrLinkThatCannotBeMeantStaysAsTypedAndRefusesTheSave)
{
    struct Case {
        int step;
        const char *field;
        const char *typed;
        const char *fieldMessage;
        const char *toastKey;
    };
    // The three measures cover a value below zero, one that is no number and one above 100000. The
    // link has an empty field message, which stands for "same text as the toast".
    const Case cases[] = {
        {4, "editWeight", "-0.6", "Enter 0 or more", "product.edit.shipping.measure_refused"},
        {4, "editWeight", "abc", "Enter a number, digits only", "product.edit.shipping.measure_refused"},
        {4, "editLength", "999999", "Enter 100000 or less", "product.edit.shipping.measure_refused"},
        {1, "editMediaUrl", "not a link", "", "shared_widgets.video_tile.invalid_url"},
    };
    openStandIn(QStringLiteral("660100000000000000000003"));
    ToastRecorder toasts(page);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // One page serves all four cases, so each jumps to its step and must leave its field
        // mended, or the next save would be refused for the wrong reason.
        page->bloc().add(ProductDetailStepChanged{c.step});
        QLineEdit *edit = nullptr;
        edit_wizard::EField *field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            field = find<edit_wizard::EField>(QString::fromLatin1(c.field));
            return field && field->isVisible() && (edit = field->editor());
        }));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // The text stays exactly as typed, so the user can see and correct it rather than find it
        // emptied or changed.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        const QString own = *c.fieldMessage ? QString::fromLatin1(c.fieldMessage) : t(QString::fromLatin1(c.toastKey));
        EXPECT_EQ(field->message(), own);
        auto *save = find<QPushButton>(QStringLiteral("editSave"));
        ASSERT_TRUE(waitUntil([&] { return save->isVisible() && save->isEnabled(); }));
        // The recorder runs over all cases, and the first three share one toast, so the count is
        // compared with its value before the press: by the third case it goes from 2 to 3.
        const qsizetype before = toasts.texts().count(t(QString::fromLatin1(c.toastKey)));
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return toasts.texts().count(t(QString::fromLatin1(c.toastKey))) == before + 1; }));
        // The step with the wrong field stays open, so the message and the field can be seen
        // together.
        EXPECT_EQ(page->bloc().state().currentEditStep, c.step);
        EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/660100000000000000000003")), 0);
        // Mended, the field no longer holds the save back.
        edit->selectAll();
        // A measure is replaced by a plain 1. For the link nothing is typed, as an empty string
        // gives no key presses; the lines below empty that field.
        QTest::keyClicks(edit, QString::fromLatin1(c.step == 1 ? "" : "1"));
        if (c.step == 1) {
            edit->clear();
            // clear() changes the text without emitting textEdited, so the signal is sent by hand;
            // otherwise the wizard would go on holding the bad link.
            Q_EMIT edit->textEdited(QString());
        }
    }
}

TEST_F(ProductDetailStandInTest, ABlankNameStopsNextAndSaveWithTheRequiredMessage)
{
    openStandIn(QStringLiteral("660100000000000000000003"));
    // Spaces differ from the stored name, so they count as an unsaved change, yet they must be
    // treated as no name at all.
    typeName(QStringLiteral("   "));
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().hasUnsavedChanges; }));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavNext")), Qt::LeftButton);
    QApplication::processEvents();
    // Next is refused on the spot: the step stays at 0 and the field says why.
    EXPECT_EQ(page->bloc().state().currentEditStep, 0);
    EXPECT_EQ(find<edit_wizard::EField>(QStringLiteral("editBasicName"))->message(), t("common.required"));

    // Jumping through the bloc goes around the check that Next makes, which is how a blank name
    // can reach step 6. There the same button saves, so the save needs a check of its own.
    page->bloc().add(ProductDetailStepChanged{6});
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().currentEditStep == 6; }));
    ToastRecorder toasts(page);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavNext")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().contains(t("product.create.validation.name_required")); }));
    // The refused save leads back to the step that holds the name, where the error can be put
    // right.
    EXPECT_EQ(page->bloc().state().currentEditStep, 0);
    EXPECT_FALSE(toasts.texts().contains(QStringLiteral("Product updated successfully")));
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/660100000000000000000003")), 0);
    ASSERT_TRUE(waitUntil([&] {
        // The field is looked up anew in each round, since the step may be built again on the way
        // back from step 6.
        auto *name = find<edit_wizard::EField>(QStringLiteral("editBasicName"));
        return name && name->isVisible() && name->message() == t("common.required");
    }));

    // A name typed again clears the refusal and goes on.
    typeName(QStringLiteral("Orange Juice 1L"));
    // The same button that was refused above now moves on, so the error state does not outlast its
    // cause.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavNext")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().currentEditStep == 1; }));
}

TEST_F(ProductDetailStandInTest, ARefusalInsideTheWizardIsNotShownAgainOnTheDetailItClosesTo)
{
    openStandIn(QStringLiteral("660100000000000000000003"));
    typeName(QStringLiteral("   "));
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().hasUnsavedChanges; }));
    // Same path as the blank name test: the jump skips the check on Next, and the refusal comes
    // from the save on step 6.
    page->bloc().add(ProductDetailStepChanged{6});
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().currentEditStep == 6; }));
    ToastRecorder toasts(page);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavNext")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().contains(t("product.create.validation.name_required")); }));
    // The number shown so far is the yardstick; after the edit is discarded it must not have
    // grown.
    const qsizetype shown = toasts.texts().count(t("product.create.validation.name_required"));

    // The refusal has brought the wizard back to its first step, so this press asks about
    // discarding instead of stepping back.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavBack")), Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDiscardConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->bloc().state().isEditing; }));
    QCoreApplication::processEvents(); // the page reads the discarded state it was handed
    EXPECT_EQ(toasts.texts().count(t("product.create.validation.name_required")), shown);
}

TEST_F(ProductDetailStandInTest, AVariantPriceSentAtOnceSaysSavedAndDiscardNamesWhatItKeepsThenRereads)
{
    const QString id = QStringLiteral("660100000000000000000003");
    VariantManagementSection *section = openVariants(id);
    ASSERT_NE(section, nullptr);
    // The recorder comes before the edit, because the message about the saved price may be gone by
    // the time the test looks.
    ToastRecorder toasts(page);
    const VariantEditModel first = section->variants().first();
    QLineEdit *price = section->priceField(first.localId);
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("2.75"));
    QTest::keyClick(price, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().contains(t("product.edit.variants.saved_now")); }));
    // Taken after the price is stored and before the discard, so a higher count later can only
    // come from reading the product again.
    const qsizetype reads = service.countOf(QStringLiteral("GET"), QStringLiteral("products/detail"));

    page->bloc().add(ProductDetailStepChanged{0});
    typeName(QStringLiteral("Not kept"));
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().hasUnsavedChanges; }));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavBack")), Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(QStringLiteral("productDiscardDialog"))) != nullptr; }));
    // The variant price has already been sent and a discard cannot take it back, so the dialog has
    // a line naming what stays.
    auto *kept = dialog->findChild<QLabel *>(QStringLiteral("productDiscardKept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->text(), t("product.detail.discard.kept", {{"kept", t("product.detail.discard.kept_variants")}}));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productDiscardConfirm")), Qt::LeftButton);
    // The product is read again: the detail shows the price the service holds, not the old one.
    ASSERT_TRUE(waitUntil([&] {
        // A higher count alone means just that the request arrived. The loaded status and the end
        // of editing show that the answer has been taken in.
        return service.countOf(QStringLiteral("GET"), QStringLiteral("products/detail")) > reads &&
               page->bloc().state().status == ProductDetailStatus::loaded && !page->bloc().state().isEditing;
    }));
    const auto variants = page->bloc().state().product->variants.value_or(QList<ProductVariant>());
    // Found by id and not by position, so the check does not depend on the order in which the
    // service lists the variants.
    const auto shown = std::find_if(variants.cbegin(), variants.cend(),
                                    [&](const ProductVariant &v) { return v.id == first.id.value_or(QString()); });
    ASSERT_NE(shown, variants.cend());
    EXPECT_DOUBLE_EQ(shown->price, 2.75);
    EXPECT_NE(page->bloc().state().product->name, QStringLiteral("Not kept"));
    // The price went to the variant's own address. The product's address must stay unused, as the
    // typed name was thrown away.
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/") + id), 0);

    // Leaving now tells the list to read again.
    EXPECT_FALSE(navigator->backAllowed(page));
    ASSERT_TRUE(waitUntil([&] { return popped; }));
    EXPECT_EQ(result, QVariant(true));
}

TEST_F(ProductDetailPageTest, TwoPicturesMarkedCoverShowOneCover)
{
    QJsonObject product = pageProductJson();
    QJsonArray images = product.value(QStringLiteral("images")).toArray();
    // The first two of three pictures are marked. An element taken from a QJsonArray is a copy, so
    // it is changed and stored back, and below the array goes back into the product likewise.
    for (qsizetype i = 0; i < images.size(); ++i) {
        QJsonObject image = images[i].toObject();
        image.insert(QStringLiteral("is_cover"), i < 2);
        images[i] = image;
    }
    product.insert(QStringLiteral("images"), images);
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(product));
    open(1366);
    EXPECT_EQ(page->findChildren<QLabel *>(QStringLiteral("productMediaCover")).size(), 1);
    // The first marked picture wins, and the second mark is ignored rather than shown as another
    // badge.
    EXPECT_NE(find<QWidget>(QStringLiteral("productMediaThumb0"))->findChild<QLabel *>(QStringLiteral("productMediaCover")), nullptr);
}

// The list shows the cover; the detail opens on it too, the hero tag with it.
TEST_F(ProductDetailPageTest, TheHeroOpensOnTheCoverPicture)
{
    QJsonObject product = pageProductJson();
    QJsonArray images = product.value(QStringLiteral("images")).toArray();
    // The last picture is the cover, so a page that simply opened on the first one would fail.
    QJsonObject third = images[2].toObject();
    third.insert(QStringLiteral("is_cover"), true);
    images[2] = third;
    product.insert(QStringLiteral("images"), images);
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(product));
    open(1366);
    auto *pager = find<QStackedWidget>(QStringLiteral("productHeaderPageView"));
    ASSERT_NE(pager, nullptr);
    // The pictures keep their order and the pager starts at index 2; the cover is not moved to the
    // front.
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(pager->widget(2)->property("heroTag").toString(), QStringLiteral("product_image_") + pageProductId);
    // The tag has moved along with the cover and was not copied, so one picture alone matches the
    // one in the list.
    EXPECT_FALSE(pager->widget(0)->property("heroTag").isValid());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("productHeaderDot2"))->property("current").toBool());
}

} // namespace
} // namespace zv::testing

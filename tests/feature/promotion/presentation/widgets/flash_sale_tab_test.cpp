/*
 * Exercises the flash sale screens at three levels: formatting and sizing helpers called directly,
 * single widgets built by hand, and the whole tab driven through its cubit. The shared page
 * fixture supplies the clock, a scripted repository, the host window and the navigator. In the tab
 * tests a click goes from a card through a dialog or page to the repository, whose `calls` log
 * records what was asked, and the answer comes back as a toast or a changed view. That return path
 * is asynchronous, so handlers are set before the load, and results are waited for rather than
 * read at once.
 */
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"
#include "feature/promotion/presentation/widgets/flash_sale_card.h"
#include "feature/promotion/presentation/widgets/flash_sale_forms.h"
#include "feature/promotion/presentation/widgets/flash_sale_sheets.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "../../promotion_page_fixture.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "support/confirm_answer.h"
#include "shared/widgets/elided_label.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

// Adds sales placed relative to the fixture's clock, and that same clock is passed to the code
// under test, so the expected texts do not depend on when the tests run.
class FlashSaleFormatTest : public testing::PromotionPageFixture {
protected:
    // Both offsets are seconds from `now`, negative for the past: (-60, 7200) is a sale that began
    // a minute ago and has two hours left.
    FlashSale sale(FlashSaleStatus status, qint64 startSecs, qint64 endSecs)
    {
        FlashSale s = testing::flashSaleNamed(QStringLiteral("f"), status);
        s.startAt = now.addSecs(startSecs);
        s.endAt = now.addSecs(endSecs);
        return s;
    }
};

TEST_F(FlashSaleFormatTest, NamesDurationsAndProgress)
{
    // Sixteen characters are still kept whole. The seventeenth triggers the cut to the first 8, an
    // ellipsis and the last 6, which here drops I, J and K.
    EXPECT_EQ(flashSaleTruncateId(QStringLiteral("ABCDEFGHIJKLMNOP")), u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(flashSaleTruncateId(QStringLiteral("ABCDEFGHIJKLMNOPQ")), QStringLiteral("ABCDEFGH\u2026LMNOPQ"));
    EXPECT_EQ(flashSaleTruncateId(QString()), u"");
    // Two units are shown at a time. 3599 seconds is the last value with seconds in it; from 3600
    // on they give way to hours and minutes, and 25 hours turns into a day and an hour.
    EXPECT_EQ(flashSaleDuration(59 * 60 + 59), u"59m 59s");
    EXPECT_EQ(flashSaleDuration(3600), u"1h 0m");
    EXPECT_EQ(flashSaleDuration(25 * 3600), u"1d 1h");
    EXPECT_EQ(flashSaleDuration(42), u"0m 42s");

    const QColor red(0xFFE53935), orange(0xFFFB8C00), green(0xFF43A047);
    const struct {
        qint64 sold, limit;
        int percent;
        QColor colour;
    } cases[] = {{3999, 10000, 40, green}, {2, 5, 40, orange}, {3, 4, 75, red}, {0, 0, 0, green}, {12, 10, 100, red}, {5, 0, 0, green}};
    for (const auto &c : cases) {
        const FlashSaleProgress p = flashSaleProgress(c.sold, c.limit);
        EXPECT_EQ(p.percent, c.percent) << c.sold << "/" << c.limit;
        EXPECT_EQ(p.colour, c.colour) << c.sold << "/" << c.limit;
    }
    EXPECT_DOUBLE_EQ(flashSaleProgress(12, 10).fraction, 1.0);
}

TEST_F(FlashSaleFormatTest, TimeLinesByStatusAndClock)
{
    // One second under an hour left is the urgent case, red and highlighted. Exactly 3600 seconds,
    // tested next, already takes the calm green, so the hour itself is outside the urgent range.
    FlashSaleTimeLine line = flashSaleTimeLine(sale(FlashSaleStatus::active, -60, 59 * 60 + 59), now);
    EXPECT_EQ(line.text, t("promotion.flash_sale.card.time.ends_in", {{"duration", QStringLiteral("59m 59s")}}));
    EXPECT_EQ(line.colour, QColor(0xFFE53935));
    EXPECT_TRUE(line.highlight);
    line = flashSaleTimeLine(sale(FlashSaleStatus::active, -60, 3600), now);
    EXPECT_EQ(line.colour, QColor(0xFF388E3C));
    // The clock wins over the stored status: a sale still marked active but one second past its
    // end reads as ended.
    line = flashSaleTimeLine(sale(FlashSaleStatus::active, -7200, -1), now);
    EXPECT_EQ(line.text, t("promotion.flash_sale.card.time.ended"));
    line = flashSaleTimeLine(sale(FlashSaleStatus::scheduled, 25 * 3600, 30 * 3600), now);
    EXPECT_EQ(line.text, t("promotion.flash_sale.card.time.starts_in", {{"duration", QStringLiteral("1d 1h")}}));
    // The offsets given here are replaced by fixed dates so that the expected date range can be
    // written out literally. An invalid colour is how the line tells its caller to use the default
    // muted ink.
    FlashSale late = sale(FlashSaleStatus::scheduled, 0, 7200);
    late.startAt = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
    late.endAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
    EXPECT_EQ(flashSaleTimeLine(late, now).text, QStringLiteral("01 May 2026, 10:00 \u2192 01 May 2026, 12:00"));
    EXPECT_FALSE(flashSaleTimeLine(late, now).colour.isValid()) << "the muted colour";
}

TEST_F(FlashSaleFormatTest, GridColumnsByWindow)
{
    // The helper takes two widths, the room for the grid and the window's own, and each row gives
    // both before the expected count. The narrow rows pin the step from one column to two: 476 in
    // a window of 500 gives one, 676 in 700 gives two.
    const struct {
        int available, window, columns;
    } cases[] = {{1200, 1366, 2}, {1800, 1900, 3}, {4000, 4100, 6}, {896, 920, 2}, {676, 700, 2}, {476, 500, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(flashSaleGridColumns(c.available, c.window), c.columns) << c.available << " in " << c.window;
}

TEST_F(FlashSaleFormatTest, TheCardShowsItsStatusAndOnlyTheGivenActions)
{
    FlashSaleCard card;
    FlashSale s = sale(FlashSaleStatus::active, -60, 7200);
    s.salePrice = 9.99;
    s.originalPrice = 12.5;
    s.discountPercentage = 20;
    s.quantitySold = 3;
    s.quantityLimit = 4;
    s.boostedUntil = now.addSecs(-60);
    // Just the second callback is filled. Status decides which buttons appear and the callbacks
    // decide which of them work, so on this active sale Stop is enabled, Analytics is disabled and
    // Edit is hidden.
    card.setSale(s, FlashSaleCardActions{{}, [] {}, {}, {}, {}}, now);
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSalePrice"))->text(), u"$9.99");
    // The ink is read from a property, so the colour can be checked without painting the card.
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSalePrice"))->property("ink").value<QColor>(), QColor(0xFF388E3C));
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSaleDiscount"))->text(), u"-20%");
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSalePercent"))->text(), u"75%");
    // `isHidden()` is used because this card is never shown: `isVisible()` would be false for
    // every child and prove nothing about the badge.
    EXPECT_TRUE(card.findChild<QWidget *>(QStringLiteral("flashSaleBoostBadge"))->isHidden()) << "a boost that ended";
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->isEnabled());
    EXPECT_FALSE(card.findChild<QPushButton *>(QStringLiteral("flashSaleAnalytics"))->isEnabled());
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("flashSaleEdit"))->isHidden());
    // The same card is given a second sale, so `setSale` must undo what the first one left: the
    // badge comes back, Stop goes and Delete appears. Delete is there even with no callbacks at
    // all.
    s.boostedUntil = now.addDays(1);
    s.status = FlashSaleStatus::scheduled;
    card.setSale(s, {}, now);
    EXPECT_FALSE(card.findChild<QWidget *>(QStringLiteral("flashSaleBoostBadge"))->isHidden());
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->isHidden());
    EXPECT_FALSE(card.findChild<QPushButton *>(QStringLiteral("flashSaleDelete"))->isHidden());
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("flashSaleCardHeader"))->property("from").value<QColor>(), QColor(0xFF2563EB));
}

// The product line keeps its rule (8, "…", 6) in characters as read, so a Khmer name is never
// split inside a cluster, and a line the header cannot hold ends in an ellipsis.
TEST_F(FlashSaleFormatTest, TheCardShortensAKhmerNameWithoutBreakingIt)
{
    FlashSaleCard card;
    FlashSale s = sale(FlashSaleStatus::active, -60, 7200);
    s.productName = QStringLiteral("ប្រហុកខ្មែរ Prahok Jar 1kg");
    card.setSale(s, {}, now);
    auto *line = card.findChild<ElidedLabel *>(QStringLiteral("flashSaleProduct"));
    ASSERT_NE(line, nullptr);
    // Counted as read, the first eight are five Khmer clusters, the space, P and r; the last six
    // are "ar 1kg". Counting UTF-16 units instead would end the first part right after the
    // subscript sign inside the second Khmer word and break its cluster.
    EXPECT_EQ(line->fullText(), QStringLiteral("ប្រហុកខ្មែរ Pr\u2026ar 1kg"));
    EXPECT_EQ(line->toolTip(), s.productName);
    // Qt sends a resize event at once to a visible widget but holds it back for a hidden one, so
    // the card is shown before the label is made narrower.
    card.show();
    // Less room than the line needs, as beside both badges on a narrow card.
    line->resize(line->fontMetrics().horizontalAdvance(line->fullText()) / 2, line->height());
    // Makes sure the line really was shortened; otherwise the ellipsis check below would be
    // judging the full text.
    ASSERT_NE(line->text(), line->fullText());
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << line->text().toStdString();
    EXPECT_EQ(line->toolTip(), s.productName) << "the whole name, not the shortened line";
}

// Looks through the application's top-level windows, since a QDialog is a window of its own even
// when it has a parent. Hidden dialogs are skipped, so one that is closed but not yet deleted
// counts as gone. The null result lets tests poll for a dialog to appear and also assert that it
// has left.
QDialog *flashSaleTopDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
            return d;
    return nullptr;
}

// Holds the tab together with the cubit behind it, so a test can load or push states through the
// cubit and then look at the widgets.
class FlashSaleTabTest : public testing::PromotionPageFixture {
protected:
    // Must run before `select` or any use of `tab` or `cubit`, which are null until then. It signs
    // in with or without the flash_sale/manage pair and then builds the tab, but it does not load:
    // tests call `loadFlashSales()` themselves once the repository's answers are set.
    FlashSaleTab *open(bool manage = true)
    {
        if (manage)
            signIn({{QStringLiteral("flash_sale"), QStringLiteral("manage")}});
        else
            signIn({});
        cubit = std::make_shared<FlashSaleCubit>(repo);
        return tab = push(new FlashSaleTab(cubit, services()));
    }
    // Index 0 is the scheduled sales, 1 the active ones, 2 the ended and cancelled ones.
    void select(int index) { tab->findChild<QTabBar *>(QStringLiteral("flashSaleTabs"))->setCurrentIndex(index); }
    // Five sales covering four statuses, which split over the tabs as 1, 2 and 2. The order
    // matters: the item at index 1 is the first active sale and so the first card of the second
    // tab.
    QList<FlashSale> sales()
    {
        QList<FlashSale> out;
        const FlashSaleStatus statuses[] = {FlashSaleStatus::scheduled, FlashSaleStatus::active, FlashSaleStatus::active,
                                            FlashSaleStatus::ended, FlashSaleStatus::cancelled};
        for (int i = 0; i < 5; ++i) {
            FlashSale s = testing::flashSaleNamed(QStringLiteral("f%1").arg(i), statuses[i]);
            s.productName = QStringLiteral("កាហ្វេ · Iced Coffee");
            // The third sale is active but ended a minute ago, to show that the tabs sort by
            // status and not by the clock.
            s.endAt = now.addSecs(i == 2 ? -60 : 7200);
            s.startAt = now.addSecs(-3600);
            out.append(s);
        }
        return out;
    }

    std::shared_ptr<FlashSaleCubit> cubit;
    FlashSaleTab *tab = nullptr;
};

TEST_F(FlashSaleTabTest, TabsSplitByStatusAndStopOnlyOnConfirm)
{
    // The page number is ignored, so every request gets the same five sales.
    repo->onFlashSales = [this](int) { return sales(); };
    open();
    testing::ToastRecorder toasts(tab);
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    // The load being finished does not mean the cards are built, so the count is polled. One card
    // is the scheduled sale on the first tab.
    ASSERT_TRUE(testing::waitUntil([&] { return tab->cardsView()->cards().size() == 1; }));
    select(1);
    EXPECT_EQ(tab->cardsView()->cards().size(), 2) << "an active sale past its end stays under Active";
    select(2);
    EXPECT_EQ(tab->cardsView()->cards().size(), 2) << "cancelled under Ended";

    select(1);
    // Stopping asks through the one confirmation; Return is Cancel and sends nothing.
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->click();
    // The confirmation is turned down in two ways, first with the flag set and then with the
    // default, because neither may reach the repository. The card is looked up again for each
    // click instead of being kept across confirmations.
    ASSERT_TRUE(testing::declineConfirmation(testing::waitForConfirmation(), true));
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->click();
    ASSERT_TRUE(testing::declineConfirmation(testing::waitForConfirmation()));
    // Lets queued events run first, so that a stop call still on its way would be counted by the
    // check that follows.
    QApplication::processEvents();
    EXPECT_EQ(repo->calls.filter(u"stop").size(), 0);
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->click();
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("promotion.flash_sale.snackbar.stopped")); }));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->shownView() == u"list"; }));
}

TEST_F(FlashSaleTabTest, WithoutThePairCardsGiveNoWrites)
{
    repo->onFlashSales = [this](int) { return sales(); };
    open(false);
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    select(1);
    ASSERT_TRUE(testing::waitUntil([&] { return !tab->cardsView()->cards().isEmpty(); }));
    // A user without the pair still finds the Stop button on the card, but disabled, so no click
    // can start a write.
    EXPECT_FALSE(tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->isEnabled());
}

TEST_F(FlashSaleTabTest, NoSalesShowTheEmptyViewAndTheRetryAsksPageOne)
{
    // No answer is scripted for the list here, and the repository's default leaves it empty. An
    // empty list still counts as the "list" view, with the empty view placed inside it.
    open();
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->shownView() == u"list"; }));
    EXPECT_TRUE(tab->cardsView()->emptyView()->isVisible());

    // Pushing the state straight into the cubit reaches the error view without a failing request.
    // The tab reacts within the call, so the next check needs no wait.
    cubit->emit(flash_sale_state::Error{QStringLiteral("The list is out of reach")});
    ASSERT_EQ(tab->shownView(), u"error");
    QPushButton *retry = nullptr;
    // The button is found by its translated text, and `findChildren` also returns hidden widgets,
    // so the visibility test picks the one on the current view.
    for (QPushButton *b : tab->findChildren<QPushButton *>())
        if (b->text() == t("common.retry") && b->isVisible())
            retry = b;
    ASSERT_TRUE(retry);
    // Drops the entries of the first load, so the first call seen afterwards is the one the retry
    // made.
    repo->calls.clear();
    retry->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->calls.isEmpty(); }));
    EXPECT_EQ(repo->calls.first(), u"getFlashSales 1");
}

TEST_F(FlashSaleTabTest, CardsOpenTheWizardTheBoostAndTheFigures)
{
    repo->onFlashSales = [this](int) { return sales(); };
    open();
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->cardsView()->cards().size() == 1; }));
    FlashSaleCard *scheduled = tab->cardsView()->cards().first();
    EXPECT_FALSE(scheduled->findChild<QPushButton *>(QStringLiteral("flashSaleAnalytics"))->isVisible());
    scheduled->findChild<QPushButton *>(QStringLiteral("flashSaleEdit"))->click();
    FlashSaleWizardPage *wizard = nullptr;
    // The lambda assigns `wizard` while it polls, so the pointer is set once the wait succeeds.
    // The dialog waits below work the same way.
    ASSERT_TRUE(testing::waitUntil([&] { return (wizard = host.findChild<FlashSaleWizardPage *>()) != nullptr; }));
    EXPECT_TRUE(wizard->isEditMode());
    navigator->pop();
    // Gives the navigator time to finish leaving the wizard before the tab behind it is used
    // again.
    testing::spinFor(50);

    select(1);
    FlashSaleCard *active = tab->cardsView()->cards().first();
    for (const char *name : {"flashSaleStop", "flashSaleBoost", "flashSaleAnalytics"})
        EXPECT_TRUE(active->findChild<QPushButton *>(QLatin1String(name))->isEnabled()) << name;

    // Boost: a dialog from 950 wide, a sheet below.
    host.resize(950, 768);
    // The two widths sit on either side of the switch: 950 gives the dialog, held to at most 720
    // wide, and 949 gives the bottom sheet. They differ in object name, which is how the test
    // tells them apart.
    active->findChild<QPushButton *>(QStringLiteral("flashSaleBoost"))->click();
    QDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = flashSaleTopDialog(QStringLiteral("flashSaleBoostDialog"))); }));
    EXPECT_LE(dialog->width(), 720);
    dialog->reject();
    testing::spinFor(50);
    host.resize(949, 768);
    active->findChild<QPushButton *>(QStringLiteral("flashSaleBoost"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = flashSaleTopDialog(QStringLiteral("flashSaleBoostBottomSheet"))); }));
    testing::ToastRecorder toasts(tab);
    dialog->findChild<QPushButton *>(QStringLiteral("flashSaleBoostSubmit"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("promotion.flash_sale.snackbar.boosted")); }));
    // The active sale ends in two hours, so its boost is held to one day (a boost inside its sale).
    EXPECT_EQ(repo->calls.filter(u"boostFlashSale").value(0), QStringLiteral("boostFlashSale %1 1 100").arg(sales().at(1).id));
    EXPECT_FALSE(flashSaleTopDialog(QStringLiteral("flashSaleBoostBottomSheet"))) << "the submit closes the sheet";

    // Figures: one request per opening.
    ASSERT_TRUE(testing::waitUntil([&] { return tab->shownView() == u"list"; }));
    select(2);
    repo->calls.clear();
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleAnalytics"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = flashSaleTopDialog(QStringLiteral("flashSaleAnalyticsBottomSheet"))); }));
    auto *loader = dialog->findChild<FlashSaleAnalyticsLoaderSheet *>();
    ASSERT_TRUE(testing::waitUntil([&] { return loader->shownView() == u"figures"; }));
    // Resizes both the host and the open sheet, since a new layout must not ask for the figures
    // again. The count below therefore has to stay at one.
    host.resize(1200, 800);
    dialog->resize(dialog->width(), dialog->height() - 40);
    testing::spinFor(50);
    EXPECT_EQ(repo->calls.filter(u"getFlashSaleAnalytics").size(), 1);
    dialog->findChild<QToolButton *>(QStringLiteral("flashSaleAnalyticsClose"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !flashSaleTopDialog(QStringLiteral("flashSaleAnalyticsBottomSheet")); }));
}

// A save refused in the wizard is told once, by the wizard, and the list behind it keeps its rows.
TEST_F(FlashSaleTabTest, ARefusedSaveIsToldOnceAndTheListBehindKeepsItsRows)
{
    FlashSale scheduled = testing::flashSaleNamed(QStringLiteral("fs-9"), FlashSaleStatus::scheduled);
    scheduled.productId = QStringLiteral("p-iced-coffee");
    scheduled.salePrice = 10;
    scheduled.quantityLimit = 40;
    scheduled.startAt = now.addDays(1);
    scheduled.endAt = now.addDays(2);
    Product coffee;
    coffee.id = scheduled.productId;
    coffee.name = QStringLiteral("Iced Coffee");
    coffee.sku = QStringLiteral("ICED-COFFEE");
    // The edited sale holds just a product id, so the product is put in the fixture's catalogue
    // for the wizard's picker to find.
    products->products = {coffee};
    // Page one has the sale and later pages are empty, so asking for more cannot add a second row
    // and upset the final count of one.
    repo->onFlashSales = [scheduled](int page) { return page == 1 ? QList<FlashSale>{scheduled} : QList<FlashSale>(); };
    open();
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->cardsView()->cards().size() == 1; }));
    testing::ToastRecorder toasts(tab);
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleEdit"))->click();
    FlashSaleWizardPage *wizard = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (wizard = host.findChild<FlashSaleWizardPage *>()) && wizard->isVisible(); }));
    auto *picker = wizard->findChild<ProductPickerWidget *>(QStringLiteral("flashSaleProductPicker"));
    // The picker fills in its product after the wizard opens. Pressing Next before that would test
    // a wizard without a product instead of a refused save.
    ASSERT_TRUE(testing::waitUntil([&] { return picker->selectedProduct().has_value(); }));
    // Set after the list and the product have loaded, so that the refusal meets the save and not
    // the preparation.
    repo->refusal = QStringLiteral("The product is already on sale");
    auto *next = wizard->findChild<QPushButton *>(QStringLiteral("flashSaleWizardNext"));
    // Two presses take the already filled wizard through to its save.
    next->click();
    next->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(repo->refusal); }));
    // Leaves time for a second toast to turn up; counting right after the first would miss a
    // duplicate.
    testing::spinFor(50);
    EXPECT_EQ(toasts.texts().count(repo->refusal), 1);
    // Checked while the wizard is still on top and again after the pop, since the refusal must not
    // have switched the tab to its error view in either moment.
    EXPECT_EQ(tab->shownView(), u"list");
    navigator->pop();
    ASSERT_TRUE(testing::waitUntil([&] { return tab->isVisible(); }));
    EXPECT_EQ(tab->shownView(), u"list");
    EXPECT_EQ(tab->cardsView()->cards().size(), 1);
}

TEST_F(FlashSaleTabTest, WithoutThePairOnlyTheFiguresStay)
{
    repo->onFlashSales = [this](int) { return sales(); };
    open(false);
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->cardsView()->cards().size() == 1; }));
    // Edit, and Boost below, are disabled without the pair, while the figures stay open because
    // they only read.
    EXPECT_FALSE(tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleEdit"))->isEnabled());
    select(1);
    FlashSaleCard *active = tab->cardsView()->cards().first();
    EXPECT_FALSE(active->findChild<QPushButton *>(QStringLiteral("flashSaleBoost"))->isEnabled());
    EXPECT_TRUE(active->findChild<QPushButton *>(QStringLiteral("flashSaleAnalytics"))->isEnabled());
}

// Tests the boost sheet on its own, without the tab. A sheet made this way has no sale end set, so
// its days run from 1 to 30 until a test calls `setSaleEnd`.
class FlashSaleBoostTest : public testing::PromotionPageFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the repository and the host used below belong to it.
        // The host is the sheet's parent and so deletes it, and `closed` counts how often the
        // sheet asks to be closed.
        PromotionPageFixture::SetUp();
        cubit = std::make_shared<FlashSaleCubit>(repo);
        sheet = new FlashSaleBoostSheet(cubit, QStringLiteral("fs-1"), true, [this] { ++closed; }, &host);
        sheet->show();
    }
    QLineEdit *field(const char *name) { return sheet->findChild<QLineEdit *>(QLatin1String(name)); }
    QSlider *slider(const char *name) { return sheet->findChild<QSlider *>(QLatin1String(name)); }
    QString submitText() { return sheet->findChild<QPushButton *>(QStringLiteral("flashSaleBoostSubmit"))->text(); }
    // One edit, as a paste makes it.
    void retype(const char *name, const QString &text)
    {
        // Inserting over a full selection replaces the text in a single step, so the sheet meets
        // "45" whole rather than "4" first. An empty text clears the field.
        field(name)->selectAll();
        field(name)->insert(text);
    }

    std::shared_ptr<FlashSaleCubit> cubit;
    FlashSaleBoostSheet *sheet = nullptr;
    int closed = 0;
};

// The field, the slider and what is sent always agree: a number out of range is brought into
// the range in the field too, and an emptied field shows the value it keeps once it is left.
TEST_F(FlashSaleBoostTest, FieldsOutOfRangeAreBroughtIntoItAndTheHeldValuesAreSent)
{
    EXPECT_EQ(sheet->days(), 3);
    EXPECT_EQ(sheet->priority(), 100);
    EXPECT_EQ(submitText(), t("promotion.flash_sale.boost.submit", {{"count", QStringLiteral("3")}, {"suffix", QStringLiteral("s")}}));
    // The last value is larger than a 64-bit integer can hold, so it must end at 30 like the
    // others and not fall to zero or the old value because the conversion fails.
    for (const QString &typed : {QStringLiteral("45"), QStringLiteral("999"), QStringLiteral("99999999999999999999")}) {
        retype("flashSaleBoostDaysField", typed);
        EXPECT_EQ(sheet->days(), 30) << typed.toStdString();
        EXPECT_EQ(slider("flashSaleBoostDaysSlider")->value(), 30);
        EXPECT_EQ(field("flashSaleBoostDaysField")->text(), u"30");
    }
    retype("flashSaleBoostPriorityField", QStringLiteral("0"));
    EXPECT_EQ(sheet->priority(), 1);
    EXPECT_EQ(field("flashSaleBoostPriorityField")->text(), u"1");
    retype("flashSaleBoostPriorityField", QString());
    // While the field is empty the sheet keeps its last priority, 1. The text comes back with
    // `editingFinished`, which is emitted by hand here in place of leaving the field.
    EXPECT_EQ(sheet->priority(), 1);
    Q_EMIT field("flashSaleBoostPriorityField")->editingFinished();
    EXPECT_EQ(field("flashSaleBoostPriorityField")->text(), u"1");
    // A 9 typed next to the 30 would make a three-digit number, so the field has to stay at 30.
    QTest::keyClicks(field("flashSaleBoostDaysField"), QStringLiteral("9"));
    EXPECT_EQ(field("flashSaleBoostDaysField")->text(), u"30") << "a key past the range";
    retype("flashSaleBoostDaysField", QStringLiteral("1"));
    EXPECT_EQ(sheet->days(), 1);
    EXPECT_EQ(slider("flashSaleBoostDaysSlider")->value(), 1);
    // One day takes an empty suffix, where three took "s". The button and the value label both
    // build their text this way.
    EXPECT_EQ(submitText(), t("promotion.flash_sale.boost.submit", {{"count", QStringLiteral("1")}, {"suffix", QString()}}));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("flashSaleBoostDaysValue"))->text(),
              t("promotion.flash_sale.boost.fields.days.value", {{"count", QStringLiteral("1")}, {"suffix", QString()}}));

    slider("flashSaleBoostDaysSlider")->setFocus();
    // End moves a slider to its maximum, which shows the upper limits, 30 days and 1000 priority,
    // and that the field follows the slider as well as the other way round.
    QTest::keyClick(slider("flashSaleBoostDaysSlider"), Qt::Key_End);
    slider("flashSaleBoostPrioritySlider")->setFocus();
    QTest::keyClick(slider("flashSaleBoostPrioritySlider"), Qt::Key_End);
    EXPECT_EQ(sheet->days(), 30);
    EXPECT_EQ(sheet->priority(), 1000);
    EXPECT_EQ(field("flashSaleBoostDaysField")->text(), u"30");
    retype("flashSaleBoostPriorityField", QStringLiteral("250"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("flashSaleBoostSubmit")), Qt::LeftButton);
    // Checked without waiting: the sheet closes with the click itself, while the request is waited
    // for afterwards.
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->calls.filter(u"boostFlashSale").isEmpty(); }));
    EXPECT_EQ(repo->calls.filter(u"boostFlashSale"), QStringList{QStringLiteral("boostFlashSale fs-1 30 250")});
}

// A boost inside its sale: no more days than are left until the sale ends.
TEST(FlashSaleBoostMostDays, WholeDaysLeftInTheSaleBetweenOneAndThirty)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(10, 0));
    struct Case {
        std::optional<QDateTime> end;
        int most;
    };
    // A part of a day counts as a whole one, so four and a half days give 5, the same as exactly
    // five. The result is then held between 1 and 30: a sale that ended two days ago still gives
    // 1, ninety days give 30, and no end at all gives the full 30.
    const QList<Case> cases{{std::nullopt, 30},
                            {now.addSecs(3600), 1},
                            {now.addDays(-2), 1},
                            {now.addDays(4).addSecs(3600 * 12), 5},
                            {now.addDays(5), 5},
                            {now.addDays(90), 30}};
    for (const Case &c : cases)
        EXPECT_EQ(flashSaleBoostMostDays(now, c.end), c.most) << (c.end ? c.end->toString().toStdString() : "none");
}

TEST_F(FlashSaleBoostTest, ABoostCannotRunPastTheEndOfItsSale)
{
    // This local clock hides the fixture's `now` and is handed to `setSaleEnd`, so the days left
    // are fixed by the test.
    const QDateTime now(QDate(2026, 5, 1), QTime(10, 0));
    // Two days and an hour round up to 3. That equals the default, so the held value does not
    // move, but the slider's maximum drops from 30 to 3.
    sheet->setSaleEnd(now, now.addDays(2).addSecs(3600));
    EXPECT_EQ(sheet->mostDays(), 3);
    EXPECT_EQ(slider("flashSaleBoostDaysSlider")->maximum(), 3);
    EXPECT_EQ(sheet->days(), 3);
    retype("flashSaleBoostDaysField", QStringLiteral("20"));
    EXPECT_EQ(sheet->days(), 3);
    // A nearer end must also pull down a value already held: 3 becomes 1 in the sheet and in its
    // field, and 1 is what gets sent.
    sheet->setSaleEnd(now, now.addSecs(3600));
    EXPECT_EQ(sheet->days(), 1) << "a sale ending today takes a boost of one day";
    EXPECT_EQ(field("flashSaleBoostDaysField")->text(), u"1");
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("flashSaleBoostSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->calls.filter(u"boostFlashSale").isEmpty(); }));
    EXPECT_EQ(repo->calls.filter(u"boostFlashSale"), QStringList{QStringLiteral("boostFlashSale fs-1 1 100")});
}

class FlashSaleFiguresTest : public testing::PromotionPageFixture {
protected:
    // A record that sold past its limit, 12 of 10, to test the cap on the bar. The revenue matches
    // it: 12 at 1.80 is 21.60. The boost fields are left unset so that a test can add them one at
    // a time.
    FlashSaleAnalytics figures()
    {
        FlashSaleAnalytics a;
        a.flashSaleId = QStringLiteral("fs-7");
        a.productName = QStringLiteral("Num Pang · នំបុ័ង");
        a.status = FlashSaleStatus::ended;
        a.startAt = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
        a.endAt = QDateTime(QDate(2026, 5, 2), QTime(18, 30));
        a.originalPrice = 2.25;
        a.salePrice = 1.8;
        a.quantityLimit = 10;
        a.quantitySold = 12;
        a.revenueEstimate = 21.6;
        return a;
    }
    // Each row's value label is named by a fixed prefix and the field name. The result is null
    // when the sheet has no such row, which the tests use to check for absence.
    QLabel *value(QWidget *in, const char *field) { return in->findChild<QLabel *>(QStringLiteral("flashSaleAnalytics_") + QLatin1String(field)); }
};

TEST_F(FlashSaleFiguresTest, RowsFollowTheRecordAndAFailureShowsTheEmptyView)
{
    FlashSaleAnalytics a = figures();
    a.boostedUntil = QDateTime(QDate(2026, 5, 3), QTime(9, 5));
    FlashSaleAnalyticsSheet sheet(a, {});
    // The period is broken before the arrow, so the start and the end stand on separate lines.
    EXPECT_EQ(value(&sheet, "period")->text(), QStringLiteral("01 May 2026, 10:00\n\u2192 02 May 2026, 18:30"));
    EXPECT_EQ(value(&sheet, "original_price")->text(), u"$2.25");
    EXPECT_EQ(value(&sheet, "revenue_estimate")->text(), u"$21.60");
    EXPECT_EQ(value(&sheet, "quantity_sold")->text(), u"12");
    EXPECT_EQ(value(&sheet, "status")->text(), t("promotion.flash_sale.status.ended"));
    EXPECT_FALSE(value(&sheet, "boost_priority")) << "no priority, no row";
    ASSERT_TRUE(value(&sheet, "boosted_until"));
    EXPECT_EQ(value(&sheet, "boosted_until")->text(), u"03 May 2026, 09:05");
    // The bar is capped at full, though 12 of 10 would be 1.2.
    EXPECT_DOUBLE_EQ(sheet.findChild<QWidget *>(QStringLiteral("flashSaleAnalyticsBar"))->property("fraction").toDouble(), 1.0);
    // No limit means an empty bar rather than a division by zero; 10 of 40 then gives the plain
    // quotient, 0.25.
    a.quantityLimit = 0;
    EXPECT_DOUBLE_EQ(FlashSaleAnalyticsSheet::soldFraction(a), 0.0);
    a.quantityLimit = 40;
    a.quantitySold = 10;
    EXPECT_DOUBLE_EQ(FlashSaleAnalyticsSheet::soldFraction(a), 0.25);

    repo->failAnalytics = true;
    // Listens before the loader exists, so a toast raised at any point of the failing load would
    // be recorded.
    testing::ToastRecorder toasts(&host);
    auto *loader = new FlashSaleAnalyticsLoaderSheet(repo, QStringLiteral("fs-7"), {}, &host);
    loader->show();
    ASSERT_TRUE(testing::waitUntil([&] { return loader->shownView() == u"empty"; }));
    EXPECT_TRUE(loader->findChild<QWidget *>(QStringLiteral("flashSaleAnalyticsEmpty")));
    // The failure is told by the empty view alone, with no toast, and the single logged request
    // shows that the loader does not try again by itself.
    EXPECT_TRUE(toasts.texts().isEmpty());
    EXPECT_EQ(repo->calls.filter(u"getFlashSaleAnalytics fs-7").size(), 1);
}

} // namespace
} // namespace zv

/*
 * Exercises the flash-sale screen in three layers: plain formatting functions, a single card
 * widget, and the whole tab driven by a cubit over a scripted repository. The formatting tests
 * build their sales around the fixture's clock and pass that same clock in, so elapsed real time
 * does not affect them. The tab tests sign in and build the cubit and tab with open(), load
 * through the cubit, and then look widgets up by object name. Most changes on screen are polled
 * for with waitUntil, since they may follow the load or click only after the event loop has run.
 */
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/widgets/flash_sale_card.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "promotion_page_fixture.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace zv {
namespace {

class FlashSaleFormatTest : public testing::PromotionPageFixture {
protected:
    // Offsets are seconds relative to the fixture's clock: a negative one lies in the past, so
    // (-60, 3600) began a minute ago and ends in an hour.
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
    // Sixteen characters are still kept whole. From seventeen on, the first eight and the last six
    // remain around the ellipsis, which makes fifteen characters.
    EXPECT_EQ(flashSaleTruncateId(QStringLiteral("ABCDEFGHIJKLMNOP")), u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(flashSaleTruncateId(QStringLiteral("ABCDEFGHIJKLMNOPQ")), QStringLiteral("ABCDEFGH\u2026LMNOPQ"));
    EXPECT_EQ(flashSaleTruncateId(QString()), u"");
    // Two units are shown, picked by size: minutes and seconds below 3600, hours and minutes from
    // there, days and hours for 25 * 3600. A short time keeps its zero minutes, as in "0m 42s".
    EXPECT_EQ(flashSaleDuration(59 * 60 + 59), u"59m 59s");
    EXPECT_EQ(flashSaleDuration(3600), u"1h 0m");
    EXPECT_EQ(flashSaleDuration(25 * 3600), u"1d 1h");
    EXPECT_EQ(flashSaleDuration(42), u"0m 42s");

    const QColor red(0xFFE53935), orange(0xFFFB8C00), green(0xFF43A047);
    // The colour comes from the unrounded share: 3999 of 10000 rounds to 40 percent but stays
    // green, while exactly 2 of 5 turns orange. Overselling is capped at 100, and a limit of zero
    // gives 0 percent instead of a division by zero.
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
    // The fraction is capped as well as the percentage, so 12 sold of 10 gives 1.0 and not 1.2.
    EXPECT_DOUBLE_EQ(flashSaleProgress(12, 10).fraction, 1.0);
}

TEST_F(FlashSaleFormatTest, TimeLinesByStatusAndClock)
{
    // 3599 seconds are left, one short of an hour, which is the urgent case: red and highlighted.
    // The next sale has exactly 3600 left and is already green, so the limit itself is not urgent.
    FlashSaleTimeLine line = flashSaleTimeLine(sale(FlashSaleStatus::active, -60, 59 * 60 + 59), now);
    EXPECT_EQ(line.text, t("promotion.flash_sale.card.time.ends_in", {{"duration", QStringLiteral("59m 59s")}}));
    EXPECT_EQ(line.colour, QColor(0xFFE53935));
    EXPECT_TRUE(line.highlight);
    line = flashSaleTimeLine(sale(FlashSaleStatus::active, -60, 3600), now);
    EXPECT_EQ(line.colour, QColor(0xFF388E3C));
    // The status still says active but the end passed a second ago; the clock wins and the line
    // reads as ended.
    line = flashSaleTimeLine(sale(FlashSaleStatus::active, -7200, -1), now);
    EXPECT_EQ(line.text, t("promotion.flash_sale.card.time.ended"));
    // A scheduled sale counts down to its start, 25 hours away, and not to its end at 30 hours.
    line = flashSaleTimeLine(sale(FlashSaleStatus::scheduled, 25 * 3600, 30 * 3600), now);
    EXPECT_EQ(line.text, t("promotion.flash_sale.card.time.starts_in", {{"duration", QStringLiteral("1d 1h")}}));
    // The relative times are replaced by fixed dates so that the expected range can be written out
    // literally. An invalid colour is how the function reports that it sets no colour of its own.
    FlashSale late = sale(FlashSaleStatus::scheduled, 0, 7200);
    late.startAt = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
    late.endAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
    EXPECT_EQ(flashSaleTimeLine(late, now).text, QStringLiteral("May 1, 10:00 \u2192 May 1, 12:00"));
    EXPECT_FALSE(flashSaleTimeLine(late, now).colour.isValid()) << "the muted colour";
}

TEST_F(FlashSaleFormatTest, GridColumnsByWindow)
{
    // The rows pin the steps from both sides: 476 available gives one column, 676 through 1200
    // stay at two, and 1800 gives three.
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
    // Only the second callback is filled, and stop is the button that comes out enabled. Analytics
    // has no callback and is shown disabled, so a missing callback does not by itself hide a
    // button.
    card.setSale(s, FlashSaleCardActions{{}, [] {}, {}, {}, {}}, now);
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSalePrice"))->text(), u"$9.99");
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSalePrice"))->property("ink").value<QColor>(), QColor(0xFF388E3C));
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSaleDiscount"))->text(), u"-20%");
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("flashSalePercent"))->text(), u"75%");
    // The card is never shown, so isVisible() would be false for all its children. isHidden()
    // tells whether the child itself was hidden, which is what the card decides.
    EXPECT_TRUE(card.findChild<QWidget *>(QStringLiteral("flashSaleBoostBadge"))->isHidden()) << "a boost that ended";
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->isEnabled());
    EXPECT_FALSE(card.findChild<QPushButton *>(QStringLiteral("flashSaleAnalytics"))->isEnabled());
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("flashSaleEdit"))->isHidden());
    // The same card is filled a second time, so setSale has to undo what the active sale left
    // behind: the badge appears and stop goes away. Delete is shown although no callbacks are
    // given, because visibility follows the status.
    s.boostedUntil = now.addDays(1);
    s.status = FlashSaleStatus::scheduled;
    card.setSale(s, {}, now);
    EXPECT_FALSE(card.findChild<QWidget *>(QStringLiteral("flashSaleBoostBadge"))->isHidden());
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->isHidden());
    EXPECT_FALSE(card.findChild<QPushButton *>(QStringLiteral("flashSaleDelete"))->isHidden());
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("flashSaleCardHeader"))->property("from").value<QColor>(), QColor(0xFF2563EB));
}

// Dialogs are top-level windows and not children of the tab, so they are searched for
// application-wide. Requiring visibility skips one that was closed but not yet destroyed, and null
// lets callers poll until the dialog is up.
QDialog *flashSaleTopDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
            return d;
    return nullptr;
}

class FlashSaleTabTest : public testing::PromotionPageFixture {
protected:
    // Signs in before the tab is built, with or without the flash_sale/manage pair. The cubit is
    // kept so that a test can load or emit through the same one the tab displays.
    FlashSaleTab *open(bool manage = true)
    {
        if (manage)
            signIn({{QStringLiteral("flash_sale"), QStringLiteral("manage")}});
        else
            signIn({});
        cubit = std::make_shared<FlashSaleCubit>(repo);
        return tab = push(new FlashSaleTab(cubit, services()));
    }
    // Goes through the tab bar itself, so the tab's own reaction to a changed index is part of
    // what is tested.
    void select(int index) { tab->findChild<QTabBar *>(QStringLiteral("flashSaleTabs"))->setCurrentIndex(index); }
    QList<FlashSale> sales()
    {
        QList<FlashSale> out;
        const FlashSaleStatus statuses[] = {FlashSaleStatus::scheduled, FlashSaleStatus::active, FlashSaleStatus::active,
                                            FlashSaleStatus::ended, FlashSaleStatus::cancelled};
        for (int i = 0; i < 5; ++i) {
            FlashSale s = testing::flashSaleNamed(QStringLiteral("f%1").arg(i), statuses[i]);
            s.productName = QStringLiteral("កាហ្វេ · Iced Coffee");
            // Index 2 is the second active sale and ended a minute ago; the others end in two
            // hours. By status the five split into one scheduled, two active, and two for ended
            // plus cancelled.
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
    repo->onFlashSales = [this](int) { return sales(); };
    open();
    testing::ToastRecorder toasts(tab);
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->cardsView()->cards().size() == 1; }));
    select(1);
    EXPECT_EQ(tab->cardsView()->cards().size(), 2) << "an active sale past its end stays under Active";
    select(2);
    EXPECT_EQ(tab->cardsView()->cards().size(), 2) << "cancelled under Ended";

    select(1);
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->click();
    QDialog *dialog = nullptr;
    // The assignment inside the condition refreshes the pointer on each poll, so it is null until
    // a visible dialog exists.
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = flashSaleTopDialog(QStringLiteral("flashSaleStopDialog"))); }));
    dialog->findChild<QPushButton *>(QStringLiteral("flashSaleConfirmCancel"))->click();
    // Gives queued work a chance to run before the log is read; otherwise a stop request still on
    // its way would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(repo->calls.filter(u"stop").size(), 0);
    tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = flashSaleTopDialog(QStringLiteral("flashSaleStopDialog"))); }));
    dialog->findChild<QPushButton *>(QStringLiteral("flashSaleConfirmOk"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("promotion.flash_sale.snackbar.stopped")); }));
    // After the stop is confirmed, the tab has to come back to the list and not stay on another
    // view.
    ASSERT_TRUE(testing::waitUntil([&] { return tab->shownView() == u"list"; }));
}

TEST_F(FlashSaleTabTest, WithoutThePairCardsGiveNoWrites)
{
    repo->onFlashSales = [this](int) { return sales(); };
    open(false);
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    select(1);
    ASSERT_TRUE(testing::waitUntil([&] { return !tab->cardsView()->cards().isEmpty(); }));
    // Without the permission the stop button remains in place but is disabled, in contrast to the
    // status rules, which hide it.
    EXPECT_FALSE(tab->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleStop"))->isEnabled());
}

TEST_F(FlashSaleTabTest, NoSalesShowTheEmptyViewAndTheRetryAsksPageOne)
{
    open();
    ASSERT_TRUE(testing::await(cubit->loadFlashSales()));
    ASSERT_TRUE(testing::waitUntil([&] { return tab->shownView() == u"list"; }));
    EXPECT_TRUE(tab->cardsView()->emptyView()->isVisible());

    // The error state is emitted directly, with no failed request behind it, and the view is
    // expected to switch at once, hence no wait before the check.
    cubit->emit(flash_sale_state::Error{QStringLiteral("The list is out of reach")});
    ASSERT_EQ(tab->shownView(), u"error");
    QPushButton *retry = nullptr;
    // The button is found by its translated text, and only a visible one counts, because other
    // views of the tab may hold a retry button too.
    for (QPushButton *b : tab->findChildren<QPushButton *>())
        if (b->text() == t("common.retry") && b->isVisible())
            retry = b;
    ASSERT_TRUE(retry);
    // Clearing the log first makes the next entry the retry's own request, which must ask for page
    // 1.
    repo->calls.clear();
    retry->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->calls.isEmpty(); }));
    EXPECT_EQ(repo->calls.first(), u"getFlashSales 1");
}

} // namespace
} // namespace zv

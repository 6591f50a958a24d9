#include "../../banner_page_fixture.h"
#include "core/di/service_locator.h"
#include "shared/widgets/admin_only_page.h"
#include "shared/widgets/bottom_sheet.h"
#include "support/confirm_answer.h"
#include "support/toast_texts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <utility>

namespace zv {
namespace {

TEST(BannersPageLayoutTest, ColumnsAndHeaderHeightsByWidth)
{
    const struct {
        int width, columns, header;
    } cases[] = {{480, 1, 160}, {599, 1, 160}, {600, 2, 180}, {949, 2, 180}, {950, 3, 200}, {1366, 3, 200}};
    for (const auto &c : cases) {
        EXPECT_EQ(BannersPage::columnsFor(c.width), c.columns) << c.width;
        EXPECT_EQ(BannersPage::expandedHeaderHeight(c.width), c.header) << c.width;
    }
}

class BannersPageTest : public testing::BannerPageFixture {
protected:
    BannersPage *open(bool manage = true)
    {
        signIn(QStringLiteral("admin"), manage);
        return page = pushPage(new BannersPage(services()));
    }
    QList<QWidget *> cards() const { return page->findChildren<QWidget *>(QStringLiteral("bannerCard")); }
    bool shown(const char *name) const
    {
        auto *w = page->findChild<QWidget *>(QLatin1String(name));
        return w && w->isVisible();
    }
    // Opens a filter sheet by its chip and taps the row of `option` ("" for clear).
    void choose(const char *chip, const QString &option)
    {
        // The sheet of an earlier choice goes first.
        ASSERT_TRUE(testing::waitUntil([this] { return !page->window()->findChild<BottomSheet *>(QStringLiteral("bannersPickerSheet")); }));
        QTest::mouseClick(page->findChild<QWidget *>(QLatin1String(chip)), Qt::LeftButton);
        BottomSheet *sheet = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = page->window()->findChild<BottomSheet *>(QStringLiteral("bannersPickerSheet"))); }));
        for (auto *row : sheet->findChildren<QPushButton *>(QStringLiteral("bannersPickerRow")))
            if (row->property("option").toString() == option) {
                row->click();
                return;
            }
        ADD_FAILURE() << "no row " << option.toStdString();
    }
    QString chipText(const char *chip) const { return page->findChild<QWidget *>(QLatin1String(chip))->accessibleName(); }

    BannersPage *page = nullptr;
};

TEST_F(BannersPageTest, TheSpinnerAndTheErrorShowOnlyWhileThereIsNothingToShow)
{
    fake->holdLists = true;
    fake->failLists = 1;
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return shown("bannersLoading"); }));
    fake->release();
    ASSERT_TRUE(testing::waitUntil([this] { return shown("bannersError"); }));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("bannersErrorText"))->text(), QStringLiteral("list refused"));
    page->findChild<QPushButton *>(QStringLiteral("bannersRetry"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));

    // A reload that is slow, then fails, leaves the banners standing.
    fake->holdLists = true;
    fake->failLists = 1;
    const int asked = int(fake->queries.size());
    choose("bannersPlacementChip", QStringLiteral("searchTop"));
    ASSERT_TRUE(testing::waitUntil([&] { return fake->queries.size() == asked + 1; }));
    EXPECT_FALSE(shown("bannersLoading"));
    fake->release();
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit()->state().status == BannerStatus::failure; }));
    EXPECT_EQ(cards().size(), 3);
    EXPECT_FALSE(shown("bannersError"));
}

TEST_F(BannersPageTest, ThePlatformPickerFiltersOnAllAndClearRemovesThePlatform)
{
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    choose("bannersPlatformChip", QStringLiteral("all"));
    ASSERT_TRUE(testing::waitUntil([this] { return fake->queries.size() == 2; }));
    EXPECT_EQ(fake->queries.last(), (BannerListQuery{std::nullopt, BannerPlatform::all}));
    EXPECT_EQ(chipText("bannersPlatformChip"), t("banner.platform.all"));

    choose("bannersPlacementChip", QStringLiteral("homepageGrid"));
    ASSERT_TRUE(testing::waitUntil([this] { return fake->queries.size() == 3; }));
    EXPECT_EQ(fake->queries.last(), (BannerListQuery{BannerPlacement::homepageGrid, BannerPlatform::all}));

    choose("bannersPlatformChip", QString());
    ASSERT_TRUE(testing::waitUntil([this] { return fake->queries.size() == 4; }));
    EXPECT_EQ(fake->queries.last(), (BannerListQuery{BannerPlacement::homepageGrid, std::nullopt}));
    EXPECT_EQ(chipText("bannersPlatformChip"), t("banner.all_platforms"));
    EXPECT_EQ(chipText("bannersPlacementChip"), t("banner.placement.homepageGrid"));
}

TEST_F(BannersPageTest, DeletingAsksWithTheTitleAndOnlyAConfirmationDeletes)
{
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    auto deleteFirst = [this] {
        auto *menu = cards().first()->findChild<QToolButton *>(QStringLiteral("bannerCardMenu"))->menu();
        for (QAction *action : menu->actions())
            if (action->data() == QStringLiteral("delete"))
                action->trigger();
    };
    // The one confirmation names the banner; Return is Cancel, and Cancel sends nothing.
    deleteFirst();
    QDialog *dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(testing::confirmationText(dialog, "Message").contains(QStringLiteral("Khmer New Year · ចូលឆ្នាំខ្មែរ")));
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    deleteFirst();
    ASSERT_TRUE(testing::declineConfirmation(testing::waitForConfirmation()));
    testing::spinFor(50);
    EXPECT_TRUE(fake->deleted.isEmpty());

    deleteFirst();
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 2; }));
    EXPECT_EQ(fake->deleted, QStringList{QStringLiteral("b1")});
}

// The page goes while its opening list or a confirmed delete is in flight: the answer that
// comes after it emits nothing, toasts nothing and asks for no reload.
TEST_F(BannersPageTest, ClosingThePageWhileARequestIsInFlightDropsItsAnswer)
{
    const std::pair<const char *, bool> cases[] = {{"opening list", false}, {"delete", true}};
    testing::ToastRecorder toasts(&host);
    for (const auto &[name, deleting] : cases) {
        SCOPED_TRACE(name);
        fake->holdLists = !deleting;
        open();
        if (deleting) {
            ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
            auto *menu = cards().first()->findChild<QToolButton *>(QStringLiteral("bannerCardMenu"))->menu();
            for (QAction *action : menu->actions())
                if (action->data() == QStringLiteral("delete"))
                    action->trigger();
            QDialog *dialog = testing::waitForConfirmation();
            ASSERT_TRUE(dialog);
            fake->holdDeletes = true;
            testing::confirmationButton(dialog, true)->click();
            ASSERT_TRUE(testing::waitUntil([this] { return page->cubit()->state().status == BannerStatus::loading; }));
        }
        const qsizetype lists = fake->queries.size();
        const int answered = fake->answers;
        QPointer<BannersPage> going(page);
        QSignalSpy emitted(page->cubit(), &StateHolder::stateChanged);
        navigator->pop();
        ASSERT_TRUE(testing::waitUntil([&] { return going.isNull(); }));
        fake->release();
        ASSERT_TRUE(testing::waitUntil([&] { return fake->answers == answered + 1; }));
        testing::spinFor(20);
        EXPECT_EQ(emitted.count(), 0);
        EXPECT_EQ(fake->queries.size(), lists);
        EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
    }
}

TEST_F(BannersPageTest, EscLeavesThePageAsTheBackArrowDoes)
{
    open();
    QPointer<BannersPage> going(page);
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &host; }));
    QTest::keyClick(&host, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return going.isNull() || navigator->currentPage() != going.data(); }));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(BannersPageTest, WithoutTheManagePairThereAreNoAddButtonsAndNoMenus)
{
    open(false);
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    EXPECT_FALSE(shown("bannersAddGuard"));
    for (QWidget *card : cards())
        EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("bannerCardMenuGuard"))->isVisible());

    fake->banners.clear();
    choose("bannersPlacementChip", QStringLiteral("searchTop"));
    ASSERT_TRUE(testing::waitUntil([this] { return shown("bannersEmpty"); }));
    EXPECT_FALSE(shown("bannersEmptyAddGuard"));
}

TEST_F(BannersPageTest, AManagerSeesBothAddButtonsAndTheCardMenus)
{
    fake->banners.clear();
    open(true);
    ASSERT_TRUE(testing::waitUntil([this] { return shown("bannersEmpty"); }));
    EXPECT_TRUE(shown("bannersEmptyAddGuard"));
    EXPECT_TRUE(shown("bannersAddGuard"));
}

TEST_F(BannersPageTest, AStoreAccountIsRefusedAndNothingIsAsked)
{
    signIn(QStringLiteral("store"), true);
    bool built = false;
    AdminOnlyPage refused([&]() -> QWidget * { built = true; return new BannersPage(services()); }, auth);
    EXPECT_FALSE(built);
    EXPECT_EQ(refused.content(), nullptr);
    QStringList texts;
    for (QLabel *label : refused.findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(t("common.admin_only")));
    testing::spinFor(50);
    EXPECT_TRUE(fake->queries.isEmpty());

    signIn(QStringLiteral("admin"), true);
    AdminOnlyPage allowed([&]() -> QWidget * { return new BannersPage(services()); }, auth);
    ASSERT_NE(allowed.content(), nullptr);
    ASSERT_TRUE(testing::waitUntil([this] { return fake->queries.size() == 1; }));
}

TEST_F(BannersPageTest, WidthsChooseOneTwoOrThreeColumnsOfCards)
{
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    const std::pair<int, int> cases[] = {{599, 1}, {949, 2}, {950, 3}};
    for (const auto &[width, columns] : cases) {
        host.resize(width, 860);
        ASSERT_TRUE(testing::waitUntil([&] {
            QSet<int> xs;
            for (QWidget *card : cards())
                xs.insert(card->mapTo(page, QPoint(0, 0)).x());
            return cards().size() == 3 && int(xs.size()) == columns && page->width() == width;
        })) << width;
        // Only a single column shows the full cards with their placement row.
        for (QWidget *card : cards())
            EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("bannerPlacementMeta")) != nullptr, columns == 1) << width;
    }
}

} // namespace
} // namespace zv

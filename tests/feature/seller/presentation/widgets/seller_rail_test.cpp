/*
 * Checks the seller side rail: which entries and captions appear for a permission set and user
 * type, when that choice is made again, what each tap reports, and how the unread badge and
 * language texts read. The fixture builds a rail whose callbacks only record into its own fields,
 * so tests click widgets found by object name and then read those fields. Sign-in and permissions
 * come before showRail, except where a test changes the user afterwards to see when the rail
 * notices.
 */
#include "../../seller_page_fixture.h"

#include "feature/seller/presentation/widgets/seller_nav_badge.h"
#include "feature/seller/presentation/widgets/seller_rail.h"
#include "support/language_switch.h"

#include <QTest>

#include <set>

namespace zv {
namespace {

using testing::waitUntil;

class SellerRailTest : public testing::SellerShellFixture {
protected:
    // Replaces any earlier rail with a fresh one, so pointers to the old rail's children are
    // invalid after a second call. The recorded selections and tap counts carry on across
    // rebuilds.
    SellerRail *showRail()
    {
        rail = std::make_unique<SellerRail>(permissions.get(), auth, SellerRail::Actions{
            [this](int index) { selections.append(index); },
            [this](QWidget *) { ++posEntries; },
            [this](QWidget *) { ++languageTaps; },
            [this](QWidget *) { ++logoutTaps; },
        });
        rail->resize(SellerRail::railWidth, 900);
        rail->show();
        waitUntil([&] { return rail->isVisible(); });
        return rail.get();
    }
    // Collects the index at the end of each entry's object name: "sellerRailEntry_" has 16
    // characters, so "sellerRailEntry_22" yields 22. Visibility is asked relative to the rail,
    // which makes the answer independent of whether the rail itself is on screen.
    std::set<int> visibleEntries() const
    {
        std::set<int> out;
        for (QWidget *w : rail->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (name.startsWith(u"sellerRailEntry_") && w->isVisibleTo(rail.get()))
                out.insert(name.mid(16).toInt());
        }
        return out;
    }
    QStringList visibleCaptions() const
    {
        QStringList out;
        for (QLabel *label : rail->findChildren<QLabel *>(QStringLiteral("sellerRailCaption")))
            if (label->isVisibleTo(rail.get()))
                out.append(label->text());
        return out;
    }

    // As a member of the derived fixture it is destroyed before the base fixture's own members,
    // including the permissions object it was given.
    std::unique_ptr<SellerRail> rail;
    QList<int> selections;
    int posEntries = 0;
    int languageTaps = 0;
    int logoutTaps = 0;
};

TEST_F(SellerRailTest, EntriesFollowThePermissionSetAndTheUserType)
{
    // An ordered set, so the order in which the indexes are written here does not matter.
    const std::set<int> admin{12, 13, 14, 15, 16, 17, 23, 25, 27, 26, 28, 30};
    // The two store captions stay even when no entry is visible; a third appears for the
    // administrator, whose entries come from the user type and need no pairs. In the wrong-action
    // case, "store.view" and "sale.view" show nothing, though "store.update" shows entry 8.
    const struct {
        const char *name;
        const char *userType;
        QList<QPair<QString, QString>> pairs;
        bool failing;
        std::set<int> expected;
        int captions;
    } cases[] = {
        {"orders only", "store", pairsOf({"order", "view"}), false, {3}, 2},
        {"the wrong action", "store", pairsOf({"store", "view", "sale", "view"}), false, {}, 2},
        {"overview, inbox and settings", "store", pairsOf({"analytics", "view", "notification", "view", "store", "update"}),
         false, {0, 22, 8}, 2},
        {"a failed load", "store", {}, true, {}, 2},
        {"an administrator without permissions", "admin", {}, false, admin, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(QString::fromLatin1(c.userType));
        // The repository must hold its answer before load is awaited, and the load must finish
        // before the rail is built from the result.
        permissionRepository->pairs = c.pairs;
        permissionRepository->failing = c.failing;
        testing::await(permissions->load());
        showRail();
        EXPECT_EQ(visibleEntries(), c.expected);
        const QStringList captions = visibleCaptions();
        EXPECT_EQ(captions.size(), c.captions);
        // value(0) gives an empty string for an empty list, so a missing caption fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(captions.value(0), QStringLiteral("STORE MANAGEMENT"));
        EXPECT_EQ(captions.contains(QStringLiteral("PLATFORM ADMIN")), c.captions == 3);
    }
}

TEST_F(SellerRailTest, TheAdministratorPartIsDecidedAgainOnEachRebuild)
{
    signIn();
    showRail();
    EXPECT_EQ(rail->findChild<QWidget *>(QStringLiteral("sellerRailAdminPart")), nullptr) << "made only when shown";
    signIn(QStringLiteral("admin"));
    // Changing the selection is what makes the rail look at the user type again; signing in alone
    // did not add the part.
    rail->setSelectedIndex(13);
    EXPECT_TRUE(visibleEntries().count(13));
    EXPECT_TRUE(visibleEntries().count(30));
    EXPECT_TRUE(rail->findChild<QWidget *>(QStringLiteral("sellerRailEntry_13"))->property("selected").toBool())
        << "an entry made late shows the selection";
    rail.reset();
    signIn(QStringLiteral("admin"));
    showRail();
    EXPECT_TRUE(visibleEntries().count(13));
    // After logout the rail still shows the administrator entries, until the next selection change
    // removes them.
    testing::await(auth->logout());
    EXPECT_TRUE(visibleEntries().count(13)) << "not re-evaluated until the rail is rebuilt";
    rail->setSelectedIndex(2);
    EXPECT_FALSE(visibleEntries().count(13));
}

TEST_F(SellerRailTest, TapsSelectTheirIndexAndThePointOfSaleEntryRunsTheShiftCheck)
{
    signIn();
    // Both clicked entries depend on these grants: "order.view" for entry 3 and "sale.create" for
    // entry 1.
    grant(pairsOf({"sale", "create", "order", "view"}));
    showRail();
    QTest::mouseClick(rail->findChild<QWidget *>(QStringLiteral("sellerRailEntry_3")), Qt::LeftButton);
    QTest::mouseClick(rail->findChild<QWidget *>(QStringLiteral("sellerRailEntry_1")), Qt::LeftButton);
    QTest::mouseClick(rail->findChild<QWidget *>(QStringLiteral("sellerRailHeader")), Qt::LeftButton);
    QTest::mouseClick(rail->findChild<QWidget *>(QStringLiteral("seller_language_button_rail")), Qt::LeftButton);
    QTest::mouseClick(rail->findChild<QWidget *>(QStringLiteral("seller_logout_button_rail")), Qt::LeftButton);
    // Entry 1 reports through its own callback and adds no selection, so the list holds 3 from the
    // entry and 0 from the header.
    EXPECT_EQ(selections, (QList<int>{3, 0}));
    EXPECT_EQ(posEntries, 1);
    EXPECT_EQ(languageTaps, 1);
    EXPECT_EQ(logoutTaps, 1);

    rail->setSelectedIndex(3);
    EXPECT_TRUE(rail->findChild<QWidget *>(QStringLiteral("sellerRailEntry_3"))->property("selected").toBool());
    EXPECT_FALSE(rail->findChild<QWidget *>(QStringLiteral("sellerRailEntry_1"))->property("selected").toBool());
}

TEST(SellerNavBadge, CountsShowAsTheirNumberOrNinetyNinePlus)
{
    // An inset of 0 marks the cases where the badge is hidden. One digit gets 5 on each side and
    // longer texts get 6, so the step lies between 9 and 10; the text is capped from 100 on.
    const struct {
        int count;
        const char *text;
        int inset;
    } cases[] = {
        {0, "", 0}, {-1, "", 0}, {1, "1", 5}, {9, "9", 5}, {10, "10", 6}, {99, "99", 6}, {100, "99+", 6}, {250, "99+", 6},
    };
    QWidget host;
    auto *badge = new SellerNavBadge(&host);
    // isVisible is true only when the parents are shown too, so without this every visible case
    // would fail.
    host.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        badge->setCount(c.count);
        EXPECT_EQ(badge->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(badge->isVisible(), c.inset != 0);
        if (c.inset != 0) {
            EXPECT_EQ(badge->contentsMargins().left(), c.inset);
            EXPECT_EQ(badge->contentsMargins().right(), c.inset);
        }
    }
}

TEST_F(SellerRailTest, TheInboxEntryCarriesTheUnreadBadge)
{
    signIn();
    grant(pairsOf({"notification", "view"}));
    showRail();
    auto *badge = rail->findChild<SellerNavBadge *>(QStringLiteral("sellerRailBadge"));
    ASSERT_NE(badge, nullptr);
    // The badge exists from the start but stays hidden until a count arrives.
    EXPECT_FALSE(badge->isVisible());
    rail->setUnreadCount(12);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("12"));
    // The parent check ties the badge to entry 22, the one opened by "notification.view".
    EXPECT_EQ(badge->parentWidget()->objectName(), QStringLiteral("sellerRailEntry_22"));
}

TEST_F(SellerRailTest, TheLanguageChipNamesKhmerOrElseEnglish)
{
    EXPECT_EQ(sellerLanguageChipText(QStringLiteral("km")), QStringLiteral("ខ្មែរ"));
    EXPECT_EQ(sellerLanguageChipText(QStringLiteral("en")), QStringLiteral("English"));
    // A language other than Khmer falls back to the English name, as Arabic does here.
    EXPECT_EQ(sellerLanguageChipText(QStringLiteral("ar")), QStringLiteral("English"));

    signIn();
    // The locale is set before the rail is built, so this covers the chip's first text, not a
    // later switch.
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("km")));
    showRail();
    EXPECT_EQ(rail->findChild<QLabel *>(QStringLiteral("sellerLanguageChip"))->text(), QStringLiteral("ខ្មែរ"));
}

// The product name stays as it is; the line under it follows the language.
TEST_F(SellerRailTest, TheHeaderLineUnderTheNameFollowsTheLanguage)
{
    signIn();
    showRail();
    // The pair links the subtitle's object name to its translation key; texts that did not follow
    // the language come back in the list and are joined into the failure message.
    const QStringList left = testing::textsLeftUntranslated(rail.get(), rail.get(),
                                                            {{"sellerRailSubtitle", "seller.rail_caption"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

} // namespace
} // namespace zv

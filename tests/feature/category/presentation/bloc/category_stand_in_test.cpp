/*
 * Runs the category repository and its bloc against routes that keep real category data, so what
 * one call writes the next one reads back. The first two tests await repository calls directly and
 * check the tree fields, the search and the seeded rows. The third sends events to a bloc and
 * polls its state, because an event returns no result to wait on. The tests lean on seeded ids
 * such as pc-coffee-tea, so changing the seed can break them.
 */
#include "../../category_fixture.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QFile>

namespace zv {
namespace {

// The stand-in's category routes, read through the console's own repository.
class CategoryStandInTest : public testing::CategoryServiceFixture {
protected:
    void SetUp() override
    {
        // The routes go in before the base set-up, so a request made from there on already finds
        // them.
        standin::installRoutes(service);
        CategoryServiceFixture::SetUp();
    }
};

TEST_F(CategoryStandInTest, ACategoryCreatedWithAnIconUnderAPlatformParentIsFoundBySearch)
{
    const QList<CategoryModel> platform = testing::await(repo->getCategories(
        CategoryListQuery{}.withCategoryType(CategoryType::platform).withLimit(100)));
    ASSERT_GE(platform.size(), 10);
    // Levels count from 0 at a root, so a deepest level of 3 means a root with three generations
    // under it.
    int deepest = 0;
    for (const CategoryModel &c : platform)
        deepest = std::max(deepest, c.level);
    EXPECT_EQ(deepest, 3);

    const QString icon = dir.path() + QStringLiteral("/tea.png");
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNG");
    // Closing flushes the three bytes to disk before the repository is given the path.
    file.close();
    CategoryCreateRequest create;
    create.name = QStringLiteral("Palm Sugar Tea · តែស្ករត្នោត");
    create.parentCategoryId = QStringLiteral("pc-coffee-tea");
    create.iconPath = icon;
    const CategoryModel created = testing::await(repo->createCategory(create));
    // The level equals the number of ancestors: three ids, listed from the root down to the direct
    // parent, give level 3.
    EXPECT_EQ(created.level, 3);
    EXPECT_EQ(created.ancestors,
              QStringList({QStringLiteral("pc-food-bev"), QStringLiteral("pc-beverages"), QStringLiteral("pc-coffee-tea")}));
    EXPECT_TRUE(created.isLeaf);
    ASSERT_TRUE(created.iconUrl.has_value());

    // The search text differs in case from "Sugar Tea" and sits in the middle of the name, so the
    // match must ignore case and look inside names.
    const QList<CategoryModel> found =
        testing::await(repo->getCategories(CategoryListQuery{}.withName(QStringLiteral("SUGAR tea"))));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, created.id);
    // The parent is fetched again because gaining a child must have changed its own leaf flag.
    EXPECT_FALSE(testing::await(repo->getCategory(QStringLiteral("pc-coffee-tea"))).isLeaf);

    // Clearing the parent makes a root again; an emptied description goes away.
    CategoryUpdateRequest update;
    update.clearParentCategory = true;
    update.description = QString();
    const CategoryModel moved = testing::await(repo->updateCategory(created.id, update));
    EXPECT_EQ(moved.level, 0);
    EXPECT_FALSE(moved.parentCategoryId.has_value());
    EXPECT_FALSE(moved.description.has_value());
}

TEST_F(CategoryStandInTest, TheSellingScreensIdsAndTheDemoStatusesAreSeeded)
{
    for (const char *id : {"c-drinks", "c-snacks", "c-food", "c-household", "c-apparel", "c-clothing", "c-grocery", "c-home"})
        EXPECT_EQ(testing::await(repo->getCategory(QString::fromLatin1(id))).categoryType, CategoryType::store) << id;
    const auto store = testing::await(repo->getCategories(CategoryListQuery{}.withCategoryType(CategoryType::store).withLimit(100)));
    EXPECT_GE(store.size(), 25);
    // No type is given, so this one pending row is counted across store and platform categories
    // together.
    EXPECT_EQ(testing::await(repo->getCategories(CategoryListQuery{}.withStatus(Status::pending))).size(), 1);
    const auto leaves = testing::await(repo->getCategories(
        CategoryListQuery{}.withIsLeaf(true).withStatus(Status::active).withLimit(100)));
    for (const CategoryModel &c : leaves)
        EXPECT_TRUE(c.isLeaf) << c.id.toStdString();
}

TEST_F(CategoryStandInTest, ADuplicateNameAndAPlatformCategoryAreRefusedWithTheServicesWords)
{
    const QList<CategoryModel> own =
        testing::await(repo->getCategories(CategoryListQuery{}.withCategoryType(CategoryType::store).withLimit(100)));
    ASSERT_FALSE(own.isEmpty());
    CategoryBloc bloc(repo);
    // Waits for either outcome, so a wrong success shows up at once in the status check instead of
    // as a timeout.
    const auto saved = [&] {
        return testing::waitUntil([&] {
            return bloc.state().formStatus == CategoryStatus::success || bloc.state().formStatus == CategoryStatus::failure;
        });
    };
    CategoryCreateRequest duplicate;
    // Upper case and outer blanks must not hide a duplicate. A seeded "Tea" would be sent as " TEA
    // " and quoted back as "TEA", trimmed but still in upper case.
    duplicate.name = QStringLiteral(" ") + own.first().name.toUpper() + QStringLiteral(" ");
    bloc.add(CreateCategory{duplicate});
    ASSERT_TRUE(saved());
    EXPECT_EQ(bloc.state().formStatus, CategoryStatus::failure);
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("A category named \"%1\" already exists").arg(own.first().name.toUpper()));

    // A seller editing a platform category is refused for want of the right, not for the sign-in.
    CategoryUpdateRequest rename;
    rename.name = QStringLiteral("Tea · តែ");
    bloc.add(UpdateCategory{QStringLiteral("pc-coffee-tea"), rename});
    // The status is still failure from the duplicate, so saved() could return before the update is
    // answered. Waiting for a different message tells the second refusal from the first.
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().formStatus == CategoryStatus::failure
                                                && bloc.state().errorMessage != QStringLiteral("A category named \"%1\" already exists").arg(own.first().name.toUpper()); }));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Platform categories are kept by the platform"));
    bloc.close();
}

} // namespace
} // namespace zv

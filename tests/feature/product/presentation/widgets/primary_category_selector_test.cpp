/*
 * Tests the primary category field against a fake category service, from what it displays to what
 * it reports. The fixture points the global settings at that service and registers the repository
 * in the service locator, then puts both back afterwards. Selectors are built inside one shared
 * window, and their callback appends to a list the tests read. One test goes through display
 * states, one clears the value, and one opens the picker and taps a row.
 */
#include "core/di/service_locator.h"
#include "core/services/app_settings.h"
#include "core/services/translator.h"
#include "feature/category/category_fixture.h"
#include "feature/category/presentation/widgets/category_selection_sheet.h"
#include "feature/product/presentation/widgets/primary_category_selector.h"
#include "shared/widgets/elided_label.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

class PrimaryCategorySelectorTest : public testing::CategoryServiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the service and the repository used below come from
        // it.
        CategoryServiceFixture::SetUp();
        // The settings are global to the process, so the old ones are kept for TearDown.
        previousSettings = AppSettings::current();
        AppSettings settings = previousSettings;
        settings.apiBaseUrl = service.baseUrl();
        AppSettings::setCurrent(settings);
        sl().registerSingleton<CategoryRepository>(repo);
        window = std::make_unique<QWidget>();
        window->resize(900, 800);
    }
    void TearDown() override
    {
        // The order undoes SetUp: the window takes its selectors and any open sheet with it while
        // the repository is still registered, and the base fixture goes last.
        window.reset();
        sl().unregister<CategoryRepository>();
        AppSettings::setCurrent(previousSettings);
        CategoryServiceFixture::TearDown();
    }
    PrimaryCategorySelector *selector(std::optional<CategoryModel> value, std::optional<QString> error)
    {
        // The window owns the selector, so a test need not delete it.
        auto *s = new PrimaryCategorySelector(
            std::move(value), [this](std::optional<CategoryModel> c) { reported.append(std::move(c)); }, std::move(error),
            QStringLiteral("create_basic_primary_category_field"), QStringLiteral("create_basic_primary_category_clear"),
            window.get());
        // The window has no layout, so the selector gets its size by hand.
        s->resize(600, 140);
        window->show();
        // A child added to a window that is already visible stays hidden until shown, which
        // happens from the second selector in a test onwards.
        s->show();
        return s;
    }
    static CategoryModel category(const QString &name, std::optional<QString> iconUrl)
    {
        CategoryModel c = CategoryModel::fromJson(testing::categoryJson(QStringLiteral("c1"), name));
        c.iconUrl = std::move(iconUrl);
        return c;
    }

    AppSettings previousSettings;
    std::unique_ptr<QWidget> window;
    // One entry per callback, in order; an entry without a value means the category was cleared.
    QList<std::optional<CategoryModel>> reported;
};

TEST_F(PrimaryCategorySelectorTest, ShowsTheHintTheNameTheClearActionAndTheErrorByItsInputs)
{
    struct Case {
        const char *what;
        std::optional<CategoryModel> value;
        std::optional<QString> error;
        QString text;
        bool clear;
        bool image;
    };
    // An empty icon URL must count as no icon, like an unset one. The last row expects the image
    // widget to exist, not a picture to have loaded.
    const Case cases[] = {
        {"nothing chosen", std::nullopt, std::nullopt, t("product.edit.basic.primary_category_tap_hint"), false, false},
        {"an empty icon URL", category(QStringLiteral("ភេសជ្ជៈ"), QString()), QStringLiteral("Required"), QStringLiteral("ភេសជ្ជៈ"), true, false},
        {"an icon", category(QStringLiteral("Snacks"), QStringLiteral("http://127.0.0.1:1/i.png")), std::nullopt, QStringLiteral("Snacks"), true, true},
    };
    for (const Case &c : cases) {
        PrimaryCategorySelector *s = selector(c.value, c.error);
        QWidget *tile = s->findChild<QWidget *>(QStringLiteral("create_basic_primary_category_field"));
        ASSERT_NE(tile, nullptr) << c.what;
        // Lets pending layout and resize events run, so that the name is elided for its final
        // width before it is read.
        QCoreApplication::processEvents();
        auto *name = s->findChild<ElidedLabel *>(QStringLiteral("primaryCategoryName"));
        EXPECT_EQ(name->fullText(), c.text) << c.what;
        // A tile wide enough shows the whole text, whatever width the label had when it was built.
        EXPECT_EQ(name->text(), c.text) << c.what;
        // The clear button and the error row exist in each case and are merely hidden, whereas the
        // image widget is absent when there is no icon.
        EXPECT_EQ(s->findChild<QPushButton *>(QStringLiteral("create_basic_primary_category_clear"))->isVisible(), c.clear) << c.what;
        EXPECT_EQ(s->findChild<QWidget *>(QStringLiteral("primaryCategoryImage")) != nullptr, c.image) << c.what;
        EXPECT_EQ(s->findChild<QWidget *>(QStringLiteral("primaryCategoryErrorRow"))->isVisible(), c.error.has_value()) << c.what;
        EXPECT_EQ(tile->property("errorLook").toBool(), c.error.has_value()) << c.what;
        if (c.error)
            EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("primaryCategoryError"))->text(), *c.error);
        // Removes this case's selector from the shared window before the next one is built.
        delete s;
    }
}

TEST_F(PrimaryCategorySelectorTest, ClearingReportsNothingWithoutOpeningThePicker)
{
    PrimaryCategorySelector *s = selector(category(QStringLiteral("Snacks"), std::nullopt), std::nullopt);
    s->findChild<QPushButton *>(QStringLiteral("create_basic_primary_category_clear"))->click();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported[0].has_value());
    // A picker opened by mistake might appear, or send its request, a little later, so the event
    // loop runs for a while before their absence is checked.
    testing::spinFor(50);
    EXPECT_EQ(window->findChild<CategorySelectionSheet *>(), nullptr);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("categories")), 0);
}

TEST_F(PrimaryCategorySelectorTest, ATapOffersActiveLeavesOnlyAndReportsTheTappedOne)
{
    // Answers by category type, so that the two lists the picker asks for can be told apart by
    // their ids: p1 for platform, s1 for the other.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("categories"), [](const FakeRequest &r) {
        if (r.queryValue(QStringLiteral("category_type")) == QLatin1String("platform"))
            return FakeResponse::ok(QJsonArray{testing::categoryJson(QStringLiteral("p1"), QStringLiteral("Tea"), QStringLiteral("platform"))});
        return FakeResponse::ok(QJsonArray{testing::categoryJson(QStringLiteral("s1"), QStringLiteral("Iced tea"))});
    });
    PrimaryCategorySelector *s = selector(std::nullopt, std::nullopt);
    QTest::mouseClick(s->findChild<QWidget *>(QStringLiteral("create_basic_primary_category_field")), Qt::LeftButton);
    CategorySelectionSheet *sheet = nullptr;
    // The rows arrive with the answers, so the sheet is looked up again on each try until both are
    // there.
    ASSERT_TRUE(testing::waitUntil([&] {
        sheet = window->findChild<CategorySelectionSheet *>();
        return sheet && sheet->findChildren<QWidget *>(QStringLiteral("categorySelectRow")).size() == 2;
    }));
    const auto gets = service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories"));
    ASSERT_EQ(gets.size(), 2);
    for (const FakeRequest &r : gets) {
        EXPECT_EQ(r.queryValue(QStringLiteral("is_leaf")), QStringLiteral("true"));
        EXPECT_EQ(r.queryValue(QStringLiteral("status")), QStringLiteral("active"));
    }
    // Opening the picker must not report anything by itself.
    EXPECT_TRUE(reported.isEmpty());
    // The platform row comes first, so the last row is s1.
    QTest::mouseClick(sheet->findChildren<QWidget *>(QStringLiteral("categorySelectRow")).last(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !reported.isEmpty(); }));
    ASSERT_TRUE(reported[0].has_value());
    EXPECT_EQ(reported[0]->id, QStringLiteral("s1"));
}

} // namespace
} // namespace zv

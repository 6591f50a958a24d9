/*
 * Drives the platform category cubit, its repository and the API client over HTTP against the
 * routes that installRoutes puts on a local fake service. Every test signs in first, because
 * signIn stores the auth answer and only then builds the cubit. From there the tests act through
 * the cubit, read the rows back from its state and fetch image URLs with a separate network
 * manager. Preferences and secure storage are process-wide shared objects, so the fixture installs
 * its own for each test and clears them afterwards.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/category/data/repositories/platform_category_repository_impl.h"
#include "feature/category/presentation/bloc/platform_category_cubit.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The stand-in's administrators' category routes behind the real client and holder.
class PlatformCategoryStandInTest : public ::testing::Test {
protected:
    // The routes are installed before the service starts, and the client comes last because its
    // settings take the base URL of the running service. The cubit stays null here; a test that
    // used it before signIn would dereference a null pointer.
    void SetUp() override
    {
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(auth, settings);
    }
    // The cubit goes first, while the shared stores it may reach through the client and auth
    // service are still installed.
    void TearDown() override
    {
        cubit.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Posts the login through the client under test and waits until the answer is saved, so later
    // requests run as that account. The store_id key is left out entirely when no store is given.
    // A failed assertion returns from this helper alone, leaving the cubit as it was.
    void signIn(const QString &identifier, const QString &store = {})
    {
        QJsonObject body{{QStringLiteral("identifier"), identifier}, {QStringLiteral("password"), QStringLiteral("Demo1234!")}};
        if (!store.isEmpty())
            body.insert(QStringLiteral("store_id"), store);
        const auto signedIn = testing::await(client->post<QJsonValue>(QStringLiteral("auth/login"), body));
        ASSERT_TRUE(signedIn.data && signedIn.data->isObject());
        testing::await(auth->saveAuthResponse(signedIn.data->toObject()));
        cubit = std::make_unique<PlatformCategoryCubit>(std::make_shared<PlatformCategoryRepositoryImpl>(client));
    }
    // Loads the first page again, then asks for further pages until loadMore answers false. The
    // state gathers the rows, so the result is the whole list and not just the last page.
    QList<CategoryModel> everything()
    {
        testing::await(cubit->load());
        while (testing::await(cubit->loadMore())) {
        }
        return cubit->state().categories();
    }
    // Uses its own network manager and adds no sign-in headers, so the URL has to answer a plain
    // GET. If no HTTP answer arrives, the status attribute is empty and the result is 0.
    int statusOf(const QString &url)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
        testing::waitUntil([&] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }
    // The picture is a real 4 by 4 JPEG inside the temporary directory, which deletes it when the
    // fixture goes.
    QString picture(const QString &name)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = dir.filePath(name);
        image.save(path, "JPG");
        return path;
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<PlatformCategoryCubit> cubit;
};

TEST_F(PlatformCategoryStandInTest, TheAdministratorCreatesUnderALevelTwoParentAndCannotDeleteAParent)
{
    signIn(QStringLiteral("admin@zv.local"));
    const QList<CategoryModel> seeded = everything();
    EXPECT_GE(seeded.size(), 40);
    // More than one page is required here so that everything() has really gone through loadMore.
    EXPECT_GT(cubit->state().totalPages, 1);
    // The flags gather over the whole list: it is enough that one row is featured, one inactive
    // and one named in Khmer, while the type is checked on each row.
    QSet<int> levels;
    bool khmer = false, featured = false, inactive = false;
    for (const CategoryModel &c : seeded) {
        levels.insert(c.level);
        khmer = khmer || c.name.contains(QStringLiteral("គ្រឿងអេឡិចត្រូនិច"));
        featured = featured || c.isFeatured;
        inactive = inactive || c.status == Status::inactive;
        EXPECT_EQ(c.categoryType, CategoryType::platform);
    }
    EXPECT_EQ(levels, QSet<int>({0, 1, 2, 3}));
    EXPECT_TRUE(khmer && featured && inactive);

    const PlatformCategoryFields fields{{QStringLiteral("name"), QStringLiteral("Power Banks · ថ្មបម្រុង")},
                                        {QStringLiteral("description"), QString()},
                                        {QStringLiteral("sort_order"), 1},
                                        {QStringLiteral("status"), QStringLiteral("active")},
                                        {QStringLiteral("is_featured"), false},
                                        {QStringLiteral("is_returnable"), true},
                                        {QStringLiteral("return_window_days"), 14},
                                        {QStringLiteral("parent_category_id"), QStringLiteral("pc-phone-accessories")}};
    ASSERT_TRUE(testing::await(cubit->create(fields, picture(QStringLiteral("banner.jpg")), picture(QStringLiteral("icon.jpg")))));
    // The new row is looked up in a freshly loaded list, so the level and parent checked below are
    // what the service stored. The fields carry no level: 3 follows from the parent being at level
    // 2.
    std::optional<CategoryModel> created;
    for (const CategoryModel &c : everything())
        if (c.name.startsWith(QStringLiteral("Power Banks")))
            created = c;
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->level, 3);
    EXPECT_EQ(created->parentCategoryId, QStringLiteral("pc-phone-accessories"));
    EXPECT_EQ(created->returnWindowDays, 14);
    ASSERT_TRUE(created->iconUrl && created->bannerUrl);
    EXPECT_EQ(statusOf(*created->iconUrl), 200);
    EXPECT_EQ(statusOf(*created->bannerUrl), 200);

    // The parent now has the new category under it, so its removal is refused and the state
    // carries an error. The child has no children and can be removed.
    EXPECT_FALSE(testing::await(cubit->remove(QStringLiteral("pc-phone-accessories"))));
    ASSERT_TRUE(cubit->state().error.has_value());
    EXPECT_TRUE(testing::await(cubit->remove(created->id)));
    // Removing the category takes its uploaded icon along: the URL that gave 200 above now gives
    // 404.
    EXPECT_EQ(statusOf(*created->iconUrl), 404);
}

TEST_F(PlatformCategoryStandInTest, AnOldIconNamingAnotherCategorysIconLeavesThatIconServed)
{
    signIn(QStringLiteral("admin@zv.local"));
    std::optional<CategoryModel> withIcon, other;
    for (const CategoryModel &c : everything()) {
        if (c.id == QLatin1String("pc-electronics"))
            withIcon = c;
        if (c.id == QLatin1String("pc-beverages"))
            other = c;
    }
    ASSERT_TRUE(withIcon && other && withIcon->iconUrl && other->iconUrl);
    // The old_icon field deliberately carries the icon URL of pc-electronics while the update goes
    // to pc-beverages.
    const PlatformCategoryFields fields{{QStringLiteral("name"), other->name},
                                        {QStringLiteral("status"), QStringLiteral("active")},
                                        {QStringLiteral("parent_category_id"), *other->parentCategoryId},
                                        {QStringLiteral("old_icon"), *withIcon->iconUrl}};
    ASSERT_TRUE(testing::await(cubit->update(other->id, fields, std::nullopt, picture(QStringLiteral("new.jpg")))));
    EXPECT_EQ(statusOf(*withIcon->iconUrl), 200);
}

TEST_F(PlatformCategoryStandInTest, AStoreAccountIsRefused)
{
    // The sign-in itself has to succeed, since signIn asserts on its answer; the refusal comes
    // when the list is loaded.
    signIn(QStringLiteral("demo@zv.local"), QStringLiteral("65a000000000000000000001"));
    testing::await(cubit->load());
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::error);
    EXPECT_TRUE(cubit->state().categories().isEmpty());
}

} // namespace
} // namespace zv

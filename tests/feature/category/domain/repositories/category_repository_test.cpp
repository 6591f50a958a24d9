/*
 * Checks how categories are read from JSON, how create, update and list requests are written, and
 * what the repository sends and accepts over HTTP. The model and payload tests work on plain
 * objects without a service. The repository tests use the shared fixture: they script an answer
 * for a method and path, await one repository call, then inspect the recorded request or the
 * parsed result. Key lists are compared in order, so moving a field in a payload breaks a test
 * even if its value is right.
 */
#include "../../category_fixture.h"
#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"
#include "feature/category/data/models/category_model.h"
#include "feature/category/data/models/category_payloads.h"
#include "support/wait.h"

#include <QFile>

namespace zv {
namespace {

using testing::categoryJson;
using testing::FakeResponse;

// The smallest object that still reads as a category. Other tests add or remove one key at a time,
// so a failure points at that key.
QJsonObject categoryMinimal()
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("c1")},
                       {QStringLiteral("name"), QStringLiteral("ភេសជ្ជៈ")},
                       {QStringLiteral("created_at"), QStringLiteral("2026-01-02T03:04:05Z")}};
}

TEST(CategoryModelTest, OnlyIdNameAndCreationReadWithTheDefaults)
{
    const CategoryModel c = CategoryModel::fromJson(categoryMinimal());
    EXPECT_EQ(c.id, QStringLiteral("c1"));
    EXPECT_EQ(c.categoryType, CategoryType::platform);
    EXPECT_EQ(c.level, 0);
    EXPECT_FALSE(c.isLeaf);
    EXPECT_EQ(c.status, Status::active);
    EXPECT_EQ(c.sortOrder, 0);
    EXPECT_TRUE(c.commissionInherit);
    EXPECT_TRUE(c.taxInherit);
    EXPECT_EQ(c.taxClass, TaxClass::standard);
    EXPECT_FALSE(c.isTaxExempt);
    EXPECT_TRUE(c.isReturnable);
    EXPECT_EQ(c.returnWindowDays, 7);
    EXPECT_FALSE(c.isFeatured);
    EXPECT_EQ(c.productCount, 0);
    EXPECT_TRUE(c.ancestors.isEmpty());
    EXPECT_FALSE(c.updatedAt.has_value());
    // Writing the defaults out and reading them back has to give an equal category, so no default
    // may be written in a form the reader refuses or reads differently.
    EXPECT_EQ(CategoryModel::fromJson(c.toJson().toObject()), c);
    // Three keys were read but 26 are written: toJson also emits fields that were absent from the
    // input.
    EXPECT_EQ(c.toJson().keys().size(), 26);
}

TEST(CategoryModelTest, ReadingRulesTable)
{
    // One row puts a single value under a single key of the minimal category; reads tells whether
    // parsing succeeds or throws JsonReadError.
    struct Case {
        const char *what;
        QString key;
        QJsonValue value;
        bool reads;
    };
    // The rows separate null from wrong: a null type or update time falls back as if absent, while
    // an unknown word, a number sent as text or a mixed array makes the whole category unreadable.
    const QList<Case> cases = {
        {"a null type is platform", QStringLiteral("category_type"), QJsonValue::Null, true},
        {"an unknown type", QStringLiteral("category_type"), QStringLiteral("foo"), false},
        {"a whole real level", QStringLiteral("level"), 2.0, true},
        {"a level as text", QStringLiteral("level"), QStringLiteral("2"), false},
        {"a null update time", QStringLiteral("updated_at"), QJsonValue::Null, true},
        {"an update time that does not parse", QStringLiteral("updated_at"), QStringLiteral("yesterday"), false},
        {"a leaf flag as text", QStringLiteral("is_leaf"), QStringLiteral("true"), false},
        {"a numeric ancestor", QStringLiteral("ancestors"), QJsonArray{QStringLiteral("a"), 1}, false},
        {"an unknown status", QStringLiteral("status"), QStringLiteral("archived"), false},
    };
    for (const Case &c : cases) {
        QJsonObject json = categoryMinimal();
        json.insert(c.key, c.value);
        if (c.reads)
            EXPECT_NO_THROW(CategoryModel::fromJson(json)) << c.what;
        else
            EXPECT_THROW(CategoryModel::fromJson(json), json::JsonReadError) << c.what;
    }
    // The identifier is read from _id alone; the same value under id does not replace it.
    QJsonObject onlyId = categoryMinimal();
    onlyId.remove(QStringLiteral("_id"));
    onlyId.insert(QStringLiteral("id"), QStringLiteral("c1"));
    EXPECT_THROW(CategoryModel::fromJson(onlyId), json::JsonReadError);
    // A fractional level is accepted and cut towards zero, so 2.7 reads as 2 and is not rounded to
    // 3.
    QJsonObject level = categoryMinimal();
    level.insert(QStringLiteral("level"), 2.7);
    EXPECT_EQ(CategoryModel::fromJson(level).level, 2);
}

TEST(CategoryPayloadTest, CreateKeepsElevenKeysAndUpdateOnlyWhatChanges)
{
    CategoryCreateRequest create;
    create.name = QStringLiteral("Beverages");
    create.categoryType = CategoryType::store;
    create.status = Status::active;
    // toJson and toBody differ on purpose in this check: the first gives all 19 keys, the second
    // just the 11 that have a value. Optional fields left unset do not reach the service.
    EXPECT_EQ(create.toJson().keys().size(), 19);
    const auto body = std::get<json::OrderedObject>(create.toBody());
    EXPECT_EQ(body.keys(), QStringLiteral("name,category_type,sort_order,commission_inherit,tax_class,tax_inherit,"
                                          "is_tax_exempt,is_returnable,return_window_days,is_featured,status")
                               .split(u','));
    EXPECT_EQ(body.value(QStringLiteral("return_window_days")), QJsonValue(7));
    EXPECT_EQ(body.value(QStringLiteral("commission_inherit")), QJsonValue(true));

    // An update starts with nothing set, so its body holds the two assigned fields and no
    // defaults. A default such as return_window_days in here would overwrite the stored value.
    CategoryUpdateRequest update;
    update.name = QStringLiteral("Drinks");
    update.status = Status::inactive;
    EXPECT_EQ(update.toJson().keys().size(), 18);
    EXPECT_EQ(std::get<json::OrderedObject>(update.toBody()).keys(), QStringLiteral("name,status").split(u','));

    // Clearing: an emptied description is sent as "", a cleared parent as null.
    update.description = QString();
    // An unset parent means leave it alone, so clearing needs this separate flag. The key then
    // appears with null, in its usual place between description and status and not at the end.
    update.clearParentCategory = true;
    const auto cleared = std::get<json::OrderedObject>(update.toBody());
    EXPECT_EQ(cleared.keys(), QStringLiteral("name,description,parent_category_id,status").split(u','));
    EXPECT_EQ(cleared.value(QStringLiteral("description")), QJsonValue(QString()));
    EXPECT_TRUE(cleared.value(QStringLiteral("parent_category_id")).isNull());
}

TEST(CategoryPayloadTest, QueryCopyTellsAClearFromAnOmittedField)
{
    // Each with-method returns a changed copy and leaves q as it was, which is why q can be reused
    // in all the lines below. Passing nullopt clears that one filter and keeps the others:
    // dropping the name still leaves the active status.
    const CategoryListQuery q = CategoryListQuery{}.withName(QStringLiteral("tea")).withStatus(Status::active);
    EXPECT_EQ(q.withPage(2).name, QStringLiteral("tea"));
    EXPECT_EQ(q.withPage(2).status, Status::active);
    EXPECT_FALSE(q.withName(std::nullopt).name.has_value());
    EXPECT_FALSE(q.withStatus(std::nullopt).status.has_value());
    EXPECT_EQ(q.withName(std::nullopt).status, Status::active);
    EXPECT_EQ(CategoryListQuery{}.toJson().keys().size(), 9);
}

using CategoryRepositoryTest = testing::CategoryServiceFixture;

// Optional filters that are unset must not appear in the query at all, not even as empty values.
// The four keys that remain come from the query's own defaults.
TEST_F(CategoryRepositoryTest, DefaultQuerySendsOnlyPagingAndSort)
{
    service.on(QStringLiteral("GET"), QStringLiteral("categories"), FakeResponse::ok(QJsonArray{}));
    EXPECT_TRUE(testing::await(repo->getCategories(CategoryListQuery{})).isEmpty());
    EXPECT_EQ(queryKeys(), QStringLiteral("page,limit,sort_by,sort_order").split(u','));
    const auto r = service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories"));
    EXPECT_EQ(r[0].queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(r[0].queryValue(QStringLiteral("limit")), QStringLiteral("10"));
    EXPECT_EQ(r[0].queryValue(QStringLiteral("sort_by")), QStringLiteral("created_at"));
    EXPECT_EQ(r[0].queryValue(QStringLiteral("sort_order")), QStringLiteral("desc"));

    // False is a real filter value and has to be sent as text; only an unset is_leaf is left out.
    // The argument of queryKeys picks the request, so 1 is the second call of this test.
    testing::await(repo->getCategories(CategoryListQuery{}.withName(QStringLiteral("tea")).withIsLeaf(false)));
    EXPECT_EQ(queryKeys(1), QStringLiteral("name,is_leaf,page,limit,sort_by,sort_order").split(u','));
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories"))[1].queryValue(QStringLiteral("is_leaf")),
              QStringLiteral("false"));
    // A name that is set but empty is treated like no name, so an emptied search box lists
    // everything.
    testing::await(repo->getCategories(CategoryListQuery{}.withName(QString())));
    EXPECT_EQ(queryKeys(2), QStringLiteral("page,limit,sort_by,sort_order").split(u','));
}

TEST_F(CategoryRepositoryTest, ListDataFormsAndOneBadCategoryIsSkipped)
{
    const QString path = QStringLiteral("categories");
    // The list may arrive wrapped in an inner data object as well as bare. Each later service.on
    // call replaces the scripted answer for the same path.
    service.on(QStringLiteral("GET"), path,
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{categoryJson(QStringLiteral("a"))}}}));
    EXPECT_EQ(testing::await(repo->getCategories(CategoryListQuery{})).size(), 1);
    // Data that is neither a list nor a wrapper, here a text and then a number, gives an empty
    // list and no exception.
    service.on(QStringLiteral("GET"), path, FakeResponse::ok(QJsonValue(QStringLiteral("x"))));
    EXPECT_TRUE(testing::await(repo->getCategories(CategoryListQuery{})).isEmpty());
    service.on(QStringLiteral("GET"), path, FakeResponse::ok(QJsonValue(42)));
    EXPECT_TRUE(testing::await(repo->getCategories(CategoryListQuery{})).isEmpty());
    // Without created_at the row cannot be read. It is dropped by itself, so one damaged category
    // does not hide the others on the page.
    QJsonObject bad = categoryJson(QStringLiteral("b"));
    bad.remove(QStringLiteral("created_at"));
    service.on(QStringLiteral("GET"), path, FakeResponse::ok(QJsonArray{categoryJson(QStringLiteral("a")), bad}));
    const auto rows = testing::await(repo->getCategories(CategoryListQuery{}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, QStringLiteral("a"));
}

TEST_F(CategoryRepositoryTest, UpdateWithIconSendsTextFieldsAndTheFileUnderOneSegment)
{
    const QString icon = dir.path() + QStringLiteral("/drinks.png");
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNGDATA");
    // Closing writes the buffered bytes to disk before the repository reads the file.
    file.close();
    service.on(QStringLiteral("PUT"), QStringLiteral("categories/*"), FakeResponse::ok(categoryJson(QStringLiteral("a/b?c"))));
    CategoryUpdateRequest update;
    update.name = QStringLiteral("Drinks");
    update.status = Status::active;
    update.iconPath = icon;
    // The banner path is set too, yet the parts expected below are just name, status and icon.
    update.bannerPath = icon;
    testing::await(repo->updateCategory(QStringLiteral("a/b?c"), update));

    const auto r = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("categories/*"));
    ASSERT_EQ(r.size(), 1);
    // The id contains a slash and a question mark. They must be escaped as %2F and %3F, otherwise
    // the slash would start another path segment and the question mark a query string.
    EXPECT_EQ(r[0].path, QStringLiteral("categories/a%2Fb%3Fc"));
    EXPECT_TRUE(r[0].header("content-type").startsWith("multipart/form-data"));
    QStringList names;
    for (const auto &part : r[0].parts)
        names.append(part.name);
    EXPECT_EQ(names, QStringLiteral("name,status,icon").split(u','));
    EXPECT_EQ(r[0].parts.last().fileName, QStringLiteral("drinks.png"));
    EXPECT_EQ(r[0].parts.last().data, QByteArray("PNGDATA"));
}

TEST_F(CategoryRepositoryTest, CreateWithIconSendsTheDefaultsAsText)
{
    // The extension is one with no known file type, which leads to the application/octet-stream
    // content type checked at the end.
    const QString icon = dir.path() + QStringLiteral("/icon.zvq");
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("X");
    file.close();
    service.on(QStringLiteral("POST"), QStringLiteral("categories"), FakeResponse::ok(categoryJson(QStringLiteral("n"))));
    CategoryCreateRequest create;
    create.name = QStringLiteral("ភេសជ្ជៈ");
    create.iconPath = icon;
    EXPECT_EQ(testing::await(repo->createCategory(create)).id, QStringLiteral("n"));
    const auto r = service.requestsTo(QStringLiteral("POST"), QStringLiteral("categories"));
    ASSERT_EQ(r.size(), 1);
    // The 11 default keys of a create plus the icon make 12 parts. They keep the order of the JSON
    // body, so index 1 is category_type, 3 is commission_inherit and 8 is return_window_days;
    // booleans and numbers travel as plain text.
    ASSERT_EQ(r[0].parts.size(), 12);
    EXPECT_EQ(r[0].parts[1].data, QByteArray("store"));
    EXPECT_EQ(r[0].parts[3].data, QByteArray("true"));
    EXPECT_EQ(r[0].parts[8].data, QByteArray("7"));
    EXPECT_EQ(r[0].parts.last().name, QStringLiteral("icon"));
    EXPECT_TRUE(r[0].parts.last().contentType.startsWith("application/octet-stream"));
}

TEST_F(CategoryRepositoryTest, EmptyIdUnreadableIconAndAnAnswerWithoutACategoryFail)
{
    // An empty id is refused before sending, since it would otherwise turn the path into that of
    // the whole collection.
    EXPECT_THROW(testing::await(repo->getCategory(QString())), ValidationException);
    CategoryUpdateRequest update;
    update.name = QStringLiteral("x");
    EXPECT_THROW(testing::await(repo->updateCategory(QString(), update)), ValidationException);
    update.iconPath = dir.path() + QStringLiteral("/missing.png");
    EXPECT_THROW(testing::await(repo->updateCategory(QStringLiteral("x"), update)), AppException);
    // All three failures above happen before anything is sent, including the icon that cannot be
    // opened, so no half-made update reaches the service.
    EXPECT_TRUE(service.requests().isEmpty());

    // A successful status with null data is still a failure for a create, because the caller is
    // promised a category to work with.
    service.on(QStringLiteral("POST"), QStringLiteral("categories"), FakeResponse::ok(QJsonValue::Null));
    CategoryCreateRequest create;
    create.name = QStringLiteral("x");
    EXPECT_THROW(testing::await(repo->createCategory(create)), json::JsonReadError);
}

} // namespace
} // namespace zv

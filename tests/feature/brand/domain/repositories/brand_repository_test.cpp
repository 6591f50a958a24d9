#include "../../brand_fixture.h"
#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"
#include "feature/brand/data/models/brand_model.h"
#include "support/wait.h"

#include <QFile>

namespace zv {
namespace {

using testing::brandJson;
using testing::FakeResponse;

TEST(BrandModelTest, ReadsOnlyUnderscoreIdAndStrictStatuses)
{
    QJsonObject onlyId = brandJson(QStringLiteral("x"));
    onlyId.remove(QStringLiteral("_id"));
    onlyId.insert(QStringLiteral("id"), QStringLiteral("x"));
    EXPECT_THROW(Brand::fromJson(onlyId), json::JsonReadError);

    QJsonObject pending = brandJson(QStringLiteral("x"));
    pending.insert(QStringLiteral("verification_status"), QStringLiteral("pending"));
    EXPECT_THROW(Brand::fromJson(pending), json::JsonReadError);

    QJsonObject verified = brandJson(QStringLiteral("x"));
    verified.insert(QStringLiteral("status"), QStringLiteral("verified"));
    EXPECT_THROW(Brand::fromJson(verified), json::JsonReadError);

    QJsonObject badId = brandJson(QStringLiteral("x"));
    badId.insert(QStringLiteral("category_ids"), QJsonArray{QStringLiteral("c1"), 2});
    EXPECT_THROW(Brand::fromJson(badId), json::JsonReadError);

    QJsonObject textCount = brandJson(QStringLiteral("x"));
    textCount.insert(QStringLiteral("product_count"), QStringLiteral("3"));
    EXPECT_THROW(Brand::fromJson(textCount), json::JsonReadError);
}

TEST(BrandModelTest, DefaultsCountsAndWritesTheEighteenKeys)
{
    QJsonObject json = brandJson(QStringLiteral("x"));
    json.insert(QStringLiteral("category_ids"), QJsonValue::Null);
    json.insert(QStringLiteral("product_count"), 3.9);
    const Brand brand = Brand::fromJson(json);
    EXPECT_TRUE(brand.categoryIds.isEmpty());
    EXPECT_EQ(brand.productCount, 3);
    EXPECT_EQ(brand.storeCount, 0);
    EXPECT_FALSE(brand.logoUrl.has_value());

    const json::OrderedObject out = brand.toJson();
    EXPECT_EQ(out.keys(), QStringLiteral("_id,name,logo_url,banner_url,description,website,store_id,verification_status,status,category_ids,product_count,store_count,requested_by,approved_by,approved_at,sort_order,created_at,updated_at").split(u','));
    EXPECT_TRUE(out.value(QStringLiteral("logo_url")).isNull());
    EXPECT_EQ(Brand::fromJson(out.toObject()), brand);
}

TEST(BrandModelTest, ListDataFormsAndOneBadBrandIsSkipped)
{
    EXPECT_EQ(brandsFromData(QJsonObject{{QStringLiteral("data"), QJsonArray{brandJson(QStringLiteral("a"))}}}).size(), 1);
    EXPECT_TRUE(brandsFromData(QJsonValue(7)).isEmpty());
    EXPECT_TRUE(brandsFromData(QJsonValue(QStringLiteral("x"))).isEmpty());
    QJsonObject bad = brandJson(QStringLiteral("b"));
    bad.remove(QStringLiteral("name"));
    const QList<Brand> rows = brandsFromData(QJsonArray{brandJson(QStringLiteral("a")), bad, 3});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, QStringLiteral("a"));
}

using BrandRepositoryTest = testing::BrandServiceFixture;

TEST_F(BrandRepositoryTest, DefaultQuerySendsOnlyTheFixedParameters)
{
    service.on(QStringLiteral("GET"), QStringLiteral("brands"), FakeResponse::ok(QJsonArray{}));
    testing::await(repo->getBrands(BrandListQuery{}));
    const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("brands"));
    ASSERT_EQ(requests.size(), 1);
    QStringList keys;
    for (const auto &item : requests[0].query.queryItems())
        keys.append(item.first);
    EXPECT_EQ(keys, QStringLiteral("page,limit,verification_status,sort_by,sort_order").split(u','));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("limit")), QStringLiteral("10"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("verification_status")), QStringLiteral("verified"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("sort_by")), QStringLiteral("created_at"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("sort_order")), QStringLiteral("desc"));
}

TEST_F(BrandRepositoryTest, TotalComesFromPagingOrFromTheBrandsRead)
{
    service.on(QStringLiteral("GET"), QStringLiteral("brands"), FakeResponse::body(200, testing::brandPageAnswer(0, 0, 25)));
    BrandPage page = testing::await(repo->getBrands(BrandListQuery{}));
    EXPECT_TRUE(page.brands.isEmpty());
    EXPECT_EQ(page.total, 25);

    QJsonArray four;
    for (int i = 0; i < 4; ++i)
        four.append(brandJson(QStringLiteral("b%1").arg(i)));
    service.on(QStringLiteral("GET"), QStringLiteral("brands"), FakeResponse::ok(four));
    page = testing::await(repo->getBrands(BrandListQuery{}));
    EXPECT_EQ(page.brands.size(), 4);
    EXPECT_EQ(page.total, 4);

    service.on(QStringLiteral("GET"), QStringLiteral("brands"), FakeResponse::ok(QJsonValue(7)));
    page = testing::await(repo->getBrands(BrandListQuery{}));
    EXPECT_TRUE(page.brands.isEmpty());
    EXPECT_EQ(page.total, 0);

    QJsonObject bad = brandJson(QStringLiteral("b"));
    bad.insert(QStringLiteral("status"), QStringLiteral("verified"));
    service.on(QStringLiteral("GET"), QStringLiteral("brands"), FakeResponse::ok(QJsonArray{brandJson(QStringLiteral("a")), bad}));
    page = testing::await(repo->getBrands(BrandListQuery{}));
    ASSERT_EQ(page.brands.size(), 1); // the unreadable brand is left out
    EXPECT_EQ(page.brands.first().id, QStringLiteral("a"));
}

TEST_F(BrandRepositoryTest, CreateWithoutLogoSendsOnlyNameAndStatusAsJson)
{
    service.on(QStringLiteral("POST"), QStringLiteral("brands"), FakeResponse::ok(brandJson(QStringLiteral("n"))));
    CreateBrandPayload payload;
    payload.name = QStringLiteral("ផ្កាឈូក");
    payload.status = Status::active;
    const Brand created = testing::await(repo->createBrand(payload));
    EXPECT_EQ(created.id, QStringLiteral("n"));
    const auto requests = service.requestsTo(QStringLiteral("POST"), QStringLiteral("brands"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].jsonObject(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("ផ្កាឈូក")},
                                                     {QStringLiteral("status"), QStringLiteral("active")}}));
    EXPECT_TRUE(requests[0].header("content-type").startsWith("application/json"));
}

TEST_F(BrandRepositoryTest, UpdateWithLogoSendsAMultipartFormUnderOneSegment)
{
    const QString logo = dir.path() + QStringLiteral("/logo.png");
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNGDATA");
    file.close();
    service.on(QStringLiteral("PUT"), QStringLiteral("brands/*"), FakeResponse::ok(brandJson(QStringLiteral("a/b"))));

    UpdateBrandPayload payload;
    payload.name = QStringLiteral("Mekong Mills");
    payload.description = QString();
    payload.status = Status::inactive;
    payload.logoPath = logo;
    testing::await(repo->updateBrand(QStringLiteral("a/b"), payload));

    const auto requests = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("brands/*"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, QStringLiteral("brands/a%2Fb"));
    EXPECT_TRUE(requests[0].header("content-type").startsWith("multipart/form-data"));
    EXPECT_TRUE(requests[0].header("accept").isEmpty());
    QStringList names;
    for (const auto &part : requests[0].parts)
        names.append(part.name);
    EXPECT_EQ(names, QStringLiteral("name,description,status,logo").split(u','));
    EXPECT_EQ(requests[0].parts.last().fileName, QStringLiteral("logo.png"));
    EXPECT_EQ(requests[0].parts.last().data, QByteArray("PNGDATA"));
    // An emptied description goes as an empty text, so the service clears it.
    EXPECT_EQ(requests[0].parts[1].data, QByteArray());
}

TEST_F(BrandRepositoryTest, EmptyIdAndUnreadableLogoFailBeforeSending)
{
    UpdateBrandPayload payload;
    payload.name = QStringLiteral("Angkor Lights");
    EXPECT_THROW(testing::await(repo->updateBrand(QString(), payload)), ValidationException);
    payload.logoPath = dir.path() + QStringLiteral("/missing.png");
    EXPECT_THROW(testing::await(repo->updateBrand(QStringLiteral("x"), payload)), AppException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(BrandRepositoryTest, AnAnswerWithoutABrandFailsTheSave)
{
    service.on(QStringLiteral("POST"), QStringLiteral("brands"), FakeResponse::ok(QJsonValue::Null));
    CreateBrandPayload payload;
    payload.name = QStringLiteral("x");
    EXPECT_THROW(testing::await(repo->createBrand(payload)), json::JsonReadError);
}

} // namespace
} // namespace zv

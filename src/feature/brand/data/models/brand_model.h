#pragma once

#include "core/enums/brand_verification_status.h"
#include "core/enums/status.h"
#include "core/network/api_client.h"
#include "core/utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// One brand as the service sends it. Only "_id" names it; a record that carries "id" alone
// does not read.
struct Brand {
    QString id;
    QString name;
    std::optional<QString> logoUrl;
    std::optional<QString> bannerUrl;
    std::optional<QString> description;
    std::optional<QString> website;
    QString storeId;
    BrandVerificationStatus verificationStatus = BrandVerificationStatus::unverified;
    Status status = Status::active;
    QStringList categoryIds;
    int productCount = 0;
    int storeCount = 0;
    std::optional<QString> requestedBy;
    std::optional<QString> approvedBy;
    std::optional<QString> approvedAt;
    int sortOrder = 0;
    QString createdAt;
    std::optional<QString> updatedAt;

    // Throws json::JsonReadError for a missing or mistyped required field, an unknown status
    // word, a non-text category id or a count that is not a number: no partial brand.
    static Brand fromJson(const QJsonObject &json);
    // The eighteen keys in the order above, absent values as null.
    json::OrderedObject toJson() const;
    QString toString() const;

    bool operator==(const Brand &) const = default;
};

size_t qHash(const Brand &brand, size_t seed = 0);

// The parameters of one list request; empty ones are left out of the query.
struct BrandListQuery {
    std::optional<QString> name;
    int page = 1;
    int limit = 10;
    std::optional<Status> status;
    BrandVerificationStatus verificationStatus = BrandVerificationStatus::verified;
    std::optional<QString> storeId;
    QString sortBy = QStringLiteral("created_at");
    QString sortOrder = QStringLiteral("desc");

    BrandListQuery withName(std::optional<QString> value) const;
    BrandListQuery withPage(int value) const;
    BrandListQuery withStatus(std::optional<Status> value) const;

    QueryItems toQuery() const;
    QString toString() const;

    bool operator==(const BrandListQuery &) const = default;
};

size_t qHash(const BrandListQuery &query, size_t seed = 0);

// The fields a create and an update carry; the two payload types share them.
struct BrandPayloadFields {
    QString name;
    std::optional<QString> logoUrl;
    std::optional<QString> bannerUrl;
    std::optional<QString> description;
    std::optional<QString> website;
    std::optional<QStringList> categoryIds;
    std::optional<BrandVerificationStatus> verificationStatus;
    std::optional<Status> status;
    std::optional<int> sortOrder;
    std::optional<QString> metaTitle;
    std::optional<QString> metaDescription;
    // A local logo file to upload; never serialised.
    std::optional<QString> logoPath;

    // The eleven keys in order, absent values as null.
    json::OrderedObject toJson() const;
    // Nulls dropped; JSON without a logo, else a multipart form whose file part "logo" is read
    // from disk (an unreadable file throws before anything is sent).
    RequestBody toBody() const;

    bool operator==(const BrandPayloadFields &) const = default;
};

struct CreateBrandPayload : BrandPayloadFields {
    QString toString() const;
    bool operator==(const CreateBrandPayload &) const = default;
};

struct UpdateBrandPayload : BrandPayloadFields {
    QString toString() const;
    bool operator==(const UpdateBrandPayload &) const = default;
};

size_t qHash(const BrandPayloadFields &payload, size_t seed = 0);

struct BrandPage {
    QList<Brand> brands;
    int total = 0;
};

// A list answer's data: an array of brands, or an object whose "data" is one; else no brands.
QList<Brand> brandsFromData(const QJsonValue &data);

} // namespace zv

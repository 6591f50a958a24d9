#include "feature/category/data/models/category_model.h"

#include "core/utils/json_read.h"

#include <QJsonArray>

namespace zv {

CategoryModel CategoryModel::fromJson(const QJsonObject &json)
{
    using namespace json;
    CategoryModel m;
    m.id = readId(json);
    m.name = readString(json, {"name"});
    m.description = readOptString(json, {"description"});
    m.parentCategoryId = readOptString(json, {"parent_category_id", "parent_id"});
    m.iconUrl = readOptString(json, {"icon_url", "icon"});
    m.bannerUrl = readOptString(json, {"banner_url"});
    m.color = readOptString(json, {"color"});
    m.storeId = readOptString(json, {"store_id"});
    m.categoryType = fromWire<CategoryType>(readString(json, {"category_type"})).value_or(CategoryType::platform);
    m.level = int(readInt(json, {"level"}));
    m.isLeaf = readBool(json, {"is_leaf"});
    m.sortOrder = int(readInt(json, {"sort_order"}));
    m.commissionRate = readOptDouble(json, {"commission_rate"});
    m.commissionInherit = readBool(json, {"commission_inherit"}, true);
    m.taxClass = fromWire<TaxClass>(readString(json, {"tax_class"})).value_or(TaxClass::standard);
    m.taxInherit = readBool(json, {"tax_inherit"}, true);
    m.isTaxExempt = readBool(json, {"is_tax_exempt"});
    m.isReturnable = readBool(json, {"is_returnable"}, true);
    m.returnWindowDays = int(readInt(json, {"return_window_days"}, 7));
    m.isFeatured = readBool(json, {"is_featured"});
    m.status = fromWire<Status>(readString(json, {"status"})).value_or(Status::active);
    m.productCount = int(readInt(json, {"product_count"}));
    m.totalProductCount = int(readInt(json, {"total_product_count"}));
    for (const QJsonValue &ancestor : readList(json, {"ancestors"})) {
        if (ancestor.isString())
            m.ancestors.append(ancestor.toString());
    }
    m.createdAt = readDate(json, {"created_at"}).value_or(QDateTime());
    m.updatedAt = readDate(json, {"updated_at"});
    return m;
}

} // namespace zv

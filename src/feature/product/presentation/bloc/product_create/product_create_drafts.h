#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QString>

#include <memory>

namespace zv {

class StringBox;

// The creation wizard's typed work of one user and store, kept between openings. Media,
// variants and the analysis and internal entries are not kept: the service's draft holds
// the uploaded media, and a picked file may be gone by the next opening.
class ProductCreateDrafts {
public:
    virtual ~ProductCreateDrafts() = default;
    virtual OrderedVariantMap load(const QString &key) const = 0;
    virtual void save(const QString &key, const OrderedVariantMap &data) = 0;
    virtual void remove(const QString &key) = 0;

    // What of the wizard data is kept.
    static OrderedVariantMap keptPart(const OrderedVariantMap &data);
    // The key of one user's work in one store.
    static QString keyFor(const QString &userId, const QString &storeId);
};

// The typed work in a text box, one JSON record per key.
class BoxProductCreateDrafts final : public ProductCreateDrafts {
public:
    static constexpr char boxName[] = "product_create_drafts";

    explicit BoxProductCreateDrafts(std::shared_ptr<StringBox> box);
    OrderedVariantMap load(const QString &key) const override;
    void save(const QString &key, const OrderedVariantMap &data) override;
    void remove(const QString &key) override;

private:
    std::shared_ptr<StringBox> m_box;
};

} // namespace zv

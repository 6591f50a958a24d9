#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"

#include <QString>

#include <optional>

namespace zv {

// The editing wizard's working copy of a product at edit start: 40 keys in a fixed order.
OrderedVariantMap productEditDataFrom(const Product &product);

// Whether the edit data names a primary category (an id that is not blank, or a chosen record).
bool productEditHasPrimaryCategory(const OrderedVariantMap &editData);

// Whether the edit holds a product name that is blank after trimming (a name it never held is
// not blank: the product keeps its own).
bool productEditNameBlank(const OrderedVariantMap &editData);

// Why the edit's prices cannot be saved, as the message to show; none when they can. A selling
// price the edit changed must be above 0 (a product with variants is priced by them), no price may be below 0 or
// be a text that could not be read as money.
std::optional<QString> productEditPriceRefusal(const OrderedVariantMap &editData, const Product &loaded);

// A number field whose text its rule refused keeps the text in the edit data, and a video link
// the player cannot take stays as typed; Save is then refused on that field's step with this
// message.
struct EditFieldRefusal {
    int step = 0;
    QString message;
};
std::optional<EditFieldRefusal> productEditFieldRefusal(const OrderedVariantMap &editData);

// The update body of an edit. `loaded` is the product as the edit began: a text, list, picture
// list or SEO part it had and the edit emptied is sent empty (keepEmpty), so the clearing is saved.
// A value of the wrong kind throws std::invalid_argument; a picture still waiting for its upload
// throws ValidationException.
ProductWizardPayload productPayloadFromEditData(const OrderedVariantMap &editData, const Product &loaded);

} // namespace zv

#pragma once

#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/pages/pos_scope.h"

#include <optional>

namespace zv {

// The parked carts of the selling screen.
class DraftSalePage {
public:
    // Pushes the drafts page over the screen's draft holder; the chosen draft, or nothing. It
    // ends with the holder.
    static Job<std::optional<PosDraftSaleModel>> show(PosScope scope);
};

} // namespace zv

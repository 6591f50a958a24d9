#include "feature/pos/presentation/pages/draft_sale_page.h"

namespace zv {

// Stand-in until the drafts page lands.
QCoro::Task<std::optional<PosDraftSaleModel>> DraftSalePage::show(PosScope scope)
{
    Q_UNUSED(scope);
    co_return std::nullopt;
}

} // namespace zv

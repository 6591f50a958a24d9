#pragma once

#include "feature/pos/presentation/cubit/draft_sale_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class PosDraftSaleService;
struct CartState;

// The carts parked on this machine: list, search, park and delete. Once closed, every
// operation does nothing; only search passes a failure on.
class DraftSaleCubit final : public Cubit<DraftSaleState> {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit DraftSaleCubit(std::shared_ptr<PosDraftSaleService> service, Clock clock = {}, QObject *parent = nullptr);

    Job<> loadDrafts(std::optional<QString> cashierId, std::optional<QString> terminalId);
    void search(const QString &text);
    // The new draft's id, or empty text when nothing was saved.
    Job<QString> saveDraft(CartState cart, QString cashierId, QString cashierName, QString shiftId, QString terminalId);
    // Completes normally either way while the holder is open; false when the draft could not be
    // deleted (the state then holds the error), so that a caller who must not leave it behind
    // can try again.
    Job<bool> deleteDraft(QString draftId);

private:
    std::shared_ptr<PosDraftSaleService> m_service;
    Clock m_clock;
};

} // namespace zv

#pragma once

#include "feature/pos/presentation/cubit/payment_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QJsonObject>

#include <memory>
#include <optional>

namespace zv {

class PaidSaleRecorder;
class PosRepository;
struct CartState;

namespace json {
class OrderedObject;
}

// What the cashier chose and entered for paying the cart, and the recording of the sale.
// The setters do no validation; charge refuses a missing terminal or shift and cash below
// the total before anything is sent, and never fails towards the caller.
class PaymentCubit final : public Cubit<PaymentState> {
    Q_OBJECT
public:
    // With a recorder, a KHQR sale is recorded by it, the till's one owner of paid sales, so
    // that it goes on when this holder closes and is never sent twice.
    explicit PaymentCubit(std::shared_ptr<PosRepository> repository, std::shared_ptr<PaidSaleRecorder> recorder = nullptr,
                          QObject *parent = nullptr);

    void selectMethod(PosPaymentMethod method);
    // Dollars as an amount field reads them; each is held as whole cents (rounded half up).
    void setCashReceived(double dollars);
    void setCardAuthCode(std::optional<QString> code);
    void setSplitCash(double dollars);
    void setSplitCard(double dollars);
    void setCashInputCurrency(SupportedCurrency currency);
    // Back to the start for the next sale; the cashier's cash currency stays.
    void reset();

    // With qrData the sale is a KHQR payment, whatever method is selected. True once the service
    // recorded the sale: a listener may already have reset the state by the time the caller reads it.
    Job<bool> charge(CartState cart, QString shiftId, QString terminalId, std::optional<QJsonObject> qrData = std::nullopt);

    // The sale request, keys in the order the service's body is built from.
    static json::OrderedObject buildSaleMap(const CartState &cart, const PaymentState &payment,
                                            const QString &shiftId, const QString &terminalId,
                                            const std::optional<QJsonObject> &qrData);

    static inline const QString noShiftText =
        QStringLiteral("Select a terminal and open a shift before charging.");

private:
    std::shared_ptr<PosRepository> m_repository;
    std::shared_ptr<PaidSaleRecorder> m_recorder;
};

} // namespace zv

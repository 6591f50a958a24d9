#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class AuthService;

// The cart between two selling screens of one session. Each screen has a cart holder of its
// own, gone with the screen when the cashier opens another rail entry or the window switches
// layout; the screen leaves its cart here on every change and the next one takes it up.
// A cart is given back only to the cashier who left it, and sign-out forgets it (and the cash
// currency chosen).
class PosCartKeeper {
public:
    struct Kept {
        CartState cart;
        std::optional<QString> loadedDraftId;
    };

    static PosCartKeeper &shared();

    // An empty cart keeps nothing.
    void keep(const QString &userId, const CartState &cart, const std::optional<QString> &loadedDraftId);
    std::optional<Kept> keptFor(const QString &userId) const;
    void forget();
    // The currency the cashier last chose for typing cash, kept for the rest of the session
    // (an emptied cart does not forget it).
    void keepCashInputCurrency(const QString &userId, SupportedCurrency currency);
    std::optional<SupportedCurrency> cashInputCurrencyFor(const QString &userId) const;
    // Forgets the cart when that session's user signs out or another signs in.
    void followSession(const std::shared_ptr<AuthService> &auth);

private:
    QString m_userId;
    std::optional<Kept> m_kept;
    QString m_cashInputUserId;
    std::optional<SupportedCurrency> m_cashInput;
    const AuthService *m_followed = nullptr;
};

} // namespace zv

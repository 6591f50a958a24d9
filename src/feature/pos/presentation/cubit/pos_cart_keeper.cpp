/*
 * Keeps one cart and one cash currency in memory for the whole process, each stored beside the id
 * of the user who left it, and returns either only when the asking id matches. The two have
 * separate owners, so emptying the cart leaves the currency alone. followSession ties both to the
 * signed-in user and drops what belongs to somebody else.
 */
#include "feature/pos/presentation/cubit/pos_cart_keeper.h"

#include "core/services/auth_service.h"
#include "core/session/user.h"

#include <QCoreApplication>

namespace zv {

PosCartKeeper &PosCartKeeper::shared()
{
    static PosCartKeeper keeper;
    return keeper;
}

void PosCartKeeper::keep(const QString &userId, const CartState &cart, const std::optional<QString> &loadedDraftId)
{
    if (cart.items.isEmpty() || userId.isEmpty()) {
        forget();
        return;
    }
    m_userId = userId;
    m_kept = Kept{cart, loadedDraftId};
}

std::optional<PosCartKeeper::Kept> PosCartKeeper::keptFor(const QString &userId) const
{
    if (userId.isEmpty() || userId != m_userId)
        return std::nullopt;
    return m_kept;
}

void PosCartKeeper::forget()
{
    m_userId.clear();
    m_kept.reset();
}

void PosCartKeeper::keepCashInputCurrency(const QString &userId, SupportedCurrency currency)
{
    if (userId.isEmpty())
        return;
    m_cashInputUserId = userId;
    m_cashInput = currency;
}

std::optional<SupportedCurrency> PosCartKeeper::cashInputCurrencyFor(const QString &userId) const
{
    if (userId.isEmpty() || userId != m_cashInputUserId)
        return std::nullopt;
    return m_cashInput;
}

void PosCartKeeper::followSession(const std::shared_ptr<AuthService> &auth)
{
    if (!auth || auth.get() == m_followed)
        return;
    m_followed = auth.get();
    // A change that still carries the owner's id leaves both values in place. The two ids are
    // compared separately because they may differ.
    QObject::connect(auth.get(), &AuthService::userChanged, qApp, [this](const std::optional<User> &user) {
        if (!user || user->id != m_userId)
            forget();
        if (!user || user->id != m_cashInputUserId) {
            m_cashInputUserId.clear();
            m_cashInput.reset();
        }
    });
    // Clears the remembered address once the service is gone, so a later service allocated at the
    // same address is still connected.
    QObject::connect(auth.get(), &QObject::destroyed, qApp, [this, followed = auth.get()] {
        if (m_followed == followed)
            m_followed = nullptr;
    });
}

} // namespace zv

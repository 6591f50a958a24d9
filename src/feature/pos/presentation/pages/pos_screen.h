#pragma once

#include "core/services/pos_shift_entity.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/currency_state.h"
#include "feature/pos/presentation/cubit/payment_state.h"
#include "feature/pos/presentation/pages/pos_scope.h"
#include "feature/pos/presentation/widgets/product_panel.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AuthService;
class CartCubit;
class CustomerDisplayController;
class CustomerDisplayWindowService;
class PosCartKeeper;
class PosLayout;
class PosTopBar;
struct PosDraftSaleModel;
struct PosProductEntity;
struct User;
class PaidSaleRecorder;

// The one way a product reaches the cart from a card, a keyboard scan or a camera scan:
// one unit added, the variant selector opened, or a warning when stock does not allow it. A
// refusal goes to `refused` when one is given (a scan reports it in its own box), else to a toast.
enum class ProductTapResult { added, choosing, refused };
ProductTapResult handleProductTap(QWidget *context, const std::shared_ptr<CartCubit> &cart, const PosProductEntity &product,
                                  const std::function<void(const QString &)> &refused = {});

// The cashier's selling screen. It owns the point-of-sale state holders for as long as it is
// shown, keeps the customer display in step with a cash payment, runs the after-payment
// sequence (cart, products, display, draft, cash drawer, receipt) and the top bar's and the
// draft bar's actions.
class PosScreen final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        ProductPanel::Services panel;
        std::shared_ptr<AuthService> auth;                           // the session's by default
        std::shared_ptr<CustomerDisplayController> display;          // the registry's by default
        std::shared_ptr<CustomerDisplayWindowService> displayWindow; // the registry's by default
        std::function<QDateTime()> clock;                            // the top bar's clock
        int displayClearMs = 800;
        PosCartKeeper *cartKeeper = nullptr; // the session's by default
        std::shared_ptr<PaidSaleRecorder> recorder;  // the registry's by default
    };

    // The state holders come from the service registry, new ones for this screen.
    explicit PosScreen(Navigator *navigator, QWidget *parent = nullptr);
    PosScreen(PosScope scope, QWidget *parent, Options options);
    ~PosScreen() override;

    static PosScope scopeFromRegistry(Navigator *navigator);
    // "KHQR sale recorded: receipt RVS-20260314-0007"
    static QString lateSaleRecordedText(const QString &receiptNumber);
    // The name shown and printed for the cashier.
    static QString cashierDisplayName(const std::optional<User> &user);

    const PosScope &scope() const { return m_scope; }
    PosTopBar *topBar() const { return m_topBar; }
    PosLayout *body() const { return m_layout; }
    const std::optional<QString> &loadedDraftId() const { return m_loadedDraftId; }
    const std::optional<PosShiftEntity> &currentShift() const { return m_currentShift; }
    const std::optional<QString> &lastHandledSaleId() const { return m_lastHandledSaleId; }

    void saveDraftManually();
    void openDrafts();
    // Puts a chosen draft's cart in place; the draft stays stored until its cart is paid.
    void loadDraft(const PosDraftSaleModel &draft);
    void openCurrency();
    void openCustomerDisplay();
    void openSettings();
    void openSaleHistory();
    void openCloseShift();

protected:
    // Keys typed while no text field is being edited go to the scan field: a keyboard-wedge
    // scanner types into whatever holds the focus (a card just tapped, the rail).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void afterFirstFrame();
    void rebuildTopBar();
    PosLayout *makeBody();
    // A new interface language: the bar and the body are made again from the holders, which
    // keep every state, so that every text on the screen is in the new language.
    void retranslate();
    void onPaymentState();
    void onCartState();
    void onCurrencyState();
    void runListeners();
    void onPaymentSuccess(const PaymentState &payment);
    // The cash drawer and the receipt of a recorded sale, and "Payment successful" on the display.
    void runAfterPaymentAutomation(const CartState &receiptCart, const PaymentState &payment);
    // A paid KHQR sale the till's owner recorded after its dialog or its screen had gone.
    void announceLateSale(const QString &md5);
    // A card tap or a scan: into the cart, or kept for after the charge that is running.
    void takeProduct(const PosProductEntity &product);
    void addQueuedProducts();
    // Whether a KHQR dialog is open over this screen's window.
    bool checkoutDialogOpen() const;
    // Whether any sheet or dialog is open over this screen's window.
    bool sheetOpen() const;
    void keepCart();
    void showCashOnDisplay(money::Cents total);
    std::optional<User> user() const;

    PosScope m_scope;
    Options m_options;
    PosTopBar *m_topBar = nullptr;
    PosLayout *m_layout = nullptr;
    std::optional<QString> m_loadedDraftId;
    std::optional<PosShiftEntity> m_currentShift;
    std::optional<QString> m_lastHandledSaleId;
    // The draft the running charge pays for, taken when it started.
    std::optional<QString> m_chargedDraftId;
    // Products tapped or scanned while a charge ran or a KHQR dialog was open, for the cart
    // once that has ended.
    QList<PosProductEntity> m_queuedProducts;
    PaymentState m_prevPayment;
    CartState m_prevCart;
    CurrencyState m_prevCurrency;
    // While the after-payment sequence runs, listeners wait and then see its end state.
    bool m_holdListeners = false;
};

} // namespace zv

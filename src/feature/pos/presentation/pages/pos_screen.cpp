#include "feature/pos/presentation/pages/pos_screen.h"

#include "core/di/service_locator.h"
#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "feature/pos/domain/services/customer_display_controller.h"
#include "feature/pos/domain/services/customer_display_window_service.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/payment_receipt.h"
#include "feature/pos/presentation/cubit/pos_cart_keeper.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "feature/pos/presentation/pages/customer_display_screen.h"
#include "feature/pos/presentation/pages/draft_sale_page.h"
#include "feature/printing/presentation/pages/printer_settings_page.h"
#include "feature/pos/presentation/pages/sale_history_screen.h"
#include "feature/pos/presentation/pages/shift_close_screen.h"
#include "feature/pos/presentation/widgets/bakong_payment_dialog.h"
#include "feature/pos/presentation/widgets/barcode_scan_field.h"
#include "feature/pos/presentation/widgets/pending_paid_sales.h"
#include "feature/pos/data/services/paid_sale_recorder.h"
#include "feature/pos/presentation/widgets/pos_layout.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/pos_top_bar.h"
#include "feature/pos/presentation/widgets/product_panel.h"
#include "feature/pos/presentation/widgets/variant_selector_dialog.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/sheet_host.h"
#include "shared/widgets/widget_rebuild.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDebug>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

// Units of a product (no variant) or of one of its variants already in the cart.
qint64 unitsInCart(const CartState &cart, const QString &productId, const std::optional<QString> &variantId)
{
    qint64 units = 0;
    for (const PosCartItemEntity &item : cart.items)
        if (item.productId == productId && item.variantId == variantId)
            units += item.qty;
    return units;
}

QString insufficientStock(qint64 stock)
{
    return t("pos.barcode.insufficient_stock", {{"stock", QString::number(stock)}});
}

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Whether the widget is a field the cashier is typing into.
bool posScreenEditsText(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

} // namespace

ProductTapResult handleProductTap(QWidget *context, const std::shared_ptr<CartCubit> &cart, const PosProductEntity &product,
                                  const std::function<void(const QString &)> &refused)
{
    auto refuse = [&](const QString &message) {
        if (refused)
            refused(message);
        else
            AppMessage::warning(context, message);
        return ProductTapResult::refused;
    };
    // A price that could not be read is never sold, at $0.00 or at all.
    if (product.scannedVariant ? product.scannedVariant->priceUnreadable : posPriceUnreadable(product))
        return refuse(t("pos.products.price_unreadable"));
    if (product.scannedVariant) {
        const PosVariantEntity &variant = *product.scannedVariant;
        if (variant.stockQty < unitsInCart(cart->state(), product.id, variant.id) + 1)
            return refuse(insufficientStock(variant.stockQty));
        cart->addItem(product, 1, variant);
        return ProductTapResult::added;
    }
    if (product.hasVariants || !product.variants.isEmpty()) {
        if (product.variants.isEmpty())
            return refuse(QStringLiteral("Variants are not available for this product. Please refresh."));
        const bool anyInStock = std::any_of(product.variants.begin(), product.variants.end(),
                                            [](const PosVariantEntity &variant) { return variant.stockQty > 0; });
        if (!anyInStock)
            return refuse(t("pos.products.all_variants_out_of_stock"));
        QPointer<QWidget> guard(context);
        std::weak_ptr<CartCubit> weakCart = cart;
        VariantSelectorDialog::show(context, product,
                                    [guard, weakCart, product](const PosVariantEntity &variant, qint64 qty) {
                                        const auto target = weakCart.lock();
                                        if (!target)
                                            return;
                                        if (variant.priceUnreadable) {
                                            if (guard)
                                                AppMessage::warning(guard, t("pos.products.price_unreadable"));
                                            return;
                                        }
                                        const qint64 inCart = unitsInCart(target->state(), product.id, variant.id);
                                        if (variant.stockQty < qty + inCart) {
                                            if (guard)
                                                AppMessage::warning(guard, insufficientStock(variant.stockQty));
                                            return;
                                        }
                                        target->addItem(product, qty, variant);
                                    });
        return ProductTapResult::choosing;
    }
    if (product.stockQty < 1)
        return refuse(t("pos.products.out_of_stock"));
    if (product.stockQty < unitsInCart(cart->state(), product.id, std::nullopt) + 1)
        return refuse(insufficientStock(product.stockQty));
    cart->addItem(product, 1);
    return ProductTapResult::added;
}

PosScope PosScreen::scopeFromRegistry(Navigator *navigator)
{
    ServiceLocator &locator = sl();
    PosScope scope;
    scope.products = locator.get<PosProductCubit>();
    scope.cart = locator.get<CartCubit>();
    scope.customers = locator.get<CustomerCubit>();
    scope.payment = locator.get<PaymentCubit>();
    scope.printer = locator.get<PrinterCubit>();
    scope.saleHistory = locator.get<SaleHistoryCubit>();
    scope.shiftReport = locator.get<PosShiftReportCubit>();
    scope.drafts = locator.get<DraftSaleCubit>();
    scope.currency = locator.get<CurrencyCubit>();
    scope.navigator = navigator;
    return scope;
}

QString PosScreen::cashierDisplayName(const std::optional<User> &user)
{
    if (!user)
        return {};
    const QString first = user->firstName.trimmed();
    const QString last = user->lastName.trimmed();
    if (!first.isEmpty())
        return QString(first + u' ' + last).trimmed();
    return user->userName;
}

PosScreen::PosScreen(Navigator *navigator, QWidget *parent) : PosScreen(scopeFromRegistry(navigator), parent, {}) {}

PosScreen::PosScreen(PosScope scope, QWidget *parent, Options options)
    : QWidget(parent), m_scope(std::move(scope)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("posScreen"));
    if (!m_options.auth)
        m_options.auth = AuthService::shared();
    if (!m_options.display)
        m_options.display = sl().get<CustomerDisplayController>();
    if (!m_options.displayWindow && sl().isRegistered<CustomerDisplayWindowService>())
        m_options.displayWindow = sl().get<CustomerDisplayWindowService>();
    if (!m_options.cartKeeper)
        m_options.cartKeeper = &PosCartKeeper::shared();
    if (!m_options.recorder && sl().isRegistered<PaidSaleRecorder>())
        m_options.recorder = sl().get<PaidSaleRecorder>();
    if (m_options.recorder)
        connect(m_options.recorder.get(), &PaidSaleRecorder::settled, this, [this](const QString &md5, bool recorded) {
            // After the charge waiting for it has had its turn.
            if (recorded)
                QTimer::singleShot(0, this, [this, md5] { announceLateSale(md5); });
        });
    m_options.cartKeeper->followSession(m_options.auth);

    // Right after creation; none of these is awaited.
    (void)m_scope.products->loadProducts();
    (void)m_scope.printer->initialize();
    (void)m_scope.currency->loadSettings();

    m_prevPayment = m_scope.payment->state();
    m_prevCart = m_scope.cart->state();
    m_prevCurrency = m_scope.currency->state();
    // Settings kept on the desk load before this screen listens; the display
    // gets them here, or it would price in the default rate until they change.
    if (m_prevCurrency.status == CurrencyStatus::loaded)
        m_options.display->updateCurrencySettings(m_prevCurrency.settings);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuildTopBar();
    m_layout = makeBody();
    column->addWidget(m_layout, 1);

    connect(m_scope.payment.get(), &StateHolder::stateChanged, this, &PosScreen::onPaymentState);
    connect(m_scope.cart.get(), &StateHolder::stateChanged, this, &PosScreen::onCartState);
    connect(m_scope.currency.get(), &StateHolder::stateChanged, this, &PosScreen::onCurrencyState);
    // A shift opened from the charge button's prompt, or closed, shows in the bar at once.
    connect(m_options.auth.get(), &AuthService::posShiftChanged, this, [this] {
        m_currentShift = m_options.auth->posShift();
        rebuildTopBar();
    });
    connect(m_scope.cart.get(), &CartCubit::refusedWhileFrozen, this,
            [this] { AppMessage::warning(this, t("pos.sale_in_flight.frozen")); });
    // The cart an earlier screen of this session left comes back, through the listeners as
    // any change would, so that the customer display shows what the cashier sees.
    if (const auto signedIn = user()) {
        if (const auto kept = m_options.cartKeeper->keptFor(signedIn->id)) {
            m_scope.cart->restore(kept->cart);
            m_loadedDraftId = kept->loadedDraftId;
        }
        // So does the currency the cashier types cash in.
        if (const auto currency = m_options.cartKeeper->cashInputCurrencyFor(signedIn->id))
            m_scope.payment->setCashInputCurrency(*currency);
    }

    onLanguageChange(this, [this] { retranslate(); });
    QTimer::singleShot(0, this, &PosScreen::afterFirstFrame);
}

PosScreen::~PosScreen()
{
    // A cart whose charge is still on its way may be paid already: taking it up again on the
    // next screen could charge it twice, so it is not kept (the sale history tells).
    if (m_scope.cart && m_scope.cart->isFrozen()) {
        qWarning().noquote() << QStringLiteral("[POS] Selling screen closed while a charge was running; its cart is not kept");
        m_options.cartKeeper->forget();
    }
    // The children go first: they still read the holders while they are torn down.
    delete m_layout;
    m_layout = nullptr;
    for (StateHolder *holder : std::initializer_list<StateHolder *>{
             m_scope.products.get(), m_scope.cart.get(), m_scope.customers.get(), m_scope.payment.get(),
             m_scope.printer.get(), m_scope.saleHistory.get(), m_scope.shiftReport.get(), m_scope.drafts.get(),
             m_scope.currency.get()})
        if (holder)
            holder->close();
}

std::optional<User> PosScreen::user() const
{
    const auto &session = m_options.auth->authResponse();
    return session ? session->user : std::nullopt;
}

void PosScreen::afterFirstFrame()
{
    m_currentShift = m_options.auth->posShift();
    rebuildTopBar();
    const auto signedIn = user();
    std::optional<QString> cashierId;
    if (signedIn)
        cashierId = signedIn->id;
    std::optional<QString> terminalId;
    if (m_currentShift && !m_currentShift->terminalId.trimmed().isEmpty())
        terminalId = m_currentShift->terminalId.trimmed();
    (void)m_scope.drafts->loadDrafts(cashierId, terminalId);
    // Paid KHQR sales a refused charge or a closed console left unrecorded go out first, and
    // those recorded while no selling screen was open are announced now.
    (void)recordPendingPaidSales(this);
    if (m_options.recorder)
        for (const QString &md5 : m_options.recorder->unclaimed())
            announceLateSale(md5);
}

void PosScreen::rebuildTopBar()
{
    QPointer<PosScreen> self(this);
    std::function<void()> closeShift;
    if (isUsablePosShift(m_currentShift))
        closeShift = [self] { if (self) self->openCloseShift(); };
    if (m_topBar) {
        m_topBar->setShift(m_currentShift, std::move(closeShift));
        return;
    }
    PosTopBar::Actions actions;
    actions.onReports = [self] { if (self) self->openSaleHistory(); };
    actions.onSettings = [self] { if (self) self->openSettings(); };
    actions.onCustomerDisplay = [self] { if (self) self->openCustomerDisplay(); };
    actions.onExchangeRate = [self] { if (self) self->openCurrency(); };
    actions.onCloseShift = std::move(closeShift);
    actions.onBack = [self] { if (self) goBack(self); };
    m_topBar = new PosTopBar(t("pos.store.default_name"), m_currentShift, cashierDisplayName(user()),
                             std::move(actions), this, m_options.clock);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_topBar);
}

void PosScreen::showCashOnDisplay(money::Cents total)
{
    const money::Cents cash = m_scope.payment->state().cashReceivedCents;
    m_options.display->showCashPayment(money::dollarsFromCents(total),
                                       cash > 0 ? std::optional<double>(money::dollarsFromCents(cash)) : std::nullopt);
}

void PosScreen::onPaymentState()
{
    if (!m_holdListeners)
        runListeners();
}

void PosScreen::onCartState()
{
    if (!m_holdListeners)
        runListeners();
}

void PosScreen::onCurrencyState()
{
    if (!m_holdListeners)
        runListeners();
}

void PosScreen::runListeners()
{
    const PaymentState payment = m_scope.payment->state();
    const CartState cart = m_scope.cart->state();
    const CurrencyState currency = m_scope.currency->state();
    const PaymentState prevPayment = std::exchange(m_prevPayment, payment);
    const CartState prevCart = std::exchange(m_prevCart, cart);
    const CurrencyState prevCurrency = std::exchange(m_prevCurrency, currency);
    const bool cashShown = m_options.display->paymentStatus() == CustomerDisplayPaymentStatus::showingCash;

    // 1. The method or the cash received changed.
    if (payment.selectedMethod != prevPayment.selectedMethod || payment.cashReceivedCents != prevPayment.cashReceivedCents) {
        if (payment.selectedMethod == PosPaymentMethod::cash && !cart.items.isEmpty())
            showCashOnDisplay(cart.totalCents);
        else if (cashShown)
            m_options.display->clearPayment();
    }
    // 2. The cart's total changed or its lines were replaced, while paying cash.
    if ((cart.totalCents != prevCart.totalCents || !cart.items.isSharedWith(prevCart.items))
        && payment.selectedMethod == PosPaymentMethod::cash) {
        if (cart.items.isEmpty()) {
            if (m_options.display->paymentStatus() == CustomerDisplayPaymentStatus::showingCash)
                m_options.display->clearPayment();
        } else {
            showCashOnDisplay(cart.totalCents);
        }
    }
    // 3 and 4. A charge started or ended. While it runs the cart is the sale on its way.
    if (payment.status != prevPayment.status) {
        if (payment.status == PosPaymentStatus::processing) {
            m_scope.cart->setFrozen(true);
            m_chargedDraftId = m_loadedDraftId;
        } else if (prevPayment.status == PosPaymentStatus::processing) {
            m_scope.cart->setFrozen(false);
            if (m_options.recorder)
                QTimer::singleShot(0, this, [this] {
                    for (const QString &md5 : m_options.recorder->unclaimed())
                        announceLateSale(md5);
                });
        }
        if (payment.status == PosPaymentStatus::failure)
            AppMessage::error(this, payment.errorMessage.value_or(t("pos.payment.failed")));
        else if (payment.status == PosPaymentStatus::success)
            onPaymentSuccess(payment);
    }
    // 5. Loaded currency settings that differ reach the customer display.
    if (currency.status == CurrencyStatus::loaded && currency.settings != prevCurrency.settings)
        m_options.display->updateCurrencySettings(currency.settings);
    if (!m_scope.cart->isFrozen())
        addQueuedProducts();
    keepCart();
}

void PosScreen::keepCart()
{
    const auto signedIn = user();
    // The sale on its way is kept as it was sent: it is paid or back in the cart soon.
    m_options.cartKeeper->keep(signedIn ? signedIn->id : QString(), m_scope.cart->state(), m_loadedDraftId);
    if (signedIn && m_scope.payment->state().cashInputCurrency)
        m_options.cartKeeper->keepCashInputCurrency(signedIn->id, *m_scope.payment->state().cashInputCurrency);
}

PosLayout *PosScreen::makeBody()
{
    QPointer<PosScreen> self(this);
    return new PosLayout(
        m_scope, [self] { if (self) self->saveDraftManually(); }, [self] { if (self) self->openDrafts(); },
        [self](const PosProductEntity &product) {
            if (self)
                self->takeProduct(product);
        },
        this, m_options.panel);
}

void PosScreen::retranslate()
{
    // The customer reads the display in the cashier's language too.
    if (m_options.displayWindow)
        detach(m_options.displayWindow->sendLanguage(Translator::instance().language()), QStringLiteral("PosScreen"));
    // The change may come from inside the bar or the body (a menu of theirs): they go later.
    auto *column = static_cast<QVBoxLayout *>(layout());
    retireWidget(std::exchange(m_topBar, nullptr));
    rebuildTopBar();
    PosLayout *old = std::exchange(m_layout, makeBody());
    column->replaceWidget(old, m_layout);
    retireWidget(old);
}

void PosScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

void PosScreen::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool PosScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A KHQR dialog or another sheet going away lets the scans made under it into the cart.
    if (event->type() == QEvent::Hide && qobject_cast<QDialog *>(watched) && !m_queuedProducts.isEmpty())
        QTimer::singleShot(0, this, &PosScreen::addQueuedProducts);
    if (event->type() != QEvent::KeyPress || !m_layout || !isVisible())
        return false;
    BarcodeScanField *field = m_layout->productPanel() ? m_layout->productPanel()->scanField() : nullptr;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!field || !field->isVisible() || !target || target == field)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // The KHQR dialog has no field: a scanner typing over it types into the scan field, which
    // keeps no focus of its own here, so the dialog's keys (Esc, Enter) still work between codes.
    // The dialog lies inside this window, on the sheet host's layer.
    BakongPaymentDialog *khqr = nullptr;
    for (QWidget *w = target; w && !khqr; w = w->parentWidget())
        khqr = qobject_cast<BakongPaymentDialog *>(w);
    const auto typeOverDialog = [&] {
        const bool ends = (key->key() == Qt::Key_Return) && !field->buffer().isEmpty();
        const bool types = !text.isEmpty() && text.at(0).isPrint() && (text != QStringLiteral(" ") || !field->buffer().isEmpty());
        if (!ends && !types)
            return false;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(field, &copy);
        return true;
    };
    if (khqr || target->window() != window()) {
        auto *dialog = khqr;
        if (!dialog || (dialog->parentWidget() != window() && dialog->window() != window()))
            return false;
        return typeOverDialog();
    }
    // So over any other sheet of the screen (the variant picker...): the scan is looked up and
    // waits for the sheet, unless the cashier is typing into a field of the sheet.
    if (QDialog *sheet = SheetHost::topDialog(window()); sheet && (sheet == target || sheet->isAncestorOf(target))) {
        const QWidget *focused = QApplication::focusWidget();
        if (posScreenEditsText(focused ? focused : target))
            return false;
        return typeOverDialog();
    }
    // The field with the focus decides, not a parent the key travels on to.
    const QWidget *focused = QApplication::focusWidget();
    if (focused == field || posScreenEditsText(focused ? focused : target))
        return false;
    // Space still presses the focused button unless a code is under way.
    if (text.isEmpty() || !text.at(0).isPrint() || (text == QStringLiteral(" ") && field->buffer().isEmpty()))
        return false;
    field->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(field, &copy);
    return true;
}

bool PosScreen::sheetOpen() const
{
    const QDialog *top = SheetHost::topDialog(window());
    return top && top->isVisible();
}

bool PosScreen::checkoutDialogOpen() const
{
    const QWidget *host = window();
    for (const BakongPaymentDialog *dialog : host->findChildren<BakongPaymentDialog *>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible())
            return true;
    return false;
}

void PosScreen::takeProduct(const PosProductEntity &product)
{
    // The cart a KHQR code was made for stays as it is until the dialog has closed.
    // A scan is answered in the scan box: one message, saying what became of it.
    BarcodeScanField *field = m_layout && m_layout->productPanel() ? m_layout->productPanel()->scanField() : nullptr;
    const QPointer<BarcodeScanField> scan = field && field->isHandingOn() ? field : nullptr;
    const bool charging = m_scope.cart->isFrozen() || checkoutDialogOpen();
    if (!charging && !sheetOpen()) {
        std::function<void(const QString &)> refused;
        if (scan)
            refused = [scan](const QString &message) {
                if (scan)
                    scan->report(false, message);
            };
        const ProductTapResult result = handleProductTap(this, m_scope.cart, product, refused);
        if (scan && result == ProductTapResult::choosing)
            scan->report(true, t("pos.variant_selector.select_variant"));
        return;
    }
    m_queuedProducts.append(product);
    const QString queued = t(charging ? "pos.sale_in_flight.queued" : "pos.sale_in_flight.queued_sheet", {{"name", product.name}});
    if (scan)
        scan->report(true, queued);
    // The box may lie under the dialog: the note is shown over it too.
    AppMessage::info(this, queued);
}

void PosScreen::addQueuedProducts()
{
    // Taken one by one: a product may open the variant selector, or end up refused for stock.
    while (!m_queuedProducts.isEmpty() && !m_scope.cart->isFrozen() && !checkoutDialogOpen() && !sheetOpen())
        handleProductTap(this, m_scope.cart, m_queuedProducts.takeFirst());
}

void PosScreen::onPaymentSuccess(const PaymentState &payment)
{
    if (!payment.completedSale)
        return;
    const PosSaleEntity sale = *payment.completedSale;
    // Only a sale with an id can be told apart from the next one; one without is its own sale.
    if (!sale.saleId.isEmpty() && m_lastHandledSaleId == sale.saleId)
        return;
    m_lastHandledSaleId = sale.saleId;
    // The sale as it was sent; the live cart is already the next customer's.
    const CartState receiptCart = payment.chargedCart.value_or(m_scope.cart->state());
    qInfo().noquote() << QStringLiteral("[POS] Payment confirmed: saleId=%1, method=%2, total=%3")
                             .arg(sale.saleId, identifierOf(sale.paymentMethod),
                                  QString::number(sale.total));
    const std::optional<QString> draftId = std::exchange(m_chargedDraftId, std::nullopt);
    if (m_loadedDraftId == draftId)
        m_loadedDraftId.reset();

    // The listeners see the end state of these steps, not each step on its way.
    m_holdListeners = true;
    m_scope.cart->clearCart();
    m_scope.payment->reset();
    (void)m_scope.products->loadProducts();
    if (draftId) {
        // A paid draft left stored could be charged again: one more try, then the cashier is told.
        auto deleteDraft = [](QPointer<PosScreen> screen, std::shared_ptr<DraftSaleCubit> drafts,
                              QString id) -> Job<> {
            for (int attempt = 1; attempt <= 2; ++attempt) {
                if (co_await drafts->deleteDraft(id))
                    co_return;
                qWarning().noquote() << QStringLiteral("[POS] Failed to delete draft %1: %2")
                                            .arg(id, drafts->state().errorMessage.value_or(QString()));
            }
            AppMessage::warning(screen, t("pos.drafts.delete_failed"));
        };
        (void)deleteDraft(this, m_scope.drafts, *draftId);
    }
    m_holdListeners = false;
    runListeners();

    // A KHQR sale the till's owner recorded is announced once: by this charge, or already by a
    // screen that took it while this charge was waiting.
    if (m_options.recorder && !m_options.recorder->claimSale(sale.saleId) && m_options.recorder->wasClaimed(sale.saleId)) {
        qInfo().noquote() << QStringLiteral("[POS] Sale %1 announced already").arg(sale.saleId);
        return;
    }
    runAfterPaymentAutomation(receiptCart, payment);
}

void PosScreen::announceLateSale(const QString &md5)
{
    if (!m_options.recorder)
        return;
    // A charge on its way here may be this very sale: its end decides, then what is left.
    if (m_scope.payment->state().status == PosPaymentStatus::processing)
        return;
    std::optional<PaidSaleRecord> record = m_options.recorder->claim(md5);
    if (!record)
        return;
    qInfo().noquote() << QStringLiteral("[POS] Late KHQR sale recorded: saleId=%1, md5=%2").arg(record->sale.saleId, md5);
    // The paid cart leaves the till, so it is not charged again; a cart changed since stays.
    if (!m_scope.cart->isFrozen() && !m_scope.cart->state().items.isEmpty() && m_scope.cart->state() == record->cart) {
        m_holdListeners = true;
        m_scope.cart->clearCart();
        m_scope.payment->reset();
        m_holdListeners = false;
        runListeners();
    }
    const QString number = record->sale.receiptNumber.isEmpty() ? record->sale.saleId : record->sale.receiptNumber;
    AppMessage::success(this, lateSaleRecordedText(number));
    runAfterPaymentAutomation(record->cart, record->payment);
}

QString PosScreen::lateSaleRecordedText(const QString &receiptNumber)
{
    return QStringLiteral("KHQR sale recorded: receipt %1").arg(receiptNumber);
}

void PosScreen::runAfterPaymentAutomation(const CartState &receiptCart, const PaymentState &payment)
{
    const auto display = m_options.display;
    display->markPaymentSuccess();
    // Runs even when the screen has gone by then.
    QTimer::singleShot(m_options.displayClearMs, qApp, [display] { display->clear(); });

    // The drawer pulse and the receipt are both queued now, in that order; each outcome is
    // reported when it ends and neither waits for the other or gives up on a slow printer.
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto pending = std::make_shared<int>(2);
    const auto finishOne = [elapsed, pending] {
        if (--*pending == 0)
            qInfo().noquote() << QStringLiteral("[POS] Post-payment automation finished in %1ms")
                                     .arg(elapsed->elapsed());
    };
    auto drawer = [](QPointer<PosScreen> screen, std::shared_ptr<PrinterCubit> printer,
                     std::function<void()> done) -> Job<> {
        try {
            const PrintResult result = co_await printer->openCashDrawer();
            if (!result.success) {
                const QString message = result.message.value_or(QStringLiteral("Cash drawer failed to open."));
                qWarning().noquote() << QStringLiteral("[POS] Cash drawer failed: ") + message;
                AppMessage::warning(screen, message);
            } else {
                qInfo().noquote() << QStringLiteral("[POS] Cash drawer opened");
            }
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("[POS] Post-payment automation failed: ") + failureText(error);
            AppMessage::warning(screen, QStringLiteral("Automation failed: ") + failureText(error));
        }
        done();
    };
    auto receipt = [](QPointer<PosScreen> screen, std::shared_ptr<PrinterCubit> printer, CartState cart,
                      QString cashier, CurrencySettingsEntity currency, PaymentState paid,
                      std::function<void()> done) -> Job<> {
        try {
            std::optional<PrintResult> result;
            if (std::optional<ReceiptData> paidReceipt = receiptFromPayment(cart, cashier, currency, paid))
                result = co_await printer->printFromPayment(std::move(*paidReceipt));
            if (!result) {
                qInfo().noquote() << QStringLiteral("[POS] Receipt not printed automatically (auto-print is off)");
            } else if (result->success) {
                qInfo().noquote() << QStringLiteral("[POS] Receipt printed");
            } else {
                const QString message = result->message.value_or(QStringLiteral("unknown error"));
                qWarning().noquote() << QStringLiteral("[POS] Receipt not printed: ") + message;
                AppMessage::warning(screen, QStringLiteral("Receipt not printed: ") + message);
            }
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("[POS] Post-payment automation failed: ") + failureText(error);
            AppMessage::warning(screen, QStringLiteral("Receipt not printed: ") + failureText(error));
        }
        done();
    };
    (void)drawer(this, m_scope.printer, finishOne);
    (void)receipt(this, m_scope.printer, receiptCart, cashierDisplayName(user()), m_scope.currency->state().settings,
                  payment, finishOne);
}

void PosScreen::saveDraftManually()
{
    if (m_scope.cart->isFrozen()) {
        AppMessage::warning(this, t("pos.sale_in_flight.frozen"));
        return;
    }
    const CartState cart = m_scope.cart->state();
    if (cart.items.isEmpty()) {
        AppMessage::warning(this, t("pos.drafts.empty_to_save"));
        return;
    }
    const auto signedIn = user();
    const auto &shift = m_options.auth->posShift();
    auto run = [](QPointer<PosScreen> screen, std::shared_ptr<DraftSaleCubit> drafts, std::shared_ptr<CartCubit> cartCubit,
                  CartState saved, QString cashierId, QString cashierName, QString shiftId,
                  QString terminalId) -> Job<> {
        const QString id = co_await drafts->saveDraft(saved, cashierId, cashierName, shiftId, terminalId);
        if (id.isEmpty())
            co_return; // the draft holder keeps the error; the cart stays
        screen->m_loadedDraftId.reset();
        cartCubit->clearCart();
        AppMessage::success(screen, t("pos.drafts.saved"));
    };
    (void)run(this, m_scope.drafts, m_scope.cart, cart, signedIn ? signedIn->id : QString(), cashierDisplayName(signedIn),
              shift ? shift->id : QString(), shift ? shift->terminalId : QString());
}

void PosScreen::openDrafts()
{
    auto run = [](QPointer<PosScreen> screen, PosScope scope) -> Job<> {
        const std::optional<PosDraftSaleModel> draft = co_await DraftSalePage::show(scope);
        if (draft)
            screen->loadDraft(*draft);
    };
    (void)run(this, m_scope);
}

void PosScreen::loadDraft(const PosDraftSaleModel &draft)
{
    if (m_scope.cart->isFrozen()) {
        AppMessage::warning(this, t("pos.sale_in_flight.frozen"));
        return;
    }
    m_scope.cart->loadFromDraft(draft);
    m_loadedDraftId = draft.id;
    keepCart();
    AppMessage::success(this, t("pos.drafts.loaded"));
}

void PosScreen::openCurrency()
{
    Navigator *navigator = m_scope.navigator;
    if (!navigator)
        return;
    detach([](Navigator *nav) -> QCoro::Task<> {
        co_await nav->pushPage(new CurrencySettingsPage(nav), RouteSettings{QStringLiteral("/pos/currency"), {}});
    }(navigator),
           QStringLiteral("PosScreen"));
}

void PosScreen::openCustomerDisplay()
{
    const auto display = m_options.display;
    const CartState cart = m_scope.cart->state();
    display->updateFromCart(cart);
    // The display takes the cart whether or not the screen is still there; true once its window opened.
    auto open = [](std::shared_ptr<CustomerDisplayController> controller,
                   std::shared_ptr<CustomerDisplayWindowService> window, CartState shown) -> QCoro::Task<bool> {
        QString failure;
        try {
            if (!window)
                throw std::runtime_error("no customer display window service");
            co_await window->openDisplay();
            co_await window->sendLanguage(Translator::instance().language());
            controller->updateFromCart(shown);
            co_return true;
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        qDebug().noquote() << QStringLiteral("[PosScreen] Customer display window failed to open: ") + failure;
        controller->updateFromCart(shown);
        co_return false;
    };
    // Bound to the screen: the fallback page opens only while it is there.
    auto run = [](QPointer<PosScreen> selling, QCoro::Task<bool> opening, std::shared_ptr<CustomerDisplayController> controller,
                  Navigator *navigator) -> Job<> {
        if (co_await std::move(opening)) {
            // The next scan is typed here, whatever a window manager did with the new window.
            selling->window()->activateWindow();
            co_return;
        }
        if (!navigator)
            co_return;
        try {
            auto *screen = new CustomerDisplayScreen(controller);
            co_await navigator->pushPage(screen, RouteSettings{QStringLiteral("/pos/customer-display"), {}});
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("[PosScreen] Fallback navigation to CustomerDisplayScreen failed: ")
                                      + failureText(error);
        }
    };
    (void)run(this, open(display, m_options.displayWindow, cart), display, m_scope.navigator);
}

void PosScreen::openSettings()
{
    (void)m_scope.printer->initialize();
    Navigator *navigator = m_scope.navigator;
    if (!navigator)
        return;
    auto *page = new PrinterSettingsPage(sl().get<PrinterProfileCubit>(), m_scope.printer, navigator);
    // The receipt designer's riel sample at the store's own rate and step.
    const CurrencySettingsEntity &currency = m_scope.currency->state().settings;
    page->setRielRate(currency.usdToKhrRate, currency.khrRoundingStep);
    detach([](Navigator *nav, QWidget *settings) -> QCoro::Task<> {
        co_await nav->pushPage(settings, RouteSettings{QStringLiteral("/pos/printer-settings"), {}});
    }(navigator, page),
           QStringLiteral("PosScreen"));
}

void PosScreen::openSaleHistory()
{
    Navigator *navigator = m_scope.navigator;
    if (!navigator)
        return;
    // The page gets a history holder of its own, closed with it.
    auto history = sl().get<SaleHistoryCubit>();
    auto *page = new SaleHistoryScreen(history, m_scope.printer, navigator);
    connect(page, &QObject::destroyed, history.get(), [history] { history->close(); });
    detach([](Navigator *nav, QWidget *screen) -> QCoro::Task<> {
        co_await nav->pushPage(screen, RouteSettings{QStringLiteral("/pos/sale-history"), {}});
    }(navigator, page),
           QStringLiteral("PosScreen"));
}

void PosScreen::openCloseShift()
{
    if (!isUsablePosShift(m_currentShift) || !m_scope.navigator)
        return;
    auto run = [](QPointer<PosScreen> screen, Navigator *navigator, std::shared_ptr<PosShiftReportCubit> report,
                  std::shared_ptr<AuthService> auth) -> Job<> {
        co_await navigator->pushPage(new ShiftCloseScreen(report, navigator),
                                     RouteSettings{QStringLiteral("/pos/close-shift"), {}});
        screen->m_currentShift = auth->posShift();
        screen->rebuildTopBar();
    };
    (void)run(this, m_scope.navigator, m_scope.shiftReport, m_options.auth);
}

} // namespace zv

/*
 * Shows a store its balances and ledger on one tab and a withdrawal form with its past requests on
 * the other. Both tabs read one cubit: loads, paging, requests and cancellations go to it, and
 * onState copies the resulting state into widgets that the two build methods made without values.
 * Until a wallet has arrived, a loading, error or blank page stands in and the tab bar is hidden.
 * Submitting and cancelling are coroutines that ask for confirmation before the cubit sends
 * anything. The form and the cancel buttons are also wrapped in permission guards.
 */
#include "feature/wallet/presentation/pages/store_wallet_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/permission_guard.h"
#include "feature/wallet/domain/repositories/wallet_repository.h"
#include "feature/wallet/domain/entities/wallet_money.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"
#include "feature/wallet/presentation/widgets/wallet_ledger_view.h"
#include "feature/wallet/presentation/widgets/withdrawal_qr_dialog.h"
#include "feature/wallet/presentation/widgets/withdrawal_status_chip.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

constexpr int kStoreWalletMaxWidth = 760;
constexpr int kStoreWalletPagingMargin = 200;

QLabel *storeWalletLabel(const QString &text, TextRole role, QWidget *parent, bool bold = false)
{
    return plainLabel(text, PlainLook{role, std::nullopt, bold ? 700 : 0, false}, parent);
}

// A label whose text is the translation of `key`, following a language switch.
QLabel *storeWalletText(const char *key, TextRole role, QWidget *parent, bool bold = false)
{
    // The key is kept as a bare pointer and read again at a language switch, so it must outlive
    // the label. String literals, as passed in this code, do.
    QLabel *label = storeWalletLabel(QString(), role, parent, bold);
    applyTexts(label, [label, key] { label->setText(t(key)); });
    return label;
}

// Both roles are set because labels paint with WindowText and buttons with ButtonText. The cancel
// button on a request card relies on the second, the other callers on the first.
void storeWalletColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The name serves as object name and as style selector at once, so it must be a valid identifier.
// "walletRequestCard" gives "QFrame#walletRequestCard { ... }", which leaves the labels inside
// alone, although they are QFrames as well.
QFrame *storeWalletCard(const QString &name, QWidget *parent, const QColor &fill)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 16px; }").arg(name, fill.name()));
    return card;
}

// A scrolling column, centred and at most kStoreWalletMaxWidth wide, inside a pull-to-refresh.
QScrollArea *storeWalletScroll(const QString &name, QVBoxLayout **column)
{
    // Gives back two things: the scroll area, still without a parent, and through `column` the
    // layout to fill. Callers get the parent for their widgets from column->parentWidget(), which
    // is the width-limited inner widget and not the scroll area.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 24);
    auto *inner = new QWidget(content);
    inner->setMaximumWidth(kStoreWalletMaxWidth);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    outer->addWidget(inner, 1);
    scroll->setWidget(content);
    return scroll;
}

// Builds an icon with a caption above a value. The value label starts empty and is handed out
// through `value`, so that the page can keep it and fill it in onState.
QWidget *storeWalletStat(const QString &icon, const char *label, QLabel **value, QWidget *parent, const QColor &colour)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *glyph = plainLabel(box);
    // Drawn at the box's pixel ratio so that the icon is sharp on a high-density screen; a pixmap,
    // unlike an icon, is not rendered again later.
    glyph->setPixmap(SvgIcon::pixmap(icon, colour, 20, box->devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = storeWalletText(label, TextRole::bodySmall, box);
    storeWalletColour(caption, colour);
    texts->addWidget(caption);
    *value = storeWalletLabel(QString(), TextRole::titleMedium, box, true);
    storeWalletColour(*value, colour);
    texts->addWidget(*value);
    row->addLayout(texts, 1);
    return box;
}

} // namespace

// The order matters: both tabs are built first, because the text callback and onState use their
// widgets; then the cubit is connected, the present state is drawn and the first load starts.
StoreWalletPage::StoreWalletPage(std::shared_ptr<WalletRepository> repository, PermissionCubit *permissions, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_shared<StoreWalletCubit>(std::move(repository))), m_permissions(permissions)
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("storeWalletPage"));
    auto *bar = new CustomAppBar(QString(), this);
    bar->setObjectName(QStringLiteral("storeWalletAppBar"));
    m_tabBar = new QTabBar(bar);
    m_tabBar->setObjectName(QStringLiteral("storeWalletTabs"));
    // The tabs start without titles and get them from the text callback below. Their order must
    // match the pages added to m_tabs, since the tab index is used directly as the page index: 0
    // is the balance, 1 the withdrawals.
    m_tabBar->addTab(QString());
    m_tabBar->addTab(QString());
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    bar->setBottom(m_tabBar);

    m_body = new QStackedWidget(this);
    m_loading = new LoadingWidget(std::nullopt, m_body);
    m_loading->setObjectName(QStringLiteral("storeWalletLoading"));
    m_body->addWidget(m_loading);
    // Stands for the state with no wallet, no running load and no error, so that the tabs never
    // appear with empty amounts.
    m_blank = new QWidget(m_body);
    m_body->addWidget(m_blank);
    m_tabs = new QStackedWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("storeWalletTabPages"));
    m_tabs->addWidget(buildBalanceTab());
    m_tabs->addWidget(buildWithdrawTab(permissions));
    m_body->addWidget(m_tabs);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    connect(m_tabBar, &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);
    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    // m_submit is created in buildWithdrawTab, so this must stay after the tabs are built.
    applyTexts(this, [this, bar] {
        bar->setTitle(t("wallet.title"));
        m_tabBar->setTabText(0, t("wallet.tabs.balance"));
        m_tabBar->setTabText(1, t("wallet.tabs.withdraw"));
        m_submit->setText(t("wallet.withdraw.submit"));
    });
    // The request cards carry their status, dates and buttons in the language they were made in.
    onLanguageChange(this, [this] {
        // Until a wallet has arrived, onState returns before it builds the request cards. A
        // language switch in that time has nothing to redraw, and the first build will use the new
        // language anyway.
        if (m_requestsBuilt)
            showRequests();
    });
    onState();
    (void)m_cubit->load();
}

// Both refresh controllers were handed to child widgets, which QWidget's destructor deletes after
// this body. They and the cubit are shut down here, while the page's members still exist.
StoreWalletPage::~StoreWalletPage()
{
    m_balanceRefresh->dispose();
    m_withdrawRefresh->dispose();
    m_cubit->close();
}

// Lays out the balance card and the ledger and returns them inside a pull-to-refresh. The amounts
// stay empty until onState has a wallet to show.
QWidget *StoreWalletPage::buildBalanceTab()
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    QVBoxLayout *column = nullptr;
    m_balanceScroll = storeWalletScroll(QStringLiteral("walletBalanceScroll"), &column);
    QWidget *content = column->parentWidget();

    QFrame *card = storeWalletCard(QStringLiteral("walletBalanceCard"), content, scheme.primaryContainer);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 18, 20, 18);
    cardColumn->setSpacing(6);
    auto *availableLabel = storeWalletText("wallet.available", TextRole::bodyMedium, card);
    storeWalletColour(availableLabel, scheme.onPrimaryContainer);
    cardColumn->addWidget(availableLabel);
    m_available = storeWalletLabel(QString(), TextRole::headlineMedium, card, true);
    m_available->setObjectName(QStringLiteral("walletAvailable"));
    storeWalletColour(m_available, scheme.onPrimaryContainer);
    cardColumn->addWidget(m_available);
    auto *stats = new QHBoxLayout;
    stats->setSpacing(16);
    stats->addWidget(storeWalletStat(QStringLiteral("hourglass"), "wallet.on_hold", &m_onHold, card, scheme.onPrimaryContainer), 1);
    stats->addWidget(storeWalletStat(QStringLiteral("nav/account_balance_wallet"), "wallet.total", &m_total, card,
                                     scheme.onPrimaryContainer),
                     1);
    // The stat helper has just stored the two value labels in these members, so they can be named
    // only after the calls above.
    m_onHold->setObjectName(QStringLiteral("walletOnHold"));
    m_total->setObjectName(QStringLiteral("walletTotal"));
    cardColumn->addLayout(stats);
    m_holdHint = storeWalletText("wallet.hold_hint", TextRole::bodySmall, card);
    m_holdHint->setObjectName(QStringLiteral("walletHoldHint"));
    m_holdHint->setWordWrap(true);
    storeWalletColour(m_holdHint, scheme.onPrimaryContainer);
    cardColumn->addWidget(m_holdHint);
    column->addWidget(card);

    column->addWidget(storeWalletText("wallet.ledger", TextRole::titleMedium, content, true));
    m_ledger = new WalletLedgerView(content);
    column->addWidget(m_ledger);
    m_ledgerEmpty = storeWalletText("wallet.empty", TextRole::bodyMedium, content);
    m_ledgerEmpty->setObjectName(QStringLiteral("walletLedgerEmpty"));
    m_ledgerEmpty->setAlignment(Qt::AlignCenter);
    m_ledgerEmpty->setMinimumHeight(80);
    column->addWidget(m_ledgerEmpty);
    m_moreSpinner = new ArcSpinner(24, 3, 270, 900, content);
    m_moreSpinner->setObjectName(QStringLiteral("walletLoadingMore"));
    m_moreSpinner->setFixedHeight(40);
    // Hidden until the state says that a further ledger page is being loaded; onState switches it.
    m_moreSpinner->setVisible(false);
    column->addWidget(m_moreSpinner);
    column->addStretch();

    // Within 200 px of the page's end the ledger asks for its next page; the holder keeps it to one.
    m_ledger->watchScrollArea(m_balanceScroll);
    m_ledger->setOnNearEnd([this] { (void)m_cubit->loadMore(); }, kStoreWalletPagingMargin);

    m_balanceRefresh = std::make_shared<EasyRefreshController>();
    auto *refresher = new EasyRefresher(m_balanceRefresh, m_balanceScroll);
    refresher->setObjectName(QStringLiteral("walletBalanceRefresher"));
    refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    // Each tab passes its own controller, so the pull that started a load is the one that gets its
    // result.
    refresher->setOnRefresh([this] { (void)refresh(m_balanceRefresh); });
    return refresher;
}

// Lays out the available amount, the request form and the list of requests. m_amountCheck is made
// here, and submit depends on it to read the amount.
QWidget *StoreWalletPage::buildWithdrawTab(PermissionCubit *permissions)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = storeWalletScroll(QStringLiteral("walletWithdrawScroll"), &column);
    QWidget *content = column->parentWidget();

    QFrame *card = storeWalletCard(QStringLiteral("walletWithdrawCard"), content, scheme.secondaryContainer);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 16, 20, 16);
    cardColumn->setSpacing(4);
    auto *label = storeWalletText("wallet.withdraw.available", TextRole::bodyMedium, card);
    storeWalletColour(label, scheme.onSecondaryContainer);
    cardColumn->addWidget(label);
    m_withdrawAvailable = storeWalletLabel(QString(), TextRole::headlineSmall, card, true);
    m_withdrawAvailable->setObjectName(QStringLiteral("walletWithdrawAvailable"));
    storeWalletColour(m_withdrawAvailable, scheme.onSecondaryContainer);
    cardColumn->addWidget(m_withdrawAvailable);
    column->addWidget(card);

    auto *form = new QWidget(content);
    form->setObjectName(QStringLiteral("walletWithdrawForm"));
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 4, 0, 4);
    formColumn->setSpacing(6);
    formColumn->addWidget(storeWalletText("wallet.withdraw.amount", TextRole::labelLarge, form));
    auto *amountBox = new QWidget(form);
    auto *amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->setSpacing(4);
    amountRow->addWidget(storeWalletLabel(QStringLiteral("$ "), TextRole::bodyLarge, form));
    m_amount = new QLineEdit(form);
    m_amount->setObjectName(QStringLiteral("walletAmountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountRow->addWidget(m_amount, 1);
    formColumn->addWidget(amountBox);
    // What is typed stays; a sign, letters, a third decimal or an amount past any payout is
    // refused under the field.
    m_amountCheck = new NumberFieldCheck(m_amount, numberRule(NumberKind::money, false), amountBox);
    formColumn->addWidget(storeWalletText("wallet.withdraw.note", TextRole::labelLarge, form));
    m_note = new QLineEdit(form);
    m_note->setObjectName(QStringLiteral("walletNoteField"));
    formColumn->addWidget(m_note);
    auto *hint = storeWalletText("wallet.withdraw.hint", TextRole::bodySmall, form);
    hint->setWordWrap(true);
    storeWalletColour(hint, scheme.onSurfaceVariant);
    formColumn->addWidget(hint);
    m_submit = new QPushButton(SvgIcon::icon(QStringLiteral("payments"), scheme.onPrimary, 20), QString(), form);
    m_submit->setObjectName(QStringLiteral("walletSubmitButton"));
    m_submit->setProperty("variant", QStringLiteral("filled"));
    m_submit->setMinimumHeight(44);
    // The layout lies inside the button itself, which puts the spinner at its left edge. onState
    // removes the button's icon while the spinner shows, so the two do not stand side by side.
    auto *submitRow = new QHBoxLayout(m_submit);
    submitRow->setContentsMargins(16, 0, 0, 0);
    m_submitSpinner = new ArcSpinner(18, 2, 270, 900, m_submit);
    m_submitSpinner->setObjectName(QStringLiteral("walletSubmitSpinner"));
    m_submitSpinner->setColor(scheme.onPrimary);
    m_submitSpinner->setFixedSize(20, 20);
    m_submitSpinner->setVisible(false);
    submitRow->addWidget(m_submitSpinner);
    submitRow->addStretch();
    formColumn->addWidget(m_submit);
    // Only the form is inside the guard. Someone without the "wallet" "manage" permission still
    // sees the available amount and the requests below.
    auto *guard = new PermissionGuard(form, PermissionGuardMode::hide, QStringLiteral("wallet"), QStringLiteral("manage"),
                                      permissions, content);
    guard->setObjectName(QStringLiteral("walletWithdrawFormGuard"));
    column->addWidget(guard);

    column->addWidget(storeWalletText("wallet.withdraw.my_requests", TextRole::titleMedium, content, true));
    auto *requests = new QWidget(content);
    // The cards have a layout of their own, so showRequests can clear it without touching the
    // heading, the empty text or the form.
    m_requests = new QVBoxLayout(requests);
    m_requests->setContentsMargins(0, 0, 0, 0);
    m_requests->setSpacing(10);
    column->addWidget(requests);
    m_noRequests = storeWalletText("wallet.withdraw.no_requests", TextRole::bodyMedium, content);
    m_noRequests->setObjectName(QStringLiteral("walletNoRequests"));
    m_noRequests->setAlignment(Qt::AlignCenter);
    m_noRequests->setMinimumHeight(80);
    column->addWidget(m_noRequests);
    column->addStretch();

    connect(m_submit, &QPushButton::clicked, this, [this] { (void)submit(); });
    // Enter in either field starts the same submit as the button. A disabled button does not stop
    // this path, which is why submit makes all its checks itself.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { (void)submit(); });
    connect(m_note, &QLineEdit::returnPressed, this, [this] { (void)submit(); });

    m_withdrawRefresh = std::make_shared<EasyRefreshController>();
    auto *refresher = new EasyRefresher(m_withdrawRefresh, scroll);
    refresher->setObjectName(QStringLiteral("walletWithdrawRefresher"));
    refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    refresher->setOnRefresh([this] { (void)refresh(m_withdrawRefresh); });
    return refresher;
}

void StoreWalletPage::onState()
{
    const StoreWalletState &state = m_cubit->state();
    // The test is for a wallet, not for a failure: a later load that fails while the state still
    // holds a wallet leaves the tabs in view.
    if (!state.wallet) {
        if (state.loading()) {
            m_body->setCurrentWidget(m_loading);
        } else if (state.error) {
            if (m_error) {
                m_body->removeWidget(m_error);
                retireWidget(m_error);
            }
            // The message is given when the view is made, so an earlier error page is taken out
            // and a new one put in its place.
            m_error = new ErrorView(*state.error, [this] { (void)m_cubit->load(); }, m_body);
            m_error->setObjectName(QStringLiteral("storeWalletError"));
            m_body->addWidget(m_error);
            m_body->setCurrentWidget(m_error);
        } else {
            m_body->setCurrentWidget(m_blank);
        }
        m_tabBar->setVisible(false);
        return;
    }
    m_tabBar->setVisible(true);
    m_body->setCurrentWidget(m_tabs);
    const StoreWallet &wallet = *state.wallet;
    m_available->setText(walletAmountText(wallet.available));
    m_onHold->setText(walletAmountText(wallet.reserved));
    m_total->setText(walletAmountText(wallet.balance));
    // The explanation of held money appears only while some is held; at zero it would explain
    // nothing.
    m_holdHint->setVisible(wallet.reserved > 0);
    m_withdrawAvailable->setText(walletAmountText(wallet.available));
    m_ledger->setEntries(state.transactions());
    m_ledgerEmpty->setVisible(state.transactions().isEmpty());
    m_moreSpinner->setVisible(state.loadingMore());

    m_submit->setEnabled(!state.submitting);
    m_submitSpinner->setVisible(state.submitting);
    m_submit->setIcon(state.submitting ? QIcon()
                                       : SvgIcon::icon(QStringLiteral("payments"), AppTheme::current().scheme().onPrimary, 20));
    // Compares with the requests drawn last, so paging the ledger or changing the submitting flag
    // does not rebuild the cards. The first pass with a wallet builds them in any case, which also
    // settles the empty text.
    if (!m_requestsBuilt || m_shownRequests != state.withdrawals)
        showRequests();
    // Comes after the possible rebuild because fresh cancel buttons start enabled and must still
    // be switched off while an action runs.
    for (QPushButton *button : std::as_const(m_cancelButtons))
        button->setEnabled(!state.submitting);
}

// Redraws the cards from a copy of the state's requests, which onState later compares against.
// Also called on a language switch, when the requests are the same but their texts are not.
void StoreWalletPage::showRequests()
{
    m_requestsBuilt = true;
    m_shownRequests = m_cubit->state().withdrawals;
    // These are plain pointers into the cards, so they are dropped before the cards are cleared;
    // otherwise onState could reach buttons that are gone.
    m_cancelButtons.clear();
    clearLayout(m_requests);
    for (const StoreWithdrawal &withdrawal : std::as_const(m_shownRequests))
        m_requests->addWidget(buildRequestCard(withdrawal));
    m_noRequests->setVisible(m_shownRequests.isEmpty());
}

// Builds one request's card without a parent; the layout it is added to supplies one. Which extras
// appear depends on the status: a QR button when approved, the payout reference when paid, and
// cancelling while pending.
QWidget *StoreWalletPage::buildRequestCard(const StoreWithdrawal &withdrawal)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QFrame *card = storeWalletCard(QStringLiteral("walletRequestCard"), nullptr, scheme.surfaceContainerLow);
    card->setProperty("withdrawalId", withdrawal.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *amount = storeWalletLabel(walletAmountText(withdrawal.amount), TextRole::titleMedium, card, true);
    amount->setObjectName(QStringLiteral("walletRequestAmount"));
    top->addWidget(amount, 1);
    top->addWidget(new WithdrawalStatusChip(withdrawal.status, card), 0, Qt::AlignVCenter);
    column->addLayout(top);
    if (withdrawal.createdAt) {
        auto *date = storeWalletLabel(walletDateText(*withdrawal.createdAt), TextRole::bodySmall, card);
        date->setObjectName(QStringLiteral("walletRequestDate"));
        storeWalletColour(date, scheme.onSurfaceVariant);
        column->addWidget(date);
    }
    if (withdrawal.note && !withdrawal.note->isEmpty()) {
        auto *note = storeWalletLabel(*withdrawal.note, TextRole::bodyMedium, card);
        note->setObjectName(QStringLiteral("walletRequestNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // An approved request without a QR gets no button at all, so openQr is offered only when there
    // is something to show.
    if (withdrawal.isApproved() && withdrawal.hasQr()) {
        auto *qr = new QPushButton(SvgIcon::icon(QStringLiteral("qr_code"), scheme.primary, 18), t("wallet.withdraw.view_qr"), card);
        qr->setObjectName(QStringLiteral("walletViewQr"));
        qr->setProperty("variant", QStringLiteral("outlined"));
        // The handler keeps a copy, because the reference points into m_shownRequests, which the
        // next rebuild replaces.
        connect(qr, &QPushButton::clicked, this, [this, withdrawal] { (void)openQr(withdrawal); });
        column->addWidget(qr, 0, Qt::AlignLeft);
    }
    if (withdrawal.isPaid() && withdrawal.payoutReference) {
        auto *reference = storeWalletLabel(t("wallet.withdraw.payout_ref", {{"ref", *withdrawal.payoutReference}}),
                                           TextRole::bodySmall, card);
        reference->setObjectName(QStringLiteral("walletPayoutReference"));
        // Lets the reference be marked with the mouse and copied.
        reference->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(reference);
    }
    if (withdrawal.isPending()) {
        auto *divider = new QFrame(card);
        divider->setProperty("divider", true);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        auto *cancel = new QPushButton(SvgIcon::icon(QStringLiteral("close"), scheme.error, 18), t("common.cancel"));
        cancel->setObjectName(QStringLiteral("walletCancelRequest"));
        cancel->setProperty("variant", QStringLiteral("text"));
        storeWalletColour(cancel, scheme.error);
        const QString id = withdrawal.id;
        // this-> is needed because the local button named cancel hides the method. The id is
        // captured by value, so it does not depend on the list the card came from.
        connect(cancel, &QPushButton::clicked, this, [this, id] { (void)this->cancel(id); });
        m_cancelButtons.append(cancel);
        // The guard hides the button from anyone without the permission. The button is in
        // m_cancelButtons all the same, so its enabled state follows the submitting flag whether
        // it is visible or not.
        auto *guard = new PermissionGuard(cancel, PermissionGuardMode::hide, QStringLiteral("wallet"),
                                          QStringLiteral("manage"), m_permissions, card);
        guard->setObjectName(QStringLiteral("walletCancelGuard"));
        column->addWidget(guard, 0, Qt::AlignRight);
    }
    return card;
}

// Checks in order: no running action and the permission, a readable amount, the minimum, the
// balance. Only then does it ask, and only a confirmed answer is sent. Without a PermissionCubit
// it refuses.
Job<> StoreWalletPage::submit()
{
    if (m_cubit->state().submitting || !m_permissions || !m_permissions->hasPermission(QStringLiteral("wallet"), QStringLiteral("manage")))
        co_return;
    // This reference points into the cubit's state, which can change while the coroutine is
    // suspended. It is used only before the first co_await, and the balance is copied into
    // `available` as cents.
    const std::optional<StoreWallet> &wallet = m_cubit->state().wallet;
    const money::Cents available = wallet ? walletAvailableCents(wallet->available) : 0;
    const NumberReading typed = m_amountCheck->check();
    if (!typed.ok()) {
        m_amount->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // Works in whole cents from here on: 12.50 becomes 1250. A field that reads as valid but holds
    // no number counts as 0 and fails the minimum below.
    const money::Cents amount = typed.value ? money::centsFromDollars(*typed.value) : 0;
    // The minimum is 100 cents: 0.99 gives 99 and is refused, 1 gives 100 and passes.
    if (amount < 100) {
        AppMessage::error(this, t("wallet.withdraw.amount_invalid"));
        co_return;
    }
    // The whole balance may be requested: with 5000 cents available, 5000 passes and 5001 is
    // refused. Without a wallet `available` is 0, so any amount that met the minimum stops here.
    if (amount > available) {
        AppMessage::error(this, t("wallet.withdraw.exceeds_available"));
        co_return;
    }
    // A note of spaces alone is sent as none, not as an empty text.
    const QString trimmed = m_note->text().trimmed();
    const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // Money leaves the store only once asked: one press, one question, one request.
    if (m_asking)
        co_return;
    // The flag, not the disabled button, keeps out a second question: Enter in a field also leads
    // here, and onState sets the button from the submitting flag alone, so a state change may
    // enable it while the question is open.
    m_asking = true;
    m_submit->setEnabled(false);
    ConfirmRequest ask;
    ask.title = QStringLiteral("Request withdrawal");
    ask.message = QStringLiteral("This amount leaves the store's available balance and is paid out once approved.");
    ask.amount = confirmUsd(amount);
    if (note)
        ask.affects = {QStringLiteral("Note: ") + *note};
    ask.confirmText = QStringLiteral("Request withdrawal");
    const ConfirmAnswer answer = co_await confirmAction(this, ask);
    // Released before the answer is looked at, so declining also makes the form usable again. The
    // button then follows the submitting flag, as in onState.
    m_asking = false;
    m_submit->setEnabled(!m_cubit->state().submitting);
    if (!answer.confirmed)
        co_return;
    try {
        // Sends the amount and note that the question showed; the fields are not read again after
        // the confirmation. None means that the cubit refused because another action was running,
        // and the typed values stay.
        const std::optional<StoreWithdrawal> created = co_await m_cubit->requestWithdrawal(amount, note);
        if (!created)
            co_return;
        // The form is emptied only after success, so after a failure the amount and note are still
        // there to try again.
        m_amount->clear();
        m_note->clear();
        // Tells the unsaved-input guard set in the constructor that nothing is pending, so leaving
        // the page after a sent request does not ask.
        markInputSaved(this);
        AppMessage::success(this, t("wallet.withdraw.requested"));
    } catch (const std::exception &e) {
        AppMessage::error(this, walletFailureText(e));
    }
}

// Asks about the request with its amount and note as the state has them now, then sends the
// cancellation. If the id is no longer listed, the question appears without those details.
Job<> StoreWalletPage::cancel(QString id)
{
    if (m_cubit->state().submitting)
        co_return;
    ConfirmRequest ask;
    ask.title = t("wallet.withdraw.cancel_title");
    ask.message = t("wallet.withdraw.cancel_body");
    for (const StoreWithdrawal &withdrawal : m_cubit->state().withdrawals) {
        if (withdrawal.id != id)
            continue;
        // An amount that cannot be converted to cents is left out of the question instead of being
        // shown wrongly; cancelling remains possible.
        if (const std::optional<money::Cents> cents = money::centsFromDollarsChecked(withdrawal.amount))
            ask.amount = confirmUsd(*cents);
        if (withdrawal.note)
            ask.affects = {QStringLiteral("Note: ") + *withdrawal.note};
        break;
    }
    ask.confirmText = t("wallet.withdraw.cancel_title");
    // Cancelling cannot be undone from here: Enter keeps the request.
    ask.destructive = true;
    const ConfirmAnswer answer = co_await confirmAction(this, ask);
    if (!answer.confirmed)
        co_return;
    try {
        // False means that the cubit refused because another action was running, so no success is
        // announced.
        if (co_await m_cubit->cancelWithdrawal(id))
            AppMessage::success(this, t("wallet.withdraw.cancelled"));
    } catch (const std::exception &e) {
        AppMessage::error(this, walletFailureText(e));
    }
}

// Either tab's pull reloads the shared cubit, but only the controller passed in is told the
// outcome. It is held by value, so the coroutine keeps it alive across the load.
Job<> StoreWalletPage::refresh(std::shared_ptr<EasyRefreshController> controller)
{
    co_await m_cubit->load();
    if (m_cubit->state().error)
        controller->refreshFailed();
    else
        controller->refreshCompleted();
}

// The withdrawal is taken by value so that it outlasts the card whose button was pressed; a
// rebuild during the dialog would destroy that handler's copy.
Job<> StoreWalletPage::openQr(StoreWithdrawal withdrawal)
{
    co_await openDialog(new WithdrawalQrDialog(withdrawal, this));
}

// The repository comes from the service locator, the permissions from the caller. The page keeps
// them as a plain pointer and does not delete them, so they must outlive it.
StoreWalletPage *StoreWalletPage::fromRegistry(PermissionCubit *permissions, QWidget *parent)
{
    return new StoreWalletPage(sl().get<WalletRepository>(), permissions, parent);
}

} // namespace zv

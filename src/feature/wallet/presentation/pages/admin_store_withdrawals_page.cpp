/*
 * Shows administrators a filterable queue of store withdrawals and lets them move a request on. A
 * filter chip, a pull or the error view's retry calls the cubit's load; state changes come back
 * through onState, which picks the visible stack page and rebuilds the cards when the list differs
 * from the one last drawn. The buttons that send start coroutines that check the submitting flag,
 * ask for confirmation, call the cubit and then show a message or the payout QR. A note prompt
 * that works without the page is defined here too.
 */
#include "feature/wallet/presentation/pages/admin_store_withdrawals_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/wallet/domain/repositories/wallet_repository.h"
#include "feature/wallet/domain/entities/wallet_money.h"
#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"
#include "feature/wallet/presentation/widgets/withdrawal_qr_dialog.h"
#include "feature/wallet/presentation/widgets/withdrawal_status_chip.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

QLabel *adminWithdrawalLabel(const QString &text, TextRole role, QWidget *parent, bool bold = false)
{
    return plainLabel(text, PlainLook{role, std::nullopt, bold ? 700 : 0, false}, parent);
}

// Sets both roles because a label paints its text with WindowText and a button with ButtonText, so
// one helper serves either. setColor without a colour group covers the disabled group as well, so
// the palette colour does not change when the widget is disabled.
void adminWithdrawalColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The colour tints the icon in both variants, but it reaches the text only on an outlined button;
// a filled button's palette is left as it is.
QPushButton *adminWithdrawalButton(const QString &name, const QString &icon, const QString &text, bool filled,
                                   const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(SvgIcon::icon(icon, colour, 18), text, parent);
    button->setObjectName(name);
    button->setProperty("variant", filled ? QStringLiteral("filled") : QStringLiteral("outlined"));
    button->setMinimumHeight(40);
    if (!filled)
        adminWithdrawalColour(button, colour);
    return button;
}

} // namespace

namespace {

// What the one confirmation shows for an action on a withdrawal: its amount and its store.
ConfirmRequest withdrawalAsk(const AdminWithdrawalsCubit &cubit, const QString &id, QString title)
{
    // The details are looked up in the cubit's present list. When the id is no longer there, the
    // question still appears, with its title and confirm text but without an amount or a store.
    ConfirmRequest ask;
    ask.title = std::move(title);
    for (const StoreWithdrawal &w : cubit.state().items)
        if (w.id == id) {
            ask.amount = walletAmountText(w.amount);
            // A store without a name is shown by its id, the same fallback buildCard uses, so the
            // question and the card agree.
            ask.affects = {w.storeName.value_or(w.storeId)};
        }
    ask.confirmText = t("common.confirm");
    return ask;
}

} // namespace

// The strings are taken by value because this is a coroutine: its frame keeps its own copies while
// the dialog is open, whatever becomes of the caller's.
Job<std::optional<QString>> promptWithdrawalNote(QWidget *parent, QString title, QString hint)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("withdrawalNotePrompt"));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(340);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(adminWithdrawalLabel(title, TextRole::titleLarge, dialog, true));
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("withdrawalNoteField"));
    field->setPlaceholderText(hint.isEmpty() ? t("wallet.admin.note_hint") : hint);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("withdrawalPromptCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto *confirm = new QPushButton(t("common.confirm"), dialog);
    confirm->setObjectName(QStringLiteral("withdrawalPromptConfirm"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    // Enter in the field presses the dialog's default button, so it confirms. Cancel gives up
    // autoDefault above so that it cannot take that role when it has the focus.
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // Only an accepted dialog gives a text. Confirming an empty or blank field gives an empty
    // string, not none, so a caller can tell "no note" from "cancelled".
    co_return co_await openForAnswer(dialog, [field](QDialog &, int result) -> std::optional<QString> {
        if (result != QDialog::Accepted)
            return std::nullopt;
        return field->text().trimmed();
    });
}

// Builds the widgets first, then connects to the cubit, draws the present state and starts the
// first load. onState uses the chips, the stack pages and the card column, so they must exist
// before it runs.
AdminStoreWithdrawalsPage::AdminStoreWithdrawalsPage(std::shared_ptr<WalletRepository> repository, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_shared<AdminWithdrawalsCubit>(std::move(repository)))
{
    setObjectName(QStringLiteral("adminWithdrawalsPage"));
    auto *bar = new CustomAppBar(t("wallet.admin.title"), this);
    bar->setObjectName(QStringLiteral("adminWithdrawalsAppBar"));

    auto *chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("withdrawalFilters"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *chips = new QWidget(chipScroll);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 8, 16, 8);
    chipRow->setSpacing(8);
    for (const QString &status : {QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("paid"),
                                  QStringLiteral("rejected"), QString()}) {
        // The empty status stands for the unfiltered queue and needs a name for its label and
        // object name. "pending" gives "wallet.admin.filter.pending" and
        // "withdrawalFilter_pending"; the empty one gives "wallet.admin.filter.all" and
        // "withdrawalFilter_all", while load still receives the empty status itself.
        const QString key = status.isEmpty() ? QStringLiteral("all") : status;
        const QString labelKey = QStringLiteral("wallet.admin.filter.") + key;
        auto *chip = new QPushButton(chips);
        applyTexts(chip, [chip, labelKey] { chip->setText(t(labelKey)); });
        chip->setObjectName(QStringLiteral("withdrawalFilter_") + key);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        // A click toggles a checkable button by itself, even the chip that is already active. The
        // checks are therefore not trusted as the filter: onState sets them again from the state's
        // status.
        connect(chip, &QPushButton::clicked, this, [this, status] { (void)m_cubit->load(status); });
        chipRow->addWidget(chip);
        m_filters.append({status, chip});
    }
    chipRow->addStretch();
    chipScroll->setWidget(chips);
    // Measured after the chips are in the row; earlier, the size hint would cover little more than
    // the margins.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 4);

    auto *divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);

    // The stack holds the loading, empty and list pages from the start. The error page joins it in
    // onState, when there is a failure to show.
    m_body = new QStackedWidget(this);
    m_loading = new LoadingWidget(std::nullopt, m_body);
    m_loading->setObjectName(QStringLiteral("adminWithdrawalsLoading"));
    m_body->addWidget(m_loading);
    m_empty = adminWithdrawalLabel(t("wallet.admin.empty"), TextRole::bodyLarge, m_body);
    m_empty->setObjectName(QStringLiteral("adminWithdrawalsEmpty"));
    static_cast<QLabel *>(m_empty)->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_empty);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("adminWithdrawalsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 24);
    auto *inner = new QWidget(content);
    inner->setMaximumWidth(760);
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    auto *cards = new QWidget(inner);
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    innerColumn->addWidget(cards);
    // The stretch sits outside the cards' own layout, so a short queue stays at the top and
    // showItems can clear m_cards completely without losing it.
    innerColumn->addStretch();
    outer->addWidget(inner, 1);
    scroll->setWidget(content);
    m_refresh = std::make_shared<EasyRefreshController>();
    auto *refresher = new EasyRefresher(m_refresh, scroll);
    refresher->setObjectName(QStringLiteral("adminWithdrawalsRefresher"));
    refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    refresher->setOnRefresh([this] { (void)refresh(); });
    m_list = refresher;
    m_body->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(chipScroll);
    layout->addWidget(divider);
    layout->addWidget(m_body, 1);

    // Connected before the load below, so that the changes made by the first load reach onState.
    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    applyTexts(this, [this, bar] {
        bar->setTitle(t("wallet.admin.title"));
        static_cast<QLabel *>(m_empty)->setText(t("wallet.admin.empty"));
    });
    // The cards carry their status, dates and buttons in the language they were made in.
    onLanguageChange(this, [this] {
        if (m_itemsBuilt)
            showItems();
    });
    // Draws the state as it stands before the load. m_itemsBuilt is still false here, so this call
    // also builds the card list, even if it is empty.
    onState();
    (void)m_cubit->load();
}

// The refresh controller was handed to the refresher, a child widget that QWidget's destructor
// deletes only after this body and the members are gone. Both shared objects are therefore shut
// down explicitly here, while the members still exist.
AdminStoreWithdrawalsPage::~AdminStoreWithdrawalsPage()
{
    m_refresh->dispose();
    m_cubit->close();
}

// Brings the whole page in line with the cubit's state. It can run at any time after construction
// and as often as needed, since it reads only the state and what was drawn last.
void AdminStoreWithdrawalsPage::onState()
{
    const AdminWithdrawalsState &state = m_cubit->state();
    for (const auto &[status, chip] : std::as_const(m_filters))
        chip->setChecked(status == state.status);
    // Cards are rebuilt only when the list has changed, so a change of the submitting flag alone
    // keeps the existing widgets and merely switches their buttons.
    if (!m_itemsBuilt || m_shownItems != state.items)
        showItems();
    // Must follow showItems, which may just have replaced the buttons: new ones start enabled, and
    // would stay so during a running action if this loop came first.
    for (QPushButton *button : std::as_const(m_actionButtons))
        button->setEnabled(!state.submitting);
    // Rows win over loading and failure: a reload that runs or fails while there are rows leaves
    // the list in view. Only an empty list goes on to choose between loading, error and the empty
    // text, in that order.
    if (state.items.isEmpty()) {
        if (state.loading) {
            m_body->setCurrentWidget(m_loading);
        } else if (state.error) {
            if (m_error) {
                m_body->removeWidget(m_error);
                retireWidget(m_error);
            }
            // The view gets its message when it is made, so each failure shown needs a new one.
            // The previous view leaves the stack first, which keeps at most one error page in it.
            m_error = new ErrorView(*state.error, [this] { (void)m_cubit->load(); }, m_body);
            m_error->setObjectName(QStringLiteral("adminWithdrawalsError"));
            m_body->addWidget(m_error);
            m_body->setCurrentWidget(m_error);
        } else {
            m_body->setCurrentWidget(m_empty);
        }
        return;
    }
    m_body->setCurrentWidget(m_list);
}

// Redraws all cards from a copy of the state's items. onState compares later states with that
// copy, and the language switch calls this directly because the texts change while the items do
// not.
void AdminStoreWithdrawalsPage::showItems()
{
    m_itemsBuilt = true;
    m_shownItems = m_cubit->state().items;
    // The list holds plain pointers to buttons inside the cards, so it is emptied before the cards
    // go; buildCard fills it again.
    m_actionButtons.clear();
    clearLayout(m_cards);
    for (const StoreWithdrawal &withdrawal : std::as_const(m_shownItems))
        m_cards->addWidget(buildCard(withdrawal));
}

// Returns a card without a parent; adding it to m_cards gives it to the widget that carries that
// layout. As a side effect, the buttons that send an action are appended to m_actionButtons.
QWidget *AdminStoreWithdrawalsPage::buildCard(const StoreWithdrawal &withdrawal)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("adminWithdrawalCard"));
    card->setProperty("withdrawalId", withdrawal.id);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector carries the object name because labels and the divider are QFrames too: a bare
    // QFrame rule would give them the same background and rounded corners.
    card->setStyleSheet(QStringLiteral("QFrame#adminWithdrawalCard { background: %1; border-radius: 16px; }")
                            .arg(scheme.surfaceContainerLow.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    const QString storeTitle = withdrawal.storeName.value_or(withdrawal.storeId);
    auto *store = adminWithdrawalLabel(storeTitle, TextRole::titleMedium, card, true);
    store->setObjectName(QStringLiteral("adminWithdrawalStore"));
    store->setMinimumWidth(40);
    // With an ignored width hint, a long store name cannot widen the card. The text is cut once at
    // 420 px rather than to the card's real width, and the tooltip keeps the full name.
    store->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    store->setText(store->fontMetrics().elidedText(storeTitle, Qt::ElideRight, 420));
    store->setToolTip(plainToolTip(storeTitle));
    who->addWidget(store);
    if (withdrawal.createdAt) {
        auto *date = adminWithdrawalLabel(walletDateText(*withdrawal.createdAt), TextRole::bodySmall, card);
        date->setObjectName(QStringLiteral("adminWithdrawalDate"));
        adminWithdrawalColour(date, scheme.onSurfaceVariant);
        who->addWidget(date);
    }
    top->addLayout(who, 1);
    top->addWidget(new WithdrawalStatusChip(withdrawal.status, card), 0, Qt::AlignTop);
    column->addLayout(top);

    auto *amount = adminWithdrawalLabel(walletAmountText(withdrawal.amount), TextRole::headlineSmall, card, true);
    amount->setObjectName(QStringLiteral("adminWithdrawalAmount"));
    column->addWidget(amount);
    if (withdrawal.note && !withdrawal.note->isEmpty()) {
        auto *note = adminWithdrawalLabel(*withdrawal.note, TextRole::bodyMedium, card);
        note->setObjectName(QStringLiteral("adminWithdrawalNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    if (withdrawal.bakongAccountNumber && !withdrawal.bakongAccountNumber->isEmpty()) {
        auto *account = adminWithdrawalLabel(t("wallet.withdraw.account", {{"account", *withdrawal.bakongAccountNumber}}),
                                             TextRole::bodySmall, card);
        account->setObjectName(QStringLiteral("adminWithdrawalAccount"));
        column->addWidget(account);
    }
    auto *divider = new QFrame(card);
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    const QString id = withdrawal.id;
    // The status decides the actions: pending can be rejected or approved, approved can show its
    // QR or be marked paid, and anything else gets a status text without buttons.
    if (withdrawal.isPending()) {
        QPushButton *reject = adminWithdrawalButton(QStringLiteral("adminWithdrawalReject"), QStringLiteral("close"),
                                                    t("wallet.admin.reject"), false, scheme.error, card);
        QPushButton *approve = adminWithdrawalButton(QStringLiteral("adminWithdrawalApprove"), QStringLiteral("check"),
                                                     t("wallet.admin.approve"), true, scheme.onPrimary, card);
        // this-> is needed because the local button named reject hides the method of the same
        // name; the approve line has the same reason.
        connect(reject, &QPushButton::clicked, this, [this, id] { (void)this->reject(id); });
        connect(approve, &QPushButton::clicked, this, [this, id] { (void)this->approve(id); });
        actions->addWidget(reject, 1);
        actions->addWidget(approve, 1);
        m_actionButtons << reject << approve;
    } else if (withdrawal.isApproved()) {
        QPushButton *qr = adminWithdrawalButton(QStringLiteral("adminWithdrawalViewQr"), QStringLiteral("qr_code"),
                                                t("wallet.withdraw.view_qr"), false, scheme.primary, card);
        // Depends on this withdrawal and not on a running action. The button stays out of
        // m_actionButtons, since onState would otherwise enable it even without a QR.
        qr->setEnabled(withdrawal.hasQr());
        QPushButton *paid = adminWithdrawalButton(QStringLiteral("adminWithdrawalMarkPaid"), QStringLiteral("payment"),
                                                  t("wallet.admin.mark_paid"), true, scheme.onPrimary, card);
        // Captures a copy of the withdrawal: the reference points into m_shownItems, which the
        // next rebuild replaces.
        connect(qr, &QPushButton::clicked, this, [this, withdrawal] { (void)openQr(withdrawal); });
        connect(paid, &QPushButton::clicked, this, [this, id] { (void)markPaid(id); });
        actions->addWidget(qr, 1);
        actions->addWidget(paid, 1);
        m_actionButtons << paid;
    } else {
        auto *status = adminWithdrawalLabel(t(withdrawalStatusLook(withdrawal.status).labelKey), TextRole::bodySmall, card);
        status->setObjectName(QStringLiteral("adminWithdrawalStatusText"));
        adminWithdrawalColour(status, scheme.onSurfaceVariant);
        actions->addWidget(status);
        actions->addStretch();
    }
    column->addLayout(actions);
    return card;
}

// Asks, approves, then opens the payout QR of the withdrawal the cubit returned. When the cubit
// gives none, it ends without a message.
Job<> AdminStoreWithdrawalsPage::approve(QString id)
{
    if (m_cubit->state().submitting)
        co_return;
    // The page may be deleted while the question is open. The guarded pointer turns null then, and
    // it is tested before anything of the page is used.
    QPointer<AdminStoreWithdrawalsPage> alive(this);
    const ConfirmAnswer asked = co_await confirmAction(this, withdrawalAsk(*m_cubit, id, t("wallet.admin.approve")));
    if (!alive || !asked.confirmed)
        co_return;
    // Declared outside the try so that the QR dialog opens after it; a failure there is not
    // reported as a failed approval.
    std::optional<StoreWithdrawal> approved;
    try {
        approved = co_await m_cubit->approve(id);
    } catch (const std::exception &e) {
        AppMessage::error(this, walletFailureText(e));
        co_return;
    }
    if (approved)
        co_await openDialog(new WithdrawalQrDialog(*approved, this));
}

Job<> AdminStoreWithdrawalsPage::reject(QString id)
{
    if (m_cubit->state().submitting)
        co_return;
    // A rejection cannot be undone: Cancel is the default, and its note goes beside the seller's.
    ConfirmRequest ask = withdrawalAsk(*m_cubit, id, t("wallet.admin.reject_title"));
    ask.reason = ConfirmRequest::Reason::optional;
    ask.reasonLabel = t("wallet.admin.note_hint");
    ask.destructive = true;
    QPointer<AdminStoreWithdrawalsPage> alive(this);
    const ConfirmAnswer answer = co_await confirmAction(this, ask);
    if (!alive || !answer.confirmed)
        co_return;
    // An empty reason is passed on as none rather than as an empty string.
    const std::optional<QString> note = answer.reason.isEmpty() ? std::nullopt : std::optional<QString>(answer.reason);
    try {
        if (co_await m_cubit->reject(id, note))
            AppMessage::success(this, t("wallet.admin.rejected"));
    } catch (const std::exception &e) {
        AppMessage::error(this, walletFailureText(e));
    }
}

// Takes the same path as reject, but the optional text is the payout reference and the question is
// not marked destructive.
Job<> AdminStoreWithdrawalsPage::markPaid(QString id)
{
    if (m_cubit->state().submitting)
        co_return;
    ConfirmRequest ask = withdrawalAsk(*m_cubit, id, t("wallet.admin.paid_title"));
    ask.reason = ConfirmRequest::Reason::optional;
    ask.reasonLabel = t("wallet.admin.payout_ref_hint");
    QPointer<AdminStoreWithdrawalsPage> alive(this);
    const ConfirmAnswer answer = co_await confirmAction(this, ask);
    if (!alive || !answer.confirmed)
        co_return;
    const std::optional<QString> reference = answer.reason.isEmpty() ? std::nullopt : std::optional<QString>(answer.reason);
    try {
        if (co_await m_cubit->markPaid(id, reference))
            AppMessage::success(this, t("wallet.admin.marked_paid"));
    } catch (const std::exception &e) {
        AppMessage::error(this, walletFailureText(e));
    }
}

// Takes the withdrawal by value: the coroutine keeps its own copy, so the dialog does not depend
// on the clicked button, whose handler goes away when the cards are rebuilt.
Job<> AdminStoreWithdrawalsPage::openQr(StoreWithdrawal withdrawal)
{
    co_await openDialog(new WithdrawalQrDialog(withdrawal, this));
}

// A failed load is read from the state's error once load has finished, and the pull-to-refresh is
// told which way it ended.
Job<> AdminStoreWithdrawalsPage::refresh()
{
    co_await m_cubit->load();
    if (m_cubit->state().error)
        m_refresh->refreshFailed();
    else
        m_refresh->refreshCompleted();
}

// With a parent, Qt deletes the page along with it; without one, the caller owns the page.
AdminStoreWithdrawalsPage *AdminStoreWithdrawalsPage::fromRegistry(QWidget *parent)
{
    return new AdminStoreWithdrawalsPage(sl().get<WalletRepository>(), parent);
}

} // namespace zv

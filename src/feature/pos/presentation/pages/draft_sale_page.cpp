/*
 * Shows the parked drafts on a page and hands the picked one back to the coroutine that opened it.
 * Opening creates a shared, empty result; a click on a card fills it and takes the page off the
 * navigator, and the waiting coroutine then returns it. The search text goes to the cubit, and
 * whenever the cubit reports a change the body is rebuilt from its state, so the page keeps no
 * list of its own. Deleting runs as a separate coroutine that asks in a dialog first and can
 * outlast the page.
 */
#include "feature/pos/presentation/pages/draft_sale_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/pages/draft_relative_time.h"
#include "feature/pos/presentation/pages/shift_report_format.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zv {

namespace {

// The label lets mouse events through, so a press on an icon reaches the widget beneath it.
QLabel *iconLabel(QWidget *parent, const QIcon &icon, int size)
{
    auto *label = plainLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Room at the sides for glyphs that reach past their advance (the hook of a "J" starts left
// of it), which a label sized to its text would cut.
void draftTileKeepInk(QLabel *label)
{
    // Measures the label's present font and text, so both must be final before this is called.
    const QFontMetrics metrics(label->font());
    const QRect ink = metrics.boundingRect(label->text());
    const int advance = metrics.horizontalAdvance(label->text());
    // right() is the last pixel inside the rectangle, hence the + 1. With ink from -2 to 31 and an
    // advance of 30, the left margin is 2 and the right one 31 + 1 - 30 = 2. Ink that stays within
    // the advance gives 0 on both sides.
    label->setContentsMargins(std::max(0, -ink.left()), 0, std::max(0, ink.right() + 1 - advance), 0);
}

// A draft's card: a button whose size is that of the rows laid inside it (a button's own
// size hint knows only its text, and squeezed the rows to a few pixels high).
class DraftTileButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The button's own hint is used as long as no layout is set; tile() creates the card first and
    // fills in the rows afterwards.
    QSize sizeHint() const override { return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        // The minimum follows the rows as well, otherwise a layout short of space could still
        // press the card below their height.
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
};

// The drafts page's failure view; the shared ErrorView has its own look and texts.
class DraftsErrorView final : public QWidget {
public:
    // The message and the icon are fixed when the view is built; after a theme or language change
    // a new view has to be made, which render() does for the language.
    DraftsErrorView(const QString &message, std::function<void()> onRetry, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("draftsErrorView"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *text = plainLabel(message, this);
        text->setObjectName(QStringLiteral("draftsErrorText"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.onPrimary, 18), t("common.retry"),
                                      this);
        retry->setObjectName(QStringLiteral("draftsRetry"));
        retry->setProperty("variant", QStringLiteral("filled"));
        // The callback is moved into the connection and may be empty, in which case a click does
        // nothing.
        connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
            if (onRetry)
                onRetry();
        });
        auto *column = new QVBoxLayout(this);
        // Equal stretches here and at the end keep the group in the vertical middle.
        column->addStretch();
        column->addWidget(iconLabel(this, SvgIcon::icon(QStringLiteral("error_outline"), scheme.error, 56), 56), 0,
                          Qt::AlignHCenter);
        column->addWidget(text);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch();
    }
};

// No drafts: "nothing matches" while a query is set, else "nothing parked yet".
class DraftsEmptyView final : public QWidget {
public:
    DraftsEmptyView(bool filtered, QWidget *parent) : QWidget(parent)
    {
        // The two cases carry different object names, so a stylesheet or a lookup by name can tell
        // them apart.
        setObjectName(filtered ? QStringLiteral("draftsEmptyFiltered") : QStringLiteral("draftsEmpty"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        column->addStretch();
        column->addWidget(iconLabel(this,
                                    SvgIcon::icon(filtered ? QStringLiteral("search") : QStringLiteral("inbox"),
                                                  scheme.onSurfaceVariant, 56),
                                    56),
                          0, Qt::AlignHCenter);
        auto *text = plainLabel(filtered ? t("pos.drafts.empty_filtered") : t("pos.drafts.empty"), this);
        text->setObjectName(QStringLiteral("draftsEmptyText"));
        text->setAlignment(Qt::AlignCenter);
        text->setFont(AppTheme::current().font(TextRole::titleMedium));
        column->addWidget(text);
        // The extra line belongs to the truly empty list; a search without hits shows the short
        // text alone.
        if (!filtered) {
            auto *subtitle = plainLabel(t("pos.drafts.empty_subtitle"), this);
            subtitle->setObjectName(QStringLiteral("draftsEmptySubtitle"));
            subtitle->setAlignment(Qt::AlignCenter);
            subtitle->setWordWrap(true);
            subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            column->addWidget(subtitle);
        }
        column->addStretch();
    }
};

// The page writes its result into m_chosen, which it shares with the coroutine that pushed it, so
// the value outlives the page.
class DraftsPage final : public QWidget {
public:
    DraftsPage(std::shared_ptr<DraftSaleCubit> drafts, Navigator *navigator,
               std::shared_ptr<std::optional<PosDraftSaleModel>> chosen, QWidget *parent = nullptr);

private:
    void render();
    QWidget *tile(const PosDraftSaleModel &draft, int index, const QDateTime &now);
    void choose(const PosDraftSaleModel &draft);
    // Takes the draft by value: the coroutine goes on after the click handler has returned, when
    // the card and its copy may be gone.
    Job<> confirmDelete(PosDraftSaleModel draft);

    std::shared_ptr<DraftSaleCubit> m_drafts;
    // A guarded pointer, since the navigator is not owned here and may be destroyed first.
    QPointer<Navigator> m_navigator;
    std::shared_ptr<std::optional<PosDraftSaleModel>> m_chosen;
    // These widgets are owned through Qt's parent chain; the page never deletes them itself.
    QLineEdit *m_search;
    QToolButton *m_clear;
    QScrollArea *m_body;
};

// The search field, the clear button and the scroll area are created before the connections and
// the first render(), because both use them. No load is started here: the page draws what the
// cubit already holds.
DraftsPage::DraftsPage(std::shared_ptr<DraftSaleCubit> drafts, Navigator *navigator,
                       std::shared_ptr<std::optional<PosDraftSaleModel>> chosen, QWidget *parent)
    : QWidget(parent), m_drafts(std::move(drafts)), m_navigator(navigator), m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("draftSalePage"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *bar = new CustomAppBar(QString(), this);
    bar->setObjectName(QStringLiteral("draftsAppBar"));

    auto *searchStrip = new QWidget;
    auto *stripRow = new QHBoxLayout(searchStrip);
    stripRow->setContentsMargins(12, 0, 12, 10);
    auto *box = new QFrame(searchStrip);
    box->setObjectName(QStringLiteral("draftsSearchBox"));
    box->setStyleSheet(QStringLiteral("#draftsSearchBox { background: %1; border-radius: 12px; }")
                           .arg(scheme.surfaceContainerLowest.name()));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 2, 4, 2);
    boxRow->addWidget(iconLabel(box, SvgIcon::icon(QStringLiteral("search"), scheme.onSurfaceVariant, 20), 20));
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("draftsSearch"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_clear = new QToolButton(box);
    m_clear->setObjectName(QStringLiteral("draftsSearchClear"));
    m_clear->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 18));
    m_clear->setAutoRaise(true);
    // The field starts empty, so there is nothing to clear; textChanged shows the button from the
    // first character on.
    m_clear->hide();
    boxRow->addWidget(m_search, 1);
    boxRow->addWidget(m_clear);
    stripRow->addWidget(box);
    bar->setBottom(searchStrip);

    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("draftsBody"));
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // Each edit is passed on at once, without a delay; the resulting list arrives through
    // stateChanged.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        m_drafts->search(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Clearing goes through textChanged, which searches with the empty text.
        m_search->clear();
    });
    // With the page as context object the connection ends when the page is destroyed, even though
    // the cubit is shared and may live on.
    connect(m_drafts.get(), &StateHolder::stateChanged, this, [this] { render(); });
    applyTexts(this, [this, bar] {
        bar->setTitle(t("pos.drafts.title"));
        m_search->setPlaceholderText(t("pos.drafts.search_hint"));
        m_clear->setToolTip(t("common.clear"));
    });
    // Cards and placeholder views keep the translated strings they were built with, so a new
    // language needs a rebuild and not just new captions.
    onLanguageChange(this, [this] { render(); });
    render();
}

// Rebuilds the whole body from the cubit's state. Loading is tested before error, and error before
// the empty list, so drafts still held in the state are not drawn during a load or after a
// failure.
void DraftsPage::render()
{
    const DraftSaleState &state = m_drafts->state();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    if (state.status == DraftSaleStatus::loading) {
        auto *spinner = busyBar(QStringLiteral("draftsLoading"), content);
        column->addStretch();
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch();
    } else if (state.status == DraftSaleStatus::error) {
        // The state's own message is preferred; the general text stands in when there is none.
        const QString message = state.errorMessage.value_or(t("pos.drafts.load_failed"));
        const QPointer<DraftsPage> self(this);
        column->addWidget(new DraftsErrorView(
            message,
            [self] {
                if (!self)
                    return;
                // The ids are read at the time of the click, not when the view was built, so a
                // retry uses the cubit's current cashier and terminal.
                const DraftSaleState &now = self->m_drafts->state();
                (void)self->m_drafts->loadDrafts(now.cashierId, now.terminalId);
            },
            content));
    } else if (state.drafts.isEmpty()) {
        // The same empty list has two meanings, and the search query decides which one is shown.
        column->addWidget(new DraftsEmptyView(!state.searchQuery.isEmpty(), content));
    } else {
        // One clock reading serves all cards, so two drafts touched at the same moment cannot show
        // different ages.
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < state.drafts.size(); ++i)
            column->addWidget(tile(state.drafts.at(i), i, now));
        // Takes up the spare height, which keeps a short list at the top.
        column->addStretch();
    }
    // The old list may hold the button being clicked: it goes once the click is over.
    replaceScrollContent(m_body, content);
}

// Builds one card, returned without a parent; the column in render() takes it over. The index only
// makes the object name unique within the list.
QWidget *DraftsPage::tile(const PosDraftSaleModel &draft, int index, const QDateTime &now)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new DraftTileButton;
    card->setObjectName(QStringLiteral("draftTile") + QString::number(index));
    card->setFlat(true);
    card->setCursor(Qt::PointingHandCursor);
    // The selector names this one card, so border and background do not spread to the delete
    // button or the labels inside it.
    card->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                            .arg(card->objectName(), scheme.surfaceContainerLowest.name(), scheme.outlineVariant.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);
    auto *icon = iconLabel(card, style()->standardIcon(QStyle::SP_FileDialogDetailedView), 24);
    // The 24 pixel icon sits centred in a 40 pixel square, whose background shows around it.
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(scheme.primaryContainer.name()));
    row->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    // Settled first, since the customer's name may be read only when a customer is set.
    const bool walkIn = !draft.customer;
    auto *customer = plainLabel(walkIn ? t("pos.drafts.walk_in_customer") : draft.customer->name, card);
    customer->setObjectName(QStringLiteral("draftTileCustomer"));
    if (walkIn) {
        customer->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    } else {
        QFont semiBold = customer->font();
        semiBold.setWeight(QFont::DemiBold);
        customer->setFont(semiBold);
    }
    auto *total = plainLabel(posMoneyText(money::dollarsFromCents(draft.totalCents)), card);
    total->setObjectName(QStringLiteral("draftTileTotal"));
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    total->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().primaryText().name()));
    first->addWidget(customer, 1);
    first->addWidget(total);
    texts->addLayout(first);

    auto *second = new QHBoxLayout;
    auto *summary = plainLabel(card);
    summary->setObjectName(QStringLiteral("draftTileSummary"));
    // The text is cut to 360 pixels in the label's font; the tooltip keeps the full summary.
    summary->setText(summary->fontMetrics().elidedText(draft.summary(), Qt::ElideRight, 360));
    summary->setToolTip(plainToolTip(draft.summary()));
    auto *when = plainLabel(draftRelativeTime(draft.updatedAt, now), card);
    when->setObjectName(QStringLiteral("draftTileTime"));
    when->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    // Comes after the text and the style are set, because the margins are worked out from them.
    draftTileKeepInk(when);
    second->addWidget(summary, 1);
    second->addWidget(when);
    texts->addLayout(second);

    // Missing notes and empty notes are treated alike: the card simply has one row less.
    if (const QString notes = draft.notes.value_or(QString()); !notes.isEmpty()) {
        auto *notesLabel = plainLabel(card);
        notesLabel->setObjectName(QStringLiteral("draftTileNotes"));
        QFont italic = notesLabel->font();
        italic.setItalic(true);
        notesLabel->setFont(italic);
        // The italic font is already set here, so the cut at 420 pixels is measured in the font
        // that is drawn.
        notesLabel->setText(notesLabel->fontMetrics().elidedText(notes, Qt::ElideRight, 420));
        texts->addWidget(notesLabel);
    }
    row->addLayout(texts, 1);
    // Lets clicks on the texts and the icon fall through to the card. The delete button is not a
    // label and is added afterwards, so it still takes its own clicks and does not choose the
    // draft.
    for (QLabel *label : card->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("draftTileDelete"));
    remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    remove->setToolTip(t("pos.drafts.delete_tooltip"));
    remove->setAutoRaise(true);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    row->addWidget(remove);

    // Both connections copy the draft. The reference points into the cubit's state, which can be
    // replaced while the card is still on screen.
    connect(card, &QPushButton::clicked, this, [this, draft] { choose(draft); });
    connect(remove, &QToolButton::clicked, this, [this, draft] { (void)confirmDelete(draft); });
    return card;
}

// The result is written before the page is removed, because the waiting coroutine reads it as soon
// as the push has ended.
void DraftsPage::choose(const PosDraftSaleModel &draft)
{
    *m_chosen = draft;
    // Skipped when the navigator is gone or no longer holds the page, so a late second click does
    // not remove it twice.
    if (m_navigator && m_navigator->contains(this))
        m_navigator->removePage(this);
}

// Asks before deleting. After the first co_await the body uses its own locals and parameter and
// not the page, which may have been closed in the meantime.
Job<> DraftsPage::confirmDelete(PosDraftSaleModel draft)
{
    // A separate reference to the cubit, so the delete can still run if the page and its member
    // are gone.
    const std::shared_ptr<DraftSaleCubit> drafts = m_drafts;
    const ColorScheme &scheme = AppTheme::current().scheme();
    // The dialog is a child of the page and can be deleted along with it, so it is held by a
    // guarded pointer.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("draftDeleteDialog"));
    dialog->setWindowTitle(t("pos.drafts.delete_title"));
    dialog->setModal(true);
    auto *title = plainLabel(t("pos.drafts.delete_title"), dialog);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    auto *body = plainLabel(t("pos.drafts.delete_body", {{"date", draftCreatedText(draft.createdAt)}}), dialog);
    body->setObjectName(QStringLiteral("draftDeleteBody"));
    body->setProperty("role", QStringLiteral("dialogContent"));
    body->setWordWrap(true);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("draftDeleteCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *confirm = new QPushButton(t("common.delete"), dialog);
    confirm->setObjectName(QStringLiteral("draftDeleteConfirm"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    confirm->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(scheme.error.name(), scheme.onError.name()));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    // Lives in the coroutine frame, so it covers both the cancelled and the confirmed way out.
    const DeleteLaterGuard guard{dialog.data()};
    // open() returns at once without a nested event loop; the answer is awaited on the next line.
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    // Cancel, the Escape key and closing the dialog all end as Rejected and leave the draft alone.
    if (answer != QDialog::Accepted)
        co_return;
    // The list is not touched here: render() follows when the cubit reports its new state.
    co_await drafts->deleteDraft(draft.id);
}

// Bound to the screen's draft holder (`holder`, null without one).
Job<std::optional<PosDraftSaleModel>> pushDraftsPage(DraftSaleCubit *holder, PosScope scope)
{
    // Without a navigator or a holder nothing is pushed, and the caller gets the same empty answer
    // as when no draft is picked.
    if (!scope.navigator || !holder)
        co_return std::nullopt;
    // Starts out empty, so leaving the page without a click on a card returns nullopt.
    auto chosen = std::make_shared<std::optional<PosDraftSaleModel>>();
    auto *page = new DraftsPage(scope.drafts, scope.navigator, chosen);
    // The popped value is ignored: the choice travels through the shared result instead.
    const QVariant popped = co_await scope.navigator->pushPage(page, RouteSettings{QStringLiteral("/pos/drafts"), {}});
    Q_UNUSED(popped);
    co_return *chosen;
}

} // namespace

Job<std::optional<PosDraftSaleModel>> DraftSalePage::show(PosScope scope)
{
    // Read in a statement of its own, because the order of evaluating call arguments is not fixed
    // and the scope is moved away in the same call.
    DraftSaleCubit *holder = scope.drafts.get();
    return pushDraftsPage(holder, std::move(scope));
}

} // namespace zv

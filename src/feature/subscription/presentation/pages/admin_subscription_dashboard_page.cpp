/*
 * Puts the admin's subscription dashboard on screen: figures, payments waiting for an answer, a
 * filtered list of stores and a sheet for announcements. The page's constructor creates the
 * lasting widgets once, and from then on each state change of the cubit runs Private::render,
 * which copies the state into them. Input goes the other way: search, chips, refresh and scrolling
 * call the cubit, and their effect comes back as a new state. Confirm, reject and broadcast run as
 * coroutines that ask or send, await the cubit and then report in a snack bar. They hold the page
 * in a QPointer, because it may be destroyed while they wait.
 */
#include "feature/subscription/presentation/pages/admin_subscription_dashboard_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"
#include "feature/subscription/presentation/widgets/admin_subscription_metrics_grid.h"
#include "feature/subscription/presentation/widgets/admin_subscription_rows_view.h"
#include "feature/subscription/presentation/widgets/subscription_admin_views.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

// Passed to detach() with the coroutines that are started without anyone awaiting them.
const QString kDashboardTag = QStringLiteral("[AdminSubscriptionDashboard]");
const QColor kDashboardRed(0xC6, 0x28, 0x28);
const QColor kDashboardGreen(0x2E, 0x7D, 0x32);

// HexArgb puts the alpha first, the order Qt style sheets read for eight digits: kDashboardRed
// becomes #ffc62828. A translucent colour therefore keeps its alpha when it goes through a style
// sheet.
QString dashboardCss(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// The debounce used when the page's services bring none. One timer and one callback are shared by
// all restarts, so a burst of calls ends in a single run of the callback given last.
class DashboardTimerDebounce final : public SubscriptionSearchDebounce {
public:
    DashboardTimerDebounce()
    {
        // Without single shot the timer would repeat and run the same search again at every
        // interval.
        m_timer.setSingleShot(true);
        // The timer is its own context object, so the connection ends with it and the lambda
        // cannot run on a destroyed debounce.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void restart(int ms, std::function<void()> fire) override
    {
        // The callback is replaced before the timer starts. Starting a running timer begins the
        // wait anew, so with a wait of 300 ms, calls at 0 and 200 ms give one run at 500 ms, with
        // the second callback.
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void cancel() override
    {
        // Dropping the callback as well as stopping the timer releases whatever it captured.
        m_timer.stop();
        m_fire = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// A null objectName leaves the label unnamed; bold asks for weight 700.
QLabel *dashboardLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr, bool bold = false)
{
    auto *label = plainLabel(text, PlainLook{role, std::nullopt, bold ? 700 : 0, false}, parent);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

// Builds an icon and a bold title in one row and returns the row. The title label goes out through
// `label`, which must not be null, so that the caller can change the text later; both uses on this
// page pass an empty text and let the render methods fill in the count.
QWidget *dashboardSectionTitle(const QString &icon, const QString &text, const char *objectName, QLabel **label, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 4);
    row->setSpacing(8);
    auto *iconLabel = plainLabel(box);
    // Drawn for the device pixel ratio of the box, so the 20 pixel icon stays sharp on a scaled
    // screen. The colour is read once, at construction.
    iconLabel->setPixmap(SvgIcon::pixmap(icon, AppTheme::current().scheme().primary, 20, box->devicePixelRatioF()));
    row->addWidget(iconLabel);
    *label = dashboardLabel(text, TextRole::titleMedium, box, objectName, true);
    row->addWidget(*label, 1);
    return box;
}

QPushButton *dashboardChip(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(objectName);
    // A checkable button flips its own mark on a click. The mark that counts is set afterwards
    // from the chosen value, by choose() in the sheet and by render() on the page.
    chip->setCheckable(true);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then press
    // a focused chip instead of the send button.
    chip->setAutoDefault(false);
    chip->setProperty("chip", true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

// No value stands for the chip without a filter: nullopt gives adminStatusChip_all and past_due
// gives adminStatusChip_past_due.
QString dashboardStatusChipName(const std::optional<QString> &value)
{
    return QStringLiteral("adminStatusChip_") + value.value_or(QStringLiteral("all"));
}

QString dashboardTierChipName(const std::optional<QString> &value)
{
    return QStringLiteral("adminTierChip_") + value.value_or(QStringLiteral("all"));
}

// The announcement to the sellers of a tier.
class DashboardBroadcastSheet final : public BottomSheet {
public:
    // The title limit is enforced by the line edit itself. QPlainTextEdit has no such setting, so
    // the message limit is kept by the textChanged handler in the constructor.
    static constexpr int titleMax = 80;
    static constexpr int messageMax = 300;

    // The sheet gathers audience, title and message but does not send: `onSend` receives the
    // sheet, reads its getters, switches the busy look with setSending() and closes it after
    // success.
    DashboardBroadcastSheet(QWidget *anchor, std::function<void(DashboardBroadcastSheet *)> onSend) : BottomSheet(anchor, true, 600)
    {
        setObjectName(QStringLiteral("adminBroadcastSheet"));
        // Closing deletes the sheet. The page watches it through a QPointer, which then turns null
        // and lets openBroadcast() create a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        QVBoxLayout *c = column();
        c->setSpacing(10);
        c->addWidget(dashboardLabel(QStringLiteral("Send announcement"), TextRole::titleLarge, this, "adminBroadcastTitle", true));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        const std::pair<const char *, const char *> audiences[] = {
            {"All sellers", "all"}, {"Basic", "basic"}, {"Pro", "pro"}, {"Premium", "premium"}};
        for (const auto &[label, value] : audiences) {
            auto *chip = dashboardChip(QLatin1String(label), QStringLiteral("adminAudience_") + QLatin1String(value), this);
            const QString v = QLatin1String(value);
            // m_tier starts as "all", so the first chip is checked before any click.
            chip->setChecked(v == m_tier);
            connect(chip, &QPushButton::clicked, this, [this, v] { choose(v); });
            m_chips.append({v, chip});
            chips->addWidget(chip);
        }
        chips->addStretch();
        c->addLayout(chips);

        c->addWidget(dashboardLabel(QStringLiteral("Title"), TextRole::labelLarge, this));
        m_title = new QLineEdit(this);
        m_title->setObjectName(QStringLiteral("adminBroadcastTitleField"));
        m_title->setMaxLength(titleMax);
        c->addWidget(m_title);
        m_titleCount = dashboardLabel(QString(), TextRole::bodySmall, this, "adminBroadcastTitleCount");
        m_titleCount->setAlignment(Qt::AlignRight);
        c->addWidget(m_titleCount);

        c->addWidget(dashboardLabel(QStringLiteral("Message"), TextRole::labelLarge, this));
        m_message = new QPlainTextEdit(this);
        m_message->setObjectName(QStringLiteral("adminBroadcastMessageField"));
        m_message->setTabChangesFocus(true);
        // Room for three lines of text in the current font, plus 18 pixels for what surrounds
        // them.
        m_message->setFixedHeight(3 * m_message->fontMetrics().lineSpacing() + 18);
        c->addWidget(m_message);
        m_messageCount = dashboardLabel(QString(), TextRole::bodySmall, this, "adminBroadcastMessageCount");
        m_messageCount->setAlignment(Qt::AlignRight);
        c->addWidget(m_messageCount);
        connect(m_title, &QLineEdit::textChanged, this, [this] { count(); });
        // setPlainText() below emits textChanged again, so the handler runs a second time inside
        // the first. That inner run sees a text within the limit and goes straight to count(),
        // which ends the recursion. A paste that brings the text to 320 characters leaves the
        // first 300.
        connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = m_message->toPlainText();
            if (text.size() > messageMax) {
                // Typed or pasted past the limit: keep the first part, the cursor at its end.
                m_message->setPlainText(text.left(messageMax));
                // setPlainText() puts the cursor at the start; without this move the next typed
                // character would land in front of the text.
                QTextCursor cursor = m_message->textCursor();
                cursor.movePosition(QTextCursor::End);
                m_message->setTextCursor(cursor);
            }
            count();
        });
        // No textChanged has fired yet, so the counters are filled by hand and open as 0/80 and
        // 0/300.
        count();

        m_send = new QPushButton(QStringLiteral("Send announcement"), this);
        m_send->setObjectName(QStringLiteral("adminBroadcastSend"));
        m_send->setProperty("variant", QStringLiteral("filled"));
        m_send->setMinimumHeight(44);
        m_send->setIcon(SvgIcon::icon(QStringLiteral("upload"), AppTheme::current().scheme().onPrimary, 18));
        // As the dialog's default button it also answers Enter in the title field. In the message
        // field Enter starts a new line.
        m_send->setDefault(true);
        // A child of the button, so it is drawn on top of it and moves with it; setSending()
        // places and shows it.
        m_spinner = new ArcSpinner(18, 2, 270, 900, m_send);
        m_spinner->setColor(AppTheme::current().scheme().onPrimary);
        m_spinner->setFixedSize(20, 20);
        m_spinner->hide();
        // The callback is moved into the connection and lives as long as it does. The m_sending
        // test keeps a second announcement from starting while one is under way.
        connect(m_send, &QPushButton::clicked, this, [this, onSend = std::move(onSend)] {
            if (!m_sending)
                onSend(this);
        });
        c->addSpacing(4);
        c->addWidget(m_send);
        m_title->setFocus();
    }
    QString tier() const { return m_tier; }
    // Trimmed, unlike the counters: a title of one letter and three spaces shows as 4/80 but has
    // length 1 for the check before sending.
    QString titleText() const { return m_title->text().trimmed(); }
    QString messageText() const { return m_message->toPlainText().trimmed(); }
    bool isSending() const { return m_sending; }
    // Switches the sheet between idle and busy. Every path that sets it to true has to set it
    // back, or the button stays disabled.
    void setSending(bool sending)
    {
        m_sending = sending;
        m_send->setEnabled(!sending);
        // The icon gives way to the spinner while sending and is created again afterwards.
        m_send->setIcon(sending ? QIcon() : SvgIcon::icon(QStringLiteral("upload"), AppTheme::current().scheme().onPrimary, 18));
        // Placed at each call, because the button's height is settled by the layout and not yet
        // known in the constructor. A button 44 pixels high and a spinner of 20 give y = 12.
        m_spinner->move(16, (m_send->height() - m_spinner->height()) / 2);
        m_spinner->setVisible(sending);
    }

private:
    void choose(const QString &tier)
    {
        // The click has already flipped the pressed chip. Setting every chip from the value leaves
        // exactly one checked, even when the chosen chip is clicked again and has just unchecked
        // itself.
        m_tier = tier;
        for (const auto &[value, chip] : m_chips)
            chip->setChecked(value == tier);
    }
    void count()
    {
        // Counts the raw text, spaces at the ends included, because the limits apply to that and
        // not to the trimmed text.
        m_titleCount->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(titleMax));
        m_messageCount->setText(QStringLiteral("%1/%2").arg(m_message->toPlainText().size()).arg(messageMax));
    }

    // Has to be one of the values in the constructor's audience list, or no chip would be checked
    // at the start.
    QString m_tier = QStringLiteral("all");
    QList<std::pair<QString, QPushButton *>> m_chips;
    QLineEdit *m_title;
    QPlainTextEdit *m_message;
    QLabel *m_titleCount;
    QLabel *m_messageCount;
    QPushButton *m_send;
    ArcSpinner *m_spinner;
    bool m_sending = false;
};

} // namespace

// The page's widgets and working memory. The widgets belong to their Qt parents and the cubit to
// the page, so the plain pointers here own nothing. The fields whose names begin with "shown" or
// "last" remember what is already on screen, which lets render() run often without rebuilding
// cards or repeating messages.
struct AdminSubscriptionDashboardPage::Private {
    AdminSubscriptionDashboardPage *page = nullptr;
    AdminSubscriptionDashboardServices services;
    AdminSubscriptionDashboardCubit *cubit = nullptr;
    // Shared with the refresher, which shows the pull indicator until render() reports completion
    // through it.
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    // True from a pull until the first rendered state that is not loading. It tells a pull from
    // the other loads, for which the controller must not be told of a completion.
    bool refreshing = false;

    QWidget *loading = nullptr;
    QWidget *body = nullptr;
    QScrollArea *scroll = nullptr;
    AdminSubscriptionMetricsGrid *metrics = nullptr;
    QWidget *distributionHost = nullptr;
    QVBoxLayout *distributionLayout = nullptr;
    QWidget *pendingSection = nullptr;
    QLabel *pendingTitle = nullptr;
    QVBoxLayout *pendingCards = nullptr;
    // The reject and confirm buttons of all the cards together, so that one loop can disable them
    // while an answer is being submitted.
    QList<QPushButton *> billingButtons;
    // One "id|reference" key per card on screen, in order; compared with the new state to decide
    // whether the cards must be rebuilt.
    QStringList shownInvoices;
    QLabel *allTitle = nullptr;
    QLineEdit *search = nullptr;
    QList<std::pair<std::optional<QString>, QPushButton *>> statusChips;
    QList<std::pair<std::optional<QString>, QPushButton *>> tierChips;
    QWidget *rowsSpinner = nullptr;
    QLabel *emptyRows = nullptr;
    AdminSubscriptionRowsView *rows = nullptr;
    QWidget *moreSpinner = nullptr;
    // Null when no sheet is open. The sheet deletes itself on closing, so a plain pointer would be
    // left dangling.
    QPointer<DashboardBroadcastSheet> sheet;

    // The figures the metric and tier cards were last built from.
    std::optional<SubscriptionStats> shownStats;
    bool statsShown = false;
    // The error of the previous render, kept so that a message that stays in the state is
    // announced once.
    std::optional<QString> lastError;

    void render();
    void renderStats(const AdminSubscriptionDashboardState &state);
    void renderPending(const AdminSubscriptionDashboardState &state);
    void snack(const QString &text);
    void openDetail(const AdminSubscriptionRow &row);
    void openPlans();
    void openBroadcast();
    void confirm(const AdminPendingInvoice &invoice);
    void reject(const AdminPendingInvoice &invoice);
    // A navigator given in the services wins; otherwise the one holding the page is looked up. The
    // lookup is done at each call, since the page is not yet placed during construction. Callers
    // check the result for null.
    Navigator *navigator() const
    {
        return services.navigator ? services.navigator : Navigator::holding(page);
    }
};

AdminSubscriptionDashboardPage::AdminSubscriptionDashboardPage(AdminSubscriptionDashboardServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("adminSubscriptionDashboard"));
    m_d->page = this;
    m_d->services = std::move(services);
    // Search and the destructor use the debounce without a null check, so it has to be filled
    // here.
    if (!m_d->services.debounce)
        m_d->services.debounce = std::make_shared<DashboardTimerDebounce>();
    // The repository is read from m_d, because the constructor's parameter was moved from above.
    m_d->cubit = new AdminSubscriptionDashboardCubit(m_d->services.repository, this);
    // The Private object keeps its address for the page's whole life, so the lambdas below can
    // capture this pointer.
    Private *d = m_d.get();

    auto *bar = new CustomAppBar(QStringLiteral("Store Subscriptions"), this);
    const QColor onBar = AppTheme::current().scheme().onPrimary;
    auto *plans = new QToolButton(bar);
    plans->setObjectName(QStringLiteral("adminPlanEditorButton"));
    plans->setToolTip(QStringLiteral("Plan editor"));
    plans->setIcon(SvgIcon::icon(QStringLiteral("home_tune"), onBar, 22));
    plans->setAutoRaise(true);
    auto *announce = new QToolButton(bar);
    announce->setObjectName(QStringLiteral("adminAnnouncementButton"));
    announce->setToolTip(QStringLiteral("Announcement"));
    announce->setIcon(SvgIcon::icon(QStringLiteral("campaign"), onBar, 22));
    announce->setAutoRaise(true);
    bar->setActions({plans, announce});
    connect(plans, &QToolButton::clicked, this, [d] { d->openPlans(); });
    connect(announce, &QToolButton::clicked, this, [d] { d->openBroadcast(); });

    d->loading = new QWidget(this);
    d->loading->setObjectName(QStringLiteral("adminDashboardLoading"));
    auto *loadingLayout = new QVBoxLayout(d->loading);
    loadingLayout->addWidget(new ArcSpinner(36, 3, 270, 900, d->loading), 0, Qt::AlignCenter);

    d->scroll = new QScrollArea;
    d->scroll->setObjectName(QStringLiteral("adminDashboardScroll"));
    d->scroll->setWidgetResizable(true);
    d->scroll->setFrameShape(QFrame::NoFrame);
    d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("adminDashboardContent"));
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(16, 16, 16, 24);
    c->setSpacing(12);

    d->metrics = new AdminSubscriptionMetricsGrid(content);
    c->addWidget(d->metrics);
    // An empty holder that keeps the card's place in the column; renderStats() replaces its
    // content when the figures change.
    d->distributionHost = new QWidget(content);
    d->distributionLayout = new QVBoxLayout(d->distributionHost);
    d->distributionLayout->setContentsMargins(0, 0, 0, 0);
    c->addWidget(d->distributionHost);

    d->pendingSection = new QWidget(content);
    auto *pendingColumn = new QVBoxLayout(d->pendingSection);
    pendingColumn->setContentsMargins(0, 0, 0, 0);
    pendingColumn->setSpacing(10);
    pendingColumn->addWidget(dashboardSectionTitle(QStringLiteral("inbox/payments"), QString(), "adminPendingTitle", &d->pendingTitle,
                                                   d->pendingSection));
    d->pendingCards = new QVBoxLayout;
    d->pendingCards->setSpacing(10);
    pendingColumn->addLayout(d->pendingCards);
    c->addWidget(d->pendingSection);

    c->addWidget(dashboardSectionTitle(QStringLiteral("home_storefront"), QString(), "adminAllTitle", &d->allTitle, content));
    d->search = new QLineEdit(content);
    d->search->setObjectName(QStringLiteral("adminSubscriptionSearch"));
    d->search->setPlaceholderText(QStringLiteral("Search by store name, code, or owner"));
    d->search->addAction(SvgIcon::icon(QStringLiteral("search"), AppTheme::current().scheme().onSurfaceVariant, 18),
                         QLineEdit::LeadingPosition);
    d->search->setClearButtonEnabled(true);
    d->search->setMinimumHeight(40);
    // Each edit, including the clear button, starts the wait again. The text is read when the wait
    // ends and not when the key was pressed, so the search uses what stands in the field at that
    // moment.
    connect(d->search, &QLineEdit::textChanged, this, [d] {
        // The debounce is shared and may live longer than the page. The callback tests this
        // pointer before it touches `d`, which is gone together with the page.
        QPointer<AdminSubscriptionDashboardPage> self(d->page);
        d->services.debounce->restart(searchDebounceMs, [self, d] {
            if (self)
                (void)d->cubit->setSearch(d->search->text().trimmed());
        });
    });
    c->addWidget(d->search);

    // Builds one strip of filter chips that scrolls sideways when the page is too narrow. The
    // statuses and the tiers differ in their options, naming function and cubit setter, so those
    // come in as arguments, the setter as a pointer to a member function.
    auto chipRow = [&](auto &chips, const auto &options, auto nameOf, auto setter) {
        auto *rowScroll = new QScrollArea(content);
        rowScroll->setFrameShape(QFrame::NoFrame);
        rowScroll->setWidgetResizable(true);
        rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Lets the page's background show through. The second selector is needed for the strip,
        // which sits inside the scroll area's viewport.
        rowScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto *strip = new QWidget;
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (const auto &[label, value] : options) {
            // A null value in the option tables means no filter and becomes nullopt, which is also
            // what render() compares with to mark the "All" chip.
            const std::optional<QString> v = value ? std::optional<QString>(QLatin1String(value)) : std::nullopt;
            auto *chip = dashboardChip(QLatin1String(label), nameOf(v), strip);
            // The click passes the value to the cubit; render() later sets the marks of all the
            // chips from the state.
            connect(chip, &QPushButton::clicked, d->page, [d, v, setter] { (void)(d->cubit->*setter)(v); });
            chips.append({v, chip});
            row->addWidget(chip);
        }
        row->addStretch();
        rowScroll->setWidget(strip);
        // Measured after the chips are in the strip, since its size hint comes from them. Without
        // a fixed height the scroll area would claim more vertical room than one row needs.
        rowScroll->setFixedHeight(strip->sizeHint().height() + 4);
        c->addWidget(rowScroll);
    };
    const std::pair<const char *, const char *> statuses[] = {
        {"All", nullptr}, {"Active", "active"}, {"Past due", "past_due"}, {"Expired", "expired"}, {"Suspended", "suspended"}};
    const std::pair<const char *, const char *> tiers[] = {{"All tiers", nullptr}, {"Basic", "basic"}, {"Pro", "pro"}, {"Premium", "premium"}};
    chipRow(d->statusChips, statuses, &dashboardStatusChipName, &AdminSubscriptionDashboardCubit::setStatusFilter);
    chipRow(d->tierChips, tiers, &dashboardTierChipName, &AdminSubscriptionDashboardCubit::setTierFilter);

    d->rowsSpinner = new QWidget(content);
    auto *rowsSpinnerLayout = new QVBoxLayout(d->rowsSpinner);
    rowsSpinnerLayout->addWidget(new ArcSpinner(28, 3, 270, 900, d->rowsSpinner), 0, Qt::AlignCenter);
    d->rowsSpinner->setObjectName(QStringLiteral("adminRowsSpinner"));
    c->addWidget(d->rowsSpinner);
    d->emptyRows = dashboardLabel(QStringLiteral("No subscriptions match these filters"), TextRole::bodyMedium, content, "adminRowsEmpty");
    d->emptyRows->setAlignment(Qt::AlignCenter);
    d->emptyRows->setMinimumHeight(80);
    c->addWidget(d->emptyRows);
    d->rows = new AdminSubscriptionRowsView(content);
    d->rows->setOnOpen([d](const AdminSubscriptionRow &row) { d->openDetail(row); });
    c->addWidget(d->rows);
    d->moreSpinner = new QWidget(content);
    d->moreSpinner->setObjectName(QStringLiteral("adminMoreSpinner"));
    auto *moreLayout = new QVBoxLayout(d->moreSpinner);
    moreLayout->addWidget(new ArcSpinner(24, 3, 270, 900, d->moreSpinner), 0, Qt::AlignCenter);
    c->addWidget(d->moreSpinner);
    c->addStretch();
    d->scroll->setWidget(content);

    // Loading and body share the same stretch in the page's column, and render() shows exactly one
    // of them.
    d->body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(d->body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *refresher = new EasyRefresher(d->controller, d->scroll, d->body);
    // Further rows are fetched by the rows view's near-end callback, so the refresher is left with
    // the pull to refresh.
    refresher->setHasMore(false);
    // The flag is set before the call, so a state that arrives during refresh() is already
    // recognised as part of the pull.
    refresher->setOnRefresh([d] {
        d->refreshing = true;
        (void)d->cubit->refresh();
    });
    bodyLayout->addWidget(refresher);
    // Watched once the refresher has fitted the scroll area with its own bar.
    d->rows->watchScrollArea(d->scroll);
    // Reaching within loadMoreReach of the end asks the cubit for the next rows; moreSpinner shows
    // while the state says they are loading.
    d->rows->setOnNearEnd([d] { (void)d->cubit->loadMore(); }, loadMoreReach);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(d->loading, 1);
    column->addWidget(d->body, 1);

    // Connected before load(), so no state it emits is missed. The render() that follows sets up
    // visibility and titles from the initial state, which no signal announces.
    connect(d->cubit, &StateHolder::stateChanged, this, [d] { d->render(); });
    d->render();
    (void)d->cubit->load();
}

// The debounce and the controller are shared and may be held elsewhere, so releasing the pointers
// would not be enough to stop them. The waiting search is cancelled first, while the cubit it
// would call still exists; the cubit is closed here and deleted later as a child of the page.
AdminSubscriptionDashboardPage::~AdminSubscriptionDashboardPage()
{
    m_d->services.debounce->cancel();
    m_d->controller->dispose();
    m_d->cubit->close();
}

AdminSubscriptionDashboardCubit *AdminSubscriptionDashboardPage::cubit() const
{
    return m_d->cubit;
}

AdminSubscriptionRowsView *AdminSubscriptionDashboardPage::rowsView() const
{
    return m_d->rows;
}

// Brings all the widgets in line with the current state. It runs on every state change, whatever
// caused it, so each step must give the same result when repeated.
void AdminSubscriptionDashboardPage::Private::render()
{
    const AdminSubscriptionDashboardState &state = cubit->state();
    // Ends the pull indicator on the first state that is no longer loading, and clears the flag so
    // that later states do not complete it again.
    if (refreshing && !state.isLoading()) {
        refreshing = false;
        controller->refreshCompleted(true);
    }
    // The full-page spinner is for a load with nothing to show yet. Once there are rows or
    // figures, a reload keeps the body and shows the smaller spinner in place of the rows.
    const bool blank = state.isLoading() && state.rows().isEmpty() && !state.stats;
    loading->setVisible(blank);
    body->setVisible(!blank);
    renderStats(state);
    renderPending(state);
    allTitle->setText(QStringLiteral("All subscriptions (%1)").arg(state.total()));
    // Two empty optionals compare equal, so without a filter the "All" chip is the one that gets
    // checked.
    for (const auto &[value, chip] : statusChips)
        chip->setChecked(value == state.statusFilter());
    for (const auto &[value, chip] : tierChips)
        chip->setChecked(value == state.tierFilter());
    // Of these three one is meant to show at a time: the spinner while loading, the text when the
    // load ended without rows, the rows otherwise.
    rowsSpinner->setVisible(state.isLoading());
    emptyRows->setVisible(!state.isLoading() && state.rows().isEmpty());
    rows->setVisible(!state.isLoading() && !state.rows().isEmpty());
    if (rows->rowCount() != state.rows().size() || state.isLoading() || rows->isVisible())
        rows->setRows(state.rows());
    moreSpinner->setVisible(state.isLoadingMore());
    // Shown when it differs from the previous render's error. A failure followed by an unrelated
    // state change gives one message; if a state without an error lies between, the same text is
    // shown again.
    if (state.error && state.error != lastError)
        snack(*state.error);
    lastError = state.error;
}

// Shows the figures, or hides both blocks while the state has none.
void AdminSubscriptionDashboardPage::Private::renderStats(const AdminSubscriptionDashboardState &state)
{
    metrics->setVisible(state.stats.has_value());
    distributionHost->setVisible(state.stats.has_value());
    // Most state changes leave the figures alone, such as a chip being chosen. Returning here
    // avoids deleting and creating the cards each time.
    if (!state.stats || (statsShown && shownStats == state.stats))
        return;
    statsShown = true;
    shownStats = state.stats;
    const SubscriptionStats &s = *state.stats;
    // Three overdue stores give the hint "3 past due" on the expiring card; zero gives no hint at
    // all.
    const std::optional<QString> hint =
        s.pastDue >= 1 ? std::optional<QString>(subadmin::fmtInt(s.pastDue) + QStringLiteral(" past due")) : std::nullopt;
    metrics->setCards({
        new subadmin::MetricCard(QStringLiteral("home_bar_chart"), QStringLiteral("MRR (monthly recurring)"), subadmin::fmtMoney(s.mrrCents),
                                 std::nullopt, kDashboardGreen),
        new subadmin::MetricCard(QStringLiteral("home_calendar_week"), QStringLiteral("Revenue this month"),
                                 subadmin::fmtMoney(s.revenueThisMonthCents), std::nullopt, QColor(0xFB, 0x8C, 0x00)),
        new subadmin::MetricCard(QStringLiteral("home_premium"), QStringLiteral("Active paid subs"), subadmin::fmtInt(s.activePaid),
                                 std::nullopt, QColor(0x21, 0x96, 0xF3)),
        new subadmin::MetricCard(QStringLiteral("warning"), QStringLiteral("Expiring in 30 days"), subadmin::fmtInt(s.expiring30d), hint,
                                 kDashboardRed),
    });

    // The previous card has to go first, or each change of the figures would add another one below
    // it.
    clearLayout(distributionLayout);
    auto *card = new subadmin::GlassCard(distributionHost);
    card->setObjectName(QStringLiteral("adminTierDistribution"));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // A null tier marks the last column: suspended is a status, so it takes red in place of a tier
    // colour and its own name in the property below.
    const struct {
        const char *tier;
        const char *name;
        qint64 count;
    } columns[] = {{"basic", "Basic", s.basicCount}, {"pro", "Pro", s.proCount}, {"premium", "Premium", s.premiumCount},
                   {nullptr, "Suspended", s.suspended}};
    bool first = true;
    for (const auto &col : columns) {
        // A divider goes before each column except the first, which makes three lines between four
        // columns.
        if (!first) {
            auto *divider = new QFrame(card);
            divider->setFixedWidth(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(dashboardCss(AppTheme::current().scheme().outlineVariant)));
            row->addWidget(divider);
        }
        first = false;
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        const QColor color = col.tier ? subadmin::tierColor(QLatin1String(col.tier)) : kDashboardRed;
        auto *count = dashboardLabel(subadmin::fmtInt(col.count), TextRole::headlineSmall, card, "adminTierCount", true);
        count->setAlignment(Qt::AlignCenter);
        count->setStyleSheet(QStringLiteral("color: %1;").arg(dashboardCss(color)));
        // The four counts share one object name, so the properties are what tells them apart and
        // makes the colour readable without parsing the style sheet.
        count->setProperty("countColor", color);
        count->setProperty("tier", col.tier ? QString::fromLatin1(col.tier) : QStringLiteral("suspended"));
        auto *name = dashboardLabel(QLatin1String(col.name), TextRole::bodySmall, card);
        name->setAlignment(Qt::AlignCenter);
        cell->addWidget(count);
        cell->addWidget(name);
        row->addLayout(cell, 1);
    }
    card->column()->addLayout(row);
    distributionLayout->addWidget(card);
}

// Shows one card per unpaid invoice and hides the section when there are none. The cards are
// rebuilt when an invoice comes, goes, changes place or gets another reference; the buttons are
// updated on every call.
void AdminSubscriptionDashboardPage::Private::renderPending(const AdminSubscriptionDashboardState &state)
{
    pendingSection->setVisible(!state.pendingInvoices.isEmpty());
    pendingTitle->setText(QStringLiteral("Pending payments (%1)").arg(state.pendingInvoices.size()));
    QStringList ids;
    for (const AdminPendingInvoice &i : state.pendingInvoices)
        ids.append(i.id + u'|' + i.reference);
    if (ids != shownInvoices) {
        shownInvoices = ids;
        // Emptied along with the cards, so that the loop at the end does not reach buttons of
        // cards that were taken away.
        billingButtons.clear();
        // A card's own button may have brought this state: the cards are retired, not deleted under it.
        clearLayout(pendingCards);
        for (const AdminPendingInvoice &invoice : state.pendingInvoices) {
            auto *card = new subadmin::GlassCard(pendingSection, 16, withOpacity(QColor(0xFF, 0xF3, 0xE0), 0.6));
            card->setObjectName(QStringLiteral("adminPendingInvoiceCard"));
            card->setProperty("invoiceId", invoice.id);
            auto *head = new QHBoxLayout;
            head->addWidget(dashboardLabel(invoice.storeName, TextRole::titleSmall, card, "adminPendingStore", true), 1);
            auto *amount = dashboardLabel(subadmin::fmtMoney(invoice.amountCents), TextRole::titleSmall, card, "adminPendingAmount", true);
            amount->setStyleSheet(QStringLiteral("color: %1;").arg(dashboardCss(kDashboardGreen)));
            head->addWidget(amount);
            card->column()->addLayout(head);
            auto *chips = new QHBoxLayout;
            chips->setSpacing(6);
            chips->addWidget(new subadmin::TierBadge(invoice.tier, {}, card));
            // The stored method is made readable by turning underscores into spaces: bank_transfer
            // would read "bank transfer".
            QString method = invoice.paymentMethod;
            method.replace(u'_', u' ');
            // The interval is stored as a bare noun, so "month" becomes "monthly" and "year"
            // becomes "yearly".
            for (const QString &text : QStringList{invoice.interval + QStringLiteral("ly"), invoice.reference, method}) {
                auto *chip = dashboardLabel(text, TextRole::labelSmall, card, "adminPendingChip");
                chip->setStyleSheet(QStringLiteral("QLabel { color: #616161; background: rgba(0, 0, 0, 13); border-radius: 6px; padding: 2px 8px; }"));
                chips->addWidget(chip);
            }
            chips->addStretch();
            card->column()->addLayout(chips);
            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(10);
            auto *rejectButton = new QPushButton(QStringLiteral("Reject"), card);
            rejectButton->setObjectName(QStringLiteral("adminRejectInvoice"));
            rejectButton->setIcon(SvgIcon::icon(QStringLiteral("close"), kDashboardRed, 18));
            rejectButton->setAutoDefault(false);
            rejectButton->setMinimumHeight(38);
            rejectButton->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; border: 1px solid #C62828; border-radius: 10px; "
                                                       "background: transparent; padding: 6px 12px; } QPushButton:disabled { color: #BDBDBD; "
                                                       "border-color: #E0E0E0; }"));
            auto *confirmButton = new QPushButton(QStringLiteral("Confirm"), card);
            confirmButton->setObjectName(QStringLiteral("adminConfirmInvoice"));
            confirmButton->setProperty("variant", QStringLiteral("filled"));
            confirmButton->setIcon(SvgIcon::icon(QStringLiteral("check"), AppTheme::current().scheme().onPrimary, 18));
            confirmButton->setAutoDefault(false);
            confirmButton->setMinimumHeight(38);
            // The invoice is captured by value, because the list in the state may have been
            // replaced by the time of the click.
            connect(rejectButton, &QPushButton::clicked, page, [this, invoice] { reject(invoice); });
            connect(confirmButton, &QPushButton::clicked, page, [this, invoice] { confirm(invoice); });
            buttons->addWidget(rejectButton, 1);
            buttons->addWidget(confirmButton, 1);
            card->column()->addLayout(buttons);
            billingButtons.append(rejectButton);
            billingButtons.append(confirmButton);
            pendingCards->addWidget(card);
        }
    }
    // Kept outside the rebuild, since submitting starts and ends without a change in the list.
    // While one answer is on its way, the buttons of all cards are disabled.
    for (QPushButton *button : billingButtons)
        button->setEnabled(!state.isSubmitting);
}

// Shows a message over the announcement sheet when it is open, since the sheet would otherwise lie
// above it, and over the page if not.
void AdminSubscriptionDashboardPage::Private::snack(const QString &text)
{
    // A widget that is its own window has not been put into another one. The timer runs from the
    // event loop with the page as context, so it is dropped if the page goes first, and it picks
    // sheet or page at the moment it fires.
    if (page->window() == page) {
        // Not on a window yet (an answer that came at once): show it once the page is placed.
        QTimer::singleShot(0, page, [this, text] { SnackBar::show(sheet ? static_cast<QWidget *>(sheet.data()) : page, text); });
        return;
    }
    SnackBar::show(sheet ? static_cast<QWidget *>(sheet.data()) : page, text);
}

// Opens a store's detail page and reloads the dashboard when the push has completed, because the
// store may have been changed there. Does nothing without a route builder.
void AdminSubscriptionDashboardPage::Private::openDetail(const AdminSubscriptionRow &row)
{
    if (!services.buildRoute)
        return;
    const QVariantMap arguments{{QStringLiteral("storeId"), row.storeId}, {QStringLiteral("storeName"), row.name}};
    QWidget *detail = services.buildRoute(QStringLiteral("/subscription-detail"), arguments);
    Navigator *nav = navigator();
    // The built page belongs to nobody until it is pushed, so it is deleted when there is no
    // navigator to take it. Deleting null, when the builder returned nothing, has no effect.
    if (!detail || !nav) {
        delete detail;
        return;
    }
    // The lambda captures nothing and takes its values as parameters. These are copied into the
    // coroutine's frame, whereas captures would end with the lambda object when this method
    // returns.
    auto run = [](AdminSubscriptionDashboardPage *dashboard, Navigator *on, QWidget *pushed, QVariantMap args) -> Job<> {
        co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/subscription-detail"), args});
        co_await dashboard->cubit()->load();
    };
    (void)run(page, nav, detail, arguments);
}

// Pushes the plan editor in the way openDetail() pushes a store, but without reloading the
// dashboard afterwards.
void AdminSubscriptionDashboardPage::Private::openPlans()
{
    if (!services.buildRoute)
        return;
    QWidget *plans = services.buildRoute(QStringLiteral("/subscription-plans"), {});
    Navigator *nav = navigator();
    if (!plans || !nav) {
        delete plans;
        return;
    }
    auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<> {
        co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/subscription-plans"), {}});
    };
    detach(run(nav, plans), kDashboardTag);
}

void AdminSubscriptionDashboardPage::Private::openBroadcast()
{
    // One sheet at a time: a second press of the bar's button is ignored until the open sheet is
    // gone.
    if (sheet)
        return;
    QPointer<AdminSubscriptionDashboardPage> dashboardPage(page);
    auto send = [dashboardPage](DashboardBroadcastSheet *s) {
        if (!dashboardPage)
            return;
        // Both texts are measured trimmed and need two characters: "Hi" passes, "A" with spaces
        // around it does not. The sheet stays open with its text.
        if (s->titleText().size() < 2 || s->messageText().size() < 2) {
            SnackBar::show(s, QStringLiteral("Enter a title and message"));
            return;
        }
        // Set before the job starts, so the button is already disabled when the first wait begins.
        s->setSending(true);
        // The sheet stands over the dashboard's window, so it may outlive the dashboard.
        auto run = [](DashboardBroadcastSheet *target, QPointer<AdminSubscriptionDashboardPage> dashboard, QString tier,
                      QString title, QString message) -> Job<> {
            // Stays empty both when the cubit reports no result and when the job was abandoned.
            // The two are told apart below by whether the dashboard still exists.
            std::optional<qint64> sent;
            try {
                sent = co_await dashboard->cubit()->broadcast(tier, title, message);
            } catch (const JobAbandoned &) {
                // The dashboard went: nothing is known of the announcement.
            }
            target->setSending(false);
            // After success the sheet is finished first and the message goes to the dashboard, as
            // the sheet is on its way out. After a failure the sheet stays open with its text,
            // ready for another try, and the error is shown on it.
            if (sent) {
                target->finish();
                if (dashboard)
                    SnackBar::show(dashboard, QStringLiteral("Announcement sent to %1 seller(s)").arg(*sent));
            } else if (dashboard && dashboard->cubit()->state().error) {
                SnackBar::show(target, *dashboard->cubit()->state().error);
            }
        };
        (void)run(s, dashboardPage, s->tier(), s->titleText(), s->messageText());
    };
    auto *created = new DashboardBroadcastSheet(page, send);
    // Remembered before the dialog opens, so snack() and a further openBroadcast() already see it.
    sheet = created;
    auto run = [](QDialog *dialog) -> QCoro::Task<> { co_await openDialog(dialog); };
    detach(run(created), kDashboardTag);
}

// Both answers ask through the one confirmation, naming the store, the amount and the reference.
static ConfirmRequest dashboardInvoiceAsk(const AdminPendingInvoice &invoice)
{
    // Gives the part of the question that confirm() and reject() share; each adds its own title
    // and button text.
    ConfirmRequest ask;
    ask.amount = confirmUsd(invoice.amountCents);
    ask.affects = {invoice.storeName};
    // An invoice without a reference would otherwise put a blank entry in the list.
    if (!invoice.reference.isEmpty())
        ask.affects.append(invoice.reference);
    return ask;
}

// Asks first, then has the cubit confirm the invoice. The new list of pending payments is not
// touched here; it arrives as a state change and is drawn by renderPending().
void AdminSubscriptionDashboardPage::Private::confirm(const AdminPendingInvoice &invoice)
{
    ConfirmRequest ask = dashboardInvoiceAsk(invoice);
    ask.title = QStringLiteral("Confirm payment");
    ask.message = QStringLiteral("The payment was received: the store's plan changes to %1.").arg(invoice.tier.toUpper());
    ask.confirmText = QStringLiteral("Confirm");
    // Everything is passed by value. The invoice reference comes from the clicked button's lambda,
    // and that card may be retired while the question is still open.
    auto run = [](QPointer<AdminSubscriptionDashboardPage> dashboard, QString invoiceId, ConfirmRequest request) -> Job<> {
        const ConfirmAnswer answer = co_await confirmAction(dashboard, request);
        // The page is tested again after each wait, because it may have been closed in the
        // meantime.
        if (!answer.confirmed || !dashboard)
            co_return;
        const bool done = co_await dashboard->cubit()->confirmInvoice(invoiceId);
        // A false result is passed over in silence here; an error the cubit puts in its state is
        // shown by render().
        if (done && dashboard)
            SnackBar::show(dashboard, QStringLiteral("Payment confirmed — plan activated"));
    };
    (void)run(QPointer<AdminSubscriptionDashboardPage>(page), invoice.id, std::move(ask));
}

// Follows the same path as confirm(), with a reason added that is handed on to the cubit.
void AdminSubscriptionDashboardPage::Private::reject(const AdminPendingInvoice &invoice)
{
    ConfirmRequest ask = dashboardInvoiceAsk(invoice);
    ask.title = QStringLiteral("Reject payment");
    // The admin may leave the reason out, so rejectInvoice() has to accept an empty one.
    ask.reason = ConfirmRequest::Reason::optional;
    ask.reasonLabel = QStringLiteral("Reason (shown to the seller)");
    ask.reasonLines = 4;
    ask.confirmText = QStringLiteral("Reject");
    ask.destructive = true;
    auto run = [](QPointer<AdminSubscriptionDashboardPage> dashboard, QString invoiceId, ConfirmRequest request) -> Job<> {
        const ConfirmAnswer answer = co_await confirmAction(dashboard, request);
        if (!answer.confirmed || !dashboard)
            co_return;
        const bool done = co_await dashboard->cubit()->rejectInvoice(invoiceId, answer.reason);
        if (done && dashboard)
            SnackBar::show(dashboard, QStringLiteral("Payment rejected"));
    };
    (void)run(QPointer<AdminSubscriptionDashboardPage>(page), invoice.id, std::move(ask));
}

} // namespace zv

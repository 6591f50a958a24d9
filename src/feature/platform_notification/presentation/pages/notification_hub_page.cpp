/*
 * Shows the notification templates and the past sends in two tabs, with one floating button that
 * acts for the tab in front. Each tab is drawn from a cubit owned by the page: a state change
 * rebuilds the tab's content, and a pull on the list or a press on Retry starts the load that
 * leads to the next state. The template cubit is made and loaded at once, the history cubit only
 * when it is first needed. Taps on cards and buttons push the editor, compose and detail pages on
 * the navigator, and a successful send reloads the history.
 */
#include "feature/platform_notification/presentation/pages/notification_hub_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/platform_notification/presentation/cubit/history_cubit.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/pages/compose_send_page.h"
#include "feature/platform_notification/presentation/pages/history_detail_page.h"
#include "feature/platform_notification/presentation/pages/template_editor_page.h"
#include "feature/platform_notification/presentation/widgets/notification_form_fields.h"
#include "feature/platform_notification/presentation/widgets/notification_look.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zv {

namespace {

const QString kHubTag = QStringLiteral("[NotificationHubPage]");

// A card that reacts to a tap as a whole. Buttons inside it handle their own mouse events, so
// pressing Delete on a template does not open the editor too.
class HubCard final : public QFrame {
public:
    // Set after construction; while it is empty a tap does nothing.
    std::function<void()> onTap;
    explicit HubCard(const QString &name, QWidget *parent) : QFrame(parent)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        // Bound to the object name because labels are QFrames as well and would otherwise each get
        // the border and the background.
        setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFFFF; border: 1px solid #EEEEEE; border-radius: 12px; }").arg(name));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that was pressed also receives the release when the pointer has moved off it,
        // so the position is checked: dragging away before letting go calls the tap off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// A one-line text for the cards. An empty colour leaves the label's own colour, and the full text
// is also in the tooltip for when the row is too narrow.
QLabel *hubElided(const QString &text, const QString &name, int pixelSize, int weight, const QString &colour, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    // The ignored width keeps a long name from widening the card; the label takes whatever space
    // the row has left.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setText(text);
    label->setToolTip(plainToolTip(text));
    return label;
}

// The layout moves the inner widget into the box, so whoever owns the box owns both.
QWidget *hubCentred(QWidget *inner, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

// The name goes on the inner widget, which tells the empty views of the two tabs apart; the text
// label has the same name in both. The parent must not be null, as its pixel ratio is read.
QWidget *hubEmpty(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *inner = new QWidget(parent);
    inner->setObjectName(name);
    auto *column = new QVBoxLayout(inner);
    auto *glyph = plainLabel(inner);
    glyph->setPixmap(SvgIcon::pixmap(icon, QColor(0xBD, 0xBD, 0xBD), 56, parent->devicePixelRatioF()));
    column->addWidget(glyph, 0, Qt::AlignCenter);
    column->addSpacing(12);
    auto *label = plainLabel(text, inner);
    label->setObjectName(QStringLiteral("hubEmptyText"));
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(label, 0, Qt::AlignCenter);
    return hubCentred(inner, parent);
}

// The message may be missing, in which case a general text stands in. The retry function must not
// be empty, because the button calls it without a check.
QWidget *hubError(const std::optional<QString> &message, std::function<void()> retry, QWidget *parent)
{
    auto *inner = new QWidget(parent);
    inner->setObjectName(QStringLiteral("hubError"));
    auto *column = new QVBoxLayout(inner);
    auto *glyph = plainLabel(inner);
    glyph->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), QColor(0xE5, 0x39, 0x35), 48, parent->devicePixelRatioF()));
    column->addWidget(glyph, 0, Qt::AlignCenter);
    auto *label = plainLabel(message.value_or(QStringLiteral("Something went wrong")), inner);
    label->setObjectName(QStringLiteral("hubErrorText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto *button = new QPushButton(QStringLiteral("Retry"), inner);
    button->setObjectName(QStringLiteral("hubRetry"));
    QObject::connect(button, &QPushButton::clicked, inner, [retry] { retry(); });
    column->addWidget(button, 0, Qt::AlignCenter);
    return hubCentred(inner, parent);
}

// One tab: a spinner, the failure, the empty view or the list in pull-to-refresh.
class HubTab final : public QStackedWidget {
public:
    // The reload job is what a pull waits for. The list area is created here without content; the
    // first call of show with a null view fills it.
    explicit HubTab(const QString &name, std::function<Job<>()> reload, QWidget *parent)
        : QStackedWidget(parent), m_reload(std::move(reload)), m_controller(std::make_shared<EasyRefreshController>())
    {
        setObjectName(name);
        m_scroll = new QScrollArea;
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_refresher = new EasyRefresher(m_controller, m_scroll, this);
        m_refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
        // The callback holds a QPointer, so a pull reported after the tab is gone does nothing.
        QPointer<HubTab> self(this);
        m_refresher->setOnRefresh([self] {
            if (self)
                (void)self->refresh();
        });
        addWidget(m_refresher);
    }
    ~HubTab() override { m_controller->dispose(); }

    // Shows `view` in place of the list (null shows the list with `cards`).
    void show(QWidget *view, const QList<QWidget *> &cards = {})
    {
        // At most one view stands beside the list, so the earlier one goes first. It is handed to
        // retireWidget and not deleted on the spot, since a press on its Retry button may be what
        // led here.
        if (m_other) {
            removeWidget(m_other);
            retireWidget(m_other);
            m_other = nullptr;
        }
        if (view) {
            m_other = view;
            addWidget(view);
            setCurrentWidget(view);
            // The tab owns the cards from the call on, so those that will not be shown are deleted
            // here instead of being leaked.
            qDeleteAll(cards);
            return;
        }
        auto *list = new QWidget;
        list->setObjectName(objectName() + QStringLiteral("List"));
        auto *column = new QVBoxLayout(list);
        // The large bottom margin lets the last card be scrolled clear of the page's button, which
        // floats over the lower edge.
        column->setContentsMargins(16, 16, 16, 88);
        column->setSpacing(10);
        for (QWidget *card : cards) {
            // Cards arrive without a parent; from here on the list owns them and they go when it
            // is replaced.
            card->setParent(list);
            column->addWidget(card);
        }
        column->addStretch(1);
        // The old list may be handling the event that led here.
        replaceScrollContent(m_scroll, list);
        setCurrentWidget(m_refresher);
    }

private:
    // Keeps the pull indicator up until the reload is done. It reports true whatever the load came
    // to; a failure reaches the user through the cubit's state.
    Job<> refresh()
    {
        co_await m_reload();
        m_controller->refreshCompleted(true);
    }

    std::function<Job<>()> m_reload;
    std::shared_ptr<EasyRefreshController> m_controller;
    QScrollArea *m_scroll;
    EasyRefresher *m_refresher;
    // The view standing in for the list, or null while the list itself is shown.
    QWidget *m_other = nullptr;
};

} // namespace

// The page's state and its steps. The widgets and cubits are children of the page, so the pointers
// here own nothing.
struct NotificationHubPage::Private {
    NotificationHubPage *page;
    NotificationPageServices services;
    TemplateCubit *templates = nullptr;
    // Null until the history is first needed; code that uses it must run after ensureHistory or
    // check it.
    HistoryCubit *history = nullptr;
    QTabBar *tabs = nullptr;
    QStackedWidget *stack = nullptr;
    HubTab *templatesTab = nullptr;
    HubTab *historyTab = nullptr;
    PrimaryElevatedButton *fab = nullptr;

    // The navigator given with the services wins; otherwise the one holding the page is looked up
    // at each call, as the page may not be in one yet when it is built. The result can be null.
    Navigator *navigator() const { return services.navigator ? services.navigator : Navigator::holding(page); }
    void ensureHistory();
    void renderTemplates();
    void renderHistory();
    QWidget *templateCard(const NotificationTemplate &t, QWidget *parent);
    QWidget *historyCard(const PlatformNotification &n, QWidget *parent);
    void placeFab();
    void openEditor(std::optional<NotificationTemplate> t);
    void openCompose();
    void openDetail(const PlatformNotification &n);
    void confirmDelete(const NotificationTemplate &t);
};

NotificationHubPage::NotificationHubPage(NotificationPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("notificationHubPage"));
    m_d->page = this;
    m_d->services = std::move(services);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new CustomAppBar(QStringLiteral("Platform Notifications"), this);
    m_d->tabs = new QTabBar(bar);
    m_d->tabs->setObjectName(QStringLiteral("hubTabs"));
    // The order matters: tab 0 and tab 1 must match the order in which the two pages are added to
    // the stack, since the index is passed on unchanged.
    m_d->tabs->addTab(QStringLiteral("Templates"));
    m_d->tabs->addTab(QStringLiteral("History"));
    m_d->tabs->setExpanding(true);
    m_d->tabs->setDrawBase(false);
    bar->setBottom(m_d->tabs);
    outer->addWidget(bar);
    m_d->stack = new QStackedWidget(this);
    outer->addWidget(m_d->stack, 1);

    m_d->templates = new TemplateCubit(m_d->services.repository, this);
    // The tabs are the page's children, so the holders outlive every pull on them.
    m_d->templatesTab = new HubTab(QStringLiteral("hubTemplatesTab"), [this]() -> Job<> { return m_d->templates->load(); },
                                   m_d->stack);
    m_d->stack->addWidget(m_d->templatesTab);
    // The job reads m_d->history only when a pull happens. By then the cubit exists, because
    // switching to this tab creates it.
    m_d->historyTab = new HubTab(QStringLiteral("hubHistoryTab"), [this]() -> Job<> { return m_d->history->load(); }, m_d->stack);
    m_d->stack->addWidget(m_d->historyTab);

    // The button is in no layout, so that it can float over the lists; placeFab gives it its
    // place. It asks for the current tab at the time of the click, so one handler serves both.
    m_d->fab = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("New template"), [this] {
        if (m_d->tabs->currentIndex() == 0)
            m_d->openEditor(std::nullopt);
        else
            m_d->openCompose();
    }, false, 150, this);
    m_d->fab->setObjectName(QStringLiteral("hubActionButton"));
    m_d->fab->raise();

    connect(m_d->tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_d->stack->setCurrentIndex(index);
        m_d->fab->setText(index == 0 ? QStringLiteral("New template") : QStringLiteral("Send"));
        // The new text changes the button's width, so its left edge has to be worked out again.
        m_d->placeFab();
        if (index == 1)
            m_d->ensureHistory();
    });
    connect(m_d->templates, &TemplateCubit::stateChanged, this, [this] { m_d->renderTemplates(); });
    // Drawn once before loading so that the spinner is there from the start. The connection above
    // comes before the load, so no state change is missed.
    m_d->renderTemplates();
    (void)m_d->templates->load();
}

NotificationHubPage::~NotificationHubPage()
{
    // The cubits are closed here, while m_d still exists: it is destroyed right after this body,
    // and the cubits, as children of the page, only later in the base class destructor.
    m_d->templates->close();
    if (m_d->history)
        m_d->history->close();
}

TemplateCubit *NotificationHubPage::templateCubit() const
{
    return m_d->templates;
}

// Returns null until the History tab has been opened or a send has succeeded.
HistoryCubit *NotificationHubPage::historyCubit() const
{
    return m_d->history;
}

QTabBar *NotificationHubPage::tabBar() const
{
    return m_d->tabs;
}

PrimaryElevatedButton *NotificationHubPage::actionButton() const
{
    return m_d->fab;
}

void NotificationHubPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->placeFab();
}

// Puts the button 24 pixels from the right and lower edges. On a page of 800 by 600, a button of
// 150 by 48 lands at x 626 and y 528. The size must be adjusted first, as both results depend on
// it.
void NotificationHubPage::Private::placeFab()
{
    fab->adjustSize();
    fab->move(page->width() - fab->width() - 24, page->height() - fab->height() - 24);
    fab->raise();
}

// Makes the history cubit on the first call and does nothing after that, so switching tabs back
// and forth neither reloads the list nor connects the signal twice.
void NotificationHubPage::Private::ensureHistory()
{
    if (history)
        return;
    history = new HistoryCubit(services.repository, page);
    QObject::connect(history, &HistoryCubit::stateChanged, page, [this] { renderHistory(); });
    renderHistory();
    (void)history->load();
}

// Templates already loaded come before the status: a reload or a failure with a filled list keeps
// the cards on screen. Spinner, error and empty view appear only while there is nothing to show.
void NotificationHubPage::Private::renderTemplates()
{
    const TemplateState &s = templates->state();
    if (s.templates.isEmpty()) {
        if (s.status == ViewStatus::loading || s.status == ViewStatus::initial) {
            templatesTab->show(hubCentred(new ArcSpinner(32, 3, 270, 900), templatesTab));
        } else if (s.status == ViewStatus::failure) {
            // The Retry handler lives in a widget of its own, so it keeps a guarded pointer to the
            // cubit and not the Private.
            QPointer<TemplateCubit> holder(templates);
            templatesTab->show(hubError(s.error, [holder] {
                if (holder)
                    (void)holder->load();
            }, templatesTab));
        } else {
            templatesTab->show(hubEmpty(QStringLiteral("home_layers"), QStringLiteral("No templates yet"), QStringLiteral("hubTemplatesEmpty"),
                                        templatesTab));
        }
        return;
    }
    QList<QWidget *> cards;
    // Every state change builds all cards anew. They are made without a parent because the tab
    // takes them over in show.
    for (const NotificationTemplate &t : s.templates)
        cards.append(templateCard(t, nullptr));
    templatesTab->show(nullptr, cards);
}

// Follows the same order as renderTemplates. It reads the history cubit without a check, so it may
// run only once ensureHistory has created it.
void NotificationHubPage::Private::renderHistory()
{
    const HistoryState &s = history->state();
    if (s.items.isEmpty()) {
        if (s.status == ViewStatus::loading || s.status == ViewStatus::initial) {
            historyTab->show(hubCentred(new ArcSpinner(32, 3, 270, 900), historyTab));
        } else if (s.status == ViewStatus::failure) {
            QPointer<HistoryCubit> holder(history);
            historyTab->show(hubError(s.error, [holder] {
                if (holder)
                    (void)holder->load();
            }, historyTab));
        } else {
            historyTab->show(hubEmpty(QStringLiteral("history"), QStringLiteral("No notifications sent yet"),
                                      QStringLiteral("hubHistoryEmpty"), historyTab));
        }
        return;
    }
    QList<QWidget *> cards;
    for (const PlatformNotification &n : s.items)
        cards.append(historyCard(n, nullptr));
    historyTab->show(nullptr, cards);
}

QWidget *NotificationHubPage::Private::templateCard(const NotificationTemplate &t, QWidget *parent)
{
    auto *card = new HubCard(QStringLiteral("hubTemplateCard"), parent);
    // Keeps a copy of the template, because the list it comes from may be replaced while the card
    // is still on screen.
    card->onTap = [this, t] { openEditor(t); };
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(12);
    // Image and category box have the same size of 56, so the texts of all cards line up.
    if (t.imageUrl && !t.imageUrl->isEmpty()) {
        auto *image = new AppNetworkImage(*t.imageUrl, 56, 56, ImageFit::cover, nullptr,
                                          notification::categoryIconBox(t.category, 56, 24, 8, page), card);
        image->setObjectName(QStringLiteral("hubTemplateImage"));
        image->setFixedSize(56, 56);
        row->addWidget(image);
    } else {
        QLabel *box = notification::categoryIconBox(t.category, 56, 24, 8, card);
        box->setObjectName(QStringLiteral("hubTemplateCategoryBox"));
        row->addWidget(box);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    PillLabel *pill = notification::pill(notification::label(t.category), notification::colour(t.category), 0.12, 10, 700, card);
    pill->setObjectName(QStringLiteral("hubCategoryPill"));
    pills->addWidget(pill);
    if (!t.isActive) {
        auto *inactive = plainLabel(QStringLiteral("• inactive"), card);
        inactive->setObjectName(QStringLiteral("hubInactive"));
        inactive->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11px;"));
        pills->addWidget(inactive);
    }
    pills->addStretch(1);
    texts->addLayout(pills);
    texts->addSpacing(4);
    texts->addWidget(hubElided(t.name, QStringLiteral("hubTemplateName"), 14, 700, {}, card));
    texts->addWidget(hubElided(t.title.primary(), QStringLiteral("hubTemplateTitle"), 12, 400, QStringLiteral("#616161"), card));
    row->addLayout(texts, 1);
    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("hubTemplateDelete"));
    remove->setIcon(SvgIcon::icon(QStringLiteral("delete"), QColor(0xE5, 0x73, 0x73), 20));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Delete"));
    QObject::connect(remove, &QToolButton::clicked, card, [this, t] { confirmDelete(t); });
    row->addWidget(remove);
    return card;
}

// Differs from a template card in having no image and no button of its own; cancelling is done on
// the detail page that a tap opens.
QWidget *NotificationHubPage::Private::historyCard(const PlatformNotification &n, QWidget *parent)
{
    auto *card = new HubCard(QStringLiteral("hubHistoryCard"), parent);
    card->onTap = [this, n] { openDetail(n); };
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(notification::categoryIconBox(n.category, 40, 20, 20, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(hubElided(n.title.primary(), QStringLiteral("hubHistoryTitle"), 14, 600, {}, card));
    texts->addWidget(hubElided(notification::historySubtitle(n), QStringLiteral("hubHistorySubtitle"), 12, 400,
                               QStringLiteral("#757575"), card));
    row->addLayout(texts, 1);
    PillLabel *chip = notification::pill(notification::label(n.status), notification::colour(n.status), 0.14, 10, 800, card);
    chip->setObjectName(QStringLiteral("hubHistoryStatus"));
    chip->setRadius(12);
    row->addWidget(chip);
    return card;
}

// Without a template the editor starts a new one, otherwise it receives the copy it is given. It
// works with the same cubit that the hub's list is drawn from.
void NotificationHubPage::Private::openEditor(std::optional<NotificationTemplate> t)
{
    Navigator *nav = navigator();
    // Checked before the editor is made: it has no parent, so without a navigator to take it
    // nothing would delete it.
    if (!nav)
        return;
    auto *editor = new TemplateEditorPage(templates, services.imagePicker, std::move(t));
    // The lambda captures nothing and gets all it needs as parameters, which are kept in the
    // coroutine while the pushed page is open, long after this function has returned.
    auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<> {
        co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/platform-notifications/template"), {}});
    };
    detach(run(nav, editor), kHubTag);
}

void NotificationHubPage::Private::openCompose()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    auto *compose = new ComposeSendPage(services);
    auto run = [](QPointer<NotificationHubPage> hub, Navigator *on, QWidget *pushed) -> Job<> {
        const QVariant answer = co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/platform-notifications/compose"), {}});
        // Compose answers true after a successful send. Leaving it any other way gives a value
        // that is not true, and the history stays as it is.
        if (answer.toBool() != true)
            co_return;
        Private *d = hub->m_d.get();
        // The send may have been started from a hub whose history was never opened, so the cubit
        // is made here if needed before it is used.
        d->ensureHistory();
        co_await d->history->load();
    };
    (void)run(page, nav, compose);
}

void NotificationHubPage::Private::openDetail(const PlatformNotification &n)
{
    Navigator *nav = navigator();
    // The detail page borrows the history cubit for cancelling, so it is not opened without one.
    if (!nav || !history)
        return;
    auto *detail = new HistoryDetailPage(n, history);
    auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<> {
        co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/platform-notifications/detail"), {}});
    };
    detach(run(nav, detail), kHubTag);
}

// The id and the name are copied into the coroutine, since the card and its template may be gone
// before the dialog is answered. A template called Sale is asked about as "Sale" will be removed,
// in quotes.
void NotificationHubPage::Private::confirmDelete(const NotificationTemplate &t)
{
    auto run = [](QPointer<QWidget> anchor, QPointer<TemplateCubit> holder, QString id, QString name) -> Job<> {
        ConfirmRequest ask;
        ask.title = QStringLiteral("Delete template?");
        ask.message = u'"' + name + QStringLiteral("\" will be removed.");
        ask.confirmText = QStringLiteral("Delete");
        ask.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(anchor, ask);
        // The cubit is checked after the wait, because the page that owns it may have been closed
        // while the dialog was open.
        if (answer.confirmed && holder)
            co_await holder->remove(id);
    };
    (void)run(QPointer<QWidget>(page), templates, t.id, t.name);
}

} // namespace zv

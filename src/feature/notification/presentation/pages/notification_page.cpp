#include "feature/notification/presentation/pages/notification_page.h"

#include "core/di/service_locator.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/job.h"
#include "feature/notification/domain/repositories/notification_repository.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"
#include "feature/notification/presentation/cubit/notification_list_cubit.h"
#include "feature/notification/presentation/widgets/notification_tile.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace zv {

namespace {

const QString kNotificationPageTag = QStringLiteral("[NotificationPage]");

struct TabLook {
    NotificationTab tab;
    const char *objectName;
    const char *label;
    const char *icon;
    const char *emptyTitle;
    const char *emptyText;
};

const TabLook kTabs[] = {
    {NotificationTab::all, "notificationTabAll", "All", "inbox/bell", "No notifications yet",
     "Your bell stays empty for now. Check back later."},
    {NotificationTab::unread, "notificationTabUnread", "Unread", "inbox/unread", "No unread notifications",
     "You're all caught up. New activity will appear here."},
    {NotificationTab::order, "notificationTabOrders", "Orders", "inbox/bag", "No order notifications",
     "Order updates from your customers will show up here."},
    {NotificationTab::system, "notificationTabSystem", "System", "inbox/info", "No system notifications",
     "Account and platform announcements will show up here."},
};

const TabLook &lookOf(NotificationTab tab)
{
    for (const TabLook &look : kTabs) {
        if (look.tab == tab)
            return look;
    }
    return kTabs[0];
}

QLabel *textLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent)
{
    return plainLabel(text, PlainLook{role, color, 0, false}, parent);
}

QLabel *iconLabel(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setPixmap(SvgIcon::pixmap(name, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A placeholder row while the first page loads; its shade pulses between 5 % and 12 %.
class NotificationSkeleton final : public QWidget {
public:
    explicit NotificationSkeleton(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("notificationSkeleton"));
        setFixedHeight(84);
        m_pulse = new QVariantAnimation(this);
        m_pulse->setDuration(2 * 1100);
        m_pulse->setStartValue(0.05);
        m_pulse->setKeyValueAt(0.5, 0.12);
        m_pulse->setEndValue(0.05);
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toReal();
            update();
        });
        m_pulse->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(16, 6, -16, -6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(scheme.onSurface, 0.03));
        painter.drawRoundedRect(card, 12, 12);
        painter.setBrush(withOpacity(scheme.onSurface, m_opacity));
        painter.drawRoundedRect(QRectF(card.left() + 12, card.top() + 12, 40, 40), 10, 10);
        const qreal left = card.left() + 64;
        const qreal width = card.right() - 12 - left;
        const qreal fractions[] = {0.55, 0.9, 0.7};
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(left, card.top() + 14 + i * 16, width * fractions[i], 9), 4, 4);
    }

private:
    QVariantAnimation *m_pulse;
    qreal m_opacity = 0.05;
};

QWidget *stateView(const char *objectName, const QString &icon, const QColor &iconColor, const QString &title,
                   const QString &text, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *view = new QWidget(parent);
    view->setObjectName(QLatin1String(objectName));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 64, 32, 32);
    column->setSpacing(10);
    column->addWidget(iconLabel(icon, iconColor, 56, view), 0, Qt::AlignHCenter);
    auto *titleLabel = textLabel(title, TextRole::titleMedium, scheme.onSurface, view);
    titleLabel->setObjectName(QLatin1String(objectName) + QStringLiteral("Title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto *textView = textLabel(text, TextRole::bodyMedium, scheme.onSurfaceVariant, view);
    textView->setObjectName(QLatin1String(objectName) + QStringLiteral("Text"));
    textView->setAlignment(Qt::AlignCenter);
    textView->setWordWrap(true);
    column->addWidget(textView);
    return view;
}

// The error text on at most three lines, cut with an ellipsis.
QString threeLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    const QString elided = metrics.elidedText(text.simplified(), Qt::ElideRight, width * 3);
    return elided;
}

} // namespace

std::optional<NotificationTarget> notificationTargetOf(const NotificationItem &item)
{
    const std::optional<QString> screen = item.screen();
    if (!screen)
        return std::nullopt;
    const QJsonObject data = item.data.value_or(QJsonObject());
    auto present = [&data](const char *key) {
        const QJsonValue v = data.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    if (*screen == u"order_detail" || *screen == u"orders")
        return NotificationTarget{QStringLiteral("/orders"), {}};
    if (*screen == u"pos_sale_detail") {
        if (!present("sale_id"))
            return std::nullopt;
        QVariantMap arguments{{QStringLiteral("saleId"), notificationTextForm(data.value(QLatin1String("sale_id")))}};
        if (present("receipt_number"))
            arguments.insert(QStringLiteral("receiptNumber"),
                             notificationTextForm(data.value(QLatin1String("receipt_number"))));
        return NotificationTarget{QStringLiteral("/pos-sale-detail"), arguments};
    }
    if (*screen == u"stock_in") {
        QVariantMap arguments;
        if (present("product_id"))
            arguments.insert(QStringLiteral("productId"), notificationTextForm(data.value(QLatin1String("product_id"))));
        return NotificationTarget{QStringLiteral("/stock-in"), arguments};
    }
    return std::nullopt;
}

struct NotificationPage::Parts {
    NotificationPage *page = nullptr;
    std::shared_ptr<NotificationListCubit> cubit;
    QPointer<Navigator> navigator;
    ShellPageBuilder shellPages;
    Clock clock;

    CustomAppBar *bar = nullptr;
    QToolButton *markAll = nullptr;
    QList<QPushButton *> chips;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *rows = nullptr;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();

    // What the list area shows was built from this state; other changes leave it alone.
    std::optional<NotificationListState> shown;
    NotificationListState previous;
    int shownUnread = -1;

    void onState();
    void renderList(const NotificationListState &state);
    void clearRows();
    void handleTap(const NotificationItem &item);
    void navigate(const NotificationItem &item);
    void confirmMarkAllRead();
    Job<> markAllRead();
    Job<> onRefresh();
    Job<> onLoading();

    // The page's coroutines end with the page.
    QObject *lifetimeOwner() const { return page; }
};

NotificationPage::NotificationPage(std::shared_ptr<NotificationRepository> repository,
                                   std::shared_ptr<NotificationBadgeCubit> badge, Navigator *navigator,
                                   ShellPageBuilder shellPages, QWidget *parent, Clock clock)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("notificationPage"));
    m_d->page = this;
    m_d->cubit = std::make_shared<NotificationListCubit>(std::move(repository), std::move(badge));
    m_d->navigator = navigator;
    m_d->shellPages = std::move(shellPages);
    m_d->clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    m_d->bar = new CustomAppBar(t("notification"), this);
    m_d->bar->setObjectName(QStringLiteral("notificationAppBar"));
    applyTexts(m_d->bar, [bar = m_d->bar] { bar->setTitle(t("notification")); });
    m_d->markAll = new QToolButton;
    m_d->markAll->setObjectName(QStringLiteral("notificationMarkAllRead"));
    m_d->markAll->setText(QStringLiteral("Mark all read"));
    m_d->markAll->setIcon(SvgIcon::icon(QStringLiteral("inbox/done_all"), theme.appBar().foreground, 20));
    m_d->markAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_d->markAll->setAutoRaise(true);
    QPalette actionPalette = m_d->markAll->palette();
    actionPalette.setColor(QPalette::ButtonText, theme.appBar().foreground);
    m_d->markAll->setPalette(actionPalette);
    m_d->markAll->hide();
    connect(m_d->markAll, &QToolButton::clicked, this, [this] { m_d->confirmMarkAllRead(); });
    m_d->bar->setActions({m_d->markAll});

    auto *tabs = new QWidget(this);
    tabs->setObjectName(QStringLiteral("notificationTabs"));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(16, 10, 16, 10);
    tabRow->setSpacing(8);
    for (const TabLook &look : kTabs) {
        auto *chip = new QPushButton(QLatin1String(look.label), tabs);
        chip->setObjectName(QLatin1String(look.objectName));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setIcon(SvgIcon::icon(QLatin1String(look.icon), scheme.onSurfaceVariant, 16));
        const NotificationTab tab = look.tab;
        connect(chip, &QPushButton::clicked, this, [this, tab] {
            (void)m_d->cubit->setTab(tab);
            m_d->onState();
        });
        tabRow->addWidget(chip);
        m_d->chips.append(chip);
    }
    tabRow->addStretch(1);

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("notificationList"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->content = new QWidget;
    m_d->content->setObjectName(QStringLiteral("notificationListContent"));
    m_d->rows = new QVBoxLayout(m_d->content);
    m_d->rows->setContentsMargins(0, 4, 0, 16);
    m_d->rows->setSpacing(1);
    m_d->rows->addStretch(1);
    m_d->scroll->setWidget(m_d->content);
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, this);
    m_d->refresher->setObjectName(QStringLiteral("notificationRefresher"));
    // The list's drag scroller holds a press back a quarter second; a row's swipe starts at once.
    if (QScroller::hasScroller(m_d->scroll->viewport())) {
        QScroller *scroller = QScroller::scroller(m_d->scroll->viewport());
        QScrollerProperties props = scroller->scrollerProperties();
        props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
        scroller->setScrollerProperties(props);
    }
    m_d->refresher->setOnRefresh([this] { (void)m_d->onRefresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->onLoading(); });
    m_d->refresher->setOnRetryLoadMore([this] { (void)m_d->onLoading(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->bar);
    layout->addWidget(tabs);
    layout->addWidget(m_d->refresher, 1);

    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->previous = m_d->cubit->state();
    m_d->onState();
    (void)m_d->cubit->load();
}

NotificationPage::~NotificationPage()
{
    m_d->cubit->close();
    m_d->controller->dispose();
}

NotificationListCubit &NotificationPage::cubit() const
{
    return *m_d->cubit;
}

void NotificationPage::Parts::onState()
{
    const NotificationListState &state = cubit->state();
    for (int i = 0; i < chips.size(); ++i)
        chips[i]->setChecked(kTabs[i].tab == state.tab());
    if (state.unreadCount != shownUnread) {
        shownUnread = state.unreadCount;
        markAll->setVisible(state.unreadCount >= 1);
    }
    refresher->setHasMore(!state.items().isEmpty());

    const bool rowsChanged = !shown || shown->initialLoading() != state.initialLoading() || shown->items() != state.items()
        || shown->tab() != state.tab() || (state.items().isEmpty() && shown->error != state.error);
    if (rowsChanged) {
        renderList(state);
        shown = state;
    }

    // A load of any kind has ended: with nothing left to load, the footer says so.
    const bool ended = (previous.initialLoading() && !state.initialLoading()) || (previous.refreshing() && !state.refreshing())
        || (previous.loadingMore() && !state.loadingMore());
    previous = state;
    if (ended && !state.error && !state.hasMorePages() && !state.items().isEmpty())
        controller->loadNoData();
}

void NotificationPage::Parts::clearRows()
{
    while (rows->count() > 1) {
        QLayoutItem *item = rows->takeAt(0);
        retireWidget(item->widget());
        delete item;
    }
}

void NotificationPage::Parts::renderList(const NotificationListState &state)
{
    clearRows();
    const ColorScheme &scheme = AppTheme::current().scheme();
    int at = 0;
    auto add = [this, &at](QWidget *w) { rows->insertWidget(at++, w); };
    if (state.initialLoading()) {
        for (int i = 0; i < 6; ++i)
            add(new NotificationSkeleton(content));
        return;
    }
    if (state.error && state.items().isEmpty()) {
        auto *view = stateView("notificationErrorState", QStringLiteral("inbox/error"), scheme.error,
                               QStringLiteral("Couldn't load notifications"), QString(), content);
        auto *message = view->findChild<QLabel *>(QStringLiteral("notificationErrorStateText"));
        message->setText(threeLines(*state.error, message->font(), std::max(200, page->width() - 64)));
        auto *retry = new QPushButton(QStringLiteral("Try again"), view);
        retry->setObjectName(QStringLiteral("notificationRetry"));
        retry->setProperty("variant", QStringLiteral("filled"));
        QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)cubit->load(); });
        static_cast<QVBoxLayout *>(view->layout())->addSpacing(8);
        view->layout()->addWidget(retry);
        view->layout()->setAlignment(retry, Qt::AlignHCenter);
        add(view);
        return;
    }
    if (state.items().isEmpty()) {
        const TabLook &look = lookOf(state.tab());
        add(stateView("notificationEmptyState", QStringLiteral("inbox/bell_off"), scheme.onSurfaceVariant,
                      QLatin1String(look.emptyTitle), QLatin1String(look.emptyText), content));
        return;
    }
    const QDateTime now = clock();
    for (const NotificationItem &item : state.items()) {
        auto *tile = new NotificationTile(
            item, [this, item] { handleTap(item); },
            [this, item] { (void)cubit->markAsRead(item); }, now, content);
        add(tile);
    }
}

void NotificationPage::Parts::handleTap(const NotificationItem &item)
{
    (void)cubit->markAsRead(item);
    navigate(item);
}

void NotificationPage::Parts::navigate(const NotificationItem &item)
{
    const std::optional<NotificationTarget> target = notificationTargetOf(item);
    if (!target || !navigator)
        return;
    const RouteSettings settings{target->route, target->arguments};
    QWidget *next = nullptr;
    if (target->route == u"/pos-sale-detail")
        next = AppRouter::shared().onGenerateRoute(settings);
    else if (shellPages)
        next = shellPages(target->route, navigator, target->arguments);
    if (!next) {
        // The page is not built yet.
        auto *placeholder = plainLabel(QStringLiteral("ZV Inventory"));
        placeholder->setObjectName(QStringLiteral("placeholderPage"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setProperty("route", target->route);
        next = placeholder;
    }
    navigator->pushPage(next, settings);
}

void NotificationPage::Parts::confirmMarkAllRead()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("notificationMarkAllDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Mark all as read?"));
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *title = textLabel(QStringLiteral("Mark all as read?"), TextRole::titleLarge, scheme.onSurface, dialog);
    auto *text = textLabel(QStringLiteral("This will clear the unread badge for every notification."),
                           TextRole::bodyMedium, scheme.onSurfaceVariant, dialog);
    text->setWordWrap(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("notificationMarkAllCancel"));
    auto *confirm = new QPushButton(QStringLiteral("Mark all read"), dialog);
    confirm->setObjectName(QStringLiteral("notificationMarkAllConfirm"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    confirm->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(text);
    column->addLayout(buttons);
    QPointer<NotificationPage> self(page);
    QObject::connect(dialog, &QDialog::finished, page, [this, self](int result) {
        if (self && result == QDialog::Accepted)
            (void)markAllRead();
    });
    dialog->open();
}

Job<> NotificationPage::Parts::markAllRead()
{
    const auto holder = cubit;
    const bool accepted = co_await holder->markAllAsRead();
    if (accepted)
        AppMessage::success(page, QStringLiteral("All notifications marked as read"));
}

Job<> NotificationPage::Parts::onRefresh()
{
    const auto holder = cubit;
    const auto refreshController = controller;
    co_await holder->load(true);
    const NotificationListState &state = holder->state();
    if (state.error) {
        refreshController->refreshFailed();
        co_return;
    }
    refreshController->refreshCompleted(true);
    if (!state.hasMorePages())
        refreshController->loadNoData();
}

Job<> NotificationPage::Parts::onLoading()
{
    const auto holder = cubit;
    const auto loadController = controller;
    if (!holder->state().hasMorePages()) {
        loadController->loadNoData();
        co_return;
    }
    co_await holder->loadMore();
    const NotificationListState &state = holder->state();
    if (state.error)
        loadController->loadFailed();
    else if (state.hasMorePages())
        loadController->loadComplete();
    else
        loadController->loadNoData();
}

std::function<QWidget *(Navigator *navigator, const QVariant &arguments)> notificationPageBuilder(
    ShellPageBuilder shellPages)
{
    return [shellPages](Navigator *navigator, const QVariant &) -> QWidget * {
        // Finding no shared badge holder is no error: the page then marks without one.
        std::shared_ptr<NotificationBadgeCubit> badge;
        if (sl().isRegistered<NotificationBadgeCubit>())
            badge = sl().get<NotificationBadgeCubit>();
        return new NotificationPage(sl().get<NotificationRepository>(), std::move(badge), navigator, shellPages);
    };
}

} // namespace zv

/*
 * Shows a seller's coin balance, promotions and rewards in three tabs, and lets permitted users
 * change promotions and give rewards. Data flows one way: the cubit loads and changes the state,
 * each state change calls Parts::render(), and that rebuilds the contents of the tabs from the
 * state. User actions run as coroutines that open a form or a confirmation, await the cubit and
 * report the outcome in a message, without touching the lists themselves. The floating buttons lie
 * outside the layout, so they are placed again after each render, resize and tab change.
 */
#include "feature/coin/presentation/pages/seller_coin_page.h"

#include "feature/coin/presentation/widgets/coin_tab_frame.h"
#include "feature/coin/presentation/widgets/seller_coin_reward_form.h"

#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/cubit/seller_coin_cubit.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_promotion_form.h"
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zv {

namespace {

// Takes over the icon by making it a child of the new row. The kind is stored as the "fact"
// property, which tells apart rows that share one object name.
QWidget *sellerCoinFact(const char *kind, QWidget *icon, const QString &text)
{
    auto *fact = new QWidget;
    fact->setObjectName(QStringLiteral("coinPromoFact"));
    fact->setProperty("fact", QLatin1String(kind));
    auto *row = new QHBoxLayout(fact);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    icon->setParent(fact);
    row->addWidget(icon);
    auto *label = plainLabel(text, fact);
    label->setObjectName(QStringLiteral("coinPromoFactText"));
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
    row->addWidget(label);
    return fact;
}

// The label is fixed to the size the pixmap is drawn at, so a layout can neither stretch nor
// squeeze it.
QLabel *sellerCoinIconLabel(const QString &name, const QColor &colour, int size)
{
    auto *icon = plainLabel(QString());
    icon->setPixmap(SvgIcon::pixmap(name, colour, size));
    icon->setFixedSize(size, size);
    return icon;
}

// The stretches above and below keep the icon and text in the middle when the tab is taller than
// they are.
QWidget *sellerCoinEmpty(const QString &icon, const QString &text)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("coinEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 64, 24, 64);
    column->setSpacing(12);
    column->addStretch();
    auto *glyph = sellerCoinIconLabel(icon, AppTheme::current().scheme().outline, 64);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto *label = plainLabel(text, box);
    label->setObjectName(QStringLiteral("coinEmptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(coinMuted()));
    column->addWidget(label);
    column->addStretch();
    return box;
}

QWidget *sellerCoinStatCard(const QString &label, const QString &value)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coinStatCard"));
    // The rule is tied to the object name because a style sheet on a parent also reaches its
    // children; a bare background rule would paint the labels as well.
    card->setStyleSheet(QStringLiteral("#coinStatCard { background: %1; border-radius: 14px; }")
                            .arg(AppTheme::current().scheme().surfaceContainerHigh.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(4);
    column->addStretch();
    auto *caption = plainLabel(label, card);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
    caption->setWordWrap(true);
    auto *figure = plainLabel(value, card);
    figure->setObjectName(QStringLiteral("coinStatValue"));
    figure->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    column->addWidget(caption);
    column->addWidget(figure);
    column->addStretch();
    return card;
}

// The floating buttons of the promotions and rewards tabs.
QPushButton *sellerCoinFab(const QString &icon, const QString &label, const char *name)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *fab = new QPushButton(SvgIcon::icon(icon, s.onPrimary, 20), label);
    fab->setObjectName(QLatin1String(name));
    fab->setCursor(Qt::PointingHandCursor);
    fab->setFixedHeight(52);
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; padding: 0 20px; font-weight: 600; }")
                           .arg(s.primary.name(), s.onPrimary.name()));
    return fab;
}

// One tab's scrolling view with pull-to-refresh; its content is replaced on each state and
// keeps its scroll position.
struct SellerCoinTabView {
    QWidget *page = nullptr;
    QScrollArea *scroll = nullptr;
    // Shared with the refresh callback that makeTab() installs, so it outlives the local view
    // there.
    std::shared_ptr<EasyRefreshController> controller;
    EasyRefresher *refresher = nullptr;

    // Replaces what the tab shows and decides whether it can be pulled to refresh. The scroll
    // position must be read before the old content goes. Setting it afterwards is clamped to the
    // bar's range: if the list stood at 400 and the range now ends at 250, it ends up at 250.
    void setContent(QWidget *content, bool refreshable)
    {
        const int at = scroll->verticalScrollBar()->value();
        replaceScrollContent(scroll, content);
        scroll->verticalScrollBar()->setValue(at);
        refresher->setEnableRefresh(refreshable);
    }
};

} // namespace

// Holds the page's widgets, services and actions. The raw pointers do not own anything: the
// widgets belong to their Qt parents and the cubit is a child of the page. The callbacks capture
// this object, so they use the page as their connection context and are disconnected when it is
// destroyed.
struct SellerCoinPage::Parts {
    SellerCoinPage *page = nullptr;
    SellerCoinPageServices services;
    SellerCoinCubit *cubit = nullptr;
    // The class used by the last layout; resizeEvent() compares against it to decide whether the
    // tabs must be rebuilt.
    CoinLayoutClass layoutClass = CoinLayoutClass::desktop;

    QTabBar *tabs = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *spinner = nullptr;
    QWidget *errorView = nullptr;
    QLabel *errorText = nullptr;
    QStackedWidget *tabPages = nullptr;
    SellerCoinTabView balance;
    SellerCoinTabView promotions;
    SellerCoinTabView rewards;
    PermissionGuard *promotionFab = nullptr;
    PermissionGuard *rewardFab = nullptr;

    QObject *lifetimeOwner() const { return page; }
    int windowWidth() const { return CoinResponsive::windowWidthOf(page); }
    SellerCoinTabView makeTab(const char *name, std::function<Job<>()> refresh);
    void render();
    void renderBalance(const SellerCoinState &state);
    void renderPromotions(const SellerCoinState &state);
    void renderRewards(const SellerCoinState &state);
    QWidget *promotionCard(const CoinPromotion &promotion);
    void placeFabs();
    // Wraps a control in a guard for the "manage" permission on "coin", in hide mode. The floating
    // buttons, the switch on each card and the card's action row all go through here, so the
    // required permission is named in one place.
    PermissionGuard *guard(QWidget *child, const char *name, QWidget *parent) const
    {
        auto *g = new PermissionGuard(child, PermissionGuardMode::hide, QStringLiteral("coin"), QStringLiteral("manage"),
                                      services.permissions, parent);
        g->setObjectName(QLatin1String(name));
        return g;
    }
    Job<> create();
    // The promotion is passed by value on purpose. A coroutine keeps its parameters in its own
    // frame, so the copy stays valid while a dialog is open or a request is pending, even if the
    // state's list is replaced meanwhile.
    Job<> edit(CoinPromotion promotion);
    Job<> remove(CoinPromotion promotion);
    Job<> toggle(CoinPromotion promotion);
    Job<> giveReward();
    CoinFormServices formServices() const { return CoinFormServices{services.datePicker, services.now}; }
};

// Builds one scrolling tab and appends it to tabPages, which must already exist. The page's index
// in that stack comes from the order of the calls, and the tab bar's index is used for it
// directly, so both must be filled in the same order.
SellerCoinTabView SellerCoinPage::Parts::makeTab(const char *name, std::function<Job<>()> refresh)
{
    SellerCoinTabView view;
    view.scroll = new QScrollArea;
    view.scroll->setObjectName(QLatin1String(name) + QStringLiteral("Scroll"));
    view.scroll->setWidgetResizable(true);
    view.scroll->setFrameShape(QFrame::NoFrame);
    view.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty widget stands in until the first setContent() replaces it.
    view.scroll->setWidget(new QWidget);
    view.controller = std::make_shared<EasyRefreshController>();
    view.refresher = new EasyRefresher(view.controller, view.scroll, tabPages);
    view.refresher->setObjectName(QLatin1String(name) + QStringLiteral("Refresher"));
    view.refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    // The callback gets its own copies because the view is a local that is returned by value; a
    // reference to it would dangle. The page is held through a QPointer, which turns null if the
    // page is destroyed.
    const auto controller = view.controller;
    QPointer<QWidget> self(page);
    view.refresher->setOnRefresh([self, controller, refresh] { (void)coinRefresh(self, controller, refresh); });
    view.page = view.refresher;
    tabPages->addWidget(view.refresher);
    return view;
}

// Builds the page from the top down, then connects the signals, draws once and starts the first
// load. The order matters in several places: the services are stored before the cubit takes its
// repository from them, the tab stack exists before makeTab() fills it, and both floating buttons
// exist before anything can call placeFabs().
SellerCoinPage::SellerCoinPage(SellerCoinPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("sellerCoinPage"));
    m_d->page = this;
    m_d->services = std::move(services);
    // As a child of the page the cubit is deleted by Qt after the destructor below has closed it.
    m_d->cubit = new SellerCoinCubit(m_d->services.repository, this);
    const ColorScheme &s = AppTheme::current().scheme();

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("coinAppBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("coinBack"));
    back->setAutoRaise(true);
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), s.onSurface, 22));
    connect(back, &QToolButton::clicked, this, [this] { goBack(this); });
    bindEscapeToBack(back);
    barRow->addWidget(back);
    auto *title = plainLabel(t("coin.seller.title"), bar);
    title->setObjectName(QStringLiteral("coinTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    barRow->addWidget(title, 1);

    m_d->tabs = new QTabBar(this);
    m_d->tabs->setObjectName(QStringLiteral("coinTabs"));
    m_d->tabs->addTab(t("coin.seller.tabs.balance"));
    m_d->tabs->addTab(t("coin.seller.tabs.promotions"));
    m_d->tabs->addTab(t("coin.seller.tabs.rewards"));
    m_d->tabs->setDrawBase(false);

    // Holds the spinner, the error view and the tab stack; render() picks which of the three is on
    // top.
    m_d->body = new QStackedWidget(this);
    m_d->body->setObjectName(QStringLiteral("coinBody"));
    auto *spinnerBox = new QWidget;
    auto *spinnerRow = new QVBoxLayout(spinnerBox);
    auto *spinner = new ArcSpinner(36, 3, 270, 1000, spinnerBox);
    spinner->setObjectName(QStringLiteral("coinLoading"));
    spinner->setColor(s.primary);
    spinnerRow->addStretch();
    spinnerRow->addWidget(spinner, 0, Qt::AlignHCenter);
    spinnerRow->addStretch();
    m_d->spinner = spinnerBox;
    m_d->body->addWidget(spinnerBox);

    m_d->errorView = new QWidget;
    m_d->errorView->setObjectName(QStringLiteral("coinErrorRetry"));
    auto *errorColumn = new QVBoxLayout(m_d->errorView);
    errorColumn->setContentsMargins(24, 48, 24, 48);
    errorColumn->setSpacing(12);
    errorColumn->addStretch();
    errorColumn->addWidget(sellerCoinIconLabel(QStringLiteral("error_outline"), s.error, 48), 0, Qt::AlignHCenter);
    m_d->errorText = plainLabel(QString(), m_d->errorView);
    m_d->errorText->setObjectName(QStringLiteral("coinErrorText"));
    m_d->errorText->setAlignment(Qt::AlignCenter);
    m_d->errorText->setWordWrap(true);
    errorColumn->addWidget(m_d->errorText);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), s.onPrimary, 18), t("common.retry"), m_d->errorView);
    retry->setObjectName(QStringLiteral("coinRetry"));
    retry->setProperty("variant", QStringLiteral("filled"));
    // Retrying repeats the complete first load, since the error view appears only while there is
    // no balance yet.
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->loadAll(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    m_d->body->addWidget(m_d->errorView);

    m_d->tabPages = new QStackedWidget;
    m_d->tabPages->setObjectName(QStringLiteral("coinTabPages"));
    SellerCoinCubit *cubit = m_d->cubit;
    // The same order as the tabs added above. Pulling the balance tab reloads everything, while
    // the other two refresh only their own list.
    m_d->balance = m_d->makeTab("coinBalance", [cubit] { return cubit->loadAll(); });
    m_d->promotions = m_d->makeTab("coinPromotions", [cubit] { return cubit->refreshPromotions(); });
    m_d->rewards = m_d->makeTab("coinRewards", [cubit] { return cubit->refreshRewards(); });
    m_d->body->addWidget(m_d->tabPages);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->tabs);
    layout->addWidget(m_d->body, 1);

    // The buttons get the page as parent and are in no layout, which lets them float over the
    // tabs; placeFabs() gives them their position.
    auto *newPromotion = sellerCoinFab(QStringLiteral("add"), t("coin.seller.promotions.new"), "coinPromotionNew");
    connect(newPromotion, &QPushButton::clicked, this, [this] { (void)m_d->create(); });
    m_d->promotionFab = m_d->guard(newPromotion, "coinPromotionNewGuard", this);
    auto *give = sellerCoinFab(QStringLiteral("coin_gift"), t("coin.seller.rewards.give"), "coinRewardGive");
    connect(give, &QPushButton::clicked, this, [this] { (void)m_d->giveReward(); });
    m_d->rewardFab = m_d->guard(give, "coinRewardGiveGuard", this);

    // Connected only now because QTabBar emits currentChanged as soon as the first tab is added,
    // when neither the tab stack nor the buttons that this handler uses had been made.
    connect(m_d->tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_d->tabPages->setCurrentIndex(index);
        m_d->placeFabs();
    });
    // Connected before the load starts, so no state change the load makes is missed.
    connect(m_d->cubit, &StateHolder::stateChanged, this, [this] { m_d->render(); });
    // Must be set before the first render, which chooses the tab bar's behaviour by it.
    m_d->layoutClass = CoinResponsive::layoutClass(m_d->windowWidth());
    m_d->render();
    (void)m_d->cubit->loadAll();
}

// Closes the cubit while Parts still exists. Members are destroyed after this body, and the child
// widgets and the cubit only later, in the QWidget destructor.
SellerCoinPage::~SellerCoinPage()
{
    m_d->cubit->close();
}

SellerCoinCubit *SellerCoinPage::cubit() const
{
    return m_d->cubit;
}

// The null tests cover an event that arrives before the constructor has made both buttons, which
// placeFabs() would otherwise dereference.
void SellerCoinPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The floating buttons are sized to their text once placed: a switch gives them new texts
    // (and a new side in right to left).
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) && m_d &&
        m_d->promotionFab && m_d->rewardFab)
        m_d->placeFabs();
}

// A full render rebuilds the contents of the tabs, so it runs only when the width crosses into
// another layout class. The buttons are tied to the bottom right corner and move on each resize.
void SellerCoinPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const CoinLayoutClass now = CoinResponsive::layoutClass(m_d->windowWidth());
    if (now != m_d->layoutClass) {
        m_d->layoutClass = now;
        m_d->render();
    }
    m_d->placeFabs();
}

// Shows the promotion button on tab 1 and the reward button on tab 2, and neither while the
// spinner or the error view is up. Both are placed 24 pixels from the right and bottom edges: on a
// page of 1000 by 700, a button of 160 by 52 goes to x = 1000 - 160 - 24 = 816 and y = 700 - 52 -
// 24 = 624.
void SellerCoinPage::Parts::placeFabs()
{
    const bool tabsShown = body->currentWidget() == tabPages;
    const int tab = tabs->currentIndex();
    promotionFab->setVisible(tabsShown && tab == 1);
    rewardFab->setVisible(tabsShown && tab == 2);
    for (PermissionGuard *fab : {promotionFab, rewardFab}) {
        // Comes first because the position is worked out from the new width and height.
        fab->adjustSize();
        fab->move(page->width() - fab->width() - 24, page->height() - fab->height() - 24);
        // The button and the page body are siblings, so it has to be lifted to the top to stay
        // visible and clickable.
        fab->raise();
    }
}

// Chooses between spinner, error view and tabs, with the balance as the sign that a first load has
// succeeded. Once there is one, a reload or a later error leaves the tabs on screen instead of
// replacing them. Each state change rebuilds all three tabs, including those not in view.
void SellerCoinPage::Parts::render()
{
    const SellerCoinState &state = cubit->state();
    const bool phone = layoutClass == CoinLayoutClass::phone || layoutClass == CoinLayoutClass::watch;
    // The tab bar scrolls sideways only in the phone classes.
    tabs->setUsesScrollButtons(phone);
    tabs->setExpanding(!phone);
    // If there is no balance but neither loading nor an error is set, control falls through to the
    // tabs, and renderBalance() shows a default balance.
    if (state.loading && !state.balance) {
        body->setCurrentWidget(spinner);
    } else if (state.error && !state.balance) {
        errorText->setText(*state.error);
        body->setCurrentWidget(errorView);
    } else {
        renderBalance(state);
        renderPromotions(state);
        renderRewards(state);
        body->setCurrentWidget(tabPages);
    }
    // Runs after the switch above, since the buttons' visibility depends on which view is current.
    placeFabs();
}

// Builds the balance card and a grid of four figures. The column count and the padding come from
// the window width at this moment.
void SellerCoinPage::Parts::renderBalance(const SellerCoinState &state)
{
    const CoinBalance b = state.balance.value_or(CoinBalance{});
    const int ww = windowWidth();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("coinBalanceCard"));
    // The second rule colours the labels inside the card dark whatever the theme, because the
    // gradient behind them is fixed too.
    card->setStyleSheet(QStringLiteral("#coinBalanceCard { border-radius: 20px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 #FFC940, stop:1 #FF9F1C); } #coinBalanceCard QLabel { color: #3E2A00; }"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(22, 18, 22, 18);
    cardColumn->setSpacing(8);
    auto *label = plainLabel(t("coin.seller.balance.store_balance"), card);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    cardColumn->addWidget(label);
    auto *figureRow = new QHBoxLayout;
    figureRow->setSpacing(12);
    figureRow->addWidget(new CoinIcon(60, card));
    auto *available = plainLabel(coinGrouped(b.available), card);
    available->setObjectName(QStringLiteral("coinBalanceAvailable"));
    available->setStyleSheet(QStringLiteral("font-size: 34px; font-weight: 800;"));
    figureRow->addWidget(available, 1);
    cardColumn->addLayout(figureRow);
    // The dollar value is turned into cents first, which is what the formatter is given here.
    auto *usd = plainLabel(t("coin.seller.balance.usd_approx", {{"amount", fmt::usd(money::centsFromDollars(b.coinValueUsd))}}), card);
    usd->setObjectName(QStringLiteral("coinBalanceUsd"));
    cardColumn->addWidget(usd);
    layout->addWidget(card);

    auto *grid = new CoinCellGrid(CoinResponsive::statGridColumns(ww), &coinBalanceCellRatio, 12, column);
    grid->setObjectName(QStringLiteral("coinBalanceStats"));
    grid->addCell(sellerCoinStatCard(t("coin.seller.balance.reserved"), fmt::count(b.reserved)));
    grid->addCell(sellerCoinStatCard(t("coin.seller.balance.lifetime_earned"), coinGrouped(b.lifetimeEarned)));
    grid->addCell(sellerCoinStatCard(t("coin.seller.balance.lifetime_spent"), coinGrouped(b.lifetimeSpent)));
    grid->addCell(sellerCoinStatCard(t("coin.seller.balance.rate_label"),
                                     t("coin.seller.balance.rate", {{"rate", QString::number(b.redeemRate)}})));
    layout->addWidget(grid);
    balance.setContent(coinTabBody(column, ww, CoinResponsive::listPadding(ww)), true);
}

// Lays the promotions out as a plain column when the width allows one column, and as a grid
// otherwise. Both use the same cards.
void SellerCoinPage::Parts::renderPromotions(const SellerCoinState &state)
{
    const int ww = windowWidth();
    if (state.promotions.isEmpty()) {
        // The empty notice turns pull-to-refresh off; the next render that has promotions turns it
        // on again through setContent().
        promotions.setContent(sellerCoinEmpty(QStringLiteral("home_local_offer"), t("coin.seller.promotions.empty")), false);
        return;
    }
    const int columns = CoinResponsive::listGridColumns(ww);
    QWidget *content = nullptr;
    if (columns == 1) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("coinPromotionList"));
        auto *list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(12);
        for (const CoinPromotion &p : state.promotions)
            list->addWidget(promotionCard(p));
    } else {
        // Cards as tall as what they show: a fixed shape left most of a short card empty.
        auto *grid = CoinCellGrid::fittingContent(columns, 12);
        grid->setObjectName(QStringLiteral("coinPromotionGrid"));
        for (const CoinPromotion &p : state.promotions)
            grid->addCell(promotionCard(p));
        content = grid;
    }
    promotions.setContent(coinTabBody(content, ww, CoinResponsive::listPadding(ww, 88)), true);
}

// Builds one card from a promotion. The handlers capture the promotion by value, because the card
// and the state's list can be replaced before or while an action runs. Optional parts, such as the
// Khmer title, the stock and the end date, leave no gap when they are absent.
QWidget *SellerCoinPage::Parts::promotionCard(const CoinPromotion &promotion)
{
    const ColorScheme &s = AppTheme::current().scheme();
    const qint64 amount = coinPromotionAmount(promotion);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coinPromotionCard"));
    card->setProperty("promotionId", promotion.id);
    card->setStyleSheet(QStringLiteral("#coinPromotionCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(s.surface.name(), s.outlineVariant.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *chip = plainLabel(t(coinPromotionTypeKey(promotion.type)), card);
    chip->setObjectName(QStringLiteral("coinPromoType"));
    chip->setStyleSheet(QStringLiteral("background: #FFF3D6; color: #8A5A00; border-radius: 10px; padding: 3px 10px; font-size: 12px; font-weight: 600;"));
    top->addWidget(chip);
    top->addStretch();
    auto *toggleBox = new QCheckBox(card);
    toggleBox->setObjectName(QStringLiteral("coinPromoSwitch"));
    toggleBox->setChecked(promotion.isActive);
    toggleBox->setCursor(Qt::PointingHandCursor);
    // Held weakly, since a render can delete the card together with its switch.
    QPointer<QCheckBox> toggleGuard(toggleBox);
    // Uses clicked and not toggled: setChecked() in the handler emits toggled but never clicked,
    // so putting the switch back does not call the handler again. For an active promotion a click
    // clears the box, the handler checks it again, and only then is the change requested.
    connect(toggleBox, &QCheckBox::clicked, page, [this, promotion, toggleGuard] {
        // The switch keeps showing the list's value; the refreshed list moves it.
        if (toggleGuard)
            toggleGuard->setChecked(promotion.isActive);
        (void)toggle(promotion);
    });
    top->addWidget(guard(toggleBox, "coinPromoSwitchGuard", card));
    column->addLayout(top);

    // A promotion without an English title is headed by its coin amount instead, so the card is
    // never without a headline.
    if (!promotion.titleEn.isEmpty()) {
        auto *headline = plainLabel(promotion.titleEn, card);
        headline->setObjectName(QStringLiteral("coinPromoHeadline"));
        headline->setWordWrap(true);
        headline->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        column->addWidget(headline);
    } else {
        auto *headline = new CoinLabel(t("coin.seller.promotions.coins_headline", {{"count", fmt::count(amount)}}), 18, card);
        headline->setObjectName(QStringLiteral("coinPromoHeadlineCoins"));
        QFont bold = headline->font();
        bold.setBold(true);
        bold.setPixelSize(16);
        headline->setFont(bold);
        column->addWidget(headline);
    }
    if (!promotion.titleKm.isEmpty()) {
        auto *km = plainLabel(promotion.titleKm, card);
        km->setObjectName(QStringLiteral("coinPromoKm"));
        km->setWordWrap(true);
        km->setStyleSheet(QStringLiteral("color: %1;").arg(coinMuted()));
        column->addWidget(km);
    }
    auto *facts = new CoinFlowRow(card);
    facts->setObjectName(QStringLiteral("coinPromoFacts"));
    const QColor muted = s.onSurfaceVariant;
    facts->add(sellerCoinFact("coins", new CoinIcon(14), t("coin.seller.promotions.coins_meta", {{"count", fmt::count(amount)}})));
    // A promotion with a product id is marked as tied to a product; without one it counts as valid
    // for the whole store.
    if (promotion.productId)
        facts->add(sellerCoinFact("product", sellerCoinIconLabel(QStringLiteral("home_inventory"), muted, 14),
                                  t("coin.seller.promotions.product")));
    else
        facts->add(sellerCoinFact("store", sellerCoinIconLabel(QStringLiteral("home_store"), muted, 14),
                                  t("coin.seller.promotions.store_wide")));
    // Reads as used over limit, so 3 used of 10 gives "3/10". Without a limit there is nothing to
    // compare with and the fact is left out.
    if (promotion.stockLimit)
        facts->add(sellerCoinFact("stock", sellerCoinIconLabel(QStringLiteral("home_layers"), muted, 14),
                                  QStringLiteral("%1/%2").arg(promotion.stockUsed).arg(*promotion.stockLimit)));
    // Converted to local time before the date is taken, because the day can differ: an end at
    // 20:00 UTC falls at 03:00 on the next day in a zone seven hours ahead.
    if (promotion.endsAt)
        facts->add(sellerCoinFact("ends", sellerCoinIconLabel(QStringLiteral("coin_clock"), muted, 14),
                                  t("coin.seller.promotions.ends",
                                    {{"date", fmt::shortDate(promotion.endsAt->toLocalTime().date())}})));
    column->addWidget(facts);
    // Takes up spare height, so the divider and buttons stay at the bottom when the card is made
    // taller than its content.
    column->addStretch();

    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
    column->addWidget(divider);
    // Both buttons share one container so that a single guard covers them.
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    // Text buttons on the card's surface: the theme's accent text, and the error colour for
    // Delete, each legible on it (the amber accent itself is not).
    const QColor accent = AppTheme::current().primaryText();
    auto *editButton = new QPushButton(SvgIcon::icon(QStringLiteral("edit"), accent, 16), t("common.edit"), actions);
    editButton->setObjectName(QStringLiteral("coinPromoEdit"));
    editButton->setProperty("variant", QStringLiteral("text"));
    editButton->setCursor(Qt::PointingHandCursor);
    editButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px; }")
                                  .arg(accent.name()));
    auto *deleteButton = new QPushButton(SvgIcon::icon(QStringLiteral("delete"), s.error, 16), t("common.delete"), actions);
    deleteButton->setObjectName(QStringLiteral("coinPromoDelete"));
    deleteButton->setProperty("variant", QStringLiteral("text"));
    deleteButton->setCursor(Qt::PointingHandCursor);
    deleteButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px; }")
                                    .arg(s.error.name()));
    actionRow->addWidget(editButton);
    actionRow->addStretch();
    actionRow->addWidget(deleteButton);
    connect(editButton, &QPushButton::clicked, page, [this, promotion] { (void)edit(promotion); });
    connect(deleteButton, &QPushButton::clicked, page, [this, promotion] { (void)remove(promotion); });
    column->addWidget(guard(actions, "coinPromoActionsGuard", card));
    return card;
}

// Lists the rewards in the order the state gives them, one row each with the coins, the reason
// and, if known, the date. As with the promotions, an empty list shows a notice and cannot be
// pulled to refresh.
void SellerCoinPage::Parts::renderRewards(const SellerCoinState &state)
{
    const int ww = windowWidth();
    if (state.rewards.isEmpty()) {
        rewards.setContent(sellerCoinEmpty(QStringLiteral("coin_gift"), t("coin.seller.rewards.empty")), false);
        return;
    }
    const ColorScheme &s = AppTheme::current().scheme();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("coinRewardList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < state.rewards.size(); ++i) {
        const CoinReward &reward = state.rewards[i];
        // A line goes before each row except the first, so three rewards get two lines and none at
        // either end.
        if (i > 0) {
            auto *divider = new QFrame(list);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
            column->addWidget(divider);
        }
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("coinRewardRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 10, 4, 10);
        rowLayout->setSpacing(12);
        auto *badge = new QFrame(row);
        badge->setFixedSize(40, 40);
        // A radius of 20 on a 40 pixel square makes a circle.
        badge->setStyleSheet(QStringLiteral("background: #FFF3D6; border-radius: 20px;"));
        auto *coin = new CoinIcon(22, badge);
        // Centres the 22 pixel icon without a layout: (40 - 22) / 2 = 9 on both axes.
        coin->move(9, 9);
        rowLayout->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new CoinLabel(t("coin.seller.rewards.coins_awarded", {{"count", fmt::count(reward.coins)}}), 16, row);
        title->setObjectName(QStringLiteral("coinRewardTitle"));
        QFont medium = AppTheme::current().font(TextRole::titleMedium);
        title->setFont(medium);
        texts->addWidget(title);
        auto *reason = plainLabel(reward.reason, row);
        reason->setObjectName(QStringLiteral("coinRewardReasonText"));
        reason->setWordWrap(true);
        reason->setStyleSheet(QStringLiteral("color: %1;").arg(coinMuted()));
        texts->addWidget(reason);
        // The texts take the remaining width, which pushes the date to the far edge and lets a
        // long reason wrap.
        rowLayout->addLayout(texts, 1);
        // A reward without a creation time simply gets no date label.
        if (reward.createdAt) {
            auto *date = plainLabel(fmt::shortDate(reward.createdAt->toLocalTime().date()), row);
            date->setObjectName(QStringLiteral("coinRewardDate"));
            date->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
            rowLayout->addWidget(date);
        }
        column->addWidget(row);
    }
    rewards.setContent(coinTabBody(list, ww, CoinResponsive::listPadding(ww, 88)), true);
}

// Opens the promotion form with no promotion to start from and sends what it returns. No request
// means there is nothing to send, so it ends without a message; a failure from the cubit is shown
// as an error.
Job<> SellerCoinPage::Parts::create()
{
    const std::optional<json::OrderedObject> request = co_await CoinPromotionForm::show(page, std::nullopt, formServices());
    if (!request)
        co_return;
    try {
        co_await cubit->createPromotion(*request);
        AppMessage::success(page, t("coin.seller.promotions.created"));
    } catch (const std::exception &e) {
        AppMessage::error(page, errorMessage(e));
    }
}

// Works like create(), except that the form is given the existing promotion and the request is
// sent under its id.
Job<> SellerCoinPage::Parts::edit(CoinPromotion promotion)
{
    const std::optional<json::OrderedObject> request = co_await CoinPromotionForm::show(page, promotion, formServices());
    if (!request)
        co_return;
    try {
        co_await cubit->updatePromotion(promotion.id, *request);
        AppMessage::success(page, t("coin.seller.promotions.updated"));
    } catch (const std::exception &e) {
        AppMessage::error(page, errorMessage(e));
    }
}

// Asks before deleting and does nothing unless the answer is a confirmation.
Job<> SellerCoinPage::Parts::remove(CoinPromotion promotion)
{
    ConfirmRequest ask;
    ask.title = t("coin.seller.promotions.delete_title");
    // The question names the promotion by its English title or, when that is empty, by the label
    // of its type, so that the user sees what will go.
    ask.affects = {promotion.titleEn.isEmpty() ? t(coinPromotionTypeKey(promotion.type)) : promotion.titleEn};
    ask.confirmText = t("common.delete");
    ask.destructive = true;
    // The page can be destroyed while the question is open. This pointer is a local of the
    // coroutine, so it can be tested before the page or the cubit is used again.
    QPointer<QWidget> alive(page);
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    if (!alive || !answer.confirmed)
        co_return;
    try {
        co_await cubit->deletePromotion(promotion.id);
        AppMessage::success(page, t("coin.seller.promotions.deleted"));
    } catch (const std::exception &e) {
        AppMessage::error(page, errorMessage(e));
    }
}

// Called right after the click handler has put the switch back. The promotion passed on still
// carries the list's active value, not the state the click gave the box.
Job<> SellerCoinPage::Parts::toggle(CoinPromotion promotion)
{
    try {
        co_await cubit->toggleActive(promotion);
    } catch (const std::exception &) {
        // A refused change shows nothing: the switch keeps the list's value.
    }
}

// Shows the reward form in a dialog or a bottom sheet, depending on the window width, waits for it
// to close and then sends the reward. The form is created without a parent because its owner is
// known only once the surface has been chosen.
Job<> SellerCoinPage::Parts::giveReward()
{
    const int ww = windowWidth();
    QDialog *surface = nullptr;
    auto *form = new SellerCoinRewardForm(nullptr);
    if (CoinResponsive::useDialogSurface(ww)) {
        auto *dialog = new QDialog(page->window());
        // The dialog deletes itself and the form inside it on closing, so nothing may be read from
        // the form afterwards.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(t("coin.seller.rewards.sheet_title"));
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 20);
        form->setParent(dialog);
        column->addWidget(form);
        dialog->setMaximumWidth(480);
        // The extra 40 is the layout's top and bottom margin of 20 each: a form that asks for 300
        // pixels gives a dialog 340 high.
        dialog->resize(480, form->sizeHint().height() + 40);
        surface = dialog;
    } else {
        auto *sheet = new BottomSheet(page, true, 100000);
        form->setParent(sheet);
        sheet->column()->addWidget(form);
        surface = sheet;
    }
    surface->setObjectName(QStringLiteral("coinRewardSurface"));
    // Carries the validated fields out of the click handler. It is shared because the handler
    // belongs to the surface while the coroutine reads the result after the surface has closed.
    auto chosen = std::make_shared<std::optional<QJsonObject>>();
    QPointer<QDialog> surfaceGuard(surface);
    // The surface is the connection's context, so the handler cannot run once the surface, and the
    // form inside it, are gone. When validation gives no fields, the surface stays open for
    // corrections.
    QObject::connect(form->sendButton(), &QPushButton::clicked, surface, [form, chosen, surfaceGuard] {
        *chosen = form->validate();
        if (!*chosen || !surfaceGuard)
            return;
        // The two kinds of surface are closed differently: a sheet through finish(), a plain
        // dialog through accept().
        if (auto *sheet = qobject_cast<BottomSheet *>(surfaceGuard.data()))
            sheet->finish();
        else
            surfaceGuard->accept();
    });
    const int code = co_await openDialog(surface);
    // Goes on only when the surface was accepted and fields were stored; dismissing it sends
    // nothing.
    if (code != QDialog::Accepted || !*chosen)
        co_return;
    const QJsonObject fields = **chosen;
    try {
        // The keys must match those the form writes. QJsonObject reports no error for a missing
        // key: the coins would become 0 and the texts empty.
        const QJsonObject answer = co_await cubit->awardReward(fields.value(QStringLiteral("coins")).toInteger(),
                                                               fields.value(QStringLiteral("customer_id")).toString(),
                                                               fields.value(QStringLiteral("reason")).toString());
        // The message takes the remaining amount for today from the server's answer instead of
        // working it out here.
        AppMessage::success(page, t("coin.seller.rewards.sent",
                                    {{"remaining", coinAnswerText(answer, QStringLiteral("remaining_today"))}}));
    } catch (const std::exception &e) {
        AppMessage::error(page, errorMessage(e));
    }
}

} // namespace zv

/*
 * Builds the coin administration screen: a bar and a row of tabs above a stack that shows a
 * spinner, a retry view or the tab pages. State flows one way, from the cubit's stateChanged
 * signal into render, which rebuilds the economy and cash-out contents and passes the state to the
 * fraud tab. Presses flow back through coroutines that check the input, ask for confirmation where
 * coins move, await the cubit and report the outcome in a message. The policy and mint forms are
 * each built once, so typed text survives later states.
 */
#include "feature/coin/presentation/pages/admin_coin_page.h"

#include "feature/coin/presentation/pages/admin_coin_fraud_tab.h"
#include "feature/coin/presentation/widgets/coin_tab_frame.h"
#include "feature/coin/presentation/pages/admin_coin_sellers_tab.h"

#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "feature/coin/presentation/widgets/coin_admin_rules.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QBoxLayout>
#include <QTimer>
#include <QShowEvent>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QJsonObject>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <exception>


namespace zv {

// Holds what the page's methods share. The widget pointers are plain borrowed ones: Qt's parent
// tree owns the objects, so nothing here deletes them. Slots capture this struct's address, which
// stays fixed because the page keeps it behind a unique_ptr.
struct AdminCoinPage::Parts {
    AdminCoinPage *page = nullptr;
    AdminCoinCubit *cubit = nullptr;
    // The class the contents were last laid out for. resizeEvent compares against it, and both
    // forms read it through phone() when they are built.
    CoinLayoutClass layoutClass = CoinLayoutClass::desktop;

    QTabBar *tabs = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *spinner = nullptr;
    QWidget *retryView = nullptr;
    QLabel *retryText = nullptr;
    QStackedWidget *tabPages = nullptr;
    QScrollArea *economyScroll = nullptr;
    QScrollArea *cashoutScroll = nullptr;
    std::shared_ptr<EasyRefreshController> cashoutController;
    EasyRefresher *cashoutRefresher = nullptr;

    // The policy form: filled once per visit, never refilled by a later state.
    QWidget *configTab = nullptr;
    // These three lists run in parallel: index i in each is the same policy field, its input and
    // its check. Anything that adds, drops or reorders entries must do so in all three.
    QList<CoinPolicyField> policyFields;
    QList<QLineEdit *> policyEdits;
    QList<NumberFieldCheck *> policyChecks;
    bool hydrated = false;

    QWidget *mintTab = nullptr;
    QLineEdit *mintUser = nullptr;
    QLineEdit *mintCoins = nullptr;
    QLineEdit *mintReason = nullptr;
    QPushButton *issueButton = nullptr;
    QPushButton *burnButton = nullptr;
    // Ids of the cash-outs between a press and its final answer. process refuses a second run for
    // an id in this list, and cashoutCard reads it so that a card rebuilt meanwhile comes up with
    // its buttons off.
    QStringList runningCashouts;
    AdminCoinFraudTab *fraudTab = nullptr;
    AdminCoinSellersTab *sellersTab = nullptr;

    QObject *lifetimeOwner() const { return page; }
    int windowWidth() const { return CoinResponsive::windowWidthOf(page); }
    bool phone() const { return layoutClass == CoinLayoutClass::phone; }
    EasyRefresher *refresherFor(QScrollArea *scroll, std::shared_ptr<EasyRefreshController> controller,
                                std::function<Job<>()> refresh);
    void render();
    void renderEconomy(const AdminCoinState &state);
    void renderCashouts(const AdminCoinState &state);
    QWidget *cashoutCard(const CoinCashout &cashout);
    void hydrateConfig(const AdminCoinState &state);
    void buildConfigForm();
    void buildMintForm();
    Job<> saveConfig();
    Job<> runMint(bool issue);
    Job<> process(CoinCashout cashout, QString action);
};

// Wraps a scroll area in a pull-to-refresh widget that runs the given job. The caller still has to
// add the result to tabPages, and the order of those additions decides which tab shows it. The
// name is built from the scroll's own, so adminCoinEconomy gives adminCoinEconomyRefresher; the
// scroll must therefore be named beforehand.
EasyRefresher *AdminCoinPage::Parts::refresherFor(QScrollArea *scroll, std::shared_ptr<EasyRefreshController> controller,
                                                  std::function<Job<>()> refresh)
{
    auto *refresher = new EasyRefresher(controller, scroll, tabPages);
    refresher->setObjectName(scroll->objectName() + QStringLiteral("Refresher"));
    refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    // The job can outlive the page, so coinRefresh gets a guarded pointer that turns null when the
    // page is deleted. The controller is captured by shared pointer and stays valid as long as the
    // callback does.
    QPointer<QWidget> self(page);
    refresher->setOnRefresh([self, controller, refresh] { (void)coinRefresh(self, controller, refresh); });
    return refresher;
}

AdminCoinPage::AdminCoinPage(std::shared_ptr<CoinRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("adminCoinPage"));
    m_d->page = this;
    // Being a child of the page, the cubit is deleted by Qt along with it. The tabs and refresh
    // callbacks only borrow the pointer.
    m_d->cubit = new AdminCoinCubit(repository, this);
    const ColorScheme &s = AppTheme::current().scheme();

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("adminCoinBack"));
    back->setAutoRaise(true);
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), s.onSurface, 22));
    connect(back, &QToolButton::clicked, this, [this] { goBack(this); });
    bindEscapeToBack(back);
    barRow->addWidget(back);
    auto *title = plainLabel(t("coin.admin.title"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    barRow->addWidget(title, 1);

    m_d->tabs = new QTabBar(this);
    m_d->tabs->setObjectName(QStringLiteral("adminCoinTabs"));
    // The position here is the link to the page below: currentChanged passes its index straight to
    // tabPages. Economy is 0, fraud 1, sellers 2, cash-outs 3, config 4 and mint 5, so a new or
    // moved tab needs the same change in the addWidget calls further down.
    for (const char *key : {"coin.admin.tabs.economy", "coin.admin.tabs.fraud", "coin.admin.tabs.sellers", "coin.admin.tabs.cashouts",
                            "coin.admin.tabs.config", "coin.admin.tabs.mint_burn"})
        m_d->tabs->addTab(t(key));
    m_d->tabs->setUsesScrollButtons(true);
    m_d->tabs->setExpanding(false);
    m_d->tabs->setDrawBase(false);

    m_d->body = new QStackedWidget(this);
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    auto *spinner = new ArcSpinner(36, 3, 270, 1000, spinnerBox);
    spinner->setObjectName(QStringLiteral("adminCoinLoading"));
    spinner->setColor(s.primary);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    spinnerColumn->addStretch();
    m_d->spinner = spinnerBox;
    m_d->body->addWidget(spinnerBox);

    m_d->retryView = new QWidget;
    m_d->retryView->setObjectName(QStringLiteral("adminCoinRetry"));
    auto *retryColumn = new QVBoxLayout(m_d->retryView);
    retryColumn->addStretch();
    m_d->retryText = plainLabel(QString(), m_d->retryView);
    m_d->retryText->setObjectName(QStringLiteral("adminCoinRetryText"));
    m_d->retryText->setAlignment(Qt::AlignCenter);
    m_d->retryText->setWordWrap(true);
    retryColumn->addWidget(m_d->retryText);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), s.onPrimary, 18), t("common.retry"), m_d->retryView);
    retry->setObjectName(QStringLiteral("adminCoinRetryButton"));
    retry->setProperty("variant", QStringLiteral("filled"));
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->loadAll(); });
    retryColumn->addWidget(retry, 0, Qt::AlignHCenter);
    retryColumn->addStretch();
    m_d->body->addWidget(m_d->retryView);

    m_d->tabPages = new QStackedWidget;
    m_d->tabPages->setObjectName(QStringLiteral("adminCoinTabPages"));
    AdminCoinCubit *cubit = m_d->cubit;
    m_d->economyScroll = adminCoinScroll("adminCoinEconomy");
    // Pulling down on the economy tab runs loadAll, the same call as the first load and the retry
    // button, while the cash-out tab asks for refreshCashouts alone.
    m_d->tabPages->addWidget(m_d->refresherFor(m_d->economyScroll, std::make_shared<EasyRefreshController>(),
                                               [cubit] { return cubit->loadAll(); }));
    m_d->fraudTab = new AdminCoinFraudTab(cubit, this);
    m_d->tabPages->addWidget(m_d->fraudTab);
    // Unlike the fraud tab, this one takes the repository and not the cubit, and render never
    // hands it a state.
    m_d->sellersTab = new AdminCoinSellersTab(repository, m_d->windowWidth());
    m_d->tabPages->addWidget(m_d->sellersTab);
    m_d->cashoutScroll = adminCoinScroll("adminCoinCashouts");
    m_d->cashoutController = std::make_shared<EasyRefreshController>();
    m_d->cashoutRefresher = m_d->refresherFor(m_d->cashoutScroll, m_d->cashoutController, [cubit] { return cubit->refreshCashouts(); });
    m_d->tabPages->addWidget(m_d->cashoutRefresher);
    m_d->configTab = adminCoinScroll("adminCoinConfig");
    m_d->tabPages->addWidget(m_d->configTab);
    m_d->mintTab = adminCoinScroll("adminCoinMint");
    m_d->tabPages->addWidget(m_d->mintTab);
    m_d->body->addWidget(m_d->tabPages);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->tabs);
    layout->addWidget(m_d->body, 1);

    // Connected after the tabs are added, and only in this direction: switching tabPages by code
    // would leave the tab bar on its old tab.
    connect(m_d->tabs, &QTabBar::currentChanged, m_d->tabPages, &QStackedWidget::setCurrentIndex);
    // Has to be connected before loadAll is called, or state changes emitted at the start of the
    // load would not be painted.
    connect(m_d->cubit, &StateHolder::stateChanged, this, [this] { m_d->render(); });
    // Must come before buildMintForm, which asks phone() whether to stack its fields. Without it
    // the default, desktop, would be used on a narrow window too.
    m_d->layoutClass = CoinResponsive::layoutClass(m_d->windowWidth());
    m_d->buildMintForm();
    // Painted once by hand so that the page shows the cubit's starting state without waiting for a
    // signal.
    m_d->render();
    (void)m_d->cubit->loadAll();
}

AdminCoinPage::~AdminCoinPage()
{
    // Runs while the parts still exist. After this body the unique_ptr frees them, and only then
    // does Qt's base destructor delete the cubit and the other children, whose signal handler
    // reaches into those parts.
    m_d->cubit->close();
}

AdminCoinCubit *AdminCoinPage::cubit() const
{
    return m_d->cubit;
}

// Rebuilds only when the width crosses into another layout class, not on every pixel of a drag.
// The mint form, and the config form once filled, are not rebuilt here, so text being typed is
// kept.
void AdminCoinPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const CoinLayoutClass now = CoinResponsive::layoutClass(m_d->windowWidth());
    if (now != m_d->layoutClass) {
        // Stored before render, because render may build the config form for the first time and
        // that form reads the class through phone().
        m_d->layoutClass = now;
        m_d->render();
    }
}

// Chooses what the stack shows. The spinner and the retry view appear only while there is no
// economy data. Once it has arrived, a reload or a failed one leaves the tabs on screen: with
// economy set and error set, both tests fail and the tabs are drawn from the state as it stands.
void AdminCoinPage::Parts::render()
{
    const AdminCoinState &state = cubit->state();
    if (state.loading && !state.economy) {
        body->setCurrentWidget(spinner);
        return;
    }
    if (state.error && !state.economy) {
        retryText->setText(*state.error);
        body->setCurrentWidget(retryView);
        return;
    }
    renderEconomy(state);
    renderCashouts(state);
    fraudTab->render(state, windowWidth());
    hydrateConfig(state);
    // Switched last, when the tabs already hold the contents for this state.
    body->setCurrentWidget(tabPages);
}

// Builds a fresh column for each state and swaps it into the scroll area, so no label has to be
// updated in place and no pointer to one is kept.
void AdminCoinPage::Parts::renderEconomy(const AdminCoinState &state)
{
    // Reachable without data, when the cubit is neither loading nor in error. A default set of
    // figures is then shown in place of reading an empty optional.
    const CoinEconomyStats e = state.economy.value_or(CoinEconomyStats{});
    const int ww = windowWidth();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("coinEconomyCard"));
    card->setStyleSheet(QStringLiteral("#coinEconomyCard { border-radius: 20px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 #7B3FE4, stop:1 #3F51B5); } #coinEconomyCard QLabel { color: white; }"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(22, 18, 22, 18);
    auto *label = plainLabel(t("coin.admin.economy.circulation"), card);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,190);"));
    cardColumn->addWidget(label);
    auto *circulation = plainLabel(coinGrouped(e.inCirculation), card);
    circulation->setObjectName(QStringLiteral("coinEconomyCirculation"));
    circulation->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: 800;"));
    cardColumn->addWidget(circulation);
    // The amount comes in dollars and is turned into cents first, because fmt::usd is given cents
    // throughout this page.
    auto *liability = plainLabel(t("coin.admin.economy.liability", {{"amount", fmt::usd(money::centsFromDollars(e.circulationUsdLiability))}}), card);
    liability->setObjectName(QStringLiteral("coinEconomyLiability"));
    cardColumn->addWidget(liability);
    layout->addWidget(card);

    const ColorScheme &s = AppTheme::current().scheme();
    auto *grid = new CoinCellGrid(CoinResponsive::statGridColumns(ww), &coinMetricRatio, 12, column);
    grid->setObjectName(QStringLiteral("coinEconomyMetrics"));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.wallets"), coinGrouped(e.wallets), QStringLiteral("home_wallet"), s.primary));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.reserved"), coinGrouped(e.reserved), QStringLiteral("coin_clock"), s.primary));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.lifetime_earned"), coinGrouped(e.lifetimeEarned),
                                  QStringLiteral("coin_arrow_up"), QColor(0xFF2E9E5B)));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.lifetime_spent"), coinGrouped(e.lifetimeSpent),
                                  QStringLiteral("coin_arrow_down"), QColor(0xFFD64545)));
    layout->addWidget(grid);

    layout->addWidget(adminCoinSection(t("coin.admin.economy.last_30_days")));
    // Both shares come from one call over both figures, so that the two bars can be compared with
    // each other.
    const auto [creditedShare, debitedShare] = coinFlowFractions(e.credited30d, e.debited30d);
    // Adds one caption, figure and bar to the column in the order of the calls. It captures the
    // locals by reference, so it may only be used inside this function and must not be stored in a
    // slot.
    auto flowLine = [&](const char *key, qint64 figure, double share, QColor colour, const char *name) {
        auto *box = new QWidget(column);
        box->setObjectName(QLatin1String(name));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(t(key), box));
        row->addStretch();
        auto *value = plainLabel(coinGrouped(figure), box);
        value->setObjectName(QStringLiteral("coinFlowValue"));
        value->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
        row->addWidget(value);
        boxColumn->addLayout(row);
        boxColumn->addWidget(new AdminCoinBar(share, colour, box));
        layout->addWidget(box);
    };
    flowLine("coin.admin.economy.credited", e.credited30d, creditedShare, QColor(0xFF2E9E5B), "coinFlowCredited");
    // The negative gap takes 6 off the column's spacing of 16, which puts the two flow lines
    // closer together than the other blocks.
    layout->addSpacing(-6);
    flowLine("coin.admin.economy.debited", e.debited30d, debitedShare, QColor(0xFFD64545), "coinFlowDebited");
    // Read before the swap, since the offset belongs to the content that is about to be replaced.
    // Without it, any state change would throw a reader back to the top.
    const int at = economyScroll->verticalScrollBar()->value();
    replaceScrollContent(economyScroll, coinTabBody(column, ww, CoinResponsive::listPadding(ww)));
    economyScroll->verticalScrollBar()->setValue(at);
}

// Picks one of three shapes for the list: a centred note when it is empty, a plain column when one
// card fits across, or a grid. All three end in the same swap, which carries the scroll offset
// over.
void AdminCoinPage::Parts::renderCashouts(const AdminCoinState &state)
{
    const int ww = windowWidth();
    QWidget *content = nullptr;
    if (state.cashouts.isEmpty()) {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 120, 0, 0);
        auto *empty = plainLabel(t("coin.admin.cashouts.empty"), content);
        empty->setObjectName(QStringLiteral("coinCashoutsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(coinMuted()));
        column->addWidget(empty);
    } else {
        const int columns = CoinResponsive::listGridColumns(ww);
        // In a single column each card takes the height its content needs, so no ratio is applied.
        // The grid instead sizes its cells by a ratio.
        if (columns == 1) {
            content = new QWidget;
            content->setObjectName(QStringLiteral("coinCashoutList"));
            auto *list = new QVBoxLayout(content);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(12);
            for (const CoinCashout &c : state.cashouts)
                list->addWidget(cashoutCard(c));
        } else {
            // The function given to the grid ignores its argument, so every cell has the same
            // ratio: 0.78 in the desktop class and 0.82 in any other class that has several
            // columns.
            const double ratio = CoinResponsive::layoutClass(ww) == CoinLayoutClass::desktop ? 0.78 : 0.82;
            auto *grid = new CoinCellGrid(columns, [ratio](double) { return ratio; }, 12);
            grid->setObjectName(QStringLiteral("coinCashoutGrid"));
            for (const CoinCashout &c : state.cashouts)
                grid->addCell(cashoutCard(c));
            content = grid;
        }
    }
    const int at = cashoutScroll->verticalScrollBar()->value();
    replaceScrollContent(cashoutScroll, coinTabBody(content, ww, CoinResponsive::listPadding(ww)));
    keepScrollOffset(cashoutScroll->verticalScrollBar(), at);
}

// Returns a card with no parent; the list or grid that it is added to takes it over. Cards are
// thrown away on each render, so nothing outside should hold on to one.
QWidget *AdminCoinPage::Parts::cashoutCard(const CoinCashout &cashout)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new QFrame;
    // process looks cards up by this object name and by the cashoutId property. Changing either on
    // one side only would leave the buttons live while a request runs.
    card->setObjectName(QStringLiteral("coinCashoutCard"));
    card->setProperty("cashoutId", cashout.id);
    QColor border = s.outlineVariant;
    // The alpha is written out by component because QColor::name() drops it. Stylesheet rgba takes
    // whole numbers up to 255, so 0.4 becomes 102.
    border.setAlphaF(0.4f);
    card->setStyleSheet(QStringLiteral("#coinCashoutCard { background: %1; border: 1px solid rgba(%2,%3,%4,%5); border-radius: 16px; }")
                            .arg(s.surface.name())
                            .arg(border.red())
                            .arg(border.green())
                            .arg(border.blue())
                            .arg(border.alpha()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    const bool bakong = cashout.method == u"bakong";
    auto *icon = plainLabel(card);
    icon->setObjectName(QStringLiteral("coinCashoutIcon"));
    icon->setProperty("icon", bakong ? QStringLiteral("qr") : QStringLiteral("bank"));
    icon->setPixmap(SvgIcon::pixmap(bakong ? QStringLiteral("scan") : QStringLiteral("business"), s.primary, 20));
    header->addWidget(icon);
    auto *method = plainLabel(cashout.method.toUpper(), card);
    method->setObjectName(QStringLiteral("coinCashoutMethod"));
    method->setStyleSheet(QStringLiteral("font-weight: 700;"));
    header->addWidget(method);
    header->addStretch();
    const QColor chipColour = coinCashoutStatusColour(cashout.status);
    auto *chip = plainLabel(t(coinCashoutStatusKey(cashout.status)), card);
    chip->setObjectName(QStringLiteral("coinStatusChip"));
    chip->setProperty("colour", chipColour.name(QColor::HexArgb));
    // An alpha of 38 out of 255 is about 15 percent, a light tint of the status colour behind text
    // in the full colour.
    chip->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,38); color: %4; border-radius: 10px; padding: 2px 10px;"
                                       " font-size: 12px; font-weight: 600;")
                            .arg(chipColour.red())
                            .arg(chipColour.green())
                            .arg(chipColour.blue())
                            .arg(chipColour.name()));
    header->addWidget(chip);
    column->addLayout(header);
    auto *summary = new CoinLabel(t("coin.admin.cashouts.summary", {{"coins", fmt::count(cashout.coins)},
                                                                    {"cash", fmt::usd(money::centsFromDollars(cashout.cashAmount))},
                                                                    {"fee", QString::number(cashout.feeCoins)}}),
                                  18, card);
    summary->setObjectName(QStringLiteral("coinCashoutSummary"));
    QFont semibold = summary->font();
    semibold.setPixelSize(15);
    semibold.setWeight(QFont::DemiBold);
    summary->setFont(semibold);
    column->addWidget(summary);
    if (cashout.bakongAccount) {
        auto *to = plainLabel(t("coin.admin.cashouts.to", {{"account", *cashout.bakongAccount}}), card);
        to->setObjectName(QStringLiteral("coinCashoutTo"));
        to->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
        column->addWidget(to);
    }
    // Pushes the divider and the buttons to the bottom edge, so they line up across a grid row
    // even when one card has an account line and its neighbour has none.
    column->addStretch();
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
    column->addWidget(divider);
    auto *actions = new CoinFlowRow(card, 8);
    // A state change during a request rebuilds this card. Without this test the new buttons would
    // be enabled while the earlier press is still unanswered.
    const bool running = runningCashouts.contains(cashout.id);
    // The first text of each pair is the action itself: it is compared below and passed unchanged
    // to the cubit. The second only names the button.
    for (const auto &[action, name] : {std::pair{"reject", "coinCashoutReject"}, {"approve", "coinCashoutApprove"}, {"paid", "coinCashoutPaid"}}) {
        auto *button = new QPushButton(coinCashoutActionLabel(QLatin1String(action)));
        button->setObjectName(QLatin1String(name));
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(!running);
        if (QLatin1String(action) == u"paid")
            button->setProperty("variant", QStringLiteral("filled"));
        else if (QLatin1String(action) == u"reject")
            // Red on the page's colour, outlined: red on the button's orange cannot be read.
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                                 " border-radius: 8px; padding: 6px 12px; }")
                                      .arg(s.error.name()));
        // The slot keeps its own copies of the action and the cash-out, because the loop variables
        // and the list they came from may be gone when the button is pressed.
        const QString a = QLatin1String(action);
        QObject::connect(button, &QPushButton::clicked, page, [this, cashout, a] { (void)process(cashout, a); });
        actions->add(button);
    }
    column->addWidget(actions);
    return card;
}

// Takes its arguments by value because it suspends twice, at the dialog and at the request. A
// render in between can delete the button whose slot started it, along with the copies that slot
// held.
Job<> AdminCoinPage::Parts::process(CoinCashout cashout, QString action)
{
    // One press, one money movement: the card's buttons stay off until the answer.
    if (runningCashouts.contains(cashout.id))
        co_return;
    runningCashouts.append(cashout.id);
    // Switches off the card that is on screen now, as no render happens at this point. Cards built
    // later get the same answer from runningCashouts.
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("coinCashoutCard")))
        if (card->property("cashoutId").toString() == cashout.id)
            for (QPushButton *b : card->findChildren<QPushButton *>())
                b->setEnabled(false);
    // Each step of a cash-out moves money: asked once, a rejection with its reason.
    const bool rejecting = action == u"reject";
    ConfirmRequest ask;
    ask.title = coinCashoutActionLabel(action) + QStringLiteral(" cash-out");
    ask.amount = confirmCoins(cashout.coins) + QStringLiteral(" \u2192 ") + confirmUsd(money::centsFromDollars(cashout.cashAmount));
    if (cashout.bakongAccount)
        ask.affects = {t("coin.admin.cashouts.to", {{"account", *cashout.bakongAccount}})};
    // Only a rejection demands a reason. The answer's reason field is still passed on for the
    // other two actions.
    ask.reason = rejecting ? ConfirmRequest::Reason::required : ConfirmRequest::Reason::none;
    ask.reasonLabel = QStringLiteral("Reason for the seller");
    ask.confirmText = coinCashoutActionLabel(action);
    ask.destructive = rejecting;
    const ConfirmAnswer confirmed = co_await confirmAction(page, ask);
    if (!confirmed.confirmed) {
        // The id must leave the list before render, or the rebuilt card would come up with its
        // buttons still off after a cancelled dialog.
        runningCashouts.removeAll(cashout.id);
        render();
        co_return;
    }
    // Set only when the request threw. An optional tells a failure with an empty text apart from
    // success, and lets both outcomes share the clean-up below before a message is shown.
    std::optional<QString> failure;
    try {
        co_await cubit->processCashout(cashout.id, action, confirmed.reason);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    runningCashouts.removeAll(cashout.id);
    render();
    if (failure)
        AppMessage::error(page, *failure);
    else
        AppMessage::success(page, t("coin.admin.cashouts.processed", {{"action", coinCashoutActionLabel(action)}}));
}

// A state without a config leaves the flag unset, so the form waits for the first one that has it.
// After that, later states, including any that follow a save, leave the inputs as the user typed
// them.
void AdminCoinPage::Parts::hydrateConfig(const AdminCoinState &state)
{
    if (hydrated || !state.config)
        return;
    hydrated = true;
    policyFields = coinPolicyFields(*state.config);
    buildConfigForm();
}

// Lays out one input per policy field, then places them by fixed position under three headings.
// The arrangement is settled here once, with the layout class of that moment.
void AdminCoinPage::Parts::buildConfigForm()
{
    const int ww = windowWidth();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("coinConfigForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The labels go by position, so they must follow the order that coinPolicyFields returns. The
    // layout below uses boxes 0 to 7 by number, so exactly eight fields are expected; a change to
    // that list has to be made in both places.
    const char *labels[] = {"coin.admin.config.earn_rate",      "coin.admin.config.redeem_rate",
                            "coin.admin.config.first_purchase_bonus", "coin.admin.config.referral_bonus",
                            "coin.admin.config.daily_cap",      "coin.admin.config.withdraw_fee",
                            "coin.admin.config.min_order_value", "coin.admin.config.seller_sale_earn_rate"};
    // Emptied first so that index i keeps matching policyFields[i] in both lists.
    policyEdits.clear();
    policyChecks.clear();
    QList<QWidget *> boxes;
    for (int i = 0; i < policyFields.size(); ++i) {
        auto *edit = adminCoinField("coinConfigField", form);
        edit->setProperty("key", QLatin1String(policyFields[i].key));
        edit->setText(policyFields[i].text);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        policyEdits.append(edit);
        boxes.append(adminCoinLabelled(t(labels[i]), edit));
        // Every figure is a count or a rate of zero or more; the fee is a percentage.
        const bool fee = QLatin1String(policyFields[i].key) == u"withdrawal_fee_pct";
        policyChecks.append(new NumberFieldCheck(edit, NumberRule{0, fee ? 100.0 : 1e12, false, true}));
    }
    const bool stacked = phone();
    column->addWidget(adminCoinSection(t("coin.admin.config.earning")));
    column->addLayout(adminCoinPair(stacked, boxes[0], boxes[1]));
    column->addLayout(adminCoinPair(stacked, boxes[2], boxes[3]));
    column->addWidget(adminCoinSection(t("coin.admin.config.limits_fees")));
    column->addLayout(adminCoinPair(stacked, boxes[4], boxes[5]));
    column->addWidget(boxes[6]);
    column->addWidget(adminCoinSection(t("coin.admin.config.seller_earnings")));
    column->addWidget(boxes[7]);
    auto *hint = plainLabel(t("coin.admin.config.seller_sale_earn_rate_hint"), form);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
    column->addWidget(hint);
    auto *save = new QPushButton(SvgIcon::icon(QStringLiteral("save"), AppTheme::current().scheme().onPrimary, 18),
                                 t("coin.admin.config.save"), form);
    save->setObjectName(QStringLiteral("coinConfigSave"));
    save->setProperty("variant", QStringLiteral("filled"));
    save->setMinimumHeight(44);
    QObject::connect(save, &QPushButton::clicked, page, [this] { (void)saveConfig(); });
    // Enter in any field goes through the button's own click, so it takes the same path as a press
    // and does nothing while the button is disabled.
    for (QLineEdit *edit : policyEdits)
        QObject::connect(edit, &QLineEdit::returnPressed, save, &QPushButton::click);
    column->addWidget(save);
    // configTab is declared as a plain QWidget, but the constructor fills it from adminCoinScroll,
    // which returns a scroll area; the cast depends on that.
    replaceScrollContent(static_cast<QScrollArea *>(configTab), coinTabBody(form, ww, CoinResponsive::listPadding(ww)));
}

// Turns the inputs into a request and sends it. Nothing is sent unless every check passes, and the
// form is left as typed whether the update succeeds or throws.
Job<> AdminCoinPage::Parts::saveConfig()
{
    if (!checkNumberFields(policyChecks))
        co_return;
    // Works on a copy, so policyFields keeps the values it was loaded with. Each entry keeps its
    // key and only its text is replaced from the input at the same index.
    QList<CoinPolicyField> fields = policyFields;
    for (int i = 0; i < fields.size() && i < policyEdits.size(); ++i)
        fields[i].text = policyEdits[i]->text();
    const json::OrderedObject request = coinPolicyBody(fields);
    try {
        // A failed update throws, which skips the success message and goes to the catch below.
        co_await cubit->updateConfig(request);
        AppMessage::success(page, t("coin.admin.config.saved"));
    } catch (const std::exception &e) {
        AppMessage::error(page, errorMessage(e));
    }
}

// Called once, from the constructor, since this form needs no loaded data. The inputs and buttons
// are kept in members because runMint reads and switches them later.
void AdminCoinPage::Parts::buildMintForm()
{
    const int ww = windowWidth();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("coinMintForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *intro = plainLabel(t("coin.admin.mint_burn.intro"), form);
    intro->setWordWrap(true);
    column->addWidget(intro);
    mintUser = adminCoinField("coinMintUser", form);
    mintCoins = adminCoinField("coinMintCoins", form);
    // A hint only suggests a keyboard to the platform and does not stop other characters. The text
    // is really checked by coinMintInput in runMint.
    mintCoins->setInputMethodHints(Qt::ImhDigitsOnly);
    mintReason = adminCoinField("coinMintReason", form);
    column->addLayout(adminCoinPair(phone(), adminCoinLabelled(t("coin.admin.mint_burn.user_id"), mintUser),
                                    adminCoinLabelled(t("coin.admin.mint_burn.coins"), mintCoins)));
    column->addWidget(adminCoinLabelled(t("coin.admin.mint_burn.reason"), mintReason));
    const ColorScheme &s = AppTheme::current().scheme();
    issueButton = new QPushButton(SvgIcon::icon(QStringLiteral("add"), s.onPrimary, 18), t("coin.admin.mint_burn.issue"), form);
    issueButton->setObjectName(QStringLiteral("coinMintIssue"));
    issueButton->setProperty("variant", QStringLiteral("filled"));
    issueButton->setMinimumHeight(44);
    burnButton = new QPushButton(SvgIcon::icon(QStringLiteral("flash_on"), s.onError, 18), t("coin.admin.mint_burn.burn"), form);
    burnButton->setObjectName(QStringLiteral("coinMintBurn"));
    burnButton->setMinimumHeight(44);
    // The disabled state needs its own rule here, or the button would keep its error colour and
    // look ready to press while a request runs.
    burnButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; }"
                                             "QPushButton:disabled { background: %3; }")
                                  .arg(s.error.name(), s.onError.name(), s.outlineVariant.name()));
    QObject::connect(issueButton, &QPushButton::clicked, page, [this] { (void)runMint(true); });
    QObject::connect(burnButton, &QPushButton::clicked, page, [this] { (void)runMint(false); });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(issueButton, 1);
    buttons->addWidget(burnButton, 1);
    column->addLayout(buttons);
    replaceScrollContent(static_cast<QScrollArea *>(mintTab), coinTabBody(form, ww, CoinResponsive::listPadding(ww)));
}

// Issues or burns coins for one user: checks the input, locks both buttons, asks for confirmation,
// calls the cubit and reports. Every exit after the lock must enable both buttons again.
Job<> AdminCoinPage::Parts::runMint(bool issue)
{
    // The issue button stands for both, as the two are always switched together. While a burn is
    // running this also turns away an issue.
    if (!issueButton->isEnabled())
        co_return;
    const std::optional<CoinMintInput> input = coinMintInput(mintUser->text(), mintCoins->text(), mintReason->text());
    // Returns before the buttons are switched off, so there is nothing to restore and the typed
    // text stays for correction.
    if (!input) {
        AppMessage::error(page, t("coin.admin.mint_burn.validation"));
        co_return;
    }
    // One press, one money movement: neither button answers until this one is done.
    issueButton->setEnabled(false);
    burnButton->setEnabled(false);
    // The one confirmation: the coins grouped, the user they reach and the reason given.
    ConfirmRequest ask;
    ask.title = t(issue ? "coin.admin.mint_burn.issue_confirm_title" : "coin.admin.mint_burn.burn_confirm_title");
    ask.message = t("coin.admin.mint_burn.confirm_body",
                    {{"coins", money::groupedWhole(input->coins)},
                     {"direction", t(issue ? "coin.admin.mint_burn.direction_to" : "coin.admin.mint_burn.direction_from")},
                     {"userId", input->userId},
                     {"reason", input->reason}});
    ask.amount = confirmCoins(input->coins);
    ask.affects = {QStringLiteral("User: ") + input->userId};
    ask.confirmText = t("coin.confirm");
    // Burning takes coins away for good: Enter keeps them.
    ask.destructive = !issue;
    const ConfirmAnswer confirmed = co_await confirmAction(page, ask);
    if (!confirmed.confirmed) {
        // Cancelling frees the buttons but keeps the fields, so the same entry can be changed and
        // tried again.
        issueButton->setEnabled(true);
        burnButton->setEnabled(true);
        co_return;
    }
    // Stays empty if the call throws, and that is how the code below tells failure from success;
    // the text in failure is read only in that case.
    std::optional<QJsonObject> result;
    QString failure;
    try {
        // Only the chosen branch is evaluated, so exactly one of the two requests is sent.
        result = issue ? co_await cubit->issueCoins(input->userId, input->coins, input->reason)
                       : co_await cubit->burnCoins(input->userId, input->coins, input->reason);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    // Done before the result is looked at, so that success and failure both leave the form usable.
    issueButton->setEnabled(true);
    burnButton->setEnabled(true);
    if (!result) {
        AppMessage::error(page, failure);
        co_return;
    }
    const QJsonValue balance = result->value(QStringLiteral("new_balance"));
    // The balance may come as a number or as a string, and anything else, including a missing key,
    // shows a dash. Going through an integer keeps large figures plain: 1500000 formatted as a
    // double would read 1.5e+06. A number that is not whole falls back to the truncated value, so
    // 12.5 shows 12.
    const QString balanceText = balance.isDouble() ? QString::number(balance.toInteger(qint64(balance.toDouble())))
        : balance.isString()                       ? balance.toString()
                                                   : QStringLiteral("-");
    AppMessage::success(page, t("coin.admin.mint_burn.done", {{"balance", balanceText}}));
    // Cleared only after success, so a failed attempt can be repeated without typing it again. The
    // user id is kept, while the emptied amount guards against sending the same movement twice by
    // habit.
    mintCoins->clear();
    mintReason->clear();
}

} // namespace zv

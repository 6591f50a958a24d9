/*
 * Builds the promotions screen: a collapsing header with counts, a two-way section selector, one
 * list tab per section and a floating add button for each. The constructor makes both state
 * holders, hands them to the tabs and starts loading; every state change then leads to recount,
 * which refreshes the header's four numbers. Scrolling leads to followList, which moves the header
 * by the visible list's offset and passes the resulting expansion to applyExpansion for the fades
 * and overlay positions. A tap on a segment goes through setSection, which swaps the tab and the
 * add button and realigns the header to the other list. The add buttons start openWizard, which
 * reloads the list once the wizard is done.
 */
#include "feature/promotion/presentation/pages/promotions_page.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/widgets/permission_guard.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/pages/coupon_wizard_page.h"
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/coupon_tab.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// One segment of the section selector: icon and label, or the icon alone below 120 wide;
// the selection's fill blends in over 220 ms.
class PromotionsSegment final : public QWidget {
public:
    // The text callback keeps the labelKey pointer, not a copy of the characters, so the key must
    // outlive the segment. The callers here pass string literals.
    PromotionsSegment(const QString &icon, const char *labelKey, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_onTap(std::move(onTap)), m_blend(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        applyTexts(this, [this, labelKey] {
            m_label = t(labelKey);
            setAccessibleName(m_label);
            update();
        });
        m_blend->setDuration(220);
        connect(m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_mix = v.toDouble();
            update();
        });
    }
    // Ink and boldness follow m_selected at once, while the fill follows m_mix. The blend restarts
    // from the current m_mix, so a change halfway does not jump: deselected at 0.4, it runs from
    // 0.4 down to 0. Setting the same value again returns early and leaves a running blend alone.
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        m_blend->stop();
        m_blend->setStartValue(m_mix);
        m_blend->setEndValue(selected ? 1.0 : 0.0);
        m_blend->start();
    }
    bool isSelected() const { return m_selected; }
    bool showsLabel() const { return width() >= 120; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill is the primary colour at no more than 12 percent opacity: m_mix 0 draws nothing
        // visible, 0.5 gives 0.06 and 1 gives 0.12.
        QColor fill = s.primary;
        fill.setAlphaF(float(0.12 * m_mix));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 10, 10);
        const QColor ink = m_selected ? s.primary : s.onSurfaceVariant;
        QFont f = font();
        f.setBold(m_selected);
        p.setFont(f);
        const int icon = 20;
        // The 8 added here is the gap between icon and label, so the pair is centred as one block.
        // At 200 wide with a 60 wide label, textWidth is 68, the icon starts at (200 - 20 - 68) /
        // 2 = 56 and the label at 84, ending 56 short of the right edge. Without a label only the
        // icon is centred.
        const int textWidth = showsLabel() ? QFontMetrics(f).horizontalAdvance(m_label) + 8 : 0;
        const int x = (width() - icon - textWidth) / 2;
        p.drawPixmap(x, (height() - icon) / 2, SvgIcon::pixmap(m_icon, ink, icon, devicePixelRatioF()));
        if (showsLabel()) {
            p.setPen(ink);
            p.drawText(QRect(x + icon + 8, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        }
    }
    // Accepting the left press makes Qt deliver the matching release here. Other buttons are
    // ignored, so their events go on to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still lie inside the segment, so dragging off before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_icon;
    QString m_label;
    std::function<void()> m_onTap;
    QVariantAnimation *m_blend;
    // Strength of the selection fill, from 0 to 1. It lags behind m_selected while the blend runs.
    double m_mix = 0;
    bool m_selected = false;
};

// A dot and a count, with the badge's meaning as its tooltip.
QWidget *promotionsBadge(const QString &name, const QColor &dot, const QString &tooltipKey, QLabel **count, QWidget *parent)
{
    // The badge belongs to parent, and the created number label is handed back through count so
    // that the caller can update it later. The object name doubles as the style sheet's selector,
    // which keeps the background off the child labels, so each badge needs its own name.
    auto *badge = new QFrame(parent);
    badge->setObjectName(name);
    applyTexts(badge, [badge, tooltipKey] { badge->setToolTip(t(tooltipKey)); });
    badge->setStyleSheet(QStringLiteral("#%1 { background: rgba(255,255,255,38); border-radius: 10px; }").arg(name));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(6);
    auto *mark = plainLabel(badge);
    // A radius of half the 8 pixel side turns the square label into a round dot.
    mark->setFixedSize(8, 8);
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(dot.name()));
    row->addWidget(mark);
    *count = plainLabel(QStringLiteral("0"), badge);
    (*count)->setObjectName(name + QStringLiteral("_count"));
    (*count)->setStyleSheet(QStringLiteral("color: white; font-weight: 700;"));
    row->addWidget(*count);
    return badge;
}

} // namespace

// The widget pointers here do not own anything: the widgets belong to the page's Qt object tree.
// The two holders are shared with the tabs and wizards.
struct PromotionsPage::Parts {
    PromotionsPage *page = nullptr;
    QObject *lifetimeOwner() const { return page; }
    PromotionPageServices services;
    std::shared_ptr<CouponCubit> coupons;
    std::shared_ptr<FlashSaleCubit> sales;
    // 0 is coupons and 1 is flash sales. The same index is used for segments, addGuards and the
    // pages of sectionsStack, so their order must stay in step.
    int section = 0;
    double expansion = 1;
    PromotionCounts counts;
    // Counts how often the header numbers were written; recount also uses 0 to recognise its first
    // run.
    int rebuilds = 0;
    // The state the collapsed title was last sent towards, not its current opacity. applyExpansion
    // compares against it so that a fade starts only on a change.
    bool titleShown = false;

    CollapsingHeader *header = nullptr;
    QBoxLayout *headerRow = nullptr;
    QWidget *titleBlock = nullptr;
    QLabel *subtitle = nullptr;
    QWidget *statsRow = nullptr;
    QGraphicsOpacityEffect *titleOpacity = nullptr;
    QGraphicsOpacityEffect *statsOpacity = nullptr;
    QLabel *collapsedTitle = nullptr;
    QGraphicsOpacityEffect *collapsedOpacity = nullptr;
    QPropertyAnimation *collapsedFade = nullptr;
    // Order: coupons active, coupons upcoming, sales active, sales upcoming. The constructor fills
    // it with i * 2 and i * 2 + 1, and recount writes its values in the same order.
    QLabel *counters[4] = {};
    PromotionsSegment *segments[2] = {};
    QWidget *contentHolder = nullptr;
    QStackedWidget *sectionsStack = nullptr;
    CouponTab *couponTab = nullptr;
    FlashSaleTab *flashSaleTab = nullptr;
    PermissionGuard *addGuards[2] = {};

    void recount();
    void applyExpansion(double t);
    void followList();
    // Scroll position of the visible section's list. The casts give both branches of the
    // conditional one common type. It reads section, so section must be updated before this is
    // called.
    int listOffset() const
    {
        return (section == 0 ? static_cast<QAbstractScrollArea *>(couponTab->cardsView())
                             : static_cast<QAbstractScrollArea *>(flashSaleTab->cardsView()))
            ->verticalScrollBar()
            ->value();
    }
    void placeOverlays();
    void setSection(int index);
    Job<> openWizard();
};

PromotionsPage::PromotionsPage(PromotionPageServices services, QWidget *parent) : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("promotionsPage"));
    m_d->page = this;
    m_d->services = std::move(services);
    // An empty std::function throws when called, so the fallback has to be in place before the
    // services are passed to the tabs and before recount asks for the time.
    if (!m_d->services.now)
        m_d->services.now = [] { return QDateTime::currentDateTime(); };
    // Both holders are made and loading before anything is shown.
    m_d->coupons = std::make_shared<CouponCubit>(m_d->services.repository);
    m_d->sales = std::make_shared<FlashSaleCubit>(m_d->services.repository);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_d->header = new CollapsingHeader(expandedHeight, toolbarHeight, this);
    m_d->header->setBackground(s.primary);
    // The header's own title stays empty because the page fades in its own label, collapsedTitle,
    // over the bar.
    m_d->header->setTitle(QString());
    layout->addWidget(m_d->header);

    auto *headerContent = new QWidget(m_d->header);
    m_d->headerRow = new QBoxLayout(QBoxLayout::TopToBottom, headerContent);
    m_d->headerRow->setContentsMargins(0, 0, 0, 0);
    m_d->headerRow->setSpacing(12);
    m_d->titleBlock = new QWidget(headerContent);
    m_d->titleBlock->setObjectName(QStringLiteral("promotionsTitleBlock"));
    auto *titleColumn = new QVBoxLayout(m_d->titleBlock);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    auto *tag = plainLabel(m_d->titleBlock);
    tag->setPixmap(SvgIcon::pixmap(QStringLiteral("home_local_offer"), Qt::white, 26));
    titleRow->addWidget(tag);
    auto *title = plainLabel(m_d->titleBlock);
    title->setObjectName(QStringLiteral("promotionsTitle"));
    title->setFont(theme.font(TextRole::headlineSmall));
    titleRow->addWidget(title, 1);
    titleColumn->addLayout(titleRow);
    m_d->subtitle = plainLabel(m_d->titleBlock);
    m_d->subtitle->setObjectName(QStringLiteral("promotionsSubtitle"));
    m_d->subtitle->setWordWrap(true);
    m_d->subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,210);"));
    titleColumn->addWidget(m_d->subtitle);
    // A widget can carry only one graphics effect, so title block and stats row each get their
    // own, which lets applyExpansion fade them at different rates.
    m_d->titleOpacity = new QGraphicsOpacityEffect(m_d->titleBlock);
    m_d->titleBlock->setGraphicsEffect(m_d->titleOpacity);

    m_d->statsRow = new QWidget(headerContent);
    m_d->statsRow->setObjectName(QStringLiteral("promotionsStatsRow"));
    auto *statsLayout = new QHBoxLayout(m_d->statsRow);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    statsLayout->setSpacing(12);
    const struct {
        const char *name;
        const char *label;
        const char *icon;
    } cards[] = {{"promotion_stats_coupons", "promotion.stats.coupons", "home_local_offer"},
                 {"promotion_stats_flash_sales", "promotion.stats.flash_sales", "flash_on"}};
    // Card i owns counters i * 2 for active and i * 2 + 1 for upcoming, so flash sales, at i = 1,
    // fill slots 2 and 3.
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::fromLatin1(cards[i].name);
        auto *card = new QFrame(m_d->statsRow);
        card->setObjectName(name);
        card->setStyleSheet(QStringLiteral("#%1 { background: rgba(255,255,255,30); border: 1px solid rgba(255,255,255,60);"
                                           " border-radius: 14px; }")
                                .arg(name));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 8, 12, 10);
        cardColumn->setSpacing(6);
        auto *labelRow = new QHBoxLayout;
        auto *icon = plainLabel(card);
        icon->setPixmap(SvgIcon::pixmap(QString::fromLatin1(cards[i].icon), Qt::white, 16));
        labelRow->addWidget(icon);
        auto *label = plainLabel(card);
        // The key pointer is captured by value because the cards array is local to the
        // constructor, while the string literals it points to live on.
        applyTexts(label, [label, key = cards[i].label] { label->setText(t(key)); });
        label->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
        labelRow->addWidget(label, 1);
        cardColumn->addLayout(labelRow);
        auto *badges = new QHBoxLayout;
        badges->setSpacing(8);
        badges->addWidget(promotionsBadge(name + QStringLiteral("_active"), QColor(0xFF4ADE80), QStringLiteral("promotion.stats.active"),
                                          &m_d->counters[i * 2], card));
        badges->addWidget(promotionsBadge(name + QStringLiteral("_upcoming"), QColor(0xFF93C5FD),
                                          QStringLiteral("promotion.stats.upcoming"), &m_d->counters[i * 2 + 1], card));
        badges->addStretch();
        cardColumn->addLayout(badges);
        statsLayout->addWidget(card, 1);
    }
    m_d->statsOpacity = new QGraphicsOpacityEffect(m_d->statsRow);
    m_d->statsRow->setGraphicsEffect(m_d->statsOpacity);
    m_d->headerRow->addWidget(m_d->titleBlock);
    m_d->headerRow->addWidget(m_d->statsRow);
    m_d->header->expandedLayout()->addWidget(headerContent);

    // This label is in no layout; placeOverlays sets its geometry in the header's coordinates and
    // raises it.
    m_d->collapsedTitle = plainLabel(m_d->header);
    m_d->collapsedTitle->setObjectName(QStringLiteral("promotionsCollapsedTitle"));
    m_d->collapsedTitle->setAlignment(Qt::AlignCenter);
    // The label lies on top of the bar, so mouse events must pass through it to whatever is
    // beneath.
    m_d->collapsedTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont barFont = m_d->collapsedTitle->font();
    barFont.setPointSize(15);
    barFont.setBold(true);
    m_d->collapsedTitle->setFont(barFont);
    // The callback writes to subtitle and collapsedTitle, so it is registered only after both
    // labels exist.
    applyTexts(this, [this, title] {
        title->setText(t("promotion.title"));
        m_d->subtitle->setText(t("promotion.subtitle"));
        m_d->collapsedTitle->setText(t("promotion.title"));
    });
    m_d->collapsedOpacity = new QGraphicsOpacityEffect(m_d->collapsedTitle);
    // Starts invisible, in line with titleShown being false; otherwise the title would show over
    // the expanded header until the first collapse and expansion.
    m_d->collapsedOpacity->setOpacity(0);
    m_d->collapsedTitle->setGraphicsEffect(m_d->collapsedOpacity);
    m_d->collapsedFade = new QPropertyAnimation(m_d->collapsedOpacity, "opacity", this);
    m_d->collapsedFade->setDuration(titleFadeMs);

    auto *selector = new QFrame(this);
    selector->setObjectName(QStringLiteral("promotionsSelector"));
    selector->setStyleSheet(QStringLiteral("#promotionsSelector { background: %1; border-bottom: 1px solid %2; }")
                                .arg(s.surface.name(), s.outlineVariant.name()));
    auto *selectorRow = new QHBoxLayout(selector);
    selectorRow->setContentsMargins(12, 6, 12, 6);
    const std::pair<const char *, const char *> entries[] = {{"home_local_offer", "promotion.stats.coupons"},
                                                             {"flash_on", "promotion.stats.flash_sales"}};
    for (int i = 0; i < 2; ++i) {
        m_d->segments[i] = new PromotionsSegment(QString::fromLatin1(entries[i].first), entries[i].second,
                                                 [this, i] { m_d->setSection(i); }, selector);
        m_d->segments[i]->setObjectName(QStringLiteral("promotionsSegment_%1").arg(i));
        selectorRow->addWidget(m_d->segments[i], 1);
    }
    layout->addWidget(selector);

    // The holder takes the full width, so the stack inside it can be capped on tablets and is then
    // centred by the layout.
    m_d->contentHolder = new QWidget(this);
    auto *centre = new QHBoxLayout(m_d->contentHolder);
    centre->setContentsMargins(0, 0, 0, 0);
    m_d->sectionsStack = new QStackedWidget(m_d->contentHolder);
    m_d->sectionsStack->setObjectName(QStringLiteral("promotionsSections"));
    centre->addWidget(m_d->sectionsStack, 1);
    m_d->couponTab = new CouponTab(m_d->coupons, m_d->services, m_d->sectionsStack);
    m_d->sectionsStack->addWidget(m_d->couponTab);
    m_d->flashSaleTab = new FlashSaleTab(m_d->sales, m_d->services, m_d->sectionsStack);
    m_d->sectionsStack->addWidget(m_d->flashSaleTab);
    layout->addWidget(m_d->contentHolder, 1);

    const char *resources[] = {"coupon", "flash_sale"};
    // One button per section, because each is guarded by a different resource's manage permission.
    // Both buttons carry the same object name, so the guards' names tell them apart.
    for (int i = 0; i < 2; ++i) {
        auto *add = new QPushButton(SvgIcon::icon(QStringLiteral("add"), s.onPrimary, 26), QString());
        add->setObjectName(QStringLiteral("promotionsAddButton"));
        add->setProperty("heroTag", QStringLiteral("promotion_fab"));
        add->setFixedSize(56, 56);
        add->setIconSize(QSize(26, 26));
        add->setCursor(Qt::PointingHandCursor);
        add->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }"
                                          " QPushButton:hover { background: %2; }")
                               .arg(s.primary.name(), s.primary.darker(110).name()));
        m_d->addGuards[i] = new PermissionGuard(add, PermissionGuardMode::hide, QString::fromLatin1(resources[i]),
                                                QStringLiteral("manage"), m_d->services.permissions, this);
        m_d->addGuards[i]->setObjectName(QStringLiteral("promotionsAddGuard_%1").arg(QString::fromLatin1(resources[i])));
        // Both buttons start the same coroutine, which chooses the wizard from the current section
        // rather than from the button.
        connect(add, &QPushButton::clicked, this, [this] { (void)m_d->openWizard(); });
    }
    // setSection returns early for the section already shown, so the starting state for section 0
    // has to be set by hand, here for the guards and below for the segment.
    m_d->addGuards[1]->setVisible(false);

    // Connected before the loads at the end of the constructor, so that state changes they cause
    // reach recount. Either holder triggers a full recount of both.
    connect(m_d->coupons.get(), &StateHolder::stateChanged, this, [this] { m_d->recount(); });
    connect(m_d->sales.get(), &StateHolder::stateChanged, this, [this] { m_d->recount(); });
    connect(m_d->couponTab->cardsView()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_d->followList(); });
    connect(m_d->flashSaleTab->cardsView()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_d->followList(); });
    // expandedHeight - toolbarHeight is the header's whole travel, so each list reserves twice
    // that distance.
    m_d->couponTab->cardsView()->setScrollReserve(2 * (expandedHeight - toolbarHeight));
    m_d->flashSaleTab->cardsView()->setScrollReserve(2 * (expandedHeight - toolbarHeight));
    m_d->segments[0]->setSelected(true);
    m_d->recount();
    // Sets the opacities and margins for a fully open header. With t at 1 the collapsed state
    // equals titleShown, so no fade starts.
    m_d->applyExpansion(1);

    (void)m_d->coupons->loadCoupons();
    (void)m_d->sales->loadFlashSales();
}

// The holders are shared, and a wizard or a suspended openWizard may still keep one alive after
// the page is gone, so they are closed explicitly instead of relying on the last reference.
PromotionsPage::~PromotionsPage()
{
    m_d->coupons->close();
    m_d->sales->close();
}

std::shared_ptr<CouponCubit> PromotionsPage::couponCubit() const
{
    return m_d->coupons;
}

std::shared_ptr<FlashSaleCubit> PromotionsPage::flashSaleCubit() const
{
    return m_d->sales;
}

CouponTab *PromotionsPage::couponTab() const
{
    return m_d->couponTab;
}

FlashSaleTab *PromotionsPage::flashSaleTab() const
{
    return m_d->flashSaleTab;
}

int PromotionsPage::section() const
{
    return m_d->section;
}

void PromotionsPage::setSection(int section)
{
    m_d->setSection(section);
}

// t runs from 0, collapsed, to 1, fully open, and is clamped to that range. With a travel of 100,
// t = 0.25 gives an offset of 75. The list's scroll bar is not moved, so the next scroll takes the
// header back to the list's own offset.
void PromotionsPage::setHeaderExpansion(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    m_d->header->setOffset(int(std::lround((1 - t) * (expandedHeight - toolbarHeight))));
    m_d->applyExpansion(t);
}

// Reads the values from the live effects instead of computing them again.
PromotionHeaderOpacity PromotionsPage::headerOpacity() const
{
    return {m_d->titleOpacity->opacity(), m_d->statsOpacity->opacity()};
}

PromotionCounts PromotionsPage::counts() const
{
    return m_d->counts;
}

int PromotionsPage::statsRebuilds() const
{
    return m_d->rebuilds;
}

void PromotionsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const PromotionScreen screen = promotionScreenFor(w);
    // Desktop puts title and stats side by side in the ratio 11 to 13: a row 1212 wide leaves 1200
    // after the spacing, about 550 and 650. Stacked layouts reset both stretches to 0, so the
    // ratio does not carry over into the vertical direction.
    m_d->headerRow->setDirection(screen == PromotionScreen::desktop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_d->headerRow->setStretch(0, screen == PromotionScreen::desktop ? 11 : 0);
    m_d->headerRow->setStretch(1, screen == PromotionScreen::desktop ? 13 : 0);
    // One line only when the header is stacked and at least 520 wide; narrow screens and desktop,
    // where the title shares the row, get two. With a line spacing of 18 the limit is 20 or 38.
    m_d->subtitle->setMaximumHeight(m_d->subtitle->fontMetrics().lineSpacing() * (screen != PromotionScreen::desktop && w >= 520 ? 1 : 2) + 2);
    // QWIDGETSIZE_MAX removes the cap again, which matters when the window leaves the tablet
    // range.
    m_d->sectionsStack->setMaximumWidth(screen == PromotionScreen::tablet ? tabletMaxWidth : QWIDGETSIZE_MAX);
    m_d->placeOverlays();
}

void PromotionsPage::Parts::recount()
{
    // Active and upcoming are judged against the time of this call.
    const PromotionCounts now = promotionCounts(coupons->coupons(), sales->sales(), services.now());
    // Unchanged counts skip the label updates. The rebuilds check lets the first run through even
    // when its counts equal the default ones, so the labels are written at least once.
    if (now == counts && rebuilds > 0)
        return;
    counts = now;
    ++rebuilds;
    const int values[] = {counts.couponsActive, counts.couponsUpcoming, counts.salesActive, counts.salesUpcoming};
    for (int i = 0; i < 4; ++i)
        counters[i]->setText(QString::number(values[i]));
}

// Applies everything in the header that depends on t except its offset, which the callers set
// beforehand.
void PromotionsPage::Parts::applyExpansion(double t)
{
    expansion = t;
    const PromotionHeaderOpacity o = promotionHeaderOpacity(t);
    titleOpacity->setOpacity(o.title);
    statsOpacity->setOpacity(o.stats);
    // Both slide down a little as they fade.
    titleBlock->setContentsMargins(0, int((1 - o.title) * 8), 0, 0);
    statsRow->setContentsMargins(0, int((1 - o.stats) * 8), 0, 0);
    // The bar title appears only at full collapse, and any t above 0 sends it away again.
    const bool collapsed = t <= 0.0;
    if (collapsed != titleShown) {
        titleShown = collapsed;
        collapsedFade->stop();
        // Starting from the present opacity lets a fade be reversed midway without a jump.
        collapsedFade->setStartValue(collapsedOpacity->opacity());
        collapsedFade->setEndValue(collapsed ? 1.0 : 0.0);
        collapsedFade->start();
    }
    placeOverlays();
}

// Runs for either list's scroll bar, but listOffset reads the visible one, so scrolling the hidden
// list does not pull the header along. The offset is set first because collapse() is read from the
// header right after it.
void PromotionsPage::Parts::followList()
{
    header->setOffset(listOffset());
    applyExpansion(1 - header->collapse());
}

// Positions what no layout manages, so it has to run after each resize as well as after each
// change of expansion.
void PromotionsPage::Parts::placeOverlays()
{
    const int w = page->width();
    // Equal margins of 56 on both sides keep the title centred on the page. Below 112 wide the
    // width stays at 0 instead of turning negative.
    collapsedTitle->setGeometry(56, std::lround((1 - collapsedOpacity->opacity()) * -6), std::max(0, w - 112), toolbarHeight);
    collapsedTitle->raise();
    for (PermissionGuard *guard : addGuards) {
        // The position depends on the guard's size, so it is adjusted first. A 56 by 56 guard on a
        // 400 by 800 page lands at 320, 720, which is 24 from the right and bottom edges.
        guard->adjustSize();
        guard->move(w - guard->width() - 24, page->height() - guard->height() - 24);
        guard->raise();
    }
}

void PromotionsPage::Parts::setSection(int index)
{
    // Out of range values end up at the nearest section, so 5 selects flash sales and -1 coupons.
    index = std::clamp(index, 0, 1);
    if (index == section)
        return;
    section = index;
    sectionsStack->setCurrentIndex(index);
    for (int i = 0; i < 2; ++i)
        segments[i]->setSelected(i == index);
    addGuards[0]->setVisible(index == 0);
    addGuards[1]->setVisible(index == 1);
    // Each list keeps its own scroll position, so the header must be realigned to the one now
    // visible. This works only because section was changed above.
    header->setOffset(listOffset());
    applyExpansion(1 - header->collapse());
}

Job<> PromotionsPage::Parts::openWizard()
{
    // Without a navigator around the page nothing is opened and the coroutine simply ends.
    QPointer<Navigator> nav = Navigator::holding(page);
    if (!nav)
        co_return;
    // Whatever the wizard did, the list comes back from its first page.
    if (section == 1) {
        // The local copy keeps the holder alive in the coroutine while the wizard is open. After
        // the await only this copy is used, not the members of Parts, since the page may be gone
        // by then.
        const auto holder = sales;
        // No sale is passed, so the wizard creates a new one; it saves through the same holder as
        // the list.
        auto *wizard = new FlashSaleWizardPage(holder, std::nullopt, services);
        co_await nav->pushPage(wizard, RouteSettings{QStringLiteral("/promotions/flash-sale-wizard"), {}});
        (void)holder->loadFlashSales(true);
        co_return;
    }
    // Same pattern as for flash sales: the holder is copied before the await and reloaded through
    // the copy afterwards.
    const auto holder = coupons;
    auto *wizard = new CouponWizardPage(holder, std::nullopt, services);
    co_await nav->pushPage(wizard, RouteSettings{QStringLiteral("/promotions/coupon-wizard"), {}});
    (void)holder->loadCoupons(true);
}

} // namespace zv

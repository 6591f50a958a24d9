/*
 * Feeds coupons to the shared card list: two lists, one per tab, sit behind the row counts, cards
 * and bindings that the base class asks for. Replacing the lists has the base bind again the cards
 * whose coupon differs, while appending only reports a new total. Actions and clock are read at
 * bind time, so a card shows what they gave when it was last bound.
 */
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"

#include <QLabel>

#include <utility>

namespace zv {

namespace {

QLabel *couponEmptyLabel()
{
    QLabel *empty = plainLabel(QString());
    applyTexts(empty, [empty] { empty->setText(t("promotion.coupon.empty")); });
    empty->setObjectName(QStringLiteral("couponEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return empty;
}

} // namespace

CouponCardsView::CouponCardsView(QWidget *parent)
    : PromotionCardsView(2, QMargins(spacing, 6, spacing, spacing), couponEmptyLabel(), 16, parent)
{
    setObjectName(QStringLiteral("couponCardsView"));
    // The tallest card (one with a minimum order) sets the list's row height and the floor of
    // a grid tile, so that no card is cut.
    Coupon probe;
    probe.name = QStringLiteral("Probe");
    probe.code = QStringLiteral("PROBE");
    probe.minOrderTotal = 1;
    probe.usageLimit = 1;
    CouponCard sizing;
    sizing.setCoupon(probe, {});
    setCardFloor(sizing.sizeHint().height());
}

CouponCardsView::~CouponCardsView() = default;

QLabel *CouponCardsView::emptyLabel() const
{
    // The cast relies on the constructor having handed the base a QLabel.
    return static_cast<QLabel *>(emptyWidget());
}

void CouponCardsView::setActionsFor(ActionsFor actionsFor)
{
    m_actionsFor = std::move(actionsFor);
    // Cards already in view still hold the actions of the former function.
    rebind();
}

void CouponCardsView::setTabs(QList<Coupon> active, QList<Coupon> inactive)
{
    const int tab = currentTab();
    // The old list of the current tab is kept for the comparison below. With 3 old coupons and 5
    // new ones, indexes 3 and 4 fail the size test before at() is reached.
    const QList<Coupon> previous = std::exchange(m_tabs[tab], tab == 0 ? std::move(active) : std::move(inactive));
    if (tab == 0)
        m_tabs[1] = std::move(inactive);
    else
        m_tabs[0] = std::move(active);
    const QList<Coupon> &now = m_tabs[tab];
    // Cards in view keep their place; only where an index now holds another coupon is the
    // card bound again.
    rowsChanged(int(now.size()), [&](int index) { return index < previous.size() && previous.at(index) == now.at(index); });
}

void CouponCardsView::appendToTabs(const QList<Coupon> &active, const QList<Coupon> &inactive)
{
    m_tabs[0].append(active);
    m_tabs[1].append(inactive);
    // Counted after both appends, so this is the new total of the current tab.
    rowsAppended(rowCount(currentTab()));
}

void CouponCardsView::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QWidget *CouponCardsView::makeCard(QWidget *parent)
{
    return new CouponCard(parent);
}

void CouponCardsView::bindCard(QWidget *card, int index)
{
    const Coupon &coupon = m_tabs[currentTab()].at(index);
    // Without a clock an invalid time is passed, which the card takes as the current time.
    static_cast<CouponCard *>(card)->setCoupon(coupon, m_actionsFor ? m_actionsFor(coupon) : CouponCardActions{},
                                               m_clock ? m_clock() : QDateTime());
}

int CouponCardsView::columnsFor(int width, int windowWidth) const
{
    return couponGridColumns(width, windowWidth);
}

double CouponCardsView::tileRatio(int windowWidth) const
{
    return couponTileRatio(windowWidth);
}

} // namespace zv

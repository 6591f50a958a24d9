#include "feature/promotion/presentation/widgets/coupon_cards_view.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

CouponCardsView::CouponCardsView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("couponCardsView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    m_empty = plainLabel(viewport());
    applyTexts(m_empty, [this] { m_empty->setText(t("promotion.coupon.empty")); });
    m_empty->setObjectName(QStringLiteral("couponEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    m_empty->hide();
    // The tallest card (one with a minimum order) sets the list's row height and the floor of
    // a grid tile, so that no card is cut.
    Coupon probe;
    probe.name = QStringLiteral("Probe");
    probe.code = QStringLiteral("PROBE");
    probe.minOrderTotal = 1;
    probe.usageLimit = 1;
    CouponCard sizing;
    sizing.setCoupon(probe, {});
    m_cardFloor = sizing.sizeHint().height();
}

void CouponCardsView::setActionsFor(ActionsFor actionsFor)
{
    m_actionsFor = std::move(actionsFor);
    rebind();
}

void CouponCardsView::rebind()
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
        bind(it.value(), it.key());
}

void CouponCardsView::setTabs(QList<Coupon> active, QList<Coupon> inactive)
{
    const QList<Coupon> previous = std::exchange(m_tabs[m_tab], m_tab == 0 ? std::move(active) : std::move(inactive));
    if (m_tab == 0)
        m_tabs[1] = std::move(inactive);
    else
        m_tabs[0] = std::move(active);
    const QList<Coupon> &now = m_tabs[m_tab];
    // Cards in view keep their place; only where an index now holds another coupon is the
    // card bound again.
    for (auto it = m_active.begin(); it != m_active.end();) {
        const int index = it.key();
        if (index >= now.size()) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_active.erase(it);
            continue;
        }
        if (index >= previous.size() || !(previous.at(index) == now.at(index)))
            bind(it.value(), index);
        ++it;
    }
    relayout();
}

void CouponCardsView::appendToTabs(const QList<Coupon> &active, const QList<Coupon> &inactive)
{
    m_tabs[0].append(active);
    m_tabs[1].append(inactive);
    relayout();
}

void CouponCardsView::setCurrentTab(int tab)
{
    tab = std::clamp(tab, 0, 1);
    if (tab == m_tab)
        return;
    m_offsets[m_tab] = verticalScrollBar()->value();
    recycleAll();
    m_tab = tab;
    relayout();
    verticalScrollBar()->setValue(m_offsets[m_tab]);
    updateVisible();
}

void CouponCardsView::setScrollReserve(int reserve)
{
    if (reserve == m_reserve)
        return;
    m_reserve = reserve;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, std::max(m_contentHeight, viewport()->height() + m_reserve) - viewport()->height()));
}

QList<CouponCard *> CouponCardsView::cards() const
{
    QList<int> indices = m_active.keys();
    std::sort(indices.begin(), indices.end());
    QList<CouponCard *> out;
    for (int index : indices)
        out.append(m_active.value(index));
    return out;
}

void CouponCardsView::recycleAll()
{
    for (CouponCard *card : std::as_const(m_active)) {
        card->hide();
        m_spare.append(card);
    }
    m_active.clear();
}

void CouponCardsView::bind(CouponCard *card, int index)
{
    const Coupon &coupon = m_tabs[m_tab].at(index);
    card->setCoupon(coupon, m_actionsFor ? m_actionsFor(coupon) : CouponCardActions{});
}

void CouponCardsView::relayout()
{
    const QList<Coupon> &coupons = m_tabs[m_tab];
    const int width = viewport()->width();
    const int windowWidth = window()->width();
    m_columns = couponGridColumns(width, windowWidth);
    m_rects.clear();
    m_rects.reserve(coupons.size());
    if (m_columns > 1) {
        const int tileWidth = std::max(1, (width - spacing * (m_columns + 1)) / m_columns);
        const int tileHeight = std::max(m_cardFloor, int(std::floor(tileWidth / couponTileRatio(windowWidth))));
        for (qsizetype i = 0; i < coupons.size(); ++i) {
            const int row = int(i / m_columns), column = int(i % m_columns);
            m_rects.append(QRect(spacing + column * (tileWidth + spacing), spacing + row * (tileHeight + spacing), tileWidth,
                                 tileHeight));
        }
        const int rows = int((coupons.size() + m_columns - 1) / m_columns);
        m_contentHeight = spacing + rows * (tileHeight + spacing);
    } else {
        int y = 6;
        for (qsizetype i = 0; i < coupons.size(); ++i) {
            m_rects.append(QRect(12, y, std::max(1, width - 24), m_cardFloor));
            y += m_cardFloor + 12;
        }
        m_contentHeight = y;
    }
    m_empty->setVisible(coupons.isEmpty());
    m_empty->setGeometry(viewport()->rect().adjusted(16, 0, -16, -m_reserve));
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Always scrollable by the reserve, so a pull can refresh a short list.
    bar->setRange(0, std::max(0, std::max(m_contentHeight, viewport()->height() + m_reserve) - viewport()->height()));
    updateVisible();
}

void CouponCardsView::updateVisible()
{
    const int top = verticalScrollBar()->value();
    const int extra = viewport()->height() / 2;
    const QRect visible(0, top - extra, viewport()->width(), viewport()->height() + 2 * extra);
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() >= m_rects.size() || !m_rects.at(it.key()).intersects(visible)) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    // Rows are laid out top to bottom, so the first row in view is found by halving.
    auto first = std::lower_bound(m_rects.begin(), m_rects.end(), visible.top(),
                                  [](const QRect &r, int y) { return r.bottom() < y; });
    for (auto it = first; it != m_rects.end() && it->top() <= visible.bottom(); ++it) {
        const int i = int(it - m_rects.begin());
        CouponCard *card = m_active.value(i);
        if (!card) {
            card = m_spare.isEmpty() ? new CouponCard(viewport()) : m_spare.takeLast();
            m_active.insert(i, card);
            bind(card, i);
        }
        card->setGeometry(it->translated(0, -top));
        card->show();
    }
}

void CouponCardsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CouponCardsView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void CouponCardsView::scrollContentsBy(int, int)
{
    updateVisible();
}

} // namespace zv

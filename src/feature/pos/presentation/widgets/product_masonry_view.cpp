#include "feature/pos/presentation/widgets/product_masonry_view.h"

#include "core/services/translator.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/masonry_layout.h"

#include <QFont>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

ProductMasonryView::ProductMasonryView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("productMasonryView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(40);
}

ProductMasonryView::~ProductMasonryView() = default;

void ProductMasonryView::setProducts(QList<PosProductEntity> products)
{
    m_products = std::move(products);
    m_laidOutWidth = -1;
    // Every card is bound again: the same index may now hold another product.
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        it.value()->hide();
        m_spare.append(it.value());
    }
    m_active.clear();
    relayout();
}

void ProductMasonryView::setCartCounts(QHash<QString, qint64> counts)
{
    if (counts == m_counts)
        return;
    m_counts = std::move(counts);
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
        bind(it.value(), it.key());
}

QList<PosProductCard *> ProductMasonryView::cards() const
{
    QList<int> indices = m_active.keys();
    std::sort(indices.begin(), indices.end());
    QList<PosProductCard *> out;
    for (int index : indices)
        out.append(m_active.value(index));
    return out;
}

PosProductCard *ProductMasonryView::cardFor(const QString &productId) const
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
        if (it.value()->product().id == productId)
            return it.value();
    return nullptr;
}

void ProductMasonryView::relayout()
{
    const int windowWidth = window()->width();
    const int width = viewport()->width();
    const int columns = ProductGrid::columnsFor(windowWidth, width);
    if (m_products.isEmpty()) {
        if (!m_empty) {
            m_empty = new EmptyView(t("pos.products.empty"), viewport());
            m_empty->setObjectName(QStringLiteral("productGridEmpty"));
        }
        m_empty->setGeometry(viewport()->rect());
        m_empty->show();
        m_rects.clear();
        m_contentHeight = 0;
        m_columns = columns;
        updateScrollRange();
        return;
    }
    if (m_empty)
        m_empty->hide();
    m_columns = columns;
    const int columnWidth = std::max(1, (width - ProductGrid::spacing * (columns + 1)) / columns);
    QVector<int> heights;
    heights.reserve(m_products.size());
    const QFont base = font();
    for (const PosProductEntity &product : std::as_const(m_products))
        heights.append(PosProductCard::heightFor(product, columnWidth, base));
    m_rects = masonryLayout(heights, columns, width, ProductGrid::spacing, &m_contentHeight);
    m_laidOutWidth = width;
    updateScrollRange();
    updateVisible();
}

void ProductMasonryView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
}

void ProductMasonryView::scrollToY(int y)
{
    verticalScrollBar()->setValue(y);
    updateVisible();
}

PosProductCard *ProductMasonryView::takeCard()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    auto *card = new PosProductCard(viewport());
    connect(card, &PosProductCard::longPressed, this, [this, card] {
        if (m_onLongPress)
            m_onLongPress(card->product());
    });
    return card;
}

void ProductMasonryView::bind(PosProductCard *card, int index)
{
    const PosProductEntity &product = m_products.at(index);
    const bool canSell = posProductCanBeSold(product);
    // An out-of-stock card shows no cart count, whatever the cart holds.
    const qint64 count = canSell ? m_counts.value(product.id, 0) : 0;
    std::function<void()> onTap;
    if (canSell)
        onTap = [this, product] {
            if (m_onTap)
                m_onTap(product);
        };
    card->setProduct(product, count, std::move(onTap));
}

void ProductMasonryView::updateVisible()
{
    const int top = verticalScrollBar()->value();
    // Half a screen beyond each edge, so a short scroll finds its cards made.
    const int margin = viewport()->height() / 2;
    const QRect visible(0, top - margin, viewport()->width(), viewport()->height() + 2 * margin);
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() >= m_rects.size() || !m_rects.at(it.key()).intersects(visible)) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect &rect = m_rects.at(i);
        if (!rect.intersects(visible))
            continue;
        PosProductCard *card = m_active.value(i);
        if (!card) {
            card = takeCard();
            m_active.insert(i, card);
            bind(card, i);
        }
        card->setGeometry(rect.translated(0, -top));
        card->show();
    }
}

void ProductMasonryView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_empty)
        m_empty->setGeometry(viewport()->rect());
    relayout();
}

void ProductMasonryView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The column count follows the window, which may have changed while this was hidden.
    if (m_columns != ProductGrid::columnsFor(window()->width(), viewport()->width())
        || m_laidOutWidth != viewport()->width())
        relayout();
}

void ProductMasonryView::scrollContentsBy(int, int)
{
    updateVisible();
}

} // namespace zv

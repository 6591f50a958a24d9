#include "feature/product/presentation/widgets/product_cards_view.h"

#include "feature/product/presentation/widgets/product_card_format.h"
#include "feature/product/presentation/widgets/product_grid_card.h"
#include "feature/product/presentation/widgets/product_list_card.h"
#include "shared/widgets/masonry_layout.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

constexpr int kCardsSpacing = 10;

} // namespace

ProductCardsView::ProductCardsView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("productCardsView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
}

ProductCardsView::~ProductCardsView() = default;

int ProductCardsView::windowWidth() const
{
    return window()->width();
}

void ProductCardsView::setProducts(QList<Product> products, QStringList selectedIds, Mode mode)
{
    if (mode != m_mode) {
        recycleAll();
        m_mode = mode;
        verticalScrollBar()->setValue(0);
    }
    const QList<Product> previous = std::exchange(m_products, std::move(products));
    const QStringList previousSelected = std::exchange(m_selected, std::move(selectedIds));
    // Cards in view keep their place and are bound again where their index now holds another
    // product: hiding and showing them would lay every card out again.
    for (auto it = m_active.begin(); it != m_active.end();) {
        const int index = it.key();
        if (index >= m_products.size()) {
            it.value()->hide();
            (qobject_cast<ProductListCard *>(it.value()) ? m_spareList : m_spareGrid).append(it.value());
            it = m_active.erase(it);
            continue;
        }
        const Product &now = m_products.at(index);
        const bool same = index < previous.size() && previous.at(index) == now
                          && previousSelected.contains(now.id) == m_selected.contains(now.id);
        if (!same)
            bind(it.value(), index);
        ++it;
    }
    relayout();
}

void ProductCardsView::setMessage(QWidget *message)
{
    if (m_message == message)
        return;
    // Hidden at once: the old message may outlive this call until the event loop deletes it.
    if (m_message) {
        m_message->hide();
        m_message->deleteLater();
    }
    m_message = message;
    if (m_message) {
        m_message->setParent(viewport());
        m_message->setGeometry(viewport()->rect());
        m_message->show();
    }
}

void ProductCardsView::recycleAll()
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        it.value()->hide();
        (qobject_cast<ProductListCard *>(it.value()) ? m_spareList : m_spareGrid).append(it.value());
    }
    m_active.clear();
}

QList<ProductListCard *> ProductCardsView::listCards() const
{
    QList<int> indices = m_active.keys();
    std::sort(indices.begin(), indices.end());
    QList<ProductListCard *> out;
    for (int index : indices)
        if (auto *card = qobject_cast<ProductListCard *>(m_active.value(index)))
            out.append(card);
    return out;
}

QList<ProductGridCard *> ProductCardsView::gridCards() const
{
    QList<int> indices = m_active.keys();
    std::sort(indices.begin(), indices.end());
    QList<ProductGridCard *> out;
    for (int index : indices)
        if (auto *card = qobject_cast<ProductGridCard *>(m_active.value(index)))
            out.append(card);
    return out;
}

void ProductCardsView::relayout()
{
    const int width = viewport()->width();
    const int margin = productListSideMargin(windowWidth());
    m_rects.clear();
    if (m_mode == Mode::grid) {
        m_columns = productGridColumnsFor(windowWidth());
        const int columnWidth = std::max(1, (width - 2 * margin - kCardsSpacing * (m_columns - 1)) / m_columns);
        QVector<int> heights;
        heights.reserve(m_products.size());
        for (const Product &product : std::as_const(m_products))
            heights.append(ProductGridCard::heightFor(product, columnWidth));
        // The layout's spacing also pads the edges; the side margin takes the rest.
        const int inner = std::max(1, width - 2 * (margin - kCardsSpacing));
        m_rects = masonryLayout(heights, m_columns, inner, kCardsSpacing, &m_contentHeight);
        for (QRect &rect : m_rects)
            rect.translate(margin - kCardsSpacing, 0);
    } else {
        m_columns = 1;
        int y = kCardsSpacing;
        for (qsizetype i = 0; i < m_products.size(); ++i) {
            m_rects.append(QRect(margin, y, std::max(1, width - 2 * margin), ProductListCard::rowHeight));
            y += ProductListCard::rowHeight + kCardsSpacing;
        }
        m_contentHeight = y;
    }
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    updateVisible();
}

QWidget *ProductCardsView::takeCard()
{
    QList<QWidget *> &spare = m_mode == Mode::grid ? m_spareGrid : m_spareList;
    if (!spare.isEmpty())
        return spare.takeLast();
    if (m_mode == Mode::grid) {
        auto *card = new ProductGridCard(viewport());
        connect(card, &ProductGridCard::tapped, this, [this, card] {
            if (m_onOpen)
                m_onOpen(card->product());
        });
        connect(card, &ProductGridCard::labelRequested, this, [this, card] {
            if (m_onLabel)
                m_onLabel(card->product());
        });
        return card;
    }
    auto *card = new ProductListCard(viewport());
    connect(card, &ProductListCard::tapped, this, [this, card] {
        if (m_onOpen)
            m_onOpen(card->product());
    });
    connect(card, &ProductListCard::labelRequested, this, [this, card] {
        if (m_onLabel)
            m_onLabel(card->product());
    });
    return card;
}

void ProductCardsView::bind(QWidget *card, int index)
{
    const Product &product = m_products.at(index);
    if (auto *row = qobject_cast<ProductListCard *>(card))
        row->setProduct(product, m_selected.contains(product.id));
    else if (auto *tile = qobject_cast<ProductGridCard *>(card))
        tile->setProduct(product);
}

void ProductCardsView::updateVisible()
{
    const int top = verticalScrollBar()->value();
    // Half a screen beyond each edge, so a short scroll finds its cards made.
    const int extra = viewport()->height() / 2;
    const QRect visible(0, top - extra, viewport()->width(), viewport()->height() + 2 * extra);
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() >= m_rects.size() || !m_rects.at(it.key()).intersects(visible)) {
            it.value()->hide();
            (qobject_cast<ProductListCard *>(it.value()) ? m_spareList : m_spareGrid).append(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect &rect = m_rects.at(i);
        if (!rect.intersects(visible))
            continue;
        QWidget *card = m_active.value(i);
        if (!card) {
            card = takeCard();
            m_active.insert(i, card);
            bind(card, i);
        }
        card->setGeometry(rect.translated(0, -top));
        card->show();
    }
}

void ProductCardsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_message)
        m_message->setGeometry(viewport()->rect());
    relayout();
}

void ProductCardsView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void ProductCardsView::scrollContentsBy(int, int)
{
    updateVisible();
}

} // namespace zv

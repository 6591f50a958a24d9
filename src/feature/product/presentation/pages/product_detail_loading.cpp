/*
 * Builds the placeholder shown while a product loads: a header block with a working back button
 * over it, a row of four tiles and three taller blocks below. One ticking object, owned by the
 * view, turns the given clock into a sweep position; when that moves, it repaints the registered
 * blocks, and each takes its gradient from the same value. The view is returned without a parent,
 * so the caller has to place it, and deleting it takes the ticker and the blocks along.
 */
#include "feature/product/presentation/pages/product_detail_loading.h"

#include "core/routing/back_navigation.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_detail_widgets.h"
#include "feature/product/presentation/pages/product_detail_page.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace zv {

namespace pd = product_detail;

namespace {

// One light band that every block of the loading view draws in step; it moves with the
// clock it is given, read every frame while the view is shown.
class DetailShimmer final : public QObject {
public:
    // The clock is called right here for the start time, so it must not be empty, and m_clock has
    // to stay declared before m_start.
    DetailShimmer(std::function<qint64()> clock, QObject *parent)
        : QObject(parent), m_clock(std::move(clock)), m_start(m_clock()), m_ticker(new QTimer(this))
    {
        m_ticker->setInterval(16);
        connect(m_ticker, &QTimer::timeout, this, [this] { tick(); });
        m_ticker->start();
    }
    double sweep() const { return m_sweep; }
    void add(QWidget *block)
    {
        block->setProperty("sweep", m_sweep);
        m_blocks.append(block);
    }

private:
    void tick()
    {
        const double next = pd::shimmerSweep(m_clock() - m_start);
        // A clock that stands still, or a sweep at rest between two positions, costs no repaint.
        if (next == m_sweep)
            return;
        m_sweep = next;
        // Blocks are held weakly: one that has been deleted reads as null and is skipped.
        for (const QPointer<QWidget> &block : std::as_const(m_blocks))
            if (block) {
                block->setProperty("sweep", m_sweep);
                block->update();
            }
    }

    std::function<qint64()> m_clock;
    qint64 m_start;
    QTimer *m_ticker;
    double m_sweep = -1.0;
    QList<QPointer<QWidget>> m_blocks;
};

class DetailShimmerBlock final : public QWidget {
public:
    DetailShimmerBlock(DetailShimmer *shimmer, int height, int radius, QWidget *parent)
        : QWidget(parent), m_shimmer(shimmer), m_radius(radius)
    {
        setObjectName(QStringLiteral("productDetailShimmer"));
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        shimmer->add(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor base = AppTheme::current().scheme().surfaceContainerHighest;
        QColor faint = base;
        faint.setAlphaF(base.alphaF() * 0.45);
        // Without its shimmer a block falls back to -1.0, the position the sweep also starts from.
        const std::array<double, 3> stops = pd::shimmerStops(m_shimmer ? m_shimmer->sweep() : -1.0);
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(stops[0], base);
        band.setColorAt(stops[1], faint);
        band.setColorAt(stops[2], base);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    QPointer<DetailShimmer> m_shimmer;
    int m_radius;
};

} // namespace

namespace product_detail {

QWidget *detailLoadingView(std::function<qint64()> clock, QWidget *owner)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("productDetailLoading"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    auto *shimmer = new DetailShimmer(std::move(clock), view);
    auto *bar = new QWidget(view);
    bar->setFixedHeight(ProductDetailPage::expandedHeaderHeight);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new DetailShimmerBlock(shimmer, ProductDetailPage::expandedHeaderHeight, 0, bar));
    QToolButton *back = detailRoundButton(QStringLiteral("←"), QStringLiteral("productDetailBack"));
    // The button is in no layout: it is placed by hand and, added to the bar after the block, lies
    // on top of it.
    back->setParent(bar);
    back->move(12, 12);
    bindEscapeToBack(back);
    QObject::connect(back, &QToolButton::clicked, owner, [owner] { goBack(owner); });
    col->addWidget(bar);
    // The margin comes from the owner's window because the new view has no width of its own yet.
    const int side = detailSideMargin(owner->window()->width());
    auto *blocks = new QVBoxLayout;
    blocks->setContentsMargins(side, 12, side, 12);
    blocks->setSpacing(12);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (int i = 0; i < 4; ++i)
        tiles->addWidget(new DetailShimmerBlock(shimmer, 72, 10, view));
    blocks->addLayout(tiles);
    for (int i = 0; i < 3; ++i)
        blocks->addWidget(new DetailShimmerBlock(shimmer, 120, 12, view));
    col->addLayout(blocks);
    col->addStretch(1);
    return view;
}

} // namespace product_detail
} // namespace zv

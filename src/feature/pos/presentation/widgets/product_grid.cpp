/*
 * Wraps a product view in a widget that passes products, cart counts and taps on to it, and adds
 * stock-in and pull-to-refresh. A long press on a card leads to stockIn(), which opens a dialog
 * around a form made by a factory shared by all grids; a recorded entry comes back through
 * callbacks to the grid's owner. The factory has to be set before a dialog opens, and setRefresh()
 * has to come before setHasMore() for the latter to have an effect.
 */
#include "feature/pos/presentation/widgets/product_grid.h"

#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_masonry_view.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Returned by reference so that setStockInFormFactory() can assign it and the dialog can read the
// same object.
StockInFormFactory &formFactory()
{
    // Set at start-up; the stock forms live in a feature the selling screen does not link.
    static StockInFormFactory factory;
    return factory;
}

// The stock-in dialog's frame: header with the product, then the stock-in form.
class StockInDialogShell final : public QDialog {
public:
    StockInDialogShell(const PosProductEntity &product, std::function<void()> onRecorded, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("stockInDialog"));
        setWindowTitle(QStringLiteral("Stock In"));
        setModal(true);
        // The dialog deletes itself once closed, so anything that outlives it must hold it through
        // a QPointer.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *icon = plainLabel(QStringLiteral("\U0001F4E5"), this);
        auto *title = plainLabel(QStringLiteral("Stock In"), this);
        title->setObjectName(QStringLiteral("stockInTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPixelSize(16);
        title->setFont(bold);
        auto *name = plainLabel(this);
        name->setObjectName(QStringLiteral("stockInProductName"));
        name->setText(name->fontMetrics().elidedText(product.name, Qt::ElideRight, 460));
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("stockInClose"));
        close->setText(QStringLiteral("\u2715"));
        close->setAutoRaise(true);
        // Closing this way ends in finished() like a recorded entry does, but leaves the recorded
        // flag false.
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        titles->addWidget(title);
        titles->addWidget(name);
        auto *header = new QHBoxLayout;
        header->addWidget(icon);
        header->addLayout(titles, 1);
        header->addWidget(close);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        const StockInFormFactory &factory = formFactory();
        // Without a factory the dialog opens with an empty body. The scroll area owns whichever
        // widget it is given.
        scroll->setWidget(factory ? factory(product.id, std::move(onRecorded), scroll) : new QWidget(scroll));
        auto *column = new QVBoxLayout(this);
        column->addLayout(header);
        column->addWidget(divider);
        column->addWidget(scroll, 1);
        setStyleSheet(QStringLiteral("#stockInDialog { border-radius: 16px; }"));
        if (parent) {
            const QSize window = parent->window()->size();
            // Leaves 40 px of the window's width and 80 px of its height free, within 200 to 600
            // by 200 to 520. A 1024x700 window gives 600x520, a 400x500 one 360x420, and a 220x250
            // one stops at 200x200.
            resize(std::min(600, std::max(200, window.width() - 40)), std::max(200, std::min(520, window.height() - 80)));
        } else {
            resize(600, 520);
        }
    }
};

} // namespace

ProductGrid::ProductGrid(QWidget *parent) : QWidget(parent), m_view(new ProductMasonryView(this))
{
    setObjectName(QStringLiteral("productGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    m_view->setOnLongPress([this](const PosProductEntity &product) { stockIn(product); });
}

ProductGrid::~ProductGrid() = default;

// The limits are inclusive: 950 gives four columns, 949 three, 600 three and 599 two.
int ProductGrid::columnsFor(int windowWidth)
{
    if (windowWidth >= 950)
        return 4;
    if (windowWidth >= 600)
        return 3;
    return 2;
}

int ProductGrid::columnsFor(int windowWidth, int gridWidth)
{
    // n cards need n + 1 gaps, counting both outer edges, so one gap is taken off before dividing
    // by card plus gap. With a gap of 10 and a minimum of 150, say, a width of 500 gives 490 / 160
    // = 3.
    const int fitting = (gridWidth - spacing) / (minCardWidth + spacing);
    // The window's class is the upper limit, and at least one column remains even when the grid
    // has no width yet.
    return std::clamp(fitting, 1, columnsFor(windowWidth));
}

void ProductGrid::setStockInFormFactory(StockInFormFactory factory)
{
    formFactory() = std::move(factory);
}

void ProductGrid::setProducts(QList<PosProductEntity> products)
{
    m_view->setProducts(std::move(products));
}

void ProductGrid::setCartCounts(QHash<QString, qint64> counts)
{
    m_view->setCartCounts(std::move(counts));
}

void ProductGrid::setOnTap(std::function<void(const PosProductEntity &)> onTap)
{
    m_view->setOnTap(std::move(onTap));
}

void ProductGrid::setOnStockRecorded(std::function<void()> onStockRecorded)
{
    m_onStockRecorded = std::move(onStockRecorded);
}

// Works once: a null controller is ignored, and so is a second call together with its callbacks.
void ProductGrid::setRefresh(std::shared_ptr<EasyRefreshController> controller, std::function<void()> onRefresh,
                             std::function<void()> onLoadMore)
{
    if (!controller || m_refresher)
        return;
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The view leaves the column first because the refresher, which wraps it, takes its place
    // there.
    column->removeWidget(m_view);
    m_refresher = new EasyRefresher(std::move(controller), m_view, this);
    m_refresher->setObjectName(QStringLiteral("productGridRefresher"));
    RefreshConfig config;
    config.enableRefresh = true;
    // Loading more is offered from the start exactly when there is a callback for it; setHasMore()
    // changes that later.
    config.hasMore = bool(onLoadMore);
    config.headerExtent = 72;
    config.triggerDistance = 68;
    config.loadMoreThreshold = 160;
    m_refresher->setConfig(config);
    m_refresher->setOnRefresh(std::move(onRefresh));
    if (onLoadMore)
        m_refresher->setOnLoadMore(std::move(onLoadMore));
    column->addWidget(m_refresher);
}

void ProductGrid::setHasMore(bool hasMore)
{
    if (m_refresher)
        m_refresher->setHasMore(hasMore);
}

int ProductGrid::columnCount() const
{
    return m_view->columnCount();
}

const QList<PosProductEntity> &ProductGrid::products() const
{
    return m_view->products();
}

QList<PosProductCard *> ProductGrid::cards() const
{
    return m_view->cards();
}

PosProductCard *ProductGrid::cardFor(const QString &productId) const
{
    return m_view->cardFor(productId);
}

// Returns as soon as the dialog is open; the outcome arrives in `done`, with true only if the form
// reported a recording.
void ProductGrid::showStockInDialog(QWidget *context, const PosProductEntity &product,
                                    std::function<void(bool recorded)> done)
{
    // Shared by the two callbacks, because the form's callback has to exist before the dialog
    // whose pointer it needs.
    struct Flow {
        bool recorded = false;
        QPointer<QDialog> dialog;
    };
    auto flow = std::make_shared<Flow>();
    QPointer<QWidget> guard(context);
    auto onRecorded = [flow, guard] {
        // Must be set before accept(), which emits finished() straight away and so runs `done`
        // with this value.
        flow->recorded = true;
        if (flow->dialog)
            flow->dialog->accept();
        // `done` has already run by now and the context may be gone, hence the check before the
        // message.
        if (guard)
            AppMessage::success(guard, QStringLiteral("Stock recorded"));
    };
    auto *dialog = new StockInDialogShell(product, onRecorded, context ? context->window() : nullptr);
    flow->dialog = dialog;
    // Reads the flag instead of the dialog's result code, so every way of closing is judged by
    // whether something was recorded.
    connect(dialog, &QDialog::finished, dialog, [flow, done = std::move(done)](int) {
        if (done)
            done(flow->recorded);
    });
    dialog->open();
}

void ProductGrid::stockIn(const PosProductEntity &product)
{
    // The dialog belongs to the window, not the grid, and may outlast it; the guarded pointer then
    // drops the notice.
    QPointer<ProductGrid> self(this);
    showStockInDialog(this, product, [self](bool recorded) {
        if (recorded && self && self->m_onStockRecorded)
            self->m_onStockRecorded();
    });
}

} // namespace zv

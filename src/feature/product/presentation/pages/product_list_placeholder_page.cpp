/*
 * Shows a store's products as one text row each and keeps that list in step with a
 * ProductListBloc. User actions go to the bloc as events, and its state changes come back through
 * render, which rebuilds the label and the rows. Opening a row runs a detached coroutine that
 * waits for the product's page to close and may then ask for a refresh.
 */
#include "feature/product/presentation/pages/product_list_placeholder_page.h"

#include "core/routing/navigator.h"
#include "core/utils/async.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kProductRowIdRole = Qt::UserRole + 1;

QString productPlaceholderRowText(const Product &product)
{
    // The price keeps two decimals, so 12.5 reads as $12.50.
    return product.name + QStringLiteral("  ·  $") + QString::number(product.sellingPrice, 'f', 2)
           + QStringLiteral("  ·  ") + identifierOf(product.status);
}

} // namespace

ProductListPlaceholderPage::ProductListPlaceholderPage(std::shared_ptr<ProductRepository> repository,
                                                       Navigator *navigator, DetailOpener openDetail, QWidget *parent)
    : QWidget(parent), m_bloc(std::make_unique<ProductListBloc>(std::move(repository))), m_navigator(navigator),
      m_openDetail(std::move(openDetail))
{
    setObjectName(QStringLiteral("productListPlaceholderPage"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("productListPlaceholderStatus"));
    m_refresh = new QPushButton(QStringLiteral("↻"), this);
    m_refresh->setObjectName(QStringLiteral("productListPlaceholderRefresh"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("productListPlaceholderList"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(m_refresh);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    connect(m_bloc.get(), &StateHolder::stateChanged, this, &ProductListPlaceholderPage::render);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_bloc->add(ProductListRefresh{}); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openRow(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { openRow(m_list->row(item)); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Starts four steps before the end: with a maximum of 200, loading begins at 196.
        if (value >= m_list->verticalScrollBar()->maximum() - 4)
            m_bloc->add(ProductListLoadMore{});
    });
    // Added after the connections, so that state changes from the first load reach render.
    m_bloc->add(ProductListLoad{});
    render();
}

ProductListPlaceholderPage::~ProductListPlaceholderPage()
{
    // Closed while the label and list that render writes to still exist; the QWidget base deletes
    // them later.
    m_bloc->close();
}

void ProductListPlaceholderPage::render()
{
    const ProductListState &state = m_bloc->state();
    switch (state.status) {
    case ProductListStatus::initial:
    case ProductListStatus::loading:
        m_status->setText(QStringLiteral("…"));
        break;
    case ProductListStatus::failure:
        m_status->setText(state.errorMessage.value_or(QString()));
        break;
    default:
        // Counts the rows loaded so far, not the store's total.
        m_status->setText(QString::number(state.products.size()));
        break;
    }
    // Rebuilt whole and in state order, so row i stays products[i], which openRow relies on.
    m_list->clear();
    for (const Product &product : state.products) {
        auto *item = new QListWidgetItem(productPlaceholderRowText(product), m_list);
        item->setData(kProductRowIdRole, product.id);
    }
    // A short first page leaves no scrolling to reach the end: ask for more at once.
    if (state.status == ProductListStatus::success && !state.hasReachedMax && !state.products.isEmpty()
        && m_list->verticalScrollBar()->maximum() == 0 && isVisible())
        m_bloc->add(ProductListLoadMore{});
}

// Without an opener, the constructor's default, rows do nothing; the range check also covers the
// -1 that row() gives for an unknown item.
void ProductListPlaceholderPage::openRow(int row)
{
    if (!m_openDetail || row < 0 || row >= m_bloc->state().products.size())
        return;
    detach(openProduct(this, m_navigator, m_openDetail, m_bloc->state().products.at(row).id),
           QStringLiteral("ProductListPlaceholderPage"));
}

// Static, with its arguments held by value, because the page may be destroyed during the wait: the
// coroutine keeps its own opener and id, and self turns null.
QCoro::Task<> ProductListPlaceholderPage::openProduct(QPointer<ProductListPlaceholderPage> self, Navigator *navigator,
                                                      DetailOpener opener, QString productId)
{
    const QVariant result = co_await opener(navigator, productId);
    // The type check comes first because QVariant would also convert the number 1 to true; only a
    // real bool reloads.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        self->m_bloc->add(ProductListRefresh{});
}

} // namespace zv

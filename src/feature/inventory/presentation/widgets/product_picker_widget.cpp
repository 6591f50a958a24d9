/*
 * Shows one product choice as a card and swaps that card whenever the state behind it changes. A
 * product arrives either by id through fetchById() and the fetch() coroutine, or as a pick from
 * the search sheet. Both paths store it in m_selected, redraw, and then tell onSelected. The
 * builders read m_loading, m_failure, m_selected and the optional inventory row, so a method has
 * to update those fields before it calls render(). Loads go through m_fetches, which lets a pick
 * cancel a load that is still pending.
 */
#include "feature/inventory/presentation/widgets/product_picker_widget.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "feature/inventory/presentation/widgets/product_search_sheet.h"
#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace zv {

namespace {

// A card frame that runs an action when clicked (when given one).
class ProductPickerCardFrame final : public QFrame {
public:
    // The parameter has been moved from by the time the body runs, so the test has to look at
    // m_onTap. An empty function leaves the normal cursor and makes the frame inert.
    ProductPickerCardFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the card does not count, so a user can press, drag away and let go
        // without triggering the action.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The card's primary edge with a thinner strip on top; set once the card has its name.
void productPickerFrameStyle(QFrame *card)
{
    // The object name in the selector keeps the border on the card alone. QLabel derives from
    // QFrame, so a plain QFrame rule would draw the same border round every label inside. The
    // border-top part must follow the general border, which would otherwise reset it to 1px.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-top: 3px solid %2; border-radius: 12px; }")
                            .arg(card->objectName(), AppTheme::current().scheme().primary.name()));
}

// The name is optional: option chips go without one, while the fixed chips pass a name by which
// they can be found.
QLabel *productPickerChip(const QString &text, const QColor &color, QWidget *parent, const QString &name = {})
{
    auto *chip = plainLabel(text, parent);
    chip->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // Keeps the colour as a dynamic property too, so it can be read back without parsing the
    // stylesheet.
    chip->setProperty("chipColor", color.name());
    if (!name.isEmpty())
        chip->setObjectName(name);
    return chip;
}

QLabel *productPickerName(const QString &text, QWidget *parent)
{
    auto *name = plainLabel(text, parent);
    name->setObjectName(QStringLiteral("pickerProductName"));
    name->setWordWrap(true);
    // Caps the label at two wrapped lines plus 2 pixels of slack. With a line spacing of 16 that
    // is 34 pixels, so a long name cannot stretch the card.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    return name;
}

// Both branches return a fixed 64 by 64 widget, so the text beside it starts at the same place
// whether or not there is a picture.
QWidget *productPickerImage(const QString &url, QWidget *parent)
{
    if (url.isEmpty()) {
        auto *none = new NoImage(64, 24, parent);
        none->setFixedSize(64, 64);
        return none;
    }
    auto *image = new AppNetworkImage(url, 64, 64, ImageFit::cover, nullptr, nullptr, parent);
    image->setFixedSize(64, 64);
    return image;
}

void productPickerAddOptions(QVBoxLayout *texts, const std::optional<QMap<QString, QString>> &options, QWidget *parent)
{
    // Leaves before the row is created, so absent or empty options add no blank line to the card.
    if (!options || options->isEmpty())
        return;
    auto *row = new QHBoxLayout;
    // QMap iterates in key order, so the chips come out sorted by option name: "Color: Red" stands
    // before "Size: M", whatever order they were inserted in.
    for (auto it = options->cbegin(); it != options->cend(); ++it)
        row->addWidget(productPickerChip(it.key() + QStringLiteral(": ") + it.value(),
                                         AppTheme::current().scheme().onSurfaceVariant, parent));
    row->addStretch(1);
    texts->addLayout(row);
}

} // namespace

// The cut comes after the sum, so fractions from several stock rows can add up to a unit: 1.6 and
// 1.6 give 3, not 2. A product without inventories counts as 0.
int productPickerStockUnits(const Product &product)
{
    double sum = 0;
    if (product.inventories)
        for (const InventoryEmbed &inventory : *product.inventories)
            sum += inventory.quantity;
    return static_cast<int>(std::trunc(sum));
}

ProductPickerWidget::ProductPickerWidget(std::shared_ptr<ProductRepository> repository, Options options,
                                         QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("productPicker"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    // Exactly one branch draws the first card. fetchById() renders the loading state itself, so
    // render() is needed here only when there is no id to load.
    if (m_options.productId && !m_options.productId->isEmpty())
        fetchById(*m_options.productId);
    else
        render();
}

ProductPickerWidget::~ProductPickerWidget()
{
    // The QPointer turns null once the sheet is destroyed, so only a sheet that still exists is
    // scheduled for deletion. Should it still report a pick before that happens, the callback in
    // openSearchSheet() finds the picker gone and returns.
    if (m_sheet)
        m_sheet->deleteLater();
}

void ProductPickerWidget::setProductId(const std::optional<QString> &productId)
{
    // The comparison is with the last id given by the options or by this method, not with the
    // product on show. A pick from the sheet leaves that stored id unchanged.
    if (!productId || productId->isEmpty() || productId == m_options.productId)
        return;
    m_options.productId = productId;
    fetchById(*productId);
}

void ProductPickerWidget::retry()
{
    // Does nothing when no id was ever requested, or after clearSelection() has forgotten it.
    if (m_lastRequestedId)
        fetchById(*m_lastRequestedId);
}

void ProductPickerWidget::fetchById(const QString &id)
{
    m_lastRequestedId = id;
    // The loading state is set and drawn before the coroutine starts, so its outcome cannot be
    // overwritten by this setup. Any earlier product stays in m_selected during the load, but
    // render() does not show it.
    m_loading = true;
    m_failure.reset();
    render();
    (void)fetch(id);
}

// The id is taken by value because the coroutine can outlive the caller's string while it is
// suspended.
Job<> ProductPickerWidget::fetch(QString id)
{
    ProductDetailQuery query;
    query.id = id;
    try {
        Product product = co_await m_fetches.start(m_repository->getProductById(std::move(query)));
        // State and card are updated before the callback, so a listener that asks
        // selectedProduct() or isLoading() sees the finished load. The callback receives the local
        // copy, which stays valid even if the listener clears the selection.
        m_selected = product;
        m_loading = false;
        render();
        if (m_options.onSelected)
            m_options.onSelected(product);
    } catch (const std::exception &error) {
        // A failed load keeps m_selected as it was and does not call onSelected. The error takes
        // precedence in render() until a new load, a pick or a clear removes it.
        m_loading = false;
        m_failure = errorMessage(error);
        render();
    }
}

void ProductPickerWidget::openSearchSheet()
{
    // A locked picker never opens the sheet. The second test stops another sheet from being
    // stacked on one that still exists.
    if (m_options.locked || m_sheet)
        return;
    QPointer<ProductPickerWidget> self(this);
    m_sheet = new ProductSearchSheet(
        m_repository,
        [self](const Product &product) {
            if (!self)
                return;
            // Drops a load still under way, which could otherwise finish later and replace the
            // user's pick. The dropped load no longer resets m_loading, so that is done by hand on
            // the next line.
            self->m_fetches.drop();
            self->m_loading = false;
            self->m_selected = product;
            self->m_failure.reset();
            self->render();
            if (self->m_options.onSelected)
                self->m_options.onSelected(product);
        },
        this);
    m_sheet->open();
}

void ProductPickerWidget::clearSelection()
{
    m_selected.reset();
    m_failure.reset();
    // Without an id, a later retry() has nothing to reload and cannot bring the cleared product
    // back.
    m_lastRequestedId.reset();
    render();
    if (m_options.onSelected)
        m_options.onSelected(std::nullopt);
}

// Rebuilds the column from scratch, in a fixed order of precedence: loading, then failure, then
// the selected product, then the inventory row, then the empty field. For example, a failed load
// with an inventory row present shows the row's card with a slim banner under it, even if an older
// product is still in m_selected.
void ProductPickerWidget::render()
{
    clearLayout(m_column);
    const auto &seed = m_options.inventoryItem;
    if (m_loading) {
        // With an inventory row its known details stay readable during the load, and the card
        // carries a small spinner. The large loading widget is only for when there is nothing to
        // show yet.
        if (seed) {
            m_column->addWidget(buildSeedCard(*seed));
        } else {
            auto *loading = new LoadingWidget(std::nullopt, this);
            loading->setObjectName(QStringLiteral("productPickerLoading"));
            m_column->addWidget(loading, 0, Qt::AlignHCenter);
        }
        return;
    }
    if (!m_failure) {
        if (m_selected)
            m_column->addWidget(buildProductCard(*m_selected));
        else if (seed)
            m_column->addWidget(buildSeedCard(*seed));
        else
            m_column->addWidget(buildSelectField());
        return;
    }
    if (seed) {
        m_column->addWidget(buildSeedCard(*seed));
        m_column->addWidget(buildErrorCard(true));
    } else {
        m_column->addWidget(buildErrorCard(false));
    }
}

QWidget *ProductPickerWidget::buildSelectField()
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *field = new QPushButton(this);
    field->setObjectName(QStringLiteral("selectProductField"));
    field->setFlat(true);
    field->setMinimumHeight(56);
    field->setStyleSheet(QStringLiteral("QPushButton#selectProductField { border: 1px solid %1; border-radius: 8px;"
                                        " text-align: left; }")
                             .arg(s.outline.name()));
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(12, 4, 12, 4);
    auto *texts = new QVBoxLayout;
    auto *caption = plainLabel(QStringLiteral("Product *"), field);
    QFont small = caption->font();
    small = scaledFont(small, 0.85);
    caption->setFont(small);
    auto *hint = plainLabel(QStringLiteral("Search & select a product"), field);
    hint->setObjectName(QStringLiteral("selectProductHint"));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    texts->addWidget(caption);
    texts->addWidget(hint);
    row->addWidget(plainLabel(QStringLiteral("\u2315"), field));
    row->addLayout(texts, 1);
    row->addWidget(plainLabel(QStringLiteral("\u25BE"), field));
    // The labels lie on top of the button and would otherwise be the widgets under the pointer.
    // Making them transparent to the mouse lets the button receive the hover and the click.
    for (QLabel *label : field->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(field, &QPushButton::clicked, this, [this] { openSearchSheet(); });
    return field;
}

QWidget *ProductPickerWidget::buildProductCard(const Product &product)
{
    const ColorScheme &s = AppTheme::current().scheme();
    const bool locked = m_options.locked;
    // When locked, the frame gets an empty function, which switches off both the hand cursor and
    // the tap.
    auto *card = new ProductPickerCardFrame(locked ? std::function<void()>{} : [this] { openSearchSheet(); }, this);
    // The name must be set before the style call, which builds its selector from it.
    card->setObjectName(QStringLiteral("productInfoCard"));
    productPickerFrameStyle(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    QString url;
    // The thumbnail is preferred, and the full image is used only when the thumbnail is missing or
    // empty. If neither has a value, the url stays empty and the placeholder is drawn.
    if (product.thumbnail && !product.thumbnail->isEmpty())
        url = *product.thumbnail;
    else if (product.image && !product.image->isEmpty())
        url = *product.image;
    row->addWidget(productPickerImage(url, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(productPickerName(product.name, card));
    const auto &seed = m_options.inventoryItem;
    // The SKU of the inventory row's variant outranks the product's own, since the row may stand
    // for one particular variant.
    const QString sku = seed && seed->variantSku ? *seed->variantSku : product.sku;
    texts->addWidget(productPickerChip(QStringLiteral("# ") + sku, s.onSurfaceVariant, card,
                                       QStringLiteral("productSkuChip")));
    if (seed)
        productPickerAddOptions(texts, seed->variantOptions, card);
    texts->addWidget(productPickerChip(productSearchPriceText(product.sellingPrice), s.primary, card,
                                       QStringLiteral("productPriceChip")));
    if (product.primaryCategory)
        texts->addWidget(productPickerChip(product.primaryCategory->name, s.onSurfaceVariant, card,
                                           QStringLiteral("productCategoryChip")));
    // The colour follows the truncated figure that is printed, so a total of 0.4 reads "Stock: 0
    // units" in the error colour.
    const int units = productPickerStockUnits(product);
    texts->addWidget(productPickerChip(QStringLiteral("Stock: %1 units").arg(units), units > 0 ? s.tertiary : s.error,
                                       card, QStringLiteral("productStockChip")));
    row->addLayout(texts, 1);
    if (!locked) {
        auto *close = new QToolButton(card);
        close->setObjectName(QStringLiteral("changeProductButton"));
        close->setText(QStringLiteral("\u2715"));
        close->setToolTip(QStringLiteral("Change product"));
        close->setAutoRaise(true);
        // The button handles its own click, so pressing it clears the choice without also
        // triggering the card's tap action.
        connect(close, &QToolButton::clicked, this, [this] { clearSelection(); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return card;
}

// Draws the card from the inventory row alone, so it needs no loaded product. It gets an empty tap
// function and never opens the search sheet, whether or not the picker is locked.
QWidget *ProductPickerWidget::buildSeedCard(const InventoryItem &item)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new ProductPickerCardFrame({}, this);
    card->setObjectName(QStringLiteral("inventorySeedCard"));
    productPickerFrameStyle(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(productPickerImage(item.productThumbnailUrl.value_or(QString()), card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    // The placeholder depends only on the row lacking a name, not on whether a load is running.
    texts->addWidget(productPickerName(item.productName.value_or(QStringLiteral("Loading product\u2026")), card));
    if (item.variantSku)
        texts->addWidget(productPickerChip(QStringLiteral("SKU: ") + *item.variantSku, s.onSurfaceVariant, card,
                                           QStringLiteral("seedSkuChip")));
    texts->addWidget(productPickerChip(QStringLiteral("Stock: %1 units").arg(item.quantity),
                                       item.quantity < 1 ? s.error : s.tertiary, card,
                                       QStringLiteral("seedStockChip")));
    productPickerAddOptions(texts, item.variantOptions, card);
    row->addLayout(texts, 1);
    // The same card also serves when idle and after a failure, so the spinner is added only while
    // a load is pending.
    if (m_loading) {
        auto *spinner = new ArcSpinner(18, 2, 270, 900, card);
        spinner->setObjectName(QStringLiteral("seedCardSpinner"));
        spinner->setColor(s.primary);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    return card;
}

// The slim form is a banner below the inventory row's card, with 4 pixels of vertical margin
// instead of 12, and the full form stands alone. Both print a fixed sentence, so the message held
// in m_failure is not displayed here.
QWidget *ProductPickerWidget::buildErrorCard(bool slim)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = new QFrame(this);
    box->setObjectName(slim ? QStringLiteral("productErrorBanner") : QStringLiteral("productErrorCard"));
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; } QLabel { color: %3; }")
                           .arg(box->objectName(), s.errorContainer.name(), s.onErrorContainer.name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, slim ? 4 : 12, 8, slim ? 4 : 12);
    row->addWidget(plainLabel(slim ? QStringLiteral("\u26A0") : QStringLiteral("\u24D8"), box));
    auto *text = plainLabel(slim ? QStringLiteral("Could not refresh product details")
                                 : QStringLiteral("Failed to load product"),
                            box);
    text->setObjectName(QStringLiteral("productErrorText"));
    row->addWidget(text, 1);
    auto *retryButton = new QPushButton(QStringLiteral("Retry"), box);
    retryButton->setObjectName(QStringLiteral("productRetryButton"));
    connect(retryButton, &QPushButton::clicked, this, [this] { retry(); });
    row->addWidget(retryButton);
    return box;
}

} // namespace zv

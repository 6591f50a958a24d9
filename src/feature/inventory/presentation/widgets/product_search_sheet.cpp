/*
 * Lets the user search the catalogue and hands the tapped product to a callback. Typing restarts a
 * timer, whose timeout calls search(). That marks the sheet as searching, redraws it and starts
 * the runSearch() coroutine, which stores a list or an error and redraws again. renderResults()
 * turns m_searching, m_failure and m_results into widgets, so those fields must be set before it
 * is called. The constructor starts the first search itself, with no text, once the widgets exist.
 */
#include "feature/inventory/presentation/widgets/product_search_sheet.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

QWidget *productSearchImage(const Product &product, int side, QWidget *parent)
{
    QString url;
    // An empty thumbnail string counts as missing, so the full image gets its turn before the
    // placeholder is used.
    if (product.thumbnail && !product.thumbnail->isEmpty())
        url = *product.thumbnail;
    else if (product.image && !product.image->isEmpty())
        url = *product.image;
    if (url.isEmpty()) {
        auto *none = new NoImage(side, 20, parent);
        none->setFixedSize(side, side);
        return none;
    }
    auto *image = new AppNetworkImage(url, side, side, ImageFit::cover, nullptr, nullptr, parent);
    image->setFixedSize(side, side);
    return image;
}

} // namespace

// The price is turned into cents before formatting, so the text is built from a money amount
// rather than from the raw double: 12.5 becomes 1250 cents and then "$12.50".
QString productSearchPriceText(double price)
{
    return fmt::usd(money::centsFromDollars(price));
}

ProductSearchSheet::ProductSearchSheet(std::shared_ptr<ProductRepository> repository,
                                       std::function<void(const Product &)> onPicked, QWidget *anchor)
    : BottomSheet(anchor, true, 720), m_repository(std::move(repository)), m_onPicked(std::move(onPicked))
{
    setObjectName(QStringLiteral("productSearchSheet"));
    setHeights(SheetHeights{0.75, 0.5, 0.95});
    const ColorScheme &s = AppTheme::current().scheme();

    auto *title = plainLabel(QStringLiteral("Select Product"), this);
    title->setObjectName(QStringLiteral("productSearchTitle"));
    QFont titleFont = title->font();
    titleFont = scaledFont(titleFont, 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *fieldRow = new QFrame(this);
    fieldRow->setObjectName(QStringLiteral("productSearchFieldRow"));
    fieldRow->setStyleSheet(QStringLiteral("QFrame#productSearchFieldRow { border: 1px solid %1; border-radius: 12px; }")
                                .arg(s.outline.name()));
    auto *icon = plainLabel(QStringLiteral("\u2315"), fieldRow);
    m_field = new QLineEdit(fieldRow);
    m_field->setObjectName(QStringLiteral("productSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Search by name or SKU..."));
    m_field->setFrame(false);
    m_clear = new QToolButton(fieldRow);
    m_clear->setObjectName(QStringLiteral("productSearchClear"));
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAutoRaise(true);
    // The field starts empty, so there is nothing to clear yet. onSearchChanged() shows the button
    // once text is present.
    m_clear->setVisible(false);
    auto *fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(12, 4, 6, 4);
    fieldLayout->addWidget(icon);
    fieldLayout->addWidget(m_field, 1);
    fieldLayout->addWidget(m_clear);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("productSearchResults"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_resultsHost = new QWidget(scroll);
    // renderResults() casts this widget's layout to QVBoxLayout, so the type chosen here must stay
    // the same.
    auto *resultsColumn = new QVBoxLayout(m_resultsHost);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(0);
    scroll->setWidget(m_resultsHost);

    column()->addWidget(title);
    column()->addWidget(fieldRow);
    column()->addWidget(divider);
    column()->addWidget(scroll, 1);

    m_debounce = new QTimer(this);
    // A single-shot timer fires once per pause, and each start() begins the wait again. Keys at 0,
    // 100 and 200 ms therefore lead to one search at about 500 ms.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(debounceMs);

    // The text is read when the timer fires, so the search uses what the field holds then, not
    // what it held at some earlier key.
    connect(m_debounce, &QTimer::timeout, this, [this] { search(m_field->text()); });
    connect(m_field, &QLineEdit::textChanged, this, [this] { onSearchChanged(); });
    // Clearing the field emits textChanged, so the button hides itself and the unfiltered list
    // returns by the same delayed route as typing.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_field->clear(); });

    m_field->setFocus();
    // This has to come last: the search redraws at once, which needs the results widget and its
    // layout to be in place. The empty text asks for the first page without a filter.
    search(QString());
}

ProductSearchSheet::~ProductSearchSheet() = default;

void ProductSearchSheet::searchNow()
{
    // Stops the pending timer first, or the same text would be searched a second time when it ran
    // out.
    m_debounce->stop();
    search(m_field->text());
}

void ProductSearchSheet::onSearchChanged()
{
    m_clear->setVisible(!m_field->text().isEmpty());
    m_debounce->start();
}

void ProductSearchSheet::search(const QString &text)
{
    // The flags change before the coroutine starts, so the spinner replaces the old tiles and an
    // earlier error disappears. The old list stays in m_results, and results() still returns it,
    // until a search succeeds.
    m_searching = true;
    m_failure.reset();
    renderResults();
    (void)runSearch(text);
}

// The text is taken by value, since the coroutine may still need it after the caller's string has
// gone.
Job<> ProductSearchSheet::runSearch(QString text)
{
    ProductListQuery query;
    query.page = 1;
    query.limit = pageLimit;
    // With no text the filter is left unset instead of being sent as an empty string.
    if (!text.isEmpty())
        query.search = text;
    try {
        m_results = co_await m_searches.start(m_repository->listProducts(std::move(query)));
        m_searching = false;
    } catch (const std::exception &error) {
        // The failure path leaves m_results alone. The earlier list does not show through, because
        // renderResults() tests m_failure before it looks at the list.
        m_searching = false;
        m_failure = errorMessage(error);
    }
    renderResults();
}

// Draws exactly one state, tested in this order: searching, failed, empty, list. The order matters
// because m_results can still hold an earlier list during the first two.
void ProductSearchSheet::renderResults()
{
    auto *column = static_cast<QVBoxLayout *>(m_resultsHost->layout());
    clearLayout(column);
    // Equal stretches above and below the widget share the spare height and so keep it in the
    // middle of the results area.
    auto centred = [&](QWidget *widget) {
        column->addStretch(1);
        column->addWidget(widget, 0, Qt::AlignHCenter);
        column->addStretch(1);
    };
    if (m_searching) {
        auto *spinner = new LoadingWidget(std::nullopt, m_resultsHost);
        spinner->setObjectName(QStringLiteral("productSearchLoading"));
        centred(spinner);
        return;
    }
    if (m_failure) {
        auto *box = new QWidget(m_resultsHost);
        box->setObjectName(QStringLiteral("productSearchError"));
        auto *boxColumn = new QVBoxLayout(box);
        auto *mark = plainLabel(QStringLiteral("\u26A0"), box);
        mark->setAlignment(Qt::AlignCenter);
        auto *text = plainLabel(QStringLiteral("Search failed"), box);
        text->setObjectName(QStringLiteral("productSearchErrorText"));
        text->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(QStringLiteral("Retry"), box);
        retry->setObjectName(QStringLiteral("productSearchRetry"));
        // Retry reads the field again through searchNow(), so it searches for the text as it
        // stands now, which may differ from the text that failed.
        connect(retry, &QPushButton::clicked, this, [this] { searchNow(); });
        boxColumn->addWidget(mark);
        boxColumn->addWidget(text);
        boxColumn->addWidget(retry, 0, Qt::AlignHCenter);
        centred(box);
        return;
    }
    if (m_results.isEmpty()) {
        // The typed text separates an empty catalogue from a filter without matches, and is quoted
        // back in the second case.
        const QString typed = m_field->text();
        auto *empty = plainLabel(typed.isEmpty() ? QStringLiteral("No products found")
                                                 : QStringLiteral("No products match \"%1\"").arg(typed),
                                 m_resultsHost);
        empty->setObjectName(QStringLiteral("productSearchEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        centred(empty);
        return;
    }
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        // Lines go between tiles only, so three results get two lines and a single result gets
        // none.
        if (i > 0) {
            auto *line = new QFrame(m_resultsHost);
            line->setFrameShape(QFrame::HLine);
            column->addWidget(line);
        }
        column->addWidget(buildTile(m_results.at(i)));
    }
    // Takes up the height left over, so a short list sits at the top instead of being spread out.
    column->addStretch(1);
}

QWidget *ProductSearchSheet::buildTile(const Product &product)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *tile = new QPushButton(m_resultsHost);
    tile->setObjectName(QStringLiteral("productSearchTile_") + product.id);
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(68);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(4, 8, 4, 8);
    row->addWidget(productSearchImage(product, 52, tile));
    auto *texts = new QVBoxLayout;
    auto *name = plainLabel(product.name, tile);
    name->setWordWrap(true);
    // Limits the name to two lines plus 2 pixels, which keeps a long name from making its tile
    // much taller than the rest.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *sku = plainLabel(product.sku, tile);
    sku->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    texts->addWidget(name);
    texts->addWidget(sku);
    row->addLayout(texts, 1);
    auto *price = plainLabel(productSearchPriceText(product.sellingPrice), tile);
    price->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;")
                             .arg(s.primary.name(), s.primaryContainer.name()));
    row->addWidget(price);
    // Without this the labels covering the tile would be the widgets under the pointer, and the
    // button might miss its hover and clicks.
    for (QLabel *label : tile->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The click handler needs its own copy, because a later search replaces the list that the
    // reference points into.
    const Product picked = product;
    connect(tile, &QPushButton::clicked, this, [this, picked] {
        // Stops a search still waiting on the timer, so none starts after the choice is made. The
        // callback runs before finish(), while the sheet is still open.
        m_debounce->stop();
        if (m_onPicked)
            m_onPicked(picked);
        finish();
    });
    return tile;
}

} // namespace zv

/*
 * Shows stock movements as a filtered, paged card list, with a detail sheet for the movement
 * tapped. The tab's chips set a type and a date range, from which buildQuery() makes the query the
 * cubit loads; each state the cubit then reports goes through render(), which puts up either a
 * state view or the list. The list passes the state's rows to a model that adds a summary row
 * above and a spinner row below, and one delegate both measures and paints them. Scrolling near
 * the end asks the cubit for more. The text helpers serve the painted rows, the sheet and the
 * chips alike.
 */
#include "feature/inventory/presentation/pages/transaction_history_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/api_date_time.h"
#include "core/utils/job.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/card_list_view.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/network_image_loader.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"
#include "core/utils/display_format.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

QString historyTr(const QString &key, std::initializer_list<TrArg> args = {})
{
    return t(QStringLiteral("inventory_page.") + key, args);
}

// The codes as transactionTypeLook() compares them and as the query carries them. Their order here
// is the order of the type chips in the filter bar.
const QStringList &historyTypes()
{
    static const QStringList types{QStringLiteral("IN"), QStringLiteral("OUT"), QStringLiteral("TRANSFER"),
                                   QStringLiteral("ADJUST")};
    return types;
}

// The list draws the same few icons on every row; rendering their SVG each frame is too slow.
QPixmap historyPixmap(const QString &name, const QColor &color, int size, qreal dpr)
{
    // The key names everything that changes the pixels: icon, colour with its alpha, size and
    // device ratio. Leave one out and a row could get an icon made for another colour or another
    // screen. The prefix keeps these entries apart from others in the cache, which the whole
    // application shares.
    const QString key = QStringLiteral("history/%1/%2/%3/%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    QPixmap pixmap;
    // The cache may drop entries when it is full, so a miss can also happen for an icon drawn
    // before; it is then simply rendered again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = SvgIcon::pixmap(name, color, size, dpr);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// The interface language's own month names.
QString historyShortDate(const QDate &date)
{
    return fmt::shortDate(date);
}

// The least height of a movement's row. sizeHint() goes above it when the text needs more.
constexpr int historyRowHeight = 84;

QFont historySmallFont(const QFont &font)
{
    return scaledFont(font, 0.85);
}
constexpr int historySummaryHeight = 32;
constexpr int historySpinnerHeight = 48;

enum class HistoryRowKind { summary, movement, spinner };

// A movement in row r is items[r - 1], since row 0 is the summary. With 20 movements and the
// spinner shown there are 22 rows: 0 is the summary, 1 to 20 the movements, 21 the spinner. Code
// that reads items by row must first know from kindOf() that the row is a movement.
class HistoryModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent) const override
    {
        // A flat list, so a valid parent has no children. With no movements the summary row still
        // counts, which makes 1.
        return parent.isValid() ? 0 : int(items.size()) + 1 + (spinnerShown ? 1 : 0);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const HistoryRowKind kind = kindOf(index.row());
        // The delegate paints from items directly; this text is for readers of the model such as
        // accessibility. The spinner row has none.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            if (kind == HistoryRowKind::summary)
                return transactionHistorySummary(total);
            if (kind == HistoryRowKind::movement)
                return transactionTitle(items.at(index.row() - 1));
        }
        return {};
    }
    // Does not check the upper end: any row past the movements counts as the spinner, so callers
    // pass rows below rowCount().
    HistoryRowKind kindOf(int row) const
    {
        if (row == 0)
            return HistoryRowKind::summary;
        return row <= items.size() ? HistoryRowKind::movement : HistoryRowKind::spinner;
    }
    // Shows `list`, whose rows from `appendedFrom` on are new when it is set (the rows before
    // are those held); else its rows replace those held. True when they were replaced.
    bool update(const PagedList<InventoryTransaction, TransactionListQuery> &list, std::optional<qsizetype> appendedFrom,
                int nextTotal, bool more)
    {
        const QList<InventoryTransaction> &next = list.rows;
        // Extending is right only if the new rows start exactly where the held ones end. With 20
        // held, a start of 20 extends; no start, or any other number, resets the model.
        if (!appendedFrom || *appendedFrom != items.size()) {
            beginResetModel();
            // A copy of its own, so that a page the holder appends later copies none of them.
            items = QList<InventoryTransaction>(next.cbegin(), next.cend());
            total = nextTotal;
            spinnerShown = more;
            endResetModel();
            return true;
        }
        // The spinner sits in the row the first new movement will take, so it goes first. With 20
        // held it leaves row 21, and a further page of 20 then fills rows 21 to 40. If it stays
        // shown instead, the insertion below pushes it down.
        if (spinnerShown && !more) {
            beginRemoveRows({}, int(items.size()) + 1, int(items.size()) + 1);
            spinnerShown = false;
            endRemoveRows();
        }
        if (next.size() > items.size()) {
            // Rows are one ahead of list positions because of the summary: position 20 is row 21,
            // and the last position, next.size() - 1, is row next.size(). Qt needs the range
            // announced before items changes.
            beginInsertRows({}, int(items.size()) + 1, int(next.size()));
            items.append(next.mid(items.size()));
            endInsertRows();
        }
        if (more && !spinnerShown) {
            beginInsertRows({}, int(items.size()) + 1, int(items.size()) + 1);
            spinnerShown = true;
            endInsertRows();
        }
        // The total is drawn in the summary row alone, so only row 0 is reported as changed.
        if (total != nextTotal) {
            total = nextTotal;
            Q_EMIT dataChanged(index(0), index(0));
        }
        return false;
    }

    QList<InventoryTransaction> items;
    int total = 0;
    // The row below the movements while the holder loads the next page.
    bool spinnerShown = false;
};

// Reads whole movements from the model by row instead of asking data() for roles. sizeHint() and
// paint() share their fonts, gaps and conditions for optional lines; a change to one needs the
// same change in the other, or text is cut off or leaves a gap.
class HistoryDelegate final : public QStyledItemDelegate {
public:
    // The view is the parent and so destroys the delegate along with itself.
    HistoryDelegate(HistoryModel *model, QAbstractScrollArea *view) : QStyledItemDelegate(view), m_model(model), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        switch (m_model->kindOf(index.row())) {
        case HistoryRowKind::summary:
            // The width of 200 is nominal, as HistoryCards takes only the height of these sizes.
            return QSize(200, historySummaryHeight);
        case HistoryRowKind::spinner:
            return QSize(200, historySpinnerHeight);
        case HistoryRowKind::movement:
            break;
        }
        // As many lines as paint() draws: the name, then warehouse, variant SKU and remarks.
        const InventoryTransaction &tx = m_model->items.at(index.row() - 1);
        // Remarks that are set but empty take no line, just as in paint().
        const int lines = (tx.warehouseName ? 1 : 0) + (tx.variantSku ? 1 : 0) + (tx.remarks && !tx.remarks->isEmpty() ? 1 : 0);
        QFont bold = option.font;
        bold.setBold(true);
        // Follows the steps of y in paint(): 10 above, the bold name and 2, each further line and
        // 1, then 10 below. With a bold height of 18 and a small one of 15, three lines give 10 +
        // 18 + 2 + 48 + 10 = 88, and 96 with the card's margins of 4. One line gives 64, which the
        // minimum raises to 84.
        const int text = 10 + QFontMetrics(bold).height() + 2 + lines * (QFontMetrics(historySmallFont(option.font)).height() + 1) + 10;
        return QSize(200, std::max(historyRowHeight, 4 + text + 4));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The theme's colours: the list's style sheet leaves its own palette's base transparent.
        const QPalette palette = AppTheme::current().palette();
        const QColor muted = palette.color(QPalette::PlaceholderText);
        const QFont small = historySmallFont(option.font);
        // Each way out below, the two early returns included, needs its own restore(), or this
        // row's pen, brush and font would carry over to the next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const HistoryRowKind kind = m_model->kindOf(index.row());
        if (kind == HistoryRowKind::summary) {
            painter->setFont(small);
            painter->setPen(muted);
            painter->drawText(option.rect.adjusted(16, 0, -16, 0), Qt::AlignVCenter,
                              transactionHistorySummary(m_model->total));
            painter->restore();
            return;
        }
        if (kind == HistoryRowKind::spinner) {
            painter->setPen(QPen(palette.color(QPalette::Highlight), 2.5));
            const QRect ring(option.rect.center().x() - 10, option.rect.center().y() - 10, 20, 20);
            // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a ring.
            painter->drawArc(ring, 0, 270 * 16);
            painter->restore();
            return;
        }
        const InventoryTransaction &tx = m_model->items.at(index.row() - 1);
        const TransactionTypeLook look = transactionTypeLook(tx.transactionType, tx.quantity);
        const QRect card = option.rect.adjusted(12, 4, -12, -4);
        QPainterPath path;
        // Moving the edge in by half a pixel puts the one-pixel outline on pixel centres, so it
        // stays sharp instead of smearing over two pixels.
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter->fillPath(path, palette.color(QPalette::Base));
        painter->setPen(palette.color(QPalette::Midlight));
        painter->drawPath(path);
        // Icons and thumbnails are made in device pixels for the screen painted on, so they stay
        // crisp on a high-density one.
        const qreal ratio = painter->device()->devicePixelRatioF();
        QColor tint = look.color;
        tint.setAlphaF(0.12);
        const QRect typeBox(card.left() + 10, card.center().y() - 16, 32, 32);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(typeBox, 8, 8);
        painter->drawPixmap(typeBox.left() + 7, typeBox.top() + 7, historyPixmap(look.icon, look.color, 18, ratio));
        const QRect thumb(typeBox.right() + 10, card.center().y() - 22, 44, 44);
        paintThumb(painter, thumb, tx, look.color, ratio);

        const int right = card.right() - 12;
        QFont bold = option.font;
        bold.setBold(true);
        const int sideWidth = 110;
        const int textLeft = thumb.right() + 10;
        // The text gets what the type icon, the thumbnail and the 110 wide side column leave. In a
        // row 360 wide, right is 335 and textLeft is 116, so the text has 335 - 110 - 8 - 116 =
        // 101. In a very narrow row it keeps 40 and may run under the side column.
        const int textWidth = std::max(40, right - sideWidth - 8 - textLeft);
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Text));
        int y = card.top() + 10;
        const QFontMetrics boldMetrics(bold);
        painter->drawText(QRect(textLeft, y, textWidth, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(transactionTitle(tx), Qt::ElideRight, textWidth));
        y += boldMetrics.height() + 2;
        painter->setFont(small);
        const QFontMetrics smallMetrics(small);
        // Draws one line and moves y below it, so the order of the calls is the order on the card.
        // It sets font and pen each time because the lines differ in both.
        auto info = [&](const QString &text, const QColor &color, bool italic) {
            QFont f = small;
            f.setItalic(italic);
            painter->setFont(f);
            painter->setPen(color);
            painter->drawText(QRect(textLeft, y, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              smallMetrics.elidedText(text, Qt::ElideRight, textWidth));
            y += smallMetrics.height() + 1;
        };
        if (tx.warehouseName)
            info(*tx.warehouseName, palette.color(QPalette::Highlight), false);
        if (tx.variantSku)
            info(*tx.variantSku, muted, false);
        if (tx.remarks && !tx.remarks->isEmpty())
            info(transactionRemarksText(tx), muted, true);

        const QRect side(right - sideWidth, card.top() + 8, sideWidth, card.height() - 16);
        painter->setFont(small);
        // The badge is as wide as its translated label plus 7 on either side, and grows to the
        // left from the column's right edge.
        const int badgeWidth = smallMetrics.horizontalAdvance(look.label) + 14;
        const QRect badge(side.right() - badgeWidth, side.top(), badgeWidth, 20);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(badge, 6, 6);
        painter->setPen(look.color);
        painter->drawText(badge, Qt::AlignCenter, look.label);
        painter->setFont(bold);
        painter->setPen(look.quantityColor);
        // Quantity and date are placed down from the badge, using the bold height for the
        // quantity; the date is left out when the movement has none.
        painter->drawText(QRect(side.left(), badge.bottom() + 2, side.width(), boldMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, look.quantity);
        if (tx.createdAt) {
            painter->setFont(small);
            painter->setPen(muted);
            painter->drawText(QRect(side.left(), badge.bottom() + 4 + boldMetrics.height(), side.width(),
                                    smallMetrics.height()),
                              Qt::AlignRight | Qt::AlignVCenter,
                              fmt::shortDateTime(tx.createdAt->toLocalTime()));
        }
        painter->restore();
    }

private:
    // Made once per interface language rather than once per painted row.
    const QLocale &locale() const
    {
        const QString language = Translator::instance().language();
        if (language != m_localeLanguage) {
            m_localeLanguage = language;
            m_locale = QLocale(language);
        }
        return m_locale;
    }

    // Draws the product's image if the loader has it in its cache, else a faint tile with an icon
    // in the type's colour. The first paint that misses an image starts its load, and the load's
    // end repaints the view, which looks in the cache again.
    void paintThumb(QPainter *painter, const QRect &rect, const InventoryTransaction &tx, const QColor &color,
                    qreal ratio) const
    {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect), 8, 8);
        painter->save();
        painter->setClipPath(clip);
        const QString url = tx.productImageUrl.value_or(QString());
        // The size in device pixels: 44 by 44 at a ratio of 2 asks for 88 by 88. The cache is read
        // and the load started with the same size.
        const QSize decode = rect.size() * ratio;
        std::optional<QImage> image;
        if (!url.isEmpty()) {
            image = NetworkImageLoader::instance().cached(url, decode);
            if (!image && !m_asked.contains(url)) {
                // Noted before the load starts, since the row may be painted many times while it
                // runs. An address is asked for once in the delegate's life, so one that yields no
                // image keeps the tile instead of asking again at each repaint.
                m_asked.insert(url);
                // The load may finish after the view is gone, so the callback holds a pointer that
                // turns null.
                QPointer<QAbstractScrollArea> view(m_view);
                NetworkImageLoader::instance().load(url, decode, m_view, [view](const QImage &, const QString &) {
                    if (view)
                        view->viewport()->update();
                });
            }
        }
        if (image && !image->isNull()) {
            painter->drawImage(QRectF(rect), image->scaled(decode, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        } else {
            QColor faint = color;
            faint.setAlphaF(0.08);
            painter->fillRect(rect, faint);
            painter->drawPixmap(rect.left() + 12, rect.top() + 12,
                                historyPixmap(QStringLiteral("home_inventory"), color, 20, ratio));
        }
        painter->restore();
    }

    HistoryModel *m_model;
    QAbstractScrollArea *m_view;
    // The image addresses already asked for. Mutable because painting, which fills it, is const.
    mutable QSet<QString> m_asked;
    mutable QString m_localeLanguage;
    mutable QLocale m_locale;
};

// Copies the movement's texts into labels and keeps no reference to it, so the list may reload or
// reset while the sheet is open.
void showTransactionDetailSheet(QWidget *anchor, const InventoryTransaction &tx)
{
    auto *sheet = new BottomSheet(anchor, true, 640);
    sheet->setObjectName(QStringLiteral("transactionDetailSheet"));
    // No pointer to the sheet is kept after it opens, so closing it has to free it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const TransactionTypeLook look = transactionTypeLook(tx.transactionType, tx.quantity);
    auto *header = new QWidget(sheet);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    auto *icon = plainLabel(header);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = look.color;
    tint.setAlphaF(0.12);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    icon->setPixmap(SvgIcon::pixmap(look.icon, look.color, 22, icon->devicePixelRatioF()));
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(transactionTitle(tx), header);
    title->setObjectName(QStringLiteral("transactionDetailTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *typeLabel = plainLabel(look.label, header);
    typeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(look.color.name()));
    texts->addWidget(title);
    texts->addWidget(typeLabel);
    auto *quantity = plainLabel(look.quantity, header);
    quantity->setObjectName(QStringLiteral("transactionDetailQuantity"));
    QFont large = bold;
    large = fontWithPoints(large, fontPoints(bold) * 1.5);
    quantity->setFont(large);
    quantity->setStyleSheet(QStringLiteral("color: %1;").arg(look.quantityColor.name()));
    headerRow->addWidget(icon);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(quantity);
    sheet->column()->addWidget(header);
    auto *divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    sheet->column()->addWidget(divider);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(16, 8, 16, 16);
    grid->setColumnMinimumWidth(0, 120);
    int row = 0;
    // The rows are only the values this movement has, so the grid position is counted instead of
    // fixed per field.
    for (const auto &[label, value] : transactionDetailRows(tx)) {
        auto *labelView = plainLabel(label, body);
        labelView->setForegroundRole(QPalette::PlaceholderText);
        auto *valueView = plainLabel(value, body);
        valueView->setObjectName(QStringLiteral("transactionDetailValue"));
        valueView->setWordWrap(true);
        // Lets identifiers and numbers be selected and copied out of the sheet.
        valueView->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont semi = valueView->font();
        semi.setWeight(QFont::DemiBold);
        valueView->setFont(semi);
        // Aligned to the top so that the label stays beside the first line of a value that wraps.
        grid->addWidget(labelView, row, 0, Qt::AlignTop);
        grid->addWidget(valueView, row, 1);
        ++row;
    }
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The body was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(body);
    sheet->column()->addWidget(scroll);
    sheet->open();
}

} // namespace

// Gives the label, colours, icon and signed quantity for a type code. The sign comes from the type
// and not from the figure: a quantity of 3 reads "-3" for OUT and "+3" for IN. A TRANSFER has a
// blue badge but a green plus, which is why the look holds two colours.
TransactionTypeLook transactionTypeLook(const QString &type, int quantity)
{
    const QColor green(0x2E, 0x7D, 0x32), red(0xC6, 0x28, 0x28), blue(0x15, 0x65, 0xC0), orange(0xE6, 0x51, 0x00),
        grey(0x54, 0x6E, 0x7A);
    // The sign stays before the figure in a right-to-left line too ("-3", never "3-").
    const auto delta = [quantity](QChar sign) { return fmt::ltrRun(sign + fmt::number(quantity, 0)); };
    if (type == u"IN")
        return {historyTr(QStringLiteral("history.types.in")), green, QStringLiteral("arrow_down"), delta(u'+'), green};
    if (type == u"OUT")
        return {historyTr(QStringLiteral("history.types.out")), red, QStringLiteral("upload"), delta(u'-'), red};
    if (type == u"TRANSFER")
        return {historyTr(QStringLiteral("history.types.transfer")), blue, QStringLiteral("home_local_shipping"),
                delta(u'+'), green};
    // An adjustment gets the plus-minus sign, as its type alone does not tell the direction.
    if (type == u"ADJUST")
        return {historyTr(QStringLiteral("history.types.adjust")), orange, QStringLiteral("home_tune"),
                delta(QChar(0x00B1)), orange};
    // A code not known here is shown as it came, in grey, so that a new type still gives a
    // readable row.
    return {type, grey, QStringLiteral("info"), delta(u'+'), green};
}

QString transactionTitle(const InventoryTransaction &transaction)
{
    // Trimming only decides whether the name is blank; the name itself is returned as stored. A
    // missing name or one of spaces gives the product's id, so a row is not left without a title.
    if (transaction.productName && !transaction.productName->trimmed().isEmpty())
        return *transaction.productName;
    return transaction.productId;
}

// Builds the label and value pairs in the order the sheet shows them. The id comes first and is
// there for every movement; each other field gets a row only when it is set.
QList<QPair<QString, QString>> transactionDetailRows(const InventoryTransaction &tx)
{
    // The dates follow the system's formatting locale, not the interface language.
    const QLocale system;
    QList<QPair<QString, QString>> rows;
    // The key is the last part of a translation key under history.detail, so a new row here also
    // needs an entry there.
    auto add = [&rows](const char *key, const QString &value) {
        rows.append({historyTr(QStringLiteral("history.detail.") + QString::fromLatin1(key)), value});
    };
    add("transaction_id", tx.id);
    if (tx.productSku)
        add("product_sku", *tx.productSku);
    // The code follows the name in brackets, as in "Main (W1)". A code without a name gives no
    // row.
    if (tx.warehouseName)
        add("warehouse", tx.warehouseCode ? *tx.warehouseName + QStringLiteral(" (") + *tx.warehouseCode + u')'
                                          : *tx.warehouseName);
    if (tx.variantSku)
        add("variant_sku", *tx.variantSku);
    if (tx.referenceId)
        add("reference", *tx.referenceId);
    if (tx.batchNumber)
        add("batch_number", *tx.batchNumber);
    if (tx.serialNumber)
        add("serial_number", *tx.serialNumber);
    if (tx.expiryDate)
        add("expiry_date", system.toString(tx.expiryDate->toLocalTime(), QStringLiteral("yyyy-MM-dd")));
    // The formatter is handed whole cents, so 12.5 goes in as 1250. Rounding matters: 19.99 *
    // 100.0 comes out just below 1999 in floating point, and plain truncation would lose a cent.
    if (tx.unitCost)
        add("unit_cost", fmt::usd(qRound64(*tx.unitCost * 100.0)));
    if (tx.performedByName)
        add("performed_by", *tx.performedByName);
    if (tx.remarks && !tx.remarks->isEmpty())
        add("remarks", transactionRemarksText(tx));
    if (tx.createdAt)
        add("date", system.toString(tx.createdAt->toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return rows;
}

// Replaces a known leading key by its label and keeps the rest. In "damaged: cracked lid" the
// colon is at 7, so the key is "damaged" and the result is the label followed by ": cracked lid".
QString transactionRemarksText(const InventoryTransaction &tx)
{
    const QString remarks = tx.remarks.value_or(QString());
    // The service writes a stock-out's or an adjustment's remarks after its reason's key
    // ("damaged: cracked lid"); the key reads as the form labelled it.
    const qsizetype colon = remarks.indexOf(u':');
    // Without a colon the whole text is tried as the key, so a bare reason gets its label too. The
    // view points into remarks, which therefore has to stay unchanged while key is in use.
    const QStringView key = colon < 0 ? QStringView(remarks) : QStringView(remarks).left(colon);
    QString label;
    if (tx.transactionType == u"OUT") {
        if (const auto reason = fromWire<StockOutReason>(key))
            label = stockOutReasonLabel(*reason);
    } else if (tx.transactionType == u"ADJUST") {
        // The parsed value only proves that the key is a known one; the label is the key itself in
        // capitals.
        if (const auto type = fromWire<AdjustmentType>(key))
            label = key.toString().toUpper();
    }
    // Free text, an unknown key or another type of movement ends up here and is shown unchanged,
    // even if it holds a colon.
    if (label.isEmpty())
        return remarks;
    return colon < 0 ? label : label + remarks.mid(colon);
}

// Each query starts at page 1 with 20 rows a page; further pages are the cubit's work through
// loadMore(). A filter that is not set stays unset in the query.
TransactionListQuery transactionHistoryQuery(const std::optional<QString> &warehouseId,
                                             const std::optional<QString> &type,
                                             const std::optional<DateRange> &range)
{
    TransactionListQuery query;
    query.page = 1;
    query.limit = 20;
    query.warehouseId = warehouseId;
    query.transactionType = type;
    if (range) {
        const QDateTime from(range->first, QTime(0, 0), Qt::LocalTime);
        // Both ends of the range are whole local days. 3 to 5 May runs from 00:00:00 on the 3rd to
        // 86399 seconds after midnight on the 5th, which is 23:59:59, so movements of the last day
        // are included.
        const QDateTime to = QDateTime(range->last, QTime(0, 0), Qt::LocalTime).addSecs(86399);
        query.fromDate = toApiUtcString(from);
        query.toDate = toApiUtcString(to);
    }
    return query;
}

QString transactionHistorySummary(int total)
{
    // The plural ending goes in as an argument of its own: empty for exactly 1, "s" for any other
    // number, 0 included.
    return historyTr(QStringLiteral("history.summary"),
                     {{"count", QString::number(total)}, {"suffix", total == 1 ? QString() : QStringLiteral("s")}});
}

namespace {

// The movements on the shared card list, painted by the delegate: a further page lays out only
// its own rows.
class HistoryCards final : public CardListView {
public:
    // The base class is built before m_model and m_delegate exist. The callbacks capture this and
    // read both members when they are called, so they may run only after the constructor has set
    // them.
    explicit HistoryCards(QWidget *parent = nullptr)
        : CardListView(CardDelegate{[this](int row, int width) {
                                        // There is no item view to fill the option, so it is
                                        // filled by hand. The delegate reads only the font and,
                                        // when painting, the rectangle; if it comes to use another
                                        // field, that has to be set here and in the painting
                                        // callback.
                                        QStyleOptionViewItem option;
                                        option.font = font();
                                        option.rect = QRect(0, 0, width, 0);
                                        return m_delegate->sizeHint(option, m_model->index(row)).height();
                                    },
                                    {},
                                    {},
                                    [this](QPainter &painter, int row, const QRect &box) {
                                        QStyleOptionViewItem option;
                                        option.font = font();
                                        option.rect = box;
                                        m_delegate->paint(&painter, option, m_model->index(row));
                                    }},
                       parent),
          m_model(new HistoryModel(this)), m_delegate(new HistoryDelegate(m_model, this))
    {
        setObjectName(QStringLiteral("transactionListView"));
    }

    HistoryModel *model() const { return m_model; }

    // True when the rows were replaced rather than extended.
    bool showRows(const PagedList<InventoryTransaction, TransactionListQuery> &list, int total, bool more)
    {
        // Counted before update() changes items. Going from 20 to 40 movements, the first 21 rows
        // keep their heights and those from row 21 on are laid out anew, including the row that
        // was the spinner.
        const int kept = int(m_model->items.size()) + 1; // the summary and the movements held
        // Rows of the generation shown, only lengthened by pages: the held ones are not compared.
        const bool replaced = m_model->update(list, list.appendedSince(m_shown), total, more);
        // Notes which rows the model now holds. The next call compares its list with this mark to
        // tell an extension from a replacement, so it has to be taken after every update.
        m_shown = list.mark();
        const int count = m_model->rowCount({});
        if (replaced)
            reset(count);
        else
            // The spinner's row may now hold a movement; the summary keeps its height.
            keepLeading(count, kept);
        // Rows can change without moving, such as the summary when only the total differs, so a
        // repaint is asked for in either case.
        viewport()->update();
        return replaced;
    }

    void setOnActivated(std::function<void(const InventoryTransaction &)> f) { m_onActivated = std::move(f); }

protected:
    void changeEvent(QEvent *event) override
    {
        CardListView::changeEvent(event);
        // Heights come from the font's metrics, so those measured with the old font would no
        // longer fit the text.
        if (event->type() == QEvent::FontChange) {
            list().forgetHeights();
            relayout();
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Remembers the row under a left press; -1 stands for another button, or for no press
        // under way.
        m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
        CardListView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
        // A tap counts only if press and release hit the same row, so a drag that ends on another
        // card opens nothing. Requiring a movement row also keeps row - 1 within items.
        const bool activated = row >= 0 && row == m_pressed && m_model->kindOf(row) == HistoryRowKind::movement;
        m_pressed = -1;
        CardListView::mouseReleaseEvent(event);
        if (activated && m_onActivated)
            m_onActivated(m_model->items.at(row - 1));
    }

private:
    // The layout counts from the top of the whole content, so the scroll offset is added: a point
    // at 50 with the view scrolled by 300 lies at 350.
    int rowAt(const QPoint &pos) const { return list().rowAt(pos.x(), pos.y() + verticalScrollBar()->value()); }

    HistoryModel *m_model;
    HistoryDelegate *m_delegate;
    PagedRowsMark m_shown; // the holder's rows the model holds
    std::function<void(const InventoryTransaction &)> m_onActivated;
    int m_pressed = -1;
};

} // namespace

// Joins the cards with pull-to-refresh and with loading on scroll. It knows nothing of the cubit:
// the tab passes in the two callbacks and calls display() for each state that has rows.
class TransactionHistoryTab::List final : public QWidget {
public:
    explicit List(QWidget *parent) : QWidget(parent), m_controller(std::make_shared<EasyRefreshController>())
    {
        setObjectName(QStringLiteral("transactionList"));
        m_view = new HistoryCards;
        m_refresher = new EasyRefresher(m_controller, m_view, this);
        // Further pages are asked for by onScroll() below, so the refresher is told that it has
        // none to fetch.
        m_refresher->setHasMore(false);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_refresher);
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
        // The range is watched as well as the position, because a short first page may give
        // nothing to scroll. With a maximum of 150 the end is already within 200 at position 0,
        // and the next page is asked for at once.
        connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { onScroll(); });
        m_view->setOnActivated([this](const InventoryTransaction &tx) { showTransactionDetailSheet(this, tx); });
    }

    void display(const TransactionHistoryState &state)
    {
        // Changing the rows and resetting the position move the scroll bar, which calls onScroll()
        // in the middle of this method. With asking switched off first, such a call cannot request
        // a page on the strength of the previous state.
        m_canAskMore = false;
        // Rows of a new query start at the top, rather than where the old ones were scrolled to.
        if (m_view->showRows(state.list, state.total(), state.isLoadingMore()))
            m_view->verticalScrollBar()->setValue(0);
        // Set last, once the rows and the scroll position belong to the new state. While a page is
        // being loaded the state is not a loaded one, so asking stays off.
        m_canAskMore = state.isLoaded() && state.list.hasMore;
    }
    void setOnLoadMore(std::function<void()> f) { m_onLoadMore = std::move(f); }
    void setOnRefresh(std::function<Job<>()> f)
    {
        m_refresher->setOnRefresh([this, f = std::move(f)] { (void)refresh(f); });
    }

private:
    // The callable is taken by value, so the coroutine keeps its own copy while it is suspended,
    // even if the handler is replaced meanwhile.
    Job<> refresh(std::function<Job<>()> call)
    {
        co_await call();
        // Reached only after the awaited job has ended, so the pull indicator stays for as long as
        // the reload runs.
        m_controller->refreshCompleted();
    }

    void onScroll()
    {
        if (!m_canAskMore || !m_onLoadMore)
            return;
        QScrollBar *bar = m_view->verticalScrollBar();
        // A maximum of 0 means that everything fits or nothing is laid out yet; without this check
        // the test below would hold at once.
        if (bar->maximum() <= 0)
            return;
        // Asks 200 pixels before the end, so from 800 on with a maximum of 1000. m_canAskMore
        // changes only at the next display(), so until then each further scroll step in this
        // stretch calls again.
        if (bar->value() >= bar->maximum() - 200)
            m_onLoadMore();
    }

    std::shared_ptr<EasyRefreshController> m_controller;
    HistoryCards *m_view;
    EasyRefresher *m_refresher;
    // Loaded with further pages: what the holder's list says, read at each state.
    bool m_canAskMore = false;
    std::function<void()> m_onLoadMore;
};

// The cubit is used and not owned, so it has to outlive the tab. Nothing is loaded here; the first
// load waits for showEvent().
TransactionHistoryTab::TransactionHistoryTab(TransactionHistoryCubit *cubit, std::optional<QString> warehouseId,
                                             StockDashboardServices services, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_warehouseId(std::move(warehouseId)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("transactionHistoryTab"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("historyFilterBar"));
    m_filterRow = new QHBoxLayout(bar);
    m_filterRow->setContentsMargins(12, 8, 12, 8);
    m_filterRow->setSpacing(8);
    auto *barScroll = new QScrollArea(this);
    barScroll->setWidget(bar);
    barScroll->setWidgetResizable(true);
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar has a fixed height and no vertical scroll bar; on a narrow window the chips stay in
    // one line and scroll sideways.
    barScroll->setFixedHeight(52);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Midlight);
    auto *content = new QWidget(this);
    m_stack = new QStackedLayout(content);
    m_list = new List(content);
    m_list->setOnLoadMore([this] { (void)m_cubit->loadMore(); });
    // Hands back the job itself, which refresh() awaits to know when the pull is done.
    m_list->setOnRefresh([this]() { return m_cubit->refreshWithCurrentFilter(); });
    // The list stays in the stack for the tab's whole life, and render() adds and removes the
    // state views beside it.
    m_stack->addWidget(m_list);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(barScroll);
    column->addWidget(divider);
    column->addWidget(content, 1);
    rebuildFilterBar();
    // The signal tells only of later changes, so the state the cubit already has is drawn by the
    // direct call after it. Both need m_stack and m_list to be set by now.
    connect(m_cubit, &StateHolder::stateChanged, this, [this] { render(); });
    render();
}

TransactionHistoryTab::~TransactionHistoryTab() = default;

void TransactionHistoryTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A tab is shown again each time the user returns to it, and only the first showing loads. The
    // flag is set before the load is queued, so a second show event cannot queue another.
    if (m_started)
        return;
    m_started = true;
    QPointer<TransactionHistoryTab> self(this);
    // A delay of zero lets the show event finish first; the load then starts from the event loop.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            (void)self->m_cubit->load(self->buildQuery());
    });
}

// Reloads from the first page with the filters now chosen, so that a movement just made can
// appear.
void TransactionHistoryTab::followMovement()
{
    // Not shown yet: its first showing loads it anyway.
    if (m_started)
        (void)m_cubit->load(buildQuery());
}

// The one place where the tab's filters become a query, so loads, filter changes and retries ask
// for the same rows.
TransactionListQuery TransactionHistoryTab::buildQuery() const
{
    return transactionHistoryQuery(m_warehouseId, m_type, m_range);
}

void TransactionHistoryTab::selectType(std::optional<QString> type)
{
    if (type == m_type) {
        // A tap unchecks a checkable chip; the bar shows the choice as it stands.
        rebuildFilterBar();
        return;
    }
    // The field changes before the two calls that follow, since both the bar and the query read
    // it. The type arrives as a copy, so it does not depend on the chip that was tapped, which the
    // rebuild replaces.
    m_type = std::move(type);
    rebuildFilterBar();
    (void)m_cubit->applyFilter(buildQuery());
}

void TransactionHistoryTab::pickDateRange()
{
    // Without a picker among the services, a tap on the date chip changes nothing.
    if (!m_services.dateRange)
        return;
    // The clock can be supplied by the services; the system's time is used otherwise.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    QPointer<TransactionHistoryTab> self(this);
    // Days from 1 January 2020 up to tomorrow can be picked, with the present range passed along.
    // At 15:00 on 10 May the last day offered is the 11th.
    m_services.dateRange->pick(this, QDate(2020, 1, 1), now.addSecs(24 * 3600).date(), m_range,
                               [self](DateRange range) {
                                   // The answer may come long after the question, when the tab is
                                   // gone or hidden; it is then dropped and the old range stays.
                                   if (!self || !self->isVisible())
                                       return;
                                   self->m_range = range;
                                   self->rebuildFilterBar();
                                   (void)self->m_cubit->applyFilter(self->buildQuery());
                               });
}

// Drops the dates only; a chosen type stays in force.
void TransactionHistoryTab::clearDates()
{
    m_range.reset();
    rebuildFilterBar();
    (void)m_cubit->applyFilter(buildQuery());
}

// Builds all chips anew from m_type and m_range instead of changing those there, so it has to be
// called after the fields are set.
void TransactionHistoryTab::rebuildFilterBar()
{
    clearLayout(m_filterRow);
    QWidget *bar = m_filterRow->parentWidget();
    auto chip = [bar](const QString &name, const QString &text, const QString &icon, bool selected,
                      const QColor &color) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(text);
        // Checkable, so that the checked style applies. Qt flips the mark by itself on each click,
        // which is why the handlers rebuild the bar even when the choice stays the same.
        button->setCheckable(true);
        button->setChecked(selected);
        button->setToolButtonStyle(icon.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        if (!icon.isEmpty())
            button->setIcon(SvgIcon::icon(icon, color, 16));
        QColor tint = color;
        tint.setAlphaF(0.14);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 14px; padding: 4px 10px; }"
                           "QToolButton:checked { background: %1; border-color: %2; color: %2; }")
                .arg(tint.name(QColor::HexArgb), color.name()));
        return button;
    };
    const QColor primary = palette().color(QPalette::Highlight);
    auto *all = chip(QStringLiteral("historyChipAll"), t("common.status.all"), {}, !m_type, primary);
    connect(all, &QToolButton::clicked, this, [this] { selectType(std::nullopt); });
    m_filterRow->addWidget(all);
    for (const QString &type : historyTypes()) {
        // Only the label, icon and colour are used for a chip, so the quantity of 0 is never
        // shown.
        const TransactionTypeLook look = transactionTypeLook(type, 0);
        auto *button = chip(QStringLiteral("historyChip") + type, look.label, look.icon, m_type == type, look.color);
        connect(button, &QToolButton::clicked, this, [this, type] { selectType(type); });
        m_filterRow->addWidget(button);
    }
    const QString dateText = m_range ? historyShortDate(m_range->first) + QStringLiteral(" – ")
                                           + historyShortDate(m_range->last)
                                     : historyTr(QStringLiteral("history.filters.date_range"));
    auto *date = chip(QStringLiteral("historyChipDate"), dateText,
                      m_range ? QStringLiteral("check_circle") : QStringLiteral("home_calendar_week"),
                      m_range.has_value(), primary);
    connect(date, &QToolButton::clicked, this, [this] {
        // The click has already flipped the chip's mark. The picker may be closed without an
        // answer, so the bar is put right before it opens.
        rebuildFilterBar();
        pickDateRange();
    });
    m_filterRow->addWidget(date);
    // The chip for clearing exists only while there is a range to clear.
    if (m_range) {
        auto *clear = chip(QStringLiteral("historyChipClear"), t("common.clear"), QStringLiteral("close"), false,
                           palette().color(QPalette::Text));
        connect(clear, &QToolButton::clicked, this, [this] { clearDates(); });
        m_filterRow->addWidget(clear);
    }
    // Takes up the spare width, so the chips keep their own size at the start of the row.
    m_filterRow->addStretch(1);
}

// Turns the cubit's state into one visible page of the stack. next stays null only when there are
// movements to show, and that null is what selects the list at the end.
void TransactionHistoryTab::render()
{
    const TransactionHistoryState &state = m_cubit->state();
    QWidget *next = nullptr;
    if (state.isLoading()) {
        next = new LoadingWidget(historyTr(QStringLiteral("history.loading")));
    } else if (state.isFailure()) {
        // The retry asks again with the filters the bar shows.
        next = new ErrorView(state.message(), [this] {
            (void)m_cubit->applyFilter(buildQuery());
        });
    } else if (state.isLoaded() || state.isLoadingMore()) {
        // An empty result gets its own view and does not reach the list, which keeps its earlier
        // rows out of sight until the next display().
        if (state.items().isEmpty())
            next = new EmptyView(historyTr(QStringLiteral("history.empty")));
        else
            m_list->display(state);
    } else {
        // No load has started yet, so the page stays blank.
        next = new QWidget;
    }
    // A fresh view is made for each state, so the previous one leaves the stack first. A retry can
    // lead here from within the error view's own handler, so the view is passed to retireWidget()
    // instead of being deleted on the spot.
    if (m_stateView) {
        m_stack->removeWidget(m_stateView);
        retireWidget(m_stateView);
        m_stateView = nullptr;
    }
    if (next) {
        // A view that already has an object name keeps it; the others get a common one.
        next->setObjectName(next->objectName().isEmpty() ? QStringLiteral("historyStateView") : next->objectName());
        m_stateView = next;
        // The layout can only switch to a widget it holds, so adding comes before selecting.
        m_stack->addWidget(next);
        m_stack->setCurrentWidget(next);
    } else {
        m_stack->setCurrentWidget(m_list);
    }
}

} // namespace zv

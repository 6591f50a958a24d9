/*
 * Paints the customer-facing cart: a header bar with a count badge, column titles, a scrolling
 * list of rows and a totals panel. setCart is the entry point; it stores the totals, starts the
 * figure swaps, sizes the scroll area and hands the lines to the rows widget. The scroll bar tells
 * that widget which part is in view, and it keeps animation and picture state only for places near
 * there. Rows are drawn by hand, while their pictures are child widgets laid over the drawing. The
 * outer view is cached as a still layer, which has to be invalidated whenever something it draws
 * changes.
 */
#include "feature/pos/presentation/widgets/customer_display_views.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/pos/presentation/widgets/customer_display_format.h"
#include "feature/pos/presentation/widgets/customer_display_painting.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/cubic_curve.h"
#include "shared/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

// ---- Cart rows ----------------------------------------------------------------------------

struct CustomerDisplayCartRows::RowView {
    // The line this state was built for; rebuildRows drops the state when the line at its place
    // has another identity.
    QString identity;
    // The whole entry: a pause that grows with the place, then the clock. The group owns the
    // clock.
    QSequentialAnimationGroup *entry = nullptr;
    QVariantAnimation *clock = nullptr;
    // A child of the rows widget, so it can be destroyed from elsewhere; the QPointer then reads
    // null instead of dangling.
    QPointer<AppNetworkImage> image;

    // Deleting the group also frees its pause and clock. The picture is hidden at once because
    // deleteLater waits for the event loop, and until then it would still stand over a row that is
    // gone.
    ~RowView()
    {
        delete entry;
        if (image) {
            image->hide();
            image->deleteLater();
        }
    }
};

namespace {

// Product and variant only, so a new quantity or price keeps the row's state and does not replay
// its entry. Product "p1" with no variant gives "p1-".
QString lineIdentity(const PosCartItemEntity &line)
{
    return line.productId + u'-' + line.variantId.value_or(QString());
}

// Column shares 6 : 2 : 3 : 3 : 3 of the width.
QList<QRectF> columns(const QRectF &r)
{
    // The weights add up to the 17 used below: a width of 850 gives cells of 300, 100, 150, 150
    // and 150. A changed weight needs a changed divisor.
    static constexpr int weights[] = {6, 2, 3, 3, 3};
    QList<QRectF> out;
    qreal x = r.left();
    for (int w : weights) {
        const qreal width = r.width() * w / 17.0;
        out.append(QRectF(x, r.top(), width, r.height()));
        x += width;
    }
    return out;
}

// Stands in for a line's picture. The inner frame scales with the tile: at 48 by 48 it starts
// 13.44 from the left and 14.4 from the top and is 21.12 on each side. Pen and brush are restored
// for the caller.
void drawPlaceholderTile(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(cdp::theme().scheme().surfaceContainerHighest);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(QPen(cdp::muted(), 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF box = r.adjusted(r.width() * 0.28, r.height() * 0.3, -r.width() * 0.28, -r.height() * 0.26);
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), box.top() + box.height() * 0.35), QPointF(box.right(), box.top() + box.height() * 0.35));
    p.restore();
}

} // namespace

CustomerDisplayCartRows::CustomerDisplayCartRows(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customerDisplayCartRows"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CustomerDisplayCartRows::~CustomerDisplayCartRows()
{
    // The row states are plain structs outside Qt's parent tree, so they are freed here, while the
    // widget that parents their pictures still exists.
    qDeleteAll(m_rows);
}

QSize CustomerDisplayCartRows::sizeHint() const
{
    return {400, int(m_lines.size()) * kRowHeight};
}

// The lines are stored before anything else because rebuildRows compares each kept state with
// m_lines. The fixed height is what gives the surrounding scroll area its range.
void CustomerDisplayCartRows::setLines(const QList<PosCartItemEntity> &lines, const CurrencySettingsEntity &settings)
{
    m_lines = lines;
    m_settings = settings;
    setFixedHeight(std::max(0, int(m_lines.size()) * kRowHeight));
    rebuildRows();
    update();
}

// Takes the rectangle in this widget's own coordinates, its top being the scroll offset, and
// builds or drops row states to match.
void CustomerDisplayCartRows::setVisibleArea(const QRect &visible)
{
    m_visible = visible;
    rebuildRows();
}

// Gives 0 during the stagger pause, the clock's value while the row enters and 1 once both
// animations have stopped. A place with no state gives none, which callers here read as 0.
std::optional<qreal> CustomerDisplayCartRows::entryProgress(int position) const
{
    const RowView *row = m_rows.value(position);
    if (!row)
        return std::nullopt;
    return row->clock->state() == QAbstractAnimation::Stopped && row->entry->state() == QAbstractAnimation::Stopped
               ? 1.0
               : (row->entry->currentAnimation() == row->clock ? cdp::valueOf(row->clock) : 0.0);
}

// Brings the row states in line with m_lines and the visible area: first drops what is stale or
// far off, then builds what is missing and refreshes the pictures. It runs again on each scroll
// step and is cheap for places already built.
void CustomerDisplayCartRows::rebuildRows()
{
    // Places within a screen's height of the view are built; those further off are dropped.
    const QRect area = m_visible.isValid() ? m_visible : QRect(0, 0, width(), 900);
    // Building reaches a quarter of the margin past the view, dropping starts at twice the margin.
    // With a 900 pixel area that is 225 against 1800 pixels, so small scrolls back and forth do
    // not destroy and rebuild rows or replay their entry.
    const int margin = std::max(area.height(), 300);
    const int first = std::max(0, (area.top() - margin / 4) / kRowHeight);
    const int last = std::min(int(m_lines.size()) - 1, (area.bottom() + margin / 4) / kRowHeight);
    const int dropBelow = (area.top() - margin * 2) / kRowHeight;
    const int dropAbove = (area.bottom() + margin * 2) / kRowHeight;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const int position = it.key();
        // The size test has to come first: it keeps the identity test at the end from indexing
        // past the list after lines were removed.
        const bool gone = position >= m_lines.size() || position < dropBelow || position > dropAbove
                          || it.value()->identity != lineIdentity(m_lines[position]);
        if (gone) {
            delete it.value();
            // erase returns the next iterator, which is why the loop header does not advance by
            // itself.
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int position = first; position <= last; ++position) {
        RowView *row = m_rows.value(position);
        const PosCartItemEntity &line = m_lines[position];
        if (!row) {
            row = new RowView;
            row->identity = lineIdentity(line);
            row->entry = new QSequentialAnimationGroup;
            // The pause grows with the place in the list, so rows enter one after another: place 0
            // starts at once, place 3 waits three times kStaggerMs.
            row->entry->addPause(position * kStaggerMs);
            row->clock = cdp::makeClock(this, kEntryMs, 1);
            row->entry->addAnimation(row->clock);
            // The clock belongs to the group from here on, so deleting the group in ~RowView is
            // enough; the struct must not delete the clock itself.
            row->clock->setParent(row->entry);
            // Asks for a paint in the finished state. That paint is also what notices a picture
            // that is still hidden.
            connect(row->entry, &QAbstractAnimation::finished, this, qOverload<>(&QWidget::update));
            row->entry->start();
            m_rows.insert(position, row);
        }
        // A view kept at its place may now show another line (in the display window every line
        // has the same identity): the picture follows the line, not the place.
        const QString url = line.imageUrl.value_or(QString());
        if (row->image && row->image->url() != url) {
            row->image->hide();
            row->image->deleteLater();
            // Cleared by hand because deleteLater has not destroyed the widget yet; otherwise the
            // next test would still see the old picture and create no new one.
            row->image = nullptr;
        }
        if (!url.isEmpty() && !row->image) {
            row->image = new AppNetworkImage(url, 48, 48, ImageFit::cover, nullptr, nullptr, this);
            row->image->setObjectName(QStringLiteral("customerDisplayLineImage"));
        }
        if (row->image) {
            // The same left edge and 12 pixel top inset as the placeholder in paintRow, so the
            // picture covers exactly the spot where the tile was.
            const QRectF cell = columns(QRectF(16, position * kRowHeight, width() - 32, kRowHeight))[0];
            row->image->setGeometry(int(cell.left()), position * kRowHeight + 12, 48, 48);
            // A child widget does not follow the painter's opacity and shift, so the picture stays
            // hidden until the entry is over. Meanwhile paintRow draws the placeholder, which does
            // fade and move with the row.
            row->image->setVisible(entryProgress(position).value_or(0) >= 1.0);
        }
    }
}

void CustomerDisplayCartRows::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect clip = event->rect();
    // Only the rows touching the dirty rectangle are painted, so a long cart costs no more than
    // what is exposed.
    const int first = std::max(0, clip.top() / kRowHeight);
    const int last = std::min(int(m_lines.size()) - 1, clip.bottom() / kRowHeight);
    bool imagesPending = false;
    for (int position = first; position <= last; ++position) {
        const RowView *row = m_rows.value(position);
        if (!row)
            continue;
        // A place whose entry has not begun reads 0; its opacity is then 0 and the row is skipped,
        // separator included.
        const qreal raw = entryProgress(position).value_or(0);
        if (row->image && raw >= 1.0 && !row->image->isVisible())
            imagesPending = true;
        const qreal opacity = cdp::kEaseOut.transform(raw);
        if (opacity <= 0)
            continue;
        const QRect place(0, position * kRowHeight, width(), kRowHeight);
        p.save();
        p.setOpacity(opacity);
        // The row starts 12% of its height too low and rises into place as the eased value reaches
        // 1.
        p.translate(0, (1 - cdp::kEaseOutCubic.transform(raw)) * kRowHeight * 0.12);
        paintRow(p, position, place);
        p.restore();
        // Drawn after restore, so the separator neither fades nor shifts with the row. The last
        // line gets none.
        if (position + 1 < m_lines.size()) {
            p.setPen(QPen(cdp::theme().scheme().outlineVariant, 1));
            p.drawLine(QPointF(16, place.bottom() + 0.5), QPointF(width() - 16, place.bottom() + 0.5));
        }
    }
    // Showing a child widget while its parent is painting is not sound, so the rebuild that
    // reveals finished pictures is queued to run after this event.
    if (imagesPending)
        QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
}

// The part of the item cell right of the 48 pixel picture and its 10 pixel gap. For a row 882 wide
// the cells share 850, the item cell gets 300 and the name 242.
QRectF CustomerDisplayCartRows::nameRect(const QRect &row) const
{
    const QRectF cell = columns(QRectF(row).adjusted(16, 12, -16, -8))[0];
    return QRectF(cell.left() + 48 + 10, cell.top(), cell.width() - 58, 40);
}

// The name as paintRow breaks it, from the same font, width and limit of two lines; change both
// together. A position outside the list gives an empty list.
QStringList CustomerDisplayCartRows::nameLines(int position) const
{
    if (position < 0 || position >= m_lines.size())
        return {};
    const QRect row(0, position * kRowHeight, width(), kRowHeight);
    return elidedLines(m_lines[position].name, cdp::styleFont(TextRole::bodyLarge, 700), nameRect(row).width(), 2);
}

void CustomerDisplayCartRows::paintRow(QPainter &p, int position, const QRect &rect) const
{
    const PosCartItemEntity &line = m_lines[position];
    const QList<QRectF> cells = columns(QRectF(rect).adjusted(16, 12, -16, -8));
    const QFont bold = cdp::styleFont(TextRole::bodyLarge, 700);
    const QFont semi = cdp::styleFont(TextRole::bodyLarge, 600);
    const QFont small = cdp::styleFont(TextRole::bodySmall);

    const QRectF picture(cells[0].left(), cells[0].top(), 48, 48);
    const RowView *row = m_rows.value(position);
    // The tile is drawn whenever the picture widget is not on screen: no address, still entering,
    // or not yet revealed by the queued rebuild.
    if (!(row && row->image && row->image->isVisible()))
        drawPlaceholderTile(p, picture);
    const QRectF nameRect = this->nameRect(rect);
    p.setFont(bold);
    p.setPen(cdp::onSurface());
    const QFontMetricsF fm(bold);
    // Two lines at most, broken between words where they fit, the second cut with an ellipsis.
    qreal top = nameRect.top();
    for (const QString &part : elidedLines(line.name, bold, nameRect.width(), 2)) {
        p.drawText(QRectF(nameRect.left(), top, nameRect.width(), fm.height()), int(Qt::AlignLeft) | int(Qt::AlignTop), part);
        top += fm.lineSpacing();
    }
    // Placed 40 pixels under the top of the name, the height nameRect sets aside for it, so the
    // variant stays at one level whether the name takes one line or two.
    if (line.variantName) {
        const QFontMetricsF sm(small);
        cdp::drawText(p, QRectF(nameRect.left(), nameRect.top() + 40, nameRect.width(), sm.height()), Qt::AlignLeft,
                 sm.elidedText(*line.variantName, Qt::ElideRight, nameRect.width()), small, cdp::muted());
    }
    cdp::drawText(p, cells[1], Qt::AlignHCenter | Qt::AlignTop, QString::number(line.qty), semi, cdp::onSurface());
    cdp::drawText(p, cells[2], Qt::AlignRight | Qt::AlignTop, customerDisplayDollars(line.unitPriceCents), semi, cdp::onSurface());
    // The percent is written without decimals, 10 as "10%"; a line with no discount gets a muted
    // dash so the column is not left blank.
    if (line.discountPct > 0)
        cdp::drawText(p, cells[3], Qt::AlignRight | Qt::AlignTop, QString::number(line.discountPct, 'f', 0) + u'%', semi,
                 cdp::kGreen700);
    else
        cdp::drawText(p, cells[3], Qt::AlignRight | Qt::AlignTop, QStringLiteral("-"), semi, cdp::muted());

    qreal y = cells[4].top();
    const money::Cents gross = line.grossCents();
    // The struck-out gross price depends on the cents taken off, while the green total below
    // depends on the percent. When it is drawn, y moves down and the line total goes beneath it.
    if (line.discountCents() > 0) {
        QFont struck = small;
        struck.setStrikeOut(true);
        const qreal h = QFontMetricsF(struck).height();
        cdp::drawText(p, QRectF(cells[4].left(), y, cells[4].width(), h), Qt::AlignRight, customerDisplayDollars(gross),
                 struck, cdp::muted());
        y += h;
    }
    const qreal bh = QFontMetricsF(bold).height();
    cdp::drawText(p, QRectF(cells[4].left(), y, cells[4].width(), bh), Qt::AlignRight, customerDisplayDollars(line.lineTotalCents),
             bold, line.discountPct > 0 ? cdp::kGreen800 : cdp::onSurface());
    y += bh;
    // Riel under a line needs showDualCurrency as well; the totals panel asks only
    // customerDisplayShowsRiel.
    if (customerDisplayShowsRiel(m_settings) && m_settings.showDualCurrency)
        cdp::drawText(p, QRectF(cells[4].left(), y, cells[4].width(), QFontMetricsF(small).height()), Qt::AlignRight,
                 customerDisplayRiel(m_settings, line.lineTotalCents), small, cdp::muted());
}

// ---- Cart view ----------------------------------------------------------------------------

namespace {
// The two bars take 64 + 36 = 100 pixels above the rows. layoutRows and paintView both count on
// these heights.
constexpr int kHeaderBar = 64;
constexpr int kTableHeader = 36;
} // namespace

CustomerDisplayCartView::CustomerDisplayCartView(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_rows(new CustomerDisplayCartRows)
{
    setObjectName(QStringLiteral("customerDisplayCart"));
    // Its drawing starts with a white fill: nothing under it need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scroll->setObjectName(QStringLiteral("customerDisplayCartScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the rows widget, which was created without a parent.
    m_scroll->setWidget(m_rows);
    // With no fill of its own, the viewport lets this view's white show where the rows do not
    // reach.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto refreshVisible = [this] {
        m_rows->setVisibleArea(QRect(0, m_scroll->verticalScrollBar()->value(), m_scroll->viewport()->width(),
                                     m_scroll->viewport()->height()));
    };
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, refreshVisible);
    // The range also changes when lines are added or the view is resized while the offset stays
    // the same, and valueChanged is silent then.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, refreshVisible);
    for (Swap *swap : {&m_dollar, &m_riel, &m_badge}) {
        swap->clock = cdp::makeClock(this, swap == &m_badge ? kBadgeSwapMs : kFigureSwapMs, 1);
        // Parks each clock at its end, so figures are drawn in their settled state before any swap
        // has run.
        swap->clock->setCurrentTime(swap->clock->duration());
    }
}

// Changes a figure, animating only when its identity differs from the last one. The same identity
// just replaces the text, which suits a new wording of the same value. The identity kept for each
// swap is found by the swap's address, so a copy must not be passed.
void CustomerDisplayCartView::swapTo(Swap &swap, const QString &identity, const QString &text)
{
    QString &current = &swap == &m_dollar ? m_dollarId : (&swap == &m_riel ? m_rielId : m_badgeId);
    if (current == identity) {
        swap.shown = text;
        return;
    }
    // A null identity means nothing was shown yet: the first figure appears settled, with no
    // previous text to swap out.
    const bool first = current.isNull();
    current = identity;
    swap.previous = first ? QString() : swap.shown;
    swap.shown = text;
    // start() does nothing on a running animation, so a swap interrupted by a new value has to be
    // stopped before it can begin again from zero.
    swap.clock->stop();
    if (first)
        swap.clock->setCurrentTime(swap.clock->duration());
    else
        swap.clock->start();
}

// The totals are stored first because layoutRows takes the panel's height from them. The badge
// counts lines, not units: two lines of three pieces each count as 2.
void CustomerDisplayCartView::setCart(const QList<PosCartItemEntity> &lines, const Totals &totals)
{
    m_totals = totals;
    const int count = int(lines.size());
    swapTo(m_badge, QString::number(count),
           t("pos.customer_display.item_count", {{"count", count}, {"plural", customerDisplayPlural(count)}}));
    swapTo(m_dollar, QString::number(totals.total), customerDisplayDollars(totals.total));
    // The identity is the riel figure itself, so a new rate swaps the riel amount while an
    // unchanged dollar total stays still.
    swapTo(m_riel, QString::number(money::rielFromCents(totals.total, totals.settings.usdToKhrRate)),
           customerDisplayRiel(totals.settings, totals.total));
    layoutRows();
    m_rows->setLines(lines, totals.settings);
    setAccessibleName(t("pos.customer_display.order_receipt_semantics"));
    QString description = t("pos.customer_display.total_dollar_semantics", {{"amount", m_dollar.shown}});
    if (customerDisplayShowsRiel(totals.settings))
        description += u' ' + t("pos.customer_display.total_riels_semantics", {{"amount", m_riel.shown}});
    setAccessibleDescription(description);
    // update() alone would show the cached layer with the old figures again.
    m_still.invalidate();
    update();
}

QString CustomerDisplayCartView::dollarTotalText() const
{
    return m_dollar.shown;
}
// Empty while riel is not shown, although m_riel is kept up to date underneath.
QString CustomerDisplayCartView::rielTotalText() const
{
    return customerDisplayShowsRiel(m_totals.settings) ? m_riel.shown : QString();
}
QString CustomerDisplayCartView::badgeText() const
{
    return m_badge.shown;
}

// Must add up to what paintTotals draws, as the panel is anchored to the bottom by this height.
// With a discount, riel shown, no tax and no customer it is 56 + 32 + 17 + 96 = 201; in dollars
// only, without discount or tax, 56 + 17 + 56 = 129.
int CustomerDisplayCartView::totalsHeight() const
{
    int h = 24 + 32; // padding, subtotal
    if (m_totals.discount > 0)
        h += 32;
    if (m_totals.tax > 0)
        h += 32;
    h += 17 + (customerDisplayShowsRiel(m_totals.settings) ? 96 : 56);
    if (m_totals.customer)
        h += 44;
    return h;
}

// The rows get what the bars and the totals leave: at a height of 768 with 201 of totals, 467
// pixels. In a view too short for both, the height stops at 0 instead of going negative.
void CustomerDisplayCartView::layoutRows()
{
    m_scroll->setGeometry(0, kHeaderBar + kTableHeader, width(),
                          std::max(0, height() - kHeaderBar - kTableHeader - totalsHeight()));
}

void CustomerDisplayCartView::resizeEvent(QResizeEvent *)
{
    layoutRows();
}

void CustomerDisplayCartView::changeEvent(QEvent *event)
{
    // The count chip is written in the new language at once, without its swap.
    if (event->type() == QEvent::LanguageChange && !m_badgeId.isNull()) {
        // The identity is the count written as text, so it can be read back here. Passing the same
        // identity makes swapTo replace the wording without starting the clock.
        const int count = m_badgeId.toInt();
        swapTo(m_badge, m_badgeId,
               t("pos.customer_display.item_count", {{"count", count}, {"plural", customerDisplayPlural(count)}}));
    }
    if (customerDisplayLookChanged(event)) {
        m_still.invalidate();
        update();
    }
    QWidget::changeEvent(event);
}

void CustomerDisplayCartView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // While a figure swaps, each frame differs; at rest the view is one still layer.
    bool swapping = false;
    for (const Swap *swap : {&m_dollar, &m_riel, &m_badge})
        swapping = swapping || swap->clock->state() == QAbstractAnimation::Running;
    if (swapping) {
        // Dropped on each moving frame, so the first frame at rest builds the layer anew instead
        // of showing the one from before the swap.
        m_still.invalidate();
        paintView(p);
        return;
    }
    m_still.draw(p, rect(), devicePixelRatioF(), event->region(), [this](QPainter &layer) { paintView(layer); });
}

void CustomerDisplayCartView::paintView(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    p.fillRect(r, Qt::white);

    QLinearGradient bar(0, 0, r.width(), 0);
    bar.setColorAt(0, cdp::kAccent);
    bar.setColorAt(1, cdp::kAccentDeep);
    p.fillRect(QRect(0, 0, r.width(), kHeaderBar), bar);
    cdp::drawReceipt(p, QRectF(16, 18, 28, 28), Qt::white);
    cdp::drawText(p, QRectF(52, 0, r.width() / 2.0, kHeaderBar), Qt::AlignVCenter | Qt::AlignLeft,
             t("pos.customer_display.your_order"), cdp::styleFont(TextRole::titleLarge, 700), Qt::white);
    const QFont badgeFont = cdp::styleFont(TextRole::labelLarge, 700);
    // Fits the wider of the old and new text, with 14 pixels on each side, so the chip does not
    // change width while one scales out and the other in.
    const qreal badgeW = std::max(QFontMetricsF(badgeFont).horizontalAdvance(m_badge.shown),
                                  QFontMetricsF(badgeFont).horizontalAdvance(m_badge.previous)) + 28;
    const QRectF badge(r.width() - 16 - badgeW, 16, badgeW, 32);
    const qreal bt = cdp::valueOf(m_badge.clock);
    for (const auto &[text, s] : {std::pair{m_badge.previous, 1 - bt}, std::pair{m_badge.shown, bt}}) {
        if (text.isEmpty() || s <= 0.001)
            continue;
        p.save();
        // Scaling works about the origin, so the badge's centre is moved there and back; the chip
        // then grows and shrinks in place.
        p.translate(badge.center());
        p.scale(s, s);
        p.translate(-badge.center());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 64));
        p.drawRoundedRect(badge, 16, 16);
        cdp::drawText(p, badge, Qt::AlignCenter, text, badgeFont, Qt::white);
        p.restore();
    }

    const QRectF header(0, kHeaderBar, r.width(), kTableHeader);
    p.fillRect(header, blend(Qt::white, cdp::kAccent, 0.08));
    // The same 16 pixel side margins and column shares as the rows, which keeps each title over
    // its cells while the rows are as wide as the view.
    const QList<QRectF> cells = columns(header.adjusted(16, 0, -16, 0));
    const char *titles[] = {"pos.customer_display.table.item", "pos.customer_display.table.qty",
                            "pos.customer_display.table.unit", "pos.customer_display.table.disc",
                            "pos.customer_display.table.total"};
    const int aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    for (int i = 0; i < 5; ++i)
        cdp::drawText(p, cells[i], aligns[i] | Qt::AlignVCenter, t(titles[i]), cdp::styleFont(TextRole::labelMedium, 700), cdp::muted());

    paintTotals(p, QRect(0, r.height() - totalsHeight(), r.width(), totalsHeight()));
}

// Draws from the top down with y as a running cursor. Each optional block adds to it, and the same
// conditions and heights stand in totalsHeight; change both together.
void CustomerDisplayCartView::paintTotals(QPainter &p, const QRect &area) const
{
    p.fillRect(area, cdp::theme().scheme().surfaceContainerLow);
    p.setPen(QPen(cdp::theme().scheme().outlineVariant, 1));
    p.drawLine(area.topLeft(), area.topRight());
    const QFont label = cdp::styleFont(TextRole::bodyLarge);
    const QFont value = cdp::styleFont(TextRole::bodyLarge, 600);
    qreal y = area.top() + 12;
    const qreal left = area.left() + 20, width = area.width() - 40;
    // Captures y by reference and moves it one 32 pixel line down with each call, so the order of
    // the calls is the order on screen.
    auto row = [&](const QString &caption, const QString &text, const QColor &color) {
        cdp::drawText(p, QRectF(left, y, width, 32), Qt::AlignLeft | Qt::AlignVCenter, caption, label, cdp::muted());
        cdp::drawText(p, QRectF(left, y, width, 32), Qt::AlignRight | Qt::AlignVCenter, text, value, color);
        y += 32;
    };
    row(t("pos.summary.subtotal"), customerDisplayDollars(m_totals.subtotal), cdp::onSurface());
    if (m_totals.discount > 0)
        row(t("pos.summary.discount"), customerDisplayDollars(-m_totals.discount), cdp::kGreen700);
    if (m_totals.tax > 0)
        row(t("pos.summary.tax"), customerDisplayDollars(m_totals.tax), cdp::onSurface());
    y += 8;
    p.setPen(QPen(cdp::theme().scheme().outlineVariant, 1));
    p.drawLine(QPointF(left, y), QPointF(left + width, y));
    y += 9;

    const QFont headline = cdp::styleFont(TextRole::headlineSmall, 700);
    if (customerDisplayShowsRiel(m_totals.settings)) {
        const QRectF box(left, y, width, 88);
        p.setPen(QPen(cdp::kAccent, 1.2));
        p.setBrush(withOpacity(cdp::kAccent, 0.08));
        p.drawRoundedRect(box, 14, 14);
        p.setPen(QPen(withOpacity(cdp::kAccent, 0.6), 1));
        p.drawLine(QPointF(box.center().x(), box.top() + 12), QPointF(box.center().x(), box.bottom() - 12));
        // Each half keeps 16 pixels to the box edge and 8 to the divider: in a box 400 wide the
        // halves run from 16 to 192 and from 208 to 384.
        const QRectF l(box.left() + 16, box.top() + 10, box.width() / 2 - 24, box.height() - 20);
        const QRectF rr(box.center().x() + 8, box.top() + 10, box.width() / 2 - 24, box.height() - 20);
        cdp::drawText(p, l, Qt::AlignLeft | Qt::AlignTop, t("pos.customer_display.total_dollar"), cdp::styleFont(TextRole::labelLarge),
                 cdp::muted());
        cdp::drawText(p, rr, Qt::AlignRight | Qt::AlignTop, t("pos.customer_display.total_riels"), cdp::styleFont(TextRole::labelLarge),
                 cdp::muted());
        const QRectF lf(l.left(), l.top() + 24, l.width(), l.height() - 24);
        const QRectF rf(rr.left(), rr.top() + 24, rr.width(), rr.height() - 24);
        cdp::drawSwap(p, lf, Qt::AlignLeft | Qt::AlignVCenter, m_dollar.shown, m_dollar.previous, cdp::valueOf(m_dollar.clock),
                 headline, cdp::kAccent);
        cdp::drawSwap(p, rf, Qt::AlignRight | Qt::AlignVCenter, m_riel.shown, m_riel.previous, cdp::valueOf(m_riel.clock),
                 headline, cdp::kAccent);
        y += 96;
    } else {
        const QRectF line(left, y, width, 48);
        cdp::drawText(p, line, Qt::AlignLeft | Qt::AlignVCenter, t("pos.cart.total"), cdp::styleFont(TextRole::titleLarge, 700),
                 cdp::onSurface());
        cdp::drawSwap(p, line, Qt::AlignRight | Qt::AlignVCenter, m_dollar.shown, m_dollar.previous, cdp::valueOf(m_dollar.clock),
                 cdp::styleFont(TextRole::headlineMedium, 700), cdp::kAccent);
        y += 56;
    }

    if (m_totals.customer) {
        const QFont small = cdp::styleFont(TextRole::bodySmall);
        const QFont pointsFont = cdp::styleFont(TextRole::bodySmall, 700);
        const QString name = m_totals.customer->name;
        // A balance of zero or less draws neither star nor points, and the chip is sized without
        // them.
        const bool points = m_totals.customer->loyaltyPoints > 0;
        const QString pointsText =
            points ? t("pos.customer_display.points", {{"points", m_totals.customer->loyaltyPoints}}) : QString();
        // Has to match the offsets below: the name starts at 34 and the points text 28 after the
        // name ends, which leaves 12 pixels at the right edge with points and 14 without.
        const qreal w = 24 + QFontMetricsF(small).horizontalAdvance(name)
                        + (points ? 26 + QFontMetricsF(pointsFont).horizontalAdvance(pointsText) : 0) + 24;
        const QRectF chip(area.center().x() - w / 2, y + 4, w, 32);
        p.setPen(QPen(cdp::theme().scheme().outlineVariant, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(chip, 16, 16);
        cdp::drawPerson(p, QPointF(chip.left() + 20, chip.center().y()), 18, cdp::muted());
        qreal x = chip.left() + 34;
        cdp::drawText(p, QRectF(x, chip.top(), w, chip.height()), Qt::AlignLeft | Qt::AlignVCenter, name, small, cdp::muted());
        x += QFontMetricsF(small).horizontalAdvance(name) + 8;
        if (points) {
            cdp::drawStar(p, QPointF(x + 8, chip.center().y()), 8, cdp::kAccent);
            cdp::drawText(p, QRectF(x + 20, chip.top(), w, chip.height()), Qt::AlignLeft | Qt::AlignVCenter, pointsText,
                     pointsFont, cdp::kAmber700);
        }
    }
}

} // namespace zv

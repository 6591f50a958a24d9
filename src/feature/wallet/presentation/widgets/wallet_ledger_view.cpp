/*
 * Paints the wallet ledger on top of CardListBody, which decides where rows lie and asks back
 * through two lambdas for a row's height and its drawing. setEntries() stores the rows and tells
 * the base whether they grew or were replaced; paintRow() then draws a row straight from
 * m_entries. Wrapped notes and date texts are kept in m_texts, indexed like m_entries and filled
 * during painting, so whatever changes the rows' identity or the time zone has to clear it.
 */
#include "feature/wallet/presentation/widgets/wallet_ledger_view.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/wallet/domain/entities/wallet_money.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace zv {

namespace {

constexpr int kLedgerPadX = 16;
constexpr int kLedgerCircle = 40;
constexpr int kLedgerTrailingWidth = 120;

// At most two lines of `text` in `width`, the second cut with an ellipsis.
QStringList ledgerNoteLines(const QString &text, const QFont &font, int width)
{
    // The first line is broken by the text layout at a word boundary, and everything after it
    // becomes one elided second line. A note that fits in `width` leaves no rest and yields a
    // single line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {};
    }
    // The width must be set before the length is read, since it is what decides how many
    // characters the line takes.
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    QStringList lines{text.left(firstEnd).trimmed()};
    const QString rest = text.mid(firstEnd).trimmed();
    if (!rest.isEmpty())
        lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
    return lines;
}

} // namespace

// Both lambdas read m_entries, which is constructed only after the CardListBody base, so they may
// not run before the base constructor has returned. A row's height depends on its note alone: 64
// without one, 84 with one, however many lines the note fills.
WalletLedgerView::WalletLedgerView(QWidget *parent)
    : CardListBody(CardDelegate{[this](int index, int) {
                                    return m_entries.at(index).note.isEmpty() ? plainRowHeight : notedRowHeight;
                                },
                                {}, {},
                                [this](QPainter &painter, int index, const QRect &box) {
                                    painter.setRenderHint(QPainter::Antialiasing);
                                    paintRow(painter, index, box);
                                }},
                   parent)
{
    setObjectName(QStringLiteral("walletLedger"));
    setFixedHeight(0);
    // The row titles and badges are translated as they are drawn.
    onLanguageChange(this, [this] { update(); });
}

void WalletLedgerView::setEntries(const QList<StoreWalletTransaction> &entries)
{
    const qsizetype shown = m_entries.size();
    // The size test comes first because std::equal reads as many items from `entries` as there are
    // rows shown. With 20 rows shown, a list of 40 that starts with the same 20 appends; a shorter
    // list or one changed row replaces.
    const bool appends = entries.size() >= shown && std::equal(m_entries.cbegin(), m_entries.cend(), entries.cbegin());
    if (appends && entries.size() == shown)
        return;
    // Stored before the base hears of the new count, because the height lambda looks rows up in
    // m_entries.
    m_entries = entries;
    if (appends) {
        setCount(int(m_entries.size()));
    } else {
        // Cached texts belong to row indexes, so they would show under the wrong entries after a
        // replacement. An append leaves the indexes alone and keeps them.
        m_texts.clear();
        reset(int(m_entries.size()));
    }
}

int WalletLedgerView::rowAt(int y) const
{
    return list().rowAt(0, y);
}

QRect WalletLedgerView::rowRect(int row) const
{
    // `row` must be a valid index; only the vertical place comes from the list, while the width is
    // the whole widget's.
    const QRect place = list().rects().at(row);
    return QRect(0, place.top(), width(), place.height());
}

void WalletLedgerView::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    // The cached dates were formatted in the old zone; the next paint works them out again.
    m_texts.clear();
    update();
}

QSize WalletLedgerView::sizeHint() const
{
    return {360, contentHeight()};
}

void WalletLedgerView::paintRow(QPainter &painter, int row, const QRect &box) const
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const StoreWalletTransaction &entry = m_entries.at(row);
    const WalletLedgerLook look = walletLedgerLook(entry, scheme.error, scheme.errorContainer);

    const QRect circle(box.left() + kLedgerPadX, box.top() + 12, kLedgerCircle, kLedgerCircle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.background);
    painter.drawEllipse(circle);
    const QPixmap arrow = SvgIcon::pixmap(look.incoming ? QStringLiteral("arrow_down") : QStringLiteral("arrow_up"),
                                          look.foreground, 20, devicePixelRatioF());
    // The centre of a 40 px QRect rounds down, so an offset of 9 leaves 10 px on each side of the
    // 20 px arrow.
    painter.drawPixmap(QRect(circle.center().x() - 9, circle.center().y() - 9, 20, 20), arrow);

    const int textLeft = circle.right() + 14;
    const int trailingLeft = box.right() - kLedgerPadX - kLedgerTrailingWidth;
    // In a box 360 wide starting at 0, the text starts at 69 and the amount column at 223, which
    // leaves 146 for the text. Narrow boxes stop at 40.
    const int textWidth = std::max(40, trailingLeft - textLeft - 8);

    QFont title = theme.font(TextRole::titleSmall);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(scheme.onSurface);
    int y = box.top() + 12;
    const QFontMetrics titleMetrics(title);
    painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(t(look.typeKey), Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 2;

    const QFont small = theme.font(TextRole::bodySmall);
    const QFontMetrics smallMetrics(small);
    // Grown here rather than in setEntries(), and before the reference below is taken, since a
    // resize could move the items.
    if (m_texts.size() < m_entries.size())
        m_texts.resize(m_entries.size());
    RowText &text = m_texts[row];
    // A new item has width -1, which never equals a text width of at least 40, so the first paint
    // always fills it. Later paints redo the work only when the width changes.
    if (text.width != textWidth) {
        text.width = textWidth;
        text.noteLines = entry.note.isEmpty() ? QStringList() : ledgerNoteLines(entry.note, small, textWidth);
        text.date = entry.createdAt ? walletDateText(*entry.createdAt, m_zone) : QString();
    }
    painter.setFont(small);
    painter.setPen(scheme.onSurfaceVariant);
    if (!entry.note.isEmpty()) {
        for (const QString &line : std::as_const(text.noteLines)) {
            painter.drawText(QRect(textLeft, y, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += smallMetrics.height();
        }
    }
    // `y` has moved past the note lines, so the date follows them, or sits right under the title
    // when there is no note.
    if (entry.createdAt)
        painter.drawText(QRect(textLeft, y, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text.date);

    QFont amount = theme.font(TextRole::titleSmall);
    amount.setBold(true);
    painter.setFont(amount);
    painter.setPen(look.foreground);
    const QFontMetrics amountMetrics(amount);
    const QRect amountBox(trailingLeft, box.top() + 12, kLedgerTrailingWidth, amountMetrics.height());
    painter.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, look.amountText);

    if (look.pending) {
        QFont badgeFont = theme.font(TextRole::labelSmall);
        badgeFont.setWeight(QFont::DemiBold);
        const QFontMetrics badgeMetrics(badgeFont);
        const QString badge = t("wallet.pending");
        const int badgeWidth = badgeMetrics.horizontalAdvance(badge) + 16;
        // QRect::right() is the last pixel inside the box, one less than left plus width, so the 1
        // added makes the badge end flush with the amount. Its width includes 8 px of padding on
        // each side.
        const QRectF badgeBox(amountBox.right() - badgeWidth + 1, amountBox.bottom() + 4, badgeWidth, badgeMetrics.height() + 4);
        QPainterPath pill;
        pill.addRoundedRect(badgeBox, badgeBox.height() / 2, badgeBox.height() / 2);
        painter.fillPath(pill, kWalletPendingFill);
        painter.setFont(badgeFont);
        painter.setPen(kWalletPendingText);
        painter.drawText(badgeBox, Qt::AlignCenter, badge);
    }

    painter.setPen(scheme.outlineVariant);
    painter.drawLine(QPoint(textLeft, box.bottom()), QPoint(box.right() - kLedgerPadX, box.bottom()));
}

} // namespace zv

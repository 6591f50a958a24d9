/*
 * Shows the template's elements as rows in a scroll area and reports what the user wants done with
 * them. It never changes the elements itself: buttons, checkbox and drag handle lead to signals
 * carrying row indexes, and setElements() then rebuilds the rows from a new list. A drag runs from
 * beginDrag() through dragTo() to endDrag(), driven by the handle's mouse events, with m_dragging
 * holding the dragged row or -1. Pointer positions are turned into coordinates of the scrolled
 * body, the same ones the row geometries use.
 */
#include "feature/printing/presentation/widgets/receipt_template_element_list.h"

#include "core/theme/app_theme.h"
#include "feature/printing/presentation/widgets/receipt_template_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Shared by the remove button and the gap that replaces it, so both kinds of row line up.
constexpr int removeButtonWidth = 32;

// The grip at the start of a row: pressing it starts a reorder drag of that row.
class DragHandle final : public QLabel {
public:
    DragHandle(ReceiptTemplateElementList *list, int index, QWidget *parent)
        : QLabel(QStringLiteral("\u2630"), parent), m_list(list), m_index(index)
    {
        setObjectName(QStringLiteral("rowHandle"));
        setCursor(Qt::OpenHandCursor);
        setToolTip(QStringLiteral("Drag to reorder"));
        setFixedWidth(22);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_list->beginDrag(m_index);
        // Accepting the press makes the handle receive the moves and the release that follow, even
        // once the pointer has left it.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Also called when another button is held; dragTo() ignores it unless a left press has
        // started a drag.
        m_list->dragTo(yInRows(event));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_list->endDrag(yInRows(event));
        event->accept();
    }

private:
    int yInRows(QMouseEvent *event) const
    {
        // Going through global coordinates takes scrolling into account: with the list scrolled
        // down by 100, a pointer 40 below the top of the viewport gives 140.
        return m_list->widget()->mapFromGlobal(mapToGlobal(event->position().toPoint())).y();
    }

    ReceiptTemplateElementList *m_list;
    int m_index;
};

} // namespace

ReceiptTemplateElementList::ReceiptTemplateElementList(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("templateElementList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_body);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    // The stretch stays the last layout item and keeps the rows packed at the top; setElements()
    // inserts the rows in front of it.
    m_rowsLayout->addStretch(1);
    setWidget(m_body);
    // A child of the body but not in its layout, so it can be placed freely between rows without
    // moving them.
    m_dropMarker = new QFrame(m_body);
    m_dropMarker->setObjectName(QStringLiteral("templateDropMarker"));
    m_dropMarker->setFixedHeight(3);
    m_dropMarker->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppTheme::current().scheme().primary.name()));
    m_dropMarker->hide();
}

void ReceiptTemplateElementList::setElements(const ReceiptElementList &elements)
{
    // Remembered because a rebuild would otherwise risk losing the user's place in the list.
    const int scrolled = verticalScrollBar()->value();
    // Later, not now: the change may come from a control inside a row that is still
    // handling its own click.
    for (QWidget *old : std::as_const(m_rows)) {
        // Leaves the layout at once, although the widget itself goes later, so that the insert
        // positions below count new rows only.
        m_rowsLayout->removeWidget(old);
        retireWidget(old);
    }
    m_rows.clear();
    for (int i = 0; i < elements.size(); ++i) {
        QWidget *row = buildRow(*elements.at(i), i);
        m_rowsLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    // Ends a drag in progress, since its index refers to the old rows. A late release from an old
    // handle then does nothing.
    m_dragging = -1;
    m_dropMarker->hide();
    m_body->adjustSize();
    // Restored after the body has its new size; if the list became shorter, the scroll bar limits
    // the value to its new range.
    verticalScrollBar()->setValue(scrolled);
}

// The index is built into the handle and the signal connections, so a row is only valid for the
// position it was made for. Any change in order or count needs a rebuild through setElements().
QWidget *ReceiptTemplateElementList::buildRow(const ReceiptTemplateElement &element, int index)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QFrame(m_body);
    row->setObjectName(QStringLiteral("templateRow") + QString::number(index));
    row->setProperty("hiddenElement", !element.visible);
    // The selector names this one frame, which keeps the grey background of a hidden element off
    // the widgets inside the row.
    row->setStyleSheet(element.visible ? QStringLiteral("QFrame#%1 { border-radius: 8px; }").arg(row->objectName())
                                       : QStringLiteral("QFrame#%1 { background: #F0F0F0; border-radius: 8px; }")
                                             .arg(row->objectName()));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 4, 4, 4);
    line->addWidget(new DragHandle(this, index, row));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    auto *icon = plainLabel(row);
    icon->setPixmap(receiptElementIcon(element.type, scheme.onSurfaceVariant, 16).pixmap(16, 16));
    auto *title = plainLabel(receiptElementLabel(element.type), row);
    title->setObjectName(QStringLiteral("rowTitle"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    texts->addLayout(titleRow);
    const QString subtitle = receiptElementSubtitle(element);
    if (!subtitle.isEmpty()) {
        auto *sub = plainLabel(row);
        sub->setObjectName(QStringLiteral("rowSubtitle"));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        // The lock marks a required element on screen only; the "fullText" property holds the
        // subtitle without it.
        const QString shown = element.isDeletable() ? subtitle : QStringLiteral("\U0001F512 ") + subtitle;
        sub->setProperty("fullText", subtitle);
        // Only the first line is shown, cut to 220 pixels: "Thank you\nCome again" appears as
        // "Thank you", while "fullText" keeps both lines.
        sub->setText(sub->fontMetrics().elidedText(shown.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, 220));
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);

    auto *edit = new QToolButton(row);
    edit->setObjectName(QStringLiteral("rowEdit"));
    edit->setToolTip(QStringLiteral("Edit"));
    edit->setText(QStringLiteral("\u270E"));
    edit->setAutoRaise(true);
    auto *visible = new QCheckBox(row);
    visible->setObjectName(QStringLiteral("rowVisible"));
    visible->setChecked(element.visible);
    visible->setToolTip(element.visible ? QStringLiteral("Hide") : QStringLiteral("Show"));
    line->addWidget(edit);
    line->addWidget(visible);
    if (element.isDeletable()) {
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("rowRemove"));
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.error, 18));
        remove->setAutoRaise(true);
        remove->setFixedWidth(removeButtonWidth);
        line->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, index] { Q_EMIT removeRequested(index); });
    } else {
        // Fills the place of the missing button and the layout spacing before it, so edit and
        // checkbox stay in the same columns. With a spacing of 6 that is 38 pixels.
        line->addSpacing(removeButtonWidth + line->spacing());
    }
    connect(edit, &QToolButton::clicked, this, [this, index] { Q_EMIT editRequested(index); });
    // clicked comes from the user's action and not from setChecked(), so setting the state in code
    // sends no request.
    connect(visible, &QCheckBox::clicked, this, [this, index] { Q_EMIT visibilityToggled(index); });
    return row;
}

// Counts the rows whose centre lies above y, giving 0 up to the number of rows. With centres at
// 20, 60 and 100, y 5 gives 0, y 70 gives 2 and y 150 gives 3. The dragged row is counted too, as
// ReceiptTemplateEditing::reorder() expects of its newIndex.
int ReceiptTemplateElementList::dropIndexAt(int y) const
{
    int index = 0;
    for (QWidget *row : m_rows) {
        if (row->geometry().center().y() < y)
            ++index;
    }
    return index;
}

void ReceiptTemplateElementList::beginDrag(int index)
{
    m_dragging = index;
}

void ReceiptTemplateElementList::dragTo(int y)
{
    if (m_dragging < 0 || m_rows.isEmpty())
        return;
    const int index = dropIndexAt(y);
    // The marker sits in the 2 pixel gap above the row it would push down. Behind the last row
    // there is no such row, so it goes just below that row's bottom edge.
    const int markerY = index < m_rows.size() ? m_rows.at(index)->geometry().top() - 2
                                              : m_rows.constLast()->geometry().bottom() + 1;
    m_dropMarker->setGeometry(0, markerY, m_body->width(), 3);
    m_dropMarker->show();
    // Rows built after the marker lie above it in the stacking order and would cover it.
    m_dropMarker->raise();
    // Scrolls along when the pointer comes within 24 pixels of the top or bottom edge, so a row
    // can be dragged beyond the visible part.
    ensureVisible(0, y, 0, 24);
}

void ReceiptTemplateElementList::endDrag(int y)
{
    if (m_dragging < 0)
        return;
    // Cleared before the signal goes out, because a slot may call setElements() straight away and
    // must not find a drag still running.
    const int from = std::exchange(m_dragging, -1);
    m_dropMarker->hide();
    Q_EMIT reordered(from, dropIndexAt(y));
}

} // namespace zv

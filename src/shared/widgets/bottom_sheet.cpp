/*
 * Shows a modal sheet at the foot of its parent window in one of two modes. Without heights,
 * place() measures the content and fits it into room(); with heights, m_fraction of the host's
 * height decides, and the drag handle changes it. Both modes centre the sheet and put its foot on
 * the bottom edge of the room. Handle and host events arrive through eventFilter(). Closing is
 * refused in reject() and closeEvent() unless the sheet is dismissable or finish() has set
 * m_closing.
 */
#include "shared/widgets/bottom_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/see_through.h"
#include "shared/widgets/sheet_host.h"
#include "shared/widgets/unsaved_input.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The strip over the top of the body that takes drags: the top margin, the pill and the gap
// under it, so it covers none of the content.
constexpr int kSheetDragStripHeight = 22;

// Keeps the alpha, which QColor::name() in its default format would drop.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// The parent is the anchor's whole window, not the anchor. The sheet deletes itself once closed,
// so a pointer kept to it must not be used after that.
BottomSheet::BottomSheet(QWidget *anchor, bool dismissable, int maxWidth)
    : QDialog(anchor ? anchor->window() : nullptr), m_dismissable(dismissable), m_maxWidth(maxWidth)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    makeSeeThrough(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const ColorScheme &s = AppTheme::current().scheme();
    m_body = new QFrame(this);
    m_body->setObjectName(QStringLiteral("sheetBody"));
    m_body->setStyleSheet(QStringLiteral("QFrame#sheetBody { background: %1; border-top-left-radius: 28px;"
                                         " border-top-right-radius: 28px; }")
                              .arg(s.surfaceContainerLow.name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(24, 10, 24, 24);
    m_column->setSpacing(12);
    auto *handle = new QFrame(m_body);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(rgba(withOpacity(s.onSurfaceVariant, 0.4))));
    m_column->addWidget(handle, 0, Qt::AlignHCenter);
    m_column->addSpacing(8);
    // Drawn by the pill under it; outside the layout so that the sheet looks the same.
    m_dragHandle = new QWidget(m_body);
    m_dragHandle->setObjectName(QStringLiteral("sheetDragHandle"));
    m_dragHandle->setCursor(Qt::SizeVerCursor);
    m_dragHandle->installEventFilter(this);
    m_dragHandle->hide();
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

BottomSheet::~BottomSheet() = default;

void BottomSheet::finish()
{
    // Set before done(), so that the checks in closeEvent() and reject() let even a sheet that is
    // not dismissable go.
    m_closing = true;
    done(QDialog::Accepted);
}

void BottomSheet::setHeights(const SheetHeights &heights)
{
    SheetHeights h;
    h.maximum = std::clamp(heights.maximum, 0.0, 1.0);
    h.minimum = std::clamp(heights.minimum, 0.0, h.maximum);
    h.initial = std::clamp(heights.initial, h.minimum, h.maximum);
    m_heights = h;
    m_fraction = h.initial;
    // The fraction, not the content, sets the height from now on.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // A minimum left from the content would stop the sheet from being dragged shorter than it.
    setMinimumSize(0, 0);
    m_dragHandle->show();
    m_dragHandle->raise();
    // A sheet not yet shown is placed by showEvent().
    if (isVisible())
        place();
}

int BottomSheet::hostHeight() const
{
    return parentWidget() ? parentWidget()->height() : height();
}

QRect BottomSheet::room() const
{
    QWidget *host = parentWidget();
    if (!host)
        return {};
    // Hosted in its window, the sheet lies on a layer over the content: local coordinates, and
    // room above it so that the backdrop still shows.
    if (!isWindow()) {
        const QRect area = SheetHost::areaOf(this);
        return (area.isEmpty() ? host->rect() : area).adjusted(0, SheetHost::kMargin, 0, 0);
    }
    return QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
}

void BottomSheet::place()
{
    const QRect area = room();
    if (area.isEmpty())
        return;
    // The pixel height is worked out anew from the fraction on every call: 0.5 of a host 800 high
    // gives 400, and 300 once the host has shrunk to 600.
    if (m_heights) {
        setSheetHeight(int(std::lround(m_fraction * hostHeight())));
        return;
    }
    if (isWindow())
        adjustSize();
    const int w = std::min(area.width(), m_maxWidth);
    // Wrapped text makes the height depend on the width, and heightForWidth() is negative when it
    // does not, hence the larger of it and the size hint.
    auto wanted = [this, w] {
        const int forWidth = heightForWidth(w);
        return std::max(forWidth > 0 ? forWidth : 0, sizeHint().height());
    };
    int h = wanted();
    // Content taller than the room scrolls between the handle and the buttons, which stay in view.
    if (h > area.height() && !isWindow() && !m_bodyScrolls) {
        // Set before the attempt, so it is made once per sheet even if it fails. When it succeeds
        // the layout is activated and measured again, because the old height no longer holds.
        m_bodyScrolls = true;
        if (SheetHost::scrollBody(m_column, 2)) {
            layout()->activate();
            h = wanted();
        }
    }
    h = std::min(area.height(), h);
    // setGeometry() does not go below the minimum size, so a minimum larger than the room would
    // push the foot past the bottom edge.
    setMinimumSize(minimumSize().boundedTo(QSize(w, h)));
    // QRect::bottom() is the last row inside, hence the added 1. In an area 1000 by 800 at the
    // origin, a sheet 640 by 300 lands at x 180, y 500.
    setGeometry(area.left() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
}

void BottomSheet::setSheetHeight(int height)
{
    const QRect area = room();
    if (area.isEmpty())
        return;
    const int w = std::min(area.width(), m_maxWidth);
    // The low end is 1 and not the sheet's minimum, because a drag may pull it below that before
    // letting go.
    const int h = std::clamp(height, 1, std::max(1, area.height()));
    setGeometry(area.left() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
}

void BottomSheet::reject()
{
    if (m_dismissable || m_closing)
        QDialog::reject();
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Above whatever content was added after the heights were set.
    if (m_heights)
        m_dragHandle->raise();
    place();
}

void BottomSheet::closeEvent(QCloseEvent *event)
{
    if (!m_dismissable && !m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BottomSheet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The handle is in no layout, so its strip has to follow the body's width by hand.
    m_dragHandle->setGeometry(0, 0, m_body->width(), kSheetDragStripHeight);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dragHandle && m_heights)
        return handleDragEvent(event) || QDialog::eventFilter(watched, event);
    // Only a resizable sheet that is a window of its own follows its host here. Being placed in
    // global coordinates, it must react to the host's moves as well as its resizes.
    if (watched == parentWidget() && m_heights && isVisible() && isWindow()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QDialog::eventFilter(watched, event);
}

// A drag lasts from a left press to the left release, with m_drag holding the starting point in
// between. Positions are global because the handle moves along with the sheet, which would distort
// local ones.
bool BottomSheet::handleDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_drag = Drag{mouse->globalPosition().y(), height()};
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_drag)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Above the maximum the sheet stops; below the minimum it follows, as a hint that
        // letting go there dismisses it.
        const int maximum = int(std::lround(m_heights->maximum * hostHeight()));
        // Moving up makes the sheet taller: pressed at 500 with a height of 400, a pointer at 450
        // gives 450.
        const int dragged = m_drag->pressHeight - int(std::lround(mouse->globalPosition().y() - m_drag->pressY));
        const int h = std::clamp(dragged, 1, std::max(1, maximum));
        // Stored at each step, so that a later place() keeps the dragged height. The lower bound
        // of 1 avoids dividing by zero.
        m_fraction = double(h) / std::max(1, hostHeight());
        setSheetHeight(h);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_drag || mouse->button() != Qt::LeftButton)
            return false;
        m_drag.reset();
        const int minimum = int(std::lround(m_heights->minimum * hostHeight()));
        // With a host 800 high and a minimum of 0.25 the limit is 200: released at 200 the sheet
        // stays, at 150 it closes. If it is not dismissable, or dialogMayClose() says no, it goes
        // back to 200.
        if (height() < minimum) {
            if (m_dismissable && dialogMayClose(this, [this] { reject(); })) {
                reject();
                return true;
            }
            m_fraction = m_heights->minimum;
            place();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace zv

#include "shared/widgets/collapsing_header.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

CollapsingHeader::CollapsingHeader(int expandedHeight, int toolbarHeight, QWidget *parent)
    : QWidget(parent), m_expanded(std::max(expandedHeight, toolbarHeight)), m_toolbar(toolbarHeight)
{
    setObjectName(QStringLiteral("collapsingHeader"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(m_expanded);

    m_expandedPart = new QWidget(this);
    m_expandedPart->setObjectName(QStringLiteral("collapsingHeaderExpanded"));
    m_expandedLayout = new QVBoxLayout(m_expandedPart);
    m_expandedLayout->setContentsMargins(16, 0, 16, 12);

    // The toolbar paints its own background, so the expanded part slides under it.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("collapsingHeaderBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(4, 0, 8, 0);
    auto *back = new QToolButton(m_bar);
    back->setObjectName(QStringLiteral("collapsingHeaderBack"));
    back->setAutoRaise(true);
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), Qt::white, 22));
    connect(back, &QToolButton::clicked, this, [this] { goBack(this); });
    // Esc leaves the page as the arrow does, while the arrow shows.
    bindEscapeToBack(back);
    m_back = back;
    m_title = plainLabel(m_bar);
    m_title->setObjectName(QStringLiteral("collapsingHeaderTitle"));
    QFont f = m_title->font();
    f.setPointSize(15);
    f.setBold(true);
    m_title->setFont(f);
    // The title keeps its stretch while hidden (header open), so the arrow stays at the left
    // and the actions at the right instead of drifting to the middle of the bar.
    QSizePolicy titlePolicy = m_title->sizePolicy();
    titlePolicy.setRetainSizeWhenHidden(true);
    m_title->setSizePolicy(titlePolicy);
    m_barLayout->addWidget(m_back);
    m_barLayout->addWidget(m_title, 1);
    // The back button only shows where there is a page to go back to.
    m_back->setVisible(false);
    setBackground(QColor(0x33, 0x33, 0x33));
    placeParts();
}

void CollapsingHeader::setBackground(const QColor &colour)
{
    const QString css = QStringLiteral("background: %1; color: white;").arg(colour.name());
    setStyleSheet(QStringLiteral("#collapsingHeader, #collapsingHeaderBar { %1 } QLabel { color: white; background: transparent; }")
                      .arg(css));
}

void CollapsingHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

void CollapsingHeader::setActions(const QList<QWidget *> &actions)
{
    for (QWidget *action : actions) {
        action->setParent(m_bar);
        m_barLayout->addWidget(action);
    }
}

void CollapsingHeader::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

void CollapsingHeader::follow(QScrollArea *area)
{
    if (m_area) {
        m_area->verticalScrollBar()->disconnect(this);
        m_area->viewport()->removeEventFilter(this);
    }
    m_area = area;
    if (!area)
        return;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { apply(value); });
    area->viewport()->installEventFilter(this);
    refit();
}

void CollapsingHeader::refit()
{
    if (!m_area || !m_area->widget())
        return;
    // With the header closed the viewport grows by what the header gave up; the content
    // must still scroll that far, or the scroll bar would clamp and reopen the header.
    const int closedViewport = m_area->viewport()->height() + (height() - m_toolbar);
    QWidget *content = m_area->widget();
    // Never below what the content's own rows need: a set minimum is what the scroll area gives
    // the content, and a smaller one squeezes every row. Its layout asks again as rows come.
    content->installEventFilter(this);
    const int rows = content->layout() ? content->layout()->minimumSize().height() : 0;
    content->setMinimumHeight(std::max(closedViewport + (m_expanded - m_toolbar), rows));
    apply(m_area->verticalScrollBar()->value());
}

void CollapsingHeader::setOffset(int offset)
{
    apply(offset);
}

qreal CollapsingHeader::collapse() const
{
    if (m_expanded == m_toolbar)
        return 1;
    return qreal(m_expanded - height()) / qreal(m_expanded - m_toolbar);
}

void CollapsingHeader::apply(int offset)
{
    m_offset = std::max(0, offset);
    const int h = std::clamp(m_expanded - m_offset, m_toolbar, m_expanded);
    if (h != height())
        setFixedHeight(h);
    m_title->setVisible(collapse() > 0.7);
    placeParts();
}

void CollapsingHeader::placeParts()
{
    m_bar->setGeometry(0, 0, width(), m_toolbar);
    const int part = m_expanded - m_toolbar;
    m_expandedPart->setGeometry(0, height() - part, width(), part);
    m_expandedPart->setVisible(height() > m_toolbar);
    m_bar->raise();
}

bool CollapsingHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        refit();
    else if (m_area && watched == m_area->widget() && event->type() == QEvent::LayoutRequest)
        refit();
    return QWidget::eventFilter(watched, event);
}

void CollapsingHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

} // namespace zv

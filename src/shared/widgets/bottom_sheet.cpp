#include "shared/widgets/bottom_sheet.h"

#include "core/theme/app_theme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

BottomSheet::BottomSheet(QWidget *anchor, bool dismissable, int maxWidth)
    : QDialog(anchor ? anchor->window() : nullptr), m_dismissable(dismissable), m_maxWidth(maxWidth)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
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
}

BottomSheet::~BottomSheet() = default;

void BottomSheet::finish()
{
    m_closing = true;
    done(QDialog::Accepted);
}

void BottomSheet::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    adjustSize();
    const int w = std::min(host->width(), m_maxWidth);
    const int h = std::min(host->height(), heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height());
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    setGeometry(origin.x() + (host->width() - w) / 2, origin.y() + host->height() - h, w, h);
}

void BottomSheet::reject()
{
    if (m_dismissable || m_closing)
        QDialog::reject();
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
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

} // namespace zv

#include "feature/pos/presentation/widgets/barrier_dialog.h"

#include "shared/widgets/see_through.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zv {

BarrierDialog::BarrierDialog(QWidget *context, QColor barrier, bool barrierDismisses)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_barrier(barrier),
      m_barrierDismisses(barrierDismisses)
{
    setModal(true);
    // Hosted inside the window, the host's backdrop is the barrier: it closes the dialog only
    // where the barrier would.
    setProperty("dismissable", barrierDismisses);
    makeSeeThrough(this);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("barrierDialogCard"));
    m_card->setAutoFillBackground(true);
    m_card->setStyleSheet(QStringLiteral("#barrierDialogCard { background: palette(window); border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->addWidget(m_card, 0, Qt::AlignCenter);
    if (!parentWidget())
        resize(1024, 768);
}

BarrierDialog::~BarrierDialog() = default;

void BarrierDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // Inside the window the layer under the dialog dims the page already.
    if (!isWindow())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_barrier);
}

void BarrierDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        if (m_barrierDismisses)
            reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void BarrierDialog::showEvent(QShowEvent *event)
{
    // The barrier covers the window the dialog was opened from.
    if (QWidget *host = parentWidget(); host && isWindow())
        setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
    QDialog::showEvent(event);
}

} // namespace zv

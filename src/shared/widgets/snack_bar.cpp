/*
 * Lays a short message over the foot of a window and removes it when its time is up. show()
 * retires the bar already there, then the constructor styles, places and shows the new one and
 * starts its timer. The timeout closes the bar, which also deletes it, so a pointer from show()
 * doesn't outlive that. No list of bars is kept: current() finds the one shown by its object name
 * among the window's direct children.
 */
#include "shared/widgets/snack_bar.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace zv {

namespace {

const char *const kSnackBarName = "snackBar";

} // namespace

SnackBar::SnackBar(QWidget *host, const QString &message, int durationMs)
    : QFrame(host), m_label(plainLabel(message, this)), m_timer(new QTimer(this)), m_durationMs(durationMs)
{
    setObjectName(QLatin1String(kSnackBarName));
    setAttribute(Qt::WA_DeleteOnClose);
    const SnackBarStyle &style = AppTheme::current().snackBar();
    setAutoFillBackground(false);
    // In a style sheet the "::" of a class name is written "--", so this selector matches
    // zv::SnackBar.
    setStyleSheet(QStringLiteral("zv--SnackBar { background: %1; border-radius: %2px; } QLabel { color: %3; font-size: 14px; "
                                 "font-weight: 500; background: transparent; }")
                      .arg(style.background.name(QColor::HexArgb))
                      .arg(int(style.radius))
                      .arg(style.text.name(QColor::HexArgb)));
    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(style.horizontalInset), int(style.verticalInset), int(style.horizontalInset),
                            int(style.verticalInset));
    row->addWidget(m_label);
    AppTheme::setElevation(this, style.elevation, QColor(0, 0, 0, 90));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    host->installEventFilter(this);
    place();
    // Qualified because the static show() hides the inherited one.
    QFrame::show();
    raise();
    // A zero or negative duration becomes 1 ms, while durationMs() still returns the value passed
    // in.
    m_timer->start(std::max(1, durationMs));
}

SnackBar *SnackBar::show(QWidget *context, const QString &message, int durationMs)
{
    if (!context)
        return nullptr;
    QWidget *host = context->window();
    if (SnackBar *shown = current(context)) {
        // deleteLater() leaves the old bar a child until the event loop runs; without its name,
        // current() can't find it in the meantime.
        shown->setObjectName(QString());
        shown->hide();
        shown->deleteLater();
    }
    return new SnackBar(host, message, durationMs);
}

SnackBar *SnackBar::current(QWidget *context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<SnackBar *>(QLatin1String(kSnackBarName), Qt::FindDirectChildrenOnly);
}

QString SnackBar::text() const
{
    return m_label->text();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    QWidget *host = parentWidget();
    // A host 400 wide gives 368, with 16 free on each side; one 1000 wide stops at maxWidth, 560.
    const int width = std::min(maxWidth, std::max(120, host->width() - 32));
    // Set before the height is asked for, since the wrapped text's height depends on this width.
    m_label->setFixedWidth(width - layout()->contentsMargins().left() - layout()->contentsMargins().right());
    const int height = layout()->sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - 16, width, height);
}

} // namespace zv

#include "feature/notification/presentation/widgets/notification_badge.h"

#include "core/theme/app_theme.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace zv {

namespace {

constexpr int kInset = 4;
constexpr int kMinSide = 18;

class Pill final : public QWidget {
public:
    explicit Pill(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("notificationBadgePill"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = AppTheme::current().font(TextRole::labelSmall);
        f.setPixelSize(10);
        f.setWeight(QFont::Black);
        setFont(f);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
    }

    void setText(const QString &text)
    {
        m_text = text;
        // One digit sits without side insets; longer texts get 5 on each side.
        const int inset = text.size() > 1 ? 5 : 0;
        const int width = std::max(kMinSide, fontMetrics().horizontalAdvance(text) + 2 * inset);
        setFixedSize(width, kMinSide);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(scheme.surface, 1.5));
        painter.setBrush(scheme.error);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(scheme.onError);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

QString notificationBadgeText(qint64 total)
{
    if (total < 1)
        return {};
    return total > 99 ? QStringLiteral("99+") : QString::number(total);
}

NotificationBadge::NotificationBadge(QAbstractButton *button, std::shared_ptr<NotificationBadgeCubit> badge,
                                     QWidget *parent)
    : QWidget(parent), m_button(button), m_badge(std::move(badge))
{
    setObjectName(QStringLiteral("notificationBadge"));
    auto *layout = new QHBoxLayout(this);
    // Room above the button for the part of the pill that stands out.
    layout->setContentsMargins(0, kInset, 0, 0);
    layout->addWidget(m_button);
    auto *pill = new Pill(this);
    m_pill = pill;
    pill->hide();
    if (m_badge)
        connect(m_badge.get(), &StateHolder::stateChanged, this, &NotificationBadge::follow);
    follow();
}

NotificationBadge::~NotificationBadge() = default;

QString NotificationBadge::pillText() const
{
    return m_pill->isHidden() ? QString() : static_cast<Pill *>(m_pill)->text();
}

void NotificationBadge::follow()
{
    const QString text = m_badge ? notificationBadgeText(m_badge->state().total) : QString();
    auto *pill = static_cast<Pill *>(m_pill);
    pill->setText(text);
    pill->setVisible(!text.isEmpty());
    placePill();
}

void NotificationBadge::placePill()
{
    const QRect button = m_button->geometry();
    m_pill->move(button.right() + 1 - kInset - m_pill->width(), button.top() - kInset);
    m_pill->raise();
}

void NotificationBadge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePill();
}

} // namespace zv

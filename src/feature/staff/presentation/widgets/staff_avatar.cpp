/*
 * Gives an account a round avatar: a painted circle with initials when the picture address is
 * unset or empty, otherwise a network image masked to a circle. Both are fixed squares of twice
 * the radius under one object name, so a caller handles them alike as plain widgets.
 */
#include "feature/staff/presentation/widgets/staff_avatar.h"

#include "feature/staff/domain/entities/staff_entities.h"
#include "shared/widgets/app_network_image.h"

#include <QColor>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace zv {

namespace {

// Initials on a circle, painted: lists make many of these as they scroll.
class StaffInitialsAvatar final : public QWidget {
public:
    StaffInitialsAvatar(QString initials, int radius, QColor background, QColor foreground, QWidget *parent)
        : QWidget(parent), m_initials(std::move(initials)), m_background(background), m_foreground(foreground)
    {
        setFixedSize(radius * 2, radius * 2);
        QFont f = font();
        f.setBold(true);
        // Never under 8 pixels: a radius of 20 gives 12.8, cut to 12, while a radius of 10 gives
        // 6.4 and is raised to 8.
        f.setPixelSize(std::max(8, int(radius * 0.64)));
        setFont(f);
    }
    QString text() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawEllipse(rect());
        // The pen was off to leave the circle without an outline; text is drawn with the pen, so
        // it must be set again.
        painter.setPen(m_foreground);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    QColor m_background;
    QColor m_foreground;
};

} // namespace

QWidget *staffAvatar(const StoreUser &user, int radius, const QColor &background, const QColor &foreground,
                     QWidget *parent)
{
    const int side = radius * 2;
    const QString url = user.avatarUrl.value_or(QString());
    if (url.isEmpty()) {
        auto *avatar = new StaffInitialsAvatar(user.initials(), radius, background, foreground, parent);
        avatar->setObjectName(QStringLiteral("staffAvatar"));
        return avatar;
    }
    auto *image = new AppNetworkImage(url, side, side, ImageFit::cover, nullptr, nullptr, parent);
    image->setObjectName(QStringLiteral("staffAvatar"));
    image->setFixedSize(side, side);
    // The mask cuts off the square's corners, for painting and for mouse events.
    image->setMask(QRegion(0, 0, side, side, QRegion::Ellipse));
    return image;
}

} // namespace zv

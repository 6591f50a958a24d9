#include "feature/staff/presentation/widgets/staff_avatar.h"

#include "feature/staff/domain/entities/staff_entities.h"
#include "shared/widgets/app_network_image.h"

#include <QColor>
#include <QLabel>
#include <QRegion>

#include <algorithm>

namespace zv {

QWidget *staffAvatar(const StoreUser &user, int radius, const QColor &background, const QColor &foreground,
                     QWidget *parent)
{
    const int side = radius * 2;
    auto initials = [&](QWidget *owner) {
        auto *label = new QLabel(user.initials(), owner);
        label->setObjectName(QStringLiteral("staffAvatarInitials"));
        label->setFixedSize(side, side);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: 700; font-size: %4px; }")
                                 .arg(background.name(QColor::HexArgb), foreground.name())
                                 .arg(radius)
                                 .arg(std::max(8, int(radius * 0.64))));
        return label;
    };
    const QString url = user.avatarUrl.value_or(QString());
    if (url.isEmpty()) {
        QLabel *label = initials(parent);
        label->setObjectName(QStringLiteral("staffAvatar"));
        return label;
    }
    auto *image = new AppNetworkImage(url, side, side, ImageFit::cover, nullptr, nullptr, parent);
    image->setObjectName(QStringLiteral("staffAvatar"));
    image->setFixedSize(side, side);
    image->setMask(QRegion(0, 0, side, side, QRegion::Ellipse));
    return image;
}

} // namespace zv

#pragma once

#include <QPixmap>

class QColor;

namespace zv {

// Small line icons of the profile detail page, drawn rather than shipped as files.
enum class ProfileDetailIcon { tune, cable, save, edit };

QPixmap profileDetailIcon(ProfileDetailIcon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);

} // namespace zv

#pragma once

#include <QRectF>

class QPainter;

namespace zv {

enum class OnboardingIllustration { store, products, analytics, team };

// One frame of an onboarding drawing filling `area`: the breathing disc and ring, the scene of
// `kind` around the centre and the drifting dots. `t` in [0, 1] is the loop value.
void paintOnboardingIllustration(QPainter &painter, const QRectF &area, OnboardingIllustration kind, qreal t);

} // namespace zv

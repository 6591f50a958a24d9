/*
 * Gathers what the onboarding widgets share, so that they agree on colours, timing and content.
 * The step table holds translation keys, which the widgets look up when they need the text. The
 * easing functions take progress from 0 to 1; painting code combines them with interval to stagger
 * parts of one animation, and curve turns one into a QEasingCurve for a whole animation.
 */
#pragma once

#include "core/theme/app_theme.h"
#include "feature/onboarding/presentation/pages/onboarding_page.h"
#include "feature/onboarding/presentation/widgets/onboarding_illustration.h"
#include "shared/widgets/cubic_curve.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QString>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

// The onboarding's look: its colours, the four steps, the curves and clocks its widgets share.
namespace zv::onb {

inline const QColor kBackground(0xFB, 0xA2, 0x05);
inline const QColor kAmber(0xFF, 0xC1, 0x07);
inline const QColor kDarkBrown(0x45, 0x1A, 0x03);
inline constexpr int kEntranceMs = 950;
inline constexpr int kLoopMs = 4000;
inline constexpr qreal kParallax = -55;

struct Step {
    const char *title;
    const char *subtitle;
    std::array<const char *, 3> bullets;
    QColor top;
    QColor bottom;
    OnboardingIllustration illustration;
};

// The order is the page order: the index into the table is the page's index. The table is static,
// so a reference to a step stays valid after the call.
const std::array<Step, OnboardingPage::pageCount> &steps()
{
    static const std::array<Step, OnboardingPage::pageCount> table{{
        {"onboarding.steps.store.title",
         "onboarding.steps.store.subtitle",
         {"onboarding.steps.store.bullets.manage", "onboarding.steps.store.bullets.orders",
          "onboarding.steps.store.bullets.brand"},
         kBackground,
         kBackground,
         OnboardingIllustration::store},
        {"onboarding.steps.products.title",
         "onboarding.steps.products.subtitle",
         {"onboarding.steps.products.bullets.editor", "onboarding.steps.products.bullets.variants",
          "onboarding.steps.products.bullets.uploads"},
         kBackground,
         kBackground,
         OnboardingIllustration::products},
        {"onboarding.steps.analytics.title",
         "onboarding.steps.analytics.subtitle",
         {"onboarding.steps.analytics.bullets.revenue", "onboarding.steps.analytics.bullets.customers",
          "onboarding.steps.analytics.bullets.promotions"},
         kBackground,
         kBackground,
         OnboardingIllustration::analytics},
        {"onboarding.steps.team.title",
         "onboarding.steps.team.subtitle",
         {"onboarding.steps.team.bullets.roles", "onboarding.steps.team.bullets.invite",
          "onboarding.steps.team.bullets.activity"},
         kBackground,
         kBackground,
         OnboardingIllustration::team},
    }};
    return table;
}

inline qreal easeInOut(qreal t)
{
    return CubicCurve{0.42, 0.0, 0.58, 1.0}.transform(t);
}
inline qreal easeOut(qreal t)
{
    return CubicCurve::easeOut().transform(t);
}
inline qreal easeOutCubic(qreal t)
{
    return CubicCurve::easeOutCubic().transform(t);
}
inline qreal elasticOut(qreal t)
{
    // Swings past 1 and settles: 0.1 gives 1, 0.2 gives 1.25. The ends are pinned because the
    // formula itself would finish near 1.001. Use it for sizes, not for opacities.
    constexpr qreal period = 0.4;
    if (t <= 0 || t >= 1)
        return std::clamp<qreal>(t, 0, 1);
    return std::pow(2.0, -10 * t) * std::sin((t - period / 4) * (2 * M_PI) / period) + 1;
}
// The part [begin, end] of an animation's run, as 0..1.
inline qreal interval(qreal value, qreal begin, qreal end)
{
    // end must be greater than begin. For the part 0.22 to 0.6, a value of 0.41 gives 0.5; before
    // the part the result is 0, after it 1.
    return std::clamp((value - begin) / (end - begin), 0.0, 1.0);
}

inline QEasingCurve curve(qreal (*function)(qreal))
{
    QEasingCurve c;
    // Takes a plain function pointer, so a lambda with captures cannot be passed.
    c.setCustomType(function);
    return c;
}

// Runs from 0 to 1 and is returned stopped; the caller sets the duration and starts it. The owner
// is its parent and deletes it.
QVariantAnimation *makeAnimation(QObject *owner, const QString &name)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setObjectName(name);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    return animation;
}

inline QFont uiFont(qreal size, int weight)
{
    // Reads the current theme at each call, so text painted with it follows a theme change at the
    // next repaint.
    return AppTheme::current().text(TextRole::bodyMedium).withSize(size).withWeight(weight).font();
}

inline QColor white(qreal opacity)
{
    return QColor(255, 255, 255, qBound(0, qRound(255 * opacity), 255));
}

} // namespace zv::onb

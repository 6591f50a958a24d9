/*
 * Answers whether animations are off from Qt's general effects switch, through one shared object
 * that is built on first use and holds no state.
 */
#include "feature/onboarding/presentation/widgets/animation_settings.h"

#include <QApplication>

namespace zv {

namespace {

class PlatformAnimationSettings final : public AnimationSettings {
public:
    bool animationsDisabled() const override { return !QApplication::isEffectEnabled(Qt::UI_General); }
};

} // namespace

std::shared_ptr<AnimationSettings> AnimationSettings::platform()
{
    static const auto settings = std::make_shared<PlatformAnimationSettings>();
    return settings;
}

} // namespace zv

#pragma once

#include <memory>

namespace zv {

// Whether the platform asks for animations to be left out. Qt has no accessibility query of
// its own for this; the user-interface effects switch stands in for it. Read afresh at every
// use, so a change while a page is open applies to the next animation.
class AnimationSettings {
public:
    virtual ~AnimationSettings() = default;
    virtual bool animationsDisabled() const = 0;

    // QApplication::isEffectEnabled(Qt::UI_General) turned off disables animations.
    static std::shared_ptr<AnimationSettings> platform();
};

} // namespace zv

#pragma once

namespace zv {

// A unit cubic Bezier easing curve through (0, 0), (a, b), (c, d), (1, 1).
struct CubicCurve {
    double a, b, c, d;

    // The curve's value at t (limited to [0, 1]).
    double transform(double t) const;

    static constexpr CubicCurve easeIn() { return {0.42, 0.0, 1.0, 1.0}; }
    static constexpr CubicCurve easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
    static constexpr CubicCurve easeOutCubic() { return {0.215, 0.61, 0.355, 1.0}; }
};

} // namespace zv

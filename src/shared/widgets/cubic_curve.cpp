#include "shared/widgets/cubic_curve.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {
double evaluate(double p1, double p2, double m)
{
    return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
}
} // namespace

double CubicCurve::transform(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0.0 || t == 1.0)
        return t;
    // x(m) rises monotonically on [0, 1]: bisect for the m whose x is t, return its y.
    double start = 0.0, end = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (start + end) / 2;
        const double x = evaluate(a, c, mid);
        if (std::abs(t - x) < 1e-7)
            return evaluate(b, d, mid);
        (x < t ? start : end) = mid;
    }
    return evaluate(b, d, (start + end) / 2);
}

} // namespace zv

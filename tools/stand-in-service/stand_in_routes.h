#pragma once

#include <functional>

namespace zv::testing {
class FakeService;
}

namespace zv::standin {

// Scripts the seeded routes of the stand-in service: sign-in, then every area's routes.
void installRoutes(zv::testing::FakeService &service);

// Each area of the stand-in keeps its routes in a file of its own and adds them with one
// file-scope registrar: `const RouteArea area{"pos", installPosRoutes};`. Areas install in
// name order.
struct RouteArea {
    RouteArea(const char *name, std::function<void(zv::testing::FakeService &)> install);
};

} // namespace zv::standin

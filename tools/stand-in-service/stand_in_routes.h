#pragma once

namespace zv::testing {
class FakeService;
}

namespace zv::standin {

// Scripts the seeded routes of the stand-in service. Each feature adds its routes here.
void installRoutes(zv::testing::FakeService &service);

} // namespace zv::standin

#include "stand_in_routes.h"

#include "support/fake_service.h"

namespace zv::standin {

void installRoutes(zv::testing::FakeService &)
{
    // The fake answers "health" itself; seeded feature routes are added here.
}

} // namespace zv::standin

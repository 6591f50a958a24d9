#include "core/di/service_locator.h"

namespace zv {

void ServiceLocator::reset()
{
    // Later registrations may hold earlier ones; release them in reverse order.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        auto found = m_entries.find(*it);
        if (found != m_entries.end())
            found->second.instance.reset();
    }
    m_entries.clear();
    m_order.clear();
}

ServiceLocator &sl()
{
    static ServiceLocator instance;
    return instance;
}

} // namespace zv

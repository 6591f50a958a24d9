#pragma once

#include "core/di/service_locator.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "shared/bloc/state_holder.h"

#include <QWidget>

#include <memory>

namespace zv {

// Registers a tab whose holder comes from the service locator and whose view is `View` over it.
template <class View, class Holder> void registerReportTabView(ReportTabRegistry &registry, ReportTab tab)
{
    registry.registerTab(tab, {[] { return std::static_pointer_cast<StateHolder>(sl().get<Holder>()); },
                               [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                                   return new View(static_cast<Holder *>(holder), context, parent);
                               }});
}

} // namespace zv

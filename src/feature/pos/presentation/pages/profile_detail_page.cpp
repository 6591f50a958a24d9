/*
 * Shows a bare "Profile" label and stores the profile id, a share in each of the two cubits and a
 * plain pointer to the navigator.
 */
#include "feature/pos/presentation/pages/profile_detail_page.h"

#include "core/routing/navigator.h"
#include "feature/pos/presentation/cubit/printer_cubit.h"
#include "feature/pos/presentation/cubit/printer_profile_cubit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

ProfileDetailPage::ProfileDetailPage(QString profileId, std::shared_ptr<PrinterProfileCubit> profiles,
                                     std::shared_ptr<PrinterCubit> printer, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_profileId(std::move(profileId)), m_profiles(std::move(profiles)),
      m_printer(std::move(printer)), m_navigator(navigator)
{
    setObjectName(QStringLiteral("profileDetailPage"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Profile"), this));
    column->addStretch(1);
}

// Releases the shares in both cubits. The navigator is not owned, so it is left alone.
ProfileDetailPage::~ProfileDetailPage() = default;

} // namespace zv

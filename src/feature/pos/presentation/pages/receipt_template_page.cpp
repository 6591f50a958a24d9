/*
 * Shows a bare "Edit Template" label and keeps its own copy of the profile, the save callback and
 * a plain navigator pointer.
 */
#include "feature/pos/presentation/pages/receipt_template_page.h"

#include "core/routing/navigator.h"
#include "feature/pos/domain/entities/receipt_template_entity.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

ReceiptTemplatePage::ReceiptTemplatePage(PrinterProfileEntity profile, SaveCallback onSave, Navigator *navigator,
                                         QWidget *parent)
    : QWidget(parent), m_profile(std::move(profile)), m_onSave(std::move(onSave)), m_navigator(navigator)
{
    setObjectName(QStringLiteral("receiptTemplatePage"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Edit Template"), this));
    // Takes the spare height, so the label stays at the top.
    column->addStretch(1);
}

ReceiptTemplatePage::~ReceiptTemplatePage() = default;

} // namespace zv

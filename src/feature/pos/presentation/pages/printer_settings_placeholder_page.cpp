/*
 * Shows a fixed title, a short notice and a Back button that pops the navigator, and holds a share
 * of the printer cubit for as long as the page lives.
 */
#include "feature/pos/presentation/pages/printer_settings_placeholder_page.h"

#include "core/routing/navigator.h"
#include "feature/pos/presentation/cubit/printer_cubit.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

PrinterSettingsPlaceholderPage::PrinterSettingsPlaceholderPage(std::shared_ptr<PrinterCubit> printer,
                                                               Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_printer(std::move(printer))
{
    setObjectName(QStringLiteral("printerSettingsPlaceholderPage"));
    auto *title = new QLabel(QStringLiteral("Printer settings"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    auto *text = new QLabel(QStringLiteral("Printer profiles and receipt templates are set up here once this page "
                                           "is available."),
                            this);
    text->setWordWrap(true);
    auto *back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("printerSettingsPlaceholderBack"));
    // The navigator is borrowed. The pointer turns null if the navigator is destroyed first, and a
    // click on Back then does nothing.
    QPointer<Navigator> nav(navigator);
    connect(back, &QPushButton::clicked, this, [nav] {
        if (nav)
            nav->pop();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(title);
    column->addWidget(text);
    // Takes the spare height, so Back sits at the bottom edge and the texts at the top.
    column->addStretch(1);
    column->addWidget(back, 0, Qt::AlignLeft);
}

// Gives up the page's share of the cubit, which lives on while another holder keeps it.
PrinterSettingsPlaceholderPage::~PrinterSettingsPlaceholderPage() = default;

} // namespace zv

#pragma once

#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

struct PrinterProfileState;

// The rules behind the profile detail page, apart from its widgets.

// The command languages a role may use: receipts only ESC/POS, labels all four.
QList<PrinterLanguage> allowedLanguagesFor(PrinterProfile role);
// A configuration whose language its role does not allow gets the first allowed one.
PrinterConfig normalizedForRole(PrinterConfig config);

// The profile the page shows for `id`: none only when nothing is loaded and nothing is
// selected.
std::optional<PrinterProfileEntity> resolveProfile(const PrinterProfileState &state, const QString &id);

// "2.0s" for 2000 ms.
QString retryDelayText(int ms);
// The slider position of a stored value: the nearest step, at the nearest end when the
// value lies outside [minimum, maximum].
int sliderStepFor(int value, int minimum, int maximum, int step);

// The label of an element kind in the template list.
QString templateRowLabel(ReceiptElementType type);
// "27 of 30 elements visible".
QString visibleElementsLine(const ReceiptTemplateEntity &receiptTemplate);
// The text shown under a template row: the input value unless empty, else the custom
// text; none when neither is set.
std::optional<QString> elementRowText(const ReceiptTemplateElement &element);

} // namespace zv

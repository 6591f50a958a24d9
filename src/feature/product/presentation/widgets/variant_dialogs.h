#pragma once

#include "core/utils/job.h"
#include "feature/product/presentation/widgets/variant_section.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zv {

class CurrencyRepository;

// The section's real dialogs and pickers, each bound to `context`.
Job<bool> variantConfirm(QWidget *context, QString title, QString message, QString yes);
Job<std::optional<QString>> variantAskText(QWidget *context, VariantTextPrompt prompt);
// The image source choice, then the file picker; none when either is left.
Job<std::optional<PickedFile>> variantPickImage(QWidget *context);
Job<std::optional<VariantAxisChoice>> variantOpenAxisSheet(QWidget *context, std::shared_ptr<CurrencyRepository> currency);
Job<std::optional<VariantEditModel>> variantOpenEditSheet(QWidget *context, VariantEditRequest request,
                                                          std::shared_ptr<CurrencyRepository> currency);

} // namespace zv

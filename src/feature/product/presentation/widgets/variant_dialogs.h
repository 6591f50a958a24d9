#pragma once

#include "feature/product/presentation/widgets/variant_section.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zv {

class CurrencyRepository;

// The section's real dialogs and pickers.
QCoro::Task<bool> variantConfirm(QWidget *context, QString title, QString message, QString yes);
QCoro::Task<std::optional<QString>> variantAskText(QWidget *context, VariantTextPrompt prompt);
// The image source choice, then the file picker; none when either is left.
QCoro::Task<std::optional<PickedFile>> variantPickImage(QWidget *context);
QCoro::Task<std::optional<VariantAxisChoice>> variantOpenAxisSheet(QWidget *context,
                                                                   std::shared_ptr<CurrencyRepository> currency);
QCoro::Task<std::optional<VariantEditModel>> variantOpenEditSheet(QWidget *context, VariantEditRequest request,
                                                                  std::shared_ptr<CurrencyRepository> currency);

} // namespace zv

#pragma once

#include "feature/pos/domain/entities/printer_profile_entity.h"

#include <QWidget>

#include <functional>

namespace zv {

class Navigator;
struct ReceiptTemplateEntity;

// The receipt layout designer of one profile: pushed on the navigator, it calls `onSave`
// once with the saved template and closes; leaving it any other way drops the edits.
class ReceiptTemplatePage final : public QWidget {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const ReceiptTemplateEntity &)>;

    ReceiptTemplatePage(PrinterProfileEntity profile, SaveCallback onSave, Navigator *navigator,
                        QWidget *parent = nullptr);
    ~ReceiptTemplatePage() override;

private:
    PrinterProfileEntity m_profile;
    SaveCallback m_onSave;
    Navigator *m_navigator;
};

} // namespace zv

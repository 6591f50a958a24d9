#pragma once

#include "feature/printing/domain/entities/receipt_template_entity.h"
#include "shared/widgets/bottom_sheet.h"

#include <QSet>

namespace zv {

// The sheet that offers the kinds a template may gain, grouped, leaving out those that may
// appear once and are already `present`. A tapped row sends `chosen` and closes the sheet.
class ReceiptTemplateAddSheet final : public BottomSheet {
    Q_OBJECT
public:
    ReceiptTemplateAddSheet(const QSet<ReceiptElementType> &present, QWidget *anchor);

Q_SIGNALS:
    void chosen(zv::ReceiptElementType type);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace zv

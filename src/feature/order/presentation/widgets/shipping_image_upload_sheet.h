#pragma once

#include "core/utils/job.h"
#include "shared/widgets/bottom_sheet.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zv {

class ImagePicker;
class OrderRepository;

// Asked before an order is marked shipped: one picked image, uploaded on confirm; skip closes
// with an empty list, dismissing with nothing.
class ShippingImageUploadSheet final : public BottomSheet {
    Q_OBJECT
public:
    ShippingImageUploadSheet(QWidget *anchor, std::shared_ptr<OrderRepository> repository,
                             std::shared_ptr<ImagePicker> picker);

    // The uploaded keys (one, or none after skip), or nothing when dismissed.
    static Job<std::optional<QStringList>> showSheet(QWidget *anchor, std::shared_ptr<OrderRepository> repository,
                                                     std::shared_ptr<ImagePicker> picker);

    void setPickedImage(std::optional<QString> path);
    const std::optional<QString> &pickedImage() const { return m_picked; }
    bool isBusy() const { return m_busy; }

    // Uploads the picked image once; a second press while it runs does nothing.
    Job<> confirm();

Q_SIGNALS:
    // The list the sheet closes with (a dismissed sheet sends nothing). The sheet deletes
    // itself once closed.
    void closedWith(const QStringList &keys);

private:
    void closeWith(QStringList keys);
    void updateControls();

    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<ImagePicker> m_picker;
    std::optional<QString> m_picked;
    bool m_busy = false;
    QLabel *m_preview = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_skip = nullptr;
};

} // namespace zv

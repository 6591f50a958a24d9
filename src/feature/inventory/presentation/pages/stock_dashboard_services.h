#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "shared/widgets/date_range_picker.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zv {

class InventoryRepository;
class PermissionCubit;
class ProductRepository;

// Where the image search gets its picture: a file from the library, or one camera frame
// saved to a file. `done` gets the path, or none when the user gave up; it may run after
// `parent` is gone.
class ImageSource {
public:
    using Done = std::function<void(std::optional<QString>)>;
    virtual ~ImageSource() = default;
    virtual void pickFromGallery(QWidget *parent, Done done) = 0;
    virtual void takePhoto(QWidget *parent, Done done) = 0;
};

// The system's camera permission, and its settings page where the system has one.
class CameraPermission {
public:
    virtual ~CameraPermission() = default;
    virtual void request(std::function<void(bool granted)> done) = 0;
    virtual void openSettings() = 0;
};

// The debounce of the name search, so that tests fire it themselves.
class SearchDebounce {
public:
    virtual ~SearchDebounce() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

enum class StockAction { stockIn, stockOut, adjustment, transfer };

struct StockDashboardServices {
    std::shared_ptr<InventoryRepository> inventory;
    std::shared_ptr<ProductRepository> products;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<ImageSource> images;
    std::shared_ptr<CameraPermission> camera;
    std::shared_ptr<DateRangePicker> dateRange;
    // Makes the name search's debounce; one per stock panel.
    std::function<std::unique_ptr<SearchDebounce>()> makeDebounce;
    // Opens the scanner over `context` and hands back the code read, or none.
    std::function<void(QWidget *context, std::function<void(std::optional<QString>)>)> scanBarcode;
    // The page of a stock action for one row; null when the console has none for it.
    std::function<QWidget *(StockAction, const InventoryItem &)> actionPage;
    std::function<QDateTime()> now;

    // The registry's repositories, the file dialog and the camera, the calendar dialog, the
    // scanner page, the stock pages and the system clock. `actionPage` is given by the caller.
    static StockDashboardServices fromRegistry(PermissionCubit *permissions,
                                               std::function<QWidget *(StockAction, const InventoryItem &)> actionPage);
};

} // namespace zv

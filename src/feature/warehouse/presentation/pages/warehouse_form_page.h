#pragma once

#include "core/utils/job.h"
#include "feature/location/data/models/location_model.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class LocationRepository;
class WarehouseFormBloc;

// Lets the user choose a business location over `context`; none when the user gave up.
using WarehouseLocationChooser = std::function<Job<std::optional<LocationModel>>(QWidget *context)>;

struct WarehouseFormServices {
    std::shared_ptr<WarehouseFormBloc> bloc;       // none: a new one over the registry's repository
    std::shared_ptr<LocationRepository> locations; // for the default location; none: the registry's
    WarehouseLocationChooser chooseLocation;       // none: the location list pushed as a chooser
};

// Creates a warehouse (name, optional code, business location, active and default flags) or
// edits one (name and the two flags; its code and location stay). Closes with true once saved.
class WarehouseFormPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int nameMaxLength = 100;
    static constexpr int codeMaxLength = 20;

    explicit WarehouseFormPage(std::optional<Warehouse> warehouse, WarehouseFormServices services = {},
                               QWidget *parent = nullptr);
    ~WarehouseFormPage() override;

    WarehouseFormBloc *bloc() const;
    const std::optional<LocationModel> &selectedLocation() const;

    // The form pushed on the navigator holding `context`; true once it saved.
    static Job<bool> push(QWidget *context, std::optional<Warehouse> warehouse);
    // The business location list pushed as a chooser on the navigator holding `context`.
    static Job<std::optional<LocationModel>> pushLocationChooser(QWidget *context);

Q_SIGNALS:
    // After a successful save, as the page closes.
    void saved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

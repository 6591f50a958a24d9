#pragma once

#include "core/utils/job.h"
#include "feature/location/data/models/location_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class LocationFormBloc;
struct PickedLocation;

// Opens the map picker from `context` at a starting point (none: the picker's default) and
// gives back what it returned.
using LocationPickerOpener = std::function<Job<std::optional<PickedLocation>>(
    QWidget *context, std::optional<double> latitude, std::optional<double> longitude)>;

// Creates a business location, or edits the given one. The name and the first address line
// are typed; the point and the rest of the address come from the device's position or the map
// picker. Closes with the saved LocationModel.
class LocationFormPage final : public QWidget {
    Q_OBJECT
public:
    // No holder: a new one over the registry's repository. No opener: the map picker pushed
    // on the navigator that holds the page.
    explicit LocationFormPage(std::optional<LocationModel> location, std::shared_ptr<LocationFormBloc> bloc = nullptr,
                              LocationPickerOpener openPicker = {}, QWidget *parent = nullptr);
    ~LocationFormPage() override;

    // The map picker pushed on the navigator holding `context`.
    static Job<std::optional<PickedLocation>> pushMapPicker(QWidget *context, std::optional<double> latitude,
                                                           std::optional<double> longitude);

Q_SIGNALS:
    // The page is done: the saved LocationModel.
    void closed(const QVariant &result);

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

Q_DECLARE_METATYPE(zv::LocationModel)

#pragma once

#include "core/utils/job.h"
#include "feature/location/data/models/location_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class LocationListBloc;

// Opens the form from `context`, for `location` or a new one, and gives back the saved one.
using LocationFormOpener =
    std::function<Job<std::optional<LocationModel>>(QWidget *context, std::optional<LocationModel> location)>;

// The store's business locations as a chooser: a tapped location, or one created here, goes
// to `onLocationSelected`. Locations can be searched and deleted.
class LocationListPage final : public QWidget {
    Q_OBJECT
public:
    // No holder: a new one over the registry's repository. No opener: the form pushed on the
    // navigator that holds the page.
    explicit LocationListPage(std::function<void(const LocationModel &)> onLocationSelected,
                              std::shared_ptr<LocationListBloc> bloc = nullptr, LocationFormOpener openForm = {},
                              QWidget *parent = nullptr);
    ~LocationListPage() override;

    static Job<std::optional<LocationModel>> pushNewLocationForm(QWidget *context,
                                                                 std::optional<LocationModel> location = std::nullopt);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

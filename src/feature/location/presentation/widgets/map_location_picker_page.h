#pragma once

#include <QMetaType>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class MapView;
struct PlaceSuggestion;

// What the map picker returns: the pin and, when its address was found, the address parts.
struct PickedLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> displayName;
    std::optional<QString> street;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> country;
    std::optional<QString> postcode;
    bool operator==(const PickedLocation &) const = default;
};

// A full-page map on which the user places a pin by tapping, by a place search or by the
// device's position; the pin's address is looked up. Confirming closes the page with a
// PickedLocation, the back button without one. Only the newest address lookup is applied, so
// a late answer of an earlier tap never replaces a newer one.
class MapLocationPickerPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultLatitude = 11.5564;
    static constexpr double defaultLongitude = 104.9282;
    static constexpr double pinZoom = 15;
    static constexpr int searchDebounceMs = 500;

    MapLocationPickerPage(std::optional<double> initialLatitude, std::optional<double> initialLongitude,
                          QWidget *parent = nullptr);
    ~MapLocationPickerPage() override;

    double pinLatitude() const;
    double pinLongitude() const;
    bool isResolving() const;
    std::optional<PlaceSuggestion> resolvedPlace() const;
    MapView *mapView() const;

Q_SIGNALS:
    // The page is done: a PickedLocation, or an invalid value for back.
    void closed(const QVariant &result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

Q_DECLARE_METATYPE(zv::PickedLocation)

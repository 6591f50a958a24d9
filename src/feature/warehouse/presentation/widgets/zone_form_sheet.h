#pragma once

#include "feature/warehouse/data/models/warehouse_location_model.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_event.h"
#include "shared/widgets/bottom_sheet.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <variant>

class QComboBox;

namespace zv {

class CustomTextField;
class PrimaryElevatedButton;
class WarehouseDetailBloc;

// What the user typed into the zone sheet.
struct ZoneSheetInput {
    QString name;
    QString code;
    LocationType type = LocationType::zone;
    QString minimum;
    QString maximum;
};

// A temperature as typed: surrounding spaces allowed; empty or unreadable text (a decimal
// comma, say) is no value.
std::optional<double> zoneTemperatureOf(const QString &text);
// A stored temperature in its usual text form ("2.0", "2.5").
QString zoneTemperatureText(double value);

// The event one submit of the sheet sends: a new zone (under `parent` when given) or the
// change of `editing`. The range goes only when both temperatures read; emptying both on a
// zone that has a range removes it.
std::variant<CreateZone, UpdateZone> zoneSheetEvent(const QString &warehouseId, const std::optional<WarehouseLocation> &parent,
                                                    const std::optional<WarehouseLocation> &editing,
                                                    const ZoneSheetInput &input);

// Creates a zone of a warehouse (at the top level or under `parent`) or edits `editing`; its
// one submit goes to the page's holder and the sheet closes at once.
class ZoneFormSheet final : public BottomSheet {
    Q_OBJECT
public:
    ZoneFormSheet(QWidget *anchor, WarehouseDetailBloc *bloc, QString warehouseId, std::optional<WarehouseLocation> parent,
                  std::optional<WarehouseLocation> editing);

    bool isEditing() const { return m_editing.has_value(); }

private:
    void submit();

    QPointer<WarehouseDetailBloc> m_bloc;
    QString m_warehouseId;
    std::optional<WarehouseLocation> m_parent;
    std::optional<WarehouseLocation> m_editing;
    CustomTextField *m_name;
    CustomTextField *m_code;
    QComboBox *m_type;
    CustomTextField *m_minimum;
    CustomTextField *m_maximum;
    PrimaryElevatedButton *m_submit;
    bool m_submitting = false;
};

} // namespace zv

/*
 * Shows a form that creates or edits a warehouse zone and sends the result to the detail bloc as
 * one event. The constructor builds the fields with their validators and fills them in when a zone
 * is being edited. submit() checks the fields, gathers their raw text in a ZoneSheetInput and lets
 * zoneSheetEvent() turn it into a CreateZone or an UpdateZone. That conversion is a free function
 * that uses no widgets, so trimming, capitals and the temperature rules can be run without a
 * sheet.
 */
#include "feature/warehouse/presentation/widgets/zone_form_sheet.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"
#include "feature/warehouse/presentation/widgets/warehouse_badges.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

std::optional<double> zoneTemperatureOf(const QString &text)
{
    bool ok = false;
    // The C locale reads a point as the decimal sign whatever the user's language. It also accepts
    // words such as "inf" and "nan", which the finite check turns away.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString zoneTemperatureText(double value)
{
    // Whole numbers get one decimal, so 2 gives "2.0". Other values take the shortest text that
    // reads back as the same double, so opening and submitting a zone does not shift its range.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::variant<CreateZone, UpdateZone> zoneSheetEvent(const QString &warehouseId, const std::optional<WarehouseLocation> &parent,
                                                    const std::optional<WarehouseLocation> &editing,
                                                    const ZoneSheetInput &input)
{
    const std::optional<double> minimum = zoneTemperatureOf(input.minimum);
    const std::optional<double> maximum = zoneTemperatureOf(input.maximum);
    std::optional<TemperatureZonePayload> range;
    // One temperature alone makes no range: "2" with an empty maximum leaves `range` unset.
    if (minimum && maximum) {
        // The form has no field for the unit, so an edit keeps the unit the zone already has and a
        // new range is in Celsius.
        const TemperatureUnit unit =
            editing && editing->temperatureZone ? editing->temperatureZone->unit : TemperatureUnit::celsius;
        range = TemperatureZonePayload{*minimum, *maximum, unit};
    }
    const QString name = input.name.trimmed();
    // " a-1 " becomes "A-1"; the name is trimmed but keeps its case.
    const QString code = input.code.trimmed().toUpper();
    // Editing wins over `parent`: an update carries neither the parent nor the warehouse id.
    if (editing) {
        warehouse::UpdateLocationPayload payload;
        payload.name = name;
        payload.code = code;
        payload.type = input.type;
        payload.temperatureZone = range;
        // An unset range alone does not ask for removal, since it may also come from a single
        // filled field. Removal needs an existing range and both texts blank, so spaces count as
        // empty.
        payload.removeTemperatureZone = editing->temperatureZone && input.minimum.trimmed().isEmpty()
                                        && input.maximum.trimmed().isEmpty();
        return UpdateZone{editing->id, payload};
    }
    warehouse::CreateLocationPayload payload;
    payload.name = name;
    payload.code = code;
    payload.type = input.type;
    if (parent)
        payload.parentId = parent->id;
    payload.temperatureZone = range;
    return CreateZone{warehouseId, payload};
}

ZoneFormSheet::ZoneFormSheet(QWidget *anchor, WarehouseDetailBloc *bloc, QString warehouseId,
                             std::optional<WarehouseLocation> parent, std::optional<WarehouseLocation> editing)
    : BottomSheet(anchor, true, 640), m_bloc(bloc), m_warehouseId(std::move(warehouseId)), m_parent(std::move(parent)),
      m_editing(std::move(editing))
{
    setObjectName(QStringLiteral("zoneFormSheet"));
    QVBoxLayout *column = this->column();
    QString titleText;
    // Tested in the same order as in zoneSheetEvent(), so the title agrees with the event that
    // will be sent even if both zones are given.
    if (m_editing)
        titleText = t("warehouse.zone.form.edit_title");
    else if (m_parent)
        titleText = t("warehouse.zone.form.add_to_title", {{"name", m_parent->name}});
    else
        titleText = t("warehouse.zone.form.add_title");
    auto *title = plainLabel(titleText, this);
    title->setObjectName(QStringLiteral("zoneFormTitle"));
    QFont big = title->font();
    big.setBold(true);
    big = scaledFont(big, 1.25);
    title->setFont(big);
    column->addWidget(title);

    m_name = new CustomTextField(t("warehouse.zone.form.name_label"), 1, this);
    m_name->setObjectName(QStringLiteral("zoneFormName"));
    m_name->setHint(t("warehouse.zone.form.name_hint"));
    // A validator returns the message to show, or nullopt when the text is fine. Spaces alone are
    // refused because zoneSheetEvent() trims them to nothing.
    m_name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("warehouse.zone.form.name_required");
        return std::nullopt;
    });
    column->addWidget(m_name);
    m_code = new CustomTextField(t("warehouse.zone.form.code_label"), 1, this);
    m_code->setObjectName(QStringLiteral("zoneFormCode"));
    m_code->setHint(t("warehouse.zone.form.code_hint"));
    m_code->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("warehouse.zone.form.code_required");
        return std::nullopt;
    });
    column->addWidget(m_code);

    auto *typeLabel = plainLabel(t("warehouse.zone.form.type_label"), this);
    column->addWidget(typeLabel);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("zoneFormType"));
    m_type->setAccessibleName(typeLabel->text());
    m_type->setMinimumHeight(40);
    // Each item carries its enum value as data, which submit() reads back, so the order of the
    // list is free to differ from the enum.
    for (LocationType type : {LocationType::zone, LocationType::aisle, LocationType::bay, LocationType::shelf, LocationType::bin})
        m_type->addItem(zoneTypeLabel(type), int(type));
    column->addWidget(m_type);

    auto *temperatures = new QHBoxLayout;
    temperatures->setSpacing(12);
    m_minimum = new CustomTextField(t("warehouse.zone.form.temp_min_label"), 1, this);
    m_minimum->setObjectName(QStringLiteral("zoneFormTempMin"));
    m_minimum->setHint(t("warehouse.zone.form.temp_min_hint"));
    m_maximum = new CustomTextField(t("warehouse.zone.form.temp_max_label"), 1, this);
    m_maximum->setObjectName(QStringLiteral("zoneFormTempMax"));
    m_maximum->setHint(t("warehouse.zone.form.temp_max_hint"));
    // Empty means no temperature zone, as before; letters, a reading past any store room or a
    // minimum above the maximum cannot be meant and are refused under the field.
    static const NumberRule degrees{-100, 100, false, false};
    const auto problem = [](const QString &text) -> std::optional<QString> {
        const NumberReading reading = readNumber(text, degrees);
        return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
    };
    m_minimum->setValidator(problem);
    // The maximum's own problem comes first; the comparison needs a value from both fields. It
    // reads the minimum's text at the time of the check, so a later change there counts. Equal
    // limits pass, as with 2 and 2, while 5 and 2 puts the message under the maximum.
    m_maximum->setValidator([this, problem](const QString &text) -> std::optional<QString> {
        if (const std::optional<QString> own = problem(text))
            return own;
        const std::optional<double> low = readNumber(m_minimum->text(), degrees).value;
        const std::optional<double> high = readNumber(text, degrees).value;
        if (low && high && *low > *high)
            return notAboveProblem(t("warehouse.zone.form.temp_min_label"));
        return std::nullopt;
    });
    for (CustomTextField *field : {m_minimum, m_maximum}) {
        field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
        temperatures->addWidget(field, 1);
    }
    column->addLayout(temperatures);

    m_submit = CustomButtons::primaryElevatedButton(
        AppTheme::current(), t(m_editing ? "warehouse.zone.form.submit_update" : "warehouse.zone.form.submit_create"),
        [this] { submit(); }, false, PrimaryElevatedButton::fullWidth, this);
    m_submit->setObjectName(QStringLiteral("zoneFormSubmit"));
    column->addSpacing(4);
    column->addWidget(m_submit);

    // A new zone, or an edited one without a type, starts as a plain zone. Submitting such an edit
    // unchanged therefore sends that type.
    LocationType type = LocationType::zone;
    if (const auto &zone = m_editing) {
        m_name->setText(zone->name);
        m_code->setText(zone->code);
        type = zone->type.value_or(LocationType::zone);
        if (const auto &range = zone->temperatureZone) {
            m_minimum->setText(zoneTemperatureText(range->min));
            m_maximum->setText(zoneTemperatureText(range->max));
        }
    }
    // The index is looked up by the stored enum value, not taken from the enum itself, to match
    // how the items were added.
    m_type->setCurrentIndex(m_type->findData(int(type)));
}

void ZoneFormSheet::submit()
{
    // A second click while the sheet is closing would otherwise send the same event twice.
    if (m_submitting)
        return;
    // Each result is stored before any is tested. Joining the calls with && would stop at the
    // first bad field and leave the others without their messages.
    const bool nameOk = m_name->validate();
    const bool codeOk = m_code->validate();
    const bool minimumOk = m_minimum->validate();
    const bool maximumOk = m_maximum->validate();
    if (!nameOk || !codeOk || !minimumOk || !maximumOk)
        return;
    m_submitting = true;
    m_submit->setLoading(true);
    ZoneSheetInput input;
    input.name = m_name->text();
    input.code = m_code->text();
    input.type = static_cast<LocationType>(m_type->currentData().toInt());
    input.minimum = m_minimum->text();
    input.maximum = m_maximum->text();
    const auto event = zoneSheetEvent(m_warehouseId, m_parent, m_editing, input);
    // The QPointer is null once the bloc has been destroyed; the event is then dropped and the
    // sheet still closes. std::visit hands add() the concrete event type instead of the variant.
    if (m_bloc)
        std::visit([this](const auto &e) { m_bloc->add(e); }, event);
    // Does not wait for the outcome of the event, so a later failure cannot be shown in this
    // sheet.
    finish();
}

} // namespace zv

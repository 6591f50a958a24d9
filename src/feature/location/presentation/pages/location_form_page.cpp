/*
 * Builds the location form and runs it from input to saved record. The constructor fills and wires
 * the widgets, while Parts holds the values and the handlers. A point comes from the device's
 * position or from the map picker; both end in apply(), which merges the address and lets
 * showPoint() redraw the preview. submit() checks the typed fields and hands a payload to the
 * bloc, whose state changes return through onState() as messages and, on success, as the closing
 * of the page. The coroutines test `done` after each wait, since a save may have finished in
 * between.
 */
#include "feature/location/presentation/pages/location_form_page.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/submit_on_enter.h"
#include "shared/widgets/unsaved_input.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/geocoding_service.h"
#include "core/services/location_permission_service.h"
#include "core/services/place_suggestion.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "feature/location/presentation/bloc/form/location_form_bloc.h"
#include "feature/location/presentation/widgets/map_location_picker_page.h"
#include "feature/location/presentation/widgets/location_permission_dialog.h"
#include "feature/location/presentation/widgets/map_view.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {


// Fixed notation with six decimals, so 48.1 becomes "48.100000" and a tiny value never turns into
// an exponent. QString::number ignores the user's locale: the decimal sign stays a dot, apart from
// the comma that parts the two coordinates.
QString formCoordinate(double v)
{
    return QString::number(v, 'f', 6);
}

QLabel *formSectionHeader(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font = scaledFont(font, 1.1);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { border-bottom: 1px solid #E0E0E0; padding-bottom: 6px; }"));
    return label;
}

// The marker of the preview: a small primary circle with a white pin.
class MiniMapMarker final : public QLabel {
public:
    explicit MiniMapMarker(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("locationFormPreviewMarker"));
        setFixedSize(36, 42);
        // Lets the mouse through to what lies under the marker.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *circle = plainLabel(this);
        circle->setFixedSize(28, 28);
        // (36 - 28) / 2 = 4 centres the circle across the marker and leaves 14 pixels free below
        // it. The radius of 14 in the style sheet is half of 28, so a change of size must change
        // all three numbers.
        circle->move(4, 0);
        circle->setAlignment(Qt::AlignCenter);
        circle->setPixmap(SvgIcon::icon(QStringLiteral("location_pin_filled"), Qt::white, 16).pixmap(16, 16));
        circle->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 14px; }").arg(AppTheme::current().scheme().primary.name()));
    }
};

// A map of the chosen point that takes no input, with an adjust chip and the address.
class MiniMapPreview final : public QFrame {
public:
    // Neither callback may be empty: each is called unchecked, and an empty std::function throws.
    // The map is attached to the caller's controller, through which the form moves the camera
    // later on.
    MiniMapPreview(double latitude, double longitude, MapController *controller, std::function<void()> onReady,
                   std::function<void()> onAdjust, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("locationFormPreview"));
        setFixedHeight(180);
        setStyleSheet(QStringLiteral("#locationFormPreview { border-radius: 12px; background: rgb(224,224,224); }"));
        m_map = new MapView(this);
        m_map->setObjectName(QStringLiteral("locationFormPreviewMap"));
        m_map->setInteractive(false);
        m_map->setCamera(MapCamera{latitude, longitude, 15, 0});
        m_marker = new MiniMapMarker(m_map);
        m_map->addMarker(m_marker, latitude, longitude);
        controller->attach(m_map);
        QObject::connect(m_map, &MapView::ready, this, [onReady] { onReady(); });
        m_strip = plainLabel(this);
        m_strip->setObjectName(QStringLiteral("locationFormPreviewAddress"));
        m_strip->setWordWrap(true);
        m_strip->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,150); color: white; font-size: 11px; padding: 4px 8px; }"));
        m_chip = new QToolButton(this);
        m_chip->setObjectName(QStringLiteral("locationFormAdjustPin"));
        m_chip->setAccessibleName(t("location.form.adjust_semantics"));
        m_chip->setIcon(SvgIcon::icon(QStringLiteral("edit_location"), Qt::white, 14));
        m_chip->setText(t("location.form.adjust_pin"));
        m_chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_chip->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,160); color: white; font-size: 11px; border-radius: 12px; padding: 3px 8px; }"));
        QObject::connect(m_chip, &QToolButton::clicked, this, [onAdjust] { onAdjust(); });
    }
    // Moves only the marker. The camera stays where it is until the form moves it through the
    // controller.
    void setPoint(double latitude, double longitude) { m_map->moveMarker(m_marker, latitude, longitude); }
    // Keeps the full address apart from the shown text, because placeParts() shortens it afresh
    // for each width; a text once cut could not grow back when the frame widens. An empty address
    // hides the caption.
    void setAddress(const QString &label)
    {
        m_label = label;
        m_strip->setVisible(!label.isEmpty());
        placeParts();
    }
    MapView *map() const { return m_map; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        placeParts();
    }

private:
    // Places the parts by hand, since they lie over the map and not beside it. The chip comes
    // first, because the caption's width is taken from the chip's left edge; raise() then keeps
    // both above the map.
    void placeParts()
    {
        m_map->setGeometry(rect());
        m_chip->ensurePolished(); // its style sheet sets the size the caption must leave free
        m_chip->adjustSize();
        m_chip->move(width() - m_chip->width() - 8, height() - m_chip->height() - 8);
        m_chip->raise();
        if (!m_label.isEmpty()) {
            // The caption stops short of the chip: the chip never covers its text.
            const int stripWidth = std::max(40, m_chip->x() - 8);
            // With a frame 400 wide and a chip 100 wide, the chip starts at 400 - 100 - 8 = 292
            // and the caption gets 284. Its padding takes 8 on each side, which leaves 268 a line
            // and 536 for two lines. A longer address is cut to 536 less two average characters,
            // room for the gap that word wrap leaves at the end of the first line.
            const QFontMetrics metrics(m_strip->font());
            QString text = m_label;
            if (metrics.horizontalAdvance(text) > (stripWidth - 16) * 2)
                text = metrics.elidedText(text, Qt::ElideRight, (stripWidth - 16) * 2 - metrics.averageCharWidth() * 2);
            m_strip->setText(text);
            // The width is fixed before adjustSize(), so only the height follows from the wrapped
            // text; that height then sets the caption on the bottom edge.
            m_strip->setFixedWidth(stripWidth);
            m_strip->adjustSize();
            m_strip->move(0, height() - m_strip->height());
            m_strip->raise();
        }
    }

    MapView *m_map;
    MiniMapMarker *m_marker;
    QLabel *m_strip;
    QToolButton *m_chip;
    QString m_label;
};

// The box shown while no point is chosen; the whole box opens the map picker.
class NoLocationPlaceholder final : public QPushButton {
public:
    // onTap is called unchecked and must not be empty.
    NoLocationPlaceholder(std::function<void()> onTap, QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("locationFormNoLocation"));
        setAccessibleName(t("location.form.no_location_semantics"));
        // A push button takes its size hint from its own text and icon, not from a layout put
        // inside it, so without a fixed height the labels would be squeezed.
        setFixedHeight(120);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 12px; background: #FAFAFA; }"));
        auto *column = new QVBoxLayout(this);
        column->setAlignment(Qt::AlignCenter);
        auto *icon = plainLabel(this);
        icon->setPixmap(SvgIcon::icon(QStringLiteral("add_location"), AppTheme::current().scheme().primary, 32).pixmap(32, 32));
        icon->setAlignment(Qt::AlignCenter);
        auto *title = plainLabel(t("location.form.no_location_title"), this);
        title->setAlignment(Qt::AlignCenter);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        auto *subtitle = plainLabel(t("location.form.no_location_subtitle"), this);
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        for (QWidget *w : {static_cast<QWidget *>(icon), static_cast<QWidget *>(title), static_cast<QWidget *>(subtitle)}) {
            // The labels cover the button; letting the mouse through makes a click on them a click
            // on the button.
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(w);
        }
        QObject::connect(this, &QPushButton::clicked, this, [onTap] { onTap(); });
    }
};

} // namespace

// State and handlers of the page. The widget pointers own nothing: the widgets belong to Qt's
// parent tree. `location` is empty for a new record and set for an edited one, and that alone
// decides between create and update.
struct LocationFormPage::Parts {
    LocationFormPage *page = nullptr;
    std::optional<LocationModel> location;
    std::shared_ptr<LocationFormBloc> bloc;
    LocationPickerOpener openPicker;
    GeocodingService *geocoder = nullptr;
    MapController controller;
    // The status onState() handled last; it keeps one status from being reported twice in a row.
    LocationFormStatus lastStatus = LocationFormStatus::initial;
    // Set once, on the successful save, and never cleared. A position lookup still running at that
    // moment finds it set when it resumes, and leaves the closing form alone.
    bool done = false;

    // These have no input widget. They come from the edited record, and all but addressLine2 can
    // be replaced by apply(); submit() sends them along with the typed fields.
    QString addressLine2, city, state, country, postalCode;
    // Set together by apply(). showPoint() takes the point as missing unless both are there.
    std::optional<double> latitude, longitude;
    QString addressLabel;
    bool active = true;
    // Turned on by the preview's ready signal; apply() moves the camera only after that.
    bool mapReady = false;

    CustomTextField *name = nullptr;
    CustomTextField *line1 = nullptr;
    QVBoxLayout *pointHost = nullptr;
    NoLocationPlaceholder *placeholder = nullptr;
    MiniMapPreview *preview = nullptr;
    QWidget *strip = nullptr;
    QLabel *stripText = nullptr;
    QCheckBox *activeSwitch = nullptr;
    PrimaryElevatedButton *save = nullptr;

    bool editing() const { return location.has_value(); }
    void submit();
    void onState();
    void showPoint();
    void apply(const PickedLocation &picked);
    QObject *lifetimeOwner() const { return page; }
    Job<> useCurrentLocation();
    Job<> openMapPicker();
    void showPermissionDialog(bool permanent);
};

LocationFormPage::LocationFormPage(std::optional<LocationModel> location, std::shared_ptr<LocationFormBloc> bloc,
                                   LocationPickerOpener openPicker, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("locationFormPage"));
    m_d->page = this;
    m_d->location = std::move(location);
    m_d->bloc = bloc ? std::move(bloc) : std::make_shared<LocationFormBloc>(sl().get<LocationRepository>());
    m_d->openPicker = openPicker ? std::move(openPicker) : LocationPickerOpener(&LocationFormPage::pushMapPicker);
    // A child of the page, so Qt deletes it with the page.
    m_d->geocoder = new GeocodingService({}, this);
    // Seeds the values that have no widget. A new location skips this, so its address parts stay
    // empty and `active` stays true; on an edited one, a status other than active shows as
    // switched off.
    if (const auto &l = m_d->location) {
        m_d->addressLine2 = l->addressLine2.value_or(QString());
        m_d->city = l->city;
        m_d->state = l->state;
        m_d->country = l->country;
        m_d->postalCode = l->postalCode;
        m_d->latitude = l->latitude;
        m_d->longitude = l->longitude;
        m_d->active = l->status == Status::active;
    }
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(t(m_d->editing() ? "location.form.edit_title" : "location.form.new_title"), this);
    bar->setObjectName(QStringLiteral("locationFormAppBar"));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    column->addWidget(formSectionHeader(t("location.form.section_basic"), content));

    m_d->name = new CustomTextField(t("location.form.name_label"), 1, content);
    m_d->name->setObjectName(QStringLiteral("locationFormName"));
    m_d->name->setHint(t("location.form.name_hint"));
    // Three spaces trim to nothing and are refused. submit() trims in the same way, so what passes
    // here is not empty when it is sent.
    m_d->name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("location.form.name_required");
        return std::nullopt;
    });
    column->addWidget(m_d->name);
    m_d->line1 = new CustomTextField(t("location.form.address1_label"), 1, content);
    m_d->line1->setObjectName(QStringLiteral("locationFormAddress1"));
    m_d->line1->setHint(t("location.form.address1_hint"));
    m_d->line1->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("location.form.address1_required");
        return std::nullopt;
    });
    column->addWidget(m_d->line1);
    if (const auto &l = m_d->location) {
        m_d->name->setText(l->name);
        m_d->line1->setText(l->addressLine1);
    }
    auto *note = plainLabel(t("location.form.address_autofill_hint"), content);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
    column->addWidget(note);

    auto *buttons = new QHBoxLayout;
    auto *gps = new QPushButton(SvgIcon::icon(QStringLiteral("my_location"), theme.scheme().primary, 18), t("location.form.gps_button"), content);
    gps->setObjectName(QStringLiteral("locationFormGps"));
    gps->setAccessibleName(t("location.form.gps_semantics"));
    gps->setFixedHeight(44);
    // The handler is a plain function and cannot await, so the job is dropped; it reports its own
    // outcome through messages and apply().
    connect(gps, &QPushButton::clicked, this, [this] { (void)m_d->useCurrentLocation(); });
    auto *mapButton = new QPushButton(SvgIcon::icon(QStringLiteral("map"), theme.scheme().primary, 18), t("location.form.map_button"), content);
    mapButton->setObjectName(QStringLiteral("locationFormMap"));
    mapButton->setAccessibleName(t("location.form.map_semantics"));
    mapButton->setFixedHeight(44);
    connect(mapButton, &QPushButton::clicked, this, [this] { (void)m_d->openMapPicker(); });
    buttons->addWidget(gps, 1);
    buttons->addWidget(mapButton, 1);
    column->addLayout(buttons);

    // Holds either the placeholder or the coordinates strip with the map preview above it. The
    // preview is not built here but by showPoint(), once there is a point to show.
    m_d->pointHost = new QVBoxLayout;
    m_d->pointHost->setSpacing(8);
    column->addLayout(m_d->pointHost);
    m_d->placeholder = new NoLocationPlaceholder([this] { (void)m_d->openMapPicker(); }, content);
    m_d->pointHost->addWidget(m_d->placeholder);
    m_d->strip = new QWidget(content);
    m_d->strip->setObjectName(QStringLiteral("locationFormCoordinates"));
    auto *stripRow = new QHBoxLayout(m_d->strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    auto *pinIcon = plainLabel(m_d->strip);
    pinIcon->setPixmap(SvgIcon::icon(QStringLiteral("location_on"), theme.scheme().primary, 18).pixmap(18, 18));
    stripRow->addWidget(pinIcon);
    m_d->stripText = plainLabel(m_d->strip);
    m_d->stripText->setObjectName(QStringLiteral("locationFormCoordinatesText"));
    QFont mono(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width family where none is found under the name given.
    mono.setStyleHint(QFont::Monospace);
    m_d->stripText->setFont(mono);
    stripRow->addWidget(m_d->stripText, 1);
    auto *adjust = new QPushButton(t("location.form.adjust_button"), m_d->strip);
    adjust->setObjectName(QStringLiteral("locationFormAdjust"));
    adjust->setFlat(true);
    connect(adjust, &QPushButton::clicked, this, [this] { (void)m_d->openMapPicker(); });
    stripRow->addWidget(adjust);
    m_d->pointHost->addWidget(m_d->strip);

    column->addWidget(formSectionHeader(t("location.form.section_settings"), content));
    auto *activeRow = new QHBoxLayout;
    auto *activeTexts = new QVBoxLayout;
    activeTexts->addWidget(plainLabel(t("location.form.active_title"), content));
    auto *activeSubtitle = plainLabel(t("location.form.active_subtitle"), content);
    activeSubtitle->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    activeTexts->addWidget(activeSubtitle);
    activeRow->addLayout(activeTexts, 1);
    m_d->activeSwitch = new QCheckBox(content);
    m_d->activeSwitch->setObjectName(QStringLiteral("locationFormActive"));
    m_d->activeSwitch->setProperty("variant", QStringLiteral("switch"));
    // Set before the connect below, so the handler hears only of later changes.
    m_d->activeSwitch->setChecked(m_d->active);
    connect(m_d->activeSwitch, &QCheckBox::toggled, this, [this](bool on) { m_d->active = on; });
    activeRow->addWidget(m_d->activeSwitch);
    column->addLayout(activeRow);

    m_d->save = CustomButtons::primaryElevatedButton(theme, t(m_d->editing() ? "location.form.update_button" : "location.form.save_button"),
                                                     [this] { m_d->submit(); }, false, PrimaryElevatedButton::fullWidth, content);
    m_d->save->setObjectName(QStringLiteral("locationFormSave"));
    column->addWidget(m_d->save);
    column->addStretch();
    // `content` was made without a parent; the scroll area takes ownership of it here, with its
    // layout already in place.
    scroll->setWidget(content);
    submitOnEnter(content, m_d->save);
    guardUnsavedInput(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    // With the page as context, Qt cuts the connection when the page is destroyed, even if someone
    // else still holds the bloc.
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // Comes last, as it needs the placeholder, the strip and their host layout. It picks which of
    // them is visible at the start.
    m_d->showPoint();
}

LocationFormPage::~LocationFormPage()
{
    // Closes the bloc even when the caller passed it in, so a bloc given to this page should not
    // be meant for use after it.
    m_d->bloc->close();
}

// Gives back nothing both when no navigator holds `context` and when the picker ends without a
// point. The caller cannot tell the two apart and treats both as no choice.
Job<std::optional<PickedLocation>> LocationFormPage::pushMapPicker(QWidget *context, std::optional<double> latitude,
                                                                  std::optional<double> longitude)
{
    QPointer<Navigator> nav = Navigator::holding(context);
    if (!nav)
        co_return std::nullopt;
    // Made only once a navigator is found: it has no parent here and would otherwise be left
    // without an owner.
    auto *picker = new MapLocationPickerPage(latitude, longitude);
    const QVariant result = co_await nav->pushPage(picker, RouteSettings{QStringLiteral("/locations/map-picker"), {}});
    // Leaving the picker without a choice yields a variant that holds no PickedLocation, so the
    // type is tested before the value is read.
    if (!result.canConvert<PickedLocation>())
        co_return std::nullopt;
    co_return result.value<PickedLocation>();
}

void LocationFormPage::Parts::submit()
{
    // Both checks run before either result is used. Joined by && in one condition, an empty name
    // would skip the second check and leave an empty address line unmarked.
    const bool nameOk = name->validate();
    const bool lineOk = line1->validate();
    if (!nameOk || !lineOk) {
        // Both messages show at once; the first refused field comes into view with the focus.
        focusFormProblem((nameOk ? line1 : name)->editor());
        return;
    }
    // A second line that is blank after trimming is sent as no value rather than as an empty
    // string.
    const QString line2 = addressLine2.trimmed();
    const Status status = active ? Status::active : Status::inactive;
    // The two payloads are separate types filled with the same ten fields, so a field added to one
    // branch usually belongs in the other too. The point is not required: without one, both
    // coordinates go out empty.
    if (editing()) {
        UpdateLocationPayload p;
        p.name = name->text().trimmed();
        p.addressLine1 = line1->text().trimmed();
        p.addressLine2 = line2.isEmpty() ? std::nullopt : std::optional<QString>(line2);
        p.city = city.trimmed();
        p.state = state.trimmed();
        p.country = country.trimmed();
        p.postalCode = postalCode.trimmed();
        p.latitude = latitude;
        p.longitude = longitude;
        p.status = status;
        // Nothing is awaited here; the outcome arrives later in onState(). Reading location->id is
        // valid only because editing() was true.
        bloc->add(UpdateLocation{location->id, p});
    } else {
        CreateLocationPayload p;
        p.name = name->text().trimmed();
        p.addressLine1 = line1->text().trimmed();
        p.addressLine2 = line2.isEmpty() ? std::nullopt : std::optional<QString>(line2);
        p.city = city.trimmed();
        p.state = state.trimmed();
        p.country = country.trimmed();
        p.postalCode = postalCode.trimmed();
        p.latitude = latitude;
        p.longitude = longitude;
        p.status = status;
        bloc->add(CreateLocation{p});
    }
}

// Runs on each state change of the bloc. The button's loading look is set every time, while
// messages and closing follow only a change of status. Two failures in a row are therefore both
// reported only if another status, such as loading, came between them.
void LocationFormPage::Parts::onState()
{
    const LocationFormState &s = bloc->state();
    save->setLoading(s.status == LocationFormStatus::loading);
    if (s.status == lastStatus)
        return;
    lastStatus = s.status;
    if (s.status == LocationFormStatus::success && s.location && !done) {
        AppMessage::success(page, t(editing() ? "location.form.update_success" : "location.form.create_success"));
        done = true;
        // The constructor put the page under guardUnsavedInput(), so the input is marked as saved
        // before the page goes.
        markInputSaved(page);
        // A copy of the record, used for both the signal and the navigator, so it does not depend
        // on the bloc's state while the page closes.
        const QVariant result = QVariant::fromValue(*s.location);
        Q_EMIT page->closed(result);
        // The page removes itself only when it is the very widget the navigator holds. Nested in
        // another widget, it just emits closed() and leaves the rest to the listener.
        QWidget *holder = nullptr;
        if (Navigator *nav = Navigator::holding(page, &holder); nav && holder == page)
            nav->removePage(page, result);
    } else if (s.status == LocationFormStatus::failure) {
        // A missing or empty message falls back to the general one, so the user never gets a blank
        // error.
        AppMessage::error(page, s.errorMessage && !s.errorMessage->isEmpty() ? *s.errorMessage : t("common.error_occurred"));
    }
}

// Brings the widgets in line with the point and can be called repeatedly: the preview is built for
// the first point and reused for later ones.
void LocationFormPage::Parts::showPoint()
{
    // Tests whether values are present, not what they are: latitude 0 and longitude 0 still count
    // as a point.
    const bool has = latitude && longitude;
    placeholder->setVisible(!has);
    strip->setVisible(has);
    if (!has)
        return;
    stripText->setText(formCoordinate(*latitude) + QStringLiteral(", ") + formCoordinate(*longitude));
    strip->setAccessibleName(t("location.form.coordinates_semantics",
                               {{"lat", formCoordinate(*latitude)}, {"lng", formCoordinate(*longitude)}}));
    if (!preview) {
        // The callbacks use this Parts, which is freed with the page, so each looks at the guarded
        // pointer before it touches anything.
        QPointer<LocationFormPage> self(page);
        preview = new MiniMapPreview(
            *latitude, *longitude, &controller, [this, self] { if (self) mapReady = true; },
            [this, self] {
                if (self)
                    (void)openMapPicker();
            },
            placeholder->parentWidget());
        // Index 0 puts the map above the placeholder and the strip, which were added earlier.
        pointHost->insertWidget(0, preview);
    }
    // For an edited record the label is still empty at first, so the map has no caption until a
    // point is picked.
    preview->setPoint(*latitude, *longitude);
    preview->setAddress(addressLabel);
}

// Merges a pick into the form. The point and the caption are always replaced, the caption even by
// nothing. Street, city, state, country and postal code change only where the pick has a non-empty
// value: with "Graz" held and a pick that names no city, "Graz" stays. The second address line is
// not touched.
void LocationFormPage::Parts::apply(const PickedLocation &picked)
{
    latitude = picked.latitude;
    longitude = picked.longitude;
    addressLabel = picked.displayName.value_or(QString());
    const QString street = picked.street.value_or(QString());
    // City, state and country have their own fields and the card adds the city: the line holds the street.
    if (!street.isEmpty())
        line1->setText(street);
    const auto replace = [](QString &field, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            field = *value;
    };
    replace(city, picked.city);
    replace(state, picked.state);
    replace(country, picked.country);
    replace(postalCode, picked.postcode);
    // Noted before showPoint(), which may build the preview. A new one already starts with its
    // camera on the point at zoom 15, so only an older one has to be moved.
    const bool existed = preview != nullptr;
    showPoint();
    if (existed && mapReady && latitude && longitude)
        controller.move(*latitude, *longitude, 15);
}

// Asks for permission, then the position, then the address, and ends at the first step that fails.
// The address is the exception: without it the coordinates are still applied.
Job<> LocationFormPage::Parts::useCurrentLocation()
{
    const LocationPermissionStatus status = co_await LocationPermissionService::checkAndRequest();
    if (done)
        co_return;
    // Tested before the general refusal below, which would otherwise catch this status too and
    // open the permission dialog, although the location service is what is switched off.
    if (status == LocationPermissionStatus::serviceDisabled) {
        AppMessage::warning(page, t("location.form.gps_services_disabled"));
        co_return;
    }
    if (status != LocationPermissionStatus::granted) {
        showPermissionDialog(status == LocationPermissionStatus::deniedPermanently);
        co_return;
    }
    AppMessage::info(page, t("location.form.gps_getting"));
    const std::optional<GeoPosition> position = co_await LocationPermissionService::getCurrentPosition();
    if (done)
        co_return;
    if (!position) {
        AppMessage::error(page, t("location.form.gps_failed"));
        co_return;
    }
    const std::optional<PlaceSuggestion> place = co_await geocoder->reverseGeocode(position->latitude, position->longitude);
    if (done)
        co_return;
    PickedLocation picked;
    picked.latitude = position->latitude;
    picked.longitude = position->longitude;
    // When no address is found the picked texts stay empty, so apply() sets the point, clears the
    // caption and keeps the address already in the form.
    if (place) {
        picked.displayName = place->displayName;
        picked.street = place->street;
        picked.city = place->city;
        picked.state = place->state;
        picked.country = place->country;
        picked.postcode = place->postcode;
    }
    apply(picked);
}

// Starts the picker at the current point, or with two empty values if there is none yet. No pick
// leaves the form as it was.
Job<> LocationFormPage::Parts::openMapPicker()
{
    const std::optional<PickedLocation> picked = co_await openPicker(page, latitude, longitude);
    if (done || !picked)
        co_return;
    apply(*picked);
}

void LocationFormPage::Parts::showPermissionDialog(bool permanent)
{
    showLocationPermissionDialog(page, permanent, QStringLiteral("location.form.permission"), QStringLiteral("location.form.permission.not_now"),
                                 QStringLiteral("locationFormPermission"), QStringLiteral("NotNow"));
}

} // namespace zv

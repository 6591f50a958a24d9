/*
 * Builds the form that creates or edits one warehouse and turns its fields into a create or update
 * event for the bloc. The warehouse given to the constructor decides the mode for the page's whole
 * life. Submitting validates the fields, builds a payload and adds the event; the outcome returns
 * through stateChanged to onState, which reports it and, on success, emits saved and may leave the
 * page. A new warehouse also needs a location, taken from the repository's default or from the
 * chooser page. Flags in Parts settle which answer counts, because either one can arrive after the
 * user has moved on.
 */
#include "feature/warehouse/presentation/pages/warehouse_form_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "feature/location/presentation/pages/location_form_page.h"
#include "feature/location/presentation/pages/location_list_page.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"
#include "feature/warehouse/presentation/bloc/form/warehouse_form_bloc.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/submit_on_enter.h"
#include "shared/widgets/unsaved_input.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

const QString kWarehouseFormTag = QStringLiteral("[WarehouseForm]");

// The returned box is a child of the given parent but sits in no layout yet; the caller adds it to
// its own column.
QWidget *warehouseFormSection(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto *label = plainLabel(text, box);
    QFont font = label->font();
    font.setBold(true);
    font = scaledFont(font, 1.1);
    label->setFont(font);
    column->addWidget(label);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(line);
    return box;
}

// A switch with its title and subtitle, the switch at the end.
QCheckBox *warehouseFormSwitch(const QString &title, const QString &subtitle, const QString &objectName, QVBoxLayout *into,
                               QWidget *parent)
{
    // Neither layout has a parent here, so the labels and the check box take theirs explicitly;
    // addLayout at the end hands the row to the column.
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, parent));
    auto *sub = plainLabel(subtitle, parent);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    texts->addWidget(sub);
    // The stretch of 1 gives the texts all spare width, which pushes the switch to the end of the
    // row.
    row->addLayout(texts, 1);
    auto *toggle = new QCheckBox(parent);
    toggle->setObjectName(objectName);
    toggle->setProperty("variant", QStringLiteral("switch"));
    // The title is a separate label and the check box has no text of its own, so assistive tools
    // would otherwise find it nameless.
    toggle->setAccessibleName(title);
    row->addWidget(toggle);
    into->addLayout(row);
    return toggle;
}

// The chosen business location, or the button that opens the chooser.
class WarehouseLocationCard final : public QWidget {
public:
    // The card keeps no location itself. A click only runs a callback, and the owner calls show()
    // again once its own value has changed.
    WarehouseLocationCard(std::function<void()> onChoose, std::function<void()> onRemove, QWidget *parent)
        : QWidget(parent), m_onChoose(std::move(onChoose)), m_onRemove(std::move(onRemove))
    {
        setObjectName(QStringLiteral("warehouseFormLocationCard"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // Starts in the empty state. This overload hides QWidget::show() within the class, so a
        // call on a card needs a location or nullopt.
        show(std::nullopt);
    }

    // Replaces the whole content at each call instead of updating it, so the two looks never share
    // widgets.
    void show(const std::optional<LocationModel> &location)
    {
        if (m_content) {
            m_column->removeWidget(m_content);
            // Deleted later, not at once: the remove button's click leads here through its
            // callback, and deleting its box directly would destroy the button while it is still
            // emitting clicked.
            m_content->deleteLater();
        }
        const QColor primary = AppTheme::current().scheme().primary;
        if (!location) {
            auto *select = new QPushButton(SvgIcon::icon(QStringLiteral("add_location"), primary, 20),
                                           t("warehouse.form.select_location"), this);
            select->setObjectName(QStringLiteral("warehouseFormSelectLocation"));
            select->setFixedHeight(48);
            select->setProperty("variant", QStringLiteral("outlined"));
            QObject::connect(select, &QPushButton::clicked, this, [this] { m_onChoose(); });
            m_content = select;
        } else {
            auto *box = new QFrame(this);
            box->setObjectName(QStringLiteral("warehouseFormLocationBox"));
            QColor tint = primary;
            tint.setAlphaF(0.06);
            // The rule names the box by its object name, so that the border and background don't
            // spread to the labels and buttons inside. The alpha goes in as an integer from 0 to
            // 255: 0.06 becomes 15.
            box->setStyleSheet(QStringLiteral("#warehouseFormLocationBox { border: 1px solid %1; border-radius: 10px;"
                                              " background: rgba(%2,%3,%4,%5); }")
                                   .arg(primary.name())
                                   .arg(tint.red())
                                   .arg(tint.green())
                                   .arg(tint.blue())
                                   .arg(tint.alpha()));
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(12, 10, 8, 10);
            auto *pin = plainLabel(box);
            pin->setPixmap(SvgIcon::icon(QStringLiteral("location_on"), primary, 22).pixmap(22, 22));
            row->addWidget(pin, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *name = plainLabel(location->name, box);
            name->setObjectName(QStringLiteral("warehouseFormLocationName"));
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            texts->addWidget(name);
            const QString address = location->addressLine1 + QStringLiteral(", ") + location->city;
            auto *line = plainLabel(box);
            line->setObjectName(QStringLiteral("warehouseFormLocationAddress"));
            // An ignored width hint keeps a long address from widening the form; the tooltip
            // carries the full text when the line is cut.
            line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->setToolTip(plainToolTip(address));
            line->setText(address);
            line->setStyleSheet(QStringLiteral("color: #616161;"));
            texts->addWidget(line);
            // Guards the dereferences of latitude and longitude below. Five fixed decimals are
            // shown, so 52.52 reads 52.52000.
            if (location->hasCoordinates()) {
                auto *coords = plainLabel(QString::number(*location->latitude, 'f', 5) + QStringLiteral(", ")
                                              + QString::number(*location->longitude, 'f', 5),
                                          box);
                coords->setObjectName(QStringLiteral("warehouseFormLocationCoordinates"));
                coords->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(primary.name()));
                texts->addWidget(coords);
            }
            row->addLayout(texts, 1);
            auto *change = new QPushButton(t("common.change"), box);
            change->setObjectName(QStringLiteral("warehouseFormChangeLocation"));
            change->setFlat(true);
            QObject::connect(change, &QPushButton::clicked, this, [this] { m_onChoose(); });
            row->addWidget(change);
            auto *remove = new QPushButton(t("common.remove"), box);
            remove->setObjectName(QStringLiteral("warehouseFormRemoveLocation"));
            remove->setFlat(true);
            remove->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; }"));
            QObject::connect(remove, &QPushButton::clicked, this, [this] { m_onRemove(); });
            row->addWidget(remove);
            m_content = box;
        }
        m_column->addWidget(m_content);
    }

private:
    std::function<void()> m_onChoose;
    std::function<void()> m_onRemove;
    QVBoxLayout *m_column;
    // Null only until the constructor's first show(); after that it is the one widget in the
    // column, either the select button or the location box.
    QWidget *m_content = nullptr;
};

} // namespace

struct WarehouseFormPage::Parts {
    // Points back to the page that owns this struct, so it is not owned here.
    WarehouseFormPage *page = nullptr;
    // Set means editing, empty means creating; editing() reads nothing else.
    std::optional<Warehouse> warehouse;
    std::shared_ptr<WarehouseFormBloc> bloc;
    // May stay null; the registry is then asked when the default location is loaded.
    std::shared_ptr<LocationRepository> locations;
    WarehouseLocationChooser chooseLocation;
    // Filled only when creating, and required before a create event is sent.
    std::optional<LocationModel> location;
    // Set by picking and also by removing a location; from then on a default that arrives late is
    // ignored.
    bool userChoseLocation = false;
    bool defaultAsked = false;
    // Set once at the first success and never cleared. It blocks further submits and drops
    // location answers that come in afterwards.
    bool done = false;
    // Lets onState show one message per change of status, not one per emitted state.
    WarehouseFormStatus lastStatus = WarehouseFormStatus::initial;

    CustomTextField *name = nullptr;
    CustomTextField *code = nullptr;
    // Stays null when editing, so code that uses it must run only for a new warehouse.
    WarehouseLocationCard *card = nullptr;
    QCheckBox *active = nullptr;
    QCheckBox *isDefault = nullptr;
    PrimaryElevatedButton *submit = nullptr;

    QObject *lifetimeOwner() const { return page; }
    bool editing() const { return warehouse.has_value(); }
    void submitForm();
    void onState();
    Job<> loadDefaultLocation();
    Job<> choose();
};

WarehouseFormPage::WarehouseFormPage(std::optional<Warehouse> warehouse, WarehouseFormServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("warehouseFormPage"));
    // Page and warehouse are stored before anything is built, since editing() and the callbacks
    // below read them.
    m_d->page = this;
    m_d->warehouse = std::move(warehouse);
    m_d->bloc = services.bloc ? std::move(services.bloc) : std::make_shared<WarehouseFormBloc>(sl().get<WarehouseRepository>());
    m_d->locations = std::move(services.locations);
    m_d->chooseLocation = services.chooseLocation ? std::move(services.chooseLocation)
                                                  : WarehouseLocationChooser(&WarehouseFormPage::pushLocationChooser);
    const AppTheme &theme = AppTheme::current();
    const bool editing = m_d->editing();

    auto *bar = new CustomAppBar(t(editing ? "warehouse.form.edit_title" : "warehouse.form.new_title"), this);
    bar->setObjectName(QStringLiteral("warehouseFormAppBar"));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(warehouseFormSection(t("warehouse.form.basic_info"), content));

    m_d->name = new CustomTextField(t("warehouse.form.name_label"), 1, content);
    m_d->name->setObjectName(QStringLiteral("warehouseFormName"));
    m_d->name->setHint(t("warehouse.form.name_hint"));
    // Measures the trimmed text, the same form submitForm sends: a name of spaces only is refused,
    // and spaces at the ends don't count towards the limit.
    m_d->name->setValidator([](const QString &text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return t("warehouse.form.name_required");
        if (trimmed.size() > nameMaxLength)
            return t("warehouse.form.name_max");
        return std::nullopt;
    });
    column->addWidget(m_d->name);

    m_d->code = new CustomTextField(t("warehouse.form.code_label"), 1, content);
    m_d->code->setObjectName(QStringLiteral("warehouseFormCode"));
    // An empty code passes because the code is optional; submitForm then leaves it out of the
    // payload.
    m_d->code->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.size() > codeMaxLength)
            return t("warehouse.form.code_max");
        return std::nullopt;
    });
    if (!editing)
        m_d->code->setHint(t("warehouse.form.code_autogen_hint"));
    if (auto *line = qobject_cast<QLineEdit *>(m_d->code->editor())) {
        // Shown in capitals as typed; the caret goes to the end of the replaced text.
        connect(line, &QLineEdit::textEdited, this, [line](const QString &text) {
            // setText doesn't emit textEdited, so the replacement can't call this again. Typing
            // "ab1" gives "AB1"; text already in capitals returns early and keeps the caret where
            // it was.
            const QString upper = text.toUpper();
            if (upper == text)
                return;
            line->setText(upper);
            line->setCursorPosition(int(upper.size()));
        });
    }
    column->addWidget(m_d->code);
    if (const auto &w = m_d->warehouse) {
        m_d->name->setText(w->name);
        m_d->code->setText(w->code);
        // Shown for reference only: the update payload carries no code.
        m_d->code->setEnabled(false);
    }

    // Editing keeps the warehouse's own location: the update carries none.
    if (!editing) {
        m_d->card = new WarehouseLocationCard(
            [this] { (void)m_d->choose(); },
            [this] {
                // Removing counts as a choice too, otherwise a default still on its way would
                // refill the place the user has just emptied.
                m_d->location.reset();
                m_d->userChoseLocation = true;
                m_d->card->show(std::nullopt);
            },
            content);
        column->addWidget(m_d->card);
    }

    column->addWidget(warehouseFormSection(t("warehouse.form.settings"), content));
    m_d->active = warehouseFormSwitch(t("warehouse.form.active_title"), t("warehouse.form.active_subtitle"),
                                      QStringLiteral("warehouseFormActive"), column, content);
    // A new warehouse starts active; an existing one shows its own status.
    m_d->active->setChecked(!m_d->warehouse || m_d->warehouse->status == Status::active);
    m_d->isDefault = warehouseFormSwitch(t("warehouse.form.default_title"), t("warehouse.form.default_subtitle"),
                                         QStringLiteral("warehouseFormDefault"), column, content);
    m_d->isDefault->setChecked(m_d->warehouse && m_d->warehouse->isDefault);

    m_d->submit = CustomButtons::primaryElevatedButton(
        theme, t(editing ? "warehouse.form.submit_update" : "warehouse.form.submit_create"), [this] { m_d->submitForm(); },
        false, PrimaryElevatedButton::fullWidth, content);
    m_d->submit->setObjectName(QStringLiteral("warehouseFormSubmit"));
    column->addSpacing(8);
    column->addWidget(m_d->submit);
    column->addStretch();
    submitOnEnter(content, m_d->submit);
    // The content has no parent until here, where the scroll area takes ownership; its layout is
    // already in place by then.
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    // Connected last, so onState finds the submit button built. With the page as context, the
    // connection ends with the page.
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
}

WarehouseFormPage::~WarehouseFormPage()
{
    // Closes the bloc even when the caller supplied it, so a bloc passed in should not be needed
    // after the page is gone.
    m_d->bloc->close();
}

WarehouseFormBloc *WarehouseFormPage::bloc() const
{
    return m_d->bloc.get();
}

const std::optional<LocationModel> &WarehouseFormPage::selectedLocation() const
{
    return m_d->location;
}

void WarehouseFormPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_d->defaultAsked || m_d->editing())
        return;
    // Set before the timer is started, so a page hidden and shown again doesn't ask twice. Editing
    // never asks, having no card to fill.
    m_d->defaultAsked = true;
    // After the first frame, so that the page shows before the answer.
    QPointer<WarehouseFormPage> self(this);
    QTimer::singleShot(0, this, [this, self] {
        if (self)
            (void)m_d->loadDefaultLocation();
    });
}

Job<bool> WarehouseFormPage::push(QWidget *context, std::optional<Warehouse> warehouse)
{
    QPointer<Navigator> nav = Navigator::holding(context);
    if (!nav)
        co_return false;
    auto *form = new WarehouseFormPage(std::move(warehouse));
    const QVariant result = co_await nav->pushPage(form, RouteSettings{QStringLiteral("/warehouse/form"), {}});
    // Only a real bool counts, the one onState passes on success. Without the type check a string
    // "true" would convert to true as well; leaving without saving gives false.
    co_return result.metaType() == QMetaType::fromType<bool>() && result.toBool();
}

Job<std::optional<LocationModel>> WarehouseFormPage::pushLocationChooser(QWidget *context)
{
    QPointer<Navigator> nav = Navigator::holding(context);
    if (!nav)
        co_return std::nullopt;
    // Both values are shared because the callback must exist before the chooser it refers to; the
    // page pointer is filled in right after construction.
    auto chosen = std::make_shared<bool>(false);
    auto chooserPage = std::make_shared<QPointer<QWidget>>();
    auto *chooser = new LocationListPage([nav, chooserPage, chosen](const LocationModel &location) {
        // Ignores a pick once the navigator or the chooser is gone, and a second pick after the
        // first, so the page is removed with one result.
        if (!nav || !*chooserPage || *chosen)
            return;
        *chosen = true;
        nav->removePage(*chooserPage, QVariant::fromValue(location));
    });
    chooser->setProperty("warehouseLocationChooser", true);
    *chooserPage = chooser;
    const QVariant result = co_await nav->pushPage(chooser, RouteSettings{QStringLiteral("/warehouse/form/location"), {}});
    // Leaving the chooser without a pick brings no location in the result, which becomes nullopt.
    if (!result.canConvert<LocationModel>())
        co_return std::nullopt;
    co_return result.value<LocationModel>();
}

Job<> WarehouseFormPage::Parts::loadDefaultLocation()
{
    // The local copy keeps the repository alive while the job waits for the answer.
    auto repository = locations ? locations : sl().get<LocationRepository>();
    try {
        LocationModel found = co_await repository->getDefaultLocation();
        // A location the user picked meanwhile stays.
        if (done || userChoseLocation)
            co_return;
        location = std::move(found);
        card->show(location);
    } catch (const std::exception &e) {
        // A failed lookup is only logged: the card keeps its select button and the user can still
        // choose by hand.
        qInfo().noquote() << kWarehouseFormTag << "no default location:" << QString::fromUtf8(e.what());
    }
}

Job<> WarehouseFormPage::Parts::choose()
{
    const std::optional<LocationModel> picked = co_await chooseLocation(page);
    // Backing out of the chooser leaves the earlier location and the flag as they were.
    if (done || !picked)
        co_return;
    location = picked;
    userChoseLocation = true;
    card->show(location);
}

void WarehouseFormPage::Parts::submitForm()
{
    // Enter can trigger a submit as well as the button, so a request under way or already
    // successful is refused here.
    if (bloc->state().status == WarehouseFormStatus::loading || done)
        return;
    // Both checked, the first refused one brought to the user.
    const bool nameOk = name->validate();
    const bool codeOk = code->validate();
    if (!nameOk || !codeOk) {
        // The name comes first: with both fields refused the focus goes to the name, and to the
        // code only when the name is fine.
        focusFormProblem((nameOk ? code : name)->editor());
        return;
    }
    const Status status = active->isChecked() ? Status::active : Status::inactive;
    if (editing()) {
        UpdateWarehousePayload payload;
        payload.name = name->text().trimmed();
        payload.isDefault = isDefault->isChecked();
        payload.status = status;
        bloc->add(UpdateWarehouse{warehouse->id, payload});
        return;
    }
    // Checked after the fields, so their problems are reported before a missing location.
    if (!location) {
        AppMessage::error(page, t("warehouse.form.location_required"));
        return;
    }
    CreateWarehousePayload payload;
    payload.name = name->text().trimmed();
    payload.locationId = location->id;
    // Capitals are applied again because the field's handler reacts only to typing, not to text
    // set by code. " wh1 " is sent as "WH1".
    const QString typedCode = code->text().trimmed().toUpper();
    if (!typedCode.isEmpty())
        payload.code = typedCode;
    // The form offers no choice of type, so each warehouse created here is a storage one.
    payload.type = WarehouseType::storage;
    payload.isDefault = isDefault->isChecked();
    payload.status = status;
    bloc->add(CreateWarehouse{payload});
}

void WarehouseFormPage::Parts::onState()
{
    const WarehouseFormState &s = bloc->state();
    // Runs before the early return, so the button follows every state, even when the status
    // repeats.
    submit->setLoading(s.status == WarehouseFormStatus::loading);
    if (s.status == lastStatus)
        return;
    lastStatus = s.status;
    if (s.status == WarehouseFormStatus::success && !done) {
        // Set before the message and the signal, so anything they set off already finds the form
        // finished.
        done = true;
        AppMessage::success(page, t(editing() ? "warehouse.form.updated_success" : "warehouse.form.created_success"));
        Q_EMIT page->saved();
        QWidget *holder = nullptr;
        // Removes the page only when it is itself the navigator's page. Placed inside another
        // page, the form just emits saved and leaves closing to its host.
        if (Navigator *nav = Navigator::holding(page, &holder); nav && holder == page)
            nav->removePage(page, QVariant(true));
    } else if (s.status == WarehouseFormStatus::failure) {
        // Falls back to the general text when the message is missing or empty. The form stays open
        // with its input, and another submit is accepted.
        AppMessage::error(page, s.errorMessage && !s.errorMessage->isEmpty() ? *s.errorMessage : t("common.error_occurred"));
    }
}

} // namespace zv

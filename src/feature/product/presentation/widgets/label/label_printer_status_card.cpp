/*
 * Shows the label printer's state and, on request, a form to change it. The card holds a copy of
 * the cubit's state, replaced in onPrinterState, and a separate set of edit values that start from
 * the stored configuration when the form opens. Changes to either are followed by render(), which
 * sets the visible widgets from them. Saving builds a configuration from the edit values, stores
 * it through the cubit, carries it into the default label profile, closes the form and then starts
 * the test. The header also rearranges itself by width.
 */
#include "feature/product/presentation/widgets/label/label_printer_status_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "feature/printing/domain/repositories/printer_profile_repository.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/widget_rebuild.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

const QString kPrinterCardTag = QStringLiteral("[LabelPrinterCard]");
// Stands in for a port text that labelPrinterPortFromText cannot use.
constexpr int kPrinterCardDefaultPort = 9100;

QLabel *printerCardCaption(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setFont(AppTheme::current().font(TextRole::labelMedium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

// Made without a text: render() or the panel functions set it, because it changes with the
// printer's state.
QPushButton *printerCardSmallButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("outlined", true);
    return button;
}

QLabel *printerCardEmptyHint(const QString &text, QWidget *parent)
{
    auto *hint = plainLabel(text, parent);
    hint->setObjectName(QStringLiteral("labelPrinterEmptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // A label does not paint its Window colour by itself; without this the palette change below
    // would not show.
    hint->setAutoFillBackground(true);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::Window, AppTheme::current().scheme().surfaceContainerLow);
    hint->setPalette(palette);
    hint->setContentsMargins(12, 16, 12, 16);
    return hint;
}

void printerCardColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Waits for the printer to be stored, then points the default label profile at it: a default
// label profile with a connection wins over the preference at every print, so the printer
// tested must also be the one the profile names. Once the printer is stored the profile follows
// even if the card has closed meanwhile; a failure to store the printer reaches the caller.
const auto printerCardStore = [](auto stored, std::shared_ptr<PrinterProfileRepository> profiles,
                                 PrinterConfig config) -> QCoro::Task<> {
    // Awaited outside the try block, so a failure here reaches saveAndTest and the form stays
    // open. The profiles and the configuration are parameters held by value, so they last as long
    // as this coroutine does, even without the card.
    co_await std::move(stored);
    if (!profiles)
        co_return;
    try {
        // With no default label profile there is nothing to bring into line, and none is created.
        std::optional<PrinterProfileEntity> profile = co_await profiles->getDefaultProfile(PrinterProfile::label);
        if (profile) {
            profile->config = labelPrinterWithCardFields(profile->config, config);
            co_await profiles->saveProfile(*profile);
        }
    } catch (...) {
        // Swallowed on purpose: the printer itself is already stored, so the caller goes on as
        // after a success.
        qWarning().noquote() << kPrinterCardTag << "Could not update the default label profile";
    }
};

QString printerCardTypeIcon(PrinterConnectionType type)
{
    // The icon set has no connection glyphs; a short mark stands in.
    switch (type) {
    case PrinterConnectionType::network:
        return QStringLiteral("⌁");
    case PrinterConnectionType::usb:
        return QStringLiteral("⎌");
    case PrinterConnectionType::bluetooth:
        return QStringLiteral("ᛒ");
    }
    return {};
}

} // namespace

// Surrounding blanks are ignored, so " 9101 " gives 9101, while "", "abc", "0" and "70000" give
// 9100. saveAndTest runs the field's check first.
int labelPrinterPortFromText(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : kPrinterCardDefaultPort;
}

// Joins the connection's name and its target with a dot. A missing USB path shows as "not set";
// Bluetooth tries the device name, then the id, then "not set".
QString labelPrinterTypeSubtitle(const PrinterConfig &config)
{
    const QString dot = QStringLiteral(" · ");
    switch (config.connectionType) {
    case PrinterConnectionType::network:
        return t("product.label.printer_config.network") + dot + config.ipAddress + u':'
               + QString::number(config.port);
    case PrinterConnectionType::usb:
        return t("product.label.printer_config.usb") + dot
               + config.usbDevicePath.value_or(t("product.label.printer_config.not_set"));
    case PrinterConnectionType::bluetooth:
        return t("product.label.printer_config.bluetooth") + dot
               + config.bluetoothDeviceName.value_or(
                   config.bluetoothDeviceId.value_or(t("product.label.printer_config.not_set")));
    }
    return {};
}

QString labelPrinterLanguageName(PrinterLanguage language)
{
    switch (language) {
    case PrinterLanguage::escPos:
        return QStringLiteral("ESC/POS");
    case PrinterLanguage::zpl:
        return QStringLiteral("ZPL");
    case PrinterLanguage::epl:
        return QStringLiteral("EPL");
    case PrinterLanguage::tsc:
        return QStringLiteral("TSPL (TSC)");
    }
    return {};
}

// Copies the fields the card deals with and leaves the rest of target as it was, so a profile
// keeps its other settings. A new field in the form must be added here too, or it would be stored
// for the printer and not for the profile.
PrinterConfig labelPrinterWithCardFields(PrinterConfig target, const PrinterConfig &edited)
{
    target.name = edited.name;
    target.connectionType = edited.connectionType;
    target.printerLanguage = edited.printerLanguage;
    target.ipAddress = edited.ipAddress;
    target.port = edited.port;
    target.usbDevicePath = edited.usbDevicePath;
    target.bluetoothDeviceId = edited.bluetoothDeviceId;
    target.bluetoothDeviceName = edited.bluetoothDeviceName;
    target.invertLabelBitmap = edited.invertLabelBitmap;
    return target;
}

// The printer's state is read in the initialiser list, so printer must not be null. The test
// action and the profiles may be empty; both are tested before use.
LabelPrinterStatusCard::LabelPrinterStatusCard(PrinterCubit *printer, std::function<void()> testAction,
                                               std::shared_ptr<PrinterProfileRepository> profiles, QWidget *parent)
    : QWidget(parent), m_printer(printer), m_testAction(std::move(testAction)), m_profiles(std::move(profiles)),
      m_state(printer->state())
{
    setObjectName(QStringLiteral("labelPrinterCard"));
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("labelPrinterPanel"));
    // The rule names the panel by its object name, so the border and background do not spread to
    // the widgets inside it.
    panel->setStyleSheet(QStringLiteral("#labelPrinterPanel { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(scheme.surfaceContainerLowest.name(), scheme.outlineVariant.name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The width decides the header's shape, so the side-by-side header may not hold it wide.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(panel);

    m_column = new QVBoxLayout(panel);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(8);

    m_headerRow = new QHBoxLayout;
    m_icon = plainLabel(panel);
    m_icon->setObjectName(QStringLiteral("labelPrinterIcon"));
    m_icon->setFixedWidth(24);
    m_headerRow->addWidget(m_icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_name = plainLabel(panel);
    m_name->setObjectName(QStringLiteral("labelPrinterName"));
    m_name->setFont(AppTheme::current().font(TextRole::titleSmall));
    m_subtitle = printerCardCaption({}, panel);
    m_subtitle->setObjectName(QStringLiteral("labelPrinterSubtitle"));
    m_language = printerCardCaption({}, panel);
    m_language->setObjectName(QStringLiteral("labelPrinterLanguage"));
    // The three lines give way to the chip and button rather than widen the card.
    for (QLabel *line : {m_name, m_subtitle, m_language}) {
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(line);
    }
    m_headerRow->addLayout(lines, 1);
    m_column->addLayout(m_headerRow);

    // The chip and the button share a widget of their own so that placeTrailing can move them
    // together. They start in the header row, and the first call moves them if the card is narrow.
    m_trailing = new QWidget(panel);
    m_trailing->setObjectName(QStringLiteral("labelPrinterTrailing"));
    m_trailingLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_trailing);
    m_trailingLayout->setContentsMargins(0, 0, 0, 0);
    m_chip = plainLabel(m_trailing);
    m_chip->setObjectName(QStringLiteral("labelPrinterChip"));
    m_configure = new QPushButton(m_trailing);
    m_configure->setObjectName(QStringLiteral("labelPrinterConfigure"));
    m_configure->setFlat(true);
    m_trailingLayout->addWidget(m_chip, 0, Qt::AlignRight);
    m_trailingLayout->addWidget(m_configure, 0, Qt::AlignRight);
    m_headerRow->addWidget(m_trailing, 0, Qt::AlignTop);

    m_error = plainLabel(panel);
    m_error->setObjectName(QStringLiteral("labelPrinterError"));
    m_error->setWordWrap(true);
    printerCardColour(m_error, scheme.error);
    m_column->addWidget(m_error);

    m_test = printerCardSmallButton(QStringLiteral("labelPrinterTest"), panel);
    m_column->addWidget(m_test);

    m_form = new QWidget(panel);
    m_form->setObjectName(QStringLiteral("labelPrinterForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    auto *divider = new QFrame(m_form);
    divider->setFrameShape(QFrame::HLine);
    form->addWidget(divider);

    auto *typeRow = new QHBoxLayout;
    // The button ids are the enum values, which lets a click be turned back into a type and
    // render() find the segment for a type.
    m_types = new QButtonGroup(m_form);
    m_types->setExclusive(true);
    struct TypeSegment {
        PrinterConnectionType type;
        const char *name;
        QString text;
    };
    // This is the order on screen. It differs from the page order in m_panels, so the two must be
    // matched by type and not by position.
    const TypeSegment typeSegments[] = {
        {PrinterConnectionType::network, "network", t("product.label.printer_config.network")},
        {PrinterConnectionType::bluetooth, "bluetooth", t("product.label.printer_config.bluetooth")},
        {PrinterConnectionType::usb, "usb", t("product.label.printer_config.usb")},
    };
    for (const auto &[type, name, label] : typeSegments) {
        auto *segment = new QPushButton(printerCardTypeIcon(type) + u' ' + label, m_form);
        segment->setObjectName(QStringLiteral("labelPrinterType_") + QLatin1String(name));
        segment->setCheckable(true);
        m_types->addButton(segment, int(type));
        typeRow->addWidget(segment);
    }
    form->addLayout(typeRow);

    form->addWidget(printerCardCaption(t("product.label.printer_config.printer_language"), m_form));
    m_languageBox = new QComboBox(m_form);
    m_languageBox->setObjectName(QStringLiteral("labelPrinterLanguageBox"));
    // The enum value is stored with the entry, so entries can be reordered without changing what
    // is saved.
    for (PrinterLanguage language :
         {PrinterLanguage::escPos, PrinterLanguage::zpl, PrinterLanguage::epl, PrinterLanguage::tsc})
        m_languageBox->addItem(labelPrinterLanguageName(language), int(language));
    form->addWidget(m_languageBox);

    // The pages are added as network 0, USB 1 and Bluetooth 2; render() selects them by these
    // numbers.
    m_panels = new QStackedWidget(m_form);
    // Network form.
    auto *network = new QWidget(m_panels);
    auto *networkLayout = new QVBoxLayout(network);
    networkLayout->setContentsMargins(0, 0, 0, 0);
    networkLayout->addWidget(printerCardCaption(t("product.label.printer_config.ip_address"), network));
    m_address = new QLineEdit(network);
    m_address->setObjectName(QStringLiteral("labelPrinterAddress"));
    m_address->setPlaceholderText(QStringLiteral("192.168.1.100"));
    // Limits typing to digits and dots, so a host name cannot be typed in.
    m_address->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_address));
    networkLayout->addWidget(m_address);
    networkLayout->addWidget(printerCardCaption(t("product.label.printer_config.port"), network));
    m_port = new QLineEdit(network);
    m_port->setObjectName(QStringLiteral("labelPrinterPort"));
    m_port->setPlaceholderText(QStringLiteral("9100"));
    networkLayout->addWidget(m_port);
    // A port out of range or with letters is refused under the field, never replaced by 9100;
    // an empty one is the standard port.
    m_portCheck = new NumberFieldCheck(m_port, numberRule(NumberKind::port, false));
    m_panels->addWidget(network);
    // USB panel.
    auto *usb = new QWidget(m_panels);
    auto *usbLayout = new QVBoxLayout(usb);
    usbLayout->setContentsMargins(0, 0, 0, 0);
    auto *usbHeader = new QHBoxLayout;
    usbHeader->addWidget(printerCardCaption(t("product.label.printer_config.usb_devices"), usb), 1);
    m_usbRefresh = printerCardSmallButton(QStringLiteral("labelPrinterUsbRefresh"), usb);
    usbHeader->addWidget(m_usbRefresh);
    usbLayout->addLayout(usbHeader);
    // A container for the part that is rebuilt on every render of the panel, while the caption and
    // the refresh button above it stay.
    m_usbList = new QWidget(usb);
    m_usbListLayout = new QVBoxLayout(m_usbList);
    m_usbListLayout->setContentsMargins(0, 0, 0, 0);
    usbLayout->addWidget(m_usbList);
    m_panels->addWidget(usb);
    // Bluetooth panel.
    auto *bluetooth = new QWidget(m_panels);
    auto *bluetoothLayout = new QVBoxLayout(bluetooth);
    bluetoothLayout->setContentsMargins(0, 0, 0, 0);
    auto *bluetoothHeader = new QHBoxLayout;
    bluetoothHeader->addWidget(printerCardCaption(t("product.label.printer_config.nearby_printers"), bluetooth), 1);
    m_bluetoothScan = printerCardSmallButton(QStringLiteral("labelPrinterBluetoothScan"), bluetooth);
    bluetoothHeader->addWidget(m_bluetoothScan);
    bluetoothLayout->addLayout(bluetoothHeader);
    m_bluetoothBody = new QWidget(bluetooth);
    m_bluetoothLayout = new QVBoxLayout(m_bluetoothBody);
    m_bluetoothLayout->setContentsMargins(0, 0, 0, 0);
    bluetoothLayout->addWidget(m_bluetoothBody);
    m_panels->addWidget(bluetooth);
    form->addWidget(m_panels);

    m_save = new QPushButton(t("product.label.printer_status.save_and_test"), m_form);
    m_save->setObjectName(QStringLiteral("labelPrinterSave"));
    form->addWidget(m_save);
    m_column->addWidget(m_form);

    // Done before the connections below, so filling the fields does not yet call the handlers; the
    // render() at the end sets the first view.
    syncEditState(m_state.config);
    resetFields(m_state.config);

    connect(m_printer, &PrinterCubit::stateChanged, this, &LabelPrinterStatusCard::onPrinterState);
    // The same button opens and closes the form. Closing it this way stores nothing, and the
    // entries are lost, since openConfig() loads the stored configuration again.
    connect(m_configure, &QPushButton::clicked, this, [this] {
        if (m_editing) {
            m_editing = false;
            render();
        } else {
            openConfig();
        }
    });
    connect(m_test, &QPushButton::clicked, this, [this] {
        if (m_testAction)
            m_testAction();
    });
    // idClicked comes from a user's click and not from setChecked(), so render() can mark the
    // segment without ending up here again.
    connect(m_types, &QButtonGroup::idClicked, this,
            [this](int id) { chooseType(static_cast<PrinterConnectionType>(id)); });
    // activated likewise reports a user's choice and not setCurrentIndex() in render(). No other
    // widget depends on the language, so no render is needed.
    connect(m_languageBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_languageBox->itemData(index);
        if (value.isValid())
            m_editLanguage = static_cast<PrinterLanguage>(value.toInt());
    });
    // The network form can be saved once the address is not blank, so the button follows the
    // typing without a full render.
    connect(m_address, &QLineEdit::textChanged, this, [this] { m_save->setEnabled(canSave()); });
    // The returned job is dropped: the devices reach the card through the printer's state and
    // onPrinterState().
    connect(m_usbRefresh, &QPushButton::clicked, this,
            [this] { (void)m_printer->listUsbPrinters(); });
    connect(m_bluetoothScan, &QPushButton::clicked, this,
            [this] { (void)m_printer->scanBluetoothPrinters(); });
    // Tested again at the click, because the button's look may lag behind: saveAndTest() sets
    // m_saving without rendering at once. A second click therefore starts no second save.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (canSave() && !m_saving)
            (void)saveAndTest();
    });

    render();
}

LabelPrinterStatusCard::~LabelPrinterStatusCard() = default;

void LabelPrinterStatusCard::onPrinterState()
{
    // The old and new configurations must be compared before m_state is replaced. The state is
    // taken over even while the form is open, so scan results and the connection status still
    // appear.
    const PrinterState next = m_printer->state();
    // While the form is open the seller's entries stay as typed.
    if (!m_editing && next.config != m_state.config) {
        syncEditState(next.config);
        resetFields(next.config);
    }
    m_state = next;
    render();
}

// Loads the edit values that are kept in members; resetFields() does the same for the two text
// fields, and the two are called together. The bitmap inversion has no control in this form and is
// carried through to the saved configuration.
void LabelPrinterStatusCard::syncEditState(const PrinterConfig &config)
{
    m_editType = config.connectionType;
    m_editLanguage = config.printerLanguage;
    m_selectedBluetoothId = config.bluetoothDeviceId;
    m_selectedUsbPath = config.usbDevicePath;
    m_invertLabelBitmap = config.invertLabelBitmap;
}

void LabelPrinterStatusCard::resetFields(const PrinterConfig &config)
{
    m_address->setText(config.ipAddress);
    m_port->setText(QString::number(config.port));
}

void LabelPrinterStatusCard::openConfig()
{
    syncEditState(m_state.config);
    resetFields(m_state.config);
    // Set before the search starts, so that a state change it causes finds the form open and
    // leaves the entries alone.
    m_editing = true;
    // Bluetooth is searched at every opening, USB just when no devices are known yet; the refresh
    // button lists them again.
    if (m_editType == PrinterConnectionType::bluetooth)
        (void)m_printer->scanBluetoothPrinters();
    else if (m_editType == PrinterConnectionType::usb && m_state.usbDevices.isEmpty())
        (void)m_printer->listUsbPrinters();
    render();
}

// Changes the edit type and nothing else, so an address or device chosen under another type is
// still there after switching back. As in openConfig(), showing a device type may start a search.
void LabelPrinterStatusCard::chooseType(PrinterConnectionType type)
{
    m_editType = type;
    if (type == PrinterConnectionType::bluetooth)
        (void)m_printer->scanBluetoothPrinters();
    else if (type == PrinterConnectionType::usb && m_state.usbDevices.isEmpty())
        (void)m_printer->listUsbPrinters();
    render();
}

// Tells whether the chosen type has a target: a non-blank address, a USB path or a Bluetooth id.
// The port is not looked at here but in saveAndTest(), where a wrong one can be reported under its
// field.
bool LabelPrinterStatusCard::canSave() const
{
    switch (m_editType) {
    case PrinterConnectionType::network:
        return !m_address->text().trimmed().isEmpty();
    case PrinterConnectionType::usb:
        return m_selectedUsbPath.has_value();
    case PrinterConnectionType::bluetooth:
        return m_selectedBluetoothId.has_value();
    }
    return false;
}

PrinterConfig LabelPrinterStatusCard::editedConfig() const
{
    // Starting from the stored configuration keeps what the chosen type does not use: after a
    // change to USB the saved network address and port remain.
    PrinterConfig config = m_state.config;
    config.connectionType = m_editType;
    config.printerLanguage = m_editLanguage;
    config.invertLabelBitmap = m_invertLabelBitmap;
    switch (m_editType) {
    case PrinterConnectionType::network:
        config.ipAddress = m_address->text().trimmed();
        config.port = labelPrinterPortFromText(m_port->text());
        break;
    case PrinterConnectionType::usb:
        config.usbDevicePath = m_selectedUsbPath;
        // The name changes when the path is among the listed devices; otherwise the stored name
        // stays.
        for (const UsbPrinterDevice &device : m_state.usbDevices) {
            if (device.devicePath == m_selectedUsbPath) {
                config.name = device.name;
                break;
            }
        }
        break;
    case PrinterConnectionType::bluetooth: {
        config.bluetoothDeviceId = m_selectedBluetoothId;
        // Cleared first, so a name from an earlier device cannot stay beside a new id. If the id
        // is not in the list the name stays empty and the subtitle shows the id.
        config.bluetoothDeviceName.reset();
        for (const BluetoothPrinterDevice &device : m_state.bluetoothDevices) {
            if (device.id == m_selectedBluetoothId) {
                config.bluetoothDeviceName = device.name;
                break;
            }
        }
        break;
    }
    }
    return config;
}

Job<> LabelPrinterStatusCard::saveAndTest()
{
    // The port field matters for a network printer alone; for the other types a bad entry on the
    // hidden page must not block saving.
    if (m_editType == PrinterConnectionType::network && m_portCheck && !checkNumberFields({m_portCheck}))
        co_return;
    // Taken before the wait, so the printer and the profile get the same values even if the form
    // is edited meanwhile.
    const PrinterConfig config = editedConfig();
    m_saving = true;
    try {
        co_await printerCardStore(m_printer->updateConfig(config), m_profiles, config);
    } catch (...) {
        qWarning().noquote() << kPrinterCardTag << "Could not store the label printer";
        // m_editing stays true, so the form remains open with its entries and can be saved again.
        m_saving = false;
        render();
        co_return;
    }
    m_saving = false;
    // The form closes before the test starts, because render() hides the error line and the test
    // button while it is open.
    m_editing = false;
    render();
    if (m_testAction)
        m_testAction();
}

// Brings the whole card in line with m_state and the edit values. It may be called at any time and
// repeatedly, so a handler changes the data first and then calls this instead of touching widgets
// itself.
void LabelPrinterStatusCard::render()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const PrinterConfig &config = m_state.config;
    m_icon->setText(printerCardTypeIcon(config.connectionType));
    m_name->setText(config.name);
    m_subtitle->setText(labelPrinterTypeSubtitle(config));
    m_language->setText(t("product.label.printer_config.printer_language") + QStringLiteral(" · ")
                        + labelPrinterLanguageName(config.printerLanguage));

    QColor chipColour;
    QString chipText;
    // Connecting is tested first, so a new attempt shows as such even while isConnected still
    // holds from before.
    if (m_state.status == PrinterJobStatus::connecting) {
        chipColour = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
        chipText = QStringLiteral("⟳ ") + t("product.label.printer_status.connecting");
    } else if (m_state.isConnected) {
        chipColour = QColor(0x2E, 0x7D, 0x32);
        chipText = QStringLiteral("✓ ") + t("product.label.printer_status.connected");
    } else {
        chipColour = scheme.error;
        chipText = QStringLiteral("✕ ") + t("product.label.printer_status.not_connected");
    }
    m_chip->setText(chipText);
    m_chip->setProperty("chipColour", chipColour);
    printerCardColour(m_chip, chipColour);
    m_configure->setText(m_editing ? t("product.label.printer_status.done")
                                   : t("product.label.printer_status.configure"));

    // Hidden while the form is open, even if the state holds an error; the message shows again
    // once the form closes.
    m_error->setVisible(!m_editing && m_state.errorMessage.has_value());
    m_error->setText(m_state.errorMessage.value_or(QString()));

    const bool connecting = m_state.status == PrinterJobStatus::connecting;
    m_test->setVisible(!m_editing);
    m_test->setEnabled(!connecting);
    m_test->setText(connecting ? t("product.label.printer_status.checking")
                               : t("product.label.printer_status.test_connection"));

    m_form->setVisible(m_editing);
    if (m_editing) {
        // button() gives null for an id without a segment, and findData() below gives -1 for a
        // language not in the box, which leaves it without a selection.
        if (QAbstractButton *segment = m_types->button(int(m_editType)))
            segment->setChecked(true);
        m_languageBox->setCurrentIndex(m_languageBox->findData(int(m_editLanguage)));
        // Must follow the order in which the constructor added the pages.
        m_panels->setCurrentIndex(m_editType == PrinterConnectionType::network ? 0
                                  : m_editType == PrinterConnectionType::usb   ? 1
                                                                               : 2);
        // Just the panel on view is rebuilt; the other one catches up when its type is chosen, as
        // chooseType() renders too.
        if (m_editType == PrinterConnectionType::usb)
            renderUsbPanel();
        if (m_editType == PrinterConnectionType::bluetooth)
            renderBluetoothPanel();
        m_save->setEnabled(canSave() && !m_saving);
    }
    placeTrailing();
}

void LabelPrinterStatusCard::renderUsbPanel()
{
    // Off while a search runs, so a second one cannot be started from this button.
    m_usbRefresh->setEnabled(!m_state.isScanning);
    m_usbRefresh->setText(m_state.isScanning ? t("product.label.printer_config.refreshing")
                                             : t("product.label.printer_config.refresh"));
    // A device tile's own click may have led here.
    clearLayout(m_usbListLayout);
    if (m_state.usbDevices.isEmpty()) {
        // The waiting mark appears for an empty list alone: devices already known stay on view and
        // can be picked during a refresh.
        if (m_state.isScanning) {
            auto *spinner = plainLabel(QStringLiteral("…"), m_usbList);
            spinner->setObjectName(QStringLiteral("labelPrinterSpinner"));
            spinner->setAlignment(Qt::AlignCenter);
            m_usbListLayout->addWidget(spinner);
        } else {
            m_usbListLayout->addWidget(printerCardEmptyHint(t("product.label.printer_config.no_usb"), m_usbList));
        }
        return;
    }
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (const UsbPrinterDevice &device : m_state.usbDevices) {
        // Without a chosen path the comparison is false for every device, so no tile is marked.
        const bool selected = m_selectedUsbPath == device.devicePath;
        auto *tile = new QPushButton(m_usbList);
        tile->setObjectName(QStringLiteral("labelPrinterUsbDevice"));
        tile->setCheckable(true);
        tile->setChecked(selected);
        tile->setProperty("devicePath", device.devicePath);
        tile->setText((selected ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + device.name + u'\n'
                      + device.manufacturer + QStringLiteral(" · ID ") + device.devicePath);
        tile->setStyleSheet(selected ? QStringLiteral("text-align: left; background: %1; color: %2;")
                                           .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name())
                                     : QStringLiteral("text-align: left;"));
        // Copied for the handler, because device refers into m_state, which the next state change
        // replaces.
        const QString path = device.devicePath;
        connect(tile, &QPushButton::clicked, this, [this, path] {
            m_selectedUsbPath = path;
            // Rendering rebuilds the tiles, which moves the mark and enables saving. It also sets
            // the mark again when the chosen tile is clicked, which would otherwise uncheck it.
            render();
        });
        m_usbListLayout->addWidget(tile);
    }
}

void LabelPrinterStatusCard::renderBluetoothPanel()
{
    // Both device panels read the one isScanning flag of the printer's state.
    m_bluetoothScan->setEnabled(!m_state.isScanning);
    m_bluetoothScan->setText(m_state.isScanning ? t("product.label.printer_config.scanning")
                                                : t("product.label.printer_config.scan"));
    clearLayout(m_bluetoothLayout);
    if (m_state.isScanning) {
        auto *spinner = plainLabel(QStringLiteral("…"), m_bluetoothBody);
        spinner->setAlignment(Qt::AlignCenter);
        m_bluetoothLayout->addWidget(spinner);
    } else {
        m_bluetoothLayout->addWidget(
            printerCardEmptyHint(t("product.label.printer_config.no_printers"), m_bluetoothBody));
    }
}

void LabelPrinterStatusCard::placeTrailing()
{
    // The present place is read from the header row and not from a flag, so a call that changes
    // nothing leaves the layouts alone. That matters because this runs at every render and every
    // resize.
    const bool wide = width() >= wideFrom;
    const bool inHeader = m_headerRow->indexOf(m_trailing) >= 0;
    if (wide && !inHeader) {
        m_column->removeWidget(m_trailing);
        m_trailingLayout->setDirection(QBoxLayout::LeftToRight);
        m_headerRow->addWidget(m_trailing, 0, Qt::AlignTop);
    } else if (!wide && inHeader) {
        m_headerRow->removeWidget(m_trailing);
        m_trailingLayout->setDirection(QBoxLayout::TopToBottom);
        // Position 1 is right below the header row, above the error line. The chip and button are
        // stacked there and aligned right; on widening, both the place and the direction are
        // turned back.
        m_column->insertWidget(1, m_trailing, 0, Qt::AlignRight);
    }
}

QSize LabelPrinterStatusCard::minimumSizeHint() const
{
    // A minimum width of 0 lets the parent make the card narrower than its side-by-side header.
    // With the usual hint the card could be held wide and not reach the width at which the header
    // changes shape.
    return {0, QWidget::minimumSizeHint().height()};
}

void LabelPrinterStatusCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width is known here, after the resize, so the header's shape follows it without waiting
    // for the next render.
    placeTrailing();
}

} // namespace zv

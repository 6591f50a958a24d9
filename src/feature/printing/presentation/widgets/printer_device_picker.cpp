/*
 * Lets the user choose how a printer is reached, on three tabs, and turns typed port text into a
 * number or a refusal. After construction the held configuration changes through setConfig()
 * alone: a tap on a USB row or on Connect builds an altered copy for the callback, and the check
 * mark moves once the owner passes the new configuration back. The device list and the scanning
 * flag belong to the printer cubit, whose stateChanged signal runs render(). Searches start from
 * the two search buttons or from a switch to the Bluetooth or USB tab, and their outcome arrives
 * through that same signal.
 */
#include "feature/printing/presentation/widgets/printer_device_picker.h"

#include "core/theme/app_theme.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/sale_icons.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <limits>

namespace zv {

namespace {

// A fixed colour, not one of the scheme's, so the check mark does not follow the theme.
const QColor kPickerGreen(0x2E, 0x7D, 0x32);

QLabel *mutedText(const QString &text, TextRole role, QWidget *parent)
{
    return plainLabel(text, PlainLook{role, AppTheme::current().scheme().onSurfaceVariant, 0, true}, parent);
}

// A full-width tonal button with a spinner that shows while a search runs.
QPushButton *searchButton(const QString &objectName, ArcSpinner **spinner, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("tonal"));
    button->setMinimumHeight(44);
    // The layout holds just the spinner, pushed to the left edge by the stretch; the text is
    // painted by the button itself. The spinner goes back through the out parameter because
    // render() has to show and hide it later.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    *spinner = new ArcSpinner(16, 2, 270, 900, button);
    (*spinner)->setFixedSize(20, 20);
    (*spinner)->hide();
    row->addWidget(*spinner);
    row->addStretch(1);
    return button;
}

// One USB printer: icon, name over address, and a check mark on the configured one.
class UsbRow final : public QFrame {
public:
    // Colours, icon and check mark are settled here once and never updated. A row whose selection
    // changes is therefore replaced by renderUsbRows(), not repainted.
    UsbRow(const UsbPrinterDevice &device, bool selected, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        setObjectName(QStringLiteral("pickerUsbRow"));
        setProperty("devicePath", device.devicePath);
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        // A child widget paints its palette's Window colour only with this on; without it the tint
        // of the selected row would not show.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, selected ? withOpacity(scheme.primary, 0.10) : scheme.surface);
        setPalette(palette);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(16);
        auto *icon = plainLabel(this);
        icon->setPixmap(saleIcon(SaleIcon::print, selected ? scheme.primary : scheme.onSurfaceVariant, 24,
                                 devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(device.name, this);
        name->setObjectName(QStringLiteral("pickerUsbName"));
        name->setFont(AppTheme::current().font(TextRole::bodyLarge));
        texts->addWidget(name);
        auto *address = mutedText(device.devicePath, TextRole::bodySmall, this);
        address->setObjectName(QStringLiteral("pickerUsbAddress"));
        texts->addWidget(address);
        row->addLayout(texts, 1);
        if (selected) {
            auto *check = plainLabel(this);
            check->setObjectName(QStringLiteral("pickerUsbCheck"));
            check->setPixmap(SvgIcon::pixmap(QStringLiteral("check_circle"), kPickerGreen, 22, devicePixelRatioF()));
            row->addWidget(check);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row cancels the tap, as with a button. The callback can lead
        // through the owner to setConfig() and a rebuild that retires this very row, so nothing
        // after the call may touch members.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QWidget *emptyText(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = mutedText(text, TextRole::bodyMedium, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Strips the sign first and the "0x" second, so "-0x10" gives -16 and "0x238C" gives 9100. An int
// beyond the port range comes back as it is: "70000" gives 70000.
int pickerPortFromText(const QString &text)
{
    constexpr int fallback = 9100;
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.startsWith(u'-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        base = 16;
        digits.remove(0, 2);
    }
    if (digits.isEmpty())
        return fallback;
    // toLongLong() would accept a sign of its own. For "--5" one minus is already gone, and
    // without this check the "-5" left over would be read as a number; here it falls back to 9100.
    for (const QChar c : digits) {
        const bool ok = base == 10 ? (c >= u'0' && c <= u'9') : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return fallback;
    }
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return fallback;
    const qlonglong value = negative ? -magnitude : magnitude;
    // Checked before narrowing: 4294967296 would otherwise be cut down to 0 by the cast instead of
    // giving 9100.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return int(value);
}

// Two readers share the work: text matching the hexadecimal pattern goes to pickerPortFromText()
// and is then held against the port rule, the rest goes to readNumber() with that same rule. So
// "0x50" gives 80, while "0x1FFFF" is 131071 and gives no port.
std::optional<int> pickerPortTyped(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 9100;
    // The hexadecimal form the reader takes stays; anything else goes through the port rule, so
    // letters or a number no socket has are refused instead of becoming 9100.
    static const QRegularExpression hex(QStringLiteral("^\\+?0[xX][0-9a-fA-F]+$"));
    if (hex.match(trimmed).hasMatch()) {
        const int port = pickerPortFromText(trimmed);
        const NumberRule rule = numberRule(NumberKind::port);
        return port >= rule.minimum && port <= rule.maximum ? std::optional<int>(port) : std::nullopt;
    }
    const NumberReading reading = readNumber(trimmed, numberRule(NumberKind::port));
    return reading.value ? std::optional<int>(int(*reading.value)) : std::nullopt;
}

// These numbers are the order in which the constructor adds tabs and pages, and onTabChanged()
// tests 1 and 2 directly. A reordered or inserted tab has to change all of these places together.
int pickerTabFor(PrinterConnectionType type)
{
    switch (type) {
    case PrinterConnectionType::network:
        return 0;
    case PrinterConnectionType::bluetooth:
        return 1;
    case PrinterConnectionType::usb:
        return 2;
    }
    // Reached only by a value that is none of the enumerators. With no default case in the switch,
    // a compiler can warn when a new connection type is not handled.
    return 0;
}

// The printer cubit must not be null, since render() reads its state before the constructor ends.
// The callback may be empty; it is tested before each call.
PrinterDevicePicker::PrinterDevicePicker(PrinterConfig config, std::shared_ptr<PrinterCubit> printer,
                                         ConfigSelected onConfigSelected, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_printer(std::move(printer)),
      m_onConfigSelected(std::move(onConfigSelected))
{
    setObjectName(QStringLiteral("printerDevicePicker"));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("pickerTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(true);
    m_tabs->addTab(QStringLiteral("Network"));
    m_tabs->addTab(QStringLiteral("Bluetooth"));
    m_tabs->addTab(QStringLiteral("USB"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pickerPages"));
    // The pages go in the same order as the tabs, because one index drives both widgets.
    m_pages->addWidget(buildNetworkTab());
    m_pages->addWidget(buildBluetoothTab());
    m_pages->addWidget(buildUsbTab());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_pages, 1);

    // Opening on the configuration's tab is no switch: it starts no search.
    const int first = pickerTabFor(m_config.connectionType);
    m_tabs->setCurrentIndex(first);
    m_pages->setCurrentIndex(first);
    // Connected only after the index is set: adding the first tab and setCurrentIndex() can both
    // emit currentChanged, which would run onTabChanged() and start a search.
    connect(m_tabs, &QTabBar::currentChanged, this, &PrinterDevicePicker::onTabChanged);
    connect(m_printer.get(), &PrinterCubit::stateChanged, this, &PrinterDevicePicker::render);
    // Needs the widgets of all three tabs to exist, and brings them in line with whatever the
    // cubit already holds, such as a search that is still running.
    render();
}

PrinterDevicePicker::~PrinterDevicePicker() = default;

QWidget *PrinterDevicePicker::buildNetworkTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("pickerNetworkTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    column->addWidget(plainLabel(QStringLiteral("IP Address"), tab));
    // Address and port are filled from the configuration here and nowhere else, so a later
    // setConfig() cannot overwrite typing.
    m_ip = new QLineEdit(m_config.ipAddress, tab);
    m_ip->setObjectName(QStringLiteral("pickerIp"));
    m_ip->setPlaceholderText(PrinterConfig::defaultIpAddress());
    m_ip->setInputMethodHints(Qt::ImhPreferNumbers);
    column->addWidget(m_ip);

    column->addWidget(plainLabel(QStringLiteral("Port"), tab));
    m_port = new QLineEdit(QString::number(m_config.port), tab);
    m_port->setObjectName(QStringLiteral("pickerPort"));
    m_port->setPlaceholderText(QStringLiteral("9100"));
    m_port->setInputMethodHints(Qt::ImhPreferNumbers);
    column->addWidget(m_port);
    m_portError = plainLabel(QStringLiteral("Enter a port from 1 to 65535"), tab);
    m_portError->setObjectName(QStringLiteral("pickerPortError"));
    // Its row stays while hidden, so the button under it never moves.
    QSizePolicy keepRow = m_portError->sizePolicy();
    keepRow.setRetainSizeWhenHidden(true);
    m_portError->setSizePolicy(keepRow);
    m_portError->setFont(AppTheme::current().font(TextRole::bodySmall));
    QPalette errorPalette = m_portError->palette();
    errorPalette.setColor(QPalette::WindowText, AppTheme::current().scheme().error);
    m_portError->setPalette(errorPalette);
    m_portError->hide();
    column->addWidget(m_portError);
    // The message disappears at the next edit, even if the new text is no better; the port is
    // judged again only when typedNetworkConfig() runs.
    connect(m_port, &QLineEdit::textChanged, m_portError, &QWidget::hide);

    auto *connectButton = new QPushButton(QStringLiteral("Connect"), tab);
    connectButton->setObjectName(QStringLiteral("pickerConnect"));
    connectButton->setProperty("variant", QStringLiteral("filled"));
    connectButton->setMinimumHeight(44);
    connect(connectButton, &QPushButton::clicked, this, &PrinterDevicePicker::connectNetwork);
    column->addSpacing(8);
    column->addWidget(connectButton);

    auto *note = mutedText(QStringLiteral("Ensure the printer is on the same network."), TextRole::bodySmall, tab);
    column->addWidget(note);
    column->addStretch(1);
    return tab;
}

QWidget *PrinterDevicePicker::buildBluetoothTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("pickerBluetoothTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_scan = searchButton(QStringLiteral("pickerScan"), &m_scanSpinner, tab);
    connect(m_scan, &QPushButton::clicked, this,
            [this] { (void)m_printer->scanBluetoothPrinters(); });
    column->addWidget(m_scan);
    // No search on this platform finds a Bluetooth printer, so the list stays empty.
    m_bluetoothList = new QWidget(tab);
    m_bluetoothList->setObjectName(QStringLiteral("pickerBluetoothList"));
    column->addWidget(m_bluetoothList, 1);
    // The cast holds because emptyText() creates a QLabel and merely returns it as QWidget. The
    // text and the list above have equal stretch and render() shows exactly one of them, so the
    // visible one takes the whole space.
    m_bluetoothEmpty = static_cast<QLabel *>(emptyText(
        QStringLiteral("No Bluetooth devices found.\nTap Scan to discover printers."),
        QStringLiteral("pickerBluetoothEmpty"), tab));
    column->addWidget(m_bluetoothEmpty, 1);
    return tab;
}

QWidget *PrinterDevicePicker::buildUsbTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("pickerUsbTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_refresh = searchButton(QStringLiteral("pickerRefresh"), &m_refreshSpinner, tab);
    connect(m_refresh, &QPushButton::clicked, this, [this] { (void)m_printer->listUsbPrinters(); });
    column->addWidget(m_refresh);

    auto *scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("pickerUsbList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget(scroll);
    m_usbRows = new QVBoxLayout(rows);
    m_usbRows->setContentsMargins(0, 0, 0, 0);
    m_usbRows->setSpacing(0);
    // The stretch keeps few rows at the top and must remain the last item: renderUsbRows() removes
    // items until only this one is left and inserts new rows before it.
    m_usbRows->addStretch(1);
    scroll->setWidget(rows);
    // Holds the scroll area, not the inner widget, so hiding the list frees its space for the
    // empty text.
    m_usbList = scroll;
    column->addWidget(m_usbList, 1);
    m_usbEmpty = static_cast<QLabel *>(emptyText(
        QStringLiteral("No USB devices found.\nEnsure the printer is connected\nand tap Refresh."),
        QStringLiteral("pickerUsbEmpty"), tab));
    column->addWidget(m_usbEmpty, 1);
    return tab;
}

// An equal configuration ends here, so an owner may echo back what it was given at no cost. A
// different one moves the USB mark but does not switch the tab.
void PrinterDevicePicker::setConfig(const PrinterConfig &config)
{
    if (config == m_config)
        return;
    m_config = config;
    render();
}

void PrinterDevicePicker::onTabChanged(int index)
{
    // The page changes first, so the user already sees the tab while its search starts. The
    // network tab has nothing to search for.
    m_pages->setCurrentIndex(index);
    if (index == 1)
        (void)m_printer->scanBluetoothPrinters();
    else if (index == 2)
        (void)m_printer->listUsbPrinters();
}

// A blank address does nothing at all, not even a port check. That is stricter than
// shownConnection(), which falls back to the configured address.
void PrinterDevicePicker::connectNetwork()
{
    if (m_ip->text().trimmed().isEmpty())
        return;
    // The result goes only to the callback; m_config stays as it was until the owner calls
    // setConfig().
    const std::optional<PrinterConfig> changed = typedNetworkConfig();
    if (changed && m_onConfigSelected)
        m_onConfigSelected(*changed);
}

// Builds the configuration from the two fields and, as a side effect, shows or hides the port
// message, which is why it is not const. With "abc" as the port the message appears and nothing is
// returned; with an empty port the result carries 9100. Values other than type, address and port
// come from m_config.
std::optional<PrinterConfig> PrinterDevicePicker::typedNetworkConfig()
{
    const std::optional<int> read = pickerPortTyped(m_port->text());
    if (!read) {
        m_portError->show();
        return std::nullopt;
    }
    const int port = *read;
    m_portError->hide();
    const QString typed = m_ip->text().trimmed();
    return m_config.copyWith({.connectionType = PrinterConnectionType::network,
                              .ipAddress = typed.isEmpty() ? m_config.ipAddress : typed,
                              .port = port});
}

QString PrinterDevicePicker::portText() const
{
    return m_port->text();
}

std::optional<PrinterConfig> PrinterDevicePicker::shownConnection()
{
    if (m_pages->currentIndex() == pickerTabFor(PrinterConnectionType::network))
        return typedNetworkConfig();
    // Off the network tab the connection type is the configuration's own, not that of the tab in
    // view: looking at the Bluetooth tab does not choose Bluetooth.
    return m_config;
}

// Derives everything shown from the cubit's state and m_config, so it can run at any time and
// repeatedly.
void PrinterDevicePicker::render()
{
    const PrinterState &state = m_printer->state();
    // One flag covers both kinds of search, so a Bluetooth scan also disables Refresh and turns
    // its spinner, and the other way round.
    const bool scanning = state.isScanning;

    m_scan->setEnabled(!scanning);
    m_scan->setText(scanning ? QStringLiteral("Scanning\u2026") : QStringLiteral("Scan"));
    m_scanSpinner->setVisible(scanning);
    m_bluetoothList->setVisible(scanning);
    m_bluetoothEmpty->setVisible(!scanning);

    m_refresh->setEnabled(!scanning);
    m_refresh->setText(scanning ? QStringLiteral("Refreshing\u2026") : QStringLiteral("Refresh"));
    m_refreshSpinner->setVisible(scanning);
    // During a search the list is shown even when empty, so "No USB devices found" does not appear
    // before the search has ended.
    const bool showList = !state.usbDevices.isEmpty() || scanning;
    m_usbList->setVisible(showList);
    m_usbEmpty->setVisible(!showList);
    renderUsbRows();
}

// Runs on each state change but rebuilds only when devices or the configured path differ. Flips of
// the scanning flag thus leave the rows alone, and a row is not replaced between press and
// release, which would lose the tap.
void PrinterDevicePicker::renderUsbRows()
{
    const QList<UsbPrinterDevice> &devices = m_printer->state().usbDevices;
    QStringList shown;
    // Path and name both count, so a renamed printer at the same path also causes a rebuild. The
    // order counts too.
    for (const UsbPrinterDevice &device : devices)
        shown << device.devicePath + u'\n' + device.name;
    // Before the first build, an empty device list and an unset path would equal the initial
    // fields; the flag tells that state from rows already built.
    if (m_rowsBuilt && shown == m_shownDevices && m_config.usbDevicePath == m_shownPath)
        return;
    m_rowsBuilt = true;
    m_shownDevices = shown;
    m_shownPath = m_config.usbDevicePath;
    // takeAt() gives up the layout item but not its widget, so the two are disposed of separately:
    // retireWidget() for the row, delete for the item.
    while (m_usbRows->count() > 1) {
        QLayoutItem *item = m_usbRows->takeAt(0);
        retireWidget(item->widget());
        delete item;
    }
    QWidget *host = m_usbRows->parentWidget();
    int index = 0;
    for (const UsbPrinterDevice &device : devices) {
        // With no configured path no row is marked; the optional is tested before it is read.
        const bool selected = m_config.usbDevicePath && *m_config.usbDevicePath == device.devicePath;
        // A copy, because device refers into the cubit's list, which may have changed by the time
        // of the tap. m_config, in contrast, is read at the tap, so the row passes on the current
        // values of the other settings.
        const QString path = device.devicePath;
        auto *row = new UsbRow(device, selected, [this, path] {
            const PrinterConfig changed =
                m_config.copyWith({.connectionType = PrinterConnectionType::usb, .usbDevicePath = path});
            if (m_onConfigSelected)
                m_onConfigSelected(changed);
        }, host);
        m_usbRows->insertWidget(index++, row);
        // A child created under a parent that is already visible starts hidden, so it is shown
        // explicitly.
        row->show();
    }
}

} // namespace zv

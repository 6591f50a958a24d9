#pragma once

#include "feature/printing/domain/entities/printer_config.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace zv {

class ArcSpinner;
class PrinterCubit;

// The port of the network tab's text: decimal digits with an optional sign, or hexadecimal
// digits after "0x"; anything else (or a number beyond an int) is 9100. The range is the
// picker's to check.
int pickerPortFromText(const QString &text);
// The port a typed field gives: empty is 9100, the hexadecimal form is read; none for letters, a
// sign or a number no socket has.
std::optional<int> pickerPortTyped(const QString &text);
// The tab a configuration opens on: 0 network, 1 Bluetooth, 2 USB.
int pickerTabFor(PrinterConnectionType type);

// How a printer is reached: network address and port, Bluetooth or a USB printer of this
// computer. It never saves and never talks to a printer; it reads the device lists of the
// printer holder, asks it to refresh them and hands each changed configuration back.
class PrinterDevicePicker final : public QWidget {
    Q_OBJECT
public:
    using ConfigSelected = std::function<void(const PrinterConfig &)>;

    PrinterDevicePicker(PrinterConfig config, std::shared_ptr<PrinterCubit> printer, ConfigSelected onConfigSelected,
                        QWidget *parent = nullptr);
    ~PrinterDevicePicker() override;

    // The caller's configuration after a change: marks its USB device. The network texts
    // keep what was typed.
    void setConfig(const PrinterConfig &config);
    const PrinterConfig &config() const { return m_config; }
    // The connection as the picker shows it: on the network tab the typed address and port,
    // elsewhere the configuration. A port outside 1-65535 is refused with a message under
    // its field: none then.
    std::optional<PrinterConfig> shownConnection();
    // The port field as typed.
    QString portText() const;

private:
    QWidget *buildNetworkTab();
    QWidget *buildBluetoothTab();
    QWidget *buildUsbTab();
    void onTabChanged(int index);
    void connectNetwork();
    std::optional<PrinterConfig> typedNetworkConfig();
    void render();
    void renderUsbRows();

    PrinterConfig m_config;
    std::shared_ptr<PrinterCubit> m_printer;
    ConfigSelected m_onConfigSelected;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_ip = nullptr;
    QLineEdit *m_port = nullptr;
    QLabel *m_portError = nullptr;
    QPushButton *m_scan = nullptr;
    ArcSpinner *m_scanSpinner = nullptr;
    QWidget *m_bluetoothList = nullptr;
    QLabel *m_bluetoothEmpty = nullptr;
    QPushButton *m_refresh = nullptr;
    ArcSpinner *m_refreshSpinner = nullptr;
    QWidget *m_usbList = nullptr;
    QVBoxLayout *m_usbRows = nullptr;
    QLabel *m_usbEmpty = nullptr;
    // What the USB rows were last built from, so a rebuild happens only on a change.
    QStringList m_shownDevices;
    std::optional<QString> m_shownPath;
    bool m_rowsBuilt = false;
};

} // namespace zv

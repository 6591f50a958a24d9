#pragma once

#include "core/utils/job.h"
#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/presentation/cubit/printer_state.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class NumberFieldCheck;

class PrinterCubit;
class PrinterProfileRepository;

// The stored port of a port field: 9100 for text that is no number or no port (1 to 65535),
// since the socket would wrap a larger number into another port.
int labelPrinterPortFromText(const QString &text);
// "Network · 127.0.0.1:9100", "USB · label_a", "Bluetooth · not set".
QString labelPrinterTypeSubtitle(const PrinterConfig &config);
QString labelPrinterLanguageName(PrinterLanguage language);
// `target` with the fields the card edits taken from `edited`.
PrinterConfig labelPrinterWithCardFields(PrinterConfig target, const PrinterConfig &edited);

// The label printer's connection inside the print sheet: its status, a test, and a form that
// stores a network, USB or Bluetooth printer and tests it. Used only by the print sheet.
class LabelPrinterStatusCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 360;

    // `profiles` null: only the label printer's preference is written on save.
    LabelPrinterStatusCard(PrinterCubit *printer, std::function<void()> testAction,
                           std::shared_ptr<PrinterProfileRepository> profiles, QWidget *parent = nullptr);
    ~LabelPrinterStatusCard() override;

    bool isEditing() const { return m_editing; }
    bool canSave() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onPrinterState();
    void syncEditState(const PrinterConfig &config);
    void resetFields(const PrinterConfig &config);
    void openConfig();
    void chooseType(PrinterConnectionType type);
    void render();
    void renderUsbPanel();
    void renderBluetoothPanel();
    void placeTrailing();
    PrinterConfig editedConfig() const;
    Job<> saveAndTest();

    PrinterCubit *m_printer;
    std::function<void()> m_testAction;
    std::shared_ptr<PrinterProfileRepository> m_profiles;
    PrinterState m_state;

    bool m_editing = false;
    bool m_saving = false;
    PrinterConnectionType m_editType = PrinterConnectionType::network;
    PrinterLanguage m_editLanguage = PrinterLanguage::escPos;
    std::optional<QString> m_selectedUsbPath;
    std::optional<QString> m_selectedBluetoothId;
    bool m_invertLabelBitmap = false;

    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_language = nullptr;
    QWidget *m_trailing = nullptr;
    QBoxLayout *m_trailingLayout = nullptr;
    QLabel *m_chip = nullptr;
    QPushButton *m_configure = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_test = nullptr;
    QWidget *m_form = nullptr;
    QButtonGroup *m_types = nullptr;
    QComboBox *m_languageBox = nullptr;
    QStackedWidget *m_panels = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    NumberFieldCheck *m_portCheck = nullptr;
    QPushButton *m_usbRefresh = nullptr;
    QWidget *m_usbList = nullptr;
    QVBoxLayout *m_usbListLayout = nullptr;
    QPushButton *m_bluetoothScan = nullptr;
    QWidget *m_bluetoothBody = nullptr;
    QVBoxLayout *m_bluetoothLayout = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace zv

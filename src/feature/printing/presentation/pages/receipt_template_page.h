#pragma once

#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;

namespace zv {

class CustomAppBar;
class ImagePicker;
class Navigator;
class ReceiptPreviewView;
class ReceiptTemplateEditing;
class ReceiptTemplateElementList;
struct ReceiptTemplateEntity;

// The receipt layout designer of one profile: pushed on the navigator, it calls `onSave`
// once with the saved template and closes; leaving it any other way drops the edits.
class ReceiptTemplatePage final : public QWidget {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const ReceiptTemplateEntity &)>;

    // From this width on, list and preview stand side by side.
    static constexpr int wideFrom = 720;

    ReceiptTemplatePage(PrinterProfileEntity profile, SaveCallback onSave, Navigator *navigator,
                        QWidget *parent = nullptr);
    ~ReceiptTemplatePage() override;

    // The editor's image picker and the folder picked images are copied to (a file dialog
    // and "<documents>/zv-console/receipt_images" unless replaced).
    void setImagePicker(std::shared_ptr<ImagePicker> picker);
    void setImageFolder(const QString &folder);
    // The store's riel rate and step, for the receipt preview's sample riel total.
    void setRielRate(double usdToKhrRate, qint64 rielStep);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildListPanel();
    QWidget *buildPreviewPanel();
    void showAddElementSheet();
    void showElementEditor(int index);
    void changed();
    void refreshLogo();
    void updateLayout();
    void save();

    PrinterProfileEntity m_profile;
    SaveCallback m_onSave;
    Navigator *m_navigator;
    std::unique_ptr<ReceiptTemplateEditing> m_editing;
    std::shared_ptr<ImagePicker> m_picker;
    QString m_imageFolder;
    bool m_showPreview = false;

    CustomAppBar *m_appBar = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_toggle = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_listPanel = nullptr;
    QFrame *m_divider = nullptr;
    QWidget *m_previewPanel = nullptr;
    QCheckBox *m_showLogo = nullptr;
    QWidget *m_logoHeightRow = nullptr;
    QSlider *m_logoHeight = nullptr;
    QLabel *m_logoHeightValue = nullptr;
    ReceiptTemplateElementList *m_list = nullptr;
    ReceiptPreviewView *m_preview = nullptr;
};

} // namespace zv

/*
 * Declares a bottom sheet that edits one receipt element and reports the outcome through two
 * signals. The element comes in by const reference and is held by value in m_element, so edits to
 * that member leave the caller's object as it was. The build functions return widgets for groups
 * of controls, and the member pointers, null at first, give later code a way to reach those
 * controls. A pointer can be used only once its control exists.
 */
#pragma once

#include "feature/printing/domain/entities/receipt_template_entity.h"
#include "shared/widgets/bottom_sheet.h"

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace zv {

class ImagePicker;

// The sheet that edits one template element on a working copy. Only "Apply" (applied) and
// "Remove Element" (removeRequested) reach the designer; a dismissal drops the copy.
class ReceiptElementEditorSheet final : public BottomSheet {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    // `picker` must outlive the sheet; picked images are copied into `imageFolder`, named
    // by `nowMs` (milliseconds since the epoch).
    ReceiptElementEditorSheet(const ReceiptTemplateElement &element, bool removable, ImagePicker *picker,
                              QString imageFolder, QWidget *anchor, Clock nowMs = {});
    ~ReceiptElementEditorSheet() override;

    // Returns a reference into the sheet, so it shows later edits and dies with the sheet; copy
    // the element to keep it.
    const ReceiptTemplateElement &workingCopy() const { return m_element; }

Q_SIGNALS:
    // The type is written with its namespace because moc records the signature as text, and
    // string-based connections compare that text.
    void applied(const zv::ReceiptTemplateElement &element);
    void removeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent(QWidget *parent);
    QWidget *buildImage(QWidget *parent);
    QWidget *buildAlignment(QWidget *parent);
    QWidget *buildTextStyle(QWidget *parent);
    QWidget *buildLineStyle(QWidget *parent);
    QWidget *buildQrOptions(QWidget *parent);
    QWidget *buildImageOptions(QWidget *parent);
    QWidget *buildCustomText(QWidget *parent);
    QWidget *buildRemove(QWidget *parent);

    void change(const ReceiptTemplateElementChanges &changes);
    void refresh();
    void pickImage();
    void apply();

    ReceiptTemplateElement m_element;
    ImagePicker *m_picker;
    QString m_imageFolder;
    // The constructor's default is an empty function, and calling an empty std::function throws
    // std::bad_function_call.
    Clock m_nowMs;

    // QLineEdit holds a single line, while QPlainTextEdit can hold line breaks.
    QLineEdit *m_contentLine = nullptr;
    QPlainTextEdit *m_contentLines = nullptr;
    QPlainTextEdit *m_customText = nullptr;
    QLabel *m_imageBox = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_removeImage = nullptr;
    QList<QToolButton *> m_alignButtons;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_doubleHeight = nullptr;
    QCheckBox *m_fontSizeOn = nullptr;
    QLabel *m_fontSizeValue = nullptr;
    QSlider *m_fontSize = nullptr;
    QComboBox *m_fontFamily = nullptr;
    QList<QAbstractButton *> m_swatches;
    QCheckBox *m_letterSpacingOn = nullptr;
    QLabel *m_letterSpacingValue = nullptr;
    QSlider *m_letterSpacing = nullptr;
    QCheckBox *m_lineSpacingOn = nullptr;
    QLabel *m_lineSpacingValue = nullptr;
    QSlider *m_lineSpacing = nullptr;
    QList<QPushButton *> m_lineStyles;
    QComboBox *m_qrSource = nullptr;
    QLabel *m_qrSizeValue = nullptr;
    QSlider *m_qrSize = nullptr;
    QLineEdit *m_qrCustomData = nullptr;
    QLabel *m_imageWidthValue = nullptr;
    QSlider *m_imageWidth = nullptr;
    QLabel *m_imageHeightValue = nullptr;
    QSlider *m_imageHeight = nullptr;
};

} // namespace zv

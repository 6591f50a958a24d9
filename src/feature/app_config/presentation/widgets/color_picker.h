#pragma once

#include "feature/app_config/domain/rules/app_config_rules.h"
#include "shared/widgets/bottom_sheet.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zv {

class SvPicker;
class HueSlider;
class ColorPresets;

// The colour sheet: a saturation-value square, a hue slider, 24 presets and a hex input.
// It hands back a colour only through Apply (picked); every other way out gives nothing.
class ColorPickerSheet final : public BottomSheet {
    Q_OBJECT
public:
    static const QList<QRgb> &presetColors();

    ColorPickerSheet(QWidget *anchor, const QColor &initial);

    const appconfig::Hsv &hsv() const { return m_hsv; }
    QColor currentColor() const { return appconfig::colorFromHsv(m_hsv); }
    bool isEditingHex() const { return m_editingHex; }
    void setHsv(const appconfig::Hsv &hsv);

Q_SIGNALS:
    void picked(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyHexInput(const QString &typed);
    void refresh();

    appconfig::Hsv m_hsv;
    bool m_editingHex = false;
    QLabel *m_headerSwatch;
    QLabel *m_headerHex;
    SvPicker *m_sv;
    HueSlider *m_hue;
    ColorPresets *m_presets;
    QLabel *m_hexSwatch;
    QLineEdit *m_hexInput;
    QPushButton *m_apply;
};

// A colour of the form shown as a tap target: swatch, label, the text and, when optional, a
// clear button. Tapping opens the colour sheet; only Apply changes the text.
class ColorPickerField final : public QFrame {
    Q_OBJECT
public:
    ColorPickerField(const QString &label, bool optional, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Opens the sheet on the field's colour, or on amber when the text is no colour.
    ColorPickerSheet *openSheet();
    ColorPickerSheet *sheet() const { return m_sheet; }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    QString m_text;
    bool m_optional;
    QLabel *m_swatch;
    QLabel *m_value;
    QToolButton *m_clear = nullptr;
    QLabel *m_pickIcon;
    QPointer<ColorPickerSheet> m_sheet;
};

} // namespace zv

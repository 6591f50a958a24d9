#pragma once

#include "feature/app_config/domain/rules/app_config_rules.h"

#include <QJsonObject>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;

namespace zv {

class ColorPickerField;
class CustomTextField;
class PrimaryElevatedButton;

// The app bar as the app would draw it with the form's four colours.
class AppBarPreview final : public QWidget {
    Q_OBJECT
public:
    explicit AppBarPreview(QWidget *parent = nullptr);
    void setColors(const appconfig::AppBarPreviewColors &colors);
    const appconfig::AppBarPreviewColors &colors() const { return m_colors; }
    QSize sizeHint() const override { return {360, 52}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    appconfig::AppBarPreviewColors m_colors;
};

// The configuration form of one target ("app_config_form_" + target). It validates only
// when asked, on save.
class AppConfigForm final : public QWidget {
    Q_OBJECT
public:
    AppConfigForm(QString target, std::function<void()> onSave, QWidget *parent = nullptr);

    QString target() const { return m_target; }
    // Fills every field from the record, unless it is the record already shown.
    void setRecord(const QJsonObject &record, int generation);
    appconfig::AppConfigFormValues values() const;
    // Shows the messages under the fields; true when every field passes.
    bool validate();
    // Busy shows the button's ring; a button that cannot save ignores presses.
    void setSaveState(bool busy, bool canSave);

private:
    void fill(const appconfig::AppConfigFormValues &values);
    void refreshPreview();
    void refreshOtpNote();

    QString m_target;
    std::function<void()> m_onSave;
    int m_generation = -1;
    QString m_themeMode;
    QString m_otpProvider;
    AppBarPreview *m_preview;
    ColorPickerField *m_primary, *m_appBar, *m_textColor, *m_gradientStart, *m_gradientEnd;
    CustomTextField *m_logoUrl, *m_location, *m_campaignName, *m_campaignBadge;
    CustomTextField *m_latest, *m_minimum, *m_notes, *m_androidUrl, *m_iosUrl;
    QButtonGroup *m_themeGroup;
    QButtonGroup *m_otpGroup = nullptr;
    QLabel *m_otpNote = nullptr;
    QCheckBox *m_force;
    PrimaryElevatedButton *m_save;
};

} // namespace zv

#pragma once

#include "core/utils/job.h"

#include <QFrame>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace zv {
struct NumberRule;
}

namespace zv::create_page {

// A step's change callback: one key and its new value (none included).
using StepUpdate = std::function<void(const QString &key, const QVariant &value)>;

// The titled card every creation step lays its fields out in.
class CreateCard final : public QFrame {
    Q_OBJECT
public:
    CreateCard(const QString &title, const QString &icon, const QString &subtitle, QWidget *parent = nullptr);
    // Children go under the subtitle, in order.
    void addChild(QWidget *child);
    void setSubtitle(const QString &subtitle);
    QVBoxLayout *body() const { return m_body; }

private:
    QLabel *m_subtitle;
    QVBoxLayout *m_body;
};

// A one-line filled field. It takes a new value only while it does not have the keyboard
// focus, so typing is never undone by the data coming back. The validator's message shows
// once the user has typed; without a message the helper text stands under the field.
class CField final : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    CField(const QString &label, const QString &hint, const QString &value, std::function<void(const QString &)> onChanged,
           QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setLabel(const QString &label);
    void setIcon(const QString &icon);
    void setPrefixText(const QString &prefix);
    void setValidator(Validator validator);
    void setAiFilled(bool on);
    void setHasError(bool on);
    void setHelper(const std::optional<QString> &helper);
    // Keeps the place of the line under the field while it is empty, so a helper that comes and
    // goes with the typing moves nothing below.
    void setKeepsMessagePlace(bool keep);
    // A widget at the end of the box in place of the error or sparkle mark; the field takes it.
    void setTrailing(QWidget *trailing);
    void setDecimalKeyboard(bool decimal);
    // Makes the field one for a number: the keyboard asks for digits and the text is checked
    // through the number rule (`rule`'s message shows under the field once typed in).
    void setNumberRule(const NumberRule &rule);

    QLineEdit *editor() const { return m_edit; }
    QString message() const;
    bool hasError() const { return m_hasError; }
    bool isAiFilled() const { return m_aiFilled; }

private:
    void restyle();
    void refreshMessage();

    QLabel *m_label;
    QFrame *m_box;
    QLabel *m_icon;
    QLabel *m_prefix;
    QLineEdit *m_edit;
    QLabel *m_mark;
    QWidget *m_trailing = nullptr;
    QLabel *m_message;
    std::function<void(const QString &)> m_onChanged;
    Validator m_validator;
    std::optional<QString> m_helper;
    bool m_interacted = false;
    bool m_aiFilled = false;
    bool m_hasError = false;
    int m_look = -1;
};

// A multi-line filled field with a character counter; same focus rule as CField.
class CTextAreaField final : public QWidget {
    Q_OBJECT
public:
    CTextAreaField(const QString &label, const QString &hint, const QString &value, int maxLines, int maxLength,
                   std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setLabel(const QString &label);
    void setAiFilled(bool on);
    QPlainTextEdit *editor() const { return m_edit; }
    bool isAiFilled() const { return m_aiFilled; }

private:
    void refreshCounter();

    QLabel *m_label;
    QPlainTextEdit *m_edit;
    QLabel *m_mark;
    QLabel *m_counter;
    int m_maxLength;
    bool m_aiFilled = false;
    bool m_applying = false;
    std::function<void(const QString &)> m_onChanged;
};

// The barcode field with a camera scan button; it follows its value focused or not.
class BarcodeField final : public QWidget {
    Q_OBJECT
public:
    using Scan = std::function<QCoro::Task<std::optional<QString>>(QWidget *)>;

    BarcodeField(const QString &value, std::function<void(const QString &)> onChanged, Scan scan,
                 QWidget *parent = nullptr);
    void setValue(const QString &value);
    QLineEdit *editor() const { return m_edit; }
    QToolButton *scanButton() const { return m_scan; }

private:
    Job<> runScan();

    QLineEdit *m_edit;
    QToolButton *m_scan;
    std::function<void(const QString &)> m_onChanged;
    Scan m_scanner;
};

// The dark veil over an uploading or failed media tile: a progress ring with its
// percentage, or a refresh button after a failure.
class MediaTileOverlay final : public QWidget {
    Q_OBJECT
public:
    MediaTileOverlay(std::optional<double> progress, bool failed, std::function<void()> onRetry, qreal radius,
                     QWidget *parent = nullptr);
    void set(std::optional<double> progress, bool failed);
    QString percentText() const;
    bool failed() const { return m_failed; }
    QToolButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<double> m_progress;
    bool m_failed;
    qreal m_radius;
    QToolButton *m_retry;
};

// A bordered row with a title, a subtitle and a switch; it reports only the user's flips.
class CSwitchRow final : public QFrame {
    Q_OBJECT
public:
    CSwitchRow(const QString &title, const QString &subtitle, const QString &switchName, bool on,
               std::function<void(bool)> onToggled, QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const;
    QCheckBox *toggle() const { return m_switch; }

private:
    QCheckBox *m_switch;
};

// A small bold-looking button text with an icon from the console's icon set.
QIcon createIcon(const QString &name, const QColor &color, int size = 18);

} // namespace zv::create_page

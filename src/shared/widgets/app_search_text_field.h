#pragma once

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QPointer>

#include <optional>

class QHBoxLayout;
class QLineEdit;
class QTimer;
class QToolButton;

namespace zv {

// The search box of list pages: a white rounded field on a coloured strip, with a search
// icon, a clear button while there is text and an optional trailing action. Typing is
// reported through changed() once the typing pauses for the debounce time; clearing is
// reported at once; Enter reports any pending text at once and then submitted().
class AppSearchTextField final : public QFrame {
    Q_OBJECT
public:
    static constexpr int defaultDebounceMs = 500;

    explicit AppSearchTextField(QWidget *parent = nullptr);
    ~AppSearchTextField() override;

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    // Sets the text as a page would, without reporting it.
    void setText(const QString &text);
    void setHintText(const QString &hint);
    // The strip's colour; none means the theme's primary colour.
    void setBackgroundColor(std::optional<QColor> color);
    void setOuterMargins(const QMargins &margins);
    // 0 reports every change at once.
    void setDebounce(int ms);
    int debounce() const { return m_debounceMs; }
    // A button shown after the clear button (a barcode scan, say); the field takes it.
    void setTrailingAction(QWidget *button);
    QWidget *trailingAction() const { return m_trailing; }
    bool hasPendingChange() const;

    // Empties the field and reports the empty text at once.
    void clear();

Q_SIGNALS:
    void changed(const QString &text);
    void submitted(const QString &text);

private:
    void onEdited(const QString &text);
    void onSubmit();
    void updateLook();

    QFrame *m_box;
    QHBoxLayout *m_boxLayout;
    QLineEdit *m_edit;
    QToolButton *m_clear;
    QPointer<QWidget> m_trailing;
    QTimer *m_timer;
    QString m_pending;
    int m_debounceMs = defaultDebounceMs;
    std::optional<QColor> m_background;
};

} // namespace zv

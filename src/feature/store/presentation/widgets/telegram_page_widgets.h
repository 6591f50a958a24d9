#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QObject>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QTimer;
class QWidget;

namespace zv {

// A short-lived "done" look (a copied command, a tapped preview button): on from the last
// trigger until `intervalMs` after it, read on the clock the page was given.
class TelegramFeedback final : public QObject {
    Q_OBJECT
public:
    TelegramFeedback(std::function<QDateTime()> clock, int intervalMs, const QString &timerName, QObject *parent);

    bool isOn() const { return m_on; }
    void trigger();
    void cancel();

Q_SIGNALS:
    void changed();

private:
    void settle();

    std::function<QDateTime()> m_clock;
    int m_intervalMs;
    QTimer *m_timer;
    QDateTime m_until;
    bool m_on = false;
};

// A panel that acts as a button: a click or Enter/Space while focused runs its action,
// unless it is disabled.
class TelegramClickable final : public QFrame {
    Q_OBJECT
public:
    explicit TelegramClickable(QWidget *parent = nullptr);
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onClick;
};

namespace telegram_ui {

inline const QColor kBlue{0x1E, 0x88, 0xE5};
inline const QColor kGreen{0x2E, 0x7D, 0x32};
inline const QColor kOrange{0xEF, 0x6C, 0x00};
inline const QColor kRed{0xD3, 0x2F, 0x2F};
inline const QColor kAmber{0xFF, 0xA0, 0x00};

QColor tint(const QColor &colour, int alpha = 28);
// A small icon and the text in capitals.
QWidget *sectionLabel(const QString &icon, const QString &text, QWidget *parent);
// A rounded panel with a thin border.
QFrame *card(const char *name, QWidget *parent);
// An icon in a tinted rounded square.
QLabel *iconSquare(const QString &icon, const QColor &colour, int size, QWidget *parent);
// Grey, smaller text.
QLabel *note(const QString &text, QWidget *parent);
// A bold title.
QLabel *title(const QString &text, QWidget *parent);

} // namespace telegram_ui

} // namespace zv

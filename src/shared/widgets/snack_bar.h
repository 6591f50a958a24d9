#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

namespace zv {

// A short message at the bottom of a window, on the theme's snack bar style. One at a time
// per window: a new one replaces the one shown. It lies over the content, never moving it.
class SnackBar final : public QFrame {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;
    static constexpr int maxWidth = 560;

    // Shows `message` over the window of `context` (a sheet's own window when opened from one).
    static SnackBar *show(QWidget *context, const QString &message, int durationMs = defaultDurationMs);
    // The snack bar shown now over the window of `context`, or null.
    static SnackBar *current(QWidget *context);

    QString text() const;
    int durationMs() const { return m_durationMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *host, const QString &message, int durationMs);
    void place();

    QLabel *m_label;
    QTimer *m_timer;
    int m_durationMs;
};

} // namespace zv

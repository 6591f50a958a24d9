#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace zv {

enum class LoaderState { idle, loading };

// The window-wide blocking loader: while an operation the user must not interrupt runs,
// a dimmed barrier with the animated icon and an optional message covers the anchor and no
// input reaches the application (pages, dialogs, shortcuts). Shows are counted: each
// show() needs its own dismiss(), so one finished operation cannot unblock another.
class CustomLoader final : public QObject {
    Q_OBJECT
public:
    static CustomLoader &instance();

    // Lays the loader over `anchor` (at start-up: the main window's overlay anchor). The
    // anchor lays out left to right. Installing again moves the loader to the new anchor.
    static void install(QWidget *anchor);
    // Raises the count; the message replaces the current one (an empty one shows none).
    static void show(const QString &message = {});
    // Lowers the count; at zero the loader goes and its message is reset. Extra calls do nothing.
    static void dismiss();

    LoaderState state() const { return m_depth > 0 ? LoaderState::loading : LoaderState::idle; }
    bool isLoading() const { return m_depth > 0; }
    int depth() const { return m_depth; }
    QString message() const { return m_message; }
    QWidget *overlay() const;

Q_SIGNALS:
    void stateChanged(zv::LoaderState state);
    void messageChanged(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CustomLoader() = default;
    void setBlocking(bool on);
    bool reachesOverlay(QObject *receiver) const;

    int m_depth = 0;
    QString m_message;
    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_focusBefore;
    bool m_blocking = false;
};

} // namespace zv

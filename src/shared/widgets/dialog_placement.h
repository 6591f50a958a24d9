#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace zv {

// Keeps every dialog and sheet on the main window: each one shown belongs to the window it was
// opened from (the main window when it was opened from none), carries its title, offers no
// minimise or maximise button, and is laid over that window's middle, no larger than it.
// The sheet host takes every other dialog into the window before this sees it, so what is
// placed here are the toolkit's own (file, print) dialogs, which may use the whole screen.
class DialogPlacement final : public QObject {
    Q_OBJECT
public:
    // Watches every dialog of the application; `mainWindow` hosts those opened from no window.
    explicit DialogPlacement(QWidget *mainWindow, QObject *parent = nullptr);

    // Room left between a dialog and the edges of the window it covers.
    static constexpr int kMargin = 24;

    // Where `dialog` goes over `host`: centred, no larger than the host less the margins and
    // the screen's available area.
    static void place(QDialog *dialog, QWidget *host);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace zv

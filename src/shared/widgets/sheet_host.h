#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace zv {

// Every sheet and dialog opens inside the window it was opened from: as it is shown it becomes
// a child of a layer over that window's content, which dims what lies under it, takes the
// clicks meant for the page (closing a dismissable dialog) and keeps the dialog inside it, its
// body scrolling where the content does not fit so that the buttons stay in view. A dialog
// grows in place as its content changes: a bottom sheet keeps its foot, any other its top.
// While a dialog is up, Esc goes to it (an open drop-down inside it closes first), Enter to
// its default button (the main action, whichever button has the focus), and the page's own
// shortcuts wait. The toolkit's file, print and other system dialogs stay windows of their own.
//
// A dialog is dismissable unless its "dismissable" property is false (or, for a bottom
// sheet, it was made so).
class SheetHost final : public QObject {
    Q_OBJECT
public:
    // Watches every dialog of the application from now on; one host is enough. A dialog opened
    // from no window opens in `mainWindow`.
    explicit SheetHost(QWidget *mainWindow = nullptr, QObject *parent = nullptr);
    ~SheetHost() override;

    // Room left between a dialog and the edges of the content it covers.
    static constexpr int kMargin = 24;

    // The toolkit's own dialogs (files, printing, colours, fonts) and those they open.
    static bool isSystemDialog(const QDialog *dialog);
    // The layer `dialog` lies on while it is hosted; null otherwise.
    static QWidget *layerOf(const QDialog *dialog);
    // The dialog on top in `window`, or null when none is hosted there.
    static QDialog *topDialog(const QWidget *window);
    // Where a hosted dialog may lie, in its layer's coordinates: over the page that opened it
    // when that page has room, else over the window's whole content. Empty when not hosted.
    static QRect areaOf(const QDialog *dialog);
    // Lays a hosted dialog out again now (nothing happens for one that is not hosted).
    static void relayout(QDialog *dialog);
    // The button Enter presses in `dialog`: the one marked default, else its main action.
    static QPushButton *defaultButton(QDialog *dialog);
    // Moves the items of `column` after its first `keepLeading` into a scroll area, all but a
    // trailing row of buttons, which stays below it in view. False when nothing could move.
    static bool scrollBody(QBoxLayout *column, int keepLeading = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool host(QDialog *dialog);

    QPointer<QWidget> m_mainWindow;
};

} // namespace zv

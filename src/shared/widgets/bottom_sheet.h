#pragma once

#include <QDialog>

class QFrame;
class QVBoxLayout;

namespace zv {

// A modal sheet rising from the bottom of the anchor's window, at most `maxWidth` wide.
// A sheet that is not dismissable ignores Esc and the window's close button; only finish()
// closes it.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    BottomSheet(QWidget *anchor, bool dismissable, int maxWidth);
    ~BottomSheet() override;

    QVBoxLayout *column() const { return m_column; }
    bool isDismissable() const { return m_dismissable; }
    // Closes the sheet as accepted, dismissable or not.
    void finish();
    // Lays the sheet over the bottom of its host window.
    void place();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QFrame *m_body;
    QVBoxLayout *m_column;
    bool m_dismissable;
    int m_maxWidth;
    bool m_closing = false;
};

} // namespace zv

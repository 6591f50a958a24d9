#pragma once

#include <QDialog>

#include <optional>

class QFrame;
class QVBoxLayout;

namespace zv {

// Heights of a resizable sheet as fractions of its host window's height.
struct SheetHeights {
    double initial = 0.5;
    double minimum = 0.25;
    double maximum = 0.9;

    bool operator==(const SheetHeights &) const = default;
};

// A modal sheet rising from the bottom of the anchor's window, at most `maxWidth` wide; the sheet
// host lays it over the window's content, its foot on the bottom edge.
// A sheet that is not dismissable ignores Esc and the window's close button; only finish()
// closes it. By default the sheet is as tall as its content; with heights set it is resizable.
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

    // Opens the sheet at `initial` of the host window's height and lets its drag handle resize
    // it between `minimum` and `maximum`. Released below `minimum`, a dismissable sheet closes
    // and another springs back to `minimum`. The share stays as the host window resizes.
    // The content no longer sets the height, so what may not fit belongs in a scroll area.
    void setHeights(const SheetHeights &heights);
    const std::optional<SheetHeights> &heights() const { return m_heights; }
    // The sheet's current share of the host window's height while it is resizable.
    double heightFraction() const { return m_fraction; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Drag {
        double pressY;
        int pressHeight;
    };

    int hostHeight() const;
    // Where the sheet may lie: over its window, or on its layer once hosted.
    QRect room() const;
    void setSheetHeight(int height);
    bool handleDragEvent(QEvent *event);

    QFrame *m_body;
    QVBoxLayout *m_column;
    QWidget *m_dragHandle;
    bool m_dismissable;
    int m_maxWidth;
    bool m_closing = false;
    bool m_bodyScrolls = false;
    std::optional<SheetHeights> m_heights;
    double m_fraction = 0;
    std::optional<Drag> m_drag;
};

} // namespace zv

#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zv {

// A page header that shrinks from its expanded height to its toolbar height as the list
// under it scrolls, and stays pinned at the toolbar height. The toolbar row (back button,
// title, actions) always shows; the expanded part slides up beneath it. The header sits
// above the list in the page's layout; follow() ties it to the list, whose content it keeps
// at least tall enough to scroll the header fully closed, so that the shrinking header never
// changes the offset that drives it.
class CollapsingHeader final : public QWidget {
    Q_OBJECT
public:
    CollapsingHeader(int expandedHeight, int toolbarHeight, QWidget *parent = nullptr);

    void setBackground(const QColor &colour);
    // Shown in the toolbar once the header is mostly collapsed.
    void setTitle(const QString &title);
    // Buttons at the toolbar's end, in order; the header takes them.
    void setActions(const QList<QWidget *> &actions);
    // The content of the expanded part (icon, title, search field...).
    QVBoxLayout *expandedLayout() const { return m_expandedLayout; }
    void setBackVisible(bool visible);

    void follow(QScrollArea *area);
    // Drives the header from a list that is not a QScrollArea: the list's own scroll offset.
    // Such a list keeps room to scroll the header closed itself.
    void setOffset(int offset);
    // Call after replacing the followed area's widget.
    void refit();

    int expandedHeight() const { return m_expanded; }
    int toolbarHeight() const { return m_toolbar; }
    // 0 when fully expanded, 1 when collapsed to the toolbar.
    qreal collapse() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(int offset);
    void placeParts();

    int m_expanded;
    int m_toolbar;
    int m_offset = 0;
    QWidget *m_bar;
    QHBoxLayout *m_barLayout;
    QWidget *m_back;
    QLabel *m_title;
    QWidget *m_expandedPart;
    QVBoxLayout *m_expandedLayout;
    QPointer<QScrollArea> m_area;
};

} // namespace zv

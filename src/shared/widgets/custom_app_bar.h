#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zv {

// The top bar of a feature page: the title centred on the theme's primary colour, a back
// button in front that closes the page, the page's actions at the end and an optional
// bottom part (a tab bar, say) under it.
class CustomAppBar final : public QFrame {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;

    explicit CustomAppBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    // Buttons shown at the end, in order; the bar takes them.
    void setActions(const QList<QWidget *> &actions);
    // A part under the bar; its preferred height is added to the bar's.
    void setBottom(QWidget *bottom);
    QWidget *bottom() const { return m_bottom; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Sent before the page closes.
    void backPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void closePage();
    void placeTitle();

    QWidget *m_bar;
    QHBoxLayout *m_barLayout;
    QVBoxLayout *m_column;
    QToolButton *m_back;
    QLabel *m_title;
    QWidget *m_actions;
    QHBoxLayout *m_actionsLayout;
    QString m_titleText;
    QPointer<QWidget> m_bottom;
};

} // namespace zv

#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace zv {

// A turning arc, the busy mark of the kit: `diameter` across, centred in the widget, one
// turn every `periodMs`. Without a colour of its own it takes the theme's primary colour.
class ArcSpinner final : public QWidget {
public:
    ArcSpinner(int diameter, int penWidth, int spanDegrees, int periodMs, QWidget *parent = nullptr);

    void setColor(const QColor &color) { m_color = color; }
    // Filled behind the arc; none by default.
    void setBackground(const QColor &color) { m_background = color; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    int m_penWidth;
    int m_span;
    QColor m_color;
    QColor m_background;
    QVariantAnimation m_spin;
};

} // namespace zv

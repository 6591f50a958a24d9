#pragma once

#include <QColor>
#include <QLabel>

#include <optional>

class QPaintEvent;

namespace zv {

// A label on a rounded, tinted background, painted rather than styled: a style sheet of its own
// would make every chip of a long list parse and polish one.
class PillLabel : public QLabel {
    Q_OBJECT
public:
    explicit PillLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Text in `colour`, the background `colour` at `background` opacity, a 1 px border at
    // `border` opacity when given; `radius` is capped at half the height.
    void setColours(const QColor &colour, qreal background, std::optional<qreal> border = std::nullopt);
    void setRadius(int radius);
    // Room between the text and the edge, left and right then top and bottom.
    void setPadding(int horizontal, int vertical);

    QColor fill() const { return m_fill; }
    std::optional<QColor> border() const { return m_border; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::transparent;
    std::optional<QColor> m_border;
    int m_radius = 10;
};

} // namespace zv

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace zv {

// A donut painted by hand: sections sized by value, a centre hole with a few lines of text,
// gaps drawn as a border in the card's colour, and the touched section drawn larger. The
// overview's cards need nothing more of a chart, so no chart library is loaded for them.
class OverviewDonut final : public QWidget {
    Q_OBJECT
public:
    struct Section {
        double value = 0;
        QColor color;
        QString title; // drawn in white on the section; empty: none
        bool operator==(const Section &) const = default;
    };
    struct CenterLine {
        QString text;
        QFont font;
        QColor color;
    };
    static constexpr int animationMs = 150;

    explicit OverviewDonut(int diameter, QWidget *parent = nullptr);

    void setSections(const QList<Section> &sections);
    const QList<Section> &sections() const { return m_sections; }
    void setCenterLines(const QList<CenterLine> &lines);
    // Degrees clockwise from three o'clock where the first section starts (270: the top).
    void setStartAngle(double degrees);
    void setGaps(bool gaps);
    bool hasGaps() const { return m_gaps; }
    // With no sections: a grey icon and a text around the hole.
    void setPlaceholder(const QPixmap &icon, const QString &text);
    bool showsPlaceholder() const { return m_sections.isEmpty() && !m_placeholderText.isEmpty(); }
    void setTouchEnabled(bool on) { m_touchEnabled = on; }
    // The enlarged section; -1 for none. An index past the sections enlarges nothing.
    void setTouchedIndex(int index);
    int touchedIndex() const { return m_touched; }
    // The section under a point of the widget, or -1.
    int sectionAt(const QPointF &pos) const;
    void setAnimated(bool animated) { m_animated = animated; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A press, drag or hover over a section (its index), and -1 when the touch ends.
    void touched(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<double> fractions(const QList<Section> &sections) const;
    void report(int index);

    int m_diameter;
    QList<Section> m_sections;
    QList<double> m_from;
    QList<double> m_to;
    double m_progress = 1;
    QList<CenterLine> m_center;
    double m_startAngle = 0;
    bool m_gaps = true;
    bool m_touchEnabled = true;
    bool m_animated = true;
    int m_touched = -1;
    QPixmap m_placeholderIcon;
    QString m_placeholderText;
    QVariantAnimation *m_animation;
};

} // namespace zv

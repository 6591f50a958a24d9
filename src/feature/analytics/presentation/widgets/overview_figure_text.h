#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace zv {

// A figure or its caption that is never cut: it keeps its font while it fits, gets smaller
// down to a floor, and only then breaks onto further lines (anywhere, a figure has no
// spaces). Only beyond `maxLines` is the last line elided. Drawn as plain text.
class OverviewFigureText final : public QWidget {
    Q_OBJECT
public:
    // The smallest size a figure is drawn at, in points.
    static constexpr double floorPoints = 8.25;

    OverviewFigureText(const QString &text, const QFont &font, const QColor &color, int maxLines = 2,
                       QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);
    // The lines drawn at the present width, in font() (the font after shrinking).
    const QStringList &lines() const { return m_lines; }
    // The width the text takes on one line in its own font.
    int naturalWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Fit {
        QFont font;
        QStringList lines;
    };
    Fit fit(int width) const;
    void refit();

    QString m_text;
    QFont m_base;
    QColor m_color;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList m_lines;
};

} // namespace zv

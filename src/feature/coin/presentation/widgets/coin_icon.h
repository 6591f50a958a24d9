#pragma once

#include <QString>
#include <QWidget>

namespace zv {

// The coin image as a square of the given side; screen readers skip it.
class CoinIcon final : public QWidget {
    Q_OBJECT
public:
    explicit CoinIcon(qreal size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

// The coin, a gap of 0.35 x its size, then the text on one line: the text is shortened with
// an ellipsis when room runs out, the coin never shrinks.
class CoinLabel final : public QWidget {
    Q_OBJECT
    // A property, so that a language switch writes a text set once in the new language.
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    CoinLabel(const QString &text, qreal size, QWidget *parent = nullptr, Qt::Alignment crossAlignment = Qt::AlignVCenter);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text as painted at the present width.
    QString shownText() const;
    int gap() const;
    CoinIcon *icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeIcon();

    QString m_text;
    qreal m_size;
    Qt::Alignment m_crossAlignment;
    CoinIcon *m_icon;
};

} // namespace zv

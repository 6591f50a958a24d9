#pragma once

#include <QLabel>

class QPainter;
class QPaintEvent;

namespace zv {

// The riel sign comes from the Khmer face, where it is as tall as a Khmer letter: beside Latin
// digits of the same size it reads half their height. Amounts draw it in a font sized so that
// its ink stands as tall as the digits', on their baseline. Text without the sign is drawn as is.

// The font of the riel sign beside digits set in `font`.
QFont rielSignFont(const QFont &font);
// The width of `text` as drawAmountText draws it in `font`.
qreal amountTextWidth(const QString &text, const QFont &font);
// Draws `text` in `rect`, aligned by `flags` (horizontal and vertical alignment flags), in the
// painter's pen, on one line, the riel sign at the digits' height.
void drawAmountText(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font);

// A label for an amount: plain text on one line, the riel sign at the digits' height.
class AmountLabel : public QLabel {
    Q_OBJECT
public:
    explicit AmountLabel(QWidget *parent = nullptr);
    AmountLabel(const QString &text, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int extraWidth() const;
};

} // namespace zv

#pragma once

#include <QList>
#include <QWidget>

namespace zv {

// Four metric cards in 4 columns above 900 pixels of width, else 2; cells 1.55 times as wide as tall.
class AdminSubscriptionMetricsGrid final : public QWidget {
public:
    explicit AdminSubscriptionMetricsGrid(QWidget *parent);

    // Takes the cards in; the ones shown before go.
    void setCards(const QList<QWidget *> &cards);
    int columns() const { return width() > 900 ? 4 : 2; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QList<QWidget *> m_cards;
};

} // namespace zv

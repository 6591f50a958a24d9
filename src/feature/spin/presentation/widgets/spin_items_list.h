#pragma once

#include "feature/spin/data/models/spin_admin_models.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The game editor's item section: the weight bar and the draggable item cards.
namespace zv {

// The subtitle of an item card: the reward's name, then " · " and the value when above 0.
QString spinItemSubtitle(const SpinItemData &item);
// A chance as a percentage with one decimal ("33.3%").
QString spinChanceText(double probability);
// Where a card dropped at height `y` lands, from the middles of the cards in order.
int spinDropIndex(const QList<int> &cardMiddles, int y);

// The weights of the enabled items as one rounded bar in their colours.
class SpinWeightBar final : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QColor colour;
        qint64 weight = 0;
        bool operator==(const Segment &) const = default;
    };
    explicit SpinWeightBar(QWidget *parent = nullptr);
    void setSegments(QList<Segment> segments);
    const QList<Segment> &segments() const { return m_segments; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Segment> m_segments;
};

// The item cards in the game's order, 12 apart; a card is dragged by its handle only and its
// drop reports (old index, drop index) with the drop counted as a list would.
class SpinItemsList final : public QWidget {
    Q_OBJECT
public:
    explicit SpinItemsList(QWidget *parent = nullptr);
    // Reuses the cards in place, so that a drop repaints without building a card.
    void render(const SpinGameDetail &game, bool narrowPhone);
    QList<QWidget *> cards() const;
    // What a drag of card `from` released at `y` (in the list's coordinates) reports.
    void dragFinished(int from, int y);
    void dragMoved(int y);

Q_SIGNALS:
    void dropped(int oldIndex, int dropIndex);
    void editRequested(int index);
    void deleteRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QLabel *m_empty;
    QList<QWidget *> m_cards;
    int m_indicatorY = -1;
};

} // namespace zv

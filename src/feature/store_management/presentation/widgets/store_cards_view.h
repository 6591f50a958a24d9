#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QVector>

#include <functional>

namespace zv::store_admin {

// A column of store cards of differing heights. A card is made by the factory only while its
// store is in view (and half a screen beyond); each store's height is measured once, on a card
// made for it when it arrives, so a page appended measures only its own stores.
class StoreCardsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget *(int index)>;

    explicit StoreCardsView(CardFactory factory, QWidget *parent = nullptr);
    ~StoreCardsView() override;

    // The stores now number `count`; those before it keep their heights and cards.
    void setCount(int count);
    // The store at `index` changed: measured and made again.
    void changed(int index);
    // Every card made again, heights kept (what the cards show changed, not their size).
    void remakeCards();
    // Every store measured and made again.
    void reset(int count);
    // Shown under the last card while `shown`; the view takes it.
    void setFooter(QWidget *footer);
    void setFooterShown(bool shown);

    int count() const { return int(m_heights.size()); }
    int contentHeight() const { return m_contentHeight; }
    // The cards made, in the order of their stores.
    QList<QWidget *> cards() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int measure(int index);
    void drop(QWidget *card);
    void dropCards();
    void relayout();
    void updateVisible();

    CardFactory m_factory;
    QVector<int> m_heights;
    QVector<int> m_tops;
    int m_contentHeight = 0;
    QHash<int, QWidget *> m_active;
    QWidget *m_footer = nullptr;
    bool m_footerShown = false;
};

} // namespace zv::store_admin

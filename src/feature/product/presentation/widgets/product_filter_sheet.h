#pragma once

#include "feature/product/data/models/product_payloads.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace zv {

class CategoryBloc;

// What the filter sheet holds between opening and Apply.
struct ProductFilterChoice {
    static constexpr double priceFloor = 0;
    static constexpr double priceCeiling = 10000;

    std::optional<QString> sort{};
    QString tab = QStringLiteral("all");
    QStringList categoryIds{};
    double lowerPrice = priceFloor;
    double upperPrice = priceCeiling;
    bool operator==(const ProductFilterChoice &) const = default;
};

// The seven sorts in the order shown: label key and the value sent.
const QList<std::pair<QString, QString>> &productSortOptions();
// The four status tabs the sheet offers.
const QStringList &productFilterStatusTabs();
// The chip text's value for a sort: its option's label, else the sort itself translated.
QString productSortLabel(const QString &sort);
// Apply's query: page 1, the active query's limit, search and store (the default query's
// without one), the choice's categories, status, prices inside the range's ends, and sort.
ProductListQuery productFilterQuery(const std::optional<ProductListQuery> &active, const ProductFilterChoice &choice);
// "$0 – $10000".
QString productPriceRangeText(double lower, double upper);

// Two thumbs on 0..10000 in steps of 100; the lower never passes the upper.
class PriceRangeSlider final : public QWidget {
    Q_OBJECT
public:
    explicit PriceRangeSlider(QWidget *parent = nullptr);
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    void setValues(double lower, double upper);
    QSize sizeHint() const override;

Q_SIGNALS:
    void valuesChanged(double lower, double upper);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double valueAt(qreal x) const;
    qreal xOf(double value) const;

    double m_lower = ProductFilterChoice::priceFloor;
    double m_upper = ProductFilterChoice::priceCeiling;
    int m_dragging = -1;
};

// The body of the product filter sheet: sort, store categories, one status and a price range.
// Nothing leaves it until Apply, which hands over the choice; close and clear-all send nothing.
class ProductFilterPanel final : public QWidget {
    Q_OBJECT
public:
    ProductFilterPanel(ProductFilterChoice initial, CategoryBloc *categories, bool inDialog,
                       QWidget *parent = nullptr);

    const ProductFilterChoice &choice() const { return m_choice; }
    void clearAll();
    // The category chips' next page, when the row is scrolled near its end.
    void loadMoreCategories();
    int categoryPage() const { return m_categoryPage; }

Q_SIGNALS:
    void applied(const zv::ProductFilterChoice &choice);
    void closeRequested();

private:
    void sync();
    void renderCategories();

    ProductFilterChoice m_choice;
    CategoryBloc *m_categories;
    int m_categoryPage = 1;
    QList<std::pair<QString, QPushButton *>> m_sortRows;
    QList<std::pair<QString, QPushButton *>> m_statusChips;
    QScrollArea *m_categoryScroll = nullptr;
    QWidget *m_categoryRow = nullptr;
    QLabel *m_priceLabel = nullptr;
    PriceRangeSlider *m_slider = nullptr;
};

// Opens the filter sheet: a dialog from 950 px, else a bottom sheet. `onApply` runs once on Apply.
void openProductFilterSheet(QWidget *anchor, ProductFilterChoice initial, CategoryBloc *categories,
                            std::function<void(ProductFilterChoice)> onApply);

} // namespace zv

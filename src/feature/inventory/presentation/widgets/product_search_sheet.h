#pragma once

#include "core/utils/job.h"
#include "feature/product/domain/entities/product.h"
#include "shared/widgets/bottom_sheet.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QTimer;
class QToolButton;

namespace zv {

class ProductRepository;

// The product search behind the product picker: the first 20 products of the catalogue, then
// those matching the text, 300 ms after the last key. The newest search wins: an answer that a
// later search overtook is dropped. A tapped product closes the sheet and reaches `onPicked`.
class ProductSearchSheet final : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int debounceMs = 300;
    static constexpr int pageLimit = 20;

    ProductSearchSheet(std::shared_ptr<ProductRepository> repository, std::function<void(const Product &)> onPicked,
                       QWidget *anchor);
    ~ProductSearchSheet() override;

    // Runs the search the debounce timer holds, at once (the timer's own action).
    void searchNow();
    QTimer *debounceTimer() const { return m_debounce; }
    const QList<Product> &results() const { return m_results; }
    bool isSearching() const { return m_searching; }

private:
    void onSearchChanged();
    void search(const QString &text);
    Job<> runSearch(QString text);
    void renderResults();
    QWidget *buildTile(const Product &product);

    std::shared_ptr<ProductRepository> m_repository;
    std::function<void(const Product &)> m_onPicked;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QWidget *m_resultsHost;
    QTimer *m_debounce;
    QList<Product> m_results;
    bool m_searching = false;
    std::optional<QString> m_failure;
    Newest m_searches;
};

// "$" and the price with two decimals.
QString productSearchPriceText(double price);

} // namespace zv

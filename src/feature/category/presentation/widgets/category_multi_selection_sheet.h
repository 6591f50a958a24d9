#pragma once

#include "core/utils/job.h"
#include "feature/category/data/models/category_model.h"
#include "feature/category/data/models/category_payloads.h"
#include "shared/widgets/bottom_sheet.h"

#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;

namespace zv {

class CategoryBloc;
class CategoryRepository;
class EasyRefresher;
class RefreshBloc;

// Picks up to `maximum` categories, starting from the caller's selection (records holding only
// an id and a name will do). Confirm returns the selection in the order it was made; the close
// button and a dismissal return nothing. No platform categories are merged in.
class CategoryMultiSelectionSheet final : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int maxSelection = 10;
    static constexpr int pageSize = 20;
    static constexpr int searchDelayMs = 500;

    static Job<std::optional<QList<CategoryModel>>> show(QWidget *context, QList<CategoryModel> initial);

    CategoryMultiSelectionSheet(QWidget *anchor, QList<CategoryModel> initial, int maximum,
                                std::shared_ptr<CategoryRepository> repository);
    ~CategoryMultiSelectionSheet() override;

    const QList<CategoryModel> &selected() const { return m_selected; }
    const std::optional<QList<CategoryModel>> &confirmed() const { return m_confirmed; }
    const CategoryListQuery &query() const { return m_query; }

    // Removes the category when it is selected, else adds it while there is room; at the
    // maximum it warns and changes nothing.
    void toggle(const CategoryModel &category);

private:
    bool isSelected(const QString &id) const;
    void onSearchChanged(const QString &text);
    void onState();
    void render();
    void renderSelection();
    void renderList();
    void updateTiles();

    std::shared_ptr<CategoryBloc> m_bloc;
    std::shared_ptr<RefreshBloc> m_refresh;
    int m_maximum;
    CategoryListQuery m_query;
    QList<CategoryModel> m_selected;
    std::optional<QList<CategoryModel>> m_confirmed;
    QTimer *m_debounce = nullptr;
    QWidget *m_selectionBar = nullptr;
    QLabel *m_counter = nullptr;
    QScrollArea *m_chips = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_message = nullptr;
    QScrollArea *m_scroll = nullptr;
    EasyRefresher *m_refresher = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace zv

#pragma once

#include "core/enums/status.h"
#include "core/utils/job.h"
#include "feature/category/data/models/category_model.h"
#include "feature/category/data/models/category_payloads.h"
#include "shared/widgets/bottom_sheet.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QTimer;

namespace zv {

class CategoryBloc;
class CategoryRepository;
class CustomTextField;
class EasyRefreshController;
class EasyRefresher;

// What the picker offers: never the excluded category (one cannot be its own parent), and only
// leaves or one status when those are set.
struct CategorySelectionOptions {
    std::optional<QString> excludeId;
    std::optional<bool> isLeaf;
    std::optional<Status> status;
};

// Picks one category, the platform's merged in front of the store's, twenty a page. Every
// opening has its own client, repository and state holder. A row tap returns that category;
// the close button and a dismissal return nothing.
class CategorySelectionSheet final : public BottomSheet {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    static constexpr int pageSize = 20;
    static constexpr int searchDelayMs = 500;
    // A pull, a retry or a further page asked again within this time is dropped.
    static constexpr int repeatGuardMs = 450;

    static Job<std::optional<CategoryModel>> show(QWidget *context, CategorySelectionOptions options = {});

    // Without a clock the guards read a monotonic one.
    CategorySelectionSheet(QWidget *anchor, CategorySelectionOptions options,
                           std::shared_ptr<CategoryRepository> repository, Clock clock = {});
    ~CategorySelectionSheet() override;

    const std::optional<CategoryModel> &chosen() const { return m_chosen; }
    const CategoryListQuery &query() const { return m_query; }

    // What a pull, the refresher's button and the error view's retry do: page 1 again, unless a
    // refresh was accepted within the guard.
    void requestRefresh();
    // A further page (or the same one again, for the footer's retry), unless one was asked for
    // within the guard.
    void requestLoadMore(bool advance);

private:
    void fetch();
    void onSearchChanged(const QString &text);
    void onState();
    void render();
    bool guarded(std::optional<qint64> &last);

    std::shared_ptr<CategoryBloc> m_bloc;
    CategorySelectionOptions m_options;
    Clock m_clock;
    CategoryListQuery m_query;
    std::optional<qint64> m_lastRefresh;
    std::optional<qint64> m_lastLoadMore;
    std::optional<CategoryModel> m_chosen;
    std::shared_ptr<EasyRefreshController> m_refreshController;
    CustomTextField *m_search = nullptr;
    QTimer *m_debounce = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_message = nullptr;
    QScrollArea *m_scroll = nullptr;
    EasyRefresher *m_refresher = nullptr;
};

} // namespace zv

#pragma once

#include "core/utils/job.h"
#include "feature/brand/data/models/brand_model.h"
#include "shared/widgets/bottom_sheet.h"

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QWidget;

namespace zv {

class BrandBloc;
class EasyRefresher;
class RefreshBloc;

// Picks one brand from a searchable, paged list; its own state holder over a repository of its
// own. A row tap returns that brand; skip, close and dismissal return nothing.
class BrandSelectionSheet final : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 500;

    static Job<std::optional<Brand>> show(QWidget *context, std::optional<Brand> current = std::nullopt);

    BrandSelectionSheet(QWidget *anchor, std::optional<Brand> current, std::shared_ptr<BrandBloc> bloc);
    ~BrandSelectionSheet() override;

    const std::optional<Brand> &chosen() const { return m_chosen; }
    const std::optional<Brand> &selected() const { return m_selected; }

private:
    void onSearchChanged(const QString &text);
    void onState();
    void renderHeader();
    void renderList();

    std::shared_ptr<BrandBloc> m_bloc;
    std::shared_ptr<RefreshBloc> m_refresh;
    BrandListQuery m_query;
    std::optional<Brand> m_selected;
    std::optional<Brand> m_chosen;
    QTimer *m_debounce;
    QWidget *m_selectedBox;
    QLabel *m_selectedText;
    QPushButton *m_clear;
    QStackedWidget *m_body;
    QWidget *m_message = nullptr;
    QScrollArea *m_scroll;
    EasyRefresher *m_refresher;
};

} // namespace zv

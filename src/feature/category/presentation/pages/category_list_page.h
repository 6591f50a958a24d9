#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class CategoryRepository;
class Navigator;
class PermissionCubit;

// The store's categories, ten at a time, with a search, a filter sheet, pull-to-refresh and
// load-more; the add button and a card's tap to edit both need ("category", "manage").
class CategoryListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopFrom = 950;
    static constexpr int tabletFrom = 600;

    // Without a repository the page builds its own over the registry's client.
    CategoryListPage(Navigator *navigator, PermissionCubit *permissions,
                     std::shared_ptr<CategoryRepository> repository = nullptr, QWidget *parent = nullptr);
    ~CategoryListPage() override;

    // Columns for a window width: 3 on a desktop, 2 on a tablet, 1 (a list) on a phone.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

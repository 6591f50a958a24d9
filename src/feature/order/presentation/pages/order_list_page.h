#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class OrderListCubit;
class OrderRepository;

// The store's online orders in seven status tabs, each loaded the first time it is shown and
// keeping its own search; a province filter shared by the tabs, a list or grid layout, and one
// action that prints every unprinted order's invoice and marks them printed.
class OrderListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabCount = 7;

    // Without a repository, the registry's one.
    explicit OrderListPage(Navigator *navigator, std::shared_ptr<OrderRepository> repository = {},
                           QWidget *parent = nullptr);
    ~OrderListPage() override;

    OrderListCubit *tabHolder(int index) const;
    // The grid's columns for an available width (2 to 4) and its tile height for them.
    static int gridColumnsFor(int width);
    static int gridTileHeight(int columns);

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

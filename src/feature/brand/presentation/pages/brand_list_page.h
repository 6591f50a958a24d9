#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PermissionCubit;

// The store's brands, ten at a time, with a search, a status filter, a create button and a tap
// to edit; both change controls need ("brand", "manage").
class BrandListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopFrom = 950;
    static constexpr int tabletFrom = 600;

    BrandListPage(Navigator *navigator, PermissionCubit *permissions, QWidget *parent = nullptr);
    ~BrandListPage() override;

    // Columns for a window width: 3 on a desktop, 2 on a tablet, 1 (a list) on a phone.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

#pragma once

#include "feature/banner/presentation/pages/banner_page_services.h"

#include <QWidget>

#include <memory>

namespace zv {

class BannerCubit;

// The administrators' marketplace banners: a collapsing header with the placement and
// platform filters, the banners as a list or a grid, and the ways to add, edit and delete
// them, offered only with ("banner", "manage"). The page owns its state holder and loads
// every banner as it opens.
class BannersPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 950;
    static constexpr int mediumFrom = 600;
    static constexpr int toolbarHeight = 56;
    static constexpr int titleFadeMs = 220;
    static constexpr int chipAnimationMs = 180;
    static constexpr int wideMaxWidth = 1200;

    explicit BannersPage(BannerPageServices services, QWidget *parent = nullptr);
    ~BannersPage() override;

    // 1 below 600, 2 below 950, 3 from there.
    static int columnsFor(int width);
    // The header's full height: 200 wide, 180 medium, 160 narrow.
    static int expandedHeaderHeight(int width);

    BannerCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

#pragma once

#include "feature/promotion/presentation/pages/promotion_page_services.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"

#include <QWidget>

#include <memory>

namespace zv {

class CouponCubit;
class CouponTab;
class FlashSaleCubit;
class FlashSaleTab;

// The seller's promotions: a collapsing header with the statistics, the coupons and flash
// sales sections behind a two-way selector, and the add button of the selected kind. The page
// makes both state holders as it opens, starts their first loads, shares them with what it
// opens and closes them when it goes away.
class PromotionsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int expandedHeight = 220;
    static constexpr int toolbarHeight = 56;
    static constexpr int titleFadeMs = 220;
    static constexpr int tabletMaxWidth = 720;

    explicit PromotionsPage(PromotionPageServices services, QWidget *parent = nullptr);
    ~PromotionsPage() override;

    std::shared_ptr<CouponCubit> couponCubit() const;
    std::shared_ptr<FlashSaleCubit> flashSaleCubit() const;
    CouponTab *couponTab() const;
    FlashSaleTab *flashSaleTab() const;
    int section() const;
    void setSection(int section);
    // The header at expansion `t` (1 open, 0 closed), as a scroll would leave it.
    void setHeaderExpansion(double t);
    PromotionHeaderOpacity headerOpacity() const;
    PromotionCounts counts() const;
    // How often the statistics row was rebuilt.
    int statsRebuilds() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

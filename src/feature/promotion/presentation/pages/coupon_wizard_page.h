#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "feature/promotion/presentation/pages/promotion_page_services.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class CouponCubit;

// Creates a coupon, or edits the one given, on one scrolling form: details, discount,
// validity and the optional limits. The save goes through the opener's holder (or the
// page's own when it is given none) and the page closes once the holder reports success.
class CouponWizardPage final : public QWidget {
    Q_OBJECT
public:
    CouponWizardPage(std::shared_ptr<CouponCubit> cubit, std::optional<Coupon> coupon, PromotionPageServices services,
                     QWidget *parent = nullptr);
    ~CouponWizardPage() override;

    CouponCubit *cubit() const;
    bool isEditMode() const;
    // The banner's text; empty while it is hidden.
    QString errorText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

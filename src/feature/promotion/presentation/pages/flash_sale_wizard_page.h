#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "feature/promotion/presentation/pages/promotion_page_services.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class FlashSaleCubit;

// Creates a flash sale, or edits the one given, in two steps: the product and its terms, then
// the schedule with a summary. The save goes through the opener's holder and the page closes
// once the holder reports success.
class FlashSaleWizardPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepCount = 2;
    static constexpr int indicatorMs = 250;
    static constexpr int fadeMs = 280;

    FlashSaleWizardPage(std::shared_ptr<FlashSaleCubit> cubit, std::optional<FlashSale> sale, PromotionPageServices services,
                        QWidget *parent = nullptr);
    ~FlashSaleWizardPage() override;

    bool isEditMode() const;
    int step() const;
    // The banner's text; empty while it is hidden.
    QString errorText() const;
    QDateTime startAt() const;
    QDateTime endAt() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

#pragma once

#include "feature/promotion/domain/entities/promotion.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedLayout;

namespace zv {

class FlashSaleCubit;
class PromotionRepository;

// Days and priority of a boost, each on a slider with a digits-only field beside it. The
// submit closes the sheet first, then sends the held values through the holder.
class FlashSaleBoostSheet final : public QWidget {
    Q_OBJECT
public:
    FlashSaleBoostSheet(std::shared_ptr<FlashSaleCubit> cubit, QString saleId, bool isDialog, std::function<void()> close,
                        QWidget *parent = nullptr);

    int days() const { return m_days; }
    int priority() const { return m_priority; }
    bool isDialog() const { return m_isDialog; }
    // A boost stays inside its sale: no more days than are left until the sale ends (at least one).
    void setSaleEnd(const QDateTime &now, const std::optional<QDateTime> &saleEnd);
    int mostDays() const { return m_mostDays; }
    void submit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyLabels();

    std::shared_ptr<FlashSaleCubit> m_cubit;
    QString m_saleId;
    bool m_isDialog;
    std::function<void()> m_close;
    int m_days = 3;
    int m_priority = 100;
    int m_mostDays = 30;
    int m_mostPriority = 1000;
    QSlider *m_daysSlider;
    QSlider *m_prioritySlider;
    QLineEdit *m_daysField;
    QLineEdit *m_priorityField;
    QLabel *m_daysValue;
    QLabel *m_priorityValue;
    QPushButton *m_submit;
};

// One flash sale's figures: identity, period, prices, quantities with a sold bar, the revenue
// estimate and the boost where there is one.
class FlashSaleAnalyticsSheet final : public QWidget {
    Q_OBJECT
public:
    FlashSaleAnalyticsSheet(const FlashSaleAnalytics &analytics, std::function<void()> close, QWidget *parent = nullptr);

    // The sold bar's share: sold over limit, 0 without a limit, clamped to 0..1.
    static double soldFraction(const FlashSaleAnalytics &analytics);
};

// Asks for a sale's figures once, as it is made, and shows the spinner, then the figures, or
// the empty view when the request fails.
class FlashSaleAnalyticsLoaderSheet final : public QWidget {
    Q_OBJECT
public:
    FlashSaleAnalyticsLoaderSheet(std::shared_ptr<PromotionRepository> repository, QString saleId, std::function<void()> close,
                                  QWidget *parent = nullptr);

    // "loading", "figures" or "empty".
    QString shownView() const { return m_shown; }

private:
    void present(const std::optional<FlashSaleAnalytics> &analytics);

    std::function<void()> m_close;
    QStackedLayout *m_stack;
    QString m_shown;
};

} // namespace zv

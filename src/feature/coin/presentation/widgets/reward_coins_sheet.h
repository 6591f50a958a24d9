#pragma once

#include "core/utils/job.h"
#include "shared/widgets/bottom_sheet.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QWidget;

namespace zv {

class CoinRepository;

// Rewards one known customer with coins, then shows the customer's new balance and the
// store's allowance left. An award that was made always ends on that view, whatever the
// answer lacks, and offers no second send.
class RewardCoinsSheet final : public BottomSheet {
    Q_OBJECT
public:
    // True only when a reward was given and the seller closed the sheet with its done button.
    static Job<bool> show(QWidget *context, std::shared_ptr<CoinRepository> repository, QString customerId,
                          std::optional<QString> customerName);

    RewardCoinsSheet(QWidget *anchor, std::shared_ptr<CoinRepository> repository, QString customerId,
                     std::optional<QString> customerName);

    bool isSubmitting() const { return m_submitting; }
    bool isSucceeded() const { return m_succeeded; }
    bool isDone() const { return m_done; }
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Job<> send(qint64 coins, QString reason);
    void showSuccess(const QString &balance, const QString &today, const QString &week);

    std::shared_ptr<CoinRepository> m_repository;
    QString m_customerId;
    bool m_submitting = false;
    bool m_succeeded = false;
    bool m_done = false;

    QWidget *m_form = nullptr;
    QWidget *m_success = nullptr;
    QLineEdit *m_coins = nullptr;
    QLabel *m_coinsError = nullptr;
    QLineEdit *m_reason = nullptr;
    QLabel *m_reasonError = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QPushButton *m_send = nullptr;
};

} // namespace zv

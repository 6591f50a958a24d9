#pragma once

#include <QJsonObject>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

// The rewards tab's own form: a customer typed in by id, the coins and the reason.
class SellerCoinRewardForm final : public QWidget {
public:
    explicit SellerCoinRewardForm(QWidget *parent);

    QPushButton *sendButton() const { return m_send; }
    // Checks the three fields; the map to send when all pass.
    std::optional<QJsonObject> validate();

private:
    QLineEdit *m_customer = nullptr;
    QLineEdit *m_coins = nullptr;
    QLineEdit *m_reason = nullptr;
    QLabel *m_customerError = nullptr;
    QLabel *m_coinsError = nullptr;
    QLabel *m_reasonError = nullptr;
    QPushButton *m_send = nullptr;
};

} // namespace zv

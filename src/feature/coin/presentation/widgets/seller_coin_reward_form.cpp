/*
 * Collects a customer id, an amount and a reason for a coin reward and turns them into a JSON
 * object. It sends nothing itself: the constructor lays out the inputs, and validate() is the step
 * that yields the data. Each input has its own error label, which validate() fills or clears on
 * every call, and the object is returned only when all three inputs pass.
 */
#include "feature/coin/presentation/widgets/seller_coin_reward_form.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/coin/presentation/widgets/coin_tab_frame.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "shared/widgets/plain_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

SellerCoinRewardForm::SellerCoinRewardForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coinRewardForm"));
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = plainLabel(t("coin.seller.rewards.sheet_title"), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    column->addWidget(title);
    // Appends caption, input and hidden error label to the column at once, so the order of the
    // calls is the order on screen. The error label comes back through the pointer and is named
    // after its input: coinRewardCoins gets coinRewardCoinsError.
    auto field = [this, column](const char *name, const char *label, QLabel **error) {
        auto *caption = plainLabel(t(label), this);
        caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
        column->addWidget(caption);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumHeight(40);
        column->addWidget(edit);
        *error = plainLabel(QString(), this);
        (*error)->setObjectName(QLatin1String(name) + QStringLiteral("Error"));
        (*error)->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().scheme().error.name()));
        (*error)->hide();
        column->addWidget(*error);
        return edit;
    };
    m_customer = field("coinRewardCustomer", "coin.seller.rewards.customer_id", &m_customerError);
    m_coins = field("coinRewardCoins", "coin.seller.rewards.coins", &m_coinsError);
    m_coins->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *chips = new CoinFlowRow(this, 6);
    // m_reason is assigned only after the chips, so its value cannot be captured yet. The member's
    // address can, and is read at the click. The connection has the form as its context and ends
    // with it, so the address does not outlive the member.
    QLineEdit **reason = &m_reason;
    for (const char *key : {"coin.seller.rewards.preset_birthday", "coin.seller.rewards.preset_review",
                            "coin.seller.rewards.preset_loyal"}) {
        auto *chip = new QPushButton(t(key), this);
        chip->setObjectName(QStringLiteral("coinRewardPreset"));
        // Keeps a focused chip from taking over Enter in a dialog, where Send is the default
        // button.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 10px; }")
                                .arg(s.outlineVariant.name()));
        QObject::connect(chip, &QPushButton::clicked, this, [reason, key] { (*reason)->setText(t(key)); });
        chips->add(chip);
    }
    column->addWidget(chips);
    // Called after the chips have been added so that the input lands below them.
    m_reason = field("coinRewardReason", "coin.seller.rewards.reason", &m_reasonError);
    m_send = new QPushButton(t("coin.seller.rewards.send"), this);
    m_send->setObjectName(QStringLiteral("coinRewardSend"));
    m_send->setProperty("variant", QStringLiteral("filled"));
    m_send->setMinimumHeight(46);
    m_send->setDefault(true);
    column->addSpacing(4);
    column->addWidget(m_send);
}

// Checks the inputs, updates their error labels and returns the reward's data, or nothing if one
// of them is refused.
std::optional<QJsonObject> SellerCoinRewardForm::validate()
{
    // Returns true when there is no error, the reverse of the optional it is given.
    const auto show = [](QLabel *label, std::optional<const char *> error) {
        label->setText(error ? t(*error) : QString());
        label->setVisible(error.has_value());
        return !error;
    };
    // Each result is stored before they are combined. Chaining the calls with && would stop at the
    // first refusal and leave the later labels showing the state of an earlier try.
    const bool customer = show(m_customerError, coinRewardCustomerError(m_customer->text()));
    const bool coins = show(m_coinsError, coinRewardCoinsError(m_coins->text()));
    const bool reason = show(m_reasonError, coinRewardReasonError(m_reason->text()));
    if (!customer || !coins || !reason)
        return std::nullopt;
    // The id and reason are trimmed, so " 42 " goes in as "42", while the amount goes in as a
    // number. Its dereference relies on coinRewardCoinsError() having refused text that does not
    // parse.
    return QJsonObject{{QStringLiteral("customer_id"), m_customer->text().trimmed()},
                       {QStringLiteral("coins"), *parseCoinInteger(m_coins->text())},
                       {QStringLiteral("reason"), m_reason->text().trimmed()}};
}

} // namespace zv

/*
 * Asks for an amount and a reason, sends them as a reward and then swaps the form for a result
 * view in the same sheet. submit() checks both fields and starts send(), which awaits the
 * repository. A failure goes into the banner and leaves the form ready for another try, while an
 * answer leads to showSuccess(). m_submitting and m_succeeded keep submit() from starting a second
 * send, and m_done is set only by the result view's button. show() turns the sheet's close into
 * one awaited bool that depends on m_done.
 */
#include "feature/coin/presentation/widgets/reward_coins_sheet.h"

#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

// Starts hidden, so it takes no room in the column until submit() has an error to put in it.
QLabel *rewardSheetFieldError(const char *name, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().scheme().error.name()));
    label->hide();
    return label;
}

// One figure of the success view, large above its label.
QWidget *rewardSheetPill(const char *name, const QString &value, const QString &label, QWidget *parent)
{
    auto *pill = new QFrame(parent);
    pill->setObjectName(QLatin1String(name));
    // The name serves as object name and as selector, so rewardCoinsToday yields
    // "#rewardCoinsToday { ... }" and the grey stays off the two labels inside. It therefore has
    // to be a valid style sheet identifier.
    pill->setStyleSheet(QStringLiteral("#%1 { background: #F2F3F5; border-radius: 12px; }").arg(QLatin1String(name)));
    auto *column = new QVBoxLayout(pill);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    auto *figure = plainLabel(value, pill);
    figure->setObjectName(QStringLiteral("rewardPillValue"));
    figure->setAlignment(Qt::AlignCenter);
    figure->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    auto *caption = plainLabel(label, pill);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    column->addWidget(figure);
    column->addWidget(caption);
    return pill;
}

} // namespace

// Builds only the form; the result view is made in showSuccess() once there are figures for it.
// The customer's name is used for the line under the title and not kept, as the award itself goes
// by the id.
RewardCoinsSheet::RewardCoinsSheet(QWidget *anchor, std::shared_ptr<CoinRepository> repository, QString customerId,
                                   std::optional<QString> customerName)
    : BottomSheet(anchor, true, 560), m_repository(std::move(repository)), m_customerId(std::move(customerId))
{
    setObjectName(QStringLiteral("rewardCoinsSheet"));
    const ColorScheme &s = AppTheme::current().scheme();
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("rewardCoinsForm"));
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new CoinIcon(24, m_form));
    auto *title = plainLabel(t("coin.seller.rewards.sheet_title"), m_form);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    // Without this check an empty name would leave a blank line and its spacing under the title.
    if (customerName && !customerName->isEmpty()) {
        auto *name = plainLabel(*customerName, m_form);
        name->setObjectName(QStringLiteral("rewardCoinsCustomer"));
        name->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        column->addWidget(name);
    }
    auto *coinsRow = new QHBoxLayout;
    coinsRow->setSpacing(8);
    coinsRow->addWidget(new CoinIcon(18, m_form));
    m_coins = new QLineEdit(m_form);
    m_coins->setObjectName(QStringLiteral("rewardCoinsCoins"));
    m_coins->setPlaceholderText(t("coin.seller.rewards.coins"));
    // Only a hint to on-screen keyboards. Letters can still be typed or pasted, so submit() has to
    // check the text.
    m_coins->setInputMethodHints(Qt::ImhDigitsOnly);
    m_coins->setMinimumHeight(40);
    coinsRow->addWidget(m_coins, 1);
    column->addLayout(coinsRow);
    m_coinsError = rewardSheetFieldError("rewardCoinsCoinsError", m_form);
    column->addWidget(m_coinsError);

    // Created ahead of the chips that write into it, yet added to the column after them, so it
    // shows below.
    m_reason = new QLineEdit(m_form);
    auto *chips = new CoinFlowRow(m_form, 6);
    for (const char *key : {"coin.seller.rewards.preset_birthday", "coin.seller.rewards.preset_review",
                            "coin.seller.rewards.preset_loyal"}) {
        auto *chip = new QPushButton(t(key), m_form);
        chip->setObjectName(QStringLiteral("rewardCoinsPreset"));
        // Push buttons in a dialog are auto-default and would take over Enter while focused. With
        // this off, Send remains the button that Enter presses.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 10px; }")
                                .arg(s.outlineVariant.name()));
        // The key is a string literal, so the captured pointer outlives the constructor. It is
        // translated at the click, and the result replaces whatever was typed.
        connect(chip, &QPushButton::clicked, this, [this, key] { m_reason->setText(t(key)); });
        chips->add(chip);
    }
    column->addWidget(chips);
    m_reason->setObjectName(QStringLiteral("rewardCoinsReason"));
    m_reason->setPlaceholderText(t("coin.seller.rewards.reason"));
    m_reason->setMinimumHeight(40);
    column->addWidget(m_reason);
    m_reasonError = rewardSheetFieldError("rewardCoinsReasonError", m_form);
    column->addWidget(m_reasonError);

    m_banner = new QFrame(m_form);
    m_banner->setObjectName(QStringLiteral("rewardCoinsError"));
    // Limits the background and rounding to the frame itself, leaving the icon and text inside
    // without them.
    m_banner->setStyleSheet(QStringLiteral("#rewardCoinsError { background: #FDECEA; border-radius: 10px; }"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(10, 8, 10, 8);
    auto *bannerIcon = plainLabel(m_banner);
    bannerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), s.error, 18));
    bannerRow->addWidget(bannerIcon);
    m_bannerText = plainLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("rewardCoinsErrorText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setStyleSheet(QStringLiteral("color: #8B1A1A;"));
    bannerRow->addWidget(m_bannerText, 1);
    m_banner->hide();
    column->addWidget(m_banner);

    m_send = new QPushButton(t("coin.seller.rewards.send"), m_form);
    m_send->setObjectName(QStringLiteral("rewardCoinsSend"));
    m_send->setProperty("variant", QStringLiteral("filled"));
    m_send->setMinimumHeight(46);
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_send);
    // The local layout named column hides the sheet's own column() here, hence the this->.
    this->column()->addWidget(m_form);
}

// Opens the sheet and gives its answer once it closes. An accepted close is not enough, as
// isDone() must hold too: a sheet dismissed after a successful award still gives false.
Job<bool> RewardCoinsSheet::show(QWidget *context, std::shared_ptr<CoinRepository> repository, QString customerId,
                                 std::optional<QString> customerName)
{
    auto *sheet = new RewardCoinsSheet(context, std::move(repository), std::move(customerId), std::move(customerName));
    co_return co_await openForAnswer(sheet, [](RewardCoinsSheet &s, int code) { return code == QDialog::Accepted && s.isDone(); });
}

void RewardCoinsSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // After a success the form is hidden, so showing the sheet again does not pull the focus away
    // from the result view.
    if (m_coins && m_form->isVisible())
        m_coins->setFocus();
}

// Does nothing while an award is under way or once one has succeeded. Otherwise it checks both
// fields before it gives up, so two mistakes show together.
void RewardCoinsSheet::submit()
{
    if (m_submitting || m_succeeded)
        return;
    // Each result is a translation key, or empty when the field is fine. Both labels are rewritten
    // on every try, so an error corrected since the last one is emptied and hidden.
    const std::optional<const char *> coinsError = coinRewardCoinsError(m_coins->text());
    const std::optional<const char *> reasonError = coinRewardReasonError(m_reason->text());
    m_coinsError->setText(coinsError ? t(*coinsError) : QString());
    m_coinsError->setVisible(coinsError.has_value());
    m_reasonError->setText(reasonError ? t(*reasonError) : QString());
    m_reasonError->setVisible(reasonError.has_value());
    // The dereference after this relies on coinRewardCoinsError() refusing every text that
    // parseCoinInteger() cannot read; the two rules have to change together.
    if (coinsError || reasonError)
        return;
    (void)send(*parseCoinInteger(m_coins->text()), m_reason->text().trimmed());
}

// The reason is taken by value because submit() passes a temporary and does not wait. A reference
// would dangle once the coroutine suspends.
Job<> RewardCoinsSheet::send(qint64 coins, QString reason)
{
    // Set before the co_await, so a second submit() returns early while the award is out. The
    // disabled button alone would not stop a direct call, as submit() is public.
    m_submitting = true;
    m_banner->hide();
    m_send->setEnabled(false);
    m_send->setText(t("coin.seller.rewards.sending"));
    // The frame's own share keeps the repository alive until the call has returned.
    const auto repository = m_repository;
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        answer = co_await repository->awardReward(m_customerId, coins, reason);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    // Cleared for both outcomes: a failed award may be sent again, and after a successful one
    // showSuccess() sets m_succeeded with no suspension in between, so submit() never finds both
    // flags false.
    m_submitting = false;
    // Only an exception leaves the optional unset. An empty JSON object is still an answer, so an
    // award whose reply lacks the figures goes on to the result view instead of offering Send
    // again.
    if (!answer) {
        m_bannerText->setText(failure);
        m_banner->show();
        m_send->setEnabled(true);
        m_send->setText(t("coin.seller.rewards.send"));
        co_return;
    }
    showSuccess(coinAnswerText(*answer, QStringLiteral("customer_new_balance")),
                coinAnswerText(*answer, QStringLiteral("remaining_today")),
                coinAnswerText(*answer, QStringLiteral("remaining_week")));
}

// Switches to the result view for good. The form is hidden rather than deleted, so m_form and
// m_coins remain valid for showEvent().
void RewardCoinsSheet::showSuccess(const QString &balance, const QString &today, const QString &week)
{
    m_succeeded = true;
    m_form->hide();
    m_success = new QWidget(this);
    m_success->setObjectName(QStringLiteral("rewardCoinsSuccess"));
    auto *column = new QVBoxLayout(m_success);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *check = plainLabel(m_success);
    check->setFixedSize(64, 64);
    check->setAlignment(Qt::AlignCenter);
    check->setPixmap(SvgIcon::pixmap(QStringLiteral("check"), QColor(0xFF2E9E5B), 34));
    // A radius of 32 on the fixed 64 by 64 label makes the background a full circle.
    check->setStyleSheet(QStringLiteral("background: #E3F5EA; border-radius: 32px;"));
    column->addWidget(check, 0, Qt::AlignHCenter);
    auto *done = plainLabel(t("coin.customer_coins.reward_done"), m_success);
    done->setAlignment(Qt::AlignCenter);
    done->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    column->addWidget(done);
    auto *newBalance = new CoinLabel(t("coin.customer_coins.new_balance", {{"coins", balance}}), 18, m_success);
    newBalance->setObjectName(QStringLiteral("rewardCoinsNewBalance"));
    // Works on a copy of the label's font, so only the weight changes and the family and size
    // stay.
    QFont bold = newBalance->font();
    bold.setBold(true);
    newBalance->setFont(bold);
    column->addWidget(newBalance, 0, Qt::AlignHCenter);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(10);
    pills->addWidget(rewardSheetPill("rewardCoinsToday", today, t("coin.customer_coins.remaining_today"), m_success), 1);
    pills->addWidget(rewardSheetPill("rewardCoinsWeek", week, t("coin.customer_coins.remaining_week"), m_success), 1);
    column->addLayout(pills);
    auto *doneButton = new QPushButton(t("common.done"), m_success);
    doneButton->setObjectName(QStringLiteral("rewardCoinsDone"));
    doneButton->setProperty("variant", QStringLiteral("filled"));
    doneButton->setMinimumHeight(46);
    doneButton->setDefault(true);
    // The answer in show() reads isDone() along with the close code, so the flag is set before
    // finish().
    connect(doneButton, &QPushButton::clicked, this, [this] {
        m_done = true;
        finish();
    });
    column->addWidget(doneButton);
    this->column()->addWidget(m_success);
    // Send went away with the form, so the focus moves to the button that now ends the sheet. Both
    // this and place() come after the view has joined the column.
    doneButton->setFocus();
    place();
}

} // namespace zv

/*
 * Lets an administrator fetch one store's coin policy and activity by id, shows them as a summary
 * panel and an editable form, and writes the edited policy back. Control runs in a loop: load()
 * copies the repository's answers into members, renderBody() builds new widgets from those
 * members, and save() reads the widgets, sends them and calls load() again. The members hold what
 * was last loaded, while edits live only in the widgets until they are saved. save() relies on the
 * field pointers and error labels that the latest renderBody() left behind.
 */
#include "feature/coin/presentation/pages/admin_coin_sellers_tab.h"


#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "feature/coin/presentation/widgets/coin_admin_rules.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QBoxLayout>
#include <QTimer>
#include <QShowEvent>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <exception>


namespace zv {

// Checks the id, awaits policy and activity, and touches the members only when both have arrived
// and every policy value has been read. On a failure it shows one message and returns before
// renderBody(), so the store shown earlier stays on screen together with any unsaved edits.
Job<> AdminCoinSellersTab::load()
{
    const QString id = m_storeId->text().trimmed();
    // Only the length after trimming is tested: a blank box or 23 characters gets the message and
    // no request is made.
    if (id.size() != 24) {
        AppMessage::error(this, t("coin.admin.sellers.invalid_id"));
        co_return;
    }
    m_loading = true;
    m_loadButton->setEnabled(false);
    m_loadButton->setText(QStringLiteral("…"));
    // The local copy of the shared pointer keeps the repository alive across the suspensions
    // below.
    const auto repository = m_repository;
    auto policyTask = repository->getSellerPolicy(id);
    auto activityTask = repository->getSellerActivity(id);
    std::optional<CoinSellerPolicyView> policy;
    std::optional<CoinSellerActivity> activity;
    std::optional<QString> failure;
    // Each task has its own try block, so the activity is still awaited when the policy fails. The
    // first failure is the one reported; a second is dropped.
    try {
        policy = co_await std::move(policyTask);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    try {
        activity = co_await std::move(activityTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = errorMessage(e);
    }
    m_loading = false;
    m_loadButton->setEnabled(true);
    m_loadButton->setText(t("coin.admin.sellers.load"));
    // With no failure both optionals are filled, so they can be dereferenced. The policy's getters
    // are called inside a try block and into locals first: if one throws, no member has changed
    // yet and the members still describe one store, not a mix of two.
    if (!failure) {
        try {
            const QString daily = QString::number(policy->dailyRewardLimit());
            const QString weekly = QString::number(policy->weeklyRewardLimit());
            const QString maxPromos = QString::number(policy->maxActivePromotions());
            const bool withdrawal = policy->withdrawalEnabled();
            const bool flagged = policy->flagged();
            const QString reason = policy->flagReason();
            m_daily = daily;
            m_weekly = weekly;
            m_maxPromos = maxPromos;
            m_withdrawal = withdrawal;
            m_flagged = flagged;
            m_reason = reason;
            // The id that was requested, not the current text of the box, which may have been
            // edited while the answers were on their way.
            m_loaded = id;
            m_activity = activity;
        } catch (const std::exception &e) {
            failure = errorMessage(e);
        }
    }
    if (failure) {
        AppMessage::error(this, *failure);
        co_return;
    }
    renderBody();
}

// Replaces the whole body on each call instead of updating widgets in place. The empty notice
// appears only before the first successful load, because load() never resets m_loaded. The field
// pointers are reassigned only in the other branch, so they stay null until then.
void AdminCoinSellersTab::renderBody()
{
    retireWidget(m_shown);
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = new QWidget(m_body);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The old labels belong to the box being retired. save() finds labels by position, so
    // leftovers would make it address the wrong ones.
    m_limitErrors.clear();
    if (!m_loaded || !m_activity) {
        auto *empty = plainLabel(t("coin.admin.sellers.empty"), box);
        empty->setObjectName(QStringLiteral("coinSellersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setStyleSheet(QStringLiteral("color: %1; padding: 40px;").arg(coinMuted()));
        column->addWidget(empty);
    } else {
        const CoinSellerActivity &a = *m_activity;
        auto *panel = new QFrame(box);
        panel->setObjectName(QStringLiteral("coinSellerActivity"));
        // The panel and its chip follow the flag in the activity answer, while the check box
        // further down follows the flag in the policy answer.
        panel->setProperty("flagged", a.flagged);
        panel->setStyleSheet(QStringLiteral("#coinSellerActivity { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                 .arg(s.surface.name(), a.flagged ? QStringLiteral("rgba(214,69,69,128)") : s.outlineVariant.name()));
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(14, 12, 14, 12);
        auto *header = new QHBoxLayout;
        auto *title = plainLabel(t("coin.admin.sellers.activity"), panel);
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        header->addWidget(title);
        header->addStretch();
        if (a.flagged)
            header->addWidget(adminCoinPill(t("coin.admin.sellers.flagged"), QColor(0xFFD64545), 0.15, 11, "coinSellerFlaggedChip"));
        panelColumn->addLayout(header);
        auto *stats = new CoinFlowRow(panel, 10);
        // Adds one figure tile to the flow row. The line under the caption is left out when its
        // text is empty, as for the promotions and cash-outs, which have no transaction count.
        auto mini = [&](const char *label, qint64 value, const QString &below) {
            auto *tile = new QFrame;
            tile->setObjectName(QStringLiteral("coinMiniStat"));
            tile->setFixedWidth(150);
            tile->setStyleSheet(QStringLiteral("#coinMiniStat { background: %1; border-radius: 12px; }").arg(s.surfaceContainerHigh.name()));
            auto *l = new QVBoxLayout(tile);
            l->setContentsMargins(10, 8, 10, 8);
            l->setSpacing(1);
            auto *figure = plainLabel(QString::number(value), tile);
            figure->setObjectName(QStringLiteral("coinMiniStatValue"));
            figure->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800;"));
            l->addWidget(figure);
            auto *caption = plainLabel(t(label), tile);
            caption->setWordWrap(true);
            caption->setStyleSheet(QStringLiteral("font-size: 11.5px; color: %1;").arg(coinMuted()));
            l->addWidget(caption);
            if (!below.isEmpty()) {
                auto *line = plainLabel(below, tile);
                line->setStyleSheet(QStringLiteral("font-size: 10.5px; color: %1;").arg(coinMuted()));
                l->addWidget(line);
            }
            stats->add(tile);
        };
        mini("coin.admin.sellers.rewards_today", a.rewardsTodayCoins, tPlural(QStringLiteral("coin.admin.sellers.tx_count"), a.rewardsTodayCount));
        mini("coin.admin.sellers.rewards_week", a.rewardsWeekCoins, tPlural(QStringLiteral("coin.admin.sellers.tx_count"), a.rewardsWeekCount));
        mini("coin.admin.sellers.active_promos", a.activePromotions, QString());
        mini("coin.admin.sellers.pending_cashouts", a.cashouts(QStringLiteral("pending")), QString());
        panelColumn->addWidget(stats);
        column->addWidget(panel);

        column->addWidget(adminCoinSection(t("coin.admin.sellers.policy")));
        // Makes a labelled limit field with a hidden error label under it and appends that label
        // to m_limitErrors. The calls below must therefore keep the order daily, weekly,
        // promotions, which save() uses for its array. The digits hint only influences on-screen
        // keyboards; the real check is in save().
        auto field = [&](const char *name, const char *label, const QString &value) {
            auto *edit = adminCoinField(name, box);
            edit->setText(value);
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            column->addWidget(adminCoinLabelled(t(label), edit));
            auto *error = plainLabel(t("coin.admin.sellers.limit_invalid"), box);
            error->setObjectName(QStringLiteral("coinSellerLimitError"));
            error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(s.error.name()));
            error->hide();
            column->addWidget(error);
            m_limitErrors.append(error);
            return edit;
        };
        m_dailyField = field("coinSellerDaily", "coin.admin.sellers.daily_limit", m_daily);
        m_weeklyField = field("coinSellerWeekly", "coin.admin.sellers.weekly_limit", m_weekly);
        m_maxField = field("coinSellerMaxPromos", "coin.admin.sellers.max_promos", m_maxPromos);
        m_withdrawalBox = new QCheckBox(t("coin.admin.sellers.withdrawal_enabled"), box);
        m_withdrawalBox->setObjectName(QStringLiteral("coinSellerWithdrawal"));
        m_withdrawalBox->setChecked(m_withdrawal);
        column->addWidget(m_withdrawalBox);
        m_flagBox = new QCheckBox(t("coin.admin.sellers.flag_store"), box);
        m_flagBox->setObjectName(QStringLiteral("coinSellerFlag"));
        m_flagBox->setChecked(m_flagged);
        column->addWidget(m_flagBox);
        auto *hint = plainLabel(t("coin.admin.sellers.flag_hint"), box);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
        column->addWidget(hint);
        m_reasonField = adminCoinField("coinSellerReason", box);
        m_reasonField->setText(m_reason);
        m_reasonField->setPlaceholderText(t("coin.admin.sellers.flag_reason"));
        m_reasonField->setVisible(m_flagged);
        column->addWidget(m_reasonField);
        // Switching the flag only hides or shows the reason. Its text is kept, and save() sends it
        // in either case.
        connect(m_flagBox, &QCheckBox::toggled, m_reasonField, &QWidget::setVisible);
        auto *saveButton = new QPushButton(SvgIcon::icon(QStringLiteral("save"), s.onPrimary, 18), t("coin.admin.sellers.save"), box);
        saveButton->setObjectName(QStringLiteral("coinSellerSave"));
        saveButton->setProperty("variant", QStringLiteral("filled"));
        saveButton->setMinimumHeight(44);
        connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
        column->addWidget(saveButton);
    }
    // Remembered so that the next call can retire this box.
    m_shown = box;
    m_bodyLayout->addWidget(box);
}

// Validates the three limits, sends the whole policy for the loaded store and reloads. When the
// repository refuses, the form is left as it is, so the edits can be corrected and sent again.
Job<> AdminCoinSellersTab::save()
{
    // Both are unset until a store has been loaded and its form built.
    if (!m_loaded || !m_dailyField)
        co_return;
    const QLineEdit *fields[] = {m_dailyField, m_weeklyField, m_maxField};
    std::optional<qint64> limits[3];
    bool refused = false;
    // The loop does not stop at the first bad field, so each wrong limit shows its message in one
    // go. With "10", "" and "5" only the second label appears and nothing is sent; a corrected
    // field has its label hidden again on the next attempt.
    for (int i = 0; i < 3; ++i) {
        limits[i] = coinStoreLimit(fields[i]->text());
        // value(i) gives a null pointer past the end of the list, so there must be one label for
        // each of the three fields.
        m_limitErrors.value(i)->setVisible(!limits[i]);
        refused = refused || !limits[i];
    }
    // A limit must be a whole number: a blank or a fraction is refused, never saved as 0.
    if (refused)
        co_return;
    json::OrderedObject body;
    body.insert(QStringLiteral("daily_reward_limit"), *limits[0]);
    body.insert(QStringLiteral("weekly_reward_limit"), *limits[1]);
    body.insert(QStringLiteral("max_active_promotions"), *limits[2]);
    body.insert(QStringLiteral("withdrawal_enabled"), m_withdrawalBox->isChecked());
    body.insert(QStringLiteral("flagged"), m_flagBox->isChecked());
    body.insert(QStringLiteral("flag_reason"), m_reasonField->text().trimmed());
    // Taken from the loaded id and not from the id box: the policy goes to the store whose form is
    // shown, even if another id has been typed since. The copy stays valid while the call is
    // pending.
    const QString store = *m_loaded;
    const auto repository = m_repository;
    try {
        co_await repository->setSellerPolicy(store, body);
    } catch (const std::exception &e) {
        AppMessage::error(this, errorMessage(e));
        co_return;
    }
    AppMessage::success(this, t("coin.admin.sellers.saved"));
    // Reads the id box afresh and rebuilds the form from the repository's answer, which replaces
    // the typed values.
    co_await load();
}

} // namespace zv

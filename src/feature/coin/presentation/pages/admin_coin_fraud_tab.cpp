/*
 * Draws the fraud tab of the coin console and lets an administrator settle open risk events.
 * render rebuilds the content from an AdminCoinState: the dashboard's figures, the riskiest users,
 * the band chips and a card for each event. Chips and user rows ask the AdminCoinCubit for a new
 * load, and the states it emits are what render draws from. The review button on an open card
 * starts resolve, which awaits the dialog's answer, hands it to the cubit and reports the outcome.
 */
#include "feature/coin/presentation/pages/admin_coin_fraud_tab.h"


#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/display_format.h"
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

namespace {

// What the administrator chose in the resolve dialog.
struct AdminCoinResolution {
    // Either "cleared" or "confirmed_fraud", as the dialog's two deciding buttons set it.
    QString decision;
    // Empty when the note field held nothing but white space.
    std::optional<QString> note;
    // Can be true only together with "confirmed_fraud".
    bool reverse = false;
};

// Clears an open risk event or confirms it as fraud, optionally reversing its coins.
class AdminCoinResolveDialog final : public QDialog {
public:
    // The dialog deletes itself once closed, so its result has to be read while it still exists;
    // resolve does that in the function it gives to openForAnswer.
    AdminCoinResolveDialog(const CoinRiskEvent &event, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("coinResolveDialog"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(t("coin.admin.fraud.resolve_title"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto *heading = plainLabel(t("coin.admin.fraud.resolve_title"), this);
        heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
        column->addWidget(heading);
        auto *body = plainLabel(t("coin.admin.fraud.resolve_body", {{"score", fmt::count(event.score)},
                                                                     {"coins", fmt::coins(event.amount)}}),
                                this);
        body->setWordWrap(true);
        body->setStyleSheet(QStringLiteral("font-size: 13px;"));
        column->addWidget(body);
        m_reverse = new QCheckBox(t("coin.admin.fraud.reverse_coins"), this);
        m_reverse->setObjectName(QStringLiteral("coinResolveReverse"));
        column->addWidget(m_reverse);
        auto *hint = plainLabel(t("coin.admin.fraud.reverse_hint"), this);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
        column->addWidget(hint);
        column->addWidget(plainLabel(t("coin.admin.fraud.note"), this));
        m_note = new QPlainTextEdit(this);
        m_note->setObjectName(QStringLiteral("coinResolveNote"));
        // Room for two lines of text plus 16 pixels: a line spacing of 17 gives a height of 50.
        m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 16);
        column->addWidget(m_note);
        auto *row = new QHBoxLayout;
        row->addStretch();
        // Adds each button to the row in the order of the calls. Buttons in a QDialog are
        // auto-default unless told otherwise, and Enter could then press one; switching that off
        // makes a decision need a deliberate press.
        auto button = [this, row](const QString &text, const char *name) {
            auto *b = new QPushButton(text, this);
            b->setObjectName(QLatin1String(name));
            b->setAutoDefault(false);
            row->addWidget(b);
            return b;
        };
        auto *cancel = button(t("common.cancel"), "coinResolveCancel");
        cancel->setFlat(true);
        auto *clear = button(t("coin.admin.fraud.clear"), "coinResolveClear");
        auto *confirm = button(t("coin.admin.fraud.confirm_fraud"), "coinResolveConfirm");
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: #D64545; color: white; border-radius: 10px; padding: 6px 14px; }"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Clearing ignores the check box: even when it is ticked, no reversal is asked for.
        connect(clear, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("cleared"), false); });
        // The check box is read at the click, so its last setting counts.
        connect(confirm, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("confirmed_fraud"), m_reverse->isChecked()); });
        column->addLayout(row);
    }
    // Stays empty unless a decision button was pressed, so cancelling and closing the window look
    // the same to the caller.
    const std::optional<AdminCoinResolution> &result() const { return m_result; }

private:
    // The result is stored before accept, because accept finishes the dialog and whoever waits for
    // that reads the result. A note of blanks is trimmed to nothing and passed on as no note.
    void finishWith(const QString &decision, bool reverse)
    {
        const QString note = m_note->toPlainText().trimmed();
        m_result = AdminCoinResolution{decision, note.isEmpty() ? std::nullopt : std::optional<QString>(note), reverse};
        accept();
    }
    QCheckBox *m_reverse;
    QPlainTextEdit *m_note;
    std::optional<AdminCoinResolution> m_result;
};

} // namespace

// Builds new widgets on each call instead of updating the old ones, so no widget pointer from an
// earlier call may be relied on. Colours are read from the current theme each time, which lets a
// new render pick up a changed theme.
void AdminCoinFraudTab::render(const AdminCoinState &state, int windowWidth)
{
    const ColorScheme &s = AppTheme::current().scheme();
    // Taken before the content is replaced, since the scroll bar's position belongs to the old
    // content; it is set again at the end.
    const int at = m_scroll->verticalScrollBar()->value();
    // The spinner takes the whole tab only while there is no dashboard to show. On later loads the
    // figures stay and a smaller spinner stands in for the events.
    if (state.fraudLoading && !state.dashboard) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        auto *spinner = new ArcSpinner(32, 3, 270, 1000, box);
        spinner->setObjectName(QStringLiteral("coinFraudLoading"));
        spinner->setColor(s.primary);
        column->addStretch();
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch();
        replaceScrollContent(m_scroll, box);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Without a dashboard, as after a failed first load, the summary is left out, but the chips
    // below are still built, so pressing one loads again.
    if (const std::optional<CoinFraudDashboard> &d = state.dashboard) {
        column->addWidget(adminCoinSection(t("coin.admin.fraud.summary_24h")));
        const CoinLayoutClass layout = CoinResponsive::layoutClass(windowWidth);
        // The five figures fill one row on a desktop; with three columns they take two rows (3 and
        // 2), and with two columns three rows (2, 2 and 1).
        const int columns = layout == CoinLayoutClass::desktop ? 5 : layout == CoinLayoutClass::tablet ? 3 : 2;
        auto *grid = new CoinCellGrid(columns, [](double) { return 1.5; }, 10);
        grid->setObjectName(QStringLiteral("coinFraudSummary"));
        const QColor amber(0xFFE69900), red(0xFFD64545), green(0xFF2E9E5B);
        grid->addCell(adminCoinMetric(t("coin.admin.fraud.band_review"), coinGrouped(d->bandReview), QStringLiteral("warning"), amber));
        grid->addCell(adminCoinMetric(t("coin.admin.fraud.band_block"), coinGrouped(d->bandBlock), QStringLiteral("cancel"), red));
        grid->addCell(adminCoinMetric(t("coin.admin.fraud.open_queue"), coinGrouped(d->openReviewQueue), QStringLiteral("inbox"), amber));
        grid->addCell(adminCoinMetric(t("coin.admin.fraud.blocks_24h"), coinGrouped(d->blocks24h), QStringLiteral("error_outline"), red));
        grid->addCell(adminCoinMetric(t("coin.admin.fraud.band_normal"), coinGrouped(d->bandNormal), QStringLiteral("check_circle"), green));
        column->addWidget(grid);
        // With no risky users, the heading is left out along with the table.
        if (!d->topRiskyUsers.isEmpty()) {
            column->addWidget(adminCoinSection(t("coin.admin.fraud.top_risky")));
            auto *table = new QFrame;
            table->setObjectName(QStringLiteral("coinTopRisky"));
            // The selector names this one frame; a bare rule would pass the background and border
            // on to the widgets inside it.
            table->setStyleSheet(QStringLiteral("#coinTopRisky { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                     .arg(s.surface.name(), s.outlineVariant.name()));
            auto *rows = new QVBoxLayout(table);
            rows->setContentsMargins(8, 4, 8, 4);
            rows->setSpacing(0);
            for (int i = 0; i < d->topRiskyUsers.size(); ++i) {
                const TopRiskyUser &u = d->topRiskyUsers[i];
                auto *row = new QPushButton(table);
                row->setObjectName(QStringLiteral("coinTopRiskyRow"));
                row->setFlat(true);
                row->setCursor(Qt::PointingHandCursor);
                // A push button takes its size hint from its own text and icon, not from a layout
                // placed in it, so without a minimum height the two lines of text could be
                // squeezed.
                row->setMinimumHeight(52);
                auto *rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(4, 4, 4, 4);
                rowLayout->addWidget(adminCoinScoreBadge(u.maxScore));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(0);
                auto *id = plainLabel(u.userId, row);
                id->setStyleSheet(QStringLiteral("font-size: 12.5px;"));
                texts->addWidget(id);
                auto *count = plainLabel(tPlural(QStringLiteral("coin.admin.fraud.events_count"), u.events), row);
                count->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(coinMuted()));
                texts->addWidget(count);
                rowLayout->addLayout(texts, 1);
                auto *chevron = plainLabel(row);
                chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), s.onSurfaceVariant, 16));
                rowLayout->addWidget(chevron);
                AdminCoinCubit *holder = m_cubit;
                // Called without a band, so a click on a row resets the filter to all bands and
                // reloads. The job is not awaited: loadFraud records its failures in the state, so
                // there is nothing to catch here.
                connect(row, &QPushButton::clicked, this, [holder] { (void)holder->loadFraud(); });
                rows->addWidget(row);
            }
            column->addWidget(table);
        }
    }
    column->addWidget(adminCoinSection(t("coin.admin.fraud.review_queue")));
    auto *chips = new CoinFlowRow(content, 8);
    chips->setObjectName(QStringLiteral("coinBandChips"));
    // "All" is an empty optional and not a band name, which is the form both the state's filter
    // and loadFraud use. The other names are sent as they stand and must match the bands the
    // service knows.
    const std::pair<std::optional<QString>, const char *> bands[] = {{std::nullopt, "coin.admin.fraud.filter_all"},
                                                                     {QStringLiteral("review"), "coin.admin.fraud.band_review"},
                                                                     {QStringLiteral("block"), "coin.admin.fraud.band_block"},
                                                                     {QStringLiteral("normal"), "coin.admin.fraud.band_normal"}};
    for (const auto &[band, key] : bands) {
        // Two empty optionals compare equal, so the "all" chip is the selected one when no filter
        // is set; an empty optional never equals a named band.
        const bool selected = band == state.riskBandFilter;
        const QColor colour = band ? coinBandColour(*band) : s.primary;
        auto *chip = new QPushButton(t(key));
        chip->setObjectName(QStringLiteral("coinBandChip"));
        chip->setProperty("band", band.value_or(QString()));
        chip->setProperty("selected", selected);
        chip->setCursor(Qt::PointingHandCursor);
        // The chained arg calls fill the lowest marker left, so red, green and blue must come
        // first and the colour's name last, where it fills both uses of %4. The alpha of 46 out of
        // 255 gives a tint of about 18 percent.
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,46); color: %4; font-weight: 700;"
                                                      " border: 1px solid %4; border-radius: 14px; padding: 4px 12px; }")
                                           .arg(colour.red())
                                           .arg(colour.green())
                                           .arg(colour.blue())
                                           .arg(colour.name())
                                     // Only the selected chip is filled: the others lie on the page's own colour.
                                     : QStringLiteral("QPushButton { background: transparent; color: %2; font-weight: 500;"
                                                      " border: 1px solid %1; border-radius: 14px; padding: 4px 12px; }")
                                           .arg(s.outlineVariant.name(), s.onSurface.name()));
        AdminCoinCubit *holder = m_cubit;
        // `band` refers into an array that ends with this function, while the click comes later,
        // so the handler needs a copy of its own.
        const std::optional<QString> chosen = band;
        connect(chip, &QPushButton::clicked, this, [holder, chosen] { (void)holder->loadFraud(chosen); });
        chips->add(chip);
    }
    column->addWidget(chips);
    // While a load runs the state still holds the previous events; showing the spinner in their
    // place keeps cards of the old band from appearing under the newly selected chip.
    if (state.fraudLoading) {
        auto *spinner = new ArcSpinner(24, 3, 270, 1000);
        spinner->setObjectName(QStringLiteral("coinFraudEventsLoading"));
        spinner->setColor(s.primary);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (state.riskEvents.isEmpty()) {
        auto *none = plainLabel(t("coin.admin.fraud.no_events"));
        none->setObjectName(QStringLiteral("coinFraudNoEvents"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(coinMuted()));
        column->addWidget(none);
    } else {
        for (const CoinRiskEvent &event : state.riskEvents)
            column->addWidget(eventCard(event));
    }
    replaceScrollContent(m_scroll, coinTabBody(content, windowWidth, CoinResponsive::listPadding(windowWidth)));
    // The scroll bar limits the value to its range, so a position beyond the end of shorter
    // content becomes the last one possible.
    m_scroll->verticalScrollBar()->setValue(at);
}

// Builds the card for one event: score, action, band, amount and status, then its signals and
// device line, and a review button if it is still open. The card is made without a parent; the
// caller's layout takes it over.
QWidget *AdminCoinFraudTab::eventCard(const CoinRiskEvent &event)
{
    const ColorScheme &s = AppTheme::current().scheme();
    const QColor bandColour = coinBandColour(event.band);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coinRiskCard"));
    card->setProperty("eventId", event.id);
    // The border uses the band's colour with an alpha of 102 out of 255, which is 40 percent. The
    // selector keeps the border off the labels inside the card.
    card->setStyleSheet(QStringLiteral("#coinRiskCard { background: %1; border: 1px solid rgba(%2,%3,%4,102); border-radius: 16px; }")
                            .arg(s.surface.name())
                            .arg(bandColour.red())
                            .arg(bandColour.green())
                            .arg(bandColour.blue()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(adminCoinScoreBadge(event.score));
    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *action = plainLabel(event.action.toUpper(), card);
    action->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 800;"));
    titleRow->addWidget(action);
    // The band the service sent, which may differ from the score's own.
    const QString bandKey = QStringLiteral("coin.admin.fraud.band_") + event.band;
    titleRow->addWidget(adminCoinPill(t(bandKey), bandColour, 0.15, 11, "coinBandLabel"));
    if (event.reversed)
        titleRow->addWidget(adminCoinPill(t("coin.admin.fraud.reversed"), QColor(0xFF9C27B0), 0.12, 10, "coinReversedChip"));
    titleRow->addStretch();
    middle->addLayout(titleRow);
    auto *amount = new CoinLabel(t("coin.admin.fraud.amount", {{"coins", fmt::coins(event.amount)}}), 14, card);
    QFont small = amount->font();
    small.setPixelSize(12);
    amount->setFont(small);
    middle->addWidget(amount);
    top->addLayout(middle, 1);
    // Aligned to the top so that the chip keeps its own height and isn't stretched to that of the
    // text column.
    top->addWidget(adminCoinStatusChip(event.status), 0, Qt::AlignTop);
    column->addLayout(top);
    // An event without signals gets no row at all, which avoids an empty strip with the column's
    // spacing around it.
    if (!event.signals.isEmpty()) {
        auto *signalRow = new CoinFlowRow(card, 6);
        for (const CoinRiskSignal &signal : event.signals) {
            // The weight is shown without decimals after a plus sign, so a weight of 30 reads
            // "+30" behind the signal's code.
            auto *chip = plainLabel(fmt::ltrRun(signal.code + QStringLiteral(" +") + fmt::number(double(signal.weight), 0)));
            chip->setObjectName(QStringLiteral("coinSignalChip"));
            chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 6px; font-size: 10.5px; font-weight: 600; color: %2;")
                                    .arg(s.surfaceContainerHighest.name(), coinMuted()));
            signalRow->add(chip);
        }
        column->addWidget(signalRow);
    }
    auto *device = plainLabel(coinDeviceLine(event.deviceId, event.ipAddress), card);
    device->setObjectName(QStringLiteral("coinRiskDevice"));
    device->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(coinMuted()));
    column->addWidget(device);
    // An event that is already settled shows its status but offers no button, so it can't be
    // resolved again from here.
    if (event.isOpen()) {
        auto *divider = new QFrame(card);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
        column->addWidget(divider);
        auto *review = new QPushButton(t("coin.admin.fraud.review"), card);
        review->setObjectName(QStringLiteral("coinRiskReview"));
        // The event is captured by value, because the reference points into a state's list that
        // may be replaced before the button is pressed.
        connect(review, &QPushButton::clicked, this, [this, event] { (void)resolve(event); });
        column->addWidget(review, 0, Qt::AlignRight);
    }
    return card;
}

// Takes the event by value so that the coroutine has its own copy: a render while the dialog is
// open can remove the card and, with it, the handler that held the captured one.
Job<> AdminCoinFraudTab::resolve(CoinRiskEvent event)
{
    auto *dialog = new AdminCoinResolveDialog(event, m_page);
    const std::optional<AdminCoinResolution> chosen =
        co_await openForAnswer(dialog, [](AdminCoinResolveDialog &d, int) { return d.result(); });
    if (!chosen)
        co_return;
    try {
        // The cubit reloads the fraud data before this returns, so the success message comes after
        // the reload. Should that reload fail, the message still appears, as the decision itself
        // was stored, and the failure shows up in the state's error.
        co_await m_cubit->resolveRiskEvent(event.id, chosen->decision, chosen->note, chosen->reverse);
        AppMessage::success(this, t("coin.admin.fraud.resolved"));
    } catch (const std::exception &e) {
        AppMessage::error(this, errorMessage(e));
    }
}

} // namespace zv

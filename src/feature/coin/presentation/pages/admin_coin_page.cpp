#include "feature/coin/presentation/pages/admin_coin_page.h"

#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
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
#include <QLocale>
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

QString adminCoinMuted()
{
    return AppTheme::current().scheme().onSurfaceVariant.name();
}

QWidget *adminCoinTabBody(QWidget *content, int windowWidth, const QMargins &margins)
{
    auto *outer = new QWidget;
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    auto *centre = new QWidget(outer);
    if (const std::optional<int> limit = CoinResponsive::maxContentWidth(windowWidth))
        centre->setMaximumWidth(*limit);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(margins);
    content->setParent(centre);
    column->addWidget(content);
    column->addStretch();
    row->addWidget(centre, 1, Qt::AlignTop);
    return outer;
}

QScrollArea *adminCoinScroll(const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new QWidget);
    return scroll;
}

// A pull's refresh, then the header's outcome, told only while the page is there.
Job<> adminCoinRefresh(QPointer<QWidget> /*page*/, std::shared_ptr<EasyRefreshController> controller,
                       std::function<Job<>()> refresh)
{
    co_await refresh();
    controller->refreshCompleted();
}

QLineEdit *adminCoinField(const char *name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMinimumHeight(40);
    return field;
}

QWidget *adminCoinLabelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = plainLabel(label, box);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(adminCoinMuted()));
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

// Two widgets side by side, or one above the other on a phone.
QBoxLayout *adminCoinPair(bool stacked, QWidget *a, QWidget *b)
{
    auto *pair = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    pair->setSpacing(12);
    pair->addWidget(a, 1, Qt::AlignTop);
    pair->addWidget(b, 1, Qt::AlignTop);
    return pair;
}

QLabel *adminCoinSection(const QString &text)
{
    auto *label = plainLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 800;"));
    return label;
}

QWidget *adminCoinMetric(const QString &label, const QString &value, const QString &icon, const QColor &colour)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("coinMetric"));
    QColor fill = s.surfaceContainerHighest;
    fill.setAlphaF(0.4f);
    tile->setStyleSheet(QStringLiteral("#coinMetric { background: rgba(%1,%2,%3,%4); border-radius: 14px; }")
                            .arg(fill.red()).arg(fill.green()).arg(fill.blue()).arg(fill.alpha()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(2);
    column->addStretch();
    auto *glyph = plainLabel(tile);
    glyph->setPixmap(SvgIcon::pixmap(icon, colour, 20));
    column->addWidget(glyph);
    auto *figure = plainLabel(value, tile);
    figure->setObjectName(QStringLiteral("coinMetricValue"));
    figure->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    column->addWidget(figure);
    auto *caption = plainLabel(label, tile);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(adminCoinMuted()));
    column->addWidget(caption);
    column->addStretch();
    return tile;
}

// A thin bar filled to a share, over a track of its colour at 15 %.
class AdminCoinBar final : public QWidget {
public:
    AdminCoinBar(double fraction, QColor colour, QWidget *parent) : QWidget(parent), m_fraction(fraction), m_colour(colour)
    {
        setFixedHeight(8);
        setObjectName(QStringLiteral("coinFlowBar"));
        setProperty("fraction", fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = m_colour;
        track.setAlphaF(0.15f);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 4, 4);
        if (m_fraction > 0) {
            p.setBrush(m_colour);
            p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 4, 4);
        }
    }

private:
    double m_fraction;
    QColor m_colour;
};


QLabel *adminCoinPill(const QString &text, const QColor &colour, double alpha, int size, const char *name)
{
    auto *pill = plainLabel(text);
    pill->setObjectName(QLatin1String(name));
    pill->setProperty("colour", colour.name(QColor::HexArgb));
    pill->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); color: %5; border-radius: 8px; padding: 1px 8px;"
                                       " font-size: %6px; font-weight: 700;")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(int(alpha * 255))
                            .arg(colour.name())
                            .arg(size));
    return pill;
}

QLabel *adminCoinStatusChip(const QString &status)
{
    const QColor colour = coinCashoutStatusColour(status);
    QLabel *chip = adminCoinPill(t(coinCashoutStatusKey(status)), colour, 0.15, 12, "coinStatusChip");
    chip->setStyleSheet(chip->styleSheet().replace(QStringLiteral("font-weight: 700"), QStringLiteral("font-weight: 600")));
    return chip;
}

// The score in a ring of its band's colour.
QLabel *adminCoinScoreBadge(qint64 score)
{
    const QString band = coinScoreBand(score);
    const QColor colour = coinBandColour(band);
    auto *badge = plainLabel(QString::number(score));
    badge->setObjectName(QStringLiteral("coinScoreBadge"));
    badge->setProperty("band", band);
    badge->setFixedSize(38, 38);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,38); border: 1.5px solid rgba(%1,%2,%3,128); border-radius: 19px;"
                                        " color: %4; font-size: 13px; font-weight: 800;")
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(colour.name()));
    return badge;
}

// What the administrator chose in the resolve dialog.
struct AdminCoinResolution {
    QString decision;
    std::optional<QString> note;
    bool reverse = false;
};

// Clears an open risk event or confirms it as fraud, optionally reversing its coins.
class AdminCoinResolveDialog final : public QDialog {
public:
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
        auto *body = plainLabel(t("coin.admin.fraud.resolve_body", {{"score", QString::number(event.score)},
                                                                     {"coins", QString::number(event.amount)}}),
                                this);
        body->setWordWrap(true);
        body->setStyleSheet(QStringLiteral("font-size: 13px;"));
        column->addWidget(body);
        m_reverse = new QCheckBox(t("coin.admin.fraud.reverse_coins"), this);
        m_reverse->setObjectName(QStringLiteral("coinResolveReverse"));
        column->addWidget(m_reverse);
        auto *hint = plainLabel(t("coin.admin.fraud.reverse_hint"), this);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(adminCoinMuted()));
        column->addWidget(hint);
        column->addWidget(plainLabel(t("coin.admin.fraud.note"), this));
        m_note = new QPlainTextEdit(this);
        m_note->setObjectName(QStringLiteral("coinResolveNote"));
        m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 16);
        column->addWidget(m_note);
        auto *row = new QHBoxLayout;
        row->addStretch();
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
        connect(clear, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("cleared"), false); });
        connect(confirm, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("confirmed_fraud"), m_reverse->isChecked()); });
        column->addLayout(row);
    }
    const std::optional<AdminCoinResolution> &result() const { return m_result; }

private:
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

// The risk summary, the riskiest users and the review queue, over the console's state.
class AdminCoinFraudTab final : public QWidget {
public:
    AdminCoinFraudTab(AdminCoinCubit *cubit, QWidget *page) : m_cubit(cubit), m_page(page)
    {
        setObjectName(QStringLiteral("coinFraudTab"));
        m_scroll = adminCoinScroll("coinFraudScroll");
        m_controller = std::make_shared<EasyRefreshController>();
        auto *refresher = new EasyRefresher(m_controller, m_scroll, this);
        refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
        QPointer<QWidget> self(this);
        AdminCoinCubit *holder = cubit;
        const auto controller = m_controller;
        refresher->setOnRefresh([self, controller, holder] {
            const std::optional<QString> band = holder->state().riskBandFilter;
            (void)adminCoinRefresh(self, controller, [holder, band] { return holder->loadFraud(band); });
        });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(refresher);
    }
    void render(const AdminCoinState &state, int windowWidth);

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (m_started)
            return;
        m_started = true;
        // The first load waits for the first frame of the tab.
        QPointer<AdminCoinFraudTab> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_cubit->state().dashboard)
                (void)self->m_cubit->loadFraud();
        });
    }

private:
    QWidget *eventCard(const CoinRiskEvent &event);
    Job<> resolve(CoinRiskEvent event);

    AdminCoinCubit *m_cubit;
    QWidget *m_page;
    QScrollArea *m_scroll;
    std::shared_ptr<EasyRefreshController> m_controller;
    bool m_started = false;
};

void AdminCoinFraudTab::render(const AdminCoinState &state, int windowWidth)
{
    const ColorScheme &s = AppTheme::current().scheme();
    const int at = m_scroll->verticalScrollBar()->value();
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
    if (const std::optional<CoinFraudDashboard> &d = state.dashboard) {
        column->addWidget(adminCoinSection(t("coin.admin.fraud.summary_24h")));
        const CoinLayoutClass layout = CoinResponsive::layoutClass(windowWidth);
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
        if (!d->topRiskyUsers.isEmpty()) {
            column->addWidget(adminCoinSection(t("coin.admin.fraud.top_risky")));
            auto *table = new QFrame;
            table->setObjectName(QStringLiteral("coinTopRisky"));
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
                count->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(adminCoinMuted()));
                texts->addWidget(count);
                rowLayout->addLayout(texts, 1);
                auto *chevron = plainLabel(row);
                chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), s.onSurfaceVariant, 16));
                rowLayout->addWidget(chevron);
                AdminCoinCubit *holder = m_cubit;
                connect(row, &QPushButton::clicked, this, [holder] { (void)holder->loadFraud(); });
                rows->addWidget(row);
            }
            column->addWidget(table);
        }
    }
    column->addWidget(adminCoinSection(t("coin.admin.fraud.review_queue")));
    auto *chips = new CoinFlowRow(content, 8);
    chips->setObjectName(QStringLiteral("coinBandChips"));
    const std::pair<std::optional<QString>, const char *> bands[] = {{std::nullopt, "coin.admin.fraud.filter_all"},
                                                                     {QStringLiteral("review"), "coin.admin.fraud.band_review"},
                                                                     {QStringLiteral("block"), "coin.admin.fraud.band_block"},
                                                                     {QStringLiteral("normal"), "coin.admin.fraud.band_normal"}};
    for (const auto &[band, key] : bands) {
        const bool selected = band == state.riskBandFilter;
        const QColor colour = band ? coinBandColour(*band) : s.primary;
        auto *chip = new QPushButton(t(key));
        chip->setObjectName(QStringLiteral("coinBandChip"));
        chip->setProperty("band", band.value_or(QString()));
        chip->setProperty("selected", selected);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,46); color: %4; font-weight: 700;"
                                                      " border: 1px solid %4; border-radius: 14px; padding: 4px 12px; }")
                                           .arg(colour.red())
                                           .arg(colour.green())
                                           .arg(colour.blue())
                                           .arg(colour.name())
                                     : QStringLiteral("QPushButton { font-weight: 500; border: 1px solid %1; border-radius: 14px;"
                                                      " padding: 4px 12px; }")
                                           .arg(s.outlineVariant.name()));
        AdminCoinCubit *holder = m_cubit;
        const std::optional<QString> chosen = band;
        connect(chip, &QPushButton::clicked, this, [holder, chosen] { (void)holder->loadFraud(chosen); });
        chips->add(chip);
    }
    column->addWidget(chips);
    if (state.fraudLoading) {
        auto *spinner = new ArcSpinner(24, 3, 270, 1000);
        spinner->setObjectName(QStringLiteral("coinFraudEventsLoading"));
        spinner->setColor(s.primary);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (state.riskEvents.isEmpty()) {
        auto *none = plainLabel(t("coin.admin.fraud.no_events"));
        none->setObjectName(QStringLiteral("coinFraudNoEvents"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(adminCoinMuted()));
        column->addWidget(none);
    } else {
        for (const CoinRiskEvent &event : state.riskEvents)
            column->addWidget(eventCard(event));
    }
    replaceScrollContent(m_scroll, adminCoinTabBody(content, windowWidth, CoinResponsive::listPadding(windowWidth)));
    m_scroll->verticalScrollBar()->setValue(at);
}

QWidget *AdminCoinFraudTab::eventCard(const CoinRiskEvent &event)
{
    const ColorScheme &s = AppTheme::current().scheme();
    const QColor bandColour = coinBandColour(event.band);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coinRiskCard"));
    card->setProperty("eventId", event.id);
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
    auto *amount = new CoinLabel(t("coin.admin.fraud.amount", {{"coins", QString::number(event.amount)}}), 14, card);
    QFont small = amount->font();
    small.setPixelSize(12);
    amount->setFont(small);
    middle->addWidget(amount);
    top->addLayout(middle, 1);
    top->addWidget(adminCoinStatusChip(event.status), 0, Qt::AlignTop);
    column->addLayout(top);
    if (!event.signals.isEmpty()) {
        auto *signalRow = new CoinFlowRow(card, 6);
        for (const CoinRiskSignal &signal : event.signals) {
            auto *chip = plainLabel(signal.code + QStringLiteral(" +") + QString::number(signal.weight));
            chip->setObjectName(QStringLiteral("coinSignalChip"));
            chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 6px; font-size: 10.5px; font-weight: 600; color: %2;")
                                    .arg(s.surfaceContainerHighest.name(), adminCoinMuted()));
            signalRow->add(chip);
        }
        column->addWidget(signalRow);
    }
    auto *device = plainLabel(coinDeviceLine(event.deviceId, event.ipAddress), card);
    device->setObjectName(QStringLiteral("coinRiskDevice"));
    device->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(adminCoinMuted()));
    column->addWidget(device);
    if (event.isOpen()) {
        auto *divider = new QFrame(card);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
        column->addWidget(divider);
        auto *review = new QPushButton(t("coin.admin.fraud.review"), card);
        review->setObjectName(QStringLiteral("coinRiskReview"));
        connect(review, &QPushButton::clicked, this, [this, event] { (void)resolve(event); });
        column->addWidget(review, 0, Qt::AlignRight);
    }
    return card;
}

Job<> AdminCoinFraudTab::resolve(CoinRiskEvent event)
{
    auto *dialog = new AdminCoinResolveDialog(event, m_page);
    const std::optional<AdminCoinResolution> chosen =
        co_await openForAnswer(dialog, [](AdminCoinResolveDialog &d, int) { return d.result(); });
    if (!chosen)
        co_return;
    try {
        co_await m_cubit->resolveRiskEvent(event.id, chosen->decision, chosen->note, chosen->reverse);
        AppMessage::success(this, t("coin.admin.fraud.resolved"));
    } catch (const std::exception &e) {
        AppMessage::error(this, errorMessage(e));
    }
}

// One store's coin policy and activity, loaded by the store's id; the tab keeps its own
// state and talks to the repository itself.
class AdminCoinSellersTab final : public QWidget {
public:
    AdminCoinSellersTab(std::shared_ptr<CoinRepository> repository, int windowWidth)
        : m_repository(std::move(repository))
    {
        setObjectName(QStringLiteral("coinSellersTab"));
        m_scroll = adminCoinScroll("coinSellersScroll");
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
        auto *content = new QWidget;
        m_column = new QVBoxLayout(content);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        m_storeId = adminCoinField("coinSellerStoreId", content);
        m_storeId->setPlaceholderText(t("coin.admin.sellers.store_id"));
        m_storeId->addAction(SvgIcon::icon(QStringLiteral("home_store"), AppTheme::current().scheme().onSurfaceVariant, 18),
                             QLineEdit::LeadingPosition);
        row->addWidget(m_storeId, 1);
        m_loadButton = new QPushButton(t("coin.admin.sellers.load"), content);
        m_loadButton->setObjectName(QStringLiteral("coinSellerLoad"));
        m_loadButton->setProperty("variant", QStringLiteral("filled"));
        m_loadButton->setMinimumHeight(40);
        row->addWidget(m_loadButton);
        m_column->addLayout(row);
        connect(m_loadButton, &QPushButton::clicked, this, [this] { (void)load(); });
        connect(m_storeId, &QLineEdit::returnPressed, this, [this] { (void)load(); });
        m_body = new QWidget(content);
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_column->addWidget(m_body);
        m_scroll->setWidget(adminCoinTabBody(content, windowWidth, CoinResponsive::listPadding(windowWidth)));
        renderBody();
    }
    const std::optional<QString> &loadedStore() const { return m_loaded; }

private:
    Job<> load();
    Job<> save();
    void renderBody();

    std::shared_ptr<CoinRepository> m_repository;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QLineEdit *m_storeId;
    QPushButton *m_loadButton;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_shown = nullptr;
    bool m_loading = false;
    std::optional<QString> m_loaded;
    std::optional<CoinSellerActivity> m_activity;
    QString m_daily, m_weekly, m_maxPromos, m_reason;
    bool m_withdrawal = true;
    bool m_flagged = false;
    QLineEdit *m_dailyField = nullptr;
    QLineEdit *m_weeklyField = nullptr;
    QLineEdit *m_maxField = nullptr;
    QLineEdit *m_reasonField = nullptr;
    QCheckBox *m_withdrawalBox = nullptr;
    QCheckBox *m_flagBox = nullptr;
    QList<QLabel *> m_limitErrors;
};

Job<> AdminCoinSellersTab::load()
{
    const QString id = m_storeId->text().trimmed();
    if (id.size() != 24) {
        AppMessage::error(this, t("coin.admin.sellers.invalid_id"));
        co_return;
    }
    m_loading = true;
    m_loadButton->setEnabled(false);
    m_loadButton->setText(QStringLiteral("…"));
    const auto repository = m_repository;
    auto policyTask = repository->getSellerPolicy(id);
    auto activityTask = repository->getSellerActivity(id);
    std::optional<CoinSellerPolicyView> policy;
    std::optional<CoinSellerActivity> activity;
    std::optional<QString> failure;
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

void AdminCoinSellersTab::renderBody()
{
    retireWidget(m_shown);
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = new QWidget(m_body);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_limitErrors.clear();
    if (!m_loaded || !m_activity) {
        auto *empty = plainLabel(t("coin.admin.sellers.empty"), box);
        empty->setObjectName(QStringLiteral("coinSellersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setStyleSheet(QStringLiteral("color: %1; padding: 40px;").arg(adminCoinMuted()));
        column->addWidget(empty);
    } else {
        const CoinSellerActivity &a = *m_activity;
        auto *panel = new QFrame(box);
        panel->setObjectName(QStringLiteral("coinSellerActivity"));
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
            caption->setStyleSheet(QStringLiteral("font-size: 11.5px; color: %1;").arg(adminCoinMuted()));
            l->addWidget(caption);
            if (!below.isEmpty()) {
                auto *line = plainLabel(below, tile);
                line->setStyleSheet(QStringLiteral("font-size: 10.5px; color: %1;").arg(adminCoinMuted()));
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
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(adminCoinMuted()));
        column->addWidget(hint);
        m_reasonField = adminCoinField("coinSellerReason", box);
        m_reasonField->setText(m_reason);
        m_reasonField->setPlaceholderText(t("coin.admin.sellers.flag_reason"));
        m_reasonField->setVisible(m_flagged);
        column->addWidget(m_reasonField);
        connect(m_flagBox, &QCheckBox::toggled, m_reasonField, &QWidget::setVisible);
        auto *saveButton = new QPushButton(SvgIcon::icon(QStringLiteral("save"), s.onPrimary, 18), t("coin.admin.sellers.save"), box);
        saveButton->setObjectName(QStringLiteral("coinSellerSave"));
        saveButton->setProperty("variant", QStringLiteral("filled"));
        saveButton->setMinimumHeight(44);
        connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
        column->addWidget(saveButton);
    }
    m_shown = box;
    m_bodyLayout->addWidget(box);
}

Job<> AdminCoinSellersTab::save()
{
    if (!m_loaded || !m_dailyField)
        co_return;
    const QLineEdit *fields[] = {m_dailyField, m_weeklyField, m_maxField};
    std::optional<qint64> limits[3];
    bool refused = false;
    for (int i = 0; i < 3; ++i) {
        limits[i] = coinStoreLimit(fields[i]->text());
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
    const QString store = *m_loaded;
    const auto repository = m_repository;
    try {
        co_await repository->setSellerPolicy(store, body);
    } catch (const std::exception &e) {
        AppMessage::error(this, errorMessage(e));
        co_return;
    }
    AppMessage::success(this, t("coin.admin.sellers.saved"));
    co_await load();
}

} // namespace

struct AdminCoinPage::Parts {
    AdminCoinPage *page = nullptr;
    AdminCoinCubit *cubit = nullptr;
    CoinLayoutClass layoutClass = CoinLayoutClass::desktop;

    QTabBar *tabs = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *spinner = nullptr;
    QWidget *retryView = nullptr;
    QLabel *retryText = nullptr;
    QStackedWidget *tabPages = nullptr;
    QScrollArea *economyScroll = nullptr;
    QScrollArea *cashoutScroll = nullptr;
    std::shared_ptr<EasyRefreshController> cashoutController;
    EasyRefresher *cashoutRefresher = nullptr;

    // The policy form: filled once per visit, never refilled by a later state.
    QWidget *configTab = nullptr;
    QList<CoinPolicyField> policyFields;
    QList<QLineEdit *> policyEdits;
    QList<NumberFieldCheck *> policyChecks;
    bool hydrated = false;

    QWidget *mintTab = nullptr;
    QLineEdit *mintUser = nullptr;
    QLineEdit *mintCoins = nullptr;
    QLineEdit *mintReason = nullptr;
    QPushButton *issueButton = nullptr;
    QPushButton *burnButton = nullptr;
    QStringList runningCashouts;
    AdminCoinFraudTab *fraudTab = nullptr;
    AdminCoinSellersTab *sellersTab = nullptr;

    QObject *lifetimeOwner() const { return page; }
    int windowWidth() const { return CoinResponsive::windowWidthOf(page); }
    bool phone() const { return layoutClass == CoinLayoutClass::phone; }
    EasyRefresher *refresherFor(QScrollArea *scroll, std::shared_ptr<EasyRefreshController> controller,
                                std::function<Job<>()> refresh);
    void render();
    void renderEconomy(const AdminCoinState &state);
    void renderCashouts(const AdminCoinState &state);
    QWidget *cashoutCard(const CoinCashout &cashout);
    void hydrateConfig(const AdminCoinState &state);
    void buildConfigForm();
    void buildMintForm();
    Job<> saveConfig();
    Job<> runMint(bool issue);
    Job<> process(CoinCashout cashout, QString action);
};

EasyRefresher *AdminCoinPage::Parts::refresherFor(QScrollArea *scroll, std::shared_ptr<EasyRefreshController> controller,
                                                  std::function<Job<>()> refresh)
{
    auto *refresher = new EasyRefresher(controller, scroll, tabPages);
    refresher->setObjectName(scroll->objectName() + QStringLiteral("Refresher"));
    refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    QPointer<QWidget> self(page);
    refresher->setOnRefresh([self, controller, refresh] { (void)adminCoinRefresh(self, controller, refresh); });
    return refresher;
}

AdminCoinPage::AdminCoinPage(std::shared_ptr<CoinRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("adminCoinPage"));
    m_d->page = this;
    m_d->cubit = new AdminCoinCubit(repository, this);
    const ColorScheme &s = AppTheme::current().scheme();

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("adminCoinBack"));
    back->setAutoRaise(true);
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), s.onSurface, 22));
    connect(back, &QToolButton::clicked, this, [this] { goBack(this); });
    bindEscapeToBack(back);
    barRow->addWidget(back);
    auto *title = plainLabel(t("coin.admin.title"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    barRow->addWidget(title, 1);

    m_d->tabs = new QTabBar(this);
    m_d->tabs->setObjectName(QStringLiteral("adminCoinTabs"));
    for (const char *key : {"coin.admin.tabs.economy", "coin.admin.tabs.fraud", "coin.admin.tabs.sellers", "coin.admin.tabs.cashouts",
                            "coin.admin.tabs.config", "coin.admin.tabs.mint_burn"})
        m_d->tabs->addTab(t(key));
    m_d->tabs->setUsesScrollButtons(true);
    m_d->tabs->setExpanding(false);
    m_d->tabs->setDrawBase(false);

    m_d->body = new QStackedWidget(this);
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    auto *spinner = new ArcSpinner(36, 3, 270, 1000, spinnerBox);
    spinner->setObjectName(QStringLiteral("adminCoinLoading"));
    spinner->setColor(s.primary);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    spinnerColumn->addStretch();
    m_d->spinner = spinnerBox;
    m_d->body->addWidget(spinnerBox);

    m_d->retryView = new QWidget;
    m_d->retryView->setObjectName(QStringLiteral("adminCoinRetry"));
    auto *retryColumn = new QVBoxLayout(m_d->retryView);
    retryColumn->addStretch();
    m_d->retryText = plainLabel(QString(), m_d->retryView);
    m_d->retryText->setObjectName(QStringLiteral("adminCoinRetryText"));
    m_d->retryText->setAlignment(Qt::AlignCenter);
    m_d->retryText->setWordWrap(true);
    retryColumn->addWidget(m_d->retryText);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), s.onPrimary, 18), t("common.retry"), m_d->retryView);
    retry->setObjectName(QStringLiteral("adminCoinRetryButton"));
    retry->setProperty("variant", QStringLiteral("filled"));
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->loadAll(); });
    retryColumn->addWidget(retry, 0, Qt::AlignHCenter);
    retryColumn->addStretch();
    m_d->body->addWidget(m_d->retryView);

    m_d->tabPages = new QStackedWidget;
    m_d->tabPages->setObjectName(QStringLiteral("adminCoinTabPages"));
    AdminCoinCubit *cubit = m_d->cubit;
    m_d->economyScroll = adminCoinScroll("adminCoinEconomy");
    m_d->tabPages->addWidget(m_d->refresherFor(m_d->economyScroll, std::make_shared<EasyRefreshController>(),
                                               [cubit] { return cubit->loadAll(); }));
    m_d->fraudTab = new AdminCoinFraudTab(cubit, this);
    m_d->tabPages->addWidget(m_d->fraudTab);
    m_d->sellersTab = new AdminCoinSellersTab(repository, m_d->windowWidth());
    m_d->tabPages->addWidget(m_d->sellersTab);
    m_d->cashoutScroll = adminCoinScroll("adminCoinCashouts");
    m_d->cashoutController = std::make_shared<EasyRefreshController>();
    m_d->cashoutRefresher = m_d->refresherFor(m_d->cashoutScroll, m_d->cashoutController, [cubit] { return cubit->refreshCashouts(); });
    m_d->tabPages->addWidget(m_d->cashoutRefresher);
    m_d->configTab = adminCoinScroll("adminCoinConfig");
    m_d->tabPages->addWidget(m_d->configTab);
    m_d->mintTab = adminCoinScroll("adminCoinMint");
    m_d->tabPages->addWidget(m_d->mintTab);
    m_d->body->addWidget(m_d->tabPages);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->tabs);
    layout->addWidget(m_d->body, 1);

    connect(m_d->tabs, &QTabBar::currentChanged, m_d->tabPages, &QStackedWidget::setCurrentIndex);
    connect(m_d->cubit, &StateHolder::stateChanged, this, [this] { m_d->render(); });
    m_d->layoutClass = CoinResponsive::layoutClass(m_d->windowWidth());
    m_d->buildMintForm();
    m_d->render();
    (void)m_d->cubit->loadAll();
}

AdminCoinPage::~AdminCoinPage()
{
    m_d->cubit->close();
}

AdminCoinCubit *AdminCoinPage::cubit() const
{
    return m_d->cubit;
}

void AdminCoinPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const CoinLayoutClass now = CoinResponsive::layoutClass(m_d->windowWidth());
    if (now != m_d->layoutClass) {
        m_d->layoutClass = now;
        m_d->render();
    }
}

void AdminCoinPage::Parts::render()
{
    const AdminCoinState &state = cubit->state();
    if (state.loading && !state.economy) {
        body->setCurrentWidget(spinner);
        return;
    }
    if (state.error && !state.economy) {
        retryText->setText(*state.error);
        body->setCurrentWidget(retryView);
        return;
    }
    renderEconomy(state);
    renderCashouts(state);
    fraudTab->render(state, windowWidth());
    hydrateConfig(state);
    body->setCurrentWidget(tabPages);
}

void AdminCoinPage::Parts::renderEconomy(const AdminCoinState &state)
{
    const CoinEconomyStats e = state.economy.value_or(CoinEconomyStats{});
    const int ww = windowWidth();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("coinEconomyCard"));
    card->setStyleSheet(QStringLiteral("#coinEconomyCard { border-radius: 20px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 #7B3FE4, stop:1 #3F51B5); } #coinEconomyCard QLabel { color: white; }"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(22, 18, 22, 18);
    auto *label = plainLabel(t("coin.admin.economy.circulation"), card);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,190);"));
    cardColumn->addWidget(label);
    auto *circulation = plainLabel(coinGrouped(e.inCirculation), card);
    circulation->setObjectName(QStringLiteral("coinEconomyCirculation"));
    circulation->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: 800;"));
    cardColumn->addWidget(circulation);
    auto *liability = plainLabel(t("coin.admin.economy.liability", {{"amount", money::amountLocale(QLocale()).toString(e.circulationUsdLiability, 'f', 2)}}), card);
    liability->setObjectName(QStringLiteral("coinEconomyLiability"));
    cardColumn->addWidget(liability);
    layout->addWidget(card);

    const ColorScheme &s = AppTheme::current().scheme();
    auto *grid = new CoinCellGrid(CoinResponsive::statGridColumns(ww), &coinMetricRatio, 12, column);
    grid->setObjectName(QStringLiteral("coinEconomyMetrics"));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.wallets"), coinGrouped(e.wallets), QStringLiteral("home_wallet"), s.primary));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.reserved"), coinGrouped(e.reserved), QStringLiteral("coin_clock"), s.primary));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.lifetime_earned"), coinGrouped(e.lifetimeEarned),
                                  QStringLiteral("coin_arrow_up"), QColor(0xFF2E9E5B)));
    grid->addCell(adminCoinMetric(t("coin.admin.economy.lifetime_spent"), coinGrouped(e.lifetimeSpent),
                                  QStringLiteral("coin_arrow_down"), QColor(0xFFD64545)));
    layout->addWidget(grid);

    layout->addWidget(adminCoinSection(t("coin.admin.economy.last_30_days")));
    const auto [creditedShare, debitedShare] = coinFlowFractions(e.credited30d, e.debited30d);
    auto flowLine = [&](const char *key, qint64 figure, double share, QColor colour, const char *name) {
        auto *box = new QWidget(column);
        box->setObjectName(QLatin1String(name));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(t(key), box));
        row->addStretch();
        auto *value = plainLabel(coinGrouped(figure), box);
        value->setObjectName(QStringLiteral("coinFlowValue"));
        value->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
        row->addWidget(value);
        boxColumn->addLayout(row);
        boxColumn->addWidget(new AdminCoinBar(share, colour, box));
        layout->addWidget(box);
    };
    flowLine("coin.admin.economy.credited", e.credited30d, creditedShare, QColor(0xFF2E9E5B), "coinFlowCredited");
    layout->addSpacing(-6);
    flowLine("coin.admin.economy.debited", e.debited30d, debitedShare, QColor(0xFFD64545), "coinFlowDebited");
    const int at = economyScroll->verticalScrollBar()->value();
    replaceScrollContent(economyScroll, adminCoinTabBody(column, ww, CoinResponsive::listPadding(ww)));
    economyScroll->verticalScrollBar()->setValue(at);
}

void AdminCoinPage::Parts::renderCashouts(const AdminCoinState &state)
{
    const int ww = windowWidth();
    QWidget *content = nullptr;
    if (state.cashouts.isEmpty()) {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 120, 0, 0);
        auto *empty = plainLabel(t("coin.admin.cashouts.empty"), content);
        empty->setObjectName(QStringLiteral("coinCashoutsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(adminCoinMuted()));
        column->addWidget(empty);
    } else {
        const int columns = CoinResponsive::listGridColumns(ww);
        if (columns == 1) {
            content = new QWidget;
            content->setObjectName(QStringLiteral("coinCashoutList"));
            auto *list = new QVBoxLayout(content);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(12);
            for (const CoinCashout &c : state.cashouts)
                list->addWidget(cashoutCard(c));
        } else {
            const double ratio = CoinResponsive::layoutClass(ww) == CoinLayoutClass::desktop ? 0.78 : 0.82;
            auto *grid = new CoinCellGrid(columns, [ratio](double) { return ratio; }, 12);
            grid->setObjectName(QStringLiteral("coinCashoutGrid"));
            for (const CoinCashout &c : state.cashouts)
                grid->addCell(cashoutCard(c));
            content = grid;
        }
    }
    const int at = cashoutScroll->verticalScrollBar()->value();
    replaceScrollContent(cashoutScroll, adminCoinTabBody(content, ww, CoinResponsive::listPadding(ww)));
    cashoutScroll->verticalScrollBar()->setValue(at);
}

QWidget *AdminCoinPage::Parts::cashoutCard(const CoinCashout &cashout)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coinCashoutCard"));
    card->setProperty("cashoutId", cashout.id);
    QColor border = s.outlineVariant;
    border.setAlphaF(0.4f);
    card->setStyleSheet(QStringLiteral("#coinCashoutCard { background: %1; border: 1px solid rgba(%2,%3,%4,%5); border-radius: 16px; }")
                            .arg(s.surface.name())
                            .arg(border.red())
                            .arg(border.green())
                            .arg(border.blue())
                            .arg(border.alpha()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    const bool bakong = cashout.method == u"bakong";
    auto *icon = plainLabel(card);
    icon->setObjectName(QStringLiteral("coinCashoutIcon"));
    icon->setProperty("icon", bakong ? QStringLiteral("qr") : QStringLiteral("bank"));
    icon->setPixmap(SvgIcon::pixmap(bakong ? QStringLiteral("scan") : QStringLiteral("business"), s.primary, 20));
    header->addWidget(icon);
    auto *method = plainLabel(cashout.method.toUpper(), card);
    method->setObjectName(QStringLiteral("coinCashoutMethod"));
    method->setStyleSheet(QStringLiteral("font-weight: 700;"));
    header->addWidget(method);
    header->addStretch();
    const QColor chipColour = coinCashoutStatusColour(cashout.status);
    auto *chip = plainLabel(t(coinCashoutStatusKey(cashout.status)), card);
    chip->setObjectName(QStringLiteral("coinStatusChip"));
    chip->setProperty("colour", chipColour.name(QColor::HexArgb));
    chip->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,38); color: %4; border-radius: 10px; padding: 2px 10px;"
                                       " font-size: 12px; font-weight: 600;")
                            .arg(chipColour.red())
                            .arg(chipColour.green())
                            .arg(chipColour.blue())
                            .arg(chipColour.name()));
    header->addWidget(chip);
    column->addLayout(header);
    auto *summary = new CoinLabel(t("coin.admin.cashouts.summary", {{"coins", QString::number(cashout.coins)},
                                                                    {"cash", QString::number(cashout.cashAmount, 'f', 2)},
                                                                    {"fee", QString::number(cashout.feeCoins)}}),
                                  18, card);
    summary->setObjectName(QStringLiteral("coinCashoutSummary"));
    QFont semibold = summary->font();
    semibold.setPixelSize(15);
    semibold.setWeight(QFont::DemiBold);
    summary->setFont(semibold);
    column->addWidget(summary);
    if (cashout.bakongAccount) {
        auto *to = plainLabel(t("coin.admin.cashouts.to", {{"account", *cashout.bakongAccount}}), card);
        to->setObjectName(QStringLiteral("coinCashoutTo"));
        to->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(adminCoinMuted()));
        column->addWidget(to);
    }
    column->addStretch();
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
    column->addWidget(divider);
    auto *actions = new CoinFlowRow(card, 8);
    const bool running = runningCashouts.contains(cashout.id);
    for (const auto &[action, name] : {std::pair{"reject", "coinCashoutReject"}, {"approve", "coinCashoutApprove"}, {"paid", "coinCashoutPaid"}}) {
        auto *button = new QPushButton(coinCashoutActionLabel(QLatin1String(action)));
        button->setObjectName(QLatin1String(name));
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(!running);
        if (QLatin1String(action) == u"paid")
            button->setProperty("variant", QStringLiteral("filled"));
        else if (QLatin1String(action) == u"reject")
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(s.error.name()));
        const QString a = QLatin1String(action);
        QObject::connect(button, &QPushButton::clicked, page, [this, cashout, a] { (void)process(cashout, a); });
        actions->add(button);
    }
    column->addWidget(actions);
    return card;
}

Job<> AdminCoinPage::Parts::process(CoinCashout cashout, QString action)
{
    // One press, one money movement: the card's buttons stay off until the answer.
    if (runningCashouts.contains(cashout.id))
        co_return;
    runningCashouts.append(cashout.id);
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("coinCashoutCard")))
        if (card->property("cashoutId").toString() == cashout.id)
            for (QPushButton *b : card->findChildren<QPushButton *>())
                b->setEnabled(false);
    std::optional<QString> failure;
    try {
        co_await cubit->processCashout(cashout.id, action);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    runningCashouts.removeAll(cashout.id);
    render();
    if (failure)
        AppMessage::error(page, *failure);
    else
        AppMessage::success(page, t("coin.admin.cashouts.processed", {{"action", coinCashoutActionLabel(action)}}));
}

void AdminCoinPage::Parts::hydrateConfig(const AdminCoinState &state)
{
    if (hydrated || !state.config)
        return;
    hydrated = true;
    policyFields = coinPolicyFields(*state.config);
    buildConfigForm();
}

void AdminCoinPage::Parts::buildConfigForm()
{
    const int ww = windowWidth();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("coinConfigForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const char *labels[] = {"coin.admin.config.earn_rate",      "coin.admin.config.redeem_rate",
                            "coin.admin.config.first_purchase_bonus", "coin.admin.config.referral_bonus",
                            "coin.admin.config.daily_cap",      "coin.admin.config.withdraw_fee",
                            "coin.admin.config.min_order_value", "coin.admin.config.seller_sale_earn_rate"};
    policyEdits.clear();
    policyChecks.clear();
    QList<QWidget *> boxes;
    for (int i = 0; i < policyFields.size(); ++i) {
        auto *edit = adminCoinField("coinConfigField", form);
        edit->setProperty("key", QLatin1String(policyFields[i].key));
        edit->setText(policyFields[i].text);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        policyEdits.append(edit);
        boxes.append(adminCoinLabelled(t(labels[i]), edit));
        // Every figure is a count or a rate of zero or more; the fee is a percentage.
        const bool fee = QLatin1String(policyFields[i].key) == u"withdrawal_fee_pct";
        policyChecks.append(new NumberFieldCheck(edit, NumberRule{0, fee ? 100.0 : 1e12, false, true}));
    }
    const bool stacked = phone();
    column->addWidget(adminCoinSection(t("coin.admin.config.earning")));
    column->addLayout(adminCoinPair(stacked, boxes[0], boxes[1]));
    column->addLayout(adminCoinPair(stacked, boxes[2], boxes[3]));
    column->addWidget(adminCoinSection(t("coin.admin.config.limits_fees")));
    column->addLayout(adminCoinPair(stacked, boxes[4], boxes[5]));
    column->addWidget(boxes[6]);
    column->addWidget(adminCoinSection(t("coin.admin.config.seller_earnings")));
    column->addWidget(boxes[7]);
    auto *hint = plainLabel(t("coin.admin.config.seller_sale_earn_rate_hint"), form);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(adminCoinMuted()));
    column->addWidget(hint);
    auto *save = new QPushButton(SvgIcon::icon(QStringLiteral("save"), AppTheme::current().scheme().onPrimary, 18),
                                 t("coin.admin.config.save"), form);
    save->setObjectName(QStringLiteral("coinConfigSave"));
    save->setProperty("variant", QStringLiteral("filled"));
    save->setMinimumHeight(44);
    QObject::connect(save, &QPushButton::clicked, page, [this] { (void)saveConfig(); });
    for (QLineEdit *edit : policyEdits)
        QObject::connect(edit, &QLineEdit::returnPressed, save, &QPushButton::click);
    column->addWidget(save);
    replaceScrollContent(static_cast<QScrollArea *>(configTab), adminCoinTabBody(form, ww, CoinResponsive::listPadding(ww)));
}

Job<> AdminCoinPage::Parts::saveConfig()
{
    if (!checkNumberFields(policyChecks))
        co_return;
    QList<CoinPolicyField> fields = policyFields;
    for (int i = 0; i < fields.size() && i < policyEdits.size(); ++i)
        fields[i].text = policyEdits[i]->text();
    const json::OrderedObject request = coinPolicyBody(fields);
    try {
        co_await cubit->updateConfig(request);
        AppMessage::success(page, t("coin.admin.config.saved"));
    } catch (const std::exception &e) {
        AppMessage::error(page, errorMessage(e));
    }
}

void AdminCoinPage::Parts::buildMintForm()
{
    const int ww = windowWidth();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("coinMintForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *intro = plainLabel(t("coin.admin.mint_burn.intro"), form);
    intro->setWordWrap(true);
    column->addWidget(intro);
    mintUser = adminCoinField("coinMintUser", form);
    mintCoins = adminCoinField("coinMintCoins", form);
    mintCoins->setInputMethodHints(Qt::ImhDigitsOnly);
    mintReason = adminCoinField("coinMintReason", form);
    column->addLayout(adminCoinPair(phone(), adminCoinLabelled(t("coin.admin.mint_burn.user_id"), mintUser),
                                    adminCoinLabelled(t("coin.admin.mint_burn.coins"), mintCoins)));
    column->addWidget(adminCoinLabelled(t("coin.admin.mint_burn.reason"), mintReason));
    const ColorScheme &s = AppTheme::current().scheme();
    issueButton = new QPushButton(SvgIcon::icon(QStringLiteral("add"), s.onPrimary, 18), t("coin.admin.mint_burn.issue"), form);
    issueButton->setObjectName(QStringLiteral("coinMintIssue"));
    issueButton->setProperty("variant", QStringLiteral("filled"));
    issueButton->setMinimumHeight(44);
    burnButton = new QPushButton(SvgIcon::icon(QStringLiteral("flash_on"), s.onError, 18), t("coin.admin.mint_burn.burn"), form);
    burnButton->setObjectName(QStringLiteral("coinMintBurn"));
    burnButton->setMinimumHeight(44);
    burnButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; }"
                                             "QPushButton:disabled { background: %3; }")
                                  .arg(s.error.name(), s.onError.name(), s.outlineVariant.name()));
    QObject::connect(issueButton, &QPushButton::clicked, page, [this] { (void)runMint(true); });
    QObject::connect(burnButton, &QPushButton::clicked, page, [this] { (void)runMint(false); });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(issueButton, 1);
    buttons->addWidget(burnButton, 1);
    column->addLayout(buttons);
    replaceScrollContent(static_cast<QScrollArea *>(mintTab), adminCoinTabBody(form, ww, CoinResponsive::listPadding(ww)));
}

Job<> AdminCoinPage::Parts::runMint(bool issue)
{
    if (!issueButton->isEnabled())
        co_return;
    const std::optional<CoinMintInput> input = coinMintInput(mintUser->text(), mintCoins->text(), mintReason->text());
    if (!input) {
        AppMessage::error(page, t("coin.admin.mint_burn.validation"));
        co_return;
    }
    // One press, one money movement: neither button answers until this one is done.
    issueButton->setEnabled(false);
    burnButton->setEnabled(false);
    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("coinMintConfirm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *heading = plainLabel(t(issue ? "coin.admin.mint_burn.issue_confirm_title" : "coin.admin.mint_burn.burn_confirm_title"), dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    column->addWidget(heading);
    auto *text = plainLabel(t("coin.admin.mint_burn.confirm_body",
                              {{"coins", QString::number(input->coins)},
                               {"direction", t(issue ? "coin.admin.mint_burn.direction_to" : "coin.admin.mint_burn.direction_from")},
                               {"userId", input->userId},
                               {"reason", input->reason}}),
                            dialog);
    text->setObjectName(QStringLiteral("coinMintConfirmText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("coinMintCancel"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    auto *confirm = new QPushButton(t("coin.confirm"), dialog);
    confirm->setObjectName(QStringLiteral("coinMintConfirmButton"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    confirm->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    const int answer = co_await openDialog(dialog);
    if (answer != QDialog::Accepted) {
        issueButton->setEnabled(true);
        burnButton->setEnabled(true);
        co_return;
    }
    std::optional<QJsonObject> result;
    QString failure;
    try {
        result = issue ? co_await cubit->issueCoins(input->userId, input->coins, input->reason)
                       : co_await cubit->burnCoins(input->userId, input->coins, input->reason);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    issueButton->setEnabled(true);
    burnButton->setEnabled(true);
    if (!result) {
        AppMessage::error(page, failure);
        co_return;
    }
    const QJsonValue balance = result->value(QStringLiteral("new_balance"));
    const QString balanceText = balance.isDouble() ? QString::number(balance.toInteger(qint64(balance.toDouble())))
        : balance.isString()                       ? balance.toString()
                                                   : QStringLiteral("-");
    AppMessage::success(page, t("coin.admin.mint_burn.done", {{"balance", balanceText}}));
    mintCoins->clear();
    mintReason->clear();
}

} // namespace zv

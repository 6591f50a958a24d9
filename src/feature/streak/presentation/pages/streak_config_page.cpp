/*
 * Shows and edits the daily streak configuration: the on/off switch, a reward curve, a row of
 * number fields per day, statistics and a save button. The constructor builds the widgets for
 * loading, failure and content once; after that onState() redraws them from the cubit's state
 * whenever it changes. Typing in a day field goes through the cubit's mutate(), which comes back
 * as a new state and refreshes the curve. Saving and switching run as jobs whose failures appear
 * in a snack at the bottom. The list, the save bar and the snack have no layout and are positioned
 * by placeOverlays().
 */
#include "feature/streak/presentation/pages/streak_config_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "feature/streak/domain/repositories/streak_admin_repository.h"
#include "feature/streak/presentation/cubit/streak_config_cubit.h"
#include "feature/streak/presentation/widgets/streak_reward_curve.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

const QColor kStreakAmber(0xFF, 0xB3, 0x00);
const QColor kStreakOrange(0xFF, 0x8A, 0x00);
const QColor kStreakPageGrey(0xF4, 0xF5, 0xF7);
const QColor kStreakSnackError(0xE5, 0x39, 0x35);
const QColor kStreakSnackSuccess(0x43, 0xA0, 0x47);
const QColor kStreakSnackPlain(0x32, 0x32, 0x32);
constexpr int kStreakSnackMs = 4000;

QLabel *streakLabel(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour = QColor(0x11, 0x11, 0x11))
{
    auto *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    // The colour goes through the palette and the size through the font, so the label needs no
    // style sheet of its own. Both start as copies of the label's current ones, so the family and
    // the other colours are kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The white card of each section: radius 16, a faint shadow, 16 inside.
QFrame *streakCard(const QString &name, QWidget *parent, QVBoxLayout **column)
{
    // The card's layout is handed back through `column`, which must not be null. Callers add their
    // content there.
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one card. QLabel derives from QFrame, so a bare QFrame rule would
    // give the labels inside a white rounded background too.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFFFF; border-radius: 16px; }").arg(name));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 20));
    // The card takes ownership of the effect.
    card->setGraphicsEffect(shadow);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 16, 16, 16);
    (*column)->setSpacing(10);
    return card;
}

// An on/off switch in the page's amber.
class StreakSwitchButton final : public QAbstractButton {
public:
    explicit StreakSwitchButton(QWidget *parent) : QAbstractButton(parent)
    {
        // A checkable button flips its own checked state before clicked() is emitted. The page's
        // toggle() sets it back to the configuration's flag for that reason.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(48, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(2, 4, width() - 4, height() - 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? kStreakAmber : QColor(0xBD, 0xBD, 0xBD));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // At 48 by 28 the track is 44 by 20 and the knob 24 across, so it stands out 2 above and
        // below the track. Its left edge is at 2 when off and at 48 - 24 - 2 = 22 when on.
        const qreal knob = height() - 4;
        const qreal x = isChecked() ? width() - knob - 2 : 2;
        painter.setBrush(Qt::white);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        // Drawing half a pixel inside the rectangle keeps the 1 pixel outline within the knob's 24
        // by 24 square.
        painter.drawEllipse(QRectF(x, 2, knob, knob).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Whole coins; an empty field counts as 0. A sign, letters or a number past the coins' bound stay
// as typed and are refused under the field on Save.
QLineEdit *streakNumField(const QString &name, const QString &label, qint64 value, QWidget *parent,
                          std::function<void(qint64)> onChange)
{
    auto *field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setToolTip(label);
    // No pointer to the check is kept here. The page's save() finds it again among its children.
    new NumberFieldCheck(field, numberRule(NumberKind::coins, false));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont bold = field->font();
    bold.setBold(true);
    field->setFont(bold);
    field->setMaximumWidth(120);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #D0D0D0; border-radius: 8px; padding: 4px 8px; }"
                                        "QLineEdit:focus { border: 2px solid #FFB300; }"));
    // Connected after the starting value is set, so building a field does not report a change.
    // From then on each change of the text calls onChange, not only leaving the field.
    QObject::connect(field, &QLineEdit::textChanged, field, [onChange = std::move(onChange)](const QString &text) {
        // Text that does not read as a number reports 0 while the field keeps what was typed. The
        // record can therefore hold 0 behind a refused field, which is why save() checks the
        // fields before it sends anything.
        const std::optional<double> number = money::readTypedNumber(text);
        onChange(number ? money::roundHalfUp(*number) : 0);
    });
    return field;
}

// The name follows the row's position and not its day number: row 0 is Monday and row 6 is Sunday.
// A list may hold more than seven days after loading, so row 7 reads "Day 8" instead of running
// past the table.
QString streakWeekday(qsizetype row)
{
    static const char *kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    if (row < 7)
        return QString::fromLatin1(kNames[row]);
    return QStringLiteral("Day ") + QString::number(row + 1);
}

// The cubit returns either a message key or ready text, and the prefix tells them apart:
// "streak_admin.need_seven" is translated, a server or network message is shown as it is.
QString streakShown(const QString &text)
{
    return text.startsWith(QLatin1String("streak_admin.")) ? t(text) : text;
}

} // namespace

StreakConfigPage::StreakConfigPage(std::shared_ptr<StreakAdminRepository> repository, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_shared<StreakConfigCubit>(std::move(repository)))
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("streakConfigPage"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#streakConfigPage, QWidget#streakContent { background: %1; }").arg(kStreakPageGrey.name()));
    auto *bar = new CustomAppBar(t("streak_admin.title"), this);
    bar->setObjectName(QStringLiteral("streakAppBar"));

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *ring = new ArcSpinner(36, 4, 270, 900, loading);
    ring->setObjectName(QStringLiteral("streakLoadingRing"));
    ring->setColor(kStreakAmber);
    ring->setFixedSize(44, 44);
    loadingColumn->addStretch();
    loadingColumn->addWidget(ring, 0, Qt::AlignHCenter);
    loadingColumn->addStretch();
    m_loading = loading;
    m_body->addWidget(m_loading);

    m_failure = new QWidget(m_body);
    m_failure->setObjectName(QStringLiteral("streakFailure"));
    auto *failureColumn = new QVBoxLayout(m_failure);
    failureColumn->addStretch();
    m_failureText = streakLabel(QString(), 15, false, m_failure);
    m_failureText->setObjectName(QStringLiteral("streakFailureText"));
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    failureColumn->addWidget(m_failureText);
    auto *retry = new QPushButton(t("streak_admin.retry"), m_failure);
    retry->setObjectName(QStringLiteral("streakRetry"));
    retry->setProperty("variant", QStringLiteral("filled"));
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch();
    // The job can be dropped because load() puts its failures in the state, and onState() then
    // shows them.
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_cubit->load(); });
    m_body->addWidget(m_failure);

    m_content = new QWidget(m_body);
    // The scroll area and the save bar are plain children of m_content without a layout.
    // placeOverlays() must run when the size changes, or they keep their old geometry.
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("streakScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("streakContent"));
    auto *outer = new QHBoxLayout(list);
    // The bottom margin is 0 because the gap at the end of the list comes from the column's last
    // spacing.
    outer->setContentsMargins(16, 16, 16, 0);
    auto *inner = new QWidget(list);
    // Caps the cards at 760 on wide windows. With the 16 margins on both sides the cap is reached
    // once the list is 792 wide.
    inner->setMaximumWidth(760);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    outer->addWidget(inner, 1);

    QVBoxLayout *enableColumn = nullptr;
    QFrame *enableCard = streakCard(QStringLiteral("streakEnableCard"), inner, &enableColumn);
    auto *enableRow = new QHBoxLayout;
    auto *flame = plainLabel(enableCard);
    // The pixel ratio is passed along so that the icon is drawn for the screen's real resolution.
    flame->setPixmap(SvgIcon::pixmap(QStringLiteral("local_fire"), kStreakOrange, 28, devicePixelRatioF()));
    enableRow->addWidget(flame, 0, Qt::AlignTop);
    auto *enableTexts = new QVBoxLayout;
    enableTexts->addWidget(streakLabel(t("streak_admin.enable_title"), 16, true, enableCard));
    m_enableHint = streakLabel(QString(), 13, false, enableCard, QColor(0x66, 0x66, 0x66));
    m_enableHint->setObjectName(QStringLiteral("streakEnableHint"));
    m_enableHint->setWordWrap(true);
    enableTexts->addWidget(m_enableHint);
    enableRow->addLayout(enableTexts, 1);
    m_switch = new StreakSwitchButton(enableCard);
    m_switch->setObjectName(QStringLiteral("streakSwitch"));
    enableRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switchBusy = new ArcSpinner(20, 3, 270, 900, enableCard);
    m_switchBusy->setObjectName(QStringLiteral("streakSwitchBusy"));
    m_switchBusy->setColor(kStreakAmber);
    // The same size as the switch it replaces, so the row does not shift when the two change
    // places.
    m_switchBusy->setFixedSize(48, 28);
    m_switchBusy->setVisible(false);
    enableRow->addWidget(m_switchBusy, 0, Qt::AlignVCenter);
    enableColumn->addLayout(enableRow);
    // The switch never decides the new flag itself: it always flips the configuration's.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { toggle(); });
    column->addWidget(enableCard);

    QVBoxLayout *curveColumn = nullptr;
    QFrame *curveCard = streakCard(QStringLiteral("streakCurveCard"), inner, &curveColumn);
    curveColumn->addWidget(streakLabel(t("streak_admin.preview"), 16, true, curveCard));
    m_curve = new StreakRewardCurve(curveCard);
    curveColumn->addWidget(m_curve);
    column->addWidget(curveCard);

    QVBoxLayout *daysColumn = nullptr;
    QFrame *daysCard = streakCard(QStringLiteral("streakDaysCard"), inner, &daysColumn);
    daysColumn->addWidget(streakLabel(t("streak_admin.daily_rewards"), 16, true, daysCard));
    auto *daysHint = streakLabel(t("streak_admin.daily_rewards_hint"), 13, false, daysCard, QColor(0x66, 0x66, 0x66));
    daysHint->setWordWrap(true);
    daysColumn->addWidget(daysHint);
    // The day rows get a container of their own, so that rebuildDays() can clear its layout
    // without touching the heading and the hint above.
    auto *rows = new QWidget(daysCard);
    m_dayRows = new QVBoxLayout(rows);
    m_dayRows->setContentsMargins(0, 0, 0, 0);
    m_dayRows->setSpacing(8);
    daysColumn->addWidget(rows);
    m_daysCard = daysCard;
    column->addWidget(daysCard);

    QVBoxLayout *statsColumn = nullptr;
    QFrame *statsCard = streakCard(QStringLiteral("streakStatsCard"), inner, &statsColumn);
    statsColumn->addWidget(streakLabel(t("streak_admin.stats"), 16, true, statsCard));
    auto *tiles = new QGridLayout;
    tiles->setSpacing(12);
    // The order must match the values array in showStats(), since a label and its number are
    // paired only by position.
    const char *keys[] = {"streak_admin.active", "streak_admin.claimed_today", "streak_admin.day7", "streak_admin.total_coins"};
    for (int i = 0; i < 4; ++i) {
        auto *tile = new QWidget(statsCard);
        tile->setFixedWidth(150);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        auto *value = streakLabel(QStringLiteral("0"), 24, true, tile);
        value->setObjectName(QStringLiteral("streakStat%1").arg(i));
        tileColumn->addWidget(value);
        tileColumn->addWidget(streakLabel(t(keys[i]), 12, false, tile, QColor(0x66, 0x66, 0x66)));
        // Two tiles to a row: index 2 lands in row 1, column 0.
        tiles->addWidget(tile, i / 2, i % 2);
        m_statValues.append(value);
    }
    statsColumn->addLayout(tiles);
    m_statsCard = statsCard;
    column->addWidget(statsCard);
    column->addSpacing(16);
    column->addStretch();
    // The scroll area takes ownership of `list`, which was made without a parent. Its layout is
    // filled by now, as setWidget() expects.
    m_scroll->setWidget(list);

    m_saveBar = new QWidget(m_content);
    m_saveBar->setObjectName(QStringLiteral("streakSaveBar"));
    auto *saveRow = new QHBoxLayout(m_saveBar);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_save = new QPushButton(t("streak_admin.save"), m_saveBar);
    m_save->setObjectName(QStringLiteral("streakSave"));
    m_save->setMinimumHeight(48);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: #FFB300; color: #111111; border: none; border-radius: 12px;"
                                         " font-weight: bold; font-size: 15px; }"
                                         "QPushButton:disabled { background: #FFD54F; }"));
    // A layout on the button itself centres the spinner over it. onState() blanks the button's
    // text while the spinner shows.
    auto *saveInner = new QHBoxLayout(m_save);
    m_saveBusy = new ArcSpinner(20, 3, 270, 900, m_save);
    m_saveBusy->setObjectName(QStringLiteral("streakSaveBusy"));
    m_saveBusy->setColor(Qt::white);
    m_saveBusy->setFixedSize(24, 24);
    m_saveBusy->setVisible(false);
    saveInner->addWidget(m_saveBusy, 0, Qt::AlignCenter);
    saveRow->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_body->addWidget(m_content);

    // A child of the page and not of the stack, so it can lie over whichever of the stack's
    // widgets is shown.
    m_snack = plainLabel(this);
    m_snack->setObjectName(QStringLiteral("streakSnack"));
    m_snack->setWordWrap(true);
    m_snack->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    // Draws the starting state at once. It has loading set and no configuration, so the spinner
    // shows before load() is called.
    onState();
    (void)m_cubit->load();
}

StreakConfigPage::~StreakConfigPage()
{
    // The cubit is held by a shared pointer, so it is closed explicitly here and not left to the
    // release of the last reference.
    m_cubit->close();
}

void StreakConfigPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void StreakConfigPage::placeOverlays()
{
    if (m_content) {
        // The bar keeps a strip of its own under the list, so that it never lies over a day row.
        const int height = m_save->minimumHeight();
        // With a content height of 600 and a button of 48, the list gets 600 - 48 - 24 = 528 and
        // the bar runs from 540 to 588, which leaves 12 above and below it. The max() calls keep
        // the sizes from going negative in a very small window.
        m_scroll->setGeometry(0, 0, m_content->width(), std::max(0, m_content->height() - height - 24));
        m_saveBar->setGeometry(16, m_content->height() - 12 - height, std::max(0, m_content->width() - 32), height);
        m_saveBar->raise();
    }
    // A hidden snack is skipped, so it has to be made visible before this method is called for it.
    if (m_snack->isVisible()) {
        // At most 560 wide: a page of 1000 puts it at x = 220, a page of 400 gives 368 at x = 16.
        // The width is fixed first because the height of wrapped text depends on it, and the
        // height in turn sets the position. Its lower edge is 80 above the page's bottom, 20 clear
        // of the save bar.
        const int width = std::min(560, this->width() - 32);
        m_snack->setFixedWidth(width);
        m_snack->adjustSize();
        m_snack->move((this->width() - width) / 2, this->height() - m_snack->height() - 80);
        m_snack->raise();
    }
}

void StreakConfigPage::onState()
{
    const StreakConfigState &state = m_cubit->state();
    // Only a state without a configuration shows the spinner or the failure. Once a record is held
    // the form stays up, also during a reload.
    if (!state.config) {
        if (state.loading) {
            m_body->setCurrentWidget(m_loading);
        } else {
            m_failureText->setText(state.error.value_or(t("streak_admin.no_config")));
            m_body->setCurrentWidget(m_failure);
        }
        return;
    }
    m_body->setCurrentWidget(m_content);
    // The list and the bar have no layout to place them, so this is done as the content comes into
    // view.
    placeOverlays();
    const StreakConfigAdmin &config = *state.config;
    m_enableHint->setText(t(config.isEnabled ? "streak_admin.enabled_hint" : "streak_admin.disabled_hint"));
    m_switch->setChecked(config.isEnabled);
    m_switch->setVisible(!state.busy);
    m_switchBusy->setVisible(state.busy);
    // Set on each state, so the curve follows the amounts while they are typed.
    m_curve->setDays(config.days);
    // Edits through mutate() keep the same pointer, so the rows stay and the field being typed in
    // keeps its focus and cursor. A load, save or switch brings a new pointer, and the rows are
    // built again from the new record.
    if (m_keptRecord != state.config)
        rebuildDays();
    // The card stays hidden until statistics have arrived, and also when their request failed on
    // the first load.
    m_statsCard->setVisible(state.stats.has_value());
    if (state.stats)
        showStats();
    m_save->setEnabled(!state.saving);
    m_save->setText(state.saving ? QString() : t("streak_admin.save"));
    m_saveBusy->setVisible(state.saving);
}

void StreakConfigPage::rebuildDays()
{
    // Besides serving the comparison in onState(), the kept pointer holds the old record alive, so
    // a new one cannot land at the same address and pass for it.
    m_keptRecord = m_cubit->state().config;
    clearLayout(m_dayRows);
    const QList<StreakDayAdmin> days = m_keptRecord->days;
    for (qsizetype row = 0; row < days.size(); ++row) {
        const StreakDayAdmin &day = days.at(row);
        // Goes by the day number, while the weekday name goes by the row. For days 1 to 7 in order
        // the two agree: day 7 is row 6, Sunday.
        const bool grand = day.day == 7;
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("streakDayRow"));
        line->setProperty("day", day.day);
        auto *rowLayout = new QHBoxLayout(line);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        auto *badge = streakLabel(QString::number(day.day), 15, true, line, grand ? Qt::white : kStreakAmber.darker(130));
        badge->setObjectName(QStringLiteral("streakDayBadge"));
        badge->setFixedSize(36, 36);
        badge->setAlignment(Qt::AlignCenter);
        badge->setAttribute(Qt::WA_StyledBackground);
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                                 .arg(grand ? kStreakOrange.name() : QStringLiteral("#FFF3CD")));
        rowLayout->addWidget(badge);
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        auto *weekday = streakLabel(streakWeekday(row), 14, true, line);
        weekday->setObjectName(QStringLiteral("streakWeekday"));
        names->addWidget(weekday);
        if (grand) {
            auto *grandLabel = streakLabel(t("streak_admin.grand_day"), 12, false, line, kStreakOrange);
            grandLabel->setObjectName(QStringLiteral("streakGrandDay"));
            names->addWidget(grandLabel);
        }
        rowLayout->addLayout(names, 1);
        // The field callbacks outlive this method, so they capture a weak pointer and the row
        // number by value. Once the cubit is destroyed they do nothing.
        const QPointer<StreakConfigCubit> cubit(m_cubit.get());
        rowLayout->addWidget(streakNumField(QStringLiteral("streakCoins"), t("streak_admin.coins"), day.coins, line,
                                            [cubit, row](qint64 value) {
                                                if (cubit)
                                                    cubit->mutate([row, value](StreakConfigAdmin &c) {
                                                        // The row number comes from the record the rows were
                                                        // built from, but the change is applied to the one
                                                        // held now, so the index is checked against its
                                                        // length first.
                                                        if (row < c.days.size())
                                                            c.days[row].coins = value;
                                                    });
                                            }));
        // Only day 7 offers a bonus field. A bonus above 0 on another day stays in the record
        // unseen and is sent back unchanged on save.
        if (grand)
            rowLayout->addWidget(streakNumField(QStringLiteral("streakBonus"), t("streak_admin.bonus"), day.bonusCoins, line,
                                                [cubit, row](qint64 value) {
                                                    if (cubit)
                                                        cubit->mutate([row, value](StreakConfigAdmin &c) {
                                                            if (row < c.days.size())
                                                                c.days[row].bonusCoins = value;
                                                        });
                                                }));
        // The line was made without a parent and gets one here, through the layout's container.
        m_dayRows->addWidget(line);
    }
}

// The statistics must be present: onState() checks this before it calls.
void StreakConfigPage::showStats()
{
    const StreakStats &stats = *m_cubit->state().stats;
    const qint64 values[] = {stats.activeParticipants, stats.claimedToday, stats.day7Completions, stats.totalCoinsDistributed};
    for (int i = 0; i < 4; ++i)
        m_statValues[i]->setText(QLocale(QLocale::English).toString(values[i]));
}

void StreakConfigPage::snack(const QString &text, const QColor &background)
{
    m_snack->setText(text);
    m_snack->setProperty("snackColour", background.name());
    m_snack->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 12px 16px; }")
                               .arg(background.name()));
    m_snack->setVisible(true);
    // Comes after setVisible(), since placeOverlays() leaves a hidden snack where it is, and after
    // the text, which decides the height.
    placeOverlays();
    const QString shown = text;
    // The snack is hidden only if it still shows this text, so a different message that came
    // meanwhile is left to its own timer. The label is the timer's context object, so nothing runs
    // after the label is destroyed.
    QTimer::singleShot(kStreakSnackMs, m_snack, [snackLabel = m_snack, shown] {
        if (snackLabel->text() == shown)
            snackLabel->setVisible(false);
    });
}

void StreakConfigPage::save()
{
    // A second click while a save is running sends nothing.
    if (m_cubit->state().saving)
        return;
    QList<NumberFieldCheck *> checks;
    // isVisibleTo() asks whether the field would show if the page did, so a row scrolled out of
    // sight is still checked, while a field hidden on purpose is not.
    for (NumberFieldCheck *check : findChildren<NumberFieldCheck *>())
        if (check->field() && check->field()->isVisibleTo(this))
            checks.append(check);
    // Without this stop a refused field would be saved as the 0 that streakNumField() reported for
    // it.
    if (!checkNumberFields(checks))
        return;
    (void)runSave();
}

Job<> StreakConfigPage::runSave()
{
    const std::optional<QString> failure = co_await m_cubit->save();
    if (failure)
        snack(streakShown(*failure), kStreakSnackError);
    else {
        // Marked only after success, so that after a failed save leaving the page still asks about
        // the edits.
        markInputSaved(this);
        snack(t("streak_admin.saved"), kStreakSnackSuccess);
    }
}

void StreakConfigPage::toggle()
{
    // The switch shows the flag held, not the click's own toggle.
    if (m_cubit->state().config)
        m_switch->setChecked(m_cubit->state().config->isEnabled);
    // While a switch is running, a click has only its checked state set back and starts no second
    // request.
    if (!m_cubit->state().busy)
        (void)runToggle();
}

Job<> StreakConfigPage::runToggle()
{
    // Success needs no message, because the new state has already moved the switch and changed its
    // hint.
    const std::optional<QString> failure = co_await m_cubit->toggleEnabled();
    if (failure)
        snack(streakShown(*failure), kStreakSnackPlain);
}

// Takes the repository from the service locator, so it must be registered there before the page is
// opened. The page belongs to `parent` in the usual Qt way.
StreakConfigPage *StreakConfigPage::fromRegistry(QWidget *parent)
{
    return new StreakConfigPage(sl().get<StreakAdminRepository>(), parent);
}

} // namespace zv

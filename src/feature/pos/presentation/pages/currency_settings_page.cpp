/*
 * Builds a settings page with three tabs, for exchange rates, payment display and the rate audit
 * log, over one CurrencyCubit that the page creates and closes. Edits go into the cubit as a
 * changed copy of its settings, and each state change comes back through render, which sets the
 * controls again; the rate field is the exception, being filled once and then left to the user.
 * Both Save buttons call the same saveSettings, so an edit made in one tab can be saved from the
 * other. A permission decides whether the two forms take input, while the audit tab is not tied to
 * it.
 */
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "shared/widgets/submit_on_enter.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/store_clock.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/sale_icons.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/custom_app_bar.h"

#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/root_permissions.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/unsaved_input.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

constexpr SupportedCurrency kCurrencies[] = {SupportedCurrency::usd, SupportedCurrency::khr};
// The chips in m_steps are built in this order and render pairs them with it by index, so the two
// have to stay in step.
constexpr int kRoundingSteps[] = {50, 100, 500, 1000};
// For display only: the chips made from it are checked and disabled, and nothing here goes into
// the settings.
constexpr int kDenominations[] = {50, 100, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};

const QColor kCurrencySettingsPageGreen(0x2E, 0x7D, 0x32);
const QColor kCurrencySettingsPageRed(0xC6, 0x28, 0x28);
const QColor kAmber(0xFF, 0x8F, 0x00);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kOrange(0xEF, 0x6C, 0x00);

QLabel *textLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    return plainLabel(text, PlainLook{role, color, int(weight), false}, parent);
}

// One line in the primary colour, a little apart from what is above and below.
QWidget *SectionHeader(const QString &text, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 12, 0, 4);
    auto *label = textLabel(text, TextRole::labelLarge, AppTheme::current().scheme().primary, header, QFont::DemiBold);
    label->setObjectName(QStringLiteral("currencySectionHeader"));
    layout->addWidget(label);
    return header;
}

QString currencyChoiceText(SupportedCurrency currency)
{
    return currencyCode(currency) + QStringLiteral(" (") + currencySymbol(currency) + QLatin1Char(')');
}

QComboBox *CurrencyDropdown(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    // The enum value is stored as item data, so selecting and reading back go by value and not by
    // position in the list.
    for (SupportedCurrency currency : kCurrencies)
        box->addItem(currencyChoiceText(currency), int(currency));
    return box;
}

// Called by render with each state, so signals are blocked to keep a choice made by code silent.
// The lookup uses the item data from CurrencyDropdown; a value not in the list gives -1, which
// leaves the box with nothing chosen.
void selectCurrency(QComboBox *box, SupportedCurrency currency)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(int(currency)));
}

// The rate and the display are changed only by holders of the store settings pair; the others
// read them and the audit log.
const QString kSettingsResource = QStringLiteral("settings");
// The same pair serves the guard around the Save buttons and the constructor's check that enables
// the forms, so both follow one right.
const QString kSettingsAction = QStringLiteral("manage");

// Returns the guard and not the control, because the guard is what has to go into the layout.
QWidget *settingsManagersOnly(QWidget *control, QWidget *parent)
{
    return new PermissionGuard(control, PermissionGuardMode::hide, kSettingsResource, kSettingsAction,
                               rootPermissions(), parent);
}

// Comes without a text; showSaveState supplies it on the first render.
QPushButton *saveButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("filled"));
    button->setIcon(QIcon(saleIcon(SaleIcon::receipt, Qt::white, 18, parent->devicePixelRatioF())));
    button->setMinimumHeight(44);
    return button;
}

// Text and enabled state are set together so that they cannot disagree. For the rates button,
// showRatesSaveState may overrule both afterwards.
void showSaveState(QPushButton *button, bool unsaved)
{
    button->setText(unsaved ? QStringLiteral("Save Changes") : QStringLiteral("No Changes"));
    button->setEnabled(unsaved);
}

// The scroll area takes ownership of the content. Being resizable, it lets the content follow the
// available width instead of staying at its size hint.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// A rate is usable only when the rate rule reads it: above 0 and within a sane bound.
std::optional<double> usableRate(const QString &text)
{
    return readNumber(text, numberRule(NumberKind::rate)).value;
}

// A tile is built for one entry and not updated later; renderAuditLog deletes and recreates the
// tiles when the log changes.
QWidget *AuditLogTile(const CurrencyAuditLogEntry &entry, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("currencyAuditRow"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    const QColor badgeColour = entry.currency == SupportedCurrency::khr ? kBlue : kOrange;
    auto *badge = textLabel(currencySymbol(entry.currency), TextRole::titleMedium, Qt::white, tile, QFont::Bold);
    badge->setObjectName(QStringLiteral("currencyAuditCurrency"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    // A radius of half the fixed side of 40 pixels turns the square into a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(badgeColour.name()));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    // Strictly greater, so an unchanged rate is coloured like a fall. The unrounded rates are
    // compared while the title shows whole numbers: 4100.2 to 4100.4 counts as rising although
    // both sides read 4100.
    const bool rising = entry.newRate > entry.oldRate;
    auto *title = textLabel(QString::number(entry.oldRate, 'f', 0) + QStringLiteral(" \u2192 ") + QString::number(entry.newRate, 'f', 0),
                            TextRole::titleSmall, rising ? kCurrencySettingsPageGreen : kCurrencySettingsPageRed, tile, QFont::DemiBold);
    title->setObjectName(QStringLiteral("currencyAuditTitle"));
    title->setProperty("rising", rising);
    const QColor kindColour = entry.isManual ? kAmber : kCurrencySettingsPageGreen;
    auto *kind = textLabel(entry.isManual ? QStringLiteral("Manual") : QStringLiteral("Auto"), TextRole::labelSmall, kindColour, tile,
                           QFont::DemiBold);
    kind->setObjectName(QStringLiteral("currencyAuditKind"));
    // The background is the label's own colour at 15 percent. HexArgb keeps that alpha; the plain
    // name() would drop it and paint the background solid behind text of the same colour.
    kind->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px;")
                            .arg(withOpacity(kindColour, 0.15).name(QColor::HexArgb)));
    titleLine->addWidget(title);
    titleLine->addWidget(kind);
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    auto *author = textLabel(QStringLiteral("By: ") + entry.changedBy, TextRole::bodySmall, scheme.onSurfaceVariant, tile);
    author->setObjectName(QStringLiteral("currencyAuditAuthor"));
    texts->addWidget(author);
    if (entry.notes) {
        auto *notes = textLabel(*entry.notes, TextRole::bodySmall, scheme.onSurfaceVariant, tile);
        notes->setObjectName(QStringLiteral("currencyAuditNotes"));
        notes->setWordWrap(true);
        texts->addWidget(notes);
    }
    // The stretch gives the texts all spare width, which keeps the badge and the time stamp at the
    // two edges.
    row->addLayout(texts, 1);

    // Converted once before date and time are read from it, so both belong to the same store day
    // even when that differs from the day in the zone of the entry.
    const QDateTime at = StoreClock::inStoreZone(entry.changedAt);
    auto *when = new QVBoxLayout;
    when->setSpacing(0);
    // Month before day and without padding: 5 March reads 3/5.
    auto *date = textLabel(QStringLiteral("%1/%2").arg(at.date().month()).arg(at.date().day()), TextRole::bodySmall,
                           scheme.onSurfaceVariant, tile);
    date->setObjectName(QStringLiteral("currencyAuditDate"));
    date->setAlignment(Qt::AlignRight);
    auto *time = textLabel(at.time().toString(QStringLiteral("HH:mm")), TextRole::bodySmall, scheme.onSurfaceVariant, tile);
    time->setObjectName(QStringLiteral("currencyAuditTime"));
    time->setAlignment(Qt::AlignRight);
    when->addWidget(date);
    when->addWidget(time);
    row->addLayout(when);
    return tile;
}

} // namespace

// The order of the steps matters. The tabs are built before the first render, which writes to
// their widgets, and before followPermission, which finds the forms by object name. The settings
// are loaded last, so the states of that load meet a page that is already connected.
CurrencySettingsPage::CurrencySettingsPage(Navigator *, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_shared<CurrencyCubit>(sl().get<CurrencyRepository>()))
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("currencySettingsPage"));
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *appBar = new CustomAppBar(QStringLiteral("Currency Settings"), this);
    m_tabs = new QTabBar(appBar);
    m_tabs->setObjectName(QStringLiteral("currencyTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QIcon(saleIcon(SaleIcon::cash, scheme.onPrimary, 18, devicePixelRatioF())), QStringLiteral("Rates"));
    m_tabs->addTab(QIcon(saleIcon(SaleIcon::card, scheme.onPrimary, 18, devicePixelRatioF())), QStringLiteral("Display"));
    m_tabs->addTab(QIcon(saleIcon(SaleIcon::receipt, scheme.onPrimary, 18, devicePixelRatioF())), QStringLiteral("Audit Log"));
    // The three-argument arg fills the markers in one pass and replaces both uses of %3, so the
    // selected tab's text and underline share one colour.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: %1; } QTabBar::tab { color: %2; background: transparent;"
                                         " padding: 10px 14px; border: none; border-bottom: 3px solid transparent; }"
                                         " QTabBar::tab:selected { color: %3; border-bottom-color: %3; }")
                              .arg(scheme.primary.name(), withOpacity(scheme.onPrimary, 0.65).name(QColor::HexArgb),
                                   scheme.onPrimary.name()));
    appBar->setBottom(m_tabs);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("currencyTabPages"));
    // Added in the order of the tabs, because currentChanged passes the tab index on as the page
    // index.
    m_pages->addWidget(buildRatesTab());
    m_pages->addWidget(buildDisplayTab());
    m_pages->addWidget(buildAuditTab());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar);
    column->addWidget(m_pages, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        // Index 2 is the audit log. It is loaded on each switch to that tab, so rate changes saved
        // since the last visit can appear. The returned task is dropped on purpose, as the result
        // arrives through stateChanged.
        if (index == 2)
            (void)m_cubit->loadAuditLog();
    });
    connect(m_cubit.get(), &CurrencyCubit::stateChanged, this, [this] { render(); });
    // Shows what the cubit starts with. The rate field stays empty at this point if the status is
    // still idle.
    render();
    // Without the pair the fields show the settings and take no input.
    QPointer<PermissionCubit> permissions = rootPermissions();
    // The QPointer turns null when the permission cubit is destroyed. Without one the answer is
    // no, and both forms are disabled.
    auto followPermission = [this, permissions] {
        const bool allowed = permissions && permissions->hasPermission(kSettingsResource, kSettingsAction);
        // Disabling a form disables the widgets inside it, so the fields need no checks of their
        // own.
        for (const char *name : {"currencyRatesForm", "currencyDisplayForm"})
            if (QWidget *form = findChild<QWidget *>(QLatin1String(name)))
                form->setEnabled(allowed);
    };
    if (permissions)
        connect(permissions.data(), &StateHolder::stateChanged, this, followPermission);
    // Run once by hand, since the signal reports only later changes.
    followPermission();
    (void)m_cubit->loadSettings();
}

CurrencySettingsPage::~CurrencySettingsPage()
{
    // Closed explicitly and not left to the shared pointer, which would keep the cubit open for as
    // long as another owner holds it.
    m_cubit->close();
}

// Stacks a busy bar and the form, between which render switches by the loading status. The
// controls are connected through signals of user action only (activated, textEdited, clicked), so
// values set by render do not come back as edits.
QWidget *CurrencySettingsPage::buildRatesTab()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    m_ratesStack = new QStackedWidget(this);
    m_ratesStack->setObjectName(QStringLiteral("currencyRatesTab"));

    m_ratesProgress = new QWidget(m_ratesStack);
    auto *progressColumn = new QVBoxLayout(m_ratesProgress);
    auto *progress = new QProgressBar(m_ratesProgress);
    progress->setObjectName(QStringLiteral("currencyRatesLoading"));
    // A range from 0 to 0 makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    progressColumn->addStretch(1);
    progressColumn->addWidget(progress, 0, Qt::AlignCenter);
    progressColumn->addStretch(1);

    // Has no parent until scrolling puts it into its scroll area, which then owns it.
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    m_base = CurrencyDropdown(QStringLiteral("currencyBase"), form);
    m_secondary = CurrencyDropdown(QStringLiteral("currencySecondary"), form);
    column->addWidget(SectionHeader(QStringLiteral("Base Currency"), form));
    column->addWidget(m_base);
    column->addWidget(SectionHeader(QStringLiteral("Secondary Currency"), form));
    column->addWidget(m_secondary);
    column->addWidget(SectionHeader(QStringLiteral("USD \u2192 KHR Rate"), form));
    column->addWidget(textLabel(QStringLiteral("KHR per 1 USD"), TextRole::bodySmall, scheme.onSurfaceVariant, form));
    auto *rateRow = new QHBoxLayout;
    m_rate = new QLineEdit(form);
    m_rate->setObjectName(QStringLiteral("currencyRate"));
    m_rate->setPlaceholderText(QStringLiteral("KHR per 1 USD"));
    // Only a hint to on-screen keyboards. Other characters can still be typed, and rateEdited
    // judges the text.
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rateRow->addWidget(textLabel(QStringLiteral("1 USD = "), TextRole::bodyLarge, scheme.onSurface, form));
    rateRow->addWidget(m_rate, 1);
    // The riel sign at the digits' height, not the Khmer face's half-height glyph.
    auto *rateSign = new AmountLabel(QStringLiteral("  \u17DB"), form);
    rateSign->setObjectName(QStringLiteral("currencyRateSign"));
    applyPlainLook(rateSign, PlainLook{TextRole::bodyLarge, scheme.onSurface, int(QFont::Normal), false});
    rateRow->addWidget(rateSign);
    column->addLayout(rateRow);
    m_rateHint = textLabel(QStringLiteral("Enter a rate above 0"), TextRole::bodySmall, scheme.error, form);
    m_rateHint->setObjectName(QStringLiteral("currencyRateHint"));
    m_rateHint->hide();
    column->addWidget(m_rateHint);
    // Gets its text from render, which keeps it hidden while no time of a rate update is known.
    m_lastUpdated = textLabel(QString(), TextRole::bodySmall, scheme.onSurfaceVariant, form);
    m_lastUpdated->setObjectName(QStringLiteral("currencyLastUpdated"));
    column->addWidget(m_lastUpdated);
    column->addSpacing(16);
    m_saveRates = saveButton(QStringLiteral("currencySaveRates"), form);
    column->addWidget(settingsManagersOnly(m_saveRates, form));
    // The constructor finds the form by this name to enable or disable it. Renamed here alone, the
    // form would no longer be found and its fields would take input without the permission.
    form->setObjectName(QStringLiteral("currencyRatesForm"));
    m_error = textLabel(QString(), TextRole::bodyMedium, scheme.error, form);
    m_error->setObjectName(QStringLiteral("currencyError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch(1);
    m_ratesForm = scrolling(form, m_ratesStack);

    m_ratesStack->addWidget(m_ratesProgress);
    m_ratesStack->addWidget(m_ratesForm);

    connect(m_base, &QComboBox::activated, this, [this](int index) {
        // Carries just the one field chosen here. Starting from the cubit's present settings keeps
        // the unsaved edits made elsewhere on the page.
        CurrencySettingsChanges changes;
        changes.baseCurrency = SupportedCurrency(m_base->itemData(index).toInt());
        m_cubit->updateSettings(m_cubit->state().settings.copyWith(changes));
    });
    connect(m_secondary, &QComboBox::activated, this, [this](int index) {
        CurrencySettingsChanges changes;
        changes.secondaryCurrency = SupportedCurrency(m_secondary->itemData(index).toInt());
        m_cubit->updateSettings(m_cubit->state().settings.copyWith(changes));
    });
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString &text) { rateEdited(text); });
    connect(m_saveRates, &QPushButton::clicked, this, [this] { (void)m_cubit->saveSettings(); });
    submitOnEnter(m_rate, m_saveRates);
    return m_ratesStack;
}

// Runs on each keystroke, so half-typed text is normal. Deleting 4100 digit by digit passes 410,
// 41 and 4 on, as far as the rule takes them, and the emptied field then leaves the last accepted
// value in the cubit and shows the hint.
void CurrencySettingsPage::rateEdited(const QString &text)
{
    // What cannot be used as a rate changes nothing; the last usable one stays.
    const std::optional<double> rate = usableRate(text);
    const NumberReading reading = readNumber(text, numberRule(NumberKind::rate));
    m_rateHint->setText(reading.ok() ? QString() : reading.problem);
    m_rateHint->setVisible(!rate);
    if (rate) {
        CurrencySettingsChanges changes;
        changes.usdToKhrRate = *rate;
        m_cubit->updateSettings(m_cubit->state().settings.copyWith(changes));
    }
    // Needed besides render: a text that is no usable rate changes no settings, so no new state
    // would come to refresh the button.
    showRatesSaveState();
}

// The order counts: showSaveState sets text and enabled state from the cubit's flag, and the check
// of the field comes last so that it can overrule both.
void CurrencySettingsPage::showRatesSaveState()
{
    showSaveState(m_saveRates, m_cubit->state().hasUnsavedChanges);
    // Saved, or typed back to what was saved: nothing is lost by leaving.
    if (!m_cubit->state().hasUnsavedChanges)
        markInputSaved(this);
    // Save saves what is on screen: never the last usable rate behind a field that holds none,
    // and the button says why it waits rather than "No Changes".
    if (!usableRate(m_rate->text())) {
        m_saveRates->setEnabled(false);
        m_saveRates->setText(invalidRateButtonText);
    }
}

QWidget *CurrencySettingsPage::buildDisplayTab()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);

    column->addWidget(SectionHeader(QStringLiteral("Payment Display"), form));
    m_dual = new QCheckBox(QStringLiteral("Show dual currency in payment"), form);
    m_dual->setObjectName(QStringLiteral("currencyDualDisplay"));
    column->addWidget(m_dual);
    column->addWidget(textLabel(QStringLiteral("Displays secondary currency alongside base during checkout"), TextRole::bodySmall,
                                scheme.onSurfaceVariant, form));

    column->addWidget(SectionHeader(QStringLiteral("KHR Rounding Step"), form));
    column->addWidget(textLabel(QStringLiteral("Round KHR amounts to the nearest:"), TextRole::bodyMedium, scheme.onSurface, form));
    auto *steps = new QHBoxLayout;
    for (int step : kRoundingSteps) {
        auto *chip = new QPushButton(QString::number(step) + QStringLiteral(" \u17DB"), form);
        chip->setObjectName(QStringLiteral("currencyStep%1").arg(step));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        // The step is captured by value, so each chip sends its own figure after the loop has
        // moved on.
        connect(chip, &QPushButton::clicked, this, [this, step] {
            // Picking the chip already chosen still counts as a change.
            CurrencySettingsChanges changes;
            changes.khrRoundingStep = step;
            m_cubit->updateSettings(m_cubit->state().settings.copyWith(changes));
            // The click has already toggled the chip. Rendering at once sets the chips from the
            // settings again, so the step in force stays checked even when its own chip was
            // clicked.
            render();
        });
        m_steps.append(chip);
        steps->addWidget(chip);
    }
    steps->addStretch(1);
    column->addLayout(steps);

    column->addWidget(SectionHeader(QStringLiteral("KHR Denomination Buttons"), form));
    column->addWidget(textLabel(QStringLiteral("These denominations appear in the cash payment pad:"), TextRole::bodyMedium,
                                scheme.onSurface, form));
    auto *denominations = new QWidget(form);
    auto *grid = new QHBoxLayout(denominations);
    grid->setContentsMargins(0, 0, 0, 0);
    // Fixed to US English so that thousands are grouped with commas whatever the system's locale:
    // 10000 reads 10,000.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int note : kDenominations) {
        auto *chip = new QPushButton(QStringLiteral("\u2713 ") + english.toString(note) + QStringLiteral(" \u17DB"), denominations);
        chip->setObjectName(QStringLiteral("currencyDenomination"));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setChecked(true);
        chip->setEnabled(false);
        grid->addWidget(chip);
    }
    grid->addStretch(1);
    auto *denominationScroll = new QScrollArea(form);
    denominationScroll->setFrameShape(QFrame::NoFrame);
    denominationScroll->setWidgetResizable(true);
    denominationScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    denominationScroll->setWidget(denominations);
    // The area scrolls sideways only, so its height is fixed at what the chips ask for. The 16
    // pixels on top leave space for a horizontal scroll bar.
    denominationScroll->setFixedHeight(denominations->sizeHint().height() + 16);
    column->addWidget(denominationScroll);

    column->addWidget(SectionHeader(QStringLiteral("Decimal Precision"), form));
    // These lines only inform: the precision comes from currencyDecimals for each currency and not
    // from the settings, so render has nothing to update here.
    for (SupportedCurrency currency : kCurrencies) {
        auto *line = new QHBoxLayout;
        line->addWidget(textLabel(currencyChoiceText(currency), TextRole::bodyMedium, scheme.onSurface, form), 1);
        auto *decimals = textLabel(QString::number(currencyDecimals(currency)) + QStringLiteral(" decimals"), TextRole::bodyMedium,
                                   scheme.onSurfaceVariant, form);
        decimals->setObjectName(QStringLiteral("currencyDecimals_") + currencyCode(currency));
        line->addWidget(decimals);
        column->addLayout(line);
    }
    column->addSpacing(16);
    m_saveDisplay = saveButton(QStringLiteral("currencySaveDisplay"), form);
    column->addWidget(settingsManagersOnly(m_saveDisplay, form));
    form->setObjectName(QStringLiteral("currencyDisplayForm"));
    column->addStretch(1);

    // The clicked signal reports the user's own press and passes the state after it; setChecked in
    // render does not raise it.
    connect(m_dual, &QCheckBox::clicked, this, [this](bool on) {
        CurrencySettingsChanges changes;
        changes.showDualCurrency = on;
        m_cubit->updateSettings(m_cubit->state().settings.copyWith(changes));
    });
    connect(m_saveDisplay, &QPushButton::clicked, this,
            [this] { (void)m_cubit->saveSettings(); });
    auto *scroll = scrolling(form, this);
    scroll->setObjectName(QStringLiteral("currencyDisplayTab"));
    return scroll;
}

QWidget *CurrencySettingsPage::buildAuditTab()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("currencyAuditTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    auto *refresh = new QPushButton(QStringLiteral("Refresh"), tab);
    refresh->setObjectName(QStringLiteral("currencyAuditRefresh"));
    refresh->setProperty("variant", QStringLiteral("outlined"));
    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 0, 16, 0);
    top->addStretch(1);
    top->addWidget(refresh);
    column->addLayout(top);

    m_auditStack = new QStackedWidget(tab);
    m_auditEmpty = textLabel(QStringLiteral("No rate changes recorded yet."), TextRole::bodyLarge, scheme.onSurfaceVariant, m_auditStack);
    m_auditEmpty->setObjectName(QStringLiteral("currencyAuditEmpty"));
    m_auditEmpty->setAlignment(Qt::AlignCenter);
    auto *list = new QWidget;
    m_auditRows = new QVBoxLayout(list);
    m_auditRows->setContentsMargins(0, 0, 0, 0);
    m_auditRows->setSpacing(0);
    // This stretch stays the last item: renderAuditLog inserts rows before it and clears down to
    // it, which also keeps a short log at the top.
    m_auditRows->addStretch(1);
    // The empty text is index 0 and the list index 1; renderAuditLog switches by these numbers.
    m_auditStack->addWidget(m_auditEmpty);
    m_auditStack->addWidget(scrolling(list, m_auditStack));
    column->addWidget(m_auditStack, 1);

    connect(refresh, &QPushButton::clicked, this, [this] { (void)m_cubit->loadAuditLog(); });
    return tab;
}

// Sets the controls from the cubit's state. It runs after each state change and also directly from
// the step chips, so it has to be repeatable and must not cause edits of its own.
void CurrencySettingsPage::render()
{
    const CurrencyState &state = m_cubit->state();
    const CurrencySettingsEntity &settings = state.settings;

    const bool loading = state.status == CurrencyStatus::loading;
    // The form is swapped out while loading and not rebuilt, so a rate typed before survives the
    // load.
    m_ratesStack->setCurrentWidget(loading ? m_ratesProgress : m_ratesForm);
    // Idle is the holder's state before its first load: nothing read yet to fill in.
    if (!loading && state.status != CurrencyStatus::idle && !m_rateFilled) {
        // Filled once per opening; later states never overwrite what the user typed.
        m_rateFilled = true;
        // Rounded to whole riel: 4100.6 is shown as 4101. Setting the text by code does not raise
        // textEdited, so rateEdited does not run and the cubit's rate keeps its decimals until the
        // user types.
        m_rate->setText(QString::number(std::round(settings.usdToKhrRate), 'f', 0));
    }
    selectCurrency(m_base, settings.baseCurrency);
    selectCurrency(m_secondary, settings.secondaryCurrency);
    m_lastUpdated->setVisible(settings.lastRateUpdateAt.has_value());
    if (settings.lastRateUpdateAt)
        m_lastUpdated->setText(QStringLiteral("Last updated: ")
                               + StoreClock::inStoreZone(*settings.lastRateUpdateAt).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Needs both the error status and a message, so a message still held by a later state without
    // that status is not shown.
    const bool showError = state.status == CurrencyStatus::error && state.errorMessage;
    m_error->setVisible(showError);
    m_error->setText(showError ? *state.errorMessage : QString());
    // Comes after the rate field is filled, because it judges the text in that field, and an empty
    // one counts as no usable rate.
    showRatesSaveState();

    {
        const QSignalBlocker blocker(m_dual);
        m_dual->setChecked(settings.showDualCurrency);
    }
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const QSignalBlocker blocker(m_steps[i]);
        // Paired by index: with a step of 100 only the second chip is checked. A stored step that
        // is not among the four leaves them all unchecked.
        m_steps[i]->setChecked(kRoundingSteps[i] == settings.khrRoundingStep);
    }
    showSaveState(m_saveDisplay, state.hasUnsavedChanges);
    renderAuditLog();
}

// Rebuilds the rows only when the log differs from the one shown, because render calls this on
// each state change, those from typing a rate included. m_auditShown lets the first call through:
// an empty log would equal the empty m_shownLog, and the right page of the stack would not be
// chosen.
void CurrencySettingsPage::renderAuditLog()
{
    const QList<CurrencyAuditLogEntry> &log = m_cubit->state().auditLog;
    if (m_auditShown && log == m_shownLog)
        return;
    m_auditShown = true;
    m_shownLog = log;
    // Takes items from the front until only the closing stretch is left. takeAt hands over the
    // layout item and does not delete its widget, so the two are deleted one after the other.
    while (m_auditRows->count() > 1) {
        QLayoutItem *item = m_auditRows->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < log.size(); ++i) {
        // Dividers stand between rows only: three entries give two dividers, and the first row has
        // none above it.
        if (i > 0) {
            auto *divider = new QFrame(m_auditRows->parentWidget());
            divider->setProperty("divider", true);
            divider->setFrameShape(QFrame::HLine);
            m_auditRows->insertWidget(m_auditRows->count() - 1, divider);
        }
        // The last index belongs to the stretch, and inserting there pushes it down, so the rows
        // keep the order of the log. With one row and one divider present count() is 3, and the
        // next row goes to index 2.
        m_auditRows->insertWidget(m_auditRows->count() - 1, AuditLogTile(log.at(i), m_auditRows->parentWidget()));
    }
    m_auditStack->setCurrentIndex(log.isEmpty() ? 0 : 1);
}

} // namespace zv

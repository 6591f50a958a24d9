/*
 * Lets a cashier end a shift: the shift's report is shown above a form for counted cash and notes,
 * and the count goes to the repository. The constructor builds the widgets and connects to its
 * state holders before it starts their loads. Currency settings lead to makeCashEntry, which
 * creates the amount field once; report states lead to renderReport, which rebuilds the summary.
 * The button runs closeShift, which checks the shift and the count, awaits the close and then
 * removes the page.
 */
#include "feature/pos/presentation/pages/shift_close_screen.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/module_loader.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "modules/hourly_chart/hourly_chart_module.h"
#include "feature/pos/presentation/pages/shift_cash_count.h"
#include "feature/pos/presentation/pages/shift_report_format.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/unsaved_input.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace zv {

namespace {

const QString kShiftCloseScreenTag = QStringLiteral("[ShiftClose]");

QFrame *card(QWidget *parent, const QString &objectName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // A dynamic property that a style sheet can select on, whatever the frame's object name is.
    frame->setProperty("card", true);
    return frame;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setFont(AppTheme::current().font(TextRole::titleMedium));
    return label;
}

// One Z-report figure: icon and value in the card's colour, the label beneath.
QFrame *statCard(QWidget *parent, const QString &objectName, const QString &label, const QString &value,
                 QStyle::StandardPixmap icon, const QColor &color)
{
    QFrame *frame = card(parent, objectName);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    auto *iconLabel = plainLabel(frame);
    iconLabel->setPixmap(frame->style()->standardIcon(icon).pixmap(20, 20));
    auto *valueLabel = plainLabel(value, frame);
    // The value's name is derived from the card's, so "shiftCloseRevenue" holds
    // "shiftCloseRevenueValue"; renaming a card renames both.
    valueLabel->setObjectName(objectName + QStringLiteral("Value"));
    QFont bold = AppTheme::current().font(TextRole::titleMedium);
    bold.setBold(true);
    valueLabel->setFont(bold);
    // The colour passes through readableOn with the card's background first, so the one drawn can
    // differ from the one passed in.
    valueLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(readableOn(color, AppTheme::current().card().background).name()));
    top->addWidget(iconLabel);
    top->addWidget(valueLabel, 1);
    auto *caption = plainLabel(label, frame);
    caption->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    caption->setWordWrap(true);
    column->addLayout(top);
    column->addWidget(caption);
    return frame;
}

QWidget *paymentRow(QWidget *parent, const QString &objectName, const QString &label, double amount,
                    QStyle::StandardPixmap icon)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto *iconLabel = plainLabel(row);
    iconLabel->setPixmap(row->style()->standardIcon(icon).pixmap(18, 18));
    auto *amountLabel = plainLabel(posMoneyText(amount), row);
    amountLabel->setObjectName(objectName + QStringLiteral("Amount"));
    QFont semiBold = amountLabel->font();
    semiBold.setWeight(QFont::DemiBold);
    amountLabel->setFont(semiBold);
    line->addWidget(iconLabel);
    // The label takes the spare width, which pushes the amounts to the right edge where they line
    // up from row to row.
    line->addWidget(plainLabel(label, row), 1);
    line->addWidget(amountLabel);
    return row;
}

// The chart module, loaded once.
HourlyChartFactory shiftCloseChartFactory()
{
    // A local static is initialised on the first call, and a null result is kept as well, so a
    // module that was not found is not looked for again in this run. The cast checks nothing: the
    // module's function must have exactly the signature of HourlyChartFactory.
    static const auto factory
        = reinterpret_cast<HourlyChartFactory>(resolveModuleSymbol(hourlyChartModuleName, hourlyChartFactorySymbol));
    return factory;
}

// Bars at each reported hour, drawn by the chart module; nullptr without it.
QWidget *hourlyChart(QWidget *parent, const QList<PosHourlySaleEntity> &hours)
{
    const HourlyChartFactory factory = shiftCloseChartFactory();
    if (!factory)
        return nullptr;
    HourlyChartSpec spec;
    // Values and labels grow together, so an index means the same hour in both. Hours missing from
    // the report get no gap: sales at 9 and 11 give two neighbouring bars, "9h" and "11h".
    for (const PosHourlySaleEntity &hour : hours) {
        spec.values << hour.revenue;
        spec.labels << QString::number(hour.hour) + QStringLiteral("h");
    }
    spec.top = hourlyChartTop(hours);
    spec.color = AppTheme::current().scheme().primary;
    spec.labelFont = AppTheme::current().font(TextRole::labelSmall);
    QWidget *view = factory(parent, spec);
    // The factory itself may also decline, which the caller treats like a missing module.
    if (!view)
        return nullptr;
    view->setObjectName(QStringLiteral("shiftCloseChart"));
    view->setProperty("chartTop", spec.top);
    view->setMinimumSize(220, 140);
    return view;
}

// Builds the whole summary from one report with the texts and colours of the moment. Nothing in it
// updates itself, which is why renderReport replaces it on a new state or language.
QWidget *zReportSummary(QWidget *parent, const PosZReportEntity &report)
{
    const AppTheme &theme = AppTheme::current();
    auto *summary = new QWidget(parent);
    summary->setObjectName(QStringLiteral("shiftCloseSummary"));
    auto *column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(heading(t("pos.shift_close.daily_summary"), summary));

    const QColor blue(0x1E, 0x88, 0xE5), green(0x2E, 0x7D, 0x32), orange(0xEF, 0x6C, 0x00), red(0xC6, 0x28, 0x28);
    // The warning colour of the toasts: a drawer a little short is not a balanced one.
    const QColor warning(0xE6, 0x51, 0x00);
    const CashVarianceTone tone = cashVarianceTone(report.cashVariance);
    // Only the two tones named here stand out; any other one is shown in green.
    const QColor varianceColor = tone == CashVarianceTone::alarm ? red
                                 : tone == CashVarianceTone::shortage ? warning
                                                                       : green;
    auto *cards = new QGridLayout;
    cards->setSpacing(12);
    // The sales count is written with the digit grouping of the app's language, not of the
    // system's.
    const QLocale locale(Translator::instance().language());
    cards->addWidget(statCard(summary, QStringLiteral("shiftCloseTotalSales"), t("pos.shift_close.total_sales"),
                              locale.toString(report.totalSalesCount), QStyle::SP_FileDialogDetailedView, blue),
                     0, 0);
    cards->addWidget(statCard(summary, QStringLiteral("shiftCloseRevenue"), t("pos.shift_close.revenue"),
                              posMoneyText(report.totalRevenue), QStyle::SP_DialogApplyButton, green),
                     0, 1);
    cards->addWidget(statCard(summary, QStringLiteral("shiftCloseDiscounts"), t("pos.shift_close.discounts"),
                              posMoneyText(report.totalDiscountsGiven), QStyle::SP_FileDialogInfoView, orange),
                     0, 2);
    cards->addWidget(statCard(summary, QStringLiteral("shiftCloseVariance"), t("pos.shift_close.cash_variance"),
                              cashVarianceText(report.cashVariance), QStyle::SP_BrowserReload, varianceColor),
                     0, 3);
    for (int c = 0; c < 4; ++c)
        cards->setColumnStretch(c, 1);
    column->addLayout(cards);

    QFrame *payments = card(summary, QStringLiteral("shiftClosePayments"));
    auto *paymentsLayout = new QHBoxLayout(payments);
    paymentsLayout->setContentsMargins(16, 12, 16, 12);
    auto *rows = new QVBoxLayout;
    rows->addWidget(heading(t("pos.shift_close.payment_breakdown"), payments));
    rows->addWidget(paymentRow(payments, QStringLiteral("shiftClosePaymentCash"), t("pos.payment.cash"),
                               report.cashSales, QStyle::SP_DialogYesButton));
    rows->addWidget(paymentRow(payments, QStringLiteral("shiftClosePaymentCard"), t("pos.payment.card"),
                               report.cardSales, QStyle::SP_DriveHDIcon));
    rows->addWidget(paymentRow(payments, QStringLiteral("shiftClosePaymentQr"), t("pos.payment.qr"), report.qrSales,
                               QStyle::SP_FileDialogContentsView));
    // Keeps the rows at the top when the chart beside them makes the card taller.
    rows->addStretch();
    paymentsLayout->addLayout(rows, 1);
    // Without hourly figures or without the chart module nothing is added, and the payment rows
    // fill the card.
    if (!report.hourlySales.isEmpty())
        if (QWidget *chart = hourlyChart(payments, report.hourlySales))
            paymentsLayout->addWidget(chart, 1);
    column->addWidget(payments);
    Q_UNUSED(theme);
    return summary;
}

} // namespace

// The state shared by the constructor and the later steps. The plain widget pointers refer to
// children of the screen, which Qt deletes with it; the navigator is no child and can go first, so
// it is held by a QPointer that turns null.
struct ShiftCloseScreen::Parts {
    std::shared_ptr<PosShiftReportCubit> report;
    QPointer<Navigator> navigator;
    QVBoxLayout *reportArea = nullptr;
    // The widget now shown in reportArea, or null when there is no report to show.
    QWidget *reportContent = nullptr;
    // Null when no currency repository is registered or fetching it failed; the fallback settings
    // are used then.
    std::shared_ptr<CurrencyCubit> currency;
    QVBoxLayout *cashSlot = nullptr;
    // Null until makeCashEntry has run, so closeShift has to check it.
    CurrencyAmountField *closingCash = nullptr;
    QLabel *cashError = nullptr;
    CustomTextField *notes = nullptr;
    PrimaryElevatedButton *button = nullptr;
    // The settings the entry was made with; the count is read at its rate.
    CurrencySettingsEntity cashSettings;
    // True from the moment a close is sent until it fails; it stays true after a success.
    bool busy = false;

    void makeCashEntry();

    // Bound to `screen`.
    Job<> closeShift(ShiftCloseScreen *screen);
};

ShiftCloseScreen::ShiftCloseScreen(std::shared_ptr<PosShiftReportCubit> report, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("shiftCloseScreen"));
    m_d->report = std::move(report);
    m_d->navigator = navigator;
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(QString(), this);
    bar->setObjectName(QStringLiteral("shiftCloseAppBar"));
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.scheme().outlineVariant.name()));

    // Made without a parent, because the scroll area takes ownership of it in setWidget.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // Added ahead of the form while still empty, so that a report arriving later appears above it.
    m_d->reportArea = new QVBoxLayout;
    column->addLayout(m_d->reportArea);

    QFrame *form = card(content, QStringLiteral("shiftCloseForm"));
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 16);
    formLayout->setSpacing(12);
    QLabel *formTitle = heading(QString(), form);
    formLayout->addWidget(formTitle);
    // The entry is made once the currency settings are read, so that it starts in the
    // drawer's currency.
    m_d->cashSlot = new QVBoxLayout;
    m_d->cashSlot->setContentsMargins(0, 0, 0, 0);
    formLayout->addLayout(m_d->cashSlot);
    m_d->cashError = plainLabel(form);
    m_d->cashError->setObjectName(QStringLiteral("shiftCloseCashError"));
    m_d->cashError->setWordWrap(true);
    m_d->cashError->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme().error.name()));
    m_d->cashError->hide();
    formLayout->addWidget(m_d->cashError);
    m_d->notes = new CustomTextField(QString(), 3, form);
    m_d->notes->setObjectName(QStringLiteral("shiftCloseNotes"));
    formLayout->addWidget(m_d->notes);
    // The returned job is dropped on purpose of the call being fire-and-forget: closeShift reports
    // its own errors, and its busy flag handles repeated presses.
    m_d->button = CustomButtons::primaryElevatedButton(theme, QString(), [this] { (void)m_d->closeShift(this); }, false,
                                                     PrimaryElevatedButton::fullWidth, form);
    m_d->button->setObjectName(QStringLiteral("shiftCloseButton"));
    formLayout->addWidget(m_d->button);
    column->addWidget(form);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(divider);
    layout->addWidget(scroll, 1);
    // The widgets above were created with blank texts and get their words here. The cash field is
    // left out because it may not exist yet; makeCashEntry labels it.
    applyTexts(this, [this, bar, formTitle] {
        bar->setTitle(t("common.close_shift"));
        formTitle->setText(t("pos.shift_close.form_title"));
        m_d->cashError->setText(t("pos.shift_close.count_required"));
        m_d->notes->setLabel(t("pos.shift_close.notes_optional"));
        m_d->button->setText(t("pos.shift_close.button"));
    });

    // A failed lookup is logged and does not stop the page: the shift can still be closed with a
    // count in dollars.
    try {
        if (sl().isRegistered<CurrencyRepository>())
            m_d->currency = std::make_shared<CurrencyCubit>(sl().get<CurrencyRepository>());
    } catch (const std::exception &e) {
        qWarning().noquote() << kShiftCloseScreenTag << "no currency settings:" << QString::fromUtf8(e.what());
    }
    if (m_d->currency) {
        // Connected before the load starts, so a result that arrives at once is not missed.
        connect(m_d->currency.get(), &StateHolder::stateChanged, this, [this] { m_d->makeCashEntry(); });
        (void)m_d->currency->loadSettings();
    } else {
        // No state change will ever come without the cubit, so the field is made right away.
        m_d->makeCashEntry();
    }

    // The report is optional; without it the form works alone.
    if (m_d->report) {
        connect(m_d->report.get(), &StateHolder::stateChanged, this, [this] { renderReport(); });
        onLanguageChange(this, [this] { renderReport(); });
        // The cubit was handed in from outside and may already hold a state, so that one is drawn
        // without waiting for a change.
        renderReport();
        const auto &shift = AuthService::shared()->posShift();
        // A shift with a blank id has no summary to ask for.
        if (shift && !shift->id.trimmed().isEmpty())
            (void)m_d->report->loadShiftSummary(shift->id);
    }
}

ShiftCloseScreen::~ShiftCloseScreen() = default;

void ShiftCloseScreen::Parts::makeCashEntry()
{
    // An existing field is never replaced, so a later state change cannot wipe an amount already
    // typed. While the settings are idle or loading the method waits for the next change; any
    // other status lets it go on with the settings the state holds.
    if (closingCash || (currency && (currency->state().status == CurrencyStatus::idle
                                     || currency->state().status == CurrencyStatus::loading)))
        return;
    // Kept as a copy, so that closeShift reads the count with the rate the field was built with
    // even if the cubit's state changes afterwards.
    cashSettings = currency ? currency->state().settings : shiftCashFallbackSettings();
    // Typing hides the request for a count. The parent is the form, reached through the error
    // label, which the constructor must therefore create before this runs.
    closingCash = new CurrencyAmountField(0.0, cashSettings, [this](double) { cashError->hide(); }, QString(), {}, false,
                                          cashError->parentWidget());
    closingCash->setObjectName(QStringLiteral("shiftCloseCash"));
    // The label names the currency being typed, and follows the switch.
    const auto label = [field = closingCash](SupportedCurrency typed) {
        field->setLabel(t("pos.shift_close.closing_cash_label", {{"symbol", currencySymbol(typed)}}));
    };
    // Called once by hand, since the callback below is for later switches of the currency.
    label(closingCash->inputCurrency());
    closingCash->setOnInputCurrencyChanged(label);
    cashSlot->addWidget(closingCash);
}

void ShiftCloseScreen::renderReport()
{
    // The old content leaves the layout at once but is deleted from the event loop, after the
    // current signal has been handled. Clearing the pointer matters for states that show nothing:
    // otherwise the next call would touch a deleted widget.
    if (m_d->reportContent) {
        m_d->reportArea->removeWidget(m_d->reportContent);
        m_d->reportContent->deleteLater();
        m_d->reportContent = nullptr;
    }
    const PosShiftReportState &state = m_d->report->state();
    if (state.status == PosShiftReportStatus::loading) {
        auto *spinner = new QProgressBar(this);
        spinner->setObjectName(QStringLiteral("shiftCloseReportLoading"));
        // A range of 0 to 0 makes the bar a running busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedHeight(6);
        m_d->reportContent = spinner;
    } else if (state.status == PosShiftReportStatus::loaded && state.report) {
        m_d->reportContent = zReportSummary(this, *state.report);
    }
    if (m_d->reportContent)
        m_d->reportArea->addWidget(m_d->reportContent);
}

Job<> ShiftCloseScreen::Parts::closeShift(ShiftCloseScreen *screen)
{
    if (busy)
        co_return;
    const QString notesText = notes->text().trimmed();
    // Blank notes are sent as none, so a text of spaces counts as no note.
    const std::optional<QString> trimmedNotes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    const std::shared_ptr<AuthService> auth = AuthService::shared();
    const auto shift = auth->posShift();
    const QString terminalId = shift ? shift->terminalId.trimmed() : QString();
    // The repository closes by terminal, so a shift without a terminal id cannot be closed and
    // stops here.
    if (!shift || terminalId.isEmpty()) {
        AppMessage::error(screen, t("pos.shift_close.failed"));
        co_return;
    }
    // An empty drawer is counted as 0; an empty entry is no count at all.
    const std::optional<money::Cents> counted = closingCash ? shiftCashCents(*closingCash, cashSettings) : std::nullopt;
    if (!counted) {
        // A text the entry refuses says why under it; only no count at all asks for one.
        cashError->setVisible(!closingCash || closingCash->refusal().isEmpty());
        // The cursor goes back to the field, ready for the missing or corrected count.
        if (closingCash)
            closingCash->lineEdit()->setFocus();
        co_return;
    }
    std::shared_ptr<PosRepository> repository;
    // Fetched before the busy flag is set, so a failed lookup shows its message and leaves the
    // button ready.
    try {
        repository = sl().get<PosRepository>();
    } catch (const std::exception &e) {
        AppMessage::error(screen, QString::fromUtf8(e.what()));
        co_return;
    }
    // Nothing is awaited before this line, so a second press finds the flag set and cannot send
    // the close twice. The early returns above come before it and need no reset.
    busy = true;
    button->setLoading(true);
    // The failure's text, or none once closed. Only a confirmed close leaves the session without
    // its shift, also when the screen has gone meanwhile.
    auto close = [](std::shared_ptr<PosRepository> repo, std::shared_ptr<AuthService> session, QString terminal,
                    double cashCounted, std::optional<QString> closingNotes) -> QCoro::Task<std::optional<QString>> {
        try {
            co_await repo->closeShift(terminal, cashCounted, closingNotes);
        } catch (const std::exception &e) {
            // The exception becomes a text here, which skips the clearing of the session below:
            // the shift stays in place for another try.
            co_return QString::fromUtf8(e.what());
        }
        session->clearPosSession();
        co_return std::nullopt;
    };
    const std::optional<QString> failure =
        co_await close(repository, auth, terminalId, money::dollarsFromCents(*counted), trimmedNotes);
    if (failure) {
        AppMessage::error(screen, *failure);
        // Both are reset so that the cashier can try again; the typed count and notes are left as
        // they are.
        busy = false;
        button->setLoading(false);
        co_return;
    }
    AppMessage::success(screen, t("pos.shift_close.success"));
    // busy stays set on this path, so a further press while the page is being removed does
    // nothing. The navigator may be gone, or the page may already have left it, hence both checks.
    if (navigator && navigator->contains(screen))
        navigator->removePage(screen);
}

} // namespace zv

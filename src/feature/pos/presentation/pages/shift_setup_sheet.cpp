/*
 * Shows a modal bottom sheet on which a cashier picks a terminal and then resumes the shift found
 * there or opens one with a counted float. ShiftSetupSheet::show() is the way in: it returns the
 * session's own shift at once if that belongs to the cashier, otherwise it reads the currency
 * settings, opens the dialog, starts load() and waits for the dialog to finish. Inside the dialog
 * the coroutines and button handlers change the state members and then call render(), which picks
 * the view from them. A tapped terminal goes through select(), then submit() leads to
 * resumeShift() or openShift(), and both end in finishWith().
 */
#include "feature/pos/presentation/pages/shift_setup_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/pages/shift_cash_count.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <vector>

namespace zv {

namespace {

const QString kShiftSetupSheetTag = QStringLiteral("[ShiftSetup]");

QString shiftSetupSheetFailureText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// One row of the sheet: a terminal and the shift the service reports for it and the cashier.
struct TerminalShiftInfo {
    PosTerminalEntity terminal;
    // Empty when the service knows of no shift, and also when the lookup failed.
    std::optional<PosShiftEntity> shift;

    // Whose shift it is is left to the service: it answered this cashier's lookup.
    bool hasOpenShift() const { return isUsablePosShift(shift); }
};

QProgressBar *smallSpinner(QWidget *parent, int width = 18)
{
    auto *spinner = new QProgressBar(parent);
    // An empty range puts the bar into its busy animation instead of showing a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(width, 6);
    return spinner;
}

QLabel *shiftSetupSheetIconLabel(QWidget *parent, const QIcon &icon, int size)
{
    auto *label = plainLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    // Lets a click on the icon fall through to the widget beneath it, such as the tile button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The sheet itself. What is visible follows from m_selected, m_loading, m_error and m_rows, so a
// change to one of them shows only after the next render().
class ShiftSetupDialog final : public QDialog {
public:
    ShiftSetupDialog(std::shared_ptr<PosRepository> repository, std::shared_ptr<AuthService> auth, QString cashierId,
                     CurrencySettingsEntity currency, QWidget *parent);

    // Has a value only after finishWith(); a sheet that was dismissed first answers with no shift.
    std::optional<PosShiftEntity> chosen() const { return m_chosen; }
    // Fills the list from scratch, for the first showing as well as for the retry button.
    Job<> load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A failed lookup while loading counts as no shift on that terminal.
    Job<std::optional<PosShiftEntity>> shiftOrNone(QString terminalId);
    // The row is taken by value: the coroutine outlives the tile that started it, and the list is
    // rebuilt while it waits.
    Job<> select(TerminalShiftInfo row);
    Job<> openShift(TerminalShiftInfo row, money::Cents openingFloat);
    // A float far beyond any till's (a riel amount typed as dollars, say) is opened only once
    // the cashier confirms it.
    Job<> confirmLargeFloat(TerminalShiftInfo row, money::Cents openingFloat);
    void resumeShift(const TerminalShiftInfo &row);
    void back();
    void submit();
    void finishWith(const PosShiftEntity &shift);

    void render();
    void renderList();
    void buildOpenView();
    void placeOnParent();

    std::shared_ptr<PosRepository> m_repository;
    std::shared_ptr<AuthService> m_auth;
    QString m_cashierId;
    CurrencySettingsEntity m_currency;

    QList<TerminalShiftInfo> m_rows;
    // True from the start, so that the render() in the constructor already shows the loading view.
    bool m_loading = true;
    // Set while a shift is being opened: submit() and back() then do nothing, and the header
    // buttons and the action are disabled.
    bool m_busy = false;
    // Decides between the two halves of the sheet: empty shows the terminal list or one of its
    // substitutes, a value shows the open view.
    std::optional<TerminalShiftInfo> m_selected;
    // The terminal a request is running for. While it is set, its tile shows a spinner and taps on
    // the tiles are ignored.
    std::optional<QString> m_checkingId;
    // Text for the banner; an empty optional hides it.
    std::optional<QString> m_error;
    std::optional<PosShiftEntity> m_chosen;
    // The float as last read from the entry: an empty entry is 0.
    money::Cents m_amount = 0;
    // True from the moment the large float question is scheduled until it is answered, so a second
    // Enter cannot queue another one.
    bool m_confirming = false;
    // Screen position where the drag began; -1 means that no drag is running.
    int m_dragStartY = -1;
    int m_dragStartHeight = 0;

    QFrame *m_handle;
    QToolButton *m_back;
    QToolButton *m_close;
    QLabel *m_title;
    QLabel *m_subtitle;
    QFrame *m_banner;
    QLabel *m_bannerText;
    QStackedWidget *m_body;
    QWidget *m_loadingView;
    QWidget *m_noTerminalsView;
    QScrollArea *m_listView;
    QWidget *m_fatalView;
    // This and the three pointers below exist only while a terminal is selected: buildOpenView()
    // sets them and render() clears them together.
    QWidget *m_openView = nullptr;
    // Stays null when the selected terminal has a shift to resume, so each use checks it first.
    CurrencyAmountField *m_amountEntry = nullptr;
    QPushButton *m_action = nullptr;
    QProgressBar *m_actionSpinner = nullptr;
};

ShiftSetupDialog::ShiftSetupDialog(std::shared_ptr<PosRepository> repository, std::shared_ptr<AuthService> auth,
                                   QString cashierId, CurrencySettingsEntity currency, QWidget *parent)
    : QDialog(parent), m_repository(std::move(repository)), m_auth(std::move(auth)), m_cashierId(std::move(cashierId)),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("shiftSetupSheet"));
    setWindowTitle(t("pos_shift_setup.title"));
    setModal(true);
    const ColorScheme &scheme = AppTheme::current().scheme();

    m_handle = new QFrame(this);
    m_handle->setObjectName(QStringLiteral("shiftSetupHandle"));
    m_handle->setFixedSize(36, 4);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(scheme.outlineVariant.name()));
    // The handle is a plain frame without drag signals; its mouse events are read in
    // eventFilter().
    m_handle->installEventFilter(this);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("shiftSetupBack"));
    m_back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), scheme.onSurface, 22));
    m_back->setToolTip(t("common.back"));
    m_back->setAutoRaise(true);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("shiftSetupClose"));
    m_close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurface, 22));
    m_close->setToolTip(t("common.close"));
    m_close->setAutoRaise(true);
    m_title = plainLabel(this);
    m_title->setObjectName(QStringLiteral("shiftSetupTitle"));
    m_title->setFont(AppTheme::current().font(TextRole::titleLarge));
    m_subtitle = plainLabel(this);
    m_subtitle->setObjectName(QStringLiteral("shiftSetupSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));

    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("shiftSetupBanner"));
    // The id selector keeps the background and the rounded corners on the banner frame, while the
    // label rule colours the text inside it.
    m_banner->setStyleSheet(QStringLiteral("#shiftSetupBanner { background: %1; border-radius: 12px; } QLabel { color: %2; }")
                                .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name()));
    m_bannerText = plainLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("shiftSetupBannerText"));
    m_bannerText->setWordWrap(true);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->addWidget(shiftSetupSheetIconLabel(m_banner, SvgIcon::icon(QStringLiteral("warning"), scheme.onErrorContainer, 20), 20));
    bannerRow->addWidget(m_bannerText, 1);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("shiftSetupBody"));

    m_loadingView = new QWidget(m_body);
    m_loadingView->setObjectName(QStringLiteral("shiftSetupLoading"));
    {
        auto *column = new QVBoxLayout(m_loadingView);
        column->addStretch();
        column->addWidget(smallSpinner(m_loadingView, 120), 0, Qt::AlignHCenter);
        column->addStretch();
    }

    m_noTerminalsView = new QWidget(m_body);
    m_noTerminalsView->setObjectName(QStringLiteral("shiftSetupNoTerminals"));
    {
        auto *column = new QVBoxLayout(m_noTerminalsView);
        column->addStretch();
        column->addWidget(shiftSetupSheetIconLabel(m_noTerminalsView, style()->standardIcon(QStyle::SP_DriveNetIcon), 48), 0,
                          Qt::AlignHCenter);
        auto *title = plainLabel(t("pos_shift_setup.no_terminals_title"), m_noTerminalsView);
        title->setFont(AppTheme::current().font(TextRole::titleMedium));
        auto *text = plainLabel(t("pos_shift_setup.no_terminals_body"), m_noTerminalsView);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto *close = new QPushButton(t("common.close"), m_noTerminalsView);
        close->setObjectName(QStringLiteral("shiftSetupNoTerminalsClose"));
        connect(close, &QPushButton::clicked, this, &ShiftSetupDialog::reject);
        column->addWidget(title, 0, Qt::AlignHCenter);
        column->addWidget(text);
        column->addWidget(close, 0, Qt::AlignHCenter);
        column->addStretch();
    }

    m_listView = new QScrollArea(m_body);
    m_listView->setObjectName(QStringLiteral("shiftSetupList"));
    m_listView->setWidgetResizable(true);
    m_listView->setFrameShape(QFrame::NoFrame);

    m_fatalView = new QWidget(m_body);
    m_fatalView->setObjectName(QStringLiteral("shiftSetupFatal"));
    {
        auto *column = new QVBoxLayout(m_fatalView);
        column->addStretch();
        column->addWidget(shiftSetupSheetIconLabel(m_fatalView, SvgIcon::icon(QStringLiteral("error_outline"), scheme.error, 48), 48), 0,
                          Qt::AlignHCenter);
        auto *text = plainLabel(t("pos_shift_setup.load_error"), m_fatalView);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18),
                                      t("pos_shift_setup.retry"), m_fatalView);
        retry->setObjectName(QStringLiteral("shiftSetupRetry"));
        // The whole load is repeated, terminals and shifts alike; load() clears the error itself.
        connect(retry, &QPushButton::clicked, this, [this] { (void)load(); });
        column->addWidget(text);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch();
    }
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. The open view is not among these pages, as it depends on the chosen terminal and is
    // added later.
    for (QWidget *view : {m_loadingView, m_noTerminalsView, static_cast<QWidget *>(m_listView), m_fatalView})
        m_body->addWidget(view);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addWidget(m_back, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(m_handle, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    layout->addWidget(m_banner);
    layout->addWidget(m_body, 1);

    connect(m_back, &QToolButton::clicked, this, [this] { back(); });
    connect(m_close, &QToolButton::clicked, this, &ShiftSetupDialog::reject);
    // Has to come last: render() touches the header, the banner and the pages of the stack, all of
    // which must exist by then.
    render();
}

void ShiftSetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeOnParent();
}

// A sheet along the bottom of the calling window, 55% of its height.
void ShiftSetupDialog::placeOnParent()
{
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // A window's geometry is in screen coordinates, which is also what setGeometry() expects for a
    // dialog. The fixed rectangle stands in when there is no parent.
    const QRect area = host ? host->geometry() : QRect(0, 0, 1366, 768);
    // A window of 1366 by 768 gives a sheet 640 wide, starting 363 from the left edge, and 422
    // high; a window narrower than 640 is filled across.
    const int width = std::min(area.width(), 640);
    const int height = int(area.height() * 0.55);
    setGeometry(area.x() + (area.width() - width) / 2, area.bottom() - height, width, height);
}

// Dragging the handle resizes the sheet between 35% and 90% of the window; dragging it
// below the lower bound dismisses it.
bool ShiftSetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_handle)
        return QDialog::eventFilter(watched, event);
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // The bounds are taken from the window's height at the time of each event, so they follow a
    // window that was resized.
    const int full = host ? host->height() : 768;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Screen coordinates are needed because the handle moves along with the sheet during the
        // drag; a position relative to the handle would shift under the pointer.
        m_dragStartY = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
        m_dragStartHeight = height();
        return true;
    case QEvent::MouseMove:
        if (m_dragStartY >= 0) {
            // Negative when the pointer moves up, which makes the sheet taller.
            const int dy = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - m_dragStartY;
            // With a window 768 high the bounds are 268 and 691. A sheet of 422 dragged up by 100
            // becomes 522, and dragged down by 200 it stops at 268.
            const int next = std::clamp(m_dragStartHeight - dy, int(full * 0.35), int(full * 0.9));
            // Moves the top edge only. QRect::bottom() is the last row inside the rectangle, hence
            // the + 1 that keeps the lower edge where it was.
            setGeometry(x(), geometry().bottom() - next + 1, width(), next);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragStartY >= 0) {
            // Measured again from the pointer rather than from the sheet, because the sheet stops
            // shrinking at its lower bound and cannot tell how far the drag went on.
            const int dy = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - m_dragStartY;
            m_dragStartY = -1;
            // Dismissal needs 40 pixels beyond the lower bound, so that a drag which merely ends
            // at the smallest size keeps the sheet. In a window 768 high the limit is 228: a sheet
            // of 422 closes after a pull of 195.
            if (m_dragStartHeight - dy < int(full * 0.35) - 40)
                reject();
        }
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Brings every widget in line with the state members. It may be called at any time and as often as
// needed; the open view is kept between calls, the list is built anew.
void ShiftSetupDialog::render()
{
    // Enter belongs to the amount entry; no button of the sheet is clicked by it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    if (!m_selected) {
        m_title->setText(t("pos_shift_setup.title"));
        m_subtitle->setText(t("pos_shift_setup.subtitle"));
    } else if (m_selected->hasOpenShift()) {
        m_title->setText(t("pos_shift_setup.resume_title"));
        m_subtitle->setText(t("pos_shift_setup.resume_subtitle"));
    } else {
        m_title->setText(t("pos_shift_setup.open_title"));
        m_subtitle->setText(t("pos_shift_setup.open_subtitle"));
    }
    // There is nothing to go back to from the list, so the button exists for the eye only with a
    // terminal selected.
    m_back->setVisible(m_selected.has_value());
    m_back->setEnabled(!m_busy);
    m_close->setEnabled(!m_busy);
    m_banner->setVisible(m_error.has_value());
    m_bannerText->setText(m_error.value_or(QString()));

    // A selection comes before loading, errors and an empty list: an error that arises with a
    // terminal selected shows in the banner above the form, which stays in place.
    if (m_selected) {
        // Built once for each selection. Rebuilding it on every call would throw away the amount
        // typed so far, for example after an attempt to open that failed.
        if (!m_openView)
            buildOpenView();
        const bool resume = m_selected->hasOpenShift();
        m_action->setEnabled(!m_busy);
        m_actionSpinner->setVisible(m_busy);
        if (resume)
            m_action->setText(m_busy ? t("pos_shift_setup.resuming") : t("pos_shift_setup.resume_button"));
        else
            m_action->setText(m_busy ? t("pos_shift_setup.opening") : t("pos_shift_setup.open_button"));
        m_body->setCurrentWidget(m_openView);
        // The loop at the top may have run before this button was built, so it is set here as
        // well.
        m_action->setAutoDefault(false);
        // Puts the cursor back into the amount, also after a failed attempt; while busy the focus
        // is left alone.
        if (m_amountEntry && !m_busy)
            m_amountEntry->lineEdit()->setFocus();
        return;
    }
    if (m_openView) {
        // Taking a page out of the stack does not delete it, so the widget is handed on to
        // retireWidget() afterwards.
        m_body->removeWidget(m_openView);
        retireWidget(m_openView);
        m_openView = nullptr;
        // The entry, the action and its spinner are children of the retired view and would dangle
        // if these pointers were kept.
        m_amountEntry = nullptr;
        m_action = nullptr;
        m_actionSpinner = nullptr;
    }
    // Asked before the row count, because load() empties the rows first: no rows means no
    // terminals only once loading is over.
    if (m_loading)
        m_body->setCurrentWidget(m_loadingView);
    else if (!m_error && m_rows.isEmpty())
        m_body->setCurrentWidget(m_noTerminalsView);
    else if (!m_error) {
        renderList();
        // The tiles are new since the loop at the top ran, so they need the same treatment.
        for (QPushButton *button : m_listView->findChildren<QPushButton *>())
            button->setAutoDefault(false);
        m_body->setCurrentWidget(m_listView);
    } else
        m_body->setCurrentWidget(m_fatalView);
}

// Builds the whole list again from m_rows and m_checkingId and swaps it in, which is how a tile
// gains or loses its spinner and its badge changes.
void ShiftSetupDialog::renderList()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // A copy, since the click handler below keeps it while m_rows may be cleared or replaced.
        const TerminalShiftInfo row = m_rows.at(i);
        const bool checking = m_checkingId && *m_checkingId == row.terminal.id;
        auto *tile = new QPushButton(content);
        // The number makes the name unique within the list. It has to be set before the style
        // sheet below, which reads it back for its selector.
        tile->setObjectName(QStringLiteral("shiftSetupTile") + QString::number(i));
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(64);
        tile->setStyleSheet(QStringLiteral("QPushButton#%1 { border: %2px solid %3; border-radius: 14px; "
                                           "background: %4; text-align: left; }")
                                .arg(tile->objectName(), checking ? QStringLiteral("2") : QStringLiteral("1"),
                                     checking ? scheme.primary.name() : scheme.outlineVariant.name(),
                                     scheme.surfaceContainerLowest.name()));
        auto *line = new QHBoxLayout(tile);
        line->setContentsMargins(14, 8, 14, 8);
        line->addWidget(shiftSetupSheetIconLabel(tile, style()->standardIcon(QStyle::SP_ComputerIcon), 28));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(row.terminal.name, tile);
        name->setObjectName(QStringLiteral("shiftSetupTileName"));
        QFont semiBold = name->font();
        semiBold.setWeight(QFont::DemiBold);
        name->setFont(semiBold);
        texts->addWidget(name);
        // A missing code and an empty one are treated alike: the tile then has no second line.
        const QString code = row.terminal.code.value_or(QString());
        if (!code.isEmpty()) {
            auto *codeLabel = plainLabel(code, tile);
            codeLabel->setObjectName(QStringLiteral("shiftSetupTileCode"));
            codeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            texts->addWidget(codeLabel);
        }
        line->addLayout(texts, 1);
        // The spinner takes the place of the badge, as the answer being fetched may change what
        // the badge says.
        if (checking) {
            auto *spinner = smallSpinner(tile, 28);
            spinner->setObjectName(QStringLiteral("shiftSetupTileSpinner"));
            line->addWidget(spinner);
        } else {
            const bool resume = row.hasOpenShift();
            auto *badge = plainLabel(resume ? t("pos_shift_setup.badge_resume") : t("pos_shift_setup.badge_start"), tile);
            badge->setObjectName(QStringLiteral("shiftSetupBadge"));
            badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;")
                                     .arg(resume ? scheme.primaryContainer.name() : scheme.secondaryContainer.name(),
                                          resume ? scheme.onPrimaryContainer.name()
                                                 : scheme.onSecondaryContainer.name()));
            line->addWidget(badge);
        }
        // The labels cover much of the button; with mouse events passing through them, a click on
        // the text counts as a click on the tile.
        for (QLabel *label : tile->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // One check runs at a time: a tap during a running lookup is dropped, so two answers
        // cannot compete for the selection.
        connect(tile, &QPushButton::clicked, this, [this, row] {
            if (m_checkingId)
                return;
            (void)select(row);
        });
        column->addWidget(tile);
    }
    column->addStretch();
    // The old list holds the tile being tapped: it goes once the tap is over.
    replaceScrollContent(m_listView, content);
}

// Builds the page for the selected terminal, either with a hint to resume or with an entry for the
// float. The caller must have set m_selected, and render() fills in the button's text and state
// afterwards.
void ShiftSetupDialog::buildOpenView()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const TerminalShiftInfo row = *m_selected;
    m_openView = new QWidget(m_body);
    m_openView->setObjectName(QStringLiteral("shiftSetupOpenView"));
    auto *column = new QVBoxLayout(m_openView);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);

    auto *summary = new QFrame(m_openView);
    summary->setObjectName(QStringLiteral("shiftSetupSummary"));
    summary->setProperty("card", true);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->addWidget(shiftSetupSheetIconLabel(summary, style()->standardIcon(QStyle::SP_ComputerIcon), 32));
    auto *summaryTexts = new QVBoxLayout;
    auto *name = plainLabel(row.terminal.name, summary);
    name->setObjectName(QStringLiteral("shiftSetupSummaryName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    summaryTexts->addWidget(name);
    if (const QString code = row.terminal.code.value_or(QString()); !code.isEmpty()) {
        auto *codeLabel = plainLabel(code, summary);
        codeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        summaryTexts->addWidget(codeLabel);
    }
    summaryRow->addLayout(summaryTexts, 1);
    column->addWidget(summary);

    if (row.hasOpenShift()) {
        auto *hint = plainLabel(t("pos_shift_setup.resume_hint"), m_openView);
        hint->setObjectName(QStringLiteral("shiftSetupResumeHint"));
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 12px;")
                                .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
        column->addWidget(hint);
    } else {
        // The new entry starts at zero, and the amount must match it: otherwise a float typed for
        // a terminal chosen earlier would be submitted here untouched.
        m_amount = 0;
        // The first callback runs on changes to the amount and the second submits the form. The
        // check for null covers a change reported while the entry is still being constructed,
        // before the member has been assigned. Text that yields no amount counts as 0.
        m_amountEntry = new CurrencyAmountField(
            0.0, m_currency,
            [this](double) {
                // Read from the text, so that riel become cents in one rounding.
                if (m_amountEntry)
                    m_amount = shiftCashCents(*m_amountEntry, m_currency).value_or(0);
            },
            t("pos_shift_setup.opening_float_label"), [this] { submit(); }, false, m_openView);
        m_amountEntry->setObjectName(QStringLiteral("shiftSetupAmount"));
        column->addWidget(m_amountEntry);
    }

    m_action = new QPushButton(m_openView);
    m_action->setObjectName(QStringLiteral("shiftSetupAction"));
    m_action->setProperty("variant", QStringLiteral("filled"));
    m_action->setMinimumHeight(48);
    // The spinner sits inside the button, held at its left edge by the stretch that follows, while
    // the button draws its own text.
    m_actionSpinner = smallSpinner(m_action);
    auto *actionRow = new QHBoxLayout(m_action);
    actionRow->setContentsMargins(16, 0, 16, 0);
    actionRow->addWidget(m_actionSpinner, 0, Qt::AlignVCenter);
    actionRow->addStretch();
    connect(m_action, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_action);
    column->addStretch();
    // Only adds the page; render() makes it the current one.
    m_body->addWidget(m_openView);
}

Job<std::optional<PosShiftEntity>> ShiftSetupDialog::shiftOrNone(QString terminalId)
{
    try {
        auto shift = co_await m_repository->getActiveShift(m_cashierId, terminalId);
        co_return shift;
    } catch (const std::exception &e) {
        // Logged and not shown: the tile merely offers to start a shift, and select() asks the
        // service again when it is tapped.
        qWarning().noquote() << kShiftSetupSheetTag << "shift lookup failed:" << shiftSetupSheetFailureText(e);
    }
    co_return std::nullopt;
}

// Runs from a clean state: an earlier selection, its form and any error are gone before the
// request starts.
Job<> ShiftSetupDialog::load()
{
    // Held by the coroutine itself, so the repository lives on through the request whatever
    // becomes of the member.
    const auto repository = m_repository;
    m_loading = true;
    m_error.reset();
    m_rows.clear();
    m_selected.reset();
    m_checkingId.reset();
    // Shows the loading view before the first wait; without this call a retry would leave the
    // error page standing.
    render();
    try {
        const PosTerminalPage page = co_await repository->listTerminals(1, 100, PosTerminalStatus::active);
        // Started together, awaited in terminal order; one failure leaves the others alone.
        std::vector<Job<std::optional<PosShiftEntity>>> lookups;
        // The lookups are kept in a vector so that all of them are started before the first is
        // awaited; awaiting inside the first loop would run them one after another.
        lookups.reserve(page.terminals.size());
        for (const PosTerminalEntity &terminal : page.terminals)
            lookups.push_back(shiftOrNone(terminal.id));
        QList<TerminalShiftInfo> rows;
        for (qsizetype i = 0; i < page.terminals.size(); ++i) {
            // Position i in the lookups belongs to position i in the page, whichever answer
            // arrives first. Service errors were already turned into an empty shift by
            // shiftOrNone(), so one failed lookup does not lose the whole list.
            auto shift = co_await lookups[size_t(i)];
            rows.append(TerminalShiftInfo{page.terminals.at(i), std::move(shift)});
        }
        // The rows are stored in one go when the last answer is in, so the list never appears half
        // filled.
        m_rows = rows;
        m_loading = false;
        render();
    } catch (const std::exception &e) {
        // Cleared on this path too, since render() would otherwise stay on the loading view and
        // hide the retry button.
        m_loading = false;
        m_error = shiftSetupSheetFailureText(e);
        render();
    }
}

// Asks the service afresh for the tapped terminal, because the answer from load() may be out of
// date by now, and then moves on to the open view.
Job<> ShiftSetupDialog::select(TerminalShiftInfo row)
{
    if (row.terminal.id.isEmpty())
        co_return;
    const auto repository = m_repository;
    const QString cashierId = m_cashierId;
    // Set before the render and before the wait: it puts the spinner on the tile and makes further
    // taps be ignored.
    m_checkingId = row.terminal.id;
    m_error.reset();
    render();
    // Starts without a shift and gets one only from a successful answer; the shift in the row
    // passed in is not carried over.
    TerminalShiftInfo fresh{row.terminal, std::nullopt};
    // Keeps the error beyond the catch block, so that success and failure share the steps that
    // follow.
    std::optional<QString> failure;
    try {
        auto answer = co_await repository->getActiveShift(cashierId, row.terminal.id);
        fresh.shift = std::move(answer);
    } catch (const std::exception &e) {
        failure = shiftSetupSheetFailureText(e);
    }
    // The sheet moves on after a failure as well: the row then has no shift, so the form for
    // opening appears with the error in the banner.
    m_selected = fresh;
    m_checkingId.reset();
    // A successful answer also goes into the held row, so that the list shows the right badge when
    // the cashier goes back. After a failure the row keeps what it had.
    if (failure)
        m_error = failure;
    else
        for (TerminalShiftInfo &held : m_rows)
            if (held.terminal.id == row.terminal.id)
                held = fresh;
    render();
}

// Opens a shift on the terminal with the given float, records it in the session and closes the
// sheet. On failure the sheet stays open with the error.
Job<> ShiftSetupDialog::openShift(TerminalShiftInfo row, money::Cents openingFloat)
{
    // An id made only of spaces ends up empty and stops here, before anything is marked as busy.
    const QString terminalId = row.terminal.id.trimmed();
    if (terminalId.isEmpty())
        co_return;
    // Set before the request is sent, so that a second Enter or click finds submit() closed and
    // cannot open another shift.
    m_busy = true;
    m_checkingId = terminalId;
    m_error.reset();
    render();
    // The shift is the session's even when the sheet was dismissed meanwhile.
    auto open = [](std::shared_ptr<PosRepository> repository, std::shared_ptr<AuthService> auth, QString cashierId,
                   QString terminal, double openingFloat) -> QCoro::Task<PosShiftEntity> {
        const PosShiftEntity shift = co_await repository->openShift(cashierId, terminal, openingFloat);
        auth->setPosShift(shift);
        co_return shift;
    };
    try {
        // The float stays in whole cents up to this call and becomes dollars only for the
        // repository: 12345 is passed as 123.45.
        const PosShiftEntity shift =
            co_await open(m_repository, m_auth, m_cashierId, terminalId, money::dollarsFromCents(openingFloat));
        finishWith(shift);
    } catch (const std::exception &e) {
        // The selection and the form are left as they are, so the amount is still there and the
        // cashier can submit it again.
        m_busy = false;
        m_checkingId.reset();
        m_error = shiftSetupSheetFailureText(e);
        render();
    }
}

// Needs no request: the shift came with the answer to select() and only has to be put into the
// session.
void ShiftSetupDialog::resumeShift(const TerminalShiftInfo &row)
{
    // Guards the dereferences below, which need a shift to be present.
    if (!row.hasOpenShift())
        return;
    m_auth->setPosShift(*row.shift);
    finishWith(*row.shift);
}

// The common end of opening and resuming. The session must already have the shift, as this only
// records the sheet's answer and closes it.
void ShiftSetupDialog::finishWith(const PosShiftEntity &shift)
{
    m_busy = false;
    // Stored before accept(), because finishing the dialog is what show() waits for, and it reads
    // the answer right after.
    m_chosen = shift;
    accept();
}

void ShiftSetupDialog::back()
{
    // A running request would otherwise finish for a terminal that is no longer selected.
    if (m_busy)
        return;
    // Without a selection render() retires the form, and the typed amount goes with it.
    m_selected.reset();
    render();
}

// Reached from the action button and from the amount entry alike, so all checks before opening or
// resuming are made here and not in the button's state.
void ShiftSetupDialog::submit()
{
    if (m_busy || !m_selected)
        return;
    // Comes before the checks on the amount, which have no meaning for a shift that is already
    // open.
    if (m_selected->hasOpenShift()) {
        resumeShift(*m_selected);
        return;
    }
    // A float the entry refuses (a decimal point in riel) is said under it, never opened as 0.
    if (m_amountEntry && !m_amountEntry->refusal().isEmpty()) {
        // The cursor goes to the text that has to be corrected.
        m_amountEntry->lineEdit()->setFocus();
        return;
    }
    // Only an amount above the limit is questioned; one exactly equal to it is opened straight
    // away.
    if (m_amount > ShiftSetupSheet::largeFloatCents) {
        // Asked once the key that submitted has been handled: the sheet passes an Enter on to
        // the default button of every dialog under it, the question's own included.
        if (!m_confirming) {
            // Set now and not when the question appears, as another Enter could arrive before the
            // timer fires.
            m_confirming = true;
            // The row and the amount are copied here, so the question and the opening that follows
            // use what was submitted. With the dialog as context, the timer does nothing once the
            // dialog is gone.
            QTimer::singleShot(0, this, [this, row = *m_selected, amount = m_amount] { (void)confirmLargeFloat(row, amount); });
        }
        return;
    }
    (void)openShift(*m_selected, m_amount);
}

// Puts the question in a dialog over the sheet and waits for the answer without blocking the event
// loop. Any way of closing it other than the confirm button leads back to the amount.
Job<> ShiftSetupDialog::confirmLargeFloat(TerminalShiftInfo row, money::Cents openingFloat)
{
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("shiftSetupLargeFloat"));
    dialog->setModal(true);
    const QString amount = money::usdText(openingFloat);
    dialog->setWindowTitle(t("pos_shift_setup.large_float_title", {{"amount", amount}}));
    auto *title = plainLabel(t("pos_shift_setup.large_float_title", {{"amount", amount}}), dialog);
    title->setObjectName(QStringLiteral("shiftSetupLargeFloatTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    auto *body = plainLabel(t("pos_shift_setup.large_float_body"), dialog);
    body->setProperty("role", QStringLiteral("dialogContent"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    auto *change = new QPushButton(t("pos_shift_setup.large_float_change"), dialog);
    change->setObjectName(QStringLiteral("shiftSetupLargeFloatChange"));
    change->setProperty("variant", QStringLiteral("text"));
    auto *confirm = new QPushButton(t("pos_shift_setup.large_float_confirm"), dialog);
    confirm->setObjectName(QStringLiteral("shiftSetupLargeFloatConfirm"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    // Enter goes back to the amount: the press that submitted it does not confirm it too.
    confirm->setAutoDefault(false);
    change->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(change);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addLayout(buttons);
    connect(change, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // Placed before the dialog opens, so that it covers both ways out of this coroutine.
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    // Reset ahead of the early return; if it stayed set, submit() would silently drop the next
    // large amount.
    m_confirming = false;
    // The busy flag is read again because time has passed since submit() looked at it, and an
    // opening may have begun in between.
    if (answer != QDialog::Accepted || m_busy) {
        if (m_amountEntry)
            m_amountEntry->lineEdit()->setFocus();
        co_return;
    }
    // Goes to openShift() directly: through submit() the same amount would raise the question
    // again.
    co_await openShift(std::move(row), openingFloat);
}

} // namespace

// Gives the shift to work with, or nothing when the sheet was dismissed or no repository could be
// had.
Job<std::optional<PosShiftEntity>> ShiftSetupSheet::show(QWidget *context, QString cashierId)
{
    const std::shared_ptr<AuthService> auth = AuthService::shared();
    const auto &kept = auth->posShift();
    // A kept shift of another cashier does not count, and the sheet is shown. A match is returned
    // without any request to the service.
    if (isUsablePosShift(kept) && kept->cashierId == cashierId)
        co_return kept;

    std::shared_ptr<PosRepository> repository;
    try {
        // Nothing can be looked up or opened without the repository, so a failure here ends the
        // call before a sheet is created.
        repository = sl().get<PosRepository>();
    } catch (const std::exception &e) {
        qWarning().noquote() << kShiftSetupSheetTag << "no point-of-sale repository:" << shiftSetupSheetFailureText(e);
        co_return std::nullopt;
    }
    // The float is counted in the drawer's currency; the settings are read before the sheet
    // shows, so that its entry starts in riel when riel is in use.
    CurrencySettingsEntity currency = shiftCashFallbackSettings();
    std::shared_ptr<CurrencyRepository> currencyRepository;
    // The currency settings are optional, unlike the repository above: if they are not registered
    // or cannot be had, the fallback set before stays in force.
    try {
        if (sl().isRegistered<CurrencyRepository>())
            currencyRepository = sl().get<CurrencyRepository>();
    } catch (const std::exception &e) {
        qWarning().noquote() << kShiftSetupSheetTag << "no currency settings:" << shiftSetupSheetFailureText(e);
    }
    if (currencyRepository) {
        // Needed only to read the settings once; the sheet gets its own copy of them and is not
        // told of later changes.
        const auto currencyCubit = std::make_shared<CurrencyCubit>(currencyRepository);
        co_await currencyCubit->loadSettings();
        currency = currencyCubit->state().settings;
    }
    // The sheet is a child of the calling widget and may be destroyed along with it during the
    // wait; the pointer then becomes null instead of dangling.
    QPointer<ShiftSetupDialog> sheet = new ShiftSetupDialog(repository, auth, cashierId, currency, context);
    // Deleted once its answer is read, not when it closes.
    const DeleteLaterGuard guard{sheet.data()};
    // Returns at once, unlike exec(), so loading can start with the sheet already on screen.
    sheet->open();
    (void)sheet->load();
    const int result = co_await dialogResult(sheet.data());
    // The code by which the dialog closed is not needed: chosen() has a value only if a shift was
    // opened or resumed.
    Q_UNUSED(result);
    // The null check covers a sheet that was destroyed while it was open, which counts as no
    // shift.
    co_return sheet ? sheet->chosen() : std::nullopt;
}

} // namespace zv

/*
 * Lists one day's sales as tiles under a row of day tabs, and lets the user open a sale's details,
 * print its receipt again or refund it. The state lives in SaleHistoryCubit: tabs, refresh and
 * scrolling just ask it to load, and its stateChanged signal leads to render(), which picks the
 * loading, error or content view. rebuildTiles() has to run before updateTileControls(), which
 * walks the tiles the first one made. Details, print and refund run as coroutines that share
 * ownership of the cubit and check guarded pointers before they touch a widget again after a wait.
 */
#include "feature/pos/presentation/pages/sale_history_screen.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/sale_icons.h"
#include "feature/pos/presentation/pages/sale_receipt_answer.h"
#include "feature/printing/presentation/widgets/receipt_print_mode_sheet.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/root_permissions.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Dates and times on this page are formatted with this fixed locale, so month names match the
// page's English texts whatever the system language is. It is built once, on first use.
const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// `bold` asks for DemiBold. Places that want full bold, such as the totals, change the label's
// font afterwards.
QLabel *styledLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, bool bold = false)
{
    return plainLabel(text, PlainLook{role, color, bold ? int(QFont::DemiBold) : 0, false}, parent);
}

// An indeterminate spinner small enough for a tile's trailing controls.
QProgressBar *smallProgress(QWidget *parent, const QString &objectName)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(28, 6);
    return bar;
}

// The parent must not be null: its device pixel ratio is used to draw the icon sharply at 22
// logical pixels.
QToolButton *iconButton(SaleIcon icon, const QColor &color, const QString &tooltip, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIcon(QIcon(saleIcon(icon, color, 22, parent->devicePixelRatioF())));
    button->setIconSize(QSize(22, 22));
    return button;
}

// A round badge whose measures follow from `side`: 40 gives a radius of 20 and an icon of 24, and
// 44 gives 22 and 26, since 44 * 3 / 5 is cut to a whole number. The parent must not be null.
QWidget *paymentBadge(PosPaymentMethod method, int side, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *badge = plainLabel(parent);
    badge->setObjectName(QStringLiteral("salePaymentIcon"));
    badge->setProperty("method", enumName(method));
    badge->setFixedSize(side, side);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(saleIcon(paymentIcon(method), scheme.primary, side * 3 / 5, parent->devicePixelRatioF()));
    // HexArgb is needed because the plain colour name drops the alpha, and the 12 percent tint
    // would turn solid.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(withOpacity(scheme.primary, 0.12).name(QColor::HexArgb))
                             .arg(side / 2));
    return badge;
}

// One sale in the list; the whole card opens the details.
class SaleTile final : public QFrame {
public:
    // Reads the sale once and does not keep it, so changed data needs a new tile. The print and
    // refund callbacks move into their button connections; the tap callback is kept for the mouse
    // handler.
    SaleTile(const PosSaleEntity &sale, const QTimeZone &zone, std::function<void()> onTap,
             std::function<void()> onPrint, std::function<void()> onRefund, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &scheme = theme.scheme();
        setObjectName(QStringLiteral("saleTile"));
        // updateTileControls() reads this property back to find the tile whose receipt is being
        // fetched.
        setProperty("saleId", sale.saleId);
        setProperty("id", sale.id);
        setProperty("card", true);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground, true);
        // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame
        // rule would draw the border round each text in the tile too.
        setStyleSheet(QStringLiteral("QFrame#saleTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(scheme.surfaceContainerLowest.name(), scheme.outlineVariant.name()));

        auto *title = styledLabel(sale.receiptNumber, TextRole::titleMedium, scheme.onSurface, this, true);
        title->setObjectName(QStringLiteral("saleTileReceipt"));
        // Converted to the zone handed in, so the hour does not depend on the time zone of the
        // machine.
        const QString time = english().toString(sale.createdAt.toTimeZone(zone), QStringLiteral("HH:mm"));
        auto *subtitle = styledLabel(sale.paymentListSubtitle(time), TextRole::bodySmall, scheme.onSurfaceVariant, this);
        subtitle->setObjectName(QStringLiteral("saleTileSubtitle"));
        subtitle->setWordWrap(true);
        // Caps the wrapped text at two lines plus 2 pixels of slack: with a line spacing of 16 the
        // limit is 34.
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
        auto *total = styledLabel(dollarText(sale.total), TextRole::titleMedium, scheme.onSurface, this, true);
        total->setObjectName(QStringLiteral("saleTileTotal"));
        QFont bold = total->font();
        bold.setBold(true);
        total->setFont(bold);

        m_progress = smallProgress(this, QStringLiteral("saleTileProgress"));
        m_print = iconButton(SaleIcon::print, scheme.primary, QStringLiteral("Print"), QStringLiteral("saleTilePrint"), this);
        m_refund = iconButton(SaleIcon::refund, scheme.error, QStringLiteral("Refund"), QStringLiteral("saleTileRefund"), this);
        // The tool buttons consume their own mouse events, so pressing Print or Refund does not
        // also count as a tap on the tile.
        connect(m_print, &QToolButton::clicked, this, std::move(onPrint));
        connect(m_refund, &QToolButton::clicked, this, std::move(onRefund));
        // Only a holder of the refund pair is offered the refund.
        m_refundGuard = new PermissionGuard(m_refund, PermissionGuardMode::hide, QStringLiteral("sale"),
                                            QStringLiteral("refund"), rootPermissions(), this);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(12);
        row->addWidget(paymentBadge(sale.paymentMethod, 40, this), 0, Qt::AlignVCenter);
        row->addLayout(texts, 1);
        row->addWidget(total, 0, Qt::AlignVCenter);
        row->addWidget(m_progress, 0, Qt::AlignVCenter);
        row->addWidget(m_print, 0, Qt::AlignVCenter);
        row->addWidget(m_refundGuard, 0, Qt::AlignVCenter);
        // A new tile starts idle; updateTileControls() then applies the real state.
        setControls(false, false);
    }

    // While a refund runs no tile offers buttons; while this sale's receipt is fetched its
    // Print button gives way to the spinner.
    void setControls(bool actioning, bool printing)
    {
        // Idle shows Print and Refund, printing shows the spinner and Refund, and a running refund
        // shows the spinner alone, whatever `printing` says.
        m_progress->setVisible(actioning || printing);
        m_print->setVisible(!actioning && !printing);
        // The guard is shown or hidden, not the button inside it, so that the permission check
        // keeps its say over the button.
        m_refundGuard->setVisible(!actioning);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Remembers whether the press that began on this tile was a left one. The release handler
        // needs it to tell a tap from a release that follows some other press.
        m_pressed = event->button() == Qt::LeftButton;
        QFrame::mousePressEvent(event);
    }
    // A tap needs a left press on the tile and a left release inside it, so dragging off the tile
    // before letting go cancels it, as with a button.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        QFrame::mouseReleaseEvent(event);
        // The callback comes last, when the flag has been reset and the base class is done with
        // the event.
        if (tap && m_onTap)
            m_onTap();
    }

private:
    // May be empty; the release handler checks it before calling.
    std::function<void()> m_onTap;
    QProgressBar *m_progress;
    QToolButton *m_print;
    QToolButton *m_refund;
    PermissionGuard *m_refundGuard;
    bool m_pressed = false;
};

// A label on the left in the muted colour, the value on the right.
QWidget *TotalRow(const QString &label, const QString &value, const QString &objectName, std::optional<QColor> valueColour,
                  QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(styledLabel(label, TextRole::bodyMedium, scheme.onSurfaceVariant, row), 1);
    // Without a colour of its own the value takes the normal text colour. The discount row passes
    // the error colour.
    auto *valueLabel = styledLabel(value, TextRole::bodyMedium, valueColour.value_or(scheme.onSurface), row, true);
    valueLabel->setObjectName(objectName);
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(valueLabel);
    return row;
}

// Lists label and value pairs in the order given. An empty list would leave a card with just its
// heading, so SaleDetailsSheet does not call this without rows.
QWidget *PaymentDetailsCard(const QList<std::pair<QString, QString>> &rows, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("saleDetailsPayment"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // Limited by object name so that the labels inside, which are QFrames as well, do not pick up
    // the background.
    card->setStyleSheet(QStringLiteral("QFrame#saleDetailsPayment { background: %1; border-radius: 12px; }")
                            .arg(scheme.surfaceContainerLow.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *heading = new QHBoxLayout;
    auto *icon = plainLabel(card);
    icon->setPixmap(saleIcon(SaleIcon::card, scheme.primary, 18, card->devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(styledLabel(QStringLiteral("Payment"), TextRole::titleSmall, scheme.onSurface, card, true), 1);
    column->addLayout(heading);
    for (const auto &[label, value] : rows) {
        auto *line = new QHBoxLayout;
        auto *labelText = styledLabel(label, TextRole::bodyMedium, scheme.onSurfaceVariant, card);
        labelText->setObjectName(QStringLiteral("saleDetailsPaymentLabel"));
        auto *valueText = styledLabel(value, TextRole::bodyMedium, scheme.onSurface, card, true);
        valueText->setObjectName(QStringLiteral("saleDetailsPaymentValue"));
        valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Long values wrap inside their share of the line, which is three fifths against two for
        // the label.
        valueText->setWordWrap(true);
        line->addWidget(labelText, 2);
        line->addWidget(valueText, 3);
        column->addLayout(line);
    }
    return card;
}

// One sold item: the quantity chip on the left, the name with its variant in the middle, the
// amount on the right. The outer two are aligned to the top, so they stay level with the first
// line of a name that wraps.
QWidget *detailsLine(const SaleDetailsLine &line, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("saleDetailsLine"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // A quantity of 2 reads "2x".
    auto *qty = styledLabel(QString::number(line.quantity) + QLatin1Char('x'), TextRole::labelLarge, scheme.primary, row, true);
    qty->setObjectName(QStringLiteral("saleDetailsLineQty"));
    qty->setAlignment(Qt::AlignCenter);
    // A minimum and not a fixed size, so a longer quantity widens the chip and is not cut off.
    qty->setMinimumSize(40, 32);
    qty->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 0 6px;")
                           .arg(withOpacity(scheme.primary, 0.10).name(QColor::HexArgb)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = styledLabel(line.name, TextRole::bodyLarge, scheme.onSurface, row, true);
    name->setObjectName(QStringLiteral("saleDetailsLineName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    // The label is left out altogether when there is no variant, so no blank line appears under
    // the name.
    if (!line.variantText.isEmpty()) {
        auto *variant = styledLabel(line.variantText, TextRole::bodySmall, scheme.onSurfaceVariant, row);
        variant->setObjectName(QStringLiteral("saleDetailsLineVariant"));
        texts->addWidget(variant);
    }
    auto *amount = styledLabel(dollarText(line.amount), TextRole::bodyLarge, scheme.onSurface, row, true);
    amount->setObjectName(QStringLiteral("saleDetailsLineAmount"));
    QFont bold = amount->font();
    bold.setBold(true);
    amount->setFont(bold);
    layout->addWidget(qty, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(amount, 0, Qt::AlignTop);
    return row;
}

// A bottom sheet over the page, 0.7 of its height, resizable between 0.4 and 0.95.
class SaleDetailsSheet final : public QDialog {
public:
    // Everything is built here from the arguments and nothing is fetched later. `sale` comes from
    // the list, while `saleObject` and `lines` come from the receipt answer and fill in what the
    // list does not carry.
    SaleDetailsSheet(const PosSaleEntity &sale, const QTimeZone &zone, const QJsonObject &saleObject,
                     const QJsonArray &lines, QWidget *parent)
        : QDialog(parent)
    {
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &scheme = theme.scheme();
        setObjectName(QStringLiteral("saleDetailsSheet"));
        setWindowTitle(sale.receiptNumber);
        // The sheet deletes itself when closed, so whoever opens it needs to keep no pointer.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(true);
        // For a window 1000 pixels high the sheet opens at 700 and can be dragged between 400 and
        // 950. Without a parent a height of 700 is assumed.
        const int height = parent ? parent->window()->height() : 700;
        setMinimumHeight(int(height * 0.4));
        // The max() makes sure the upper limit cannot fall below the minimum set just before.
        setMaximumHeight(std::max(int(height * 0.95), minimumHeight()));
        // The width follows the window up to 720: a window of 500 gives 500, one of 1000 gives
        // 720.
        resize(parent ? std::min(parent->window()->width(), 720) : 600, int(height * 0.7));

        auto *handle = new QFrame(this);
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(scheme.outlineVariant.name()));

        auto *receipt = styledLabel(sale.receiptNumber, TextRole::titleLarge, scheme.onSurface, this, true);
        receipt->setObjectName(QStringLiteral("saleDetailsReceipt"));
        QFont bold = receipt->font();
        bold.setBold(true);
        receipt->setFont(bold);
        auto *time = styledLabel(english().toString(sale.createdAt.toTimeZone(zone), QStringLiteral("dd MMM yyyy, HH:mm")),
                                 TextRole::bodySmall, scheme.onSurfaceVariant, this);
        time->setObjectName(QStringLiteral("saleDetailsTime"));
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("saleDetailsClose"));
        close->setText(QStringLiteral("\u2715"));
        close->setToolTip(QStringLiteral("Close"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(receipt);
        titles->addWidget(time);
        auto *header = new QHBoxLayout;
        header->setSpacing(12);
        header->addWidget(paymentBadge(sale.paymentMethod, 44, this));
        header->addLayout(titles, 1);
        header->addWidget(close, 0, Qt::AlignTop);

        auto *divider = new QFrame(this);
        divider->setProperty("divider", true);
        divider->setFrameShape(QFrame::HLine);

        auto *inner = new QWidget;
        auto *innerColumn = new QVBoxLayout(inner);
        innerColumn->setContentsMargins(0, 0, 0, 0);
        innerColumn->setSpacing(16);
        // The payment that came with the listed sale wins. Failing that, the one in the receipt
        // answer is parsed, and if that yields nothing either, the payment card is left out.
        std::optional<PosSalePaymentEntity> payment = sale.payment;
        if (!payment)
            payment = PosSalePaymentEntity::tryParse(saleObject.value(QLatin1String("payment")));
        const QList<std::pair<QString, QString>> rows = payment ? payment->detailRows(sale.paymentMethod)
                                                                : QList<std::pair<QString, QString>>{};
        if (!rows.isEmpty())
            innerColumn->addWidget(PaymentDetailsCard(rows, inner));
        for (const QJsonValue &line : lines)
            innerColumn->addWidget(detailsLine(saleDetailsLine(line.toObject()), inner));
        // Keeps a few lines together at the top, as the scroll area stretches its content to the
        // full height.
        innerColumn->addStretch(1);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("saleDetailsScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(inner);

        // The sums are used only when they arrive as JSON numbers. A missing subtotal, or one sent
        // as a string, falls back to the sale's total, and such a discount counts as zero.
        const QJsonValue subtotal = saleObject.value(QLatin1String("subtotal"));
        const QJsonValue discount = saleObject.value(QLatin1String("discount_total"));
        auto *footer = new QFrame(this);
        footer->setObjectName(QStringLiteral("saleDetailsFooter"));
        footer->setAttribute(Qt::WA_StyledBackground, true);
        footer->setStyleSheet(QStringLiteral("QFrame#saleDetailsFooter { background: %1; border-radius: 12px; }")
                                  .arg(scheme.surfaceContainer.name()));
        auto *footerColumn = new QVBoxLayout(footer);
        footerColumn->setContentsMargins(16, 12, 16, 12);
        footerColumn->addWidget(TotalRow(QStringLiteral("Subtotal"),
                                         dollarText(subtotal.isDouble() ? subtotal.toDouble() : sale.total),
                                         QStringLiteral("saleDetailsSubtotal"), std::nullopt, footer));
        // The minus sign is part of the text: a discount of 2.5 shows as "-$2.50", and none shows
        // as "-$0.00".
        footerColumn->addWidget(TotalRow(QStringLiteral("Discount"),
                                         QStringLiteral("-$") + QString::number(discount.isDouble() ? discount.toDouble() : 0.0, 'f', 2),
                                         QStringLiteral("saleDetailsDiscount"), scheme.error, footer));
        auto *footerDivider = new QFrame(footer);
        footerDivider->setProperty("divider", true);
        footerDivider->setFrameShape(QFrame::HLine);
        footerColumn->addWidget(footerDivider);
        auto *totalRow = new QHBoxLayout;
        QLabel *totalLabel = styledLabel(QStringLiteral("Total"), TextRole::titleMedium, scheme.onSurface, footer, true);
        QFont totalFont = totalLabel->font();
        totalFont.setBold(true);
        totalLabel->setFont(totalFont);
        QLabel *totalValue = styledLabel(dollarText(sale.total), TextRole::headlineSmall, scheme.primary, footer, true);
        totalValue->setObjectName(QStringLiteral("saleDetailsTotal"));
        QFont big = totalValue->font();
        big.setBold(true);
        totalValue->setFont(big);
        totalRow->addWidget(totalLabel, 1);
        totalRow->addWidget(totalValue);
        footerColumn->addLayout(totalRow);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 10, 20, 16);
        column->setSpacing(12);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addLayout(header);
        column->addWidget(divider);
        // The one stretching item, so the lines scroll while the header and the totals stay in
        // view.
        column->addWidget(scroll, 1);
        column->addWidget(footer);
    }
};

} // namespace

// Builds the tabs and the three views, connects them to the shared cubit, draws its present state
// and then asks for sales. The cubit may already hold a day loaded earlier.
SaleHistoryScreen::SaleHistoryScreen(std::shared_ptr<SaleHistoryCubit> history, std::shared_ptr<PrinterCubit> printer,
                                     Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_history(std::move(history)), m_printer(std::move(printer)), m_navigator(navigator)
{
    setObjectName(QStringLiteral("saleHistoryScreen"));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    // The days are fixed when the page opens; the store's day has no sales yet after today.
    const QDate today = m_history->today();
    // One entry for each day from the first of the month up to today, so on the 14th there are 14
    // tabs and on the 1st there is one. The position in m_days is also the tab's index, which the
    // tab handler relies on.
    for (QDate day(today.year(), today.month(), 1); day <= today; day = day.addDays(1))
        m_days.append(day);

    m_appBar = new CustomAppBar(QStringLiteral("Sale History"), this);
    m_refresh = new QToolButton(m_appBar);
    m_refresh->setObjectName(QStringLiteral("saleHistoryRefresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setText(QStringLiteral("\u21BB"));
    m_appBar->setActions({m_refresh});

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("saleHistoryTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    for (const QDate &day : std::as_const(m_days))
        m_tabs->addTab(english().toString(day, QStringLiteral("d MMM")));
    // Selects today, the last tab. This happens before currentChanged is connected, so it does not
    // start a load of its own.
    m_tabs->setCurrentIndex(int(m_days.size()) - 1);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: %1; } QTabBar::tab { color: %2; background: transparent;"
                                         " padding: 10px 14px; border: none; border-bottom: 3px solid transparent; }"
                                         " QTabBar::tab:selected { color: %3; border-bottom-color: %3; }")
                              .arg(scheme.primary.name(), withOpacity(scheme.onPrimary, 0.6).name(QColor::HexArgb),
                                   scheme.onPrimary.name()));
    m_appBar->setBottom(m_tabs);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("saleHistoryBody"));
    m_loading = new LoadingWidget(std::nullopt, m_body);
    m_errorHost = new QWidget(m_body);
    // A layout created with a parent installs itself on that widget. render() reaches it again
    // through m_errorHost->layout() to put in the error view.
    new QVBoxLayout(m_errorHost);
    m_errorHost->layout()->setContentsMargins(0, 0, 0, 0);

    m_content = new QWidget(m_body);
    m_banner = new QFrame(m_content);
    m_banner->setObjectName(QStringLiteral("saleHistoryBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground, true);
    m_banner->setStyleSheet(QStringLiteral("QFrame#saleHistoryBanner { background: %1; }").arg(scheme.errorContainer.name()));
    m_bannerText = styledLabel(QString(), TextRole::bodyMedium, scheme.onErrorContainer, m_banner);
    m_bannerText->setObjectName(QStringLiteral("saleHistoryBannerText"));
    m_bannerText->setWordWrap(true);
    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), m_banner);
    dismiss->setObjectName(QStringLiteral("saleHistoryBannerDismiss"));
    dismiss->setProperty("variant", QStringLiteral("text"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 8, 8, 8);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(dismiss);
    m_empty = new EmptyView(QStringLiteral("No sales recorded for this date"), m_content);
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("saleHistoryList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    m_tileLayout = new QVBoxLayout(list);
    m_tileLayout->setContentsMargins(16, 12, 16, 16);
    m_tileLayout->setSpacing(8);
    // This stretch stays the last item for good. rebuildTiles() inserts tiles in front of it,
    // which keeps a short list at the top.
    m_tileLayout->addStretch(1);
    m_scroll->setWidget(list);
    auto *contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(m_banner);
    // The empty view and the list both take the remaining space, because render() shows just one
    // of them at a time.
    contentColumn->addWidget(m_empty, 1);
    contentColumn->addWidget(m_scroll, 1);

    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_content);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    column->addWidget(m_body, 1);

    QPointer<SaleHistoryScreen> self(this);
    // Asks without naming a day. Refresh, Dismiss and the first load of a holder that already has
    // a day all leave that choice to the cubit.
    auto reload = [self] {
        if (self)
            (void)self->m_history->loadSales();
    };
    connect(m_refresh, &QToolButton::clicked, this, reload);
    // Dismiss does not hide the banner itself. It asks for a reload, and render() drops the banner
    // once the state carries no action error.
    connect(dismiss, &QPushButton::clicked, this, reload);
    // QTabBar reports a change once it has happened; there is no animation to wait for.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_days.size())
            (void)m_history->loadSales(m_days.at(index));
    });
    // The cubit is shared and may outlive the page. Having the page as context ends the connection
    // when the page is destroyed.
    connect(m_history.get(), &SaleHistoryCubit::stateChanged, this, [this] { render(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });

    // Drawn before the load is requested, so that what a holder loaded earlier is on screen from
    // the start.
    render();
    // A fresh holder loads the page's today; one that loaded before keeps its day.
    const std::optional<QDate> start = m_history->state().selectedDate() ? std::nullopt : std::optional<QDate>(today);
    (void)m_history->loadSales(start);
}

SaleHistoryScreen::~SaleHistoryScreen() = default;

// The refresh sign is a text character, so its size is that of the font: 28 pixels on a wide page,
// 24 on a narrow one. A width of exactly 600 still counts as narrow.
void SaleHistoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() > 600;
    // The event comes for each step of a resize; the font is touched only when the limit is
    // crossed.
    if (wide == m_wide)
        return;
    m_wide = wide;
    QFont font = m_refresh->font();
    font.setPixelSize(wide ? 28 : 24);
    m_refresh->setFont(font);
}

// Draws the page for the cubit's current state. Loading and error have a view each and return
// early; the other statuses, loaded and actioning among them, share the content view.
void SaleHistoryScreen::render()
{
    const SaleHistoryState &state = m_history->state();
    switch (state.status) {
    case SaleHistoryStatus::loading:
        // During loading rebuildTiles() works with an empty list and so removes the old tiles.
        // Those of the previous day are therefore gone when the content view returns.
        rebuildTiles();
        m_body->setCurrentWidget(m_loading);
        return;
    case SaleHistoryStatus::error: {
        // The retry of the view shown now may be what led here.
        QLayout *host = m_errorHost->layout();
        // Cleared first, or a second failure in a row would add another error view below the
        // earlier one.
        clearLayout(host);
        QPointer<SaleHistoryScreen> self(this);
        host->addWidget(new ErrorView(state.errorMessage.value_or(QStringLiteral("Failed to load sales")),
                                      [self] {
                                          if (self)
                                              (void)self->m_history->loadSales();
                                      },
                                      m_errorHost));
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    default:
        break;
    }
    // A failed action leaves the list in place and shows its message above it, unlike a failed
    // load, which replaces the whole view.
    m_banner->setVisible(state.actionError.has_value());
    m_bannerText->setText(state.actionError.value_or(QString()));
    m_empty->setVisible(state.sales().isEmpty());
    m_scroll->setVisible(!state.sales().isEmpty());
    rebuildTiles();
    updateTileControls();
    m_body->setCurrentWidget(m_content);
    // Put off to the next turn of the event loop, so that the layout can take in the new tiles
    // before maybeLoadMore() compares heights. With the page as context, the call is dropped if
    // the page goes first.
    QTimer::singleShot(0, this, [this] { maybeLoadMore(); });
}

// Brings the tiles in line with the sales by comparing ids, which spares the scroll position and
// the widgets when little has changed. With a and b shown, the list a, b, c keeps two tiles and
// adds one; the list b, or c, a, b, rebuilds them all.
void SaleHistoryScreen::rebuildTiles()
{
    const SaleHistoryState &state = m_history->state();
    const QList<PosSaleEntity> sales =
        state.status == SaleHistoryStatus::loading || state.status == SaleHistoryStatus::error ? QList<PosSaleEntity>{} : state.sales();
    QStringList ids;
    // Both ids go into the key, so two entries count as the same only if they agree in each.
    for (const PosSaleEntity &sale : sales)
        ids.append(QString(sale.id + QLatin1Char('/') + sale.saleId));
    if (ids == m_shownIds)
        return;
    // Tiles are kept only when the new list is longer and begins with exactly those shown, which
    // is the case when a further page has been appended.
    qsizetype keep = 0;
    if (ids.size() > m_shownIds.size() && ids.mid(0, m_shownIds.size()) == m_shownIds)
        keep = m_shownIds.size();
    // A tile's own button may be what changed the list.
    while (m_tiles.size() > keep)
        retireWidget(m_tiles.takeLast());
    for (qsizetype i = keep; i < sales.size(); ++i) {
        const PosSaleEntity sale = sales.at(i);
        // The callbacks are made before the tile exists, so they share this box and the tile is
        // put into it right after. As it holds a QPointer, they read null once the tile has been
        // deleted.
        auto ref = std::make_shared<QPointer<QWidget>>();
        auto *tile = new SaleTile(
            sale, m_history->zone(), [this, sale, ref] { showDetails(sale, *ref); }, [this, sale, ref] { handlePrint(sale, *ref); },
            [this, sale] { showRefundDialog(sale); }, m_scroll->widget());
        *ref = tile;
        // The position count() - 1 is just before the closing stretch, so new tiles follow the
        // earlier ones in order.
        m_tileLayout->insertWidget(m_tileLayout->count() - 1, tile);
        m_tiles.append(tile);
    }
    // Recorded last, once m_tiles really matches; the next call measures the change against it.
    m_shownIds = ids;
}

// Applies the running refund or print to the tiles in place, without rebuilding them. It has to
// run on each render, since new tiles start out idle.
void SaleHistoryScreen::updateTileControls()
{
    const SaleHistoryState &state = m_history->state();
    const bool actioning = state.status == SaleHistoryStatus::actioning;
    for (QWidget *widget : std::as_const(m_tiles)) {
        // The cast holds because rebuildTiles() puts nothing but SaleTile objects into m_tiles.
        auto *tile = static_cast<SaleTile *>(widget);
        // Compared with saleId, the id that fetchReceiptData() is called with, and not with the
        // sale's other id.
        const bool printing = state.printingId && *state.printingId == tile->property("saleId").toString();
        tile->setControls(actioning, printing);
    }
}

// Runs on each move of the scroll bar and after each render of the content, so it must be cheap
// and harmless to repeat. The first test lets it through only in the loaded state, with more to
// come and no further page on its way.
void SaleHistoryScreen::maybeLoadMore()
{
    const SaleHistoryState &state = m_history->state();
    if (!state.hasMore() || state.isLoadingMore() || state.status != SaleHistoryStatus::loaded || !m_scroll->isVisible())
        return;
    // The end is reached by scrolling, or at once when the page is too short to scroll.
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // When the tiles do not fill the view there is no scrolling to wait for. Each page that
    // arrives renders again and leads back here, so loading goes on until the view is full or
    // nothing is left.
    const bool fits = m_scroll->widget()->sizeHint().height() <= m_scroll->viewport()->height();
    // Within 48 pixels of the end counts as the end: with a maximum of 1000 that starts at 952.
    // The test for a maximum above 0 is needed because a bar without range has value 0, which
    // would pass as well.
    const bool atEnd = bar->maximum() > 0 && bar->value() >= bar->maximum() - 48;
    if (fits || atEnd)
        (void)m_history->loadMoreSales();
}

// Fetches the sale's receipt data and opens the details sheet with it. The tile serves as a sign
// of whether the request still matters.
void SaleHistoryScreen::showDetails(const PosSaleEntity &sale, QWidget *tile)
{
    QPointer<QWidget> tileRef(tile);
    std::shared_ptr<SaleHistoryCubit> history = m_history;
    // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
    // parameters into its frame, whereas captures would vanish with the lambda object when this
    // function returns.
    auto run = [](QPointer<SaleHistoryScreen> page, QPointer<QWidget> started, std::shared_ptr<SaleHistoryCubit> holder,
                  PosSaleEntity listed) -> Job<> {
        const std::optional<QJsonObject> answer = co_await holder->fetchReceiptData(listed.saleId);
        // If the tile went away during the wait, for example because another day was chosen, the
        // answer is dropped. The tile lives inside the page, so a living tile also means the page
        // is still there for the message and the sheet.
        if (!started)
            co_return;
        if (!answer) {
            AppMessage::error(page, QStringLiteral("Failed to load sale details"));
            co_return;
        }
        const SaleReceiptAnswer read = readSaleReceiptAnswer(*answer);
        auto *sheet = new SaleDetailsSheet(listed, holder->zone(), read.sale, read.lines, page);
        sheet->open();
    };
    (void)run(this, tileRef, history, sale);
}

// Fetches the receipt data and the currency settings, builds the receipt, and only then asks how
// to put it out. A missing answer is reported before the user is asked to choose anything.
void SaleHistoryScreen::handlePrint(const PosSaleEntity &sale, QWidget *tile)
{
    QPointer<QWidget> tileRef(tile);
    // Written without captures for the same reason as in showDetails(): the parameters stay in the
    // coroutine's frame across its waits.
    auto run = [](QPointer<SaleHistoryScreen> page, QPointer<QWidget> started, std::shared_ptr<SaleHistoryCubit> holder,
                  std::shared_ptr<PrinterCubit> printer, PosSaleEntity listed) -> Job<> {
        const std::optional<QJsonObject> answer = co_await holder->fetchReceiptData(listed.saleId);
        if (!started)
            co_return;
        if (!answer) {
            AppMessage::error(page, QStringLiteral("Failed to load receipt data"));
            co_return;
        }
        const std::shared_ptr<CurrencyRepository> currency = sl().get<CurrencyRepository>();
        const CurrencySettingsEntity settings = co_await currency->getSettings();
        // Checked once more, because reading the settings was another wait in which the tile may
        // have gone.
        if (!started)
            co_return;
        const ReceiptData receipt = buildReprintReceipt(*answer, listed, settings);
        const std::optional<ReceiptPrintAction> action = co_await ReceiptPrintModeSheet::show(page);
        // Ends quietly when the sheet was closed without a choice or the page was given no printer
        // holder. From here on the page is not touched: the receipt and the printer are held by
        // the coroutine itself.
        if (!action || !printer)
            co_return;
        // The printer holder reports the outcome; the page says nothing of its own.
        switch (*action) {
        case ReceiptPrintAction::thermal:
            co_await printer->printReceiptWithMode(receipt, ReceiptOutputMode::thermalCommand);
            break;
        case ReceiptPrintAction::pdfPrint:
            co_await printer->printReceiptWithMode(receipt, ReceiptOutputMode::pdf);
            break;
        case ReceiptPrintAction::pdfShare: {
            const PrintResult shared = co_await printer->shareReceiptPdf(receipt);
            Q_UNUSED(shared);
            break;
        }
        }
    };
    (void)run(this, tileRef, m_history, m_printer, sale);
}

// Checks whether the sale may be refunded, asks for confirmation with a reason, then passes the
// refund to the cubit, whose state change redraws the page.
void SaleHistoryScreen::showRefundDialog(const PosSaleEntity &sale)
{
    // Uses the cubit's clock and zone, not the machine's, and comes before the dialog, so nobody
    // types a reason for a sale that cannot be refunded.
    if (!isRefundAllowed(sale.createdAt, m_history->now(), m_history->zone())) {
        AppMessage::error(this, QStringLiteral("Refunds are only allowed for sales made today."));
        return;
    }
    // The refund asks through the one confirmation: the receipt, its total and a reason of at
    // least 3 characters; Enter keeps the sale.
    auto run = [](QPointer<SaleHistoryScreen> page, std::shared_ptr<SaleHistoryCubit> holder, PosSaleEntity refunded) -> Job<> {
        ConfirmRequest ask;
        ask.title = QStringLiteral("Refund Sale");
        ask.message = QStringLiteral("Refund receipt ") + refunded.receiptNumber + QLatin1Char('?');
        ask.amount = confirmUsd(money::centsFromDollars(refunded.total));
        ask.reason = ConfirmRequest::Reason::required;
        ask.reasonLabel = QStringLiteral("Reason for refund");
        ask.reasonMinimum = 3;
        ask.confirmText = QStringLiteral("Confirm Refund");
        ask.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(page, ask);
        // Stops if the page is gone, the user declined, or a refund of this sale is already
        // running. The last test comes after the dialog because the same sale could have been
        // confirmed in another one meanwhile.
        if (!page || !answer.confirmed || page->m_refunding.contains(refunded.id))
            co_return;
        // Noted before the wait, so that a second confirmation arriving during the refund finds
        // the id and stops.
        page->m_refunding.insert(refunded.id);
        // The refund goes by `id`, while the receipt requests go by `saleId`; the two are not
        // interchangeable.
        co_await holder->refundSale(refunded.id, QJsonArray{}, enumName(refunded.paymentMethod), answer.reason);
        if (page)
            page->m_refunding.remove(refunded.id);
    };
    (void)run(QPointer<SaleHistoryScreen>(this), m_history, sale);
}

} // namespace zv

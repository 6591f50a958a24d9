/*
 * Takes a KHQR payment in a modal dialog and records the sale once the payment is confirmed. The
 * dialog asks the Bakong holder for a code, then follows its state changes: each one refreshes the
 * buttons and, when something visible differs, replaces the body. On the turn to paid it snapshots
 * the cart and QR data and charges through the payment holder, keeping the sale in a pending box
 * until the charge is accepted. A refusal leaves the dialog open for another attempt. Closing
 * while polling hands the Bakong holder to a detached last check, so a late payment is still
 * recorded.
 */
#include "feature/pos/presentation/widgets/bakong_payment_dialog.h"

#include "core/di/service_locator.h"
#include "core/storage/box_store.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/payment_state.h"
#include "shared/widgets/dialog_result.h"
#include "feature/pos/presentation/widgets/customer_display_loops.h"
#include "feature/pos/presentation/widgets/pending_paid_sales.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/qr_code_painter.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDebug>
#include <QFrame>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVariantAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

namespace {

const QString kBakongPaymentDialogTag = QStringLiteral("[BakongDialog]");
// The same red as #D32F2F in the style sheets below; a change to one needs the other, or the disc
// and the card no longer match.
const QColor kKhqrRed(0xD3, 0x2F, 0x2F);

// The object name identifies the label to style sheets and lookups. An empty style leaves the
// label with whatever it inherits.
QLabel *bakongPaymentDialogText(QWidget *parent, const QString &name, const QString &value, const QString &style = {})
{
    auto *label = plainLabel(value, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// A horizontal line of 6-unit dashes every 10 units, the last one cut at the width.
class DashedLine final : public QWidget {
public:
    explicit DashedLine(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // At width 34 the dashes start at 0, 10, 20 and 30; the last is min(6, 4) = 4 units wide,
        // so nothing is drawn past the edge.
        for (int x = 0; x < width(); x += 10)
            painter.fillRect(QRect(x, 0, std::min(6, width() - x), 1), m_colour);
    }

private:
    QColor m_colour;
};

// The KHQR symbol of the payload, error correction M, with the red disc over its centre.
class QrPanel final : public QWidget {
public:
    // The payload is encoded once, here, and painting only copies the finished image. A new
    // payload therefore needs a new panel, which rebuildBody() provides because the QR string is
    // part of its key.
    QrPanel(const QString &payload, const QString &amountLine, int side, QWidget *parent)
        : QWidget(parent), m_side(side)
    {
        setObjectName(QStringLiteral("bakongQrPanel"));
        setAccessibleName(QStringLiteral("Bakong QR code for ") + amountLine);
        // 12 units of white on each side of the symbol: a side of 260 gives a panel of 284.
        // paintEvent() relies on the same 12 for its target, so the two must change together.
        setFixedSize(side + 24, side + 24);
        m_symbol = render(payload, side);
    }
    int side() const { return m_side; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0xE0, 0xE0, 0xE0));
        painter.setBrush(Qt::white);
        // Pulled in by one unit on the right and bottom so that the outline's far edges stay
        // inside the widget instead of being clipped.
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 12, 12);
        const QRect target(12, 12, m_side, m_side);
        // The image is null when the payload could not be encoded; the panel then shows its frame
        // and disc without a code.
        if (!m_symbol.isNull())
            painter.drawImage(target, m_symbol);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kKhqrRed);
        const QPoint centre = target.center();
        // The disc hides modules of the symbol, which the error correction has to make up for.
        // With radius 22 it covers about 1,520 square units, some 3.8% of a 200-unit symbol and
        // 2.2% of a 260-unit one. Enlarging it, or lowering the correction level, eats into what a
        // scanner can recover.
        painter.drawEllipse(centre, 22, 22);
        painter.setBrush(Qt::white);
        // The mark on the disc: three 7-unit squares and a smaller 4-unit one at the lower right,
        // placed by offsets from the centre so that they follow it at any symbol size.
        painter.drawRect(QRect(centre.x() - 9, centre.y() - 9, 7, 7));
        painter.drawRect(QRect(centre.x() + 2, centre.y() - 9, 7, 7));
        painter.drawRect(QRect(centre.x() - 9, centre.y() + 2, 7, 7));
        painter.drawRect(QRect(centre.x() + 4, centre.y() + 4, 4, 4));
    }

private:
    static QImage render(const QString &payload, int side)
    {
        QString error;
        // An empty matrix is the failure signal; the reason arrives through `error` and goes to
        // the log, while the caller gets a null image.
        const QrMatrix symbol = encodeQrCode(payload, QrErrorCorrection::medium, &error);
        if (symbol.isEmpty()) {
            qWarning().noquote() << kBakongPaymentDialogTag + QStringLiteral(" QR not encoded: ") + error;
            return {};
        }
        return qrCodeImage(symbol, side);
    }

    int m_side;
    QImage m_symbol;
};

// The red KHQR card: header band, merchant name, amount line, dashed divider, then `body`.
QWidget *khqrCard(QWidget *parent, const std::optional<QString> &merchant, const QString &amountLine, QWidget *body)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("bakongKhqrCard"));
    // The id selector keeps border and background on the card itself; a bare rule would also be
    // inherited by the labels inside it.
    card->setStyleSheet(QStringLiteral("#bakongKhqrCard { background: white; border: 1px solid #EEEEEE; border-radius: 14px; }"));
    auto *band = plainLabel(QStringLiteral("KHQR"), card);
    band->setObjectName(QStringLiteral("bakongKhqrBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setFixedHeight(40);
    // The band's upper corners use the card's own radius of 14. The layout has no margin at the
    // top or sides, so square corners here would stick out of the rounded card.
    band->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E53935, stop:1 #D32F2F); "
                                       "color: white; font-weight: bold; letter-spacing: 3px; font-size: 16px; "
                                       "border-top-left-radius: 14px; border-top-right-radius: 14px;"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(6);
    layout->addWidget(band);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(36, 6, 36, 0);
    if (merchant) {
        auto *name = plainLabel(*merchant, card);
        name->setObjectName(QStringLiteral("bakongMerchant"));
        name->setStyleSheet(QStringLiteral("font-weight: bold; color: #212121;"));
        name->setAccessibleName(QStringLiteral("Merchant name ") + *merchant);
        texts->addWidget(name);
    }
    auto *amount = new AmountLabel(amountLine, card);
    amount->setObjectName(QStringLiteral("bakongAmountLine"));
    amount->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 22px; color: #212121;"));
    amount->setAccessibleName(QStringLiteral("Payment amount ") + amountLine);
    texts->addWidget(amount);
    layout->addLayout(texts);
    auto *divider = new DashedLine(QColor(0xBD, 0xBD, 0xBD), card);
    layout->addWidget(divider);
    layout->addWidget(body, 0, Qt::AlignHCenter);
    return card;
}

// "Waiting for payment…", its opacity pulsing between 0.4 and 1.0, 800 ms each way. The pulse
// is stepped a few times a second, and only while the row can be seen, so that a long wait
// costs the till next to nothing.
class WaitingRow final : public QWidget {
public:
    explicit WaitingRow(QWidget *parent)
        : QWidget(parent), m_text(QStringLiteral("\u25CE  Waiting for payment…")), m_pulse(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("bakongPolling"));
        setAccessibleName(m_text);
        // The font is set before any layout asks for a size, since sizeHint() measures the text
        // with the widget's current font.
        QFont small = font();
        small.setPixelSize(12);
        setFont(small);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // It paints the card's white itself, so a step repaints only the row, not what is under it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // One run of 0 to 1 holds both halves of the pulse, 1600 ms in all; opacity() folds it
        // into a rise and a fall. The loop count of -1 repeats it without end.
        m_pulse->setStartValue(0.0);
        m_pulse->setEndValue(1.0);
        m_pulse->setDuration(1600);
        m_pulse->setLoopCount(-1);
        new CustomerDisplaySlowLoop(this, m_pulse, &m_patch);
    }
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(m_text) + 8, fontMetrics().height() + 6);
    }
    // The first half of the run maps to 0..1 and the second half back to 0..1 in reverse, then
    // eased and scaled into 0.4..1.0. At 0.25 the fold gives 0.5, eased 0.5, opacity 0.7; at 0.5
    // it gives 1 and full opacity; at 0.75 it is back at 0.7.
    qreal opacity() const
    {
        const qreal v = m_pulse->currentValue().toReal();
        const qreal folded = v <= 0.5 ? v * 2 : 2 - v * 2;
        return 0.4 + 0.6 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(folded);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The slow loop was given this rectangle's address in the constructor, so it has to follow
        // the row's size; it is empty until the first resize.
        m_patch = rect();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Must cover the whole row at full opacity before the text: the widget is declared opaque,
        // so Qt clears nothing beneath it, and old text would show through the faded one.
        painter.fillRect(rect(), Qt::white);
        painter.setOpacity(opacity());
        painter.setPen(QColor(0x75, 0x75, 0x75));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QVariantAnimation *m_pulse;
    // The area of the row that a pulse step concerns, always the full rectangle as of the last
    // resize.
    QRect m_patch;
};

QWidget *pollingRow(QWidget *parent)
{
    return new WaitingRow(parent);
}

QPushButton *wideButton(QWidget *parent, const QString &name, const QString &label, const QString &style)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

// A disabled button must look it ("New Sale" while the sale is being recorded).
const QString kFilled = QStringLiteral("QPushButton { background: #D32F2F; color: white; border: none; border-radius: 10px; "
                                       "font-weight: 600; }"
                                       "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }");
const QString kOutlined = QStringLiteral("QPushButton { background: transparent; color: #D32F2F; border: 1px solid #D32F2F; "
                                         "border-radius: 10px; font-weight: 600; }");
const QString kFlat = QStringLiteral("QPushButton { background: transparent; color: #616161; border: none; }");

// Keeps the paid sale under its md5 until the service has accepted it, then charges it once.
// True when the service accepted it. It serves the selling screen's payment holder: once that
// has gone, the sale stays kept.
Job<bool> bakongRecordPaidSale(PaymentCubit *payment, std::shared_ptr<StringBox> pending, CartState cart,
                               QJsonObject qrData, QString md5, QString shiftId, QString terminalId)
{
    // The md5 is the entry's key for both storing and removing. Without a box, or with an empty
    // md5, the sale is charged but not kept.
    const bool keep = pending && !md5.isEmpty();
    if (keep) {
        // Stored before the charge starts, so an interruption between the two leaves a record of
        // money already received. A failure to store is only logged: the customer has paid, and
        // the charge must still be tried.
        try {
            const json::OrderedObject sale = PaymentCubit::buildSaleMap(cart, payment->state(), shiftId, terminalId, qrData);
            storePendingPaidSale(*pending, md5, sale, cart, shiftId, terminalId);
        } catch (const std::exception &e) {
            qWarning().noquote() << kBakongPaymentDialogTag + QStringLiteral(" paid sale not kept: ") + QString::fromUtf8(e.what());
        }
    }
    // The charge's own answer: the selling screen resets the holder as soon as it succeeds.
    const bool accepted = co_await payment->charge(std::move(cart), std::move(shiftId), std::move(terminalId), std::move(qrData));
    // The entry goes only after acceptance. A refusal returns false and leaves it in the box; an
    // abandoned charge throws out of the await above, so this step is never reached and the entry
    // stays too. The md5 was not moved into the charge because it is needed here.
    if (accepted && keep) {
        try {
            removePendingPaidSale(*pending, md5);
        } catch (const std::exception &e) {
            qWarning().noquote() << kBakongPaymentDialogTag + QStringLiteral(" recorded sale still kept: ") + QString::fromUtf8(e.what());
        }
    }
    co_return accepted;
}

// The dialog has closed while waiting: one last check, and a payment it reports is recorded as
// the open dialog would have recorded it. The selling screen sees the charge as any other. It
// serves the first argument, the KHQR holder `bakong` that it keeps until it closes it.
Job<> bakongLastLook(BakongCubit *, std::shared_ptr<BakongCubit> bakong, std::shared_ptr<PaymentCubit> payment,
                     std::shared_ptr<CartCubit> cartHolder, std::shared_ptr<StringBox> pending, CartState cart,
                     QString shiftId, QString terminalId, QPointer<QWidget> context)
{
    // The check has to finish before the state is read, as its outcome arrives through the
    // holder's state. Anything but paid ends here with nothing charged and the cart untouched.
    co_await bakong->lastCheck();
    // A copy, not a reference: the holder is reset and closed further down, and the md5 and QR
    // data must be those of this payment.
    const BakongState paid = bakong->state();
    if (paid.status != BakongStatus::paid) {
        bakong->close();
        co_return;
    }
    const QString md5 = paid.md5.value_or(QString());
    qInfo().noquote() << kBakongPaymentDialogTag + QStringLiteral(" paid before closing: ") + md5;
    bool accepted = false;
    try {
        // `cart` is copied rather than moved because it is compared with the till's cart after the
        // charge.
        accepted = co_await bakongRecordPaidSale(payment.get(), std::move(pending), cart, buildBakongSaleQrData(paid), md5,
                                                 std::move(shiftId), std::move(terminalId));
    } catch (const JobAbandoned &) {
        // The selling screen's payment holder went first: the sale stays kept, as after a refusal.
    }
    if (accepted) {
        // The context is tested again after each wait, since the window behind the closed dialog
        // may have gone in the meantime; the recording itself does not depend on it.
        bakong->close();
        if (context)
            AppMessage::success(context.data(), BakongPaymentDialog::paidOnCloseRecordedText);
        co_return;
    }
    // As "New Sale" after a refusal: the customer display leaves the payment and the paid cart
    // leaves the till, so it is not charged twice; a cart the cashier has changed since stays.
    bakong->reset();
    bakong->close();
    // Compared by value with the cart taken when the dialog closed: equal means the paid cart is
    // still on the till and is cleared, different means the cashier has moved on.
    if (cartHolder && cartHolder->state() == cart)
        cartHolder->clearCart();
    if (context)
        AppMessage::warning(context.data(), BakongPaymentDialog::paidOnCloseKeptText);
}

} // namespace

// The currency is matched after trimming and upper-casing, so " usd " counts as USD. An amount of
// 12.5 reads "$12.50 USD", 41000 in KHR reads "៛ 41000" without decimals, and another code such as
// EUR gives "EUR 12.50". Digits are not grouped.
QString formatBakongAmountLine(const BakongState &state)
{
    const QString currency = state.currency.trimmed().toUpper();
    if (currency == u"KHR")
        return QStringLiteral("៛ ") + QString::number(state.amount, 'f', 0);
    if (currency == u"USD")
        return u'$' + QString::number(state.amount, 'f', 2) + QStringLiteral(" USD");
    return currency + u' ' + QString::number(state.amount, 'f', 2);
}

// Takes 28 off the width and holds the result within 200..260. A width of 248 gives 220, 360 gives
// 260, and 210 would give 182 and is raised to 200.
int bakongQrSide(int availableWidth)
{
    return std::clamp(availableWidth - 28, 200, 260);
}

// Builds the fixed parts (header, scroll area and the four footer buttons) once; what lies in the
// scroll area is replaced by rebuildBody(). The widgets must exist before the first rebuild, which
// sets their visibility.
BakongPaymentDialog::BakongPaymentDialog(PosScope scope, QString shiftId, QString terminalId, QWidget *context)
    : BarrierDialog(context, QColor(0, 0, 0, 115), false), m_scope(std::move(scope)), m_shiftId(std::move(shiftId)),
      m_terminalId(std::move(terminalId))
{
    setObjectName(QStringLiteral("bakongPaymentDialog"));
    m_bakong = sl().get<BakongCubit>();
    // The box is optional: m_pending stays null without it, and recording then goes straight to
    // the charge.
    if (sl().isRegistered<StringBox>(pendingPaidSalesBox))
        m_pending = sl().get<StringBox>(pendingPaidSalesBox);
    else
        qWarning().noquote() << kBakongPaymentDialogTag + QStringLiteral(" no pending paid sales box; a refused charge is not kept");

    QFrame *frame = card();
    const int available = parentWidget() ? parentWidget()->width() - 32 : maxWidth;
    // Leaves 32 units of the window's width free, but never goes under 280 or over maxWidth. The
    // width is fixed because buildBody() derives the QR size from it: a 280-unit card gives 248
    // available and a 220-unit symbol.
    frame->setFixedWidth(std::clamp(available, 280, maxWidth));
    // A window 768 high allows a card of 720; one lower than 408 still gets 360.
    if (parentWidget())
        frame->setMaximumHeight(std::max(360, parentWidget()->height() - 48));

    auto *icon = plainLabel(QStringLiteral("\u25A3"), frame);
    icon->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 18px;"));
    auto *title = plainLabel(QStringLiteral("KHQR Payment"), frame);
    title->setObjectName(QStringLiteral("bakongTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    m_close = new QToolButton(frame);
    m_close->setObjectName(QStringLiteral("bakongClose"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    auto *header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(m_close);

    auto *scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    m_bodySlot = new QVBoxLayout(holder);
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    m_scroll = scroll;

    // All four buttons are created here and merely shown or hidden later, so their connections are
    // made once and survive each change of body.
    m_newSale = wideButton(frame, QStringLiteral("bakongNewSale"), QStringLiteral("New Sale"), kFilled);
    m_retryRecording = wideButton(frame, QStringLiteral("bakongRetryRecording"), QStringLiteral("Retry recording"), kOutlined);
    m_tryAgain = wideButton(frame, QStringLiteral("bakongTryAgain"), QStringLiteral("\u21BB  Try Again"), kFilled);
    m_cancel = wideButton(frame, QStringLiteral("bakongCancel"), QStringLiteral("Cancel"), kFlat);

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_retryRecording);
    layout->addWidget(m_newSale);
    layout->addWidget(m_tryAgain);
    layout->addWidget(m_cancel);

    connect(m_close, &QToolButton::clicked, this, &BakongPaymentDialog::cancelPayment);
    connect(m_cancel, &QPushButton::clicked, this, &BakongPaymentDialog::cancelPayment);
    // The amount is read from the cart at the moment of the click, not from the earlier code, so a
    // new code carries the current total.
    connect(m_tryAgain, &QPushButton::clicked, this,
            [this] { (void)m_bakong->generateQr(money::dollarsFromCents(m_scope.cart->state().totalCents)); });
    connect(m_newSale, &QPushButton::clicked, this, [this] {
        // The button is disabled during a recording as well; this check keeps the cart and the
        // holder from being reset under a charge in progress.
        if (m_recording)
            return;
        // A paid sale not yet recorded stays in the pending box for the next opening.
        m_scope.cart->clearCart();
        // Reset before closing, because closing emits finished(), whose handler closes the holder.
        m_bakong->reset();
        closeDialog();
    });
    connect(m_retryRecording, &QPushButton::clicked, this, &BakongPaymentDialog::recordSale);
    // The dialog is the receiver in all of these connections, so Qt drops them when it is
    // destroyed even though the cart and payment holders live on.
    connect(m_bakong.get(), &StateHolder::stateChanged, this, &BakongPaymentDialog::onBakongChanged);
    connect(m_scope.payment.get(), &StateHolder::stateChanged, this, &BakongPaymentDialog::onPaymentChanged);
    connect(m_scope.cart.get(), &StateHolder::stateChanged, this, &BakongPaymentDialog::rebuildBody);
    // After cancelPayment() has handed the holder over, m_bakong is null and this does nothing,
    // which keeps the last check's holder open.
    connect(this, &QDialog::finished, this, [this] {
        if (m_bakong)
            m_bakong->close();
    });

    // Both handlers act on a change against these values. Seeding them from the current states
    // keeps a success left over in the payment holder from closing the new dialog at once.
    m_lastBakongStatus = int(m_bakong->state().status);
    m_lastPaymentStatus = int(m_scope.payment->state().status);
    rebuildBody();
    // The first frame shows "Preparing…"; the code is asked for right after it.
    QTimer::singleShot(0, this, [this] {
        if (!m_closing)
            (void)m_bakong->generateQr(money::dollarsFromCents(m_scope.cart->state().totalCents));
    });
}

// Covers a dialog destroyed without finishing. After an ordinary close the finished() handler has
// already closed the holder, and this closes it again.
BakongPaymentDialog::~BakongPaymentDialog()
{
    if (m_bakong)
        m_bakong->close();
}

Job<> BakongPaymentDialog::show(QWidget *context, PosScope scope, QString shiftId, QString terminalId)
{
    // Held through a QPointer because the context owns the dialog and may take it down during the
    // wait.
    QPointer<BakongPaymentDialog> dialog =
        new BakongPaymentDialog(std::move(scope), std::move(shiftId), std::move(terminalId), context);
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    // The result says nothing useful: closeDialog() ends with Accepted whether the sale was
    // recorded or the cashier cancelled.
    const int result = co_await dialogResult(dialog.data());
    Q_UNUSED(result);
}

// Deliberately empty: QDialog routes Escape and window close requests here, and ignoring them
// leaves closeDialog() as the way out, so a payment cannot be dismissed by a stray key.
void BakongPaymentDialog::reject()
{
}

// Leaves by one of three ways: a paid sale refuses to close, a polling code is handed to
// bakongLastLook(), and any other state is reset and closed at once.
void BakongPaymentDialog::cancelPayment()
{
    if (m_closing || !m_bakong)
        return;
    const BakongStatus status = m_bakong->state().status;
    if (status == BakongStatus::paid)
        return; // being recorded; only "New Sale" leaves now
    if (status != BakongStatus::polling) {
        m_bakong->reset();
        closeDialog();
        return;
    }
    // The customer may have paid since the last poll. The holder goes with the last check,
    // away from this dialog, which closes now and records nothing more.
    disconnect(m_bakong.get(), nullptr, this, nullptr);
    // Moving the holder out of the member turns the finished() handler and the destructor into
    // no-ops for it. Signals were cut first, so the last check's state changes no longer reach
    // this dialog and cannot start a second recording.
    std::shared_ptr<BakongCubit> bakong = std::exchange(m_bakong, nullptr);
    // The raw pointer is taken before the call, since arguments are evaluated in no fixed order
    // and the shared pointer beside it is moved from.
    BakongCubit *holder = bakong.get();
    (void)bakongLastLook(holder, std::move(bakong), m_scope.payment, m_scope.cart, m_pending, m_scope.cart->state(),
                         m_shiftId, m_terminalId, QPointer<QWidget>(parentWidget()));
    closeDialog();
}

// Safe to call repeatedly: a successful charge can ask for it both through the payment state and
// through the charge's own answer, and the second request returns here.
void BakongPaymentDialog::closeDialog()
{
    if (m_closing)
        return;
    // Set before done(), which emits finished() synchronously; anything that comes back into the
    // dialog from there finds it already closing.
    m_closing = true;
    done(QDialog::Accepted);
}

void BakongPaymentDialog::onBakongChanged()
{
    const BakongState &state = m_bakong->state();
    const int status = int(state.status);
    // Only the step into paid counts. The holder may signal again while still paid, and without
    // the comparison with the last status each such signal would start another charge.
    const bool turnedPaid = status != m_lastBakongStatus && state.status == BakongStatus::paid;
    m_lastBakongStatus = status;
    if (turnedPaid) {
        // A snapshot of the cart as it was paid. A retry charges this copy, whatever has happened
        // to the till's cart since.
        m_paidCart = std::make_shared<CartState>(m_scope.cart->state());
        m_paidQrData = buildBakongSaleQrData(state);
        recordSale();
    }
    rebuildBody();
}

// Runs on the turn to paid and again from "Retry recording", with the same cart, QR data and md5
// each time.
void BakongPaymentDialog::recordSale()
{
    // Nothing to record before a payment, after the holder was handed over, or while a charge is
    // still running; the last keeps a repeated click from charging twice.
    if (!m_paidCart || !m_paidQrData || m_recording || !m_bakong)
        return;
    // The flags change before the rebuild so that it disables "New Sale" and takes away the retry
    // button and the refusal note.
    m_recording = true;
    m_recordRefused = false;
    rebuildBody();
    // The recording runs to its end even when the dialog has gone: the kept entry goes once it
    // was accepted.
    auto record = [](QPointer<BakongPaymentDialog> dialog, Job<bool> recording) -> Job<> {
        bool accepted = false;
        try {
            accepted = co_await recording;
        } catch (const JobAbandoned &) {
            // The selling screen's payment holder went first: the sale stays kept.
        }
        dialog->m_recording = false;
        dialog->m_recordRefused = !accepted;
        if (accepted) {
            dialog->closeDialog();
            co_return;
        }
        dialog->rebuildBody();
    };
    (void)record(this, bakongRecordPaidSale(m_scope.payment.get(), m_pending, *m_paidCart, *m_paidQrData,
                                            m_bakong->state().md5.value_or(QString()), m_shiftId, m_terminalId));
}

void BakongPaymentDialog::onPaymentChanged()
{
    const PaymentState &state = m_scope.payment->state();
    const int status = int(state.status);
    // Signals that leave the status as it was are ignored; only a fresh success closes the dialog.
    // A refusal is shown through the charge's answer instead.
    if (status == m_lastPaymentStatus)
        return;
    m_lastPaymentStatus = status;
    if (state.status == PosPaymentStatus::success)
        closeDialog();
}

// Called on each change of the Bakong or cart state and around a recording. The buttons are
// refreshed every time, the body only when its key differs.
void BakongPaymentDialog::rebuildBody()
{
    if (m_closing || !m_bakong)
        return;
    const BakongState &state = m_bakong->state();
    const bool paid = state.status == BakongStatus::paid;
    const bool retry = state.status == BakongStatus::failed || state.status == BakongStatus::expired;
    // A paid dialog offers no way to cancel: the close button goes and "New Sale" appears. These
    // lines stand before the key check because m_recording is not in the key, and an early return
    // would leave "New Sale" in its old enabled state.
    m_close->setVisible(!paid);
    m_newSale->setVisible(paid);
    m_newSale->setEnabled(!m_recording);
    m_retryRecording->setVisible(paid && m_recordRefused && !m_recording);
    m_tryAgain->setVisible(!paid && retry);
    m_cancel->setVisible(!paid && retry);

    // Joins what buildBody() shows. An equal key keeps the present widgets, so repeated polling
    // signals neither encode the QR again nor restart the pulse. A new piece of state shown in the
    // body must be added here, or its changes will not appear.
    const QString key = QString::number(int(state.status)) + u'|' + state.qrString.value_or(QString()) + u'|'
                        + formatBakongAmountLine(state) + u'|' + state.merchantName.value_or(QString()) + u'|'
                        + state.errorMessage.value_or(QString()) + u'|' + state.transactionId.value_or(QString())
                        + (m_recordRefused ? QStringLiteral("|refused") : QString());
    if (key == m_bodyKey && m_body)
        return;
    m_bodyKey = key;
    // Out of the tree at once, deleted later: one of its buttons may be what changed it.
    retireWidget(m_body);
    m_body = buildBody(state);
    m_bodySlot->addWidget(m_body);
    // The card grows with its body up to the window's height; beyond that the body scrolls.
    const int room = parentWidget() ? parentWidget()->height() - 48 - 170 : 560;
    m_scroll->setMinimumHeight(std::min(m_body->sizeHint().height(), std::max(200, room)));
}

// Returns a widget without a parent; the caller's layout adopts it. Parts built here likewise get
// their owner when they are added to a layout or card.
QWidget *BakongPaymentDialog::buildBody(const BakongState &state)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QString amountLine = formatBakongAmountLine(state);
    switch (state.status) {
    case BakongStatus::generating: {
        auto *waiting = new QWidget;
        auto *column = new QVBoxLayout(waiting);
        auto *spinner = new QProgressBar(waiting);
        // An empty range makes the progress bar a busy indicator, as there is no progress to
        // measure.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(160, 6);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addWidget(bakongPaymentDialogText(waiting, QStringLiteral("bakongGenerating"), QStringLiteral("Generating QR code…"),
                               QStringLiteral("color: #757575;")));
        layout->addWidget(khqrCard(body, std::nullopt, amountLine, waiting));
        break;
    }
    case BakongStatus::paid: {
        auto *paid = new QWidget;
        paid->setObjectName(QStringLiteral("bakongPaidBody"));
        auto *column = new QVBoxLayout(paid);
        column->addWidget(bakongPaymentDialogText(paid, QStringLiteral("bakongPaidMark"), QStringLiteral("\u2713"),
                               QStringLiteral("background: #43A047; color: white; border-radius: 32px; font-size: 30px; "
                                              "min-width: 64px; max-width: 64px; min-height: 64px; max-height: 64px;")),
                          0, Qt::AlignHCenter);
        column->addWidget(bakongPaymentDialogText(paid, QStringLiteral("bakongPaidTitle"), QStringLiteral("Payment Confirmed"),
                               QStringLiteral("font-weight: bold; font-size: 18px; color: #2E7D32;")));
        column->addWidget(bakongPaymentDialogText(paid, QStringLiteral("bakongAmountLine"), amountLine,
                               QStringLiteral("font-weight: bold; font-size: 20px;")));
        // The reference row appears only when the payment came with a transaction id.
        if (state.transactionId) {
            auto *info = new QFrame(paid);
            info->setObjectName(QStringLiteral("bakongReferenceRow"));
            info->setStyleSheet(QStringLiteral("#bakongReferenceRow { background: #F5F5F5; border-radius: 8px; }"));
            auto *row = new QHBoxLayout(info);
            auto *label = plainLabel(QStringLiteral("Reference"), info);
            label->setStyleSheet(QStringLiteral("color: #757575; font-weight: bold;"));
            auto *value = plainLabel(*state.transactionId, info);
            value->setObjectName(QStringLiteral("bakongReference"));
            value->setStyleSheet(QStringLiteral("font-weight: bold;"));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(label);
            row->addWidget(value, 1);
            column->addWidget(info);
        }
        // The refusal flag is part of the body's key, so this note appears after a refused charge
        // and goes when a retry starts.
        if (m_recordRefused)
            column->addWidget(bakongPaymentDialogText(paid, QStringLiteral("bakongRecordRefused"),
                                   QStringLiteral("The payment is kept and can be recorded again."),
                                   QStringLiteral("font-size: 12px; color: #C62828;")));
        layout->addWidget(paid);
        break;
    }
    // Both outcomes share one layout and differ in the title; the holder's error message is added
    // when there is one.
    case BakongStatus::failed:
    case BakongStatus::expired: {
        auto *error = new QWidget;
        error->setObjectName(QStringLiteral("bakongErrorBody"));
        auto *column = new QVBoxLayout(error);
        column->addWidget(bakongPaymentDialogText(error, QStringLiteral("bakongErrorMark"), QStringLiteral("!"),
                               QStringLiteral("background: #FDECEA; color: #C62828; border-radius: 32px; font-size: 30px; "
                                              "font-weight: bold; min-width: 64px; max-width: 64px; min-height: 64px; "
                                              "max-height: 64px;")),
                          0, Qt::AlignHCenter);
        column->addWidget(bakongPaymentDialogText(error, QStringLiteral("bakongErrorTitle"),
                               state.status == BakongStatus::expired ? QStringLiteral("QR Code Expired")
                                                                     : QStringLiteral("Payment Failed"),
                               QStringLiteral("font-weight: bold; font-size: 18px; color: #C62828;")));
        if (state.errorMessage)
            column->addWidget(bakongPaymentDialogText(error, QStringLiteral("bakongErrorMessage"), *state.errorMessage,
                                   QStringLiteral("font-size: 12px; color: #616161;")));
        QPushButton *regenerate = wideButton(error, QStringLiteral("bakongRegenerate"), QStringLiteral("\u21BB  Regenerate QR"),
                                             kOutlined);
        // Does the same as the footer's "Try Again". The button belongs to the body, so the state
        // change it causes may replace it while its click is still being handled.
        connect(regenerate, &QPushButton::clicked, this,
                [this] { (void)m_bakong->generateQr(money::dollarsFromCents(m_scope.cart->state().totalCents)); });
        column->addWidget(regenerate);
        layout->addWidget(error);
        break;
    }
    case BakongStatus::idle:
    case BakongStatus::ready:
    case BakongStatus::polling:
        // Until a QR string arrives these states show only a placeholder, which is what the first
        // frame contains.
        if (!state.qrString) {
            layout->addWidget(bakongPaymentDialogText(body, QStringLiteral("bakongPreparing"), QStringLiteral("Preparing…"),
                                   QStringLiteral("color: #757575; padding: 40px;")));
            break;
        }
        auto *qr = new QWidget;
        auto *column = new QVBoxLayout(qr);
        column->setContentsMargins(0, 4, 0, 0);
        const int available = card()->width() - 32;
        column->addWidget(new QrPanel(*state.qrString, amountLine, bakongQrSide(available), qr), 0, Qt::AlignHCenter);
        // A code that is ready but not yet polled is shown without the waiting row; the change of
        // status alters the key, and the rebuilt body then includes it.
        if (state.status == BakongStatus::polling)
            column->addWidget(pollingRow(qr));
        layout->addWidget(khqrCard(body, state.merchantName, amountLine, qr));
        break;
    }
    // Takes up spare height below the content, so a short body stays at the top of the scroll
    // area.
    layout->addStretch();
    return body;
}

} // namespace zv

/*
 * Gathers a scanner's key presses into codes, looks each accepted code up and shows the outcome in
 * a box. Return passes the buffer to processBarcode, which refuses quick repeats, queues the code
 * while a lookup runs, or starts lookUp. That coroutine shows its result, tells the listener the
 * lookup has ended and takes the next queued code, with m_busy keeping lookups to one at a time.
 * Delayed clears are not cancelled: each remembers a generation number and does nothing once the
 * counter has moved on. What is drawn comes from the members through refreshView, so a state
 * change is followed by a call to it.
 */
#include "feature/pos/presentation/widgets/barcode_scan_field.h"

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

// With the 800 ms window, the same code at 0, 500, 1000 and 1800 ms is accepted, refused, refused
// and accepted: the third is 500 ms after the second, and the last, at exactly 800 ms, is outside
// the strict comparison. Only one code is remembered, so A, B, A passes however quick it is.
bool BarcodeScanDebouncer::shouldProcess(const QString &code, qint64 nowMs)
{
    // The exchange stores this attempt before the test, so a refusal also restarts the window.
    const auto previous = std::exchange(m_previous, code);
    const auto previousAt = std::exchange(m_previousAt, nowMs);
    return !(previous && previousAt && *previous == code && nowMs - *previousAt < m_windowMs);
}

// The context given to singleShot drops the action when that object is destroyed, which is why
// callers can capture `this` in it.
ScanClock ScanClock::system()
{
    return ScanClock{[] { return QDateTime::currentMSecsSinceEpoch(); },
                     [](int ms, QObject *context, std::function<void()> action) {
                         QTimer::singleShot(ms, context, std::move(action));
                     }};
}

namespace {

// The text form a lookup failure is judged by: its type and its message.
QString barcodeScanFieldFailureText(const std::exception &error)
{
    // Only an AppException carries a type name; any other exception is judged by its message
    // alone.
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return QString::fromUtf8(app->typeName()) + QStringLiteral(": ") + QString::fromUtf8(app->what());
    return QString::fromUtf8(error.what());
}

// A case-sensitive search through the whole text. As an AppException's text starts with its type
// name, a type name containing "Network" is enough whatever the message says.
bool isNetworkFailure(const QString &text)
{
    return text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("Failed host lookup"))
        || text.contains(QLatin1String("Network"));
}

// Both members empty means the lookup ended normally without a product to hand on, which includes
// a product that is out of stock.
struct LookupOutcome {
    std::optional<PosProductEntity> product;
    std::optional<QString> failure; // set when the lookup threw
};

} // namespace

BarcodeScanField::BarcodeScanField(std::shared_ptr<PosProductCubit> products,
                                   std::function<void(const PosProductEntity &)> onFound,
                                   std::function<void(const QString &)> onBarcode, QWidget *parent, ScanClock clock)
    : QWidget(parent), m_products(std::move(products)), m_onFound(std::move(onFound)),
      m_onBarcode(std::move(onBarcode)), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("barcodeScanField"));
    // Key presses reach only the focused widget, so the field must accept focus both by click and
    // by Tab.
    setFocusPolicy(Qt::StrongFocus);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("barcodeScanBox"));
    m_box->setFixedHeight(44);
    m_box->setAttribute(Qt::WA_StyledBackground);
    auto *icon = plainLabel(m_box);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("scan"), AppTheme::current().scheme().primary, 20,
                                    devicePixelRatioF()));
    m_hint = plainLabel(t("pos.barcode.scan_hint"), m_box);
    m_hint->setObjectName(QStringLiteral("barcodeScanHint"));
    // The ignored width keeps a long translated hint from widening the field; the row's stretch
    // gives it whatever room is left.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_spinner = plainLabel(QStringLiteral("\u2026"), m_box);
    m_spinner->setObjectName(QStringLiteral("barcodeScanBusy"));
    m_code = plainLabel(m_box);
    m_code->setObjectName(QStringLiteral("barcodeScanLastCode"));
    m_code->setStyleSheet(QStringLiteral("font-size: 11px; color: #6D5E50;"));
    // refreshView elides the code to this same maximum, so changing it here changes both.
    m_code->setMaximumWidth(160);
    // The outcome of a scan takes the hint's place inside the box, so that showing and
    // hiding it moves nothing under the cashier's pointer.
    m_card = new QWidget(m_box);
    m_card->setObjectName(QStringLiteral("barcodeScanResult"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cardIcon = plainLabel(m_card);
    m_cardText = plainLabel(m_card);
    m_cardText->setObjectName(QStringLiteral("barcodeScanResultText"));
    m_cardText->setWordWrap(true);
    m_cardText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cardText->setStyleSheet(QStringLiteral("font-size: 12px;"));
    auto *cardRow = new QHBoxLayout(m_card);
    cardRow->setContentsMargins(8, 2, 8, 2);
    cardRow->setSpacing(6);
    cardRow->addWidget(m_cardIcon);
    cardRow->addWidget(m_cardText, 1);

    auto *boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(12, 4, 6, 4);
    boxRow->addWidget(icon);
    boxRow->addWidget(m_hint, 1);
    boxRow->addWidget(m_card, 1);
    boxRow->addWidget(m_spinner);
    boxRow->addWidget(m_code);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_box);
    // Focus meant for the box or the card goes to the field itself, where keyPressEvent collects
    // the characters.
    for (QWidget *child : {static_cast<QWidget *>(m_box), m_card})
        child->setFocusProxy(this);
    // Sets the first visibility: hint shown, card, busy mark and last code hidden.
    refreshView();
}

BarcodeScanField::~BarcodeScanField() = default;

// The registration is read once, just after the field is first shown, so it has to be set before
// then to have an effect.
void BarcodeScanField::setFocusRegistration(std::function<void(std::function<void()>)> registration)
{
    m_focusRegistration = std::move(registration);
}

QString BarcodeScanField::statusText() const
{
    if (!m_statusShown)
        return {};
    // A message that was given wins, even an empty one; the texts below stand in only when none is
    // set.
    if (m_message)
        return *m_message;
    return m_success ? t("pos.barcode.scanned") : t("pos.barcode.not_found", {{"barcode", lastCode()}});
}

void BarcodeScanField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Being hidden and shown again neither registers a second time nor takes the focus from
    // another widget.
    if (m_registered)
        return;
    m_registered = true;
    // After the first frame: take the focus and tell the search bar how to give it back.
    QPointer<BarcodeScanField> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->takeFocus();
        // The owner may keep this function longer than the field lives, so it holds a guarded
        // pointer and does nothing once the field is gone.
        if (self->m_focusRegistration)
            self->m_focusRegistration([self] {
                if (self)
                    self->takeFocus();
            });
    });
}

void BarcodeScanField::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void BarcodeScanField::keyPressEvent(QKeyEvent *event)
{
    // A key held down repeats its press; those repeats are swallowed so that they neither add
    // characters nor end a code twice.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return) {
        // The buffer is emptied before the code is processed, so the next scan starts clean
        // whatever the callbacks do. A Return with only blanks before it is swallowed without a
        // lookup.
        const QString code = m_buffer.trimmed();
        m_buffer.clear();
        ++m_bufferGeneration;
        if (!code.isEmpty())
            processBarcode(code);
        event->accept();
        return;
    }
    const QString text = event->text();
    // Modifiers, arrows and control characters go to the base class, so they never enter a code
    // and keep their usual handling.
    if (text.isEmpty() || !text.at(0).isPrint()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_buffer += text;
    // Every character starts its own timer, and only the newest may clear. With keys at 0, 50 and
    // 100 ms, the timers due at 200 and 250 find a newer generation; the one due at 300 empties
    // the buffer if nothing followed.
    const quint64 generation = ++m_bufferGeneration;
    // A person types slower than this; a pause empties what came before it.
    m_clock.later(bufferMs, this, [this, generation] {
        if (generation == m_bufferGeneration)
            m_buffer.clear();
    });
    event->accept();
}

void BarcodeScanField::mousePressEvent(QMouseEvent *event)
{
    takeFocus();
    QWidget::mousePressEvent(event);
}

void BarcodeScanField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    refreshView();
}

void BarcodeScanField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    refreshView();
}

void BarcodeScanField::processBarcode(const QString &code)
{
    // The repeat test comes before the busy test, so a code read twice in quick succession during
    // a lookup is not queued a second time.
    if (!m_debouncer.shouldProcess(code, m_clock.nowMs())) {
        m_lastCode = code;
        showStatus(true, t("pos.barcode.duplicate_ignored"));
        // Taken after showStatus has raised the counter, so this timer hides only the duplicate
        // notice and not a later status.
        const quint64 generation = m_statusGeneration;
        m_clock.later(resultMs, this, [this, generation] {
            if (generation == m_statusGeneration)
                hideStatus();
        });
        takeFocus();
        return;
    }
    if (m_busy) {
        m_queue.append(code);
        return;
    }
    lookUp(code);
}

void BarcodeScanField::lookUp(const QString &code)
{
    // Set before the barcode action runs, so a code completed from within that action is queued
    // instead of starting a second lookup.
    m_busy = true;
    if (m_onBarcode)
        m_onBarcode(code);
    m_lastCode = code;
    // Also raises the status generation, which stops the previous result's timer from hiding this
    // scan's outcome or clearing its result.
    hideStatus();
    refreshView();

    // The coroutine takes what it needs as parameters, which are kept in its frame. Captures would
    // live in `run`, a local that is gone once lookUp returns.
    auto run = [](QPointer<BarcodeScanField> field, std::shared_ptr<PosProductCubit> products, QString scanned) -> Job<> {
        LookupOutcome outcome;
        try {
            auto found = co_await products->scanBarcode(scanned);
            outcome.product = std::move(found);
        } catch (const std::exception &error) {
            outcome.failure = barcodeScanFieldFailureText(error);
        } catch (...) {
            outcome.failure = QStringLiteral("unknown failure");
        }
        if (outcome.failure) {
            field->showStatus(false, isNetworkFailure(*outcome.failure) ? t("pos.barcode.network_error")
                                                                        : t("pos.barcode.error"));
            // The end is reported before finishLookup, which may start the next queued code at
            // once; the other way round, the listener would hear of the new code before the old
            // one had ended.
            field->endLookupOf(scanned);
            field->finishLookup();
            co_return;
        }
        if (!outcome.product) {
            // An empty result does not say why, so the reason is read from the cubit's state,
            // which tells a product without stock from an unknown code.
            const PosProductState &state = products->state();
            if (state.status == PosProductStatus::outOfStock && state.scannedProduct)
                field->showStatus(false, t("pos.barcode.out_of_stock",
                                           {{"stock", QString::number(state.scannedProduct->stockQty)}}));
            else
                field->showStatus(false, t("pos.barcode.not_found", {{"barcode", scanned}}));
            // The red card stays until the next accepted scan.
            field->endLookupOf(scanned);
            // finishLookup is bypassed here because it would start the timer that hides the card.
            // The busy flag and the queue therefore have to be handled in place.
            field->m_busy = false;
            field->refreshView();
            if (!field->m_queue.isEmpty())
                field->lookUp(field->m_queue.takeFirst());
            co_return;
        }
        // Shown before the found action, so that a message given through report() during it
        // replaces this one.
        field->showStatus(true, t("pos.barcode.scanned"));
        if (field->m_onFound) {
            field->m_handingOn = true;
            field->m_onFound(*outcome.product);
        }
        // The product may have rebuilt the screen this field was on.
        if (!field)
            co_return;
        field->m_handingOn = false;
        field->endLookupOf(scanned);
        field->finishLookup();
    };
    (void)run(this, m_products, code);
}

void BarcodeScanField::endLookupOf(const QString &code)
{
    if (m_onLookupEnded)
        m_onLookupEnded(code);
}

void BarcodeScanField::finishLookup()
{
    m_busy = false;
    refreshView();
    // Read after the found action, so a message it reported gets the full 1800 ms. If a queued
    // code starts below, its hideStatus raises the counter and this timer does nothing, leaving
    // the cubit's result to the newer lookup.
    const quint64 generation = m_statusGeneration;
    m_clock.later(resultMs, this, [this, generation] {
        if (generation != m_statusGeneration)
            return;
        hideStatus();
        m_products->clearScanResult();
    });
    takeFocus();
    if (!m_queue.isEmpty())
        lookUp(m_queue.takeFirst());
}

// Starts no timer. During the found action finishLookup supplies one; at other times the message
// stays until another status or an accepted scan replaces it.
void BarcodeScanField::report(bool success, const QString &message)
{
    showStatus(success, message);
}

void BarcodeScanField::showStatus(bool success, QString message)
{
    // Raised on each show and hide, even when the text is the same, so that a timer belongs to
    // exactly one showing.
    ++m_statusGeneration;
    m_success = success;
    m_message = std::move(message);
    m_statusShown = true;
    refreshView();
}

void BarcodeScanField::hideStatus()
{
    ++m_statusGeneration;
    m_statusShown = false;
    m_message.reset();
    refreshView();
}

// Derives the whole look from focus, busy flag, last code and status, so it can be called
// repeatedly and in any state.
void BarcodeScanField::refreshView()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor border = hasFocus() ? scheme.primary : scheme.outline;
    m_box->setStyleSheet(QStringLiteral("#barcodeScanBox { border: 1.5px solid %1; border-radius: 10px;"
                                        " background: %2; }")
                             .arg(border.name(), scheme.surface.name()));
    m_spinner->setVisible(m_busy);
    // While an outcome is shown it has the box's width to itself.
    m_code->setVisible(m_lastCode && !m_busy && !m_statusShown);
    if (m_lastCode)
        m_code->setText(m_code->fontMetrics().elidedText(*m_lastCode, Qt::ElideRight, m_code->maximumWidth()));
    // Card and hint share one place in the row, so exactly one of them is visible.
    m_card->setVisible(m_statusShown);
    m_hint->setVisible(!m_statusShown);
    if (m_statusShown) {
        const QString fg = m_success ? QStringLiteral("#1B5E20") : QStringLiteral("#B71C1C");
        const QString bg = m_success ? QStringLiteral("#E8F5E9") : QStringLiteral("#FFEBEE");
        const QString edge = m_success ? QStringLiteral("#66BB6A") : QStringLiteral("#E57373");
        m_card->setProperty("success", m_success);
        // The QLabel rule has no name in it and so colours both the icon and the text inside the
        // card.
        m_card->setStyleSheet(QStringLiteral("#barcodeScanResult { background: %1; border: 1px solid %2;"
                                             " border-radius: 8px; } QLabel { color: %3; }")
                                  .arg(bg, edge, fg));
        m_cardIcon->setText(m_success ? QStringLiteral("\u2714") : QStringLiteral("\u26A0"));
        const QString message = statusText();
        m_cardText->setText(message);
        // The box stays 44 px high, so a long wrapped message may not fit; the tooltip carries it
        // whole.
        m_cardText->setToolTip(plainToolTip(message));
    }
}

} // namespace zv

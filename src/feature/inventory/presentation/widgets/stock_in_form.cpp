/*
 * Builds the stock-in form, checks what was typed and turns it into a request for the cubit. The
 * pickers report their choice through callbacks into Parts, while the text fields are read when
 * submit() runs. submit() stops at the first missing or invalid part and otherwise hands the
 * request over; the outcome comes back through stateChanged to onState(), which drives the button,
 * the success callback and the error toast. The free functions at the top hold the text rules, and
 * the stock-out form reuses the quantity one.
 */
#include "feature/inventory/presentation/widgets/stock_in_form.h"

#include "core/theme/app_theme.h"
#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"
#include "shared/widgets/date_picker.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QLabel *stockInCaption(const QString &text, QWidget *parent)
{
    auto *caption = plainLabel(text, parent);
    QFont font = caption->font();
    font = scaledFont(font, 0.9);
    caption->setFont(font);
    return caption;
}

QLineEdit *stockInLine(const QString &name, QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setMinimumHeight(40);
    return line;
}

} // namespace

std::optional<double> stockInUnitCost(const QString &text)
{
    return readNumber(text, numberRule(NumberKind::money, false)).value;
}

// Blank text is answered first, then the text is read as a quantity of at least 1. When that
// fails, a second, wider reading decides the wording: "0" and "-5" are whole numbers that are
// merely too small, so they get the positive-number message, while "abc" fails both readings and
// gets the reader's own problem text.
std::optional<QString> stockInQuantityError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Quantity is required");
    const NumberReading reading = readNumber(text, numberRule(NumberKind::quantity).atLeast(1));
    if (reading.ok())
        return std::nullopt;
    // A zero or a negative whole number keeps the form's own words.
    NumberRule signedRule = numberRule(NumberKind::quantity);
    // Mirrors the upper limit below zero so that negatives pass this second reading; it only
    // chooses a message and never makes a quantity valid.
    signedRule.minimum = -signedRule.maximum;
    if (readNumber(text, signedRule).ok())
        return QStringLiteral("Must be a positive number");
    return reading.problem;
}

std::optional<QString> stockInOptionalText(const QString &text)
{
    // Tested before trimming, so an untouched field gives none while "  " gives an empty string;
    // trimming first would merge the two cases.
    if (text.isEmpty())
        return std::nullopt;
    return text.trimmed();
}

// The widgets are children of the form and are deleted by Qt, so these are plain pointers. The
// three optionals are the form's own state: the pickers' last reports and the chosen expiry date.
struct StockInForm::Parts {
    ProductPickerWidget *productPicker = nullptr;
    WarehousePickerWidget *warehousePicker = nullptr;
    QLineEdit *quantity = nullptr;
    QLabel *quantityError = nullptr;
    QLineEdit *unitCost = nullptr;
    NumberFieldCheck *unitCostCheck = nullptr;
    QLineEdit *batch = nullptr;
    QLineEdit *expiry = nullptr;
    QToolButton *expiryButton = nullptr;
    QPlainTextEdit *remarks = nullptr;
    PrimaryElevatedButton *submit = nullptr;
    std::optional<Product> product;
    std::optional<Warehouse> warehouse;
    std::optional<QDate> expiryDate;
};

StockInForm::StockInForm(StockInCubit *cubit, StockInFormArgs args, StockFormServices services, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_args(std::move(args)), m_services(std::move(services)),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("stockInForm"));
    const ColorScheme &s = AppTheme::current().scheme();
    const auto &row = m_args.inventoryItem;
    // The product is fixed when the form is opened from a stock row or with a non-empty product
    // id. An id that is present but "" leaves the picker open.
    const bool locked = row.has_value() || (m_args.productId && !m_args.productId->isEmpty());

    ProductPickerWidget::Options productOptions;
    // A row already names its product, so the separate id is passed only without one.
    if (!row)
        productOptions.productId = m_args.productId;
    productOptions.locked = locked;
    productOptions.inventoryItem = row;
    productOptions.onSelected = [this](const std::optional<Product> &product) { m_d->product = product; };
    m_d->productPicker = new ProductPickerWidget(m_services.products, std::move(productOptions), this);

    WarehousePickerWidget::Options warehouseOptions;
    warehouseOptions.label = QStringLiteral("Warehouse *");
    if (row)
        warehouseOptions.initialWarehouseId = row->warehouseId;
    // With a row the warehouse comes from that row, so the first entry is never preselected over
    // it, whatever the args ask for.
    warehouseOptions.autoSelectFirst = !row && m_args.autoSelectWarehouse;
    // Both callbacks write the same field. Until one of them has run, submit() refuses with the
    // warehouse warning.
    warehouseOptions.onChanged = [this](const Warehouse &warehouse) { m_d->warehouse = warehouse; };
    warehouseOptions.onResolved = [this](const Warehouse &warehouse) { m_d->warehouse = warehouse; };
    m_d->warehousePicker = new WarehousePickerWidget(m_services.warehouses, std::move(warehouseOptions), this);

    m_d->quantity = stockInLine(QStringLiteral("stockInQuantity"), this);
    m_d->quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_d->quantityError = plainLabel(this);
    m_d->quantityError->setObjectName(QStringLiteral("stockInQuantityError"));
    m_d->quantityError->setStyleSheet(QStringLiteral("color: %1;").arg(s.error.name()));
    m_d->quantityError->setVisible(false);
    m_d->quantityError->setTextFormat(Qt::PlainText);
    // A message shown goes as soon as the quantity is corrected.
    connect(m_d->quantity, &QLineEdit::textEdited, m_d->quantityError, [label = m_d->quantityError](const QString &text) {
        // isHidden() tells whether the label itself was hidden, even while the whole form is not
        // on screen. A hidden label stays hidden while typing, so a message first appears on
        // submit(); once corrected it goes, and a new mistake waits for the next submit().
        if (label->isHidden())
            return;
        const auto problem = stockInQuantityError(text);
        label->setText(problem.value_or(QString()));
        label->setVisible(problem.has_value());
    });

    m_d->unitCost = stockInLine(QStringLiteral("stockInUnitCost"), this);
    m_d->unitCost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *dollar = plainLabel(QStringLiteral("$ "), this);
    m_d->batch = stockInLine(QStringLiteral("stockInBatch"), this);
    m_d->expiry = stockInLine(QStringLiteral("stockInExpiry"), this);
    m_d->expiry->setReadOnly(true);
    m_d->expiry->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_d->expiryButton = new QToolButton(this);
    m_d->expiryButton->setObjectName(QStringLiteral("stockInExpiryButton"));
    m_d->expiryButton->setText(QStringLiteral("\U0001F4C5"));
    m_d->remarks = new QPlainTextEdit(this);
    m_d->remarks->setObjectName(QStringLiteral("stockInRemarks"));
    m_d->remarks->setTabChangesFocus(true);
    // Room for two lines of text plus 20 pixels: a line spacing of 17 gives 54.
    m_d->remarks->setFixedHeight(m_d->remarks->fontMetrics().lineSpacing() * 2 + 20);

    m_d->submit = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Record Stock In"),
                                                       [this] { submit(); }, false,
                                                       PrimaryElevatedButton::fullWidth, this);
    m_d->submit->setObjectName(QStringLiteral("stockInSubmit"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_d->productPicker);
    column->addSpacing(8);
    column->addWidget(m_d->warehousePicker);
    column->addSpacing(8);
    column->addWidget(stockInCaption(QStringLiteral("Quantity *"), this));
    column->addWidget(m_d->quantity);
    column->addWidget(m_d->quantityError);
    column->addWidget(stockInCaption(QStringLiteral("Unit Cost (optional)"), this));
    auto *costBox = new QWidget(this);
    auto *costRow = new QHBoxLayout(costBox);
    costRow->setContentsMargins(0, 0, 0, 0);
    costRow->addWidget(dollar);
    costRow->addWidget(m_d->unitCost, 1);
    column->addWidget(costBox);
    m_d->unitCostCheck = new NumberFieldCheck(m_d->unitCost, numberRule(NumberKind::money, false), costBox);
    column->addWidget(stockInCaption(QStringLiteral("Batch Number (optional)"), this));
    column->addWidget(m_d->batch);
    column->addWidget(stockInCaption(QStringLiteral("Expiry Date (optional)"), this));
    auto *expiryRow = new QHBoxLayout;
    expiryRow->addWidget(m_d->expiry, 1);
    expiryRow->addWidget(m_d->expiryButton);
    column->addLayout(expiryRow);
    column->addWidget(stockInCaption(QStringLiteral("Remarks (optional)"), this));
    column->addWidget(m_d->remarks);
    column->addSpacing(12);
    column->addWidget(m_d->submit);

    // One button with two jobs: with a date set it clears the date, the text and its own symbol
    // together, otherwise it opens the picker. The three must change together, because submit()
    // sends the text while this test reads the date.
    connect(m_d->expiryButton, &QToolButton::clicked, this, [this] {
        if (m_d->expiryDate) {
            m_d->expiryDate.reset();
            m_d->expiry->clear();
            m_d->expiryButton->setText(QStringLiteral("\U0001F4C5"));
        } else {
            pickExpiryDate();
        }
    });
    // QLineEdit has no clicked signal, so the filter is what lets a click on the read-only field
    // open the picker.
    m_d->expiry->installEventFilter(this);
    for (QLineEdit *line : {m_d->quantity, m_d->unitCost, m_d->batch})
        connect(line, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_cubit, &StateHolder::stateChanged, this, [this] { onState(); });
    // Shows the state the holder is already in, since no signal will come for it. It has to stay
    // last because onState() uses the submit button.
    onState();
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares it.
StockInForm::~StockInForm() = default;

bool StockInForm::eventFilter(QObject *watched, QEvent *event)
{
    // Unlike the button, a click on the field opens the picker even when a date is set, so a date
    // can be changed without clearing it. The event still goes on to the base class.
    if (watched == m_d->expiry && event->type() == QEvent::MouseButtonRelease)
        pickExpiryDate();
    return QWidget::eventFilter(watched, event);
}

void StockInForm::pickExpiryDate()
{
    if (!m_services.datePicker)
        return;
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    // Opens on the date already chosen, or 90 days ahead: from 1 January of a non-leap year that
    // is 1 April. The range runs from today to 3650 days later, a little short of ten calendar
    // years.
    const QDate initial = m_d->expiryDate.value_or(today.addDays(90));
    // The answer may come after the form has been destroyed; the guarded pointer turns null then,
    // where a captured this would dangle.
    QPointer<StockInForm> self(this);
    m_services.datePicker->pick(this, today, initial, today.addDays(3650), [self](QDate date) {
        // An invalid date changes nothing, so an earlier choice stays.
        if (!self || !date.isValid())
            return;
        self->m_d->expiryDate = date;
        // This text is also what submit() sends as the expiry date, so its format is part of the
        // request and not just display.
        self->m_d->expiry->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
        self->m_d->expiryButton->setText(QStringLiteral("\u2715"));
    });
}

void StockInForm::submit()
{
    // Return in a field calls submit() directly, past the button, so the loading button alone
    // would not stop a second request.
    if (m_cubit->isSubmitting())
        return;
    std::optional<QString> productId;
    // The picker's report wins; the row's id stands in while the picker has reported no product.
    if (m_d->product)
        productId = m_d->product->id;
    else if (m_args.inventoryItem)
        productId = m_args.inventoryItem->productId;
    if (!productId || productId->isEmpty()) {
        AppMessage::warning(this, QStringLiteral("Please select a product"));
        return;
    }
    // Quantity and cost are both checked before either can return, so both messages show after one
    // attempt. Focus then goes to the quantity first.
    const auto quantityError = stockInQuantityError(m_d->quantity->text());
    m_d->quantityError->setText(quantityError.value_or(QString()));
    m_d->quantityError->setVisible(quantityError.has_value());
    const bool costRead = m_d->unitCostCheck->check().ok();
    if (quantityError) {
        m_d->quantity->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!costRead) {
        m_d->unitCost->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_d->warehouse) {
        AppMessage::warning(this, QStringLiteral("Please select a warehouse"));
        return;
    }
    StockInRequest request;
    request.productId = *productId;
    request.warehouseId = m_d->warehouse->id;
    // The dereference relies on the quantity check above: text that failed it never gets here.
    // Keep the two number rules in step when changing either.
    request.quantity = static_cast<int>(*readNumber(m_d->quantity->text(), numberRule(NumberKind::quantity)).value);
    request.unitCost = stockInUnitCost(m_d->unitCost->text());
    request.batchNumber = stockInOptionalText(m_d->batch->text());
    request.expiryDate = stockInOptionalText(m_d->expiry->text());
    request.remarks = stockInOptionalText(m_d->remarks->toPlainText());
    // The variant is known only from a stock row; for a product chosen in the picker these fields
    // keep their defaults.
    if (m_args.inventoryItem) {
        request.variantSku = m_args.inventoryItem->variantSku;
        request.variantId = m_args.inventoryItem->variantId;
    }
    (void)m_cubit->submit(std::move(request));
}

void StockInForm::onState()
{
    const StockInState state = m_cubit->state();
    // Any state other than submitting ends the loading look, so after a failure the entries are
    // still there to send again.
    m_d->submit->setLoading(std::holds_alternative<StockInSubmitting>(state));
    if (const auto *success = std::get_if<StockInSuccess>(&state)) {
        // onSuccess belongs to the host and may destroy this form, for example by closing its
        // dialog. Members, the cubit pointer included, are touched afterwards only if the form is
        // still alive.
        QPointer<StockInForm> self(this);
        const InventoryItem item = success->item;
        if (m_args.onSuccess)
            m_args.onSuccess(item);
        if (self)
            m_cubit->reset();
    } else if (const auto *failure = std::get_if<StockInFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv

/*
 * Builds the stock-out form for one stock row, checks the entries and passes a request to the
 * cubit. The product is locked to the row, the warehouse starts from it, and the picker callbacks
 * record both in Parts. submit() checks quantity and remarks together, then the warehouse, before
 * building the request; onState() answers each state change with the spinner, the success callback
 * or an error toast. The quantity rule is shared with the stock-in form, so a change there is felt
 * here too.
 */
#include "feature/inventory/presentation/widgets/stock_out_form.h"

#include "core/enums/enum_names.h"
#include "core/theme/app_theme.h"
#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/presentation/bloc/stock_out/stock_out_cubit.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/inventory/presentation/widgets/stock_in_form.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zv {

namespace {

QLabel *stockOutCaption(const QString &text, QWidget *parent)
{
    auto *caption = plainLabel(text, parent);
    QFont font = caption->font();
    font = scaledFont(font, 0.9);
    caption->setFont(font);
    return caption;
}

QLabel *stockOutErrorLabel(const QString &name, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().error.name()));
    label->setVisible(false);
    return label;
}

// Sets text and visibility together, so no message means an empty, hidden label that takes no room
// in the column.
void stockOutShowError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// The order here is the order in the combo box, and the first entry is the one selected when the
// form opens.
constexpr StockOutReason kStockOutReasons[] = {StockOutReason::sale, StockOutReason::damaged, StockOutReason::expired,
                                               StockOutReason::count_adjustment, StockOutReason::other};

} // namespace

std::optional<QString> stockOutRemarksError(const QString &text)
{
    // Trimmed only for the test, so blanks and line breaks alone count as missing.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Remarks is required");
    return std::nullopt;
}

// Holds the widgets used after construction, owned by Qt through their parents, and the last
// product and warehouse the pickers reported. The product picker is absent because nothing
// addresses it once it is laid out.
struct StockOutForm::Parts {
    WarehousePickerWidget *warehousePicker = nullptr;
    QLineEdit *quantity = nullptr;
    QLabel *quantityError = nullptr;
    QComboBox *reason = nullptr;
    QPlainTextEdit *remarks = nullptr;
    QLabel *remarksError = nullptr;
    QPushButton *submit = nullptr;
    ArcSpinner *spinner = nullptr;
    std::optional<Product> product;
    std::optional<Warehouse> warehouse;
};

StockOutForm::StockOutForm(StockOutCubit *cubit, InventoryItem inventoryItem, std::function<void()> onSuccess,
                           StockFormServices services, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_row(std::move(inventoryItem)), m_onSuccess(std::move(onSuccess)),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("stockOutForm"));
    const ColorScheme &s = AppTheme::current().scheme();

    ProductPickerWidget::Options productOptions;
    // The issue is always against the given row, so the product is shown but cannot be changed.
    productOptions.locked = true;
    productOptions.inventoryItem = m_row;
    productOptions.onSelected = [this](const std::optional<Product> &product) { m_d->product = product; };
    auto *productPicker = new ProductPickerWidget(services.products, std::move(productOptions), this);

    WarehousePickerWidget::Options warehouseOptions;
    warehouseOptions.label = QStringLiteral("Warehouse *");
    warehouseOptions.initialWarehouseId = m_row.warehouseId;
    // A choice by the user and the resolved initial warehouse land in the same field, which stays
    // empty until one of them is reported.
    warehouseOptions.onChanged = [this](const Warehouse &warehouse) { m_d->warehouse = warehouse; };
    warehouseOptions.onResolved = [this](const Warehouse &warehouse) { m_d->warehouse = warehouse; };
    m_d->warehousePicker = new WarehousePickerWidget(services.warehouses, std::move(warehouseOptions), this);

    m_d->quantity = new QLineEdit(this);
    m_d->quantity->setObjectName(QStringLiteral("stockOutQuantity"));
    m_d->quantity->setMinimumHeight(40);
    m_d->quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_d->quantityError = stockOutErrorLabel(QStringLiteral("stockOutQuantityError"), this);

    m_d->reason = new QComboBox(this);
    m_d->reason->setObjectName(QStringLiteral("stockOutReason"));
    m_d->reason->setMinimumHeight(40);
    // Each entry shows a label and carries the wire value as its data; submit() reads the data, so
    // labels can be reworded without changing the request.
    for (StockOutReason reason : kStockOutReasons)
        m_d->reason->addItem(stockOutReasonLabel(reason), toWire(reason));

    m_d->remarks = new QPlainTextEdit(this);
    m_d->remarks->setObjectName(QStringLiteral("stockOutRemarks"));
    m_d->remarks->setTabChangesFocus(true);
    m_d->remarks->setFixedHeight(m_d->remarks->fontMetrics().lineSpacing() * 2 + 20);
    m_d->remarksError = stockOutErrorLabel(QStringLiteral("stockOutRemarksError"), this);
    // A message shown follows the field as it is corrected, and goes once the field is right.
    connect(m_d->quantity, &QLineEdit::textEdited, m_d->quantityError, [label = m_d->quantityError](const QString &text) {
        // Only a message already on show is refreshed. Typing in a fresh form therefore raises no
        // error before the first submit().
        if (!label->isHidden())
            stockOutShowError(label, stockInQuantityError(text));
    });
    // textChanged carries no text, unlike the line edit's signal, so the remarks are read back
    // from the widget.
    connect(m_d->remarks, &QPlainTextEdit::textChanged, m_d->remarksError, [this] {
        if (!m_d->remarksError->isHidden())
            stockOutShowError(m_d->remarksError, stockOutRemarksError(m_d->remarks->toPlainText()));
    });

    m_d->submit = new QPushButton(QStringLiteral("Record Stock Out"), this);
    m_d->submit->setObjectName(QStringLiteral("stockOutSubmit"));
    m_d->submit->setMinimumHeight(50);
    // The selectors match the button by its object name, so renaming one without the other loses
    // the styling. The disabled rule gives the lighter background while onState() has the button
    // off.
    m_d->submit->setStyleSheet(QStringLiteral("QPushButton#stockOutSubmit { background: %1; color: %2; border-radius: 12px;"
                                              " font-weight: 600; } QPushButton#stockOutSubmit:disabled { background: %3; }")
                                   .arg(s.error.name(), s.onError.name(), s.error.lighter(140).name()));
    m_d->spinner = new ArcSpinner(20, 2, 270, 900, m_d->submit);
    m_d->spinner->setColor(s.onError);
    m_d->spinner->setVisible(false);
    // The layout sits on the button itself, which keeps the spinner centred inside it at any
    // width.
    auto *spinnerRow = new QHBoxLayout(m_d->submit);
    spinnerRow->addWidget(m_d->spinner, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(productPicker);
    column->addSpacing(8);
    column->addWidget(m_d->warehousePicker);
    column->addSpacing(8);
    column->addWidget(stockOutCaption(QStringLiteral("Quantity *"), this));
    column->addWidget(m_d->quantity);
    column->addWidget(m_d->quantityError);
    column->addWidget(stockOutCaption(QStringLiteral("Reason *"), this));
    column->addWidget(m_d->reason);
    column->addWidget(stockOutCaption(QStringLiteral("Remarks *"), this));
    column->addWidget(m_d->remarks);
    column->addWidget(m_d->remarksError);
    column->addSpacing(12);
    column->addWidget(m_d->submit);

    connect(m_d->submit, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_d->quantity, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_cubit, &StateHolder::stateChanged, this, [this] { onState(); });
    // Picks up the state the holder already has, as no signal announces it. The button and spinner
    // must exist by now.
    onState();
}

// Defaulted here, where Parts is complete, as its unique_ptr requires.
StockOutForm::~StockOutForm() = default;

void StockOutForm::submit()
{
    // Disabling the button does not stop Return in the quantity field, which calls submit()
    // directly; this check does.
    if (m_cubit->isSubmitting())
        return;
    // Falls back to the row's product while the picker has reported none.
    const QString productId = m_d->product ? m_d->product->id : m_row.productId;
    // Both messages are worked out and shown before the return, so one attempt reveals both
    // problems, and a field that is now right loses its old message.
    const auto quantityError = stockInQuantityError(m_d->quantity->text());
    const auto remarksError = stockOutRemarksError(m_d->remarks->toPlainText());
    stockOutShowError(m_d->quantityError, quantityError);
    stockOutShowError(m_d->remarksError, remarksError);
    if (quantityError || remarksError)
        return;
    // Checked after the fields and reported as a toast, since this form has no error label for the
    // warehouse.
    if (!m_d->warehouse) {
        AppMessage::warning(this, QStringLiteral("Please select a warehouse"));
        return;
    }
    StockOutRequest request;
    request.productId = productId;
    request.warehouseId = m_d->warehouse->id;
    // Safe to dereference only because stockInQuantityError() accepted the same text above; moving
    // this before the return would read an empty optional.
    request.quantity = static_cast<int>(*readNumber(m_d->quantity->text(), numberRule(NumberKind::quantity)).value);
    request.reason = m_d->reason->currentData().toString();
    // Trimmed for sending, so " broken seal " goes out as "broken seal"; the check above ensures
    // something is left.
    request.remarks = m_d->remarks->toPlainText().trimmed();
    // The variant always comes from the row, even when the product id came from the picker.
    request.variantSku = m_row.variantSku;
    request.variantId = m_row.variantId;
    (void)m_cubit->submit(std::move(request));
}

void StockOutForm::onState()
{
    const StockOutState state = m_cubit->state();
    const bool submitting = std::holds_alternative<StockOutSubmitting>(state);
    m_d->submit->setEnabled(!submitting);
    // The caption is emptied while submitting because the spinner is drawn in the same place, and
    // is put back for every other state.
    m_d->submit->setText(submitting ? QString() : QStringLiteral("Record Stock Out"));
    m_d->spinner->setVisible(submitting);
    if (std::holds_alternative<StockOutSuccess>(state)) {
        // The callback may delete this form, so it is watched through a guarded pointer and the
        // holder is reset only if the form survived. Resetting first would clear the success
        // before the host heard of it.
        QPointer<StockOutForm> self(this);
        if (m_onSuccess)
            m_onSuccess();
        if (self)
            m_cubit->reset();
    } else if (const auto *failure = std::get_if<StockOutFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv

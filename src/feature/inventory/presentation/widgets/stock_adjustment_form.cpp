/*
 * Collects a stock correction for one inventory row and passes it on as a StockAdjustment. Two
 * free functions judge the quantity and the reason, and they serve both submit() and the live
 * correction of messages already on show. submit() checks both fields, builds the record and calls
 * the callback, while storing the change is left to the receiver. The owner reports progress
 * through setSubmitting(), which blocks further submits while it is on.
 */
#include "feature/inventory/presentation/widgets/stock_adjustment_form.h"

#include "core/enums/enum_names.h"
#include "core/theme/app_theme.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zv {

namespace {

QLabel *stockAdjustmentCaption(const QString &text, QWidget *parent)
{
    auto *caption = plainLabel(text, parent);
    QFont font = caption->font();
    font = scaledFont(font, 0.9);
    caption->setFont(font);
    return caption;
}

// Starts hidden, and that state carries meaning: the form's edit handlers update a message only
// once submit() has revealed it.
QLabel *stockAdjustmentErrorLabel(const QString &name, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().error.name()));
    label->setVisible(false);
    return label;
}

// A message shows the label, and nullopt empties and hides it, so one call covers both the wrong
// and the corrected field.
void stockAdjustmentShowError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// The order here is the order of the entries in the drop-down, and the first one is selected when
// the form opens.
constexpr AdjustmentType kStockAdjustmentTypes[] = {AdjustmentType::count,    AdjustmentType::damage,
                                                    AdjustmentType::expired,  AdjustmentType::transfer,
                                                    AdjustmentType::sample,   AdjustmentType::found};

// A change either way, no larger than a stock row can hold.
NumberRule stockAdjustmentRule()
{
    NumberRule rule = numberRule(NumberKind::quantity);
    // Mirrors the upper limit below zero, so a reduction may be as large as an increase: a maximum
    // of 1000 would allow -1000 to 1000.
    rule.minimum = -rule.maximum;
    return rule;
}

} // namespace

// The checks run from coarse to fine, and the first one that fails supplies the message. "1.5" is
// an invalid number, "+5" and "-5" pass if they are within the limits, and "-0" is well formed but
// refused as 0.
std::optional<QString> stockAdjustmentQuantityError(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Required");
    // Only an optional sign and digits are accepted, so spaces and decimal points fail. Being
    // static, the pattern is built once and reused on later calls.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return QStringLiteral("Invalid number");
    const NumberReading reading = readNumber(text, stockAdjustmentRule());
    if (!reading.ok())
        return reading.problem;
    if (*reading.value == 0)
        return QStringLiteral("Cannot be 0");
    return std::nullopt;
}

std::optional<QString> stockAdjustmentReasonError(const QString &text)
{
    // The text is not trimmed, and size() counts UTF-16 units: 9 are refused and 10 are enough.
    if (text.size() < 10)
        return QStringLiteral("Min 10 chars required");
    return std::nullopt;
}

// Holds the widgets that later methods need. The pointers do not own them: each widget has the
// form as its Qt parent and is deleted with it.
struct StockAdjustmentForm::Parts {
    QComboBox *type = nullptr;
    QLineEdit *quantity = nullptr;
    QLabel *quantityError = nullptr;
    QPlainTextEdit *reason = nullptr;
    QLabel *reasonError = nullptr;
    QLineEdit *reference = nullptr;
    PrimaryElevatedButton *submit = nullptr;
    bool submitting = false;
};

StockAdjustmentForm::StockAdjustmentForm(InventoryItem inventoryItem, QString userId,
                                         std::function<void(const StockAdjustment &)> onSubmit,
                                         StockFormServices services, QWidget *parent)
    : QWidget(parent), m_row(std::move(inventoryItem)), m_userId(std::move(userId)), m_onSubmit(std::move(onSubmit)),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("stockAdjustmentForm"));
    ProductPickerWidget::Options productOptions;
    // Without a product id the picker loads nothing and draws its card straight from the row.
    // Locking it keeps the form tied to that row.
    productOptions.locked = true;
    productOptions.inventoryItem = m_row;
    auto *productPicker = new ProductPickerWidget(services.products, std::move(productOptions), this);

    m_d->type = new QComboBox(this);
    m_d->type->setObjectName(QStringLiteral("stockAdjustmentType"));
    m_d->type->setMinimumHeight(40);
    // The enum value travels as item data, and submit() reads it back from there. The upper-case
    // text is for display only and can change without affecting the result.
    for (AdjustmentType type : kStockAdjustmentTypes)
        m_d->type->addItem(toWire(type).toUpper(), static_cast<int>(type));
    m_d->quantity = new QLineEdit(this);
    m_d->quantity->setObjectName(QStringLiteral("stockAdjustmentQuantity"));
    m_d->quantity->setMinimumHeight(40);
    // This only suggests a suitable on-screen keyboard and does not restrict input, so the text
    // still has to be checked.
    m_d->quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_d->quantityError = stockAdjustmentErrorLabel(QStringLiteral("stockAdjustmentQuantityError"), this);
    auto *hint = plainLabel(QStringLiteral("Use negative for reduction (e.g. -5)"), this);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    m_d->reason = new QPlainTextEdit(this);
    m_d->reason->setObjectName(QStringLiteral("stockAdjustmentReason"));
    // Tab moves on to the next field instead of putting a tab character into the reason.
    m_d->reason->setTabChangesFocus(true);
    m_d->reason->setFixedHeight(m_d->reason->fontMetrics().lineSpacing() * 2 + 20);
    m_d->reasonError = stockAdjustmentErrorLabel(QStringLiteral("stockAdjustmentReasonError"), this);
    // A message shown follows the field as it is corrected, and goes once the field is right.
    connect(m_d->quantity, &QLineEdit::textEdited, m_d->quantityError, [label = m_d->quantityError](const QString &text) {
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // whenever a parent is not on screen.
        if (!label->isHidden())
            stockAdjustmentShowError(label, stockAdjustmentQuantityError(text));
    });
    connect(m_d->reason, &QPlainTextEdit::textChanged, m_d->reasonError, [this] {
        if (!m_d->reasonError->isHidden())
            stockAdjustmentShowError(m_d->reasonError, stockAdjustmentReasonError(m_d->reason->toPlainText()));
    });
    m_d->reference = new QLineEdit(this);
    m_d->reference->setObjectName(QStringLiteral("stockAdjustmentReference"));
    m_d->reference->setMinimumHeight(40);
    m_d->submit = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Confirm Adjustment"),
                                                       [this] { submit(); }, false,
                                                       PrimaryElevatedButton::fullWidth, this);
    m_d->submit->setObjectName(QStringLiteral("stockAdjustmentSubmit"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(productPicker);
    column->addSpacing(8);
    column->addWidget(stockAdjustmentCaption(QStringLiteral("Adjustment Type"), this));
    column->addWidget(m_d->type);
    column->addWidget(stockAdjustmentCaption(QStringLiteral("Quantity Change"), this));
    column->addWidget(m_d->quantity);
    column->addWidget(hint);
    column->addWidget(m_d->quantityError);
    column->addWidget(stockAdjustmentCaption(QStringLiteral("Reason"), this));
    column->addWidget(m_d->reason);
    column->addWidget(m_d->reasonError);
    column->addWidget(stockAdjustmentCaption(QStringLiteral("Reference # (Optional)"), this));
    column->addWidget(m_d->reference);
    column->addSpacing(12);
    column->addWidget(m_d->submit);

    // Return submits from the two single-line fields. The reason box is left out, since Return
    // starts a new line there.
    for (QLineEdit *line : {m_d->quantity, m_d->reference})
        connect(line, &QLineEdit::returnPressed, this, [this] { submit(); });
}

// Defined here, where Parts is a complete type, because the unique_ptr needs that to delete it.
StockAdjustmentForm::~StockAdjustmentForm() = default;

void StockAdjustmentForm::setSubmitting(bool submitting)
{
    // Keeps the flag and the button's loading look in step. submit() tests the flag because Return
    // in a field reaches it without going through the button.
    m_d->submitting = submitting;
    m_d->submit->setLoading(submitting);
}

void StockAdjustmentForm::submit()
{
    if (m_d->submitting)
        return;
    const QString quantity = m_d->quantity->text();
    const QString reason = m_d->reason->toPlainText();
    // Both fields are checked before either result is acted on, so one attempt reveals all the
    // messages and removes those that no longer apply.
    const auto quantityError = stockAdjustmentQuantityError(quantity);
    const auto reasonError = stockAdjustmentReasonError(reason);
    stockAdjustmentShowError(m_d->quantityError, quantityError);
    stockAdjustmentShowError(m_d->reasonError, reasonError);
    if (quantityError || reasonError)
        return;
    StockAdjustment adjustment;
    adjustment.inventoryItemId = m_row.id;
    adjustment.type = static_cast<AdjustmentType>(m_d->type->currentData().toInt());
    // The value is present because the check above read the same text with the same rule. The
    // pattern allows whole numbers only, so the cast drops no fraction.
    adjustment.quantityChange = static_cast<int>(*readNumber(quantity, stockAdjustmentRule()).value);
    adjustment.reason = reason;
    const QString reference = m_d->reference->text();
    // An empty reference leaves the optional number unset rather than storing an empty string.
    if (!reference.isEmpty())
        adjustment.referenceNumber = reference;
    adjustment.timestamp = QDateTime::currentDateTime();
    adjustment.userId = m_userId;
    if (m_onSubmit)
        m_onSubmit(adjustment);
}

} // namespace zv

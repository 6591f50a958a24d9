/*
 * Builds the quick-print bottom sheet for one product: a scaled label preview with size and
 * barcode choices, a copies stepper, the printer card and a print button. The label cubit holds
 * the design and label data, while the body itself keeps the number of copies and the chosen
 * variant. User choices go to the cubit as a new config or new label data, and its stateChanged
 * signal comes back through onLabelState to render, which refreshes the controls from state. The
 * config has to be loaded before the defaults are applied and the first label is set. If the sheet
 * is destroyed while copies are printing, the destructor keeps the cubit until the print ends.
 */
#include "feature/product/presentation/widgets/label/print_label_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/printing/domain/repositories/printer_profile_repository.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/pages/label/product_label_page.h"
#include "feature/product/presentation/widgets/label/label_printer_status_card.h"
#include "feature/product/presentation/widgets/label/product_label_widget.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

const QString kPrintSheetTag = QStringLiteral("[PrintLabelSheet]");
// The registry's printer state holder of the label printer.
const QString kPrintSheetPrinterCubit = QStringLiteral("label_printer_cubit");
// Typed and stepped counts are both clamped to this range, so the body is handed 1 to 99 copies.
constexpr int kPrintSheetMinCopies = 1;
constexpr int kPrintSheetMaxCopies = 99;
// Pixel width of the preview area: at 419 the size and type fields stand below the label, at 420
// beside it.
constexpr int kPrintSheetNarrowBelow = 420;
// A floor, not a fixed height: normalizing raises 80 dots to 120 and leaves 160 alone.
constexpr int kPrintSheetMinBarcodeDots = 120;

// Takes a translation key, not finished text. The muted colour is set on the label's own palette,
// so other widgets are not touched.
QLabel *printSheetCaption(const char *key, QWidget *parent)
{
    auto *label = plainLabel(t(key), parent);
    label->setFont(AppTheme::current().font(TextRole::labelMedium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

// The copies field that loses focus: leaving it commits what it holds.
class PrintSheetCopiesField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // May be empty. The stepper sets it to its commit(), so a half-typed or empty field is settled
    // when focus moves on.
    std::function<void()> onLeave;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // The base handler runs first, so the line edit has finished its own focus work before the
        // callback rewrites the text.
        QLineEdit::focusOutEvent(event);
        if (onLeave)
            onLeave();
    }
};

// Minus, a two-digit number field and plus; reports every committed value.
class PrintSheetQuantityStepper final : public QFrame {
public:
    // m_committed starts equal to the value, so the closing setValue() only sets m_value and the
    // button states. The callback is not run during construction, which matters because the body's
    // handler uses its m_stepper pointer, not yet assigned at that point.
    PrintSheetQuantityStepper(int value, std::function<void(int)> onChanged, QWidget *parent)
        : QFrame(parent), m_committed(value), m_onChanged(std::move(onChanged))
    {
        setObjectName(QStringLiteral("labelQuantityStepper"));
        setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        m_minus = new QPushButton(QStringLiteral("−"), this);
        m_minus->setObjectName(QStringLiteral("labelQuantityMinus"));
        m_field = new PrintSheetCopiesField(this);
        m_field->setObjectName(QStringLiteral("labelQuantityField"));
        m_field->setAlignment(Qt::AlignCenter);
        m_field->setPlaceholderText(QStringLiteral("1"));
        m_field->setMaxLength(2);
        // Zero digits are allowed so that the field can be emptied while a new number is typed;
        // commit() then puts a valid count back.
        m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_field));
        m_field->setText(QString::number(value));
        m_plus = new QPushButton(QStringLiteral("+"), this);
        m_plus->setObjectName(QStringLiteral("labelQuantityPlus"));
        row->addWidget(m_minus);
        row->addWidget(m_field, 1);
        row->addWidget(m_plus);
        connect(m_minus, &QPushButton::clicked, this, [this] { step(-1); });
        connect(m_plus, &QPushButton::clicked, this, [this] { step(+1); });
        // textEdited fires for typing only, not for setText(), so writeField() does not come back
        // in through onTextChanged().
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { onTextChanged(text); });
        connect(m_field, &QLineEdit::returnPressed, this, [this] { commit(); });
        m_field->onLeave = [this] { commit(); };
        setValue(value);
    }

    // The value the sheet holds now.
    void setValue(int value)
    {
        // The body calls this in answer to every reported value. Since step(), onTextChanged() and
        // commit() set m_committed before reporting, the text is left as it is on that way back
        // and the user's typing is not overwritten. Only a value that differs from the last
        // committed one may rewrite the field.
        m_value = value;
        if (value != m_committed) {
            m_committed = value;
            bool ok = false;
            // Compares numbers, not text: a field showing "05" already stands for 5 and is left
            // alone.
            if (m_field->text().toInt(&ok) != value || !ok)
                writeField(value);
        }
        // At 1 the minus button is off and at 99 the plus button, matching the clamp in step().
        m_minus->setEnabled(value > kPrintSheetMinCopies);
        m_plus->setEnabled(value < kPrintSheetMaxCopies);
    }

private:
    void step(int delta)
    {
        // Counts from m_value, the count the body last handed back, not from the text in the
        // field. From 3, plus gives 4; from 99 it stays 99.
        const int next = std::clamp(m_value + delta, kPrintSheetMinCopies, kPrintSheetMaxCopies);
        // Set before the callback, so that the setValue() it triggers finds nothing to rewrite.
        m_committed = next;
        writeField(next);
        m_onChanged(next);
    }
    // The field takes two digits and nothing else, so no sign, letter or larger number reaches
    // it; what it holds is read through the number rule.
    static std::optional<int> copiesIn(const QString &text)
    {
        // Zero is let through here and raised to 1 by the callers' clamp, so typing "0" counts as
        // one copy instead of being ignored.
        const NumberReading reading = readNumber(text, NumberRule{0, kPrintSheetMaxCopies, true, false});
        return reading.value ? std::optional<int>(int(*reading.value)) : std::nullopt;
    }
    // Reports while the user types but leaves the text alone. With 1 committed, typing "1" reports
    // nothing and going on to "12" reports 12. A typed "0" counts as 1 although the field still
    // shows "0" until commit().
    void onTextChanged(const QString &text)
    {
        const std::optional<int> number = copiesIn(text);
        // Text that gives no number keeps the last committed count in force.
        if (!number)
            return;
        const int clamped = std::clamp(*number, kPrintSheetMinCopies, kPrintSheetMaxCopies);
        if (clamped != m_committed) {
            m_committed = clamped;
            m_onChanged(clamped);
        }
    }
    // Runs on Return and on leaving the field. Text without a number falls back to the last
    // committed count, "0" becomes "1" and "05" is rewritten as "5".
    void commit()
    {
        const int value = std::clamp(copiesIn(m_field->text()).value_or(m_committed), kPrintSheetMinCopies, kPrintSheetMaxCopies);
        m_committed = value;
        if (m_field->text() != QString::number(value))
            writeField(value);
        // Reported even when nothing changed, for example on Return and again on leaving; the
        // handler must therefore bear the same value twice.
        m_onChanged(value);
    }
    void writeField(int value)
    {
        m_field->setText(QString::number(value));
        m_field->setCursorPosition(int(m_field->text().size()));
    }

    // The last count reported or taken over; setValue() compares with it to decide whether the
    // field needs rewriting.
    int m_committed;
    // The count last confirmed through setValue(); step() adds to this one.
    int m_value = 1;
    std::function<void(int)> m_onChanged;
    QPushButton *m_minus = nullptr;
    PrintSheetCopiesField *m_field = nullptr;
    QPushButton *m_plus = nullptr;
};

// The label drawn at real size and scaled down to fit, centred.
class PrintSheetPreviewCanvas final : public QWidget {
public:
    // The label widget stays hidden and is never shown by itself: it serves as a drawing source
    // that paintEvent() renders scaled. The canvas is its parent and owns it.
    explicit PrintSheetPreviewCanvas(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("labelPreviewCanvas"));
        setMinimumHeight(160);
        m_label = new ProductLabelWidget(ProductLabelData{}, ProductLabelConfig{}, this);
        m_label->hide();
    }
    void setLabel(const ProductLabelData &content, const ProductLabelConfig &design)
    {
        m_label->setLabel(content, design);
        // Millimetres to pixels at 96 per inch: a 50 mm side is 50 * 96 / 25.4, about 189 pixels.
        // The widget keeps this full size whatever room the canvas has; only the painting is
        // scaled.
        m_label->resize(QSizeF(labelWidthMm(design.size) * 96.0 / 25.4, labelHeightMm(design.size) * 96.0 / 25.4)
                            .toSize());
        // The label is hidden, so the canvas has to ask for its own repaint when the label
        // changes.
        update();
    }
    // Lets render() set the printer resolution on the label before setLabel() is called.
    ProductLabelWidget *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QSizeF label = m_label->size();
        if (label.isEmpty())
            return;
        // The cap of 1.0 means a small label is not enlarged, and 16 pixels leave a margin of at
        // least 8 on each side. A 189 by 302 label on a 200 by 160 canvas gets min(1, 184/189,
        // 144/302), about 0.477.
        const double scale = std::min({1.0, (width() - 16) / label.width(), (height() - 16) / label.height()});
        // A canvas side of 16 pixels or less gives a zero or negative scale, which would collapse
        // or mirror the drawing.
        if (scale <= 0)
            return;
        // Moved before scaling, so the offset counts in canvas pixels. It uses the scaled size of
        // the label to centre it.
        painter.translate((width() - label.width() * scale) / 2, (height() - label.height() * scale) / 2);
        painter.scale(scale, scale);
        // render() is called below with DrawChildren only, which leaves out the widget's own
        // background, so the paper is painted here.
        painter.fillRect(QRectF(QPointF(), label), Qt::white);
        m_label->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

private:
    ProductLabelWidget *m_label;
};

// A variant without the flag counts as active; only an explicit false hides its chip.
bool printSheetVariantActive(const ProductVariant &variant)
{
    return variant.isActive.value_or(true);
}

} // namespace

// Small labels get a capped margin and ignore the current one: 32 by 19 and 32 by 25 mm are capped
// at 0.5, 38 by 25 mm at 1.0. Taller labels have no cap and keep the current margin if it is below
// the size's default. The cases run from narrow to wide, so the general 25 mm case must stay last.
double recommendedQuickPrintMarginMm(LabelSize size, double currentMarginMm)
{
    const double w = labelWidthMm(size);
    const double h = labelHeightMm(size);
    std::optional<double> cap;
    if (h <= 19)
        cap = 0.5;
    else if (w <= 32 && h <= 25)
        cap = 0.5;
    else if (h <= 25)
        cap = 1.0;
    const double d = defaultMarginMm(size);
    // The cap only lowers: a default already below it is used as it is.
    if (cap)
        return std::min(d, *cap);
    // A margin that is NaN or infinite falls back to the default, as does one larger than the
    // default.
    return std::isfinite(currentMarginMm) && currentMarginMm < d ? currentMarginMm : d;
}

// Forces on what a quick print has to show and keeps size and barcode type as they are. Applying
// it to its own result changes nothing, so it can be run after every edit, and
// applyQuickPrintDefaults() can compare before and after.
ProductLabelConfig normalizedQuickPrintConfig(const ProductLabelConfig &config)
{
    ProductLabelConfig out = config;
    out.showBarcode = true;
    out.showPrice = true;
    out.showProductName = true;
    out.marginMm = recommendedQuickPrintMarginMm(config.size, config.marginMm);
    out.barcodeHeightDots = std::max(config.barcodeHeightDots, kPrintSheetMinBarcodeDots);
    return out;
}

QString quickPrintBarcodeTypeName(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("Code 128");
    case BarcodeLabelType::code39:
        return QStringLiteral("Code 39");
    case BarcodeLabelType::ean13:
        return QStringLiteral("EAN-13");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UPC-A");
    case BarcodeLabelType::qrCode:
        return QStringLiteral("QR Code");
    }
    // Reached only for a value outside the cases above; the empty name then ends up in the combo
    // box or message.
    return {};
}

// The variant's SKU serves both as barcode content and as printed SKU, so whether a barcode type
// fits depends on the SKU alone.
ProductLabelData variantLabelData(const Product &product, const ProductVariant &variant)
{
    ProductLabelData data;
    data.name = product.name + QStringLiteral(" – ") + variant.name();
    // A NaN or infinite price is shown as 0 instead of being passed on to the label.
    data.price = std::isfinite(variant.price) ? variant.price : 0.0;
    data.currencySymbol = QStringLiteral("$");
    data.barcode = variant.sku;
    data.sku = variant.sku;
    return data;
}

// Returns a message only when there is label data, the barcode is switched on and the data cannot
// be encoded in the chosen type. While the label is still loading there is nothing to report.
std::optional<QString> quickPrintBarcodeMessage(const ProductLabelState &state)
{
    if (!state.labelData || !state.config.showBarcode)
        return std::nullopt;
    if (state.labelData->effectiveBarcodeData(state.config.barcodeType))
        return std::nullopt;
    return t("product.label.invalid_sku", {{"type", quickPrintBarcodeTypeName(state.config.barcodeType)}});
}

PrintLabelSheetBody::PrintLabelSheetBody(Product product, QWidget *opener, std::shared_ptr<ProductLabelCubit> cubit,
                                         PrinterFactory printerFactory,
                                         std::shared_ptr<PrinterProfileRepository> profiles,
                                         DesignerOpener openDesigner, QWidget *parent)
    : QWidget(parent), m_product(std::move(product)), m_opener(opener), m_cubit(std::move(cubit)),
      m_printerFactory(std::move(printerFactory)), m_profiles(std::move(profiles)),
      m_openDesigner(std::move(openDesigner))
{
    setObjectName(QStringLiteral("printLabelSheetBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    auto *icon = plainLabel(QStringLiteral("🏷"), this);
    header->addWidget(icon);
    auto *title = plainLabel(t("product.label.print_label"), this);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    header->addWidget(title, 1);
    auto *designer = new QPushButton(t("product.label.designer"), this);
    designer->setObjectName(QStringLiteral("labelSheetDesigner"));
    designer->setFlat(true);
    header->addWidget(designer);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("labelSheetClose"));
    close->setFlat(true);
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_list = new QVBoxLayout(content);

    // Without variants m_variantChips stays null, which render() checks before it touches the
    // chips.
    if (hasVariants()) {
        m_list->addWidget(printSheetCaption("product.label.variant", content));
        m_variantChips = new QWidget(content);
        m_variantChips->setObjectName(QStringLiteral("labelVariantChips"));
        // Chips wrap: a product of many variants must not push the sheet past the window.
        auto *chips = new FlowLayout(m_variantChips);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const ProductVariant &variant : *m_product.variants) {
            if (!printSheetVariantActive(variant))
                continue;
            auto *chip = new QPushButton(variant.name() + u'\n' + variant.sku, m_variantChips);
            chip->setObjectName(QStringLiteral("labelVariantChip"));
            // The id on the chip is what render() compares with the selection to decide which chip
            // is checked.
            chip->setProperty("variantId", variant.id);
            chip->setCheckable(true);
            // Copied so that the click handler holds its own id and does not depend on the loop's
            // reference.
            const QString id = variant.id;
            connect(chip, &QPushButton::clicked, this, [this, id] {
                // Set before loading, which reads it to find the variant.
                m_selectedVariantId = id;
                loadLabelForCurrentSelection();
                // A click toggles the checkable chip by itself. Rendering sets the checks from the
                // selection again, so clicking the selected chip leaves it checked and the others
                // unchecked.
                render();
            });
            chips->addWidget(chip);
        }
        m_list->addWidget(m_variantChips);
    }

    // Preview card.
    auto *preview = new QFrame(content);
    preview->setObjectName(QStringLiteral("labelPreviewCard"));
    preview->setFrameShape(QFrame::StyledPanel);
    auto *previewColumn = new QVBoxLayout(preview);
    m_previewLoading = plainLabel(t("product.label.loading_preview"), preview);
    m_previewLoading->setObjectName(QStringLiteral("labelPreviewLoading"));
    previewColumn->addWidget(m_previewLoading, 0, Qt::AlignCenter);
    m_previewContent = new QWidget(preview);
    // Only the starting direction; render() switches it by the width available.
    auto *previewRow = new QBoxLayout(QBoxLayout::TopToBottom, m_previewContent);
    previewRow->setContentsMargins(0, 0, 0, 0);
    m_previewCanvas = new PrintSheetPreviewCanvas(m_previewContent);
    previewRow->addWidget(m_previewCanvas, 1);
    auto *info = new QWidget(m_previewContent);
    info->setObjectName(QStringLiteral("labelPreviewInfo"));
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->addWidget(printSheetCaption("product.label.size", info));
    m_sizeBox = new QComboBox(info);
    m_sizeBox->setObjectName(QStringLiteral("labelSheetSize"));
    // Each entry carries its enum value as item data. Handlers and render() go by that value and
    // not by position, so the order here can change freely.
    for (LabelSize size : {LabelSize::size50x80, LabelSize::size3x2, LabelSize::size48x48, LabelSize::size38x25,
                           LabelSize::size32x25, LabelSize::size50x25, LabelSize::size32x19})
        m_sizeBox->addItem(labelSizeLabel(size), int(size));
    infoColumn->addWidget(m_sizeBox);
    infoColumn->addWidget(printSheetCaption("product.label.barcode_type", info));
    m_typeBox = new QComboBox(info);
    m_typeBox->setObjectName(QStringLiteral("labelSheetType"));
    for (BarcodeLabelType type : {BarcodeLabelType::code128, BarcodeLabelType::code39, BarcodeLabelType::ean13,
                                  BarcodeLabelType::upcA, BarcodeLabelType::qrCode})
        m_typeBox->addItem(quickPrintBarcodeTypeName(type), int(type));
    infoColumn->addWidget(m_typeBox);
    m_barcodeMessage = plainLabel(info);
    m_barcodeMessage->setObjectName(QStringLiteral("labelSheetBarcodeMessage"));
    m_barcodeMessage->setWordWrap(true);
    QPalette errorPalette = m_barcodeMessage->palette();
    errorPalette.setColor(QPalette::WindowText, AppTheme::current().scheme().error);
    m_barcodeMessage->setPalette(errorPalette);
    infoColumn->addWidget(m_barcodeMessage);
    infoColumn->addStretch(1);
    previewRow->addWidget(info);
    previewColumn->addWidget(m_previewContent);
    m_list->addWidget(preview);

    m_list->addWidget(printSheetCaption("product.label.quantity", content));
    // The handler goes through setQuantity(), which writes the count back into the stepper and
    // renders the print button's text anew.
    m_stepper = new PrintSheetQuantityStepper(m_quantity, [this](int value) { setQuantity(value); }, content);
    m_list->addWidget(m_stepper);

    m_list->addWidget(printSheetCaption("product.label.printer", content));
    // The printer's state holder is made with the card, the first time it is needed.
    m_printer = m_printerFactory ? m_printerFactory() : nullptr;
    if (m_printer) {
        (void)m_printer->initialize();
        PrinterCubit *printer = m_printer.get();
        m_card = new LabelPrinterStatusCard(
            printer, [printer] { (void)printer->checkConnection(); }, m_profiles, content);
        m_list->addWidget(m_card);
    }

    m_list->addStretch(1);
    scroll->setWidget(content);
    // The sheet scrolls up and down only: its fields take the sheet's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    // Print stands under the list, in view however far the list runs.
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("labelSheetPrint"));
    column->addWidget(m_print);

    connect(close, &QPushButton::clicked, this, &PrintLabelSheetBody::closeRequested);
    connect(designer, &QPushButton::clicked, this, &PrintLabelSheetBody::openDesigner);
    // activated fires for a choice by the user only, so setCurrentIndex() in render() does not
    // start another config change.
    connect(m_sizeBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_sizeBox->itemData(index);
        if (value.isValid())
            chooseSize(static_cast<LabelSize>(value.toInt()));
    });
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_typeBox->itemData(index);
        if (value.isValid())
            chooseType(static_cast<BarcodeLabelType>(value.toInt()));
    });
    // The job is not awaited here: progress, success and failure arrive as state changes in
    // onLabelState().
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_print->isEnabled())
            (void)m_cubit->printLabels(m_quantity);
    });
    connect(m_cubit.get(), &ProductLabelCubit::stateChanged, this, &PrintLabelSheetBody::onLabelState);

    // Shows the state the cubit already has, so the loading text or the label stands there before
    // the first load begins.
    render();
    QPointer<PrintLabelSheetBody> self(this);
    // Loading starts in a later turn of the event loop, once the constructor has returned and the
    // creator has been able to connect to closeRequested.
    QTimer::singleShot(0, this, [self] {
        if (self)
            (void)self->firstLoad();
    });
}

// The printer cubit is closed at once. The label cubit is closed too unless it is printing; then a
// handler that does not depend on this body takes over and closes it at the end.
PrintLabelSheetBody::~PrintLabelSheetBody()
{
    if (m_printer)
        m_printer->close();
    if (m_cubit->state().status != ProductLabelStatus::printing) {
        m_cubit->close();
        return;
    }
    // Closed while copies are printing: the copies asked for are still printed, and the opener
    // is told how it ended.
    std::shared_ptr<ProductLabelCubit> cubit = m_cubit;
    // Guarded, because the opener may be destroyed before the print ends; the result is then not
    // announced, but the cubit is still closed.
    const QPointer<QWidget> opener = m_opener;
    const int copies = m_quantity;
    // Kept in shared storage because the handler needs its own connection to disconnect, and that
    // is known only after connect() has returned.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(cubit.get(), &ProductLabelCubit::stateChanged, qApp, [cubit, opener, copies, connection] {
        const ProductLabelState &state = cubit->state();
        // Changes that still report printing are passed over; the first other status ends the
        // wait, whether or not it brings a message.
        if (state.status == ProductLabelStatus::printing)
            return;
        if (opener && state.status == ProductLabelStatus::success && state.isPrintSuccess)
            AppMessage::success(opener.data(), tPlural(QStringLiteral("product.label.print_success"), copies));
        else if (opener && state.status == ProductLabelStatus::error && state.errorMessage)
            // A failed print stays in view until dismissed: it names the printer to check.
            AppMessage::show(opener.data(), *state.errorMessage, {}, AppMessageType::error, {}, 0);
        // The handler holds the cubit whose signal it is connected to. Disconnecting ends that
        // hold and keeps a later change from announcing the result twice.
        QObject::disconnect(*connection);
        // Closed once its own signal has returned.
        QTimer::singleShot(0, qApp, [cubit] { cubit->close(); });
    });
}

// The flag must be true and the list present and not empty; a missing flag counts as no variants.
bool PrintLabelSheetBody::hasVariants() const
{
    return m_product.hasVariants.value_or(false) && m_product.variants && !m_product.variants->isEmpty();
}

// The order matters: the defaults are worked out from the stored config, so applying them before
// loadConfig() has finished would adjust the wrong one.
Job<> PrintLabelSheetBody::firstLoad()
{
    std::shared_ptr<ProductLabelCubit> cubit = m_cubit;
    co_await cubit->loadConfig();
    applyQuickPrintDefaults();
    loadLabelForCurrentSelection();
}

void PrintLabelSheetBody::applyQuickPrintDefaults()
{
    // A copy, so the comparison and the update work on a fixed starting point.
    const ProductLabelConfig current = m_cubit->state().config;
    const ProductLabelConfig normalized = normalizedQuickPrintConfig(current);
    // A config that already meets the rules is not sent again, which spares a needless update.
    if (normalized != current)
        m_cubit->updateConfig(normalized);
}

// With no variant chosen the product's own SKU replaces whatever barcode labelDataFromProduct()
// picked. With one chosen, the variant is looked up by id.
void PrintLabelSheetBody::loadLabelForCurrentSelection()
{
    if (!m_selectedVariantId) {
        const ProductLabelData data =
            labelDataFromProduct(m_product).copyWith({.barcode = m_product.sku, .sku = m_product.sku});
        m_cubit->loadLabelData(data);
        return;
    }
    if (m_product.variants) {
        for (const ProductVariant &variant : *m_product.variants) {
            if (variant.id == *m_selectedVariantId) {
                m_cubit->loadLabelData(variantLabelData(m_product, variant));
                return;
            }
        }
    }
    // The chosen id is not among the product's variants: the selection is dropped, so no chip
    // stays checked, and the product itself is loaded.
    m_selectedVariantId.reset();
    m_cubit->loadProduct(m_product);
}

void PrintLabelSheetBody::onLabelState()
{
    const ProductLabelState &state = m_cubit->state();
    // Messages belong to a change of status, not to every signal; a config edit after a failed
    // print therefore does not repeat the error.
    if (state.status != m_lastStatus) {
        m_lastStatus = state.status;
        if (state.status == ProductLabelStatus::success && state.isPrintSuccess) {
            // Shown on the opener where there is one, because this sheet is about to close and
            // would take the message with it.
            AppMessage::success(m_opener ? m_opener.data() : this,
                                tPlural(QStringLiteral("product.label.print_success"), m_quantity));
            Q_EMIT closeRequested();
            // Nothing is rendered after the close request, as the body is on its way out.
            return;
        }
        if (state.status == ProductLabelStatus::error && state.errorMessage)
            AppMessage::show(this, *state.errorMessage, {}, AppMessageType::error, {}, 0);
    }
    render();
}

// Can be called at any time after construction, since it only reads state and sets widgets. It is
// run for cubit changes, and also for a chip click, a new quantity or a refused barcode type,
// which need not change the cubit's state.
void PrintLabelSheetBody::render()
{
    const ProductLabelState &state = m_cubit->state();
    if (m_variantChips) {
        for (QPushButton *chip : m_variantChips->findChildren<QPushButton *>(QStringLiteral("labelVariantChip")))
            chip->setChecked(m_selectedVariantId && chip->property("variantId").toString() == *m_selectedVariantId);
    }
    const bool hasData = state.labelData.has_value();
    m_previewLoading->setVisible(!hasData);
    m_previewContent->setVisible(hasData);
    if (auto *layout = qobject_cast<QBoxLayout *>(m_previewContent->layout()))
        layout->setDirection(m_previewContent->width() < kPrintSheetNarrowBelow ? QBoxLayout::TopToBottom
                                                                               : QBoxLayout::LeftToRight);
    if (hasData) {
        auto *canvas = static_cast<PrintSheetPreviewCanvas *>(m_previewCanvas);
        // Laid out at the label printer's resolution, as the job will be.
        if (m_printer)
            canvas->label()->setPrinterDpi(m_printer->state().config.labelDpi);
        // Comes after the resolution is set, so the new content is laid out with it.
        canvas->setLabel(*state.labelData, state.config);
    }
    const ProductLabelConfig shown = normalizedQuickPrintConfig(state.config);
    // A size that is not in the list gives index -1, which leaves the box without a selection.
    m_sizeBox->setCurrentIndex(m_sizeBox->findData(int(shown.size)));
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(shown.barcodeType)));
    const std::optional<QString> message = quickPrintBarcodeMessage(state);
    m_barcodeMessage->setVisible(message.has_value());
    m_barcodeMessage->setText(message.value_or(QString()));

    const bool printing = state.status == ProductLabelStatus::printing;
    // With the barcode switched off there is nothing to encode, so it does not hold back printing.
    const bool barcodeReady = !state.config.showBarcode
                              || (hasData && state.labelData->effectiveBarcodeData(state.config.barcodeType));
    // Needs loaded data and a barcode that can be encoded, and is off while printing so that a
    // second job is not started over the first.
    m_print->setEnabled(hasData && barcodeReady && !printing);
    const QString count = QString::number(m_quantity);
    // The running print takes precedence over the count; otherwise 1 picks the singular text and 2
    // or more the plural.
    m_print->setText(printing           ? t("product.label.printing")
                     : m_quantity <= 1 ? t("product.label.print_label_single", {{"count", count}})
                                       : t("product.label.print_label_plural", {{"count", count}}));
}

// Works on a copy of the config, normalized again because the margin depends on the size.
void PrintLabelSheetBody::chooseSize(LabelSize size)
{
    const ProductLabelState &state = m_cubit->state();
    ProductLabelConfig config = state.config;
    config.size = size;
    config = normalizedQuickPrintConfig(config);
    config.marginMm = recommendedQuickPrintMarginMm(size, state.config.marginMm);
    // If the label's data cannot be encoded in the current type, for example letters in an EAN-13
    // code, the type is switched to QR along with the size.
    if (state.labelData && !state.labelData->effectiveBarcodeData(config.barcodeType)
        && config.barcodeType != BarcodeLabelType::qrCode)
        config.barcodeType = BarcodeLabelType::qrCode;
    m_cubit->updateConfig(config);
}

void PrintLabelSheetBody::chooseType(BarcodeLabelType type)
{
    const ProductLabelState &state = m_cubit->state();
    // A type is accepted only if the loaded data can be encoded in it; without data every choice
    // is refused.
    if (!state.labelData || !state.labelData->effectiveBarcodeData(type)) {
        AppMessage::error(this, t("product.label.invalid_barcode"));
        // The combo box already shows the refused type. The cubit's state has not changed, so
        // rendering puts the box back to the type in use.
        render();
        return;
    }
    ProductLabelConfig config = state.config;
    config.barcodeType = type;
    m_cubit->updateConfig(normalizedQuickPrintConfig(config));
}

// The one place where the count changes after construction. setValue() does not report back, so
// the stepper and this method do not call each other in a loop.
void PrintLabelSheetBody::setQuantity(int value)
{
    m_quantity = value;
    static_cast<PrintSheetQuantityStepper *>(m_stepper)->setValue(value);
    render();
}

void PrintLabelSheetBody::openDesigner()
{
    // Opener, product and function are copied before the close request, because the body may be
    // gone when the timer fires and its members with it.
    QPointer<QWidget> opener = m_opener;
    const Product product = m_product;
    DesignerOpener open = m_openDesigner;
    Q_EMIT closeRequested();
    // After the sheet has gone, and only while its opener is still shown.
    QTimer::singleShot(0, [opener, product, open] {
        if (opener && open)
            open(opener.data(), product);
    });
}

// Finishes when the dialog does. The body has the sheet as parent and so lives as long as the
// sheet; its cubits come from the service locator, and the printer's is fetched only when the body
// calls the factory.
Job<> PrintLabelSheet::show(QWidget *opener, Product product)
{
    QPointer<BottomSheet> sheet = new BottomSheet(opener, true, 720);
    sheet->setObjectName(QStringLiteral("printLabelSheet"));
    sheet->setHeights(SheetHeights{0.92, 0.5, 0.95});
    auto *body = new PrintLabelSheetBody(
        std::move(product), opener, sl().get<ProductLabelCubit>(),
        [] { return sl().get<PrinterCubit>(kPrintSheetPrinterCubit); }, sl().get<PrinterProfileRepository>(),
        [](QWidget *from, const Product &p) { (void)ProductLabelPage::show(from, p); }, sheet);
    sheet->column()->addWidget(body, 1);
    // The close button, a successful print and the way to the designer all end in this one signal,
    // so the sheet is finished in a single place.
    QObject::connect(body, &PrintLabelSheetBody::closeRequested, sheet, [sheet] {
        if (sheet)
            sheet->finish();
    });
    co_await openDialog(sheet.data());
}

} // namespace zv

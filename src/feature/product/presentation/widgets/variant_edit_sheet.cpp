/*
 * Edits one product variant, or enters a new one, in a bottom sheet and returns the finished
 * record. show opens the sheet and waits for it to close; the constructor builds the form, fills
 * it from the request and starts loading the currency settings. refresh derives captions,
 * visibility and enabled states from the members, so code that changes those members calls it
 * afterwards. submit checks the input and builds the record, then either returns it directly or
 * stores it through the repository first and merges the service's answer. While that call runs,
 * m_saving keeps the sheet open. The price is kept in dollars beside its text, so that switching
 * the input currency does not change the amount.
 */
#include "feature/product/presentation/widgets/variant_edit_sheet.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "feature/product/presentation/widgets/variant_dialogs.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QFuture>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

QLabel *variantEditHelp(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return label;
}

// The typed attributes under lower-cased names (a later name that lower-cases alike wins at the
// earlier place), then the service's options laid over them.
OrderedVariantMap variantEditStoredAttributes(const OrderedVariantMap &typed, const std::optional<QJsonObject> &options)
{
    OrderedVariantMap out;
    for (const auto &[name, value] : typed.entries())
        out.insert(name.toLower(), value);
    // An option replaces a typed attribute under the same key: with Size: M typed and size: L
    // answered, the result holds size: L. Option keys are taken as they come, without
    // lower-casing.
    if (options)
        for (auto it = options->begin(); it != options->end(); ++it)
            out.insert(it.key(), it.value().toVariant());
    return out;
}

// Shows the scanner page in a dialog of its own and turns its callback into a future. This is the
// default for the sheet's barcode picker; a dialog closed without a scan gives nullopt.
Job<std::optional<QString>> variantEditScan(QWidget *context)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> answer = promise->future();
    // Both the scanner's callback and the dialog's destruction end up here, and the first call
    // wins. After a successful scan the destruction brings a second call with nullopt, which has
    // to be dropped.
    auto settle = [promise](const std::optional<QString> &value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    QPointer<QDialog> host = new QDialog(context);
    host->setObjectName(QStringLiteral("variantScanDialog"));
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->resize(480, 640);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> held = host;
    // The value is settled before the dialog is closed, so that the nullopt sent on destruction
    // comes second and cannot replace the scanned code.
    auto *page = new BarcodeScannerPage(nullptr, [settle, held](const std::optional<QString> &value) {
        settle(value);
        if (held)
            held->close();
    }, host);
    column->addWidget(page);
    // Closing the dialog deletes it through WA_DeleteOnClose. This connection turns that into an
    // answer; without it, leaving the scanner would keep the coroutine waiting for good.
    QObject::connect(host, &QObject::destroyed, host, [settle] { settle(std::nullopt); });
    host->open();
    const std::optional<QString> value = co_await answer;
    co_return value;
}

} // namespace

Job<std::optional<VariantEditModel>> VariantEditSheet::show(QWidget *context, VariantEditRequest request,
                                                            std::shared_ptr<CurrencyRepository> currency)
{
    QPointer<VariantEditSheet> sheet = new VariantEditSheet(context, std::move(request), std::move(currency));
    // Deleted here, not on close: the awaited signal arrives queued, after a delete on close
    // would already have taken the sheet and the answer with it.
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->open();
    co_await qCoro(sheet.data(), &QDialog::finished);
    // The sheet can be destroyed together with its parent during the wait, in which case there is
    // no result to read.
    if (!sheet)
        co_return std::nullopt;
    const std::optional<VariantEditModel> result = sheet->result();
    sheet->deleteLater();
    co_return result;
}

// Builds the form from top to bottom, fills it from the request, connects the signals and draws
// the first state. The parameters have been moved into members by the time the body runs, so the
// code below reads m_request and m_pickers rather than the arguments.
VariantEditSheet::VariantEditSheet(QWidget *anchor, VariantEditRequest request,
                                   std::shared_ptr<CurrencyRepository> currency, Pickers pickers)
    : BottomSheet(anchor, true, 720), m_request(std::move(request)), m_currency(std::move(currency)),
      m_pickers(std::move(pickers))
{
    setObjectName(QStringLiteral("variantEditSheet"));
    setHeights(SheetHeights{0.92, 0.5, 0.97});
    // A caller may pass its own pickers; those left empty fall back to the real dialogs.
    if (!m_pickers.pickImage)
        m_pickers.pickImage = variantPickImage;
    if (!m_pickers.scanBarcode)
        m_pickers.scanBarcode = variantEditScan;
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const bool stored = isStored();

    auto *header = new QHBoxLayout;
    m_title = plainLabel(isEditing() ? QStringLiteral("Edit Variant") : QStringLiteral("Add Variant"), this);
    m_title->setObjectName(QStringLiteral("variantEditTitle"));
    m_title->setFont(theme.font(TextRole::titleLarge));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("variantEditClose"));
    m_close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 20));
    m_close->setAutoRaise(true);
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    column()->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 8, 0, 8);
    form->setSpacing(8);
    scroll->setWidget(body);
    column()->addWidget(scroll, 1);

    form->addWidget(plainLabel(QStringLiteral("Variant Image"), body));
    m_imageBox = new QToolButton(body);
    m_imageBox->setObjectName(QStringLiteral("variantEditImage"));
    m_imageBox->setFixedSize(120, 120);
    m_imageBox->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_imageBox->setIconSize(QSize(112, 80));
    m_imageClear = new QToolButton(m_imageBox);
    m_imageClear->setObjectName(QStringLiteral("variantEditImageClear"));
    m_imageClear->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurface, 14));
    // The clear button is a child of the image button and sits in no layout, so it is placed by
    // hand. The box is 120 pixels wide and 94 + 22 = 116, which leaves 4 pixels at the right, the
    // same as at the top. A change of the box size needs a new position here.
    m_imageClear->setGeometry(94, 4, 22, 22);
    m_imageError = plainLabel(body);
    m_imageError->setObjectName(QStringLiteral("variantEditImageError"));
    m_imageError->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    m_imageError->hide();
    form->addWidget(m_imageBox);
    form->addWidget(m_imageError);

    form->addWidget(plainLabel(t("product.edit.variants.edit_sheet.sku_label"), body));
    m_sku = new QLineEdit(body);
    m_sku->setObjectName(QStringLiteral("variantEditSku"));
    m_sku->setPlaceholderText(t("product.edit.variants.edit_sheet.sku_hint"));
    m_sku->setInputMethodHints(Qt::ImhPreferUppercase);
    form->addWidget(m_sku);

    form->addWidget(plainLabel(t("product.edit.basic.barcode_label"), body));
    auto *barcodeLine = new QHBoxLayout;
    m_barcode = new QLineEdit(body);
    m_barcode->setObjectName(QStringLiteral("variantEditBarcode"));
    m_barcode->setPlaceholderText(t("product.edit.basic.barcode_hint"));
    auto *scan = new QToolButton(body);
    scan->setObjectName(QStringLiteral("variantEditScan"));
    scan->setIcon(SvgIcon::icon(QStringLiteral("scan"), scheme.primary, 20));
    scan->setToolTip(t("product.edit.basic.scan_tooltip"));
    barcodeLine->addWidget(m_barcode, 1);
    barcodeLine->addWidget(scan);
    form->addLayout(barcodeLine);

    auto *attributesHeader = new QHBoxLayout;
    auto *attributesTitle = plainLabel(t("product.edit.variants.edit_sheet.attributes_title"), body);
    attributesTitle->setFont(theme.font(TextRole::labelLarge));
    auto *custom = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.primary, 16),
                                   t("product.edit.variants.axis_sheet.custom"), body);
    custom->setObjectName(QStringLiteral("variantEditCustom"));
    custom->setProperty("variant", QStringLiteral("text"));
    attributesHeader->addWidget(attributesTitle, 1);
    attributesHeader->addWidget(custom);
    form->addLayout(attributesHeader);
    auto *chips = new QHBoxLayout;
    // The preset name is also stored as a property, from which refresh reads it to decide whether
    // the chip is taken.
    for (const QString &preset : presets) {
        auto *chip = new QPushButton(preset, body);
        chip->setObjectName(QStringLiteral("variantEditPreset"));
        chip->setProperty("chip", true);
        chip->setProperty("preset", preset);
        connect(chip, &QPushButton::clicked, this, [this, preset] { addPreset(preset); });
        m_presetChips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    form->addLayout(chips);
    m_attributesHelp = variantEditHelp(t("product.edit.variants.edit_sheet.attributes_empty_help"), body);
    form->addWidget(m_attributesHelp);
    m_rowsColumn = new QVBoxLayout;
    form->addLayout(m_rowsColumn);

    form->addWidget(plainLabel(t("product.edit.variants.edit_sheet.price_label"), body));
    auto *priceLine = new QHBoxLayout;
    m_pricePrefix = plainLabel(body);
    m_price = new QLineEdit(body);
    m_price->setObjectName(QStringLiteral("variantEditPrice"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_switch = new QToolButton(body);
    m_switch->setObjectName(QStringLiteral("variantEditCurrency"));
    m_switch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    priceLine->addWidget(m_pricePrefix);
    priceLine->addWidget(m_price, 1);
    priceLine->addWidget(m_switch);
    form->addLayout(priceLine);
    m_priceError = plainLabel(t("product.edit.variants.edit_sheet.price_error"), body);
    m_priceError->setObjectName(QStringLiteral("variantEditPriceError"));
    m_priceError->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    m_priceError->hide();
    form->addWidget(m_priceError);

    // A product still being created takes each variant's opening stock, stored or not.
    const bool stockLocked = stored && !m_request.openingStock;
    form->addWidget(plainLabel(stockLocked ? t("product.edit.variants.edit_sheet.stock_readonly")
                                           : t("product.edit.variants.edit_sheet.stock_initial"), body));
    m_stock = new QLineEdit(body);
    m_stock->setObjectName(QStringLiteral("variantEditStock"));
    m_stock->setPlaceholderText(QStringLiteral("0"));
    m_stock->setInputMethodHints(Qt::ImhDigitsOnly);
    m_stock->setReadOnly(stockLocked);
    if (stockLocked) {
        m_stock->setToolTip(t("product.edit.variants.stock_managed_info"));
        m_stock->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    }
    form->addWidget(m_stock);
    // A sign, letters or a stock past any shelf are refused under the field, never read as 0 or
    // stored; a part unit (2.5 kg) stays, as the sheet always read it.
    NumberRule stockRule = numberRule(NumberKind::quantity, false);
    stockRule.wholeOnly = false;
    m_stockCheck = new NumberFieldCheck(m_stock, stockRule);
    if (stockLocked)
        form->addWidget(variantEditHelp(t("product.edit.variants.edit_sheet.stock_helper"), body));

    m_coinSwitch = new QCheckBox(t("product.edit.variants.edit_sheet.coin_pricing"), body);
    m_coinSwitch->setObjectName(QStringLiteral("variantEditCoin"));
    form->addWidget(m_coinSwitch);
    m_coinPrice = new QLineEdit(body);
    m_coinPrice->setObjectName(QStringLiteral("variantEditCoinPrice"));
    m_coinPrice->setPlaceholderText(QStringLiteral("0.00"));
    m_coinPrice->setToolTip(t("product.edit.variants.edit_sheet.coin_price"));
    m_coinPrice->setStyleSheet(QStringLiteral("QLineEdit { background: #FFF8E1; }"));
    form->addWidget(m_coinPrice);
    // The check exists even while the field is hidden; submit leaves it out when coin pricing is
    // off, so a bad text in the hidden field does not block saving.
    m_coinPriceCheck = new NumberFieldCheck(m_coinPrice, numberRule(NumberKind::coins, false));

    form->addWidget(plainLabel(t("product.edit.variants.edit_sheet.hs_code_label"), body));
    m_hsCode = new QLineEdit(body);
    m_hsCode->setObjectName(QStringLiteral("variantEditHsCode"));
    m_hsCode->setPlaceholderText(t("product.edit.variants.edit_sheet.hs_code_hint"));
    m_hsCode->setInputMethodHints(Qt::ImhPreferUppercase);
    form->addWidget(m_hsCode);
    form->addWidget(variantEditHelp(t("product.edit.variants.edit_sheet.hs_code_helper"), body));

    // This row is hidden for a variant without an id, but submit still reads its widgets. Active
    // therefore starts checked, and the sort order stays empty unless the edited variant brings
    // one.
    m_activeRow = new QWidget(body);
    auto *activeColumn = new QVBoxLayout(m_activeRow);
    activeColumn->setContentsMargins(0, 0, 0, 0);
    m_activeSwitch = new QCheckBox(t("product.edit.variants.edit_sheet.active"), m_activeRow);
    m_activeSwitch->setObjectName(QStringLiteral("variantEditActive"));
    activeColumn->addWidget(m_activeSwitch);
    activeColumn->addWidget(variantEditHelp(t("product.edit.variants.edit_sheet.active_subtitle"), m_activeRow));
    activeColumn->addWidget(plainLabel(t("product.edit.variants.edit_sheet.sort_order_label"), m_activeRow));
    m_sortOrder = new QLineEdit(m_activeRow);
    m_sortOrder->setObjectName(QStringLiteral("variantEditSortOrder"));
    m_sortOrder->setPlaceholderText(QStringLiteral("0"));
    activeColumn->addWidget(m_sortOrder);
    NumberRule sortRule = numberRule(NumberKind::count, false);
    // A sort order may be negative, to place a variant ahead of those at 0, so the range is
    // mirrored around zero: a maximum of 500 would allow -500 to 500.
    sortRule.minimum = -sortRule.maximum;
    m_sortOrderCheck = new NumberFieldCheck(m_sortOrder, sortRule);
    activeColumn->addWidget(variantEditHelp(t("product.edit.variants.edit_sheet.sort_order_helper"), m_activeRow));
    m_activeRow->setVisible(stored);
    form->addWidget(m_activeRow);

    m_submitError = plainLabel(body);
    m_submitError->setObjectName(QStringLiteral("variantEditSubmitError"));
    m_submitError->setWordWrap(true);
    m_submitError->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                                     .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name()));
    m_submitError->hide();
    form->addWidget(m_submitError);
    form->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(t("common.cancel"), this);
    m_cancel->setObjectName(QStringLiteral("variantEditCancel"));
    m_cancel->setProperty("variant", QStringLiteral("outlined"));
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("variantEditSubmit"));
    m_submit->setProperty("variant", QStringLiteral("filled"));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_submit, 2);
    column()->addLayout(buttons);

    // Inputs from the edited variant.
    m_activeSwitch->setChecked(true);
    // Filling has to wait until the whole form exists, because addRow ends in refresh, which
    // touches the price switch, the image-independent labels and the buttons at the bottom.
    if (const std::optional<VariantEditModel> &existing = m_request.existing) {
        // The exact dollar amount is held beside its text. As long as the user does not retype the
        // price, submit returns the held amount: 2.3456 is shown in cents but goes back as 2.3456.
        // A price of 0 leaves the field empty.
        if (existing->price > 0) {
            m_heldUsd = existing->price;
            m_typedSinceSwitch = false;
            m_price->setText(money::decimalText(money::centsFromDollars(existing->price)));
        }
        m_sku->setText(existing->sku.value_or(QString()));
        m_barcode->setText(existing->barcode.value_or(QString()));
        m_hsCode->setText(existing->hsCode.value_or(QString()));
        // The stock is shown as a whole number, so 2.5 appears as 3. m_stockEdited later tells
        // submit whether the original amount or the text counts.
        m_stock->setText(QString::number(money::roundHalfUp(existing->stock)));
        if (existing->coinPrice)
            m_coinPrice->setText(money::decimalText(money::centsFromDollars(*existing->coinPrice)));
        if (existing->sortOrder)
            m_sortOrder->setText(QString::number(*existing->sortOrder));
        m_coinSwitch->setChecked(existing->coinEnabled.value_or(false));
        m_activeSwitch->setChecked(existing->isActive);
        if (existing->attributes)
            for (const auto &[name, value] : existing->attributes->entries())
                addRow(name, value.toString());
        // The image travels as a QVariant and is taken over only when it holds exactly a
        // PickedFile; with another type the sheet starts without a picked image.
        if (existing->imageFile.metaType() == QMetaType::fromType<PickedFile>())
            m_imageFile = existing->imageFile.value<PickedFile>();
    }

    connect(m_close, &QToolButton::clicked, this, &VariantEditSheet::reject);
    connect(m_cancel, &QPushButton::clicked, this, &VariantEditSheet::reject);
    connect(custom, &QPushButton::clicked, this, &VariantEditSheet::addCustom);
    connect(m_imageClear, &QToolButton::clicked, this, &VariantEditSheet::clearImage);
    connect(m_coinSwitch, &QCheckBox::toggled, this, [this] { refresh(); });
    // textEdited fires for the user's edits and not for setText. That lets the currency load and
    // the currency switch rewrite the price without marking it as typed; textChanged would drop
    // the held dollar amount on each of those writes.
    connect(m_price, &QLineEdit::textEdited, this, [this] {
        m_typedSinceSwitch = true;
        m_priceError->hide();
    });
    // Filling the field from the existing variant does not set this flag, since setText does not
    // emit textEdited.
    connect(m_stock, &QLineEdit::textEdited, this, [this] { m_stockEdited = true; });
    QPointer<VariantEditSheet> self(this);
    connect(m_imageBox, &QToolButton::clicked, this, [self] {
        if (self)
            (void)self->pickImage();
    });
    connect(scan, &QToolButton::clicked, this, [self] {
        if (self)
            (void)self->scanBarcode();
    });
    connect(m_switch, &QToolButton::clicked, this, [self] {
        if (self)
            (void)self->toggleInputCurrency();
    });
    connect(m_submit, &QPushButton::clicked, this, [self] {
        if (self)
            (void)self->submit();
    });
    // The first drawing uses the default currency settings. loadCurrencySettings refreshes again
    // once the real ones have arrived.
    refresh();
    refreshImage();
    (void)loadCurrencySettings();
}

// Narrower than having an existing variant: one whose id is missing or empty can be edited but is
// not known to the service. The difference decides whether the stock is locked, whether the active
// row shows and which path submit takes.
bool VariantEditSheet::isStored() const
{
    return m_request.existing && !m_request.existing->id.value_or(QString()).isEmpty();
}

void VariantEditSheet::reject()
{
    // While the service stores the change the sheet stays: its answer lands here.
    if (m_saving)
        return;
    BottomSheet::reject();
}

// A close request from the window system arrives as an event, so it gets the same test as reject.
// Ignoring the event keeps the window open until the service has answered.
void VariantEditSheet::closeEvent(QCloseEvent *event)
{
    if (m_saving) {
        event->ignore();
        return;
    }
    BottomSheet::closeEvent(event);
}

// Adds one attribute row to both the layout and m_rows, in the same order, so an index into m_rows
// also gives the row's place on screen. Duplicate names are not tested here; addPreset does that
// for the presets. The closing refresh updates the preset chips and shows the color swatches where
// the name calls for them.
void VariantEditSheet::addRow(const QString &name, const QString &value)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    AttributeRow row;
    row.box = new QWidget(this);
    auto *column = new QVBoxLayout(row.box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    row.name = new QLineEdit(name, row.box);
    row.name->setObjectName(QStringLiteral("variantEditAttributeName"));
    row.name->setPlaceholderText(t("product.edit.variants.edit_sheet.attribute_label"));
    row.value = new QLineEdit(value, row.box);
    row.value->setObjectName(QStringLiteral("variantEditAttributeValue"));
    row.value->setPlaceholderText(t("product.edit.variants.edit_sheet.value_label"));
    auto *remove = new QToolButton(row.box);
    remove->setObjectName(QStringLiteral("variantEditAttributeRemove"));
    remove->setIcon(SvgIcon::icon(QStringLiteral("cancel"), scheme.error, 20));
    remove->setAutoRaise(true);
    line->addWidget(row.name, 1);
    line->addWidget(row.value, 1);
    line->addWidget(remove);
    column->addLayout(line);
    row.swatches = new QWidget(row.box);
    auto *swatchLine = new QHBoxLayout(row.swatches);
    swatchLine->setContentsMargins(0, 0, 0, 0);
    // The dots capture this pointer rather than the local row, which ends with the method. Field
    // and dots are both children of row.box and are deleted together with it.
    QLineEdit *valueField = row.value;
    for (const Swatch &swatch : swatches) {
        auto *dot = new QToolButton(row.swatches);
        dot->setObjectName(QStringLiteral("variantEditSwatch"));
        dot->setFixedSize(26, 26);
        dot->setToolTip(QString::fromLatin1(swatch.name));
        dot->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #BDBDBD; border-radius: 13px; }")
                               .arg(QColor::fromRgba(swatch.argb).name()));
        const QString swatchName = QString::fromLatin1(swatch.name);
        connect(dot, &QToolButton::clicked, this, [valueField, swatchName] { valueField->setText(swatchName); });
        swatchLine->addWidget(dot);
    }
    swatchLine->addStretch(1);
    column->addWidget(row.swatches);
    m_rowsColumn->addWidget(row.box);
    m_rows.append(row);
    QLineEdit *nameField = row.name;
    // Renaming a row can free or take a preset and can show or hide its swatches, so each change
    // of the name redraws the state.
    connect(row.name, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The row is looked up by its name field at the time of the click, because positions shift
    // when an earlier row goes: with three rows, removing the first moves the last from 2 to 1. A
    // captured index would then hit the wrong row or none.
    connect(remove, &QToolButton::clicked, this, [this, nameField] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].name == nameField) {
                removeAttribute(i);
                return;
            }
    });
    refresh();
}

// Compares without regard to letter case, so COLOR shows the swatches as well. A position out of
// range gives false.
bool VariantEditSheet::swatchesShown(int position) const
{
    return position >= 0 && position < m_rows.size() && m_rows[position].name->text().toLower() == u"color";
}

void VariantEditSheet::chooseSwatch(int position, const QString &name)
{
    if (position >= 0 && position < m_rows.size())
        m_rows[position].value->setText(name);
}

// Looks at the names now in the rows and ignores letter case, so a row named size by hand also
// takes the Size preset.
bool VariantEditSheet::presetTaken(const QString &name) const
{
    for (const AttributeRow &row : m_rows)
        if (row.name->text().toLower() == name.toLower())
            return true;
    return false;
}

void VariantEditSheet::addPreset(const QString &name)
{
    if (!presetTaken(name))
        addRow(name, QString());
}

// Blank rows may be added repeatedly. collectAttributes drops those still lacking a name or a
// value at submit.
void VariantEditSheet::addCustom()
{
    addRow(QString(), QString());
}

// The row leaves m_rows before refresh runs, so its preset chip becomes free again. The box is
// hidden at once but deleted later, because the remove button whose click leads here is a child of
// it and must outlive its own signal.
void VariantEditSheet::removeAttribute(int position)
{
    if (position < 0 || position >= m_rows.size())
        return;
    const AttributeRow row = m_rows.takeAt(position);
    row.box->hide();
    row.box->deleteLater();
    refresh();
}

// Recomputes what the form shows from m_rows, m_settings, m_currencyLoaded, m_savingCurrency and
// m_saving. It changes none of these, so repeated calls do no harm, but the widgets it touches
// must exist before the first call.
void VariantEditSheet::refresh()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (QPushButton *chip : m_presetChips) {
        const bool taken = presetTaken(chip->property("preset").toString());
        chip->setEnabled(!taken);
        chip->setIcon(SvgIcon::icon(taken ? QStringLiteral("check") : QStringLiteral("add"), scheme.primary, 16));
    }
    m_attributesHelp->setVisible(m_rows.isEmpty());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].swatches->setVisible(swatchesShown(i));
    m_coinPrice->setVisible(m_coinSwitch->isChecked());
    m_pricePrefix->setText(variantCurrencyPrefix(m_settings));
    // Switching needs loaded settings and no switch still being saved. Going to riel also needs
    // riel to be usable; when the input is already riel that condition falls away, so the user can
    // get back to dollars.
    const bool canSwitch = m_currencyLoaded && !m_savingCurrency
                           && (variantInputIsRiel(m_settings) || variantRielUsable(m_settings));
    m_switch->setEnabled(canSwitch);
    m_switch->setText(variantCurrencySign(m_settings));
    m_switch->setIcon(SvgIcon::icon(QStringLiteral("refresh"), canSwitch ? scheme.primary : scheme.outline, 14));
    m_submit->setEnabled(!m_saving);
    m_submit->setText(m_saving ? t("product.edit.variants.edit_sheet.saving")
                               : (isEditing() ? t("product.edit.variants.edit_sheet.update")
                                              : t("product.edit.variants.edit_sheet.add")));
    m_cancel->setEnabled(!m_saving);
    m_close->setEnabled(!m_saving);
}

// Draws the image box from two things, the picked file and the visibility of the error label, so
// both must be up to date before the call. A visible error gives the solid error-colored border,
// otherwise the border is dashed.
void VariantEditSheet::refreshImage()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    m_imageBox->setStyleSheet(m_imageError->isVisible()
                                  ? QStringLiteral("QToolButton#variantEditImage { border: 2px solid %1; border-radius: 8px; }").arg(scheme.error.name())
                                  : QStringLiteral("QToolButton#variantEditImage { border: 1px dashed %1; border-radius: 8px; }").arg(scheme.outline.name()));
    if (m_imageFile) {
        const QPixmap pixmap(m_imageFile->path);
        m_imageBox->setIcon(QIcon(pixmap.scaled(m_imageBox->iconSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
        m_imageBox->setText(QString());
        m_imageClear->show();
    } else {
        m_imageBox->setIcon(SvgIcon::icon(QStringLiteral("add_photo"), scheme.primary, 32));
        m_imageBox->setText(t("product.edit.variants.edit_sheet.image_add") + QStringLiteral("\n")
                            + t("product.edit.variants.edit_sheet.image_specs"));
        m_imageClear->hide();
    }
}

// Tests the extension, then that the file exists, then its size, and stops at the first failure. A
// refused file leaves an earlier image in place with the error under it. A file of exactly
// kVariantImageMaxBytes is accepted.
void VariantEditSheet::acceptImage(const PickedFile &file)
{
    // The label has to be shown before refreshImage runs, because the border is chosen by its
    // visibility.
    auto refuse = [this](const char *key) {
        m_imageError->setText(t(key));
        m_imageError->show();
        refreshImage();
    };
    if (!variantImageExtensionAllowed(file.name))
        return refuse("product.edit.variants.image_ext_not_allowed");
    const QFileInfo info(file.path);
    if (!info.exists())
        return refuse("product.edit.variants.image_pick_failed");
    if (info.size() > kVariantImageMaxBytes)
        return refuse("product.edit.variants.image_too_large");
    m_imageFile = file;
    m_imageError->hide();
    refreshImage();
}

// Forgets the picked file, so submit leaves imageFile unset in the record.
void VariantEditSheet::clearImage()
{
    m_imageFile.reset();
    refreshImage();
}

// A picker that throws is reported under the image box. Leaving the picker without a file changes
// nothing, neither the image nor an error already shown.
Job<> VariantEditSheet::pickImage()
{
    std::optional<PickedFile> file;
    try {
        file = co_await m_pickers.pickImage(this);
    } catch (...) {
        m_imageError->setText(t("product.edit.variants.image_pick_failed"));
        m_imageError->show();
        refreshImage();
        co_return;
    }
    if (file)
        acceptImage(*file);
}

// Leaving the scanner gives no code, and the barcode already in the field then stays.
Job<> VariantEditSheet::scanBarcode()
{
    const std::optional<QString> code = co_await m_pickers.scanBarcode(this);
    if (code)
        m_barcode->setText(*code);
}

// Gives the held dollar amount until the user types, and from then on converts the text under the
// current settings. Reading the text back each time could shift the price: at 4,100 riel to the
// dollar, $1.99 is 8,159 riel, and a text rounded to 8,200 would return as $2.00.
std::optional<double> VariantEditSheet::typedPriceUsd() const
{
    if (!m_typedSinceSwitch)
        return m_heldUsd;
    return variantPriceToUsd(m_price->text(), m_settings);
}

// Fetches the settings once the sheet is built. Without a repository, or when the call throws,
// m_currencyLoaded stays false: the currency switch remains disabled and the price is read under
// the default settings.
Job<> VariantEditSheet::loadCurrencySettings()
{
    if (!m_currency)
        co_return;
    // The copy in the coroutine's frame keeps the repository alive during the wait.
    std::shared_ptr<CurrencyRepository> currency = m_currency;
    CurrencySettingsEntity settings;
    try {
        settings = co_await currency->getSettings();
    } catch (...) {
        co_return;
    }
    m_settings = settings;
    m_currencyLoaded = true;
    // The price is rewritten in the loaded input currency unless the user has typed one while the
    // settings were on their way; that text must not be overwritten.
    if (m_request.existing && m_request.existing->price > 0 && !m_typedSinceSwitch)
        m_price->setText(variantPriceText(m_request.existing->price, m_settings, true));
    refresh();
}

Job<> VariantEditSheet::toggleInputCurrency()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const bool toRiel = !variantInputIsRiel(m_settings);
    // Read before the switch, because the helper gets a pointer to m_settings and the text means
    // another amount under another currency: 4100 typed as riel would be taken for $4,100
    // afterwards.
    const std::optional<double> amount = typedPriceUsd();
    const std::optional<QString> failure = co_await price_input::switchInputCurrency(
        this, {&m_settings, &m_savingCurrency, m_currency, [this] { refresh(); }},
        toRiel ? SupportedCurrency::khr : SupportedCurrency::usd);
    // On failure the held amount, the typed flag and the price text keep their values, so the
    // price still means what it did before the click.
    if (failure) {
        AppMessage::error(this, *failure);
        refresh();
        co_return;
    }
    // The dollar amount held is written again; the text is read only when typed since.
    m_heldUsd = amount;
    m_typedSinceSwitch = false;
    // Without a readable amount the field is emptied, since the old text would belong to the
    // former currency.
    m_price->setText(amount ? variantPriceText(*amount, m_settings, true) : QString());
    refresh();
}

// Names and values are trimmed, and a row lacking either one is left out. When two rows carry the
// same name, the later value wins at the earlier place: Size: M followed by Size: L gives Size: L.
OrderedVariantMap VariantEditSheet::collectAttributes() const
{
    OrderedVariantMap out;
    for (const AttributeRow &row : m_rows) {
        const QString name = row.name->text().trimmed();
        const QString value = row.value->text().trimmed();
        if (!name.isEmpty() && !value.isEmpty())
            out.insert(name, value);
    }
    return out;
}

// Checks the input, builds the complete record and then either finishes with it or sends it to the
// service first. The test of m_saving stops a second submit from storing the variant twice while
// the first is still waiting.
Job<> VariantEditSheet::submit()
{
    if (m_saving)
        co_return;
    m_submitError->hide();
    m_priceError->hide();
    // An unreadable or empty price becomes 0 here and is refused by the test for a positive price
    // below.
    const double price = typedPriceUsd().value_or(0.0);
    const std::optional<QString> priceProblem = price_input::priceTextProblem(m_price->text(), m_settings);
    // Runs before the price test returns, so the other numbers are checked in the same press. A
    // read-only stock and a hidden coin price are passed as nullptr, because the user could not
    // correct them.
    const bool numbersRead = checkNumberFields({m_stock->isReadOnly() ? nullptr : m_stockCheck,
                                                m_coinSwitch->isChecked() ? m_coinPriceCheck : nullptr, m_sortOrderCheck});
    // Written as a negation so that NaN is refused too; price <= 0 would let it through.
    if (priceProblem || !(price > 0)) {
        m_priceError->setText(priceProblem.value_or(t("product.edit.variants.edit_sheet.price_error")));
        m_priceError->show();
        m_price->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    if (!numbersRead)
        co_return;
    const QString sku = m_sku->text().trimmed();
    const QString barcode = m_barcode->text().trimmed();
    const QString hsCode = m_hsCode->text().trimmed();
    const bool coins = m_coinSwitch->isChecked();
    // With coin pricing on, an empty text counts as 0. With it off the coin price is dropped from
    // the record, whatever the hidden field still holds.
    const std::optional<double> coinPrice =
        coins ? std::optional<double>(money::readTypedNumber(m_coinPrice->text()).value_or(0.0)) : std::nullopt;
    // A locked or unedited stock comes back as it was, not as its rounded text.
    const double stock = m_request.existing && ((isStored() && !m_request.openingStock) || !m_stockEdited)
                             ? m_request.existing->stock
                             : money::readTypedNumber(m_stock->text()).value_or(0.0);
    std::optional<int> sortOrder;
    // Read with the same rule the check used, so a text accepted above, a negative one included,
    // is understood the same way here.
    if (const std::optional<double> sortValue = readNumber(m_sortOrder->text(), m_sortOrderCheck->rule()).value)
        sortOrder = int(*sortValue);
    const OrderedVariantMap attributes = collectAttributes();
    // The sheet has no control for cash payment, so the edited variant's setting is carried
    // through; where none is set, and for a new variant, it is true.
    const bool cash = m_request.existing ? m_request.existing->cashEnabled.value_or(true) : true;
    const bool active = m_activeSwitch->isChecked();

    VariantEditModel record;
    // Both ids are carried over from the existing variant. Empty texts below leave their optional
    // unset instead of storing an empty string.
    record.localId = m_request.existing ? m_request.existing->localId : QString();
    record.id = m_request.existing ? m_request.existing->id : std::nullopt;
    if (!sku.isEmpty())
        record.sku = sku;
    if (!barcode.isEmpty())
        record.barcode = barcode;
    record.price = price;
    record.stock = stock;
    if (!attributes.isEmpty())
        record.attributes = attributes;
    if (m_imageFile)
        record.imageFile = QVariant::fromValue(*m_imageFile);
    record.coinPrice = coinPrice;
    record.coinEnabled = coins;
    record.cashEnabled = cash;
    record.isActive = active;
    if (!hsCode.isEmpty())
        record.hsCode = hsCode;
    record.sortOrder = sortOrder;

    // Three cases follow. Without a product id or a repository the record goes straight back to
    // the caller, and so does an edited variant that has no id yet. With a service, a stored
    // variant is updated and a new one is created.
    const bool withService = !m_request.productId.isEmpty() && m_request.repository;
    if (!withService || (isEditing() && !isStored())) {
        m_result = record;
        finish();
        co_return;
    }

    std::shared_ptr<ProductRepository> repository = m_request.repository;
    // Must be set before the call starts: refresh then disables the buttons, and reject and
    // closeEvent keep the sheet open until the answer is in.
    m_saving = true;
    refresh();
    std::optional<ProductVariant> answer;
    std::exception_ptr failure;
    json::OrderedObject jsonAttributes;
    for (const auto &[name, value] : attributes.entries())
        jsonAttributes.insert(name, QJsonValue::fromVariant(value));
    try {
        if (isStored()) {
            // The stock is not among the changes sent for a stored variant.
            VariantChanges changes;
            if (!sku.isEmpty())
                changes.sku = sku;
            // An emptied barcode is sent as an empty text, unlike the SKU and the HS code, which
            // are left out when empty.
            changes.barcode = barcode;
            changes.price = price;
            changes.attributes = jsonAttributes;
            changes.coinPrice = coinPrice;
            changes.coinEnabled = coins;
            changes.cashEnabled = cash;
            if (!hsCode.isEmpty())
                changes.hsCode = hsCode;
            changes.isActive = active;
            if (sortOrder)
                changes.sortOrder = *sortOrder;
            answer = co_await repository->updateVariant(m_request.productId, *m_request.existing->id, changes);
        } else {
            // Price and stock go as arguments of their own. The active state and the sort order
            // are not passed, as their row is hidden for a new variant.
            NewVariantOptions options;
            if (!sku.isEmpty())
                options.sku = sku;
            if (!barcode.isEmpty())
                options.barcode = barcode;
            options.coinPrice = coinPrice;
            options.coinEnabled = coins;
            options.cashEnabled = cash;
            if (!hsCode.isEmpty())
                options.hsCode = hsCode;
            answer = co_await repository->createVariant(jsonAttributes, m_request.productId, price, stock, options);
        }
    } catch (...) {
        // Kept for after the block, so that m_saving is reset in one place for success and failure
        // alike.
        failure = std::current_exception();
    }
    m_saving = false;
    // The sheet stays open with the input untouched, so the user can correct it and submit again.
    if (failure) {
        m_submitError->setText(variantFailureText(failure));
        m_submitError->show();
        refresh();
        co_return;
    }
    // A new variant takes the service's id as its local id too; a stored one keeps the local id it
    // came with.
    if (!isStored())
        record.localId = answer->id;
    record.id = answer->id;
    // From here the service's answer takes precedence over the typed values: if red-m was sent and
    // RED-M comes back, the record holds RED-M. An empty barcode in the answer leaves the typed
    // one in place.
    record.sku = answer->sku.isEmpty() ? std::nullopt : std::optional<QString>(answer->sku);
    if (!answer->barcode.value_or(QString()).isEmpty())
        record.barcode = answer->barcode;
    record.price = answer->price;
    // A new variant takes the stock the service reports, or the typed one when it reports none.
    // For a stored variant the amount worked out above stands.
    if (!isStored())
        record.stock = answer->stockQuantity.value_or(stock);
    record.attributes = variantEditStoredAttributes(attributes, answer->options);
    // A stored variant takes the image ids as answered, possibly unset. A new one gets at least an
    // empty list, and its first id, if there is one, becomes the main image.
    if (isStored()) {
        record.imageIds = answer->imageIds;
    } else {
        record.imageIds = answer->imageIds.value_or(QStringList());
        if (!record.imageIds->isEmpty())
            record.image = record.imageIds->first();
    }
    // Has to be set before finish, because show reads the result once the sheet has finished.
    // Leaving through reject does not set it.
    m_result = record;
    refresh();
    finish();
}

} // namespace zv

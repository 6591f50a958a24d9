/*
 * Lets the user edit a product's name, codes, category, brand, status and descriptions. The
 * constructor builds the widgets once. From then on each edit goes through send, which stores the
 * value in the step's own copy of the edit data, tells the owner and calls render. Data coming
 * from the owner enters through setInputs and ends in the same render. Render refreshes the SKU,
 * category, brand and status but leaves the other text fields alone. The brand picker and the
 * barcode scanner are awaited in coroutines, whose results are then sent like a typed change.
 */
#include "feature/product/presentation/pages/edit/edit_basic_info_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/presentation/pages/edit/edit_texts.h"
#include "feature/product/presentation/widgets/primary_category_selector.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace zv::edit_wizard {

namespace {

// Only a value stored as a QString counts: a missing key, or a number such as 42, gives an empty
// text instead of a converted one.
QString editBasicText(const OrderedVariantMap &data, const char *key)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// Validator for the name and SKU fields, where no value means the text is accepted. The text is
// trimmed first, so three spaces are refused just like an empty field.
std::optional<QString> editBasicRequired(const QString &text)
{
    if (text.trimmed().isEmpty())
        return t("common.required");
    return std::nullopt;
}

// Builds a plain text box of fixed height that holds at most maxLength UTF-16 units and reports
// its text after each change. Longer input is cut at the end, so with a limit of 5000 a paste that
// brings the text to 5010 loses the last 10 units.
QPlainTextEdit *editBasicArea(const QString &text, int lines, int maxLength, std::function<void(const QString &)> onChanged)
{
    auto *area = new QPlainTextEdit;
    // The first text is set before the signal is connected, so filling the box does not count as
    // an edit. A stored text over the limit is shown cut, while the edit data keeps its full
    // length until the user types.
    area->setPlainText(text.left(maxLength));
    area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 22);
    QObject::connect(area, &QPlainTextEdit::textChanged, area, [area, maxLength, onChanged = std::move(onChanged)] {
        QString value = area->toPlainText();
        if (value.size() > maxLength) {
            value.truncate(maxLength);
            // Writing the cut text back would emit textChanged again and run this handler a second
            // time; the blocker keeps it to one report per edit.
            const QSignalBlocker block(area);
            area->setPlainText(value);
            // Replacing the whole text resets the cursor, so it is moved to the end.
            area->moveCursor(QTextCursor::End);
        }
        if (onChanged)
            onChanged(value);
    });
    return area;
}

} // namespace

// Distinguishes three states of the key: a CategoryModel is returned as it is, a key present with
// anything else means cleared, and an absent key falls back to the product. This is why clearing
// stores an empty value under the key and does not remove it.
std::optional<CategoryModel> editShownCategory(const OrderedVariantMap &editData, const std::optional<Product> &product)
{
    const QVariant held = editData.value(QStringLiteral("selected_primary_category"));
    if (held.metaType() == QMetaType::fromType<CategoryModel>())
        return held.value<CategoryModel>();
    // The test for the key must come before the product is used. Without it a category the user
    // has just cleared would reappear from the product.
    if (editData.contains(QStringLiteral("selected_primary_category")) || !product || !product->primaryCategory)
        return std::nullopt;
    const CategoryEmbed &embed = *product->primaryCategory;
    CategoryModel category;
    category.id = embed.id;
    category.name = embed.name;
    // The embedded record supplies the id, name, parent and icon; the type and the creation time
    // are filled in here, and the store comes from the product. Since the time is the current one,
    // two calls give records that differ even when nothing has changed.
    category.categoryType = CategoryType::platform;
    category.storeId = product->storeId;
    category.parentCategoryId = embed.parentId;
    category.iconUrl = embed.iconUrl;
    category.createdAt = QDateTime::currentDateTime();
    return category;
}

// Uses the same three states as editShownCategory, with the key selected_brand: a Brand wins, a
// present but empty value hides the product's brand, and an absent key shows it.
std::optional<Brand> editShownBrand(const OrderedVariantMap &editData, const std::optional<Product> &product)
{
    const QVariant held = editData.value(QStringLiteral("selected_brand"));
    if (held.metaType() == QMetaType::fromType<Brand>())
        return held.value<Brand>();
    if (editData.contains(QStringLiteral("selected_brand")) || !product || !product->brand)
        return std::nullopt;
    const BrandEmbed &embed = *product->brand;
    Brand brand;
    brand.id = embed.id;
    brand.name = embed.name;
    brand.logoUrl = embed.logo;
    brand.storeId = product->storeId;
    // The verification, status and creation time are set here and not read from the product, so
    // they say nothing about the stored brand.
    brand.verificationStatus = BrandVerificationStatus::verified;
    brand.status = Status::active;
    brand.createdAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    return brand;
}

EditBasicInfoStep::EditBasicInfoStep(std::optional<Product> product, const OrderedVariantMap &editData, EditChange onChanged,
                                     EditBasicDeps deps, QWidget *parent)
    : EditStepScrollView(parent), m_product(std::move(product)), m_data(editData), m_onChanged(std::move(onChanged)),
      m_deps(std::move(deps))
{
    // The constructor creates each card in display order and ends with render, which fills in what
    // depends on the data. Render uses the selector, status chips and brand widgets without null
    // checks, so they must all exist by then.
    setObjectName(QStringLiteral("step_0"));
    const AppTheme &theme = AppTheme::current();
    QWidget *host = column();

    auto *identity = new EditCard(t("product.edit.basic.identity_title"), QStringLiteral("label"), host);
    EFieldOptions nameOptions;
    nameOptions.icon = QStringLiteral("label");
    nameOptions.validator = editBasicRequired;
    // The name is sent first, then the name_missing mark is removed if the new text is not blank.
    // Typing only spaces leaves the mark in place, and so does a text that arrives when the mark
    // was not set.
    m_name = new EField(t("product.edit.basic.name_label"), editBasicText(m_data, "name"),
                        [this](const QString &v) {
                            send(QStringLiteral("name"), v);
                            if (!v.trimmed().isEmpty() && m_data.value(QStringLiteral("name_missing")).toBool())
                                send(QStringLiteral("name_missing"), QVariant());
                        },
                        nameOptions, identity);
    m_name->setObjectName(QStringLiteral("editBasicName"));
    identity->addChild(m_name);
    EFieldOptions skuOptions;
    skuOptions.icon = QStringLiteral("scan");
    skuOptions.readOnly = true;
    skuOptions.validator = editBasicRequired;
    // The SKU field has no change callback because it is read-only; its text follows the edit data
    // through render.
    m_sku = new EField(t("product.edit.basic.sku_label"), editBasicText(m_data, "sku"), {}, skuOptions, identity);
    m_sku->setObjectName(QStringLiteral("editBasicSku"));
    identity->addChild(m_sku);
    auto *scanButton = new QToolButton;
    scanButton->setObjectName(QStringLiteral("editBasicScan"));
    scanButton->setAutoRaise(true);
    scanButton->setIcon(SvgIcon::icon(QStringLiteral("camera"), theme.primaryText(), 20));
    scanButton->setToolTip(t("product.edit.basic.scan_tooltip"));
    // The job is dropped on purpose, since a click handler has nothing to wait for. An exception
    // from the scanner is caught inside scan itself.
    connect(scanButton, &QToolButton::clicked, this, [this] { (void)scan(); });
    EFieldOptions barcodeOptions;
    barcodeOptions.icon = QStringLiteral("scan");
    barcodeOptions.hint = t("product.edit.basic.barcode_hint");
    barcodeOptions.suffix = scanButton;
    m_barcode = new EField(t("product.edit.basic.barcode_label"), editBasicText(m_data, "barcode"),
                           [this](const QString &v) { send(QStringLiteral("barcode"), v); }, barcodeOptions, identity);
    m_barcode->setObjectName(QStringLiteral("editBasicBarcode"));
    identity->addChild(m_barcode);
    EFieldOptions hsOptions;
    hsOptions.icon = QStringLiteral("view_list");
    hsOptions.hint = t("product.edit.basic.hs_code_hint");
    m_hsCode = new EField(t("product.edit.basic.hs_code_label"), editBasicText(m_data, "hs_code"),
                          [this](const QString &v) { send(QStringLiteral("hs_code"), v); }, hsOptions, identity);
    m_hsCode->setObjectName(QStringLiteral("editBasicHsCode"));
    identity->addChild(m_hsCode);
    addChild(identity);

    auto *categoryCard = new EditCard(t("product.edit.basic.primary_category_title"), QStringLiteral("home_category"), host);
    // The selector starts with the category worked out from the edit data and the product, and its
    // answers go to categoryChanged, which keeps the record, the id and the missing mark in step.
    m_category = new PrimaryCategorySelector(
        editShownCategory(m_data, m_product),
        [this](std::optional<CategoryModel> picked) { categoryChanged(picked); },
        std::nullopt, QStringLiteral("edit_basic_primary_category_field"), QStringLiteral("edit_basic_primary_category_clear"),
        categoryCard);
    categoryCard->addChild(m_category);
    addChild(categoryCard);

    auto *brandCard = new EditCard(t("product.edit.basic.brand_title"), QStringLiteral("home_branding"), host);
    auto *brandHeader = new QWidget(brandCard);
    auto *headerRow = new QHBoxLayout(brandHeader);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *brandLabel = plainLabel(t("product.edit.basic.brand_field_label"), brandHeader);
    brandLabel->setFont(theme.font(TextRole::labelMedium));
    m_brandClear = new QPushButton(t("common.clear"), brandHeader);
    m_brandClear->setObjectName(QStringLiteral("edit_basic_brand_clear"));
    m_brandClear->setFlat(true);
    m_brandClear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(theme.scheme().error.name()));
    headerRow->addWidget(brandLabel, 1);
    headerRow->addWidget(m_brandClear);
    brandCard->addChild(brandHeader);
    // The brand field is a button with its own layout of icon, name and arrow. The whole box opens
    // the picker, so those children let mouse events through; otherwise a click on the name would
    // not reach the button.
    m_brandBox = new QPushButton(brandCard);
    m_brandBox->setObjectName(QStringLiteral("edit_basic_brand_field"));
    m_brandBox->setMinimumHeight(52);
    m_brandBox->setStyleSheet(QStringLiteral("QPushButton#edit_basic_brand_field { background: %1; border: 1px solid %2;"
                                             " border-radius: 12px; text-align: left; }")
                                  .arg(theme.scheme().surfaceContainerHighest.name(), theme.scheme().outlineVariant.name()));
    auto *boxRow = new QHBoxLayout(m_brandBox);
    boxRow->setContentsMargins(12, 6, 12, 6);
    // A fixed 32 by 32 slot holds either the logo or the icon. Render swaps the widget inside it,
    // and the fixed size keeps the name from moving when that happens.
    m_brandLeadingSlot = new QWidget(m_brandBox);
    m_brandLeadingSlot->setFixedSize(32, 32);
    m_brandLeadingSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    new QVBoxLayout(m_brandLeadingSlot);
    m_brandLeadingSlot->layout()->setContentsMargins(0, 0, 0, 0);
    // Null tells the first render that there is no earlier logo or icon to remove.
    m_brandLeading = nullptr;
    auto *brandName = plainLabel(m_brandBox);
    // Render finds this label by its object name and uses the result unchecked, so the two strings
    // must stay equal.
    brandName->setObjectName(QStringLiteral("editBasicBrandName"));
    brandName->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = plainLabel(m_brandBox);
    chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), theme.iconColor(), 18, devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxRow->addWidget(m_brandLeadingSlot);
    boxRow->addWidget(brandName, 1);
    boxRow->addWidget(chevron);
    brandCard->addChild(m_brandBox);
    connect(m_brandBox, &QPushButton::clicked, this, [this] { (void)pickBrand(); });
    // Both keys are sent as empty values. The empty selected_brand stays as a sign that the brand
    // was cleared, which stops editShownBrand from showing the product's own.
    connect(m_brandClear, &QPushButton::clicked, this, [this] {
        send(QStringLiteral("selected_brand"), QVariant());
        send(QStringLiteral("brand_id"), QVariant());
    });
    addChild(brandCard);

    auto *statusCard = new EditCard(t("product.edit.basic.status_title"), QStringLiteral("info"), host);
    m_status = new EditStatusChipSelector(editStatusOf(m_data.value(QStringLiteral("status"))),
                                          [this](ProductStatus status) { send(QStringLiteral("status"), QVariant::fromValue(status)); },
                                          statusCard);
    statusCard->addChild(m_status);
    addChild(statusCard);

    auto *descriptionCard = new EditCard(t("product.edit.basic.description_title"), QStringLiteral("edit"), host);
    // The two description boxes differ in height and limit: 2 lines and 100000 units here, 8 lines
    // and 5000 units for the full text below.
    m_shortDescription = editBasicArea(editBasicText(m_data, "short_description"), 2, 100000,
                                       [this](const QString &v) { send(QStringLiteral("short_description"), v); });
    m_shortDescription->setObjectName(QStringLiteral("editBasicShortDescription"));
    descriptionCard->addChild(editInputDeco(m_shortDescription, t("product.edit.basic.short_description_label"),
                                            t("product.edit.basic.short_description_hint")));
    m_description = editBasicArea(editBasicText(m_data, "description"), 8, 5000,
                                  [this](const QString &v) { send(QStringLiteral("description"), v); });
    m_description->setObjectName(QStringLiteral("editBasicDescription"));
    descriptionCard->addChild(editInputDeco(m_description, t("product.edit.basic.full_description_label"),
                                            t("product.edit.basic.full_description_hint")));
    addChild(descriptionCard);
    render();
}

// Takes new data from the owner. Equal inputs return at once, which also ends the round trip when
// the owner hands back the change that send has just reported. The name, barcode, HS code and
// description fields are not refilled here.
void EditBasicInfoStep::setInputs(const std::optional<Product> &product, const OrderedVariantMap &editData)
{
    if (product == m_product && editData == m_data)
        return;
    m_product = product;
    m_data = editData;
    render();
}

// Turns the selector's answer into edits: the record, then its id, and last the removal of the
// missing mark. Clearing sends two empty values and keeps the mark, so a required-category message
// stays until something is picked.
void EditBasicInfoStep::categoryChanged(const std::optional<CategoryModel> &picked)
{
    // Read before the first send, because each send calls the owner, and the owner may replace
    // m_data through setInputs in the meantime.
    const QVariant missing = m_data.value(QStringLiteral("primary_category_missing"));
    const bool wasMissing = missing.metaType().id() == QMetaType::Bool && missing.toBool();
    send(QStringLiteral("selected_primary_category"), picked ? QVariant::fromValue(*picked) : QVariant());
    send(QStringLiteral("primary_category_id"), picked ? QVariant(picked->id) : QVariant());
    if (picked && wasMissing)
        send(QStringLiteral("primary_category_missing"), QVariant());
}

// The single way a change leaves this step. The local copy is updated before the owner is called,
// so an equal map coming back through setInputs is recognised as already known. An empty QVariant
// is stored like any other value.
void EditBasicInfoStep::send(const QString &key, const QVariant &value)
{
    m_data.insert(key, value);
    if (m_onChanged)
        m_onChanged(key, value);
    render();
}

// Brings the widgets in line with m_data and m_product. It runs after every send and every real
// change of inputs, so the heavier parts first compare with what was shown last.
void EditBasicInfoStep::render()
{
    // A refused Next or Save shows the name's message even before the field was typed in.
    if (m_data.value(QStringLiteral("name_missing")).toBool() && !m_nameChecked) {
        // Remembers that this refusal has been handled. The mark can stay set over many redraws,
        // and without this flag each of them would pull the focus back to the name while the user
        // works in another field.
        m_nameChecked = true;
        m_name->showCheck();
        m_name->editor()->setFocus(Qt::OtherFocusReason);
        ensureWidgetVisible(m_name);
    } else if (!m_data.value(QStringLiteral("name_missing")).toBool()) {
        // Once the mark is gone the flag is reset, so the next refusal shows the message and takes
        // the focus again.
        m_nameChecked = false;
    }
    m_sku->setText(editBasicText(m_data, "sku"));
    // The key built from this record joins id, name and icon address with a separator, so that
    // "ab" and "c" do not look the same as "a" and "bc". No category is written as "-", which
    // cannot match a real key because that contains separators.
    const std::optional<CategoryModel> category = editShownCategory(m_data, m_product);
    // Records built from the product carry the time they were built: compare what shows.
    const QString categoryKey =
        category ? QString(category->id + u'\x1f' + category->name + u'\x1f' + category->iconUrl.value_or(QString()))
                 : QStringLiteral("-");
    // On the first render nothing has been remembered yet, so the selector is given its value even
    // when there is no category.
    if (m_categoryShown != categoryKey) {
        m_categoryShown = categoryKey;
        m_category->setValue(category);
    }
    // Only a stored bool of true raises the error; a text such as "true" does not.
    const QVariant missing = m_data.value(QStringLiteral("primary_category_missing"));
    const std::optional<QString> error = missing.metaType().id() == QMetaType::Bool && missing.toBool()
                                             ? std::optional<QString>(t("product.edit.validation.primary_category_required"))
                                             : std::nullopt;
    if (m_categoryError != error) {
        m_categoryError = error;
        m_category->setErrorText(error);
    }
    m_status->setCurrent(editStatusOf(m_data.value(QStringLiteral("status"))));

    const std::optional<Brand> brand = editShownBrand(m_data, m_product);
    const QString brandKey = brand ? QString(brand->id + u'\x1f' + brand->name + u'\x1f' + brand->logoUrl.value_or(QString()))
                                   : QStringLiteral("-");
    // The brand is drawn last because an unchanged brand leaves the method here. Anything that
    // must be refreshed at every render belongs above this line.
    if (m_brandShown == brandKey)
        return;
    m_brandShown = brandKey;
    const AppTheme &theme = AppTheme::current();
    m_brandClear->setVisible(brand.has_value());
    // With no brand the label shows the hint text in the normal weight, and with one it shows the
    // brand's name in weight 500.
    auto *name = m_brandBox->findChild<QLabel *>(QStringLiteral("editBasicBrandName"));
    name->setText(brand ? brand->name : t("product.edit.basic.brand_tap_hint"));
    name->setFont(brand ? theme.text(TextRole::bodyMedium).withWeight(500).font() : theme.font(TextRole::bodyMedium));
    name->setProperty("hint", !brand.has_value());
    if (m_brandLeading) {
        // deleteLater removes the old widget only when control is back in the event loop, so it is
        // hidden first and is not seen beside its replacement.
        m_brandLeading->hide();
        m_brandLeading->deleteLater();
    }
    // An empty logo address is treated like a missing one and leads to the plain icon.
    if (brand && brand->logoUrl && !brand->logoUrl->isEmpty()) {
        // The storefront icon is handed to the network image as its fallback.
        auto *fallback = plainLabel(QString());
        fallback->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), theme.iconColor(), 20, devicePixelRatioF()));
        fallback->setAlignment(Qt::AlignCenter);
        auto *logo = new AppNetworkImage(*brand->logoUrl, 32, 32, ImageFit::cover, nullptr, fallback, m_brandLeadingSlot);
        logo->setObjectName(QStringLiteral("editBasicBrandLogo"));
        m_brandLeading = logo;
    } else {
        auto *icon = plainLabel(m_brandLeadingSlot);
        icon->setObjectName(QStringLiteral("editBasicBrandIcon"));
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), theme.iconColor(), 22, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        m_brandLeading = icon;
    }
    m_brandLeading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_brandLeadingSlot->layout()->addWidget(m_brandLeading);
}

// Opens the brand picker with the brand now shown and sends the answer as two edits, the record
// and its id. It does nothing when no picker was supplied.
Job<> EditBasicInfoStep::pickBrand()
{
    if (!m_deps.pickBrand || m_brandOpen)
        co_return;
    // Set before the coroutine suspends, so a second click while the picker is open returns at the
    // check above and does not open another.
    m_brandOpen = true;
    std::optional<Brand> chosen;
    try {
        chosen = co_await m_deps.pickBrand(this, editShownBrand(m_data, m_product));
    } catch (...) {
        // A picker that throws is treated like one closed without a choice. Catching here also
        // makes sure that the open flag is reset below.
        chosen.reset();
    }
    m_brandOpen = false;
    // No choice leaves the current brand as it was; removing it is the job of the clear button.
    if (!chosen)
        co_return;
    const QString id = chosen->id;
    send(QStringLiteral("selected_brand"), QVariant::fromValue(*chosen));
    send(QStringLiteral("brand_id"), id);
}

// Awaits the scanner and puts the code in the barcode field and in the edit data. A failed,
// cancelled or blank scan changes nothing, so a barcode entered earlier is kept.
Job<> EditBasicInfoStep::scan()
{
    if (!m_deps.scanBarcode)
        co_return;
    // Takes the focus away from the step's focused child before the scanner opens.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    std::optional<QString> code;
    try {
        code = co_await m_deps.scanBarcode(this);
    } catch (...) {
        code.reset();
    }
    if (!code)
        co_return;
    const QString trimmed = code->trimmed();
    if (trimmed.isEmpty())
        co_return;
    // The field is written here because render does not touch the barcode. The cursor goes to the
    // end so that typing continues after the code.
    m_barcode->setText(trimmed);
    m_barcode->editor()->setCursorPosition(int(trimmed.size()));
    send(QStringLiteral("barcode"), trimmed);
}

} // namespace zv::edit_wizard

/*
 * Builds and paints one row of the variant list, with small helpers for icons, style properties
 * and image ids. The row's constructor makes the widgets once and sends user actions back to the
 * owning section under the row's local id, so the row changes no model itself. The section's
 * renderRow() then pushes the variant's current state into those widgets and can be run
 * repeatedly, rebuilding the thumbnail and restyling only on a change. The price and stock texts
 * are filled in by the constructor and left alone by renderRow(), so a render does not overwrite
 * what is being typed.
 */
#include "feature/product/presentation/widgets/variant_row.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

// Compares the exact stored type, so an empty QVariant or one holding a string gives false.
// renderRow() relies on this before it takes the PickedFile out of the value.
bool variantSectionIsFile(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<PickedFile>();
}

// Builds each icon once and then serves it from a static cache that lives as long as the program.
// The cache has no lock, so call this from the GUI thread only. The icon is returned by value, so
// a later insert that rearranges the hash does not affect the caller.
QIcon variantSectionIcon(const QString &name, const QColor &color, int size)
{
    static QHash<QString, QIcon> icons;
    // Everything that changes the drawing must be in the key. The colour is written with its
    // alpha, so two shades differing only in opacity stay apart; a white "refresh" at 22 gets the
    // key "refresh|#ffffffff|22".
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size);
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, SvgIcon::icon(name, color, size));
    return *it;
}

// Sets a dynamic property and makes the style look at it again. A style sheet does not re-evaluate
// its property selectors when a property changes, so without the unpolish and polish the widget
// would keep its old look.
void variantSectionSetLook(QWidget *widget, const char *property, const QString &look)
{
    // Leaving early spares a costly restyle on each render. The isValid() test covers an empty
    // look: an unset property also reads as an empty string, yet it still has to be set once.
    if (widget->property(property).toString() == look && widget->property(property).isValid())
        return;
    widget->setProperty(property, look);
    // A widget that has not been polished yet picks the property up when Qt first polishes it, so
    // nothing needs redoing before then.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

namespace {

// The line starts hidden, and renderRow() decides when it has something to show. Lines stack in
// the order of the calls, which the progress bar's insert position depends on.
QLabel *variantSectionDetailLine(const QString &name, QWidget *parent, QVBoxLayout *column)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    column->addWidget(label);
    return label;
}

} // namespace

QToolButton *variantSectionIconButton(const QString &name, const QString &icon, const QColor &color,
                                      const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(variantSectionIcon(icon, color, 20));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

// Gives the trimmed, non-blank image ids, and falls back to the single `image` value only when the
// list yields none. For example, ids " a " and "" give just "a", while a list holding only " "
// with image " b " gives "b".
QStringList variantSectionImageIds(const VariantEditModel &variant)
{
    QStringList ids;
    for (const QString &id : variant.imageIds.value_or(QStringList()))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    if (ids.isEmpty() && variant.image.isValid() && !variant.image.toString().trimmed().isEmpty())
        ids.append(variant.image.toString().trimmed());
    return ids;
}

// The owner becomes both the Qt parent and the plain `section` pointer, so it must not be null: it
// is already used here to format the price. Only the price and stock fields get their values here;
// renderRow() has to run before the rest of the row shows the variant.
VariantRow::VariantRow(VariantManagementSection *owner, const VariantEditModel &variant)
    : QFrame(owner), section(owner), localId(variant.localId)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    setObjectName(QStringLiteral("variantRow"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *upper = new QHBoxLayout;
    check = new QCheckBox(this);
    check->setObjectName(QStringLiteral("variantRowCheck"));
    upper->addWidget(check, 0, Qt::AlignTop);

    thumb = new QToolButton(this);
    thumb->setObjectName(QStringLiteral("variantRowImage"));
    thumb->setFixedSize(kVariantThumbSize, kVariantThumbSize);
    thumb->setIconSize(QSize(kVariantThumbSize - 6, kVariantThumbSize - 6));
    thumbVeil = plainLabel(thumb);
    thumbVeil->setObjectName(QStringLiteral("variantRowVeil"));
    thumbVeil->setAlignment(Qt::AlignCenter);
    thumbVeil->setGeometry(0, 0, kVariantThumbSize, kVariantThumbSize);
    // The veil covers the whole button, so it must let mouse events through or the thumbnail could
    // not be clicked.
    thumbVeil->setAttribute(Qt::WA_TransparentForMouseEvents);
    upper->addWidget(thumb, 0, Qt::AlignTop);

    details = new QWidget(this);
    detailsColumn = new QVBoxLayout(details);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->setSpacing(4);
    attributes = variantSectionDetailLine(QStringLiteral("variantRowAttributes"), details, detailsColumn);
    sku = variantSectionDetailLine(QStringLiteral("variantRowSku"), details, detailsColumn);
    barcode = variantSectionDetailLine(QStringLiteral("variantRowBarcode"), details, detailsColumn);
    // The barcode keeps one look for good, so it is set here; the looks of the attributes and SKU
    // lines depend on the variant and are set in renderRow().
    variantSectionSetLook(barcode, "look", QStringLiteral("code"));
    failed = variantSectionDetailLine(QStringLiteral("variantRowFailed"), details, detailsColumn);
    failed->setText(QStringLiteral("Image upload failed — tap image to retry"));
    upper->addWidget(details, 1);

    auto *actions = new QVBoxLayout;
    edit = variantSectionIconButton(QStringLiteral("variantRowEdit"), QStringLiteral("edit"), scheme.onSurfaceVariant,
                                    t("common.edit"), this);
    remove = variantSectionIconButton(QStringLiteral("variantRowDelete"), QStringLiteral("delete"), scheme.error,
                                      t("common.delete"), this);
    actions->addWidget(edit);
    actions->addWidget(remove);
    actions->addStretch(1);
    upper->addLayout(actions);
    column->addLayout(upper);

    auto *lower = new QHBoxLayout;
    auto *priceColumn = new QVBoxLayout;
    auto *priceLabel = plainLabel(t("product.edit.variants.field_price"), this);
    price = new QLineEdit(section->priceText(variant.price), this);
    price->setObjectName(QStringLiteral("variantRowPrice"));
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter commits the row's field; the form around it must not move on.
    price->setProperty("takesEnter", true);
    currency = new QToolButton(this);
    currency->setObjectName(QStringLiteral("variantRowCurrency"));
    currency->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *priceBox = new QWidget(this);
    auto *priceLine = new QHBoxLayout(priceBox);
    priceLine->setContentsMargins(0, 0, 0, 0);
    priceLine->addWidget(price, 1);
    priceLine->addWidget(currency);
    coins = plainLabel(this);
    coins->setObjectName(QStringLiteral("variantRowCoins"));
    priceColumn->addWidget(priceLabel);
    priceColumn->addWidget(priceBox);
    priceColumn->addWidget(coins, 0, Qt::AlignLeft);
    auto *stockColumn = new QVBoxLayout;
    auto *stockLabel = plainLabel(t("product.edit.variants.field_stock"), this);
    stock = new QLineEdit(QString::number(money::roundHalfUp(variant.stock)), this);
    stock->setObjectName(QStringLiteral("variantRowStock"));
    stock->setInputMethodHints(Qt::ImhDigitsOnly);
    stock->setProperty("takesEnter", true);
    // Lets eventFilter() see presses on the stock field, which it answers when the field is
    // locked.
    stock->installEventFilter(this);
    stockColumn->addWidget(stockLabel);
    stockColumn->addWidget(stock);
    // Letters, a sign or a number past the bound are refused under the field, never ignored.
    priceCheck = new NumberFieldCheck(price, NumberRule{0, 1e12, false, true}, priceBox);
    stockCheck = new NumberFieldCheck(stock, numberRule(NumberKind::quantity));
    // Takes up the spare height, so the stock field stays at the top of its column when the price
    // column is taller because of its coins line.
    stockColumn->addStretch(1);
    lower->addLayout(priceColumn, 1);
    lower->addLayout(stockColumn, 1);
    column->addLayout(lower);

    // The handlers capture the id by value and find the variant through the section, so they do
    // not depend on the row's position in the list. The QPointer turns null when the section is
    // destroyed, which is why each handler tests it first; passing `this` as context drops the
    // connections with the row.
    const QString id = localId;
    QPointer<VariantManagementSection> held(section);
    // Uses clicked and not toggled, because renderRow() calls setChecked(), which emits toggled.
    // Listening to that would feed each render back as a selection change.
    connect(check, &QCheckBox::clicked, this, [held, id](bool on) {
        if (held)
            held->setSelected(id, on);
    });
    // The cast drops the returned value on purpose: nothing in the row waits for the upload, and
    // its state comes back through renderRow(). The edit, delete and currency buttons drop theirs
    // in the same way.
    connect(thumb, &QToolButton::clicked, this, [held, id] {
        if (held)
            (void)held->pickAndUploadImage(id);
    });
    connect(edit, &QToolButton::clicked, this, [held, id] {
        if (held)
            (void)held->openEditVariantSheet(id);
    });
    connect(remove, &QToolButton::clicked, this, [held, id] {
        if (held)
            (void)held->confirmDelete(id);
    });
    // textEdited fires for typing but not for setText(), so text put in by code is not taken for a
    // user's edit.
    connect(price, &QLineEdit::textEdited, this, [held, id](const QString &text) {
        if (held)
            held->priceEdited(id, text);
    });
    // Fires on Enter as well as when focus leaves the field, and Enter sends it even with nothing
    // changed, so commitPrice() has to cope with being called for an unchanged price.
    connect(price, &QLineEdit::editingFinished, this, [held, id] {
        if (held)
            held->commitPrice(id);
    });
    // Stock has no separate commit step here: each edit goes straight to stockEdited().
    connect(stock, &QLineEdit::textEdited, this, [held, id](const QString &text) {
        if (held)
            held->stockEdited(id, text);
    });
    connect(currency, &QToolButton::clicked, this, [held] {
        if (held)
            (void)held->toggleInputCurrency();
    });
}

// Explains a locked stock field when it is pressed. This works because the field is made read-only
// and not disabled, as a disabled widget would not handle the press. The event is passed on
// afterwards, so the field still reacts as usual.
bool VariantRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == stock && event->type() == QEvent::MouseButtonPress && stock->isReadOnly())
        section->notify(AppMessageType::info, t("product.edit.variants.stock_managed_info"));
    return QFrame::eventFilter(watched, event);
}

// Brings a row in line with the variant and the section's selection, upload and currency state.
// The variant must be the one whose local id the row was built with, since the row's handlers keep
// using that id; otherwise it would show one variant and edit another.
void VariantManagementSection::renderRow(VariantRow *row, const VariantEditModel &variant)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool selected = m_selected.contains(variant.localId);
    variantSectionSetLook(row, "selected", selected ? QStringLiteral("true") : QStringLiteral("false"));
    row->check->setChecked(selected);
    // Selection is kept by local id, so a variant with a blank one cannot be ticked.
    row->check->setEnabled(!variant.localId.trimmed().isEmpty());

    // Thumbnail: the picked file, else the first image id (a product image's URL when it is one).
    const bool isUploading = uploading(variant.localId);
    const bool failed = uploadFailed(variant.localId);
    const double progress = uploadProgress(variant.localId);
    QString source;
    if (variantSectionIsFile(variant.imageFile)) {
        source = QStringLiteral("file:") + variant.imageFile.value<PickedFile>().path;
    } else if (const QStringList ids = variantSectionImageIds(variant); !ids.isEmpty()) {
        // Starts from the id itself and swaps in a URL when a product image matches by id or by
        // URL and has a non-blank URL; the first such image wins. If "a1" matches an image with
        // URL "p/a1.png", the source is "url:p/a1.png"; with no match it stays "url:a1".
        QString url = ids.first();
        if (m_product)
            for (const ImageEmbed &image : m_product->images)
                if ((image.imageId.value_or(QString()).trimmed() == ids.first() || image.url.trimmed() == ids.first())
                    && !image.url.trimmed().isEmpty()) {
                    url = image.url.trimmed();
                    break;
                }
        source = QStringLiteral("url:") + url;
    }
    // The prefix keeps a local path and a network address apart, and the comparison stops each
    // render from loading the same picture again.
    if (source != row->thumbSource) {
        row->thumbSource = source;
        // The network image is a child widget lying over the button, so it has to go before the
        // next source is shown or it would hide the new icon.
        delete row->thumbImage;
        row->thumbImage = nullptr;
        row->thumb->setIcon(QIcon());
        if (source.startsWith(u"file:")) {
            const QPixmap pixmap(source.mid(5));
            row->thumb->setIcon(QIcon(pixmap.scaled(row->thumb->iconSize(), Qt::KeepAspectRatioByExpanding,
                                                    Qt::SmoothTransformation)));
        } else if (source.startsWith(u"url:")) {
            auto *image = new AppNetworkImage(source.mid(4), kVariantThumbSize, kVariantThumbSize, ImageFit::cover,
                                              nullptr, nullptr, row->thumb);
            // As with the veil, clicks have to reach the button underneath.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->setGeometry(0, 0, kVariantThumbSize, kVariantThumbSize);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            image->show();
            row->thumbImage = image;
        } else {
            row->thumb->setIcon(variantSectionIcon(QStringLiteral("picture"), scheme.outline, 28));
        }
        // A newly made image lies on top of its siblings, so the veil is lifted again to keep the
        // progress text and retry icon in view.
        row->thumbVeil->raise();
    }
    // A running upload outranks an earlier failure, so a retry shows progress and not the failed
    // mark.
    const QString mark = isUploading ? QStringLiteral("uploading") : failed ? QStringLiteral("failed") : QString();
    if (isUploading) {
        // Progress is a fraction, so 0.42 reads "42%"; at 0 an ellipsis stands in until there is
        // something to count. Setting text on a QLabel also removes its pixmap, which clears a
        // retry icon left by an earlier failure.
        row->thumbVeil->setText(progress > 0 ? QStringLiteral("%1%").arg(qRound(progress * 100)) : QStringLiteral("…"));
    } else if (failed) {
        row->thumbVeil->setText(QString());
        row->thumbVeil->setPixmap(variantSectionIcon(QStringLiteral("refresh"), Qt::white, 22).pixmap(22, 22));
    } else if (!row->thumbVeil->text().isEmpty() || !row->thumbVeil->pixmap().isNull()) {
        row->thumbVeil->setPixmap(QPixmap());
        row->thumbVeil->setText(QString());
    }
    variantSectionSetLook(row->thumbVeil, "mark", mark);

    // Details: attributes, SKU, barcode, upload state.
    if (!variant.attributes || variant.attributes->isEmpty()) {
        row->attributes->setText(QStringLiteral("No attributes"));
        variantSectionSetLook(row->attributes, "look", QStringLiteral("plain"));
    } else {
        QStringList chips;
        for (const auto &[name, value] : variant.attributes->entries())
            chips.append(name + QStringLiteral(": ") + value.toString());
        // Two attributes come out as "Size: M   Color: Red", in the order that entries() gives
        // them.
        row->attributes->setText(chips.join(QStringLiteral("   ")));
        variantSectionSetLook(row->attributes, "look", QStringLiteral("strong"));
    }
    row->attributes->show();
    const QString sku = variant.sku.value_or(QString());
    // A variant counts as stored once it has a non-empty id. This decides both the SKU hint and
    // the stock lock below.
    const bool stored = !variant.id.value_or(QString()).isEmpty();
    if (!sku.isEmpty()) {
        row->sku->setText(sku + QStringLiteral("  AUTO"));
        variantSectionSetLook(row->sku, "look", QStringLiteral("code"));
    } else if (!stored) {
        row->sku->setText(QStringLiteral("SKU auto-generated on save"));
        variantSectionSetLook(row->sku, "look", QStringLiteral("plain"));
    }
    // There are three cases: a SKU is shown with its suffix, an unstored variant without one shows
    // the hint, and a stored variant without one hides the line, so any text left from an earlier
    // render does not matter.
    row->sku->setVisible(!sku.isEmpty() || !stored);
    const QString barcode = variant.barcode.value_or(QString());
    row->barcode->setText(barcode);
    row->barcode->setVisible(!barcode.isEmpty());
    // The bar is made at the first upload, so rows that never upload do not carry one. Afterwards
    // it is kept, and only hidden between uploads.
    if (isUploading && !row->progress) {
        row->progress = new QProgressBar(row->details);
        row->progress->setObjectName(QStringLiteral("variantRowProgress"));
        row->progress->setRange(0, 1000);
        row->progress->setTextVisible(false);
        row->progress->setFixedHeight(4);
        // Position 3 comes after attributes, SKU and barcode, which puts the bar just above the
        // failure line. Adding or removing a detail line before it means changing this number.
        row->detailsColumn->insertWidget(3, row->progress);
    }
    if (row->progress) {
        // The range of 1000 moves the bar in steps of a tenth of a percent: a progress of 0.5 sets
        // it to 500.
        row->progress->setValue(int(progress * 1000));
        row->progress->setVisible(isUploading);
    }
    row->failed->setVisible(!isUploading && failed);

    row->edit->setEnabled(!isUploading && !m_bulkBusy);
    // Stock can be typed freely for a variant that is not stored yet, when the API is off, or
    // while m_openingStock is set. Otherwise the field is read-only, which keeps it able to
    // receive the press that eventFilter() answers.
    const bool locked = apiEnabled() && stored && !m_openingStock;
    row->stock->setReadOnly(locked);
    // Switching waits until the settings are loaded and no currency save is running. Usable riel
    // settings are needed only for going into riel; when the input is already in riel the button
    // stays enabled, so the user can get back out.
    const bool canSwitch = m_currencyLoaded && !m_savingCurrency
                           && (variantInputIsRiel(m_settings) || variantRielUsable(m_settings));
    row->currency->setEnabled(canSwitch);
    row->currency->setText(variantCurrencySign(m_settings));
    row->currency->setIcon(variantSectionIcon(QStringLiteral("refresh"), canSwitch ? scheme.primary : scheme.outline, 14));
    // The condition groups as (product and config) ? pointer : null. The raw pointer is only
    // borrowed for the count below, and the product keeps ownership.
    const ProductCoinConfig *config = m_product && m_product->coinConfig ? m_product->coinConfig.get() : nullptr;
    const qint64 coins = variantCoinCount(variant, config);
    // A count of zero or less hides the line, so the text set next is seen only when there are
    // coins to show.
    row->coins->setVisible(coins > 0);
    row->coins->setText(QStringLiteral("🪙 ") + QString::number(coins));
}

} // namespace zv

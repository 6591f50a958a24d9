/*
 * Edits one wheel item on a copy and hands it back only when it is saved. show() places the form
 * in a dialog or a bottom sheet, waits until that closes and returns the item, or none after a
 * cancel. Controls write straight into m_it, and where other parts depend on the change, refresh()
 * derives visibility, labels, swatches and the coupon preview from it. save() runs the checks and
 * emits done(true), which first copies the result and then closes the surface. Category picking
 * and image upload are coroutines that write into m_it when they finish.
 */
#include "feature/spin/presentation/widgets/spin_item_editor_sheet.h"

#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/json_read.h"
#include "feature/category/presentation/widgets/category_multi_selection_sheet.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/widgets/spin_item_editor_fields.h"
#include "feature/spin/presentation/widgets/spin_responsive_layout.h"
#include "feature/spin/presentation/widgets/spin_shared.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

const QString kSpinSheetTag = QStringLiteral("[SpinItemEditor]");

// A round colour swatch; the chosen one wears a thicker ring in the primary colour.
class SpinSwatchButton final : public QAbstractButton {
public:
    SpinSwatchButton(const QString &colour, QWidget *parent) : QAbstractButton(parent), m_colour(spinHex(colour))
    {
        // Checkable but in no exclusive group, so that no swatch at all can be marked when the
        // item's colour is not a preset. A click toggles the button by itself, and markSwatches()
        // then sets the right state.
        setCheckable(true);
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        setToolTip(colour);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on the outline, so the 3 px ring reaches 1.5 px beyond the ellipse. The
        // inset leaves a 28 px circle in the 34 px button, and with the ring it spans 31 px
        // without being cut off.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        painter.setBrush(m_colour);
        painter.setPen(isChecked() ? QPen(spinPrimary(), 3) : QPen(QColor(0, 0, 0, 40), 1));
        painter.drawEllipse(box);
    }

private:
    QColor m_colour;
};

// The dialog surface of the sheet: the form in a scroll area, at most the given size.
class SpinItemDialog final : public QDialog {
public:
    SpinItemDialog(QWidget *anchor, SpinItemEditorSheet *form, int maxWidth, int maxHeight)
        : QDialog(anchor ? anchor->window() : nullptr)
    {
        setObjectName(QStringLiteral("spinItemDialog"));
        // The dialog is deleted after closing and takes the form with it, since the scroll area
        // owns the form. The result therefore has to be copied out before that.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(true);
        setWindowTitle(form->windowTitle());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("spinItemScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(form);
        column->addWidget(scroll);
        // The limit is also the starting size: the dialog opens as large as it may get and can
        // only be made smaller.
        setMaximumSize(maxWidth, maxHeight);
        resize(maxWidth, maxHeight);
        // Saving and cancelling both end here. show() connected its own handler to the same signal
        // earlier, so the item is already copied when the dialog closes.
        connect(form, &SpinItemEditorSheet::done, this, [this](bool saved) { saved ? accept() : reject(); });
    }
};

// The bottom-sheet surface: the full height of the window at most, 20 px corners.
class SpinItemBottomSheet final : public BottomSheet {
public:
    SpinItemBottomSheet(QWidget *anchor, SpinItemEditorSheet *form) : BottomSheet(anchor, true, QWIDGETSIZE_MAX)
    {
        setObjectName(QStringLiteral("spinItemBottomSheet"));
        // The body frame belongs to the base class and is found by its object name; without a
        // match the sheet keeps its usual look. The selector names the frame, so the radius and
        // background do not spread to the widgets inside it.
        if (auto *body = findChild<QFrame *>(QStringLiteral("sheetBody")))
            body->setStyleSheet(QStringLiteral("QFrame#sheetBody { background: %1; border-top-left-radius: 20px;"
                                               " border-top-right-radius: 20px; }")
                                    .arg(AppTheme::current().scheme().surface.name()));
        setHeights(SheetHeights{0.9, 0.4, 1.0});
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("spinItemScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(form);
        column()->addWidget(scroll, 1);
        connect(form, &SpinItemEditorSheet::done, this, [this](bool saved) { saved ? finish() : reject(); });
    }
};

} // namespace


// Completes once the surface has closed. The layout is measured a single time here, so a form that
// is already open keeps its phone or wide arrangement when the window is resized.
Job<std::optional<SpinItemData>> SpinItemEditorSheet::show(QWidget *context, bool isNew, const SpinItemData &item,
                                                           SpinItemEditorServices services)
{
    const SpinResponsive layout = SpinResponsive::of(context);
    // Works on a clone, so a cancelled edit leaves the caller's item as it was. The item arrives
    // by reference and is therefore read before the first wait.
    auto *form = new SpinItemEditorSheet(isNew, item.clone(), layout.useDialogSurface(), layout.isPhone(), std::move(services));
    // Shared between this coroutine and the handler below, because the form can be gone by the
    // time the wait ends. It stays empty unless done(true) arrives.
    auto result = std::make_shared<std::optional<SpinItemData>>();
    // Connected before the surface is created, because slots run in the order of their connection.
    // The item has to be copied before the surface reacts to the same signal by closing.
    connect(form, &SpinItemEditorSheet::done, form, [form, result](bool saved) {
        if (saved)
            *result = form->item();
    });
    QDialog *surface = nullptr;
    if (layout.useDialogSurface()) {
        const QWidget *window = context ? context->window() : nullptr;
        // Without a window a height of 768 is assumed, which gives a dialog of int(768 * 0.9) =
        // 691 px.
        const int windowHeight = window ? window->height() : 768;
        surface = new SpinItemDialog(const_cast<QWidget *>(context), form, layout.isDesktop() ? 640 : 600,
                                     int(windowHeight * 0.9));
    } else {
        surface = new SpinItemBottomSheet(context, form);
    }
    // From here on neither the form nor the surface may be used; only the shared result is read.
    co_await openDialog(surface);
    co_return *result;
}

// The item is completed first, then the widgets are built from it, and refresh() comes last.
// Handlers are connected after their control has its starting value, so building the form does not
// change the item.
SpinItemEditorSheet::SpinItemEditorSheet(bool isNew, SpinItemData item, bool dialogSurface, bool phone,
                                         SpinItemEditorServices services, QWidget *parent)
    : QWidget(parent), m_it(std::move(item)), m_isNew(isNew), m_dialog(dialogSurface), m_phone(phone),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("spinItemEditor"));
    // A coupon type may arrive without its configuration. refresh() shows the coupon section only
    // when there is one, so it has to exist before the form is built.
    if (rewardNeedsCoupon(m_it.type))
        spinEnsureCouponConfig(m_it);
    const QString title = t(isNew ? "spin_admin.add_item" : "spin_admin.edit_item");
    setWindowTitle(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto *heading = spinText(title, 18, true, this);
    heading->setObjectName(QStringLiteral("spinItemTitle"));
    column->addWidget(heading);

    auto *labelEn = spinSheetField(QStringLiteral("spinItemLabelEn"), t("spin_admin.label_en"), m_it.labelEn, this);
    auto *labelKm = spinSheetField(QStringLiteral("spinItemLabelKm"), t("spin_admin.label_km"), m_it.labelKm, this);
    // The English label is also the coupon's name in the preview, hence the refresh(). The Khmer
    // label below appears nowhere else in the form and is only stored.
    connect(labelEn, &CustomTextField::textChanged, this, [this](const QString &text) {
        m_it.labelEn = text;
        refresh();
    });
    connect(labelKm, &CustomTextField::textChanged, this, [this](const QString &text) { m_it.labelKm = text; });
    auto *labels = new SpinResponsiveRow({labelEn, labelKm}, 12, this);
    labels->setPhone(m_phone);
    column->addWidget(labels);

    auto *typeBox = new QWidget(this);
    auto *typeColumn = new QVBoxLayout(typeBox);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    typeColumn->setSpacing(6);
    auto *typeLabel = spinText(t("spin_admin.type"), 13, false, typeBox, spinPrimary());
    typeColumn->addWidget(typeLabel);
    m_type = new QComboBox(typeBox);
    m_type->setObjectName(QStringLiteral("spinItemType"));
    m_type->setMinimumHeight(44);
    for (const QString &type : spinRewardTypes())
        m_type->addItem(spinTypeName(type), type);
    // indexOf() gives -1 for a type that is not in the list, and max() turns that into 0, so the
    // box shows its first entry instead of nothing.
    m_type->setCurrentIndex(std::max<int>(0, int(spinRewardTypes().indexOf(m_it.type))));
    typeColumn->addWidget(m_type);
    m_value = spinSheetField(QStringLiteral("spinItemValue"), t("spin_admin.value"), spinNumberText(m_it.value), this);
    m_value->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    connect(m_value, &CustomTextField::textChanged, this, [this](const QString &text) {
        m_it.value = spinParseReal(text).value_or(0);
    });
    auto *typeRow = new QWidget(this);
    // The two layouts are different types, and the conditional needs a common one, so the first is
    // cast to their base QBoxLayout. On a phone the value goes below the type, otherwise beside it
    // at a fixed width.
    auto *typeRowLayout = m_phone ? static_cast<QBoxLayout *>(new QVBoxLayout(typeRow)) : new QHBoxLayout(typeRow);
    typeRowLayout->setContentsMargins(0, 0, 0, 0);
    typeRowLayout->setSpacing(12);
    typeRowLayout->addWidget(typeBox, 1, Qt::AlignTop);
    if (!m_phone)
        m_value->setFixedWidth(120);
    typeRowLayout->addWidget(m_value, 0, Qt::AlignTop);
    column->addWidget(typeRow);
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex(), so
    // filling the box does not count as a change of type.
    connect(m_type, &QComboBox::activated, this, [this](int index) { onTypeChanged(m_type->itemData(index).toString()); });

    m_couponSection = new QFrame(this);
    m_couponSection->setObjectName(QStringLiteral("spinCouponSection"));
    buildCouponSection(m_couponSection);
    column->addWidget(m_couponSection);

    // Not kept in a member: save() finds this field by its object name. If the name changes in one
    // place only, the weight check is skipped without any error.
    auto *weight = spinSheetField(QStringLiteral("spinItemWeight"), t("spin_admin.weight"), QString::number(m_it.weight), this);
    weight->setKeyboardType(Qt::ImhDigitsOnly);
    // A share of the wheel: whole, 0 to 10,000; a larger weight is refused, not saved.
    weight->setValidator([](const QString &text) -> std::optional<QString> {
        const NumberReading reading = readNumber(text, NumberRule{0, 10'000, true, true});
        return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
    });
    connect(weight, &CustomTextField::textChanged, this, [this](const QString &text) {
        // Text that gives no whole number is stored as 0. The range is left to the validator
        // above, which save() runs before it lets the item through.
        m_it.weight = spinParseWhole(text).value_or(0);
    });
    column->addWidget(weight);
    column->addWidget(spinSheetHint(t("spin_admin.weight_hint"), this));

    column->addWidget(spinSheetCaption(t("spin_admin.color"), this));
    auto *swatches = new QWidget(this);
    auto *swatchFlow = new FlowLayout(swatches, 6, 6);
    swatchFlow->setContentsMargins(0, 0, 0, 0);
    // Swatch i stands for preset i, and markSwatches() depends on that order. The colour is
    // captured by value because the local ends with each turn of the loop.
    for (qsizetype i = 0; i < spinPresetColors().size(); ++i) {
        const QString colour = spinPresetColors().at(i);
        auto *swatch = new SpinSwatchButton(colour, swatches);
        swatch->setObjectName(QStringLiteral("spinSwatch%1").arg(i));
        swatchFlow->addWidget(swatch);
        m_swatches.append(swatch);
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] {
            m_it.color = colour;
            refresh();
        });
    }
    column->addWidget(swatches);

    column->addWidget(spinSheetCaption(t("spin_admin.image"), this));
    buildImageField(this, column);

    // Builds one row with a title, a hint and a check box, and returns the box. The starting state
    // is set before the caller connects to toggled, so it does not write back.
    const auto addSwitch = [this, column](const QString &name, const char *title, const char *hint, bool on) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(spinText(t(title), 14, true, row));
        texts->addWidget(spinSheetHint(t(hint), row));
        layout->addLayout(texts, 1);
        auto *box = new QCheckBox(row);
        box->setObjectName(name);
        box->setChecked(on);
        layout->addWidget(box);
        column->addWidget(row);
        return box;
    };
    m_jackpot = addSwitch(QStringLiteral("spinItemJackpot"), "spin_admin.jackpot", "spin_admin.jackpot_hint", m_it.isJackpot);
    connect(m_jackpot, &QCheckBox::toggled, this, [this](bool on) { m_it.isJackpot = on; });
    m_enabled = addSwitch(QStringLiteral("spinItemEnabled"), "spin_admin.item_enabled", "spin_admin.item_enabled_hint", m_it.isEnabled);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_it.isEnabled = on; });

    auto *cancel = new QPushButton(t("common.cancel"), this);
    cancel->setObjectName(QStringLiteral("spinItemCancel"));
    cancel->setMinimumHeight(44);
    cancel->setAutoDefault(false);
    auto *saveButton = new QPushButton(t("common.save"), this);
    saveButton->setObjectName(QStringLiteral("spinItemSave"));
    saveButton->setProperty("variant", QStringLiteral("filled"));
    saveButton->setMinimumHeight(44);
    // Enter in the dialog presses Save. The form's other buttons have auto-default switched off so
    // that they do not take that role.
    saveButton->setDefault(true);
    auto *buttons = new SpinResponsiveRow({cancel, saveButton}, 12, this);
    buttons->setPhone(m_phone);
    column->addWidget(buttons);
    column->addStretch();
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT done(false); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    // Has to come last, since it touches the value field, the coupon section and the swatches,
    // which all exist only now.
    refresh();
}

SpinItemEditorSheet::~SpinItemEditorSheet() = default;


// Adds the image tile with its hint and two buttons. It is called in the middle of the
// constructor, so the renderImage() at its end may use only widgets created here.
void SpinItemEditorSheet::buildImageField(QWidget *parent, QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The order of the pages matters, because renderImage() selects them by number: 0 is the
    // add-photo icon and 1 the spinner. A picture is added behind them and removed again when it
    // changes.
    m_imageTile = new QStackedWidget(parent);
    m_imageTile->setObjectName(QStringLiteral("spinImageTile"));
    m_imageTile->setFixedSize(72, 72);
    m_imageTile->setCursor(Qt::PointingHandCursor);
    m_imageTile->setStyleSheet(QStringLiteral("QStackedWidget#spinImageTile { border: 1px solid %1; border-radius: 12px; }")
                                   .arg(AppTheme::current().scheme().outlineVariant.name()));
    auto *addPhoto = plainLabel(m_imageTile);
    addPhoto->setObjectName(QStringLiteral("spinImageAddPhoto"));
    addPhoto->setAlignment(Qt::AlignCenter);
    addPhoto->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), spinMutedText(), 28, parent->devicePixelRatioF()));
    m_imageTile->addWidget(addPhoto);
    auto *busy = new QWidget(m_imageTile);
    busy->setObjectName(QStringLiteral("spinImageBusy"));
    auto *busyLayout = new QVBoxLayout(busy);
    auto *ring = new ArcSpinner(22, 3, 270, 900, busy);
    ring->setColor(spinPrimary());
    ring->setFixedSize(26, 26);
    busyLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_imageTile->addWidget(busy);
    // A stacked widget has no clicked signal, so eventFilter() watches the tile for the mouse
    // release.
    m_imageTile->installEventFilter(this);
    row->addWidget(m_imageTile, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    side->addWidget(spinSheetHint(t("spin_admin.image_hint"), parent));
    auto *buttons = new QHBoxLayout;
    m_uploadButton = new QPushButton(parent);
    m_uploadButton->setObjectName(QStringLiteral("spinImageUpload"));
    m_uploadButton->setIcon(SvgIcon::icon(QStringLiteral("upload"), spinPrimary(), 18));
    m_uploadButton->setAutoDefault(false);
    m_removeButton = new QPushButton(t("common.delete"), parent);
    m_removeButton->setObjectName(QStringLiteral("spinImageRemove"));
    m_removeButton->setIcon(SvgIcon::icon(QStringLiteral("delete"), AppTheme::current().scheme().error, 18));
    m_removeButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::current().scheme().error.name()));
    m_removeButton->setAutoDefault(false);
    buttons->addWidget(m_uploadButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    side->addLayout(buttons);
    row->addLayout(side, 1);
    column->addLayout(row);
    connect(m_uploadButton, &QPushButton::clicked, this, [this] { pickAndUpload(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        // The stored image and its address are cleared together. If only the address went, the
        // tile would look empty while the item still carried its image.
        m_it.image.reset();
        m_it.imageUrl.reset();
        renderImage();
    });
    renderImage();
}

bool SpinItemEditorSheet::eventFilter(QObject *watched, QEvent *event)
{
    // A release on the tile does the same as the upload button, except during an upload. The event
    // is not consumed, so the tile still handles it as usual.
    if (watched == m_imageTile && event->type() == QEvent::MouseButtonRelease && !m_uploading)
        pickAndUpload();
    return QWidget::eventFilter(watched, event);
}

// Moves the item to another reward type and rewrites the one number field that the change affects.
// refresh() does not touch the text of these fields, so that has to happen here.
void SpinItemEditorSheet::onTypeChanged(const QString &type)
{
    // Read before spinChangeType() replaces the type; afterwards there would be no telling that
    // the item is leaving a coupon type.
    const bool hadCoupon = rewardNeedsCoupon(m_it.type);
    spinChangeType(m_it, type);
    if (rewardNeedsCoupon(m_it.type) && m_it.couponConfig)
        m_discountValue->setText(spinNumberText(m_it.couponConfig->discountValue));
    // Only a move from a coupon type to a plain one rewrites the value. Between two plain types
    // the typed text stays as it is.
    if (hadCoupon && !rewardNeedsCoupon(m_it.type))
        m_value->setText(spinNumberText(m_it.value));
    refresh();
}

// Switches the coupon between a percentage and a fixed amount. The new type is stored before the
// value is synchronised, since the same number means something else under each type.
void SpinItemEditorSheet::setDiscountType(const QString &type)
{
    if (!m_it.couponConfig)
        return;
    m_it.couponConfig->discountType = type;
    spinSyncValueFromCoupon(m_it);
    // The text is made anew from the stored number, so input that could not be read gives way to
    // the number really in use.
    m_discountValue->setText(spinNumberText(m_it.couponConfig->discountValue));
    refresh();
}

// Derives everything that depends on other fields from m_it, and changes neither m_it nor the text
// of an input field. That is why handlers can call it at each keystroke without disturbing the
// typing.
void SpinItemEditorSheet::refresh()
{
    const bool needsCoupon = rewardNeedsCoupon(m_it.type);
    m_value->setVisible(!needsCoupon);
    // Both conditions are needed: a configuration may still be present when the chosen type has no
    // use for it.
    m_couponSection->setVisible(needsCoupon && m_it.couponConfig.has_value());
    if (m_it.couponConfig) {
        const SpinCouponConfig &config = *m_it.couponConfig;
        // The note and the discount choice follow the item's type, while the fields below follow
        // the coupon's own discount type.
        const bool freeShipping = m_it.type == QLatin1String("free_shipping");
        m_freeShippingNote->setVisible(freeShipping);
        m_discountChoice->setVisible(!freeShipping);
        // In an exclusive group the checked button cannot be unchecked directly. Going from fixed
        // to percent, setChecked(false) on the fixed segment has no effect; checking the percent
        // segment on the next line is what clears it.
        m_fixed->setChecked(config.isFixed());
        m_percent->setChecked(!config.isFixed());
        m_discountValue->setVisible(!config.isFreeShipping());
        m_discountValue->setLabel(t(config.isPercent() ? "spin_admin.discount_value_pct" : "spin_admin.discount_value_amt"));
        spinDec(m_discountValue);
        m_discountPrefix->setVisible(config.isFixed());
        m_discountSuffix->setVisible(config.isPercent());
        // Free shipping hides the discount value, which leaves the minimum order alone in the row,
        // so the row takes its phone layout even on a wide window.
        m_amountRow->setPhone(m_phone || config.isFreeShipping());
        m_maxDiscountBox->setVisible(config.isPercent());
        // The chips are in no group, so a typed number that matches no preset leaves them all
        // unchecked.
        for (qsizetype i = 0; i < m_expiryChips.size(); ++i)
            m_expiryChips[i]->setChecked(spinPresetExpiries().at(i) == config.expiryDays);
        m_categoriesButton->setText(t(config.categoryIds.isEmpty() ? "spin_admin.all_categories" : "spin_admin.edit_categories"));
        renderCategories();
        // The preview reads nothing from the item itself: all it draws is gathered here, and
        // setLook() repaints only when some part differs.
        SpinCouponPreview::Look look;
        look.colour = spinHex(m_it.color);
        look.amount = spinPreviewAmount(config);
        look.caption = t(config.isFreeShipping() ? "spin_admin.preview_free_shipping" : "spin_admin.preview_off");
        look.freeShipping = config.isFreeShipping();
        look.name = m_it.labelEn.isEmpty() ? t("spin_admin.preview_coupon_name") : m_it.labelEn;
        look.minimum = spinPreviewMinimum(config);
        look.expires = tPlural(QStringLiteral("spin_admin.preview_expires"), config.expiryDays, {{QStringLiteral("n"), QString::number(config.expiryDays)}});
        m_preview->setLook(look);
    }
    markSwatches();
}

// Rebuilds the category chips, but only when the names have changed. refresh() runs at each
// keystroke in several fields, and new chips every time would be wasted work.
void SpinItemEditorSheet::renderCategories()
{
    const QStringList names = m_it.couponConfig ? m_it.couponConfig->categoryNames : QStringList();
    QStringList shown;
    // The chips on screen serve as the record of what was last shown, each carrying its full name
    // in a property. Comparing them in order also notices a changed sequence.
    for (QPushButton *chip : m_categoryChips->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        shown.append(chip->property("categoryName").toString());
    if (shown == names)
        return;
    QLayout *flow = m_categoryChips->layout();
    // A chip's own click may be what removed its category.
    clearLayout(flow);
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto *chip = new QPushButton(names.at(i), m_categoryChips);
        chip->setObjectName(QStringLiteral("spinCategoryChip"));
        chip->setProperty("categoryName", names.at(i));
        chip->setIcon(SvgIcon::icon(QStringLiteral("close"), spinMutedText(), 14));
        // Right-to-left puts the close icon behind the name instead of in front of it.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setAutoDefault(false);
        chip->setStyleSheet(spinSheetChipStyle());
        flow->addWidget(chip);
        // The index stays right because a removal changes the names and so replaces all chips.
        // With A, B and C, removing B leaves A and C, and the new chip for C holds index 1 instead
        // of 2.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (!m_it.couponConfig)
                return;
            SpinCouponConfig &config = *m_it.couponConfig;
            // The ids and names belong together by position. Each list has its own bounds check
            // because the two may differ in length.
            if (i < config.categoryIds.size())
                config.categoryIds.removeAt(i);
            if (i < config.categoryNames.size())
                config.categoryNames.removeAt(i);
            refresh();
        });
    }
    m_categoryChips->setVisible(!names.isEmpty());
}

// Brings the tile and its buttons in line with the item's image and the upload flag. It has to be
// called after each change to either of them.
void SpinItemEditorSheet::renderImage()
{
    if (m_imageShown) {
        // removeWidget() only takes the picture out of the stack and does not delete it.
        // deleteLater() puts that off until control is back in the event loop, and clearing the
        // pointer prevents a second removal.
        m_imageTile->removeWidget(m_imageShown);
        m_imageShown->deleteLater();
        m_imageShown = nullptr;
    }
    // An empty address counts as no image, the same as a missing one.
    const bool hasImage = m_it.imageUrl && !m_it.imageUrl->isEmpty();
    // Comes before the picture, so that replacing an existing image shows the spinner and not the
    // old one.
    if (m_uploading) {
        m_imageTile->setCurrentIndex(1);
    } else if (hasImage) {
        // 70 px is the 72 px tile less its 1 px border on both sides. The picture ignores the
        // mouse, so a click on it reaches the tile that the event filter watches.
        auto *picture = new AppNetworkImage(*m_it.imageUrl, 70, 70, ImageFit::cover, nullptr, nullptr, m_imageTile);
        picture->setObjectName(QStringLiteral("spinImagePicture"));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_imageShown = picture;
        m_imageTile->addWidget(picture);
        m_imageTile->setCurrentWidget(picture);
    } else {
        m_imageTile->setCurrentIndex(0);
    }
    m_uploadButton->setText(t(hasImage ? "spin_admin.change_image" : "spin_admin.upload_image"));
    m_removeButton->setVisible(hasImage);
    m_uploadButton->setEnabled(!m_uploading);
    m_removeButton->setEnabled(!m_uploading);
}

void SpinItemEditorSheet::markSwatches()
{
    // Colours are compared as text without regard to case, so "#ffaa00" and "#FFAA00" are the
    // same. This also restores the mark when a click on the chosen swatch has just toggled it off.
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setChecked(spinPresetColors().at(i).compare(m_it.color, Qt::CaseInsensitive) == 0);
}

void SpinItemEditorSheet::pickCategories()
{
    if (!m_it.couponConfig)
        return;
    auto pick = m_services.pickCategories;
    // The category sheet is the default; a picker given in the services takes its place.
    if (!pick)
        pick = [](QWidget *context, QList<CategoryModel> initial) -> QCoro::Task<std::optional<QList<CategoryModel>>> {
            co_return co_await CategoryMultiSelectionSheet::show(context, std::move(initial));
        };
    // The current selection is rebuilt from the coupon's ids and names, so that the picker opens
    // with it.
    const QList<CategoryModel> initial = spinCategorySelection(m_it.couponConfig->categoryIds, m_it.couponConfig->categoryNames);
    // The lambda captures nothing and gets all it needs as parameters. These are copied into the
    // coroutine and last through the wait, whereas captures would end with the lambda object when
    // this function returns.
    auto run = [](QPointer<SpinItemEditorSheet> sheet, decltype(pick) picker, QList<CategoryModel> start) -> Job<> {
        const std::optional<QList<CategoryModel>> chosen = co_await picker(sheet.data(), start);
        if (!chosen || !sheet->m_it.couponConfig)
            co_return;
        SpinCouponConfig &config = *sheet->m_it.couponConfig;
        // Both lists are refilled in one pass so that position i stays the same category in each,
        // which removing a chip relies on. An empty choice leaves both empty, and the button then
        // reads "all categories".
        config.categoryIds.clear();
        config.categoryNames.clear();
        for (const CategoryModel &category : *chosen) {
            config.categoryIds.append(category.id);
            config.categoryNames.append(category.name);
        }
        sheet->refresh();
    };
    (void)run(this, pick, initial);
}

void SpinItemEditorSheet::pickAndUpload()
{
    if (m_uploading)
        return;
    std::shared_ptr<ImagePicker> picker = m_services.picker;
    if (!picker)
        picker = std::make_shared<FileDialogImagePicker>();
    // The picker is kept in the form's services, because its answer may come after this function
    // has returned. The next pick uses the same one.
    m_services.picker = picker;
    QPointer<SpinItemEditorSheet> self(this);
    picker->pickImage(this, PickSource::gallery, 85, [self](std::optional<QString> path) {
        // The state is checked again because time may have passed: the choice can be cancelled,
        // the form closed, or another upload already running.
        if (!path || !self || self->m_uploading)
            return;
        (void)self->upload(*path);
    });
}

Job<> SpinItemEditorSheet::upload(QString path)
{
    // Set before the first wait, so that a second pick during the transfer is turned away. The
    // tile then shows the spinner and both buttons are disabled.
    m_uploading = true;
    renderImage();
    std::shared_ptr<SpinAdminRepository> repository = m_services.repository;
    if (!repository)
        repository = sl().get<SpinAdminRepository>();
    try {
        const SpinUploadedImage uploaded = co_await repository->uploadItemImage(path);
        // Either part of the answer may be empty, and the other then stands in for it. With an
        // empty key and a URL, both fields get the URL; with only a key, both get the key.
        m_it.image = uploaded.key.isEmpty() ? uploaded.url : uploaded.key;
        m_it.imageUrl = uploaded.url.isEmpty() ? uploaded.key : uploaded.url;
        // The flag has to be cleared before renderImage(), or the tile would stay on the spinner.
        m_uploading = false;
        renderImage();
    } catch (const std::exception &e) {
        qInfo().noquote() << kSpinSheetTag << "upload failed:" << QString::fromUtf8(e.what());
        // A failure leaves the item's image fields untouched, so the tile goes back to the earlier
        // picture or to the add-photo icon before the message appears.
        m_uploading = false;
        renderImage();
        AppMessage::error(this, errorMessage(e));
    }
}

void SpinItemEditorSheet::save()
{
    // The editor checks again before sending; refusing here keeps what was typed.
    if (auto *weight = findChild<CustomTextField *>(QStringLiteral("spinItemWeight")); weight && !weight->validate())
        return;
    // Numbers are checked only while the coupon section is shown, so what is left in a hidden
    // section does not block a plain reward.
    if (m_couponSection->isVisibleTo(this) && !couponNumbersRead())
        return;
    // Comes after the field checks, which can mark the exact field. This one looks at the item as
    // a whole and gives a translation key, shown here as a message while the form stays open.
    if (const std::optional<QString> broken = validateSpinItem(m_it)) {
        AppMessage::error(this, t(*broken));
        return;
    }
    Q_EMIT done(true);
}

SpinCouponPreview::SpinCouponPreview(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(96);
    // The width follows the form, while the fixed policy holds the height at the 96 px of
    // sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SpinCouponPreview::setLook(const Look &look)
{
    // refresh() passes a look on nearly every edit, and an equal one needs no repaint.
    if (look == m_look)
        return;
    m_look = look;
    update();
}

QSize SpinCouponPreview::sizeHint() const
{
    return QSize(320, 96);
}

// Draws a ticket from the current look alone: a coloured stub with the amount on the left, and the
// badge, name, minimum order and expiry on the right.
void SpinCouponPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The stub takes 34% of the width but at most 110 px. A 320 px preview has a 318 px box and a
    // stub of about 108 px; at 400 px the limit of 110 applies.
    const qreal stubWidth = std::min<qreal>(110, box.width() * 0.34);
    const qreal notch = 8;
    QPainterPath ticket;
    ticket.addRoundedRect(box, 12, 12);
    QPainterPath bites;
    // The circles are centred on the top and bottom edges, so subtracting them cuts half-round
    // notches where the stub ends.
    bites.addEllipse(QPointF(box.left() + stubWidth, box.top()), notch, notch);
    bites.addEllipse(QPointF(box.left() + stubWidth, box.bottom()), notch, notch);
    ticket = ticket.subtracted(bites);
    const ColorScheme &scheme = AppTheme::current().scheme();
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surface);
    painter.drawPath(ticket);

    painter.save();
    // Clipping to the ticket keeps the stub's colour out of the rounded corners and notches.
    // restore() removes the clip again before the remaining parts are drawn.
    painter.setClipPath(ticket);
    painter.fillRect(QRectF(box.left(), box.top(), stubWidth, box.height()), m_look.colour);
    painter.restore();
    painter.setPen(QPen(scheme.outlineVariant, 1, Qt::DashLine));
    // Starts and ends one notch radius inside the edges, so the dashes run from notch to notch.
    painter.drawLine(QPointF(box.left() + stubWidth, box.top() + notch), QPointF(box.left() + stubWidth, box.bottom() - notch));

    // The stub has the item's own colour, so its text turns white on a dark one and nearly black
    // on a light one.
    const QColor stubText = spinIsDark(m_look.colour) ? QColor(Qt::white) : QColor(0, 0, 0, 222);
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(m_look.freeShipping ? 15 : 24);
    painter.setFont(big);
    painter.setPen(stubText);
    const QRectF stub(box.left() + 6, box.top() + 8, stubWidth - 12, box.height() - 16);
    // The amount takes the upper 62% and sits at its bottom, with the caption right below. At 96
    // px height the stub's text area is 78 px: about 48 for the amount, 2 for the gap and 28 for
    // the caption.
    const QRectF amountBox(stub.left(), stub.top(), stub.width(), stub.height() * 0.62);
    painter.drawText(amountBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, m_look.amount);
    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    painter.drawText(QRectF(stub.left(), amountBox.bottom() + 2, stub.width(), stub.height() - amountBox.height() - 2),
                     Qt::AlignHCenter | Qt::AlignTop, m_look.caption);

    const qreal left = box.left() + stubWidth + 14;
    const qreal width = box.right() - left - 10;
    // The rows follow one another by fixed steps. With the box starting at 1 they begin at 11, 31,
    // 53 and 71, and the last ends at 87, inside the box's lower edge at 95. A further row would
    // need more height.
    qreal y = box.top() + 10;
    QFont badgeFont = font();
    badgeFont.setPixelSize(10);
    badgeFont.setBold(true);
    painter.setFont(badgeFont);
    const QString badge = t("spin_admin.preview_badge");
    // Measured with the badge font, which therefore has to be set first. The extra 12 px leave 6
    // on each side of the text.
    const qreal badgeWidth = painter.fontMetrics().horizontalAdvance(badge) + 12;
    QColor tint = m_look.colour;
    tint.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(left, y, badgeWidth, 16), 8, 8);
    painter.setPen(scheme.onSurface);
    painter.drawText(QRectF(left, y, badgeWidth, 16), Qt::AlignCenter, badge);
    y += 20;
    QFont nameFont = font();
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    painter.setFont(nameFont);
    // The name is cut with an ellipsis at the width that is left, so a long one does not run past
    // the ticket's edge. The minimum and the expiry do the same.
    painter.drawText(QRectF(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_look.name, Qt::ElideRight, int(width)));
    y += 22;
    painter.setFont(small);
    painter.setPen(spinMutedText());
    painter.drawText(QRectF(left, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_look.minimum, Qt::ElideRight, int(width)));
    y += 18;
    const QPixmap clock = SvgIcon::pixmap(QStringLiteral("schedule"), spinMutedText(), 12, devicePixelRatioF());
    // The 12 px clock is moved down 2 px to sit in the middle of the 16 px row, and the text
    // starts 16 px in, which leaves a gap of 4.
    painter.drawPixmap(QPointF(left, y + 2), clock);
    painter.drawText(QRectF(left + 16, y, width - 16, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_look.expires, Qt::ElideRight, int(width - 16)));
}

} // namespace zv

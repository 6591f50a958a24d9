/*
 * Builds the coupon part of the item editor's form and checks its number fields before a save. The
 * controls fill from the item's coupon once, then write each change into m_it.couponConfig; most
 * of them call refresh(), which brings visibility, labels and the preview back in line with it.
 * The section has to be built before the first refresh(), because that uses the widgets made here.
 * A handler does nothing while the item has no coupon.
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
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_message.h"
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

// Returns the reader's own problem text when the input does not read as money, and none when it
// does. It uses no form state, so the minimum order and the largest discount share it as their
// validator.
std::optional<QString> spinCouponMoneyProblem(const QString &text)
{
    const NumberReading reading = readNumber(text, numberRule(NumberKind::money, false));
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
}

} // namespace


// Runs once from the constructor, even for an item whose type needs no coupon. The type can then
// change later without building anything: refresh() only shows or hides what is already here.
void SpinItemEditorSheet::buildCouponSection(QWidget *section)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(spinSheetCaption(t("spin_admin.coupon_config"), section, QStringLiteral("confirmation_number")));
    column->addWidget(spinSheetHint(t("spin_admin.coupon_config_hint"), section));

    // Kept in a member because refresh() shows this note only for the free_shipping type, in the
    // place where other coupon types have the discount choice.
    auto *note = new QWidget(section);
    note->setObjectName(QStringLiteral("spinFreeShippingNote"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    auto *truck = plainLabel(note);
    truck->setPixmap(SvgIcon::pixmap(QStringLiteral("home_local_shipping"), spinPrimary(), 20, devicePixelRatioF()));
    noteRow->addWidget(truck);
    auto *noteText = spinSheetHint(t("spin_admin.free_shipping_note"), note);
    noteRow->addWidget(noteText, 1);
    m_freeShippingNote = note;
    column->addWidget(note);

    m_discountChoice = new QWidget(section);
    auto *choiceColumn = new QVBoxLayout(m_discountChoice);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->addWidget(spinText(t("spin_admin.discount_type"), 13, false, m_discountChoice, spinPrimary()));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_percent = new QPushButton(t("spin_admin.discount_percent"), m_discountChoice);
    m_percent->setObjectName(QStringLiteral("spinDiscountPercent"));
    m_fixed = new QPushButton(t("spin_admin.discount_fixed"), m_discountChoice);
    m_fixed->setObjectName(QStringLiteral("spinDiscountFixed"));
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the other.
    // refresh() relies on this when it sets the pair.
    auto *group = new QButtonGroup(m_discountChoice);
    for (QPushButton *segment : {m_percent, m_fixed}) {
        segment->setCheckable(true);
        // Buttons inside a QDialog become auto-default, and Enter could then press a focused
        // segment. Turning that off leaves Enter to the sheet's Save button.
        segment->setAutoDefault(false);
        segment->setMinimumHeight(36);
        segment->setStyleSheet(spinSheetChipStyle());
        group->addButton(segment);
        segments->addWidget(segment, 1);
    }
    choiceColumn->addLayout(segments);
    column->addWidget(m_discountChoice);
    // The clicked signal comes from a click and not from setChecked(), so refresh() can mark the
    // segments without running setDiscountType() again.
    connect(m_percent, &QPushButton::clicked, this, [this] { setDiscountType(QStringLiteral("percent")); });
    connect(m_fixed, &QPushButton::clicked, this, [this] { setDiscountType(QStringLiteral("fixed")); });

    // A copy for the starting texts only, with default values when there is no coupon. Later
    // changes to the coupon reach a field only where some code sets its text.
    const SpinCouponConfig shown = m_it.couponConfig.value_or(SpinCouponConfig{});
    m_discountValue = spinSheetField(QStringLiteral("spinDiscountValue"), QString(), spinNumberText(shown.discountValue), section);
    m_discountValue->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    // A percentage for a percent coupon, dollars otherwise; what is typed stays and is refused
    // under the field when it cannot be meant.
    m_discountValue->setValidator([this](const QString &text) -> std::optional<QString> {
        // The type is looked up at every check, not when the field is built, since the segments
        // can switch it later. With no coupon the money rule applies.
        const bool percent = m_it.couponConfig && m_it.couponConfig->isPercent();
        const NumberReading reading = readNumber(text, numberRule(percent ? NumberKind::percent : NumberKind::money, false));
        return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
    });
    // Both affixes are attached from the start, and refresh() shows "$ " for a fixed discount and
    // "%" for a percentage.
    m_discountPrefix = spinSheetAffix(QStringLiteral("$ "), m_discountValue);
    m_discountSuffix = spinSheetAffix(QStringLiteral("%"), m_discountValue);
    m_discountValue->setPrefix(m_discountPrefix);
    m_discountValue->setSuffix(m_discountSuffix);
    connect(m_discountValue, &CustomTextField::textChanged, this, [this](const QString &text) {
        if (!m_it.couponConfig)
            return;
        // Text that cannot be read is stored as 0, while the field keeps what was typed and its
        // validator reports the problem at save. The item's own value is synchronised next, so the
        // discount has to be stored first.
        m_it.couponConfig->discountValue = spinParseReal(text).value_or(0);
        spinSyncValueFromCoupon(m_it);
        refresh();
    });
    m_minOrder = spinSheetField(QStringLiteral("spinMinOrder"), t("spin_admin.min_order"), spinMoneyText(shown.minOrderAmount), section);
    m_minOrder->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    m_minOrder->setValidator(spinCouponMoneyProblem);
    m_minOrder->setPrefix(spinSheetAffix(QStringLiteral("$ "), m_minOrder));
    connect(m_minOrder, &CustomTextField::textChanged, this, [this](const QString &text) {
        if (!m_it.couponConfig)
            return;
        // Assigned without a fallback, unlike the discount: text that gives no number leaves the
        // coupon with no minimum instead of a minimum of 0. The largest discount below works the
        // same way.
        m_it.couponConfig->minOrderAmount = spinParseReal(text);
        refresh();
    });
    m_amountRow = new SpinResponsiveRow({m_discountValue, m_minOrder}, 12, section);
    column->addWidget(m_amountRow);

    // The field and its hint share one box, so refresh() hides both with a single call when the
    // discount is not a percentage.
    m_maxDiscountBox = new QWidget(section);
    auto *maxColumn = new QVBoxLayout(m_maxDiscountBox);
    maxColumn->setContentsMargins(0, 0, 0, 0);
    m_maxDiscount = spinSheetField(QStringLiteral("spinMaxDiscount"), t("spin_admin.max_discount"), spinMoneyText(shown.maxDiscount),
                                   m_maxDiscountBox);
    m_maxDiscount->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    m_maxDiscount->setValidator(spinCouponMoneyProblem);
    m_maxDiscount->setPrefix(spinSheetAffix(QStringLiteral("$ "), m_maxDiscount));
    maxColumn->addWidget(m_maxDiscount);
    maxColumn->addWidget(spinSheetHint(t("spin_admin.max_discount_hint"), m_maxDiscountBox));
    connect(m_maxDiscount, &CustomTextField::textChanged, this, [this](const QString &text) {
        if (!m_it.couponConfig)
            return;
        m_it.couponConfig->maxDiscount = spinParseReal(text);
        refresh();
    });
    column->addWidget(m_maxDiscountBox);

    column->addWidget(spinSheetCaption(t("spin_admin.expiry_duration"), section));
    auto *chips = new QWidget(section);
    auto *chipFlow = new FlowLayout(chips, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // The chips are appended in the order of spinPresetExpiries(), and refresh() compares chip i
    // with preset i. Sorting or skipping entries here would mark the wrong chip.
    for (int days : spinPresetExpiries()) {
        auto *chip = new QPushButton(t("spin_admin.days", {{QStringLiteral("n"), QString::number(days)}}), chips);
        chip->setObjectName(QStringLiteral("spinExpiryChip%1").arg(days));
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setStyleSheet(spinSheetChipStyle());
        chipFlow->addWidget(chip);
        m_expiryChips.append(chip);
        connect(chip, &QPushButton::clicked, this, [this, days] {
            if (!m_it.couponConfig)
                return;
            m_it.couponConfig->expiryDays = days;
            // QLineEdit::setText() does not emit textEdited, so the handler further down stays
            // silent. That is why this handler stores the days itself and calls refresh().
            m_expiryDays->setText(QString::number(days));
            refresh();
        });
    }
    column->addWidget(chips);
    auto *daysRow = new QHBoxLayout;
    daysRow->addStretch();
    auto *daysColumn = new QVBoxLayout;
    daysColumn->setSpacing(2);
    daysColumn->addWidget(spinText(t("spin_admin.days_label"), 12, false, section, spinPrimary()), 0, Qt::AlignHCenter);
    m_expiryDays = new QLineEdit(m_it.couponConfig ? QString::number(m_it.couponConfig->expiryDays) : QStringLiteral("7"), section);
    m_expiryDays->setObjectName(QStringLiteral("spinExpiryDays"));
    m_expiryDays->setFixedWidth(90);
    m_expiryDays->setAlignment(Qt::AlignCenter);
    m_expiryDays->setInputMethodHints(Qt::ImhDigitsOnly);
    daysColumn->addWidget(m_expiryDays);
    // Accepts 1 to 3650 days. The handler below does not apply this range while typing;
    // couponNumbersRead() does so when the item is saved.
    m_expiryDaysCheck = new NumberFieldCheck(m_expiryDays, NumberRule{1, 3650, true, true});
    daysRow->addLayout(daysColumn);
    daysRow->addStretch();
    column->addLayout(daysRow);
    connect(m_expiryDays, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_it.couponConfig)
            return;
        // Text without a whole number leaves the last good one in the coupon, so the preview does
        // not jump. Replacing 30 with 45 keeps 30 while the field is empty, then stores 4 and then
        // 45.
        if (const std::optional<qint64> days = spinParseWhole(text)) {
            m_it.couponConfig->expiryDays = *days;
            refresh();
        }
    });

    m_codePrefix = spinSheetField(QStringLiteral("spinCodePrefix"), t("spin_admin.code_prefix"),
                                  shown.codePrefix.value_or(QString()), section);
    m_codePrefix->setKeyboardType(Qt::ImhUppercaseOnly);
    // No refresh() here, because nothing in the preview or in the visibility rules depends on the
    // prefix.
    connect(m_codePrefix, &CustomTextField::textChanged, this, [this](const QString &text) {
        if (m_it.couponConfig)
            m_it.couponConfig->codePrefix = spinCodePrefixOf(text);
    });
    column->addWidget(m_codePrefix);
    column->addWidget(spinSheetHint(t("spin_admin.code_prefix_hint"), section));

    column->addWidget(spinSheetCaption(t("spin_admin.applicable_categories"), section));
    // Starts empty. renderCategories() fills it through its layout, so the layout has to be set
    // before the first refresh().
    m_categoryChips = new QWidget(section);
    m_categoryChips->setObjectName(QStringLiteral("spinCategoryChips"));
    auto *categoryFlow = new FlowLayout(m_categoryChips, 6, 6);
    categoryFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_categoryChips);
    // Created without a text: refresh() chooses between the "all categories" and "edit categories"
    // wording from the coupon's list.
    m_categoriesButton = new QPushButton(section);
    m_categoriesButton->setObjectName(QStringLiteral("spinCategoriesButton"));
    m_categoriesButton->setIcon(SvgIcon::icon(QStringLiteral("add"), spinPrimary(), 18));
    m_categoriesButton->setAutoDefault(false);
    column->addWidget(m_categoriesButton, 0, Qt::AlignLeft);
    column->addWidget(spinSheetHint(t("spin_admin.categories_hint"), section));
    connect(m_categoriesButton, &QPushButton::clicked, this, [this] { pickCategories(); });

    column->addWidget(spinSheetCaption(t("spin_admin.preview"), section));
    m_preview = new SpinCouponPreview(section);
    m_preview->setObjectName(QStringLiteral("spinCouponPreview"));
    column->addWidget(m_preview);
}

// Checks the number fields that the current discount type shows and returns true only if they all
// pass. save() calls it when the coupon section itself is shown.
bool SpinItemEditorSheet::couponNumbersRead()
{
    bool ok = true;
    // isVisibleTo(this) asks whether a field is hidden inside the form, whatever the state of the
    // window. A largest discount inside its hidden box is skipped, so old text there cannot block
    // a fixed coupon. validate() stands before "&& ok", so a second bad field is still checked and
    // marked after a first one failed.
    for (CustomTextField *field : {m_discountValue, m_minOrder, m_maxDiscount})
        if (field && field->isVisibleTo(this))
            ok = field->validate() && ok;
    // The days check also comes before "&& ok", so it runs even when a money field has already
    // failed.
    return checkNumberFields({m_expiryDaysCheck}) && ok;
}

} // namespace zv

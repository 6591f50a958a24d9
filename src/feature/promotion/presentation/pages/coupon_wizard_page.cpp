/*
 * Builds the form for creating or editing one coupon and sends it through a CouponCubit. The
 * widgets and what was typed live in Parts: the constructor lays out the cards, sets the field
 * rules, fills in an edited coupon and only then connects the signals. save() computes the errors,
 * has the fields show them and, when nothing is refused, hands a Coupon to the cubit. The answer
 * comes back as a state change, which frees or locks the button and then either leaves the page or
 * fills the banner. The apply methods redraw from Parts, so they can be called again at any time.
 */
#include "feature/promotion/presentation/pages/coupon_wizard_page.h"

#include "core/di/service_locator.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/date_picker.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/widgets/coupon_forms.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// A card with a thin outline: an icon in a tinted square, the bold title and a line after it.
QFrame *couponWizardCard(const QString &name, const QString &icon, const char *titleKey, const QColor &accent, QWidget *parent,
                         QVBoxLayout **body, QHBoxLayout **headerRow = nullptr)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The style is bound to the object name, so the outline and background stay on the card and do
    // not spread to the widgets in it.
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 14px; background: %3; }")
                            .arg(name, s.outlineVariant.name(), s.surface.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *square = plainLabel(card);
    square->setFixedSize(30, 30);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(SvgIcon::pixmap(icon, accent, 18));
    QColor tint = accent;
    tint.setAlphaF(0.12f);
    // HexArgb keeps the 12 percent opacity; the plain name() would drop the alpha and paint the
    // square in the full accent colour.
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
    header->addWidget(square);
    auto *label = plainLabel(card);
    // The key is kept as a bare pointer for later calls, so titleKey has to be a string literal or
    // live as long as the label.
    applyTexts(label, [label, titleKey] { label->setText(t(titleKey)); });
    label->setStyleSheet(QStringLiteral("font-weight: 700; color: %1; border: none;").arg(accent.name()));
    header->addWidget(label);
    auto *line = new QFrame(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(s.outlineVariant.name()));
    // The line takes all the width left over, so a widget the caller adds to the header ends up at
    // the right edge.
    header->addWidget(line, 1);
    column->addLayout(header);
    *body = column;
    if (headerRow)
        *headerRow = header;
    return card;
}

} // namespace

// The form's widgets, its values and the steps that work on them. The widgets belong to their Qt
// parents; the pointers here only find them again.
struct CouponWizardPage::Parts {
    CouponWizardPage *page = nullptr;
    std::shared_ptr<CouponCubit> cubit;
    // True only when the page made the cubit itself; the destructor closes it in that case alone.
    bool ownsCubit = false;
    // Empty while creating. With a value it decides titles, button texts and which cubit operation
    // save() calls.
    std::optional<Coupon> edited;
    PromotionPageServices services;
    // Translation keys, not finished texts. The validators of name, code and amount read from
    // here, so it must be computed anew before they run.
    CouponWizardErrors errors;
    // "percent" or "fixed" from the buttons; an edited coupon brings its own value.
    QString discountType = QStringLiteral("percent");
    // No value means that the date is not set. A picked date is stored as local midnight.
    std::optional<QDateTime> startAt;
    std::optional<QDateTime> endAt;
    bool optionalShown = false;
    // The banner's text, written together with it in setError().
    QString errorText;

    QWidget *column = nullptr;
    QScrollArea *scroll = nullptr;
    CustomTextField *name = nullptr;
    CustomTextField *code = nullptr;
    CustomTextField *amount = nullptr;
    QLabel *amountLabel = nullptr;
    CustomTextField *minOrder = nullptr;
    CustomTextField *usageLimit = nullptr;
    CustomTextField *perUserLimit = nullptr;
    QPushButton *startField = nullptr;
    QPushButton *endField = nullptr;
    QToolButton *startClear = nullptr;
    QToolButton *endClear = nullptr;
    QWidget *optionalFields = nullptr;
    QLabel *optionalSummary = nullptr;
    QPushButton *optionalToggle = nullptr;
    QFrame *banner = nullptr;
    QLabel *bannerText = nullptr;
    QPushButton *submit = nullptr;
    // A child of the submit button in no layout, so resizeEvent() has to place it.
    QWidget *submitSpinner = nullptr;

    CustomTextField *field(const char *name, const char *hint, QWidget *parent);
    void setError(const QString &text);
    // Fields showing a refusal check again as they change, so a mended value loses its message.
    void recheckShown();
    void applyType();
    void applyDates();
    void applyOptional();
    void applyState();
    void pickDate(bool start);
    void save();
    void onState(const CouponState &state);
};

// `hint` may be null, as for the amount, whose hint depends on the discount type and is set in
// applyType(). The pointer is kept for later calls, so it has to be a literal.
CustomTextField *CouponWizardPage::Parts::field(const char *objectName, const char *hint, QWidget *parent)
{
    auto *f = new CustomTextField(QString(), 1, parent);
    f->setObjectName(QString::fromLatin1(objectName));
    if (hint)
        applyTexts(f, [f, hint] { f->setHint(t(hint)); });
    return f;
}

CouponWizardPage::CouponWizardPage(std::shared_ptr<CouponCubit> cubit, std::optional<Coupon> coupon,
                                   PromotionPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("couponWizardPage"));
    m_d->page = this;
    m_d->services = std::move(services);
    // Must come before the cubit is made, which is built on this repository.
    if (!m_d->services.repository)
        m_d->services.repository = sl().get<PromotionRepository>();
    // A cubit passed in is shared with the caller and stays open when the page goes; one made here
    // is for this page alone.
    if (!cubit) {
        cubit = std::make_shared<CouponCubit>(m_d->services.repository);
        m_d->ownsCubit = true;
    }
    m_d->cubit = std::move(cubit);
    m_d->edited = std::move(coupon);
    const bool edit = m_d->edited.has_value();
    const ColorScheme &s = AppTheme::current().scheme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new CustomAppBar(QString(), this);
    applyTexts(bar, [bar, edit] { bar->setTitle(t(edit ? "promotion.coupon.wizard.title_edit" : "promotion.coupon.wizard.title_create")); });
    bar->setObjectName(QStringLiteral("couponWizardBar"));
    layout->addWidget(bar);
    m_d->scroll = new QScrollArea(this);
    m_d->scroll->setObjectName(QStringLiteral("couponWizardScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_d->scroll, 1);
    // Needs no parent: the scroll area takes ownership in setWidget(). The holder's layout carries
    // the side margins, while the width limit is on the column inside it.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    m_d->column = new QWidget(holder);
    m_d->column->setObjectName(QStringLiteral("couponWizardColumn"));
    centre->addWidget(m_d->column, 1);
    m_d->scroll->setWidget(holder);
    auto *column = new QVBoxLayout(m_d->column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // A null key leaves the label empty for a text set later, as with the amount's label.
    const auto fieldLabel = [](const char *key, QWidget *parent) {
        auto *label = plainLabel(parent);
        if (key)
            applyTexts(label, [label, key] { label->setText(t(key)); });
        label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px; border: none;"));
        return label;
    };

    // Details.
    QVBoxLayout *details = nullptr;
    column->addWidget(couponWizardCard(QStringLiteral("couponWizardDetails"), QStringLiteral("home_local_offer"),
                                       "promotion.coupon.wizard.sections.details", s.primary, m_d->column, &details));
    details->addWidget(fieldLabel("promotion.coupon.wizard.fields.name.label", m_d->column));
    m_d->name = m_d->field("couponWizardName", "promotion.coupon.wizard.fields.name.hint", m_d->column);
    details->addWidget(m_d->name);
    details->addWidget(fieldLabel("promotion.coupon.wizard.fields.code.label", m_d->column));
    auto *codeRow = new QHBoxLayout;
    m_d->code = m_d->field("couponWizardCode", "promotion.coupon.wizard.fields.code.hint", m_d->column);
    // Only a hint for on-screen keyboards; lowercase letters can still come in, and save()
    // upper-cases the code.
    m_d->code->setKeyboardType(Qt::ImhUppercaseOnly);
    codeRow->addWidget(m_d->code, 1);
    auto *generate = new QToolButton(m_d->column);
    generate->setObjectName(QStringLiteral("couponWizardGenerate"));
    generate->setIcon(SvgIcon::icon(QStringLiteral("auto_awesome"), s.primary, 20));
    applyTexts(generate, [generate] { generate->setToolTip(t("promotion.coupon.wizard.actions.generate_code")); });
    generate->setFixedSize(44, 44);
    generate->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; }").arg(s.outline.name()));
    codeRow->addWidget(generate, 0, Qt::AlignTop);
    details->addLayout(codeRow);

    // Discount.
    QVBoxLayout *discount = nullptr;
    column->addWidget(couponWizardCard(QStringLiteral("couponWizardDiscount"), QStringLiteral("percent"),
                                       "promotion.coupon.wizard.sections.discount", QColor(0xFF2563EB), m_d->column, &discount));
    discount->addWidget(fieldLabel("promotion.coupon.wizard.fields.discount_type.label", m_d->column));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one type unchecks the other.
    auto *group = new QButtonGroup(this);
    // The first value does double duty: it is stored as discountType and ends the button's object
    // name, by which the starting type is found further down.
    for (const auto &[value, key, icon] :
         {std::tuple{"percent", "promotion.coupon.wizard.discount_type.percent", "percent"},
          std::tuple{"fixed", "promotion.coupon.wizard.discount_type.fixed", "home_monetization"}}) {
        const QString type = QString::fromLatin1(value);
        auto *segment = new QPushButton(SvgIcon::icon(QString::fromLatin1(icon), s.primary, 16), QString(), m_d->column);
        applyTexts(segment, [segment, key] { segment->setText(t(key)); });
        segment->setObjectName(QStringLiteral("couponWizardType_") + type);
        segment->setCheckable(true);
        segment->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 8px 12px; background: transparent; }"
                                              " QPushButton:checked { background: %2; font-weight: 700; }")
                                   .arg(s.outline.name(), s.secondaryContainer.name()));
        group->addButton(segment);
        segments->addWidget(segment, 1);
        connect(segment, &QPushButton::clicked, this, [this, type] {
            // The type has to be set first, since the new label, the hint and the check of the
            // amount all read it.
            m_d->discountType = type;
            m_d->applyType();
            m_d->recheckShown();
        });
    }
    discount->addLayout(segments);
    m_d->amountLabel = fieldLabel(nullptr, m_d->column);
    discount->addWidget(m_d->amountLabel);
    m_d->amount = m_d->field("couponWizardAmount", nullptr, m_d->column);
    discount->addWidget(m_d->amount);

    // Validity.
    QVBoxLayout *validity = nullptr;
    column->addWidget(couponWizardCard(QStringLiteral("couponWizardValidity"), QStringLiteral("home_calendar_week"),
                                       "promotion.coupon.wizard.sections.validity", QColor(0xFF059669), m_d->column, &validity));
    auto *help = plainLabel(m_d->column);
    applyTexts(help, [help] { help->setText(t("promotion.coupon.wizard.validity.help")); });
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(s.onSurfaceVariant.name()));
    validity->addWidget(help);
    auto *dateRow = new QHBoxLayout;
    // Builds one date box and gives its two buttons back through `pick` and `clear`. `name` is
    // also the stem of the object names: "couponWizardStart" gives "couponWizardStartBox" and
    // "couponWizardStartClear". It captures by reference and so is for use within this constructor
    // only.
    const auto dateField = [&](const char *name, const char *label, QPushButton **pick, QToolButton **clear) {
        auto *box = new QVBoxLayout;
        box->addWidget(fieldLabel(label, m_d->column));
        auto *frame = new QFrame(m_d->column);
        frame->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
        frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }").arg(frame->objectName(), s.outline.name()));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(4, 2, 4, 2);
        *pick = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), s.primary, 16), QString(), frame);
        (*pick)->setObjectName(QString::fromLatin1(name));
        (*pick)->setFlat(true);
        (*pick)->setCursor(Qt::PointingHandCursor);
        (*pick)->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 8px; background: transparent; }"));
        row->addWidget(*pick, 1);
        *clear = new QToolButton(frame);
        (*clear)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Clear"));
        (*clear)->setAutoRaise(true);
        (*clear)->setIcon(SvgIcon::icon(QStringLiteral("close"), s.onSurfaceVariant, 14));
        row->addWidget(*clear);
        box->addWidget(frame);
        return box;
    };
    dateRow->addLayout(dateField("couponWizardStart", "promotion.coupon.wizard.fields.start_date.label", &m_d->startField,
                                 &m_d->startClear),
                       1);
    auto *arrow = plainLabel(QStringLiteral("\u2192"), m_d->column);
    arrow->setStyleSheet(QStringLiteral("border: none; font-size: 18px;"));
    dateRow->addWidget(arrow, 0, Qt::AlignBottom);
    dateRow->addLayout(dateField("couponWizardEnd", "promotion.coupon.wizard.fields.end_date.label", &m_d->endField, &m_d->endClear),
                       1);
    validity->addLayout(dateRow);

    // Optional limits.
    QVBoxLayout *optional = nullptr;
    QHBoxLayout *optionalHeader = nullptr;
    column->addWidget(couponWizardCard(QStringLiteral("couponWizardOptional"), QStringLiteral("home_tune"),
                                       "promotion.coupon.wizard.sections.optional", QColor(0xFF7C3AED), m_d->column, &optional,
                                       &optionalHeader));
    m_d->optionalToggle = new QPushButton(m_d->column);
    m_d->optionalToggle->setObjectName(QStringLiteral("couponWizardOptionalToggle"));
    m_d->optionalToggle->setProperty("variant", QStringLiteral("text"));
    // Comes after the header's stretching line and so sits at the right edge of the card.
    optionalHeader->addWidget(m_d->optionalToggle);
    m_d->optionalSummary = plainLabel(m_d->column);
    applyTexts(m_d->optionalSummary, [label = m_d->optionalSummary] { label->setText(t("promotion.coupon.wizard.optional.summary")); });
    m_d->optionalSummary->setWordWrap(true);
    m_d->optionalSummary->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(s.onSurfaceVariant.name()));
    optional->addWidget(m_d->optionalSummary);
    // Hiding this widget leaves the values in its fields, and save() reads them whether it is
    // shown or not.
    m_d->optionalFields = new QWidget(m_d->column);
    auto *optionalColumn = new QVBoxLayout(m_d->optionalFields);
    optionalColumn->setContentsMargins(0, 0, 0, 0);
    optionalColumn->addWidget(fieldLabel("promotion.coupon.wizard.fields.min_order_total.label", m_d->optionalFields));
    m_d->minOrder = m_d->field("couponWizardMinOrder", "promotion.coupon.wizard.fields.min_order_total.hint", m_d->optionalFields);
    optionalColumn->addWidget(m_d->minOrder);
    optionalColumn->addWidget(fieldLabel("promotion.coupon.wizard.fields.usage_limit.label", m_d->optionalFields));
    m_d->usageLimit = m_d->field("couponWizardUsageLimit", "promotion.coupon.wizard.fields.usage_limit.hint", m_d->optionalFields);
    optionalColumn->addWidget(m_d->usageLimit);
    optionalColumn->addWidget(fieldLabel("promotion.coupon.wizard.fields.per_user_limit.label", m_d->optionalFields));
    m_d->perUserLimit =
        m_d->field("couponWizardPerUserLimit", "promotion.coupon.wizard.fields.per_user_limit.hint", m_d->optionalFields);
    optionalColumn->addWidget(m_d->perUserLimit);
    optional->addWidget(m_d->optionalFields);

    // Banner and submit.
    m_d->banner = new QFrame(m_d->column);
    m_d->banner->setObjectName(QStringLiteral("couponWizardBanner"));
    m_d->banner->setStyleSheet(QStringLiteral("#couponWizardBanner { background: %1; border-radius: 12px; }").arg(s.errorContainer.name()));
    auto *bannerRow = new QHBoxLayout(m_d->banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    auto *bannerIcon = plainLabel(m_d->banner);
    bannerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), s.onErrorContainer, 20));
    bannerRow->addWidget(bannerIcon);
    m_d->bannerText = plainLabel(m_d->banner);
    m_d->bannerText->setObjectName(QStringLiteral("couponWizardBannerText"));
    m_d->bannerText->setWordWrap(true);
    m_d->bannerText->setStyleSheet(QStringLiteral("color: %1;").arg(s.onErrorContainer.name()));
    bannerRow->addWidget(m_d->bannerText, 1);
    m_d->banner->hide();
    column->addWidget(m_d->banner);
    m_d->submit = new QPushButton(m_d->column);
    m_d->submit->setObjectName(QStringLiteral("couponWizardSubmit"));
    m_d->submit->setProperty("variant", QStringLiteral("filled"));
    m_d->submit->setMinimumHeight(48);
    // The side of 20 is used again in resizeEvent() to centre the spinner; change both together.
    auto *spinner = new ArcSpinner(20, 2, 270, 1000, m_d->submit);
    spinner->setColor(Qt::white);
    m_d->submitSpinner = spinner;
    spinner->hide();
    column->addWidget(m_d->submit);
    column->addStretch();

    // Input rules.
    // What is typed stays; the number rule says under the field what it cannot mean.
    const auto numberField = [](CustomTextField *f, const NumberRule &rule) {
        f->setKeyboardType(rule.wholeOnly ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
        // The rule is captured by value, as the callers pass temporaries that are gone by the time
        // the validator runs.
        f->setValidator([rule](const QString &text) -> std::optional<QString> {
            const NumberReading reading = readNumber(text, rule);
            return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
        });
    };
    // The amount does not use numberField: its rule changes with the discount type and so has to
    // be looked up at every check.
    m_d->amount->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    numberField(m_d->minOrder, numberRule(NumberKind::money, false));
    numberField(m_d->usageLimit, numberRule(NumberKind::count, false));
    numberField(m_d->perUserLimit, numberRule(NumberKind::count, false));
    // The text handed in is ignored: the answer comes from `errors`. Calling validate() without
    // computing `errors` first would show the result of an earlier check. The code's validator
    // works the same way.
    m_d->name->setValidator([this](const QString &) -> std::optional<QString> {
        if (m_d->errors.name.isEmpty())
            return std::nullopt;
        return t(m_d->errors.name);
    });
    m_d->code->setValidator([this](const QString &) -> std::optional<QString> {
        if (m_d->errors.code.isEmpty())
            return std::nullopt;
        return t(m_d->errors.code, {{"count", QStringLiteral("3")}});
    });
    m_d->amount->setValidator([this](const QString &text) -> std::optional<QString> {
        // Once a Save was refused, the amount's message follows what is typed, never a stale one.
        if (!m_d->errors.amount.isEmpty())
            m_d->errors.amount = couponWizardErrors(m_d->name->text(), m_d->code->text(), text, m_d->discountType).amount;
        // A typed text that does not read as a number gives the reading's own message, except
        // above the percent limit, where the wizard's message wins. A blank text skips this and
        // falls to errors.amount, so it stays quiet until a check has refused it.
        const NumberReading reading = readNumber(text, couponAmountRule(m_d->discountType));
        // Matched by the end of the translation key, so renaming that key has to be followed here.
        const bool abovePercent = m_d->errors.amount.endsWith(QLatin1String("amount_max_percent"));
        if (!text.trimmed().isEmpty() && !reading.ok() && !abovePercent)
            return reading.problem;
        if (m_d->errors.amount.isEmpty())
            return std::nullopt;
        return t(m_d->errors.amount);
    });

    // Starting values.
    if (edit) {
        // Absent limits leave their fields blank rather than showing a zero, and an empty discount
        // type keeps the default "percent".
        const Coupon &c = *m_d->edited;
        m_d->name->setText(c.name);
        m_d->code->setText(c.code);
        m_d->amount->setText(promotion_text::real(c.amount));
        if (c.minOrderTotal)
            m_d->minOrder->setText(promotion_text::real(*c.minOrderTotal));
        if (c.usageLimit)
            m_d->usageLimit->setText(QString::number(*c.usageLimit));
        if (c.perUserLimit)
            m_d->perUserLimit->setText(QString::number(*c.perUserLimit));
        if (!c.discountType.isEmpty())
            m_d->discountType = c.discountType;
        m_d->startAt = c.startAt;
        m_d->endAt = c.endAt;
    }
    // Checks the button named after the type. A coupon whose type is neither of the two leaves
    // both unchecked, and its type is kept until one is clicked.
    for (QAbstractButton *b : group->buttons())
        b->setChecked(b->objectName() == QStringLiteral("couponWizardType_") + m_d->discountType);

    // Connected after the starting values are in, so filling the form does not set off a check.
    // Any edit of these three fields also takes the banner down, as its message was about the
    // earlier input.
    for (CustomTextField *f : {m_d->name, m_d->code, m_d->amount})
        connect(f, &CustomTextField::textChanged, this, [this] {
            m_d->setError(QString());
            m_d->recheckShown();
        });
    connect(generate, &QToolButton::clicked, this, [this] {
        // An index source given through the services replaces the system's randomness, which makes
        // the generated code predictable for a caller that wants it so.
        const CouponRandomIndex source = m_d->services.randomIndex ? CouponRandomIndex(m_d->services.randomIndex) : couponSystemRandom();
        m_d->code->setText(couponGenerateCode(source));
        m_d->setError(QString());
    });
    connect(m_d->startField, &QPushButton::clicked, this, [this] { m_d->pickDate(true); });
    connect(m_d->endField, &QPushButton::clicked, this, [this] { m_d->pickDate(false); });
    connect(m_d->startClear, &QToolButton::clicked, this, [this] {
        m_d->startAt.reset();
        m_d->applyDates();
    });
    connect(m_d->endClear, &QToolButton::clicked, this, [this] {
        m_d->endAt.reset();
        m_d->applyDates();
    });
    connect(m_d->optionalToggle, &QPushButton::clicked, this, [this] {
        m_d->optionalShown = !m_d->optionalShown;
        m_d->applyOptional();
    });
    connect(m_d->submit, &QPushButton::clicked, this, [this] { m_d->save(); });
    // The page is the connection's context, so the connection ends with it even when a shared
    // cubit lives on. The button is brought up to date first, as onState() may leave the page.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] {
        m_d->applyState();
        m_d->onState(m_d->cubit->state());
    });
    // The amount's label, the dates, the toggle and the submit button have had no text until now;
    // these calls give the first one.
    m_d->applyType();
    m_d->applyDates();
    m_d->applyOptional();
    m_d->applyState();
    // What the wizard shows from its state, in a new interface language.
    onLanguageChange(this, [this] {
        m_d->applyType();
        m_d->applyDates();
        m_d->applyOptional();
        m_d->applyState();
    });
}

// Closing a cubit that was passed in would end it for its other users.
CouponWizardPage::~CouponWizardPage()
{
    if (m_d->ownsCubit)
        m_d->cubit->close();
}

// The page keeps its share of the cubit, so the caller must not delete it.
CouponCubit *CouponWizardPage::cubit() const
{
    return m_d->cubit.get();
}

bool CouponWizardPage::isEditMode() const
{
    return m_d->edited.has_value();
}

QString CouponWizardPage::errorText() const
{
    return m_d->errorText;
}

// Sets the side margins and the column's width from the page's width. At 1000 the margins are 32
// and the column stops at 900; at 920 the margins are 24 with the same limit; at 700 they are 24
// and at 500 they are 16, both without a limit. QWIDGETSIZE_MAX lifts the limit again when the
// page gets narrower.
void CouponWizardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const int side = w >= 950 ? 32 : w >= 600 ? 24 : 16;
    m_d->column->setMaximumWidth(w >= 900 ? 900 : QWIDGETSIZE_MAX);
    m_d->scroll->widget()->layout()->setContentsMargins(side, 20, side, 20);
    m_d->submitSpinner->move((m_d->submit->width() - 20) / 2, (m_d->submit->height() - 20) / 2);
}

// Enter saves from anywhere the key reaches the page. The button is disabled while a write runs,
// so checking it keeps Enter from sending the coupon twice.
void CouponWizardPage::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_d->submit->isEnabled()) {
        m_d->save();
        return;
    }
    QWidget::keyPressEvent(event);
}

// An empty text clears the message and hides the banner.
void CouponWizardPage::Parts::setError(const QString &text)
{
    errorText = text;
    bannerText->setText(text);
    banner->setVisible(!text.isEmpty());
}

// Computes `errors` before validating, since the validators read from it. Fields without a message
// are left alone, so typing a name does not bring up a complaint about a code not yet entered.
void CouponWizardPage::Parts::recheckShown()
{
    errors = couponWizardErrors(name->text(), code->text(), amount->text(), discountType);
    for (CustomTextField *f : {name, code, amount})
        if (!f->errorText().isEmpty())
            f->validate();
}

// Changes the label and the hint but leaves the typed amount alone. Any type other than "percent"
// is shown as a fixed sum.
void CouponWizardPage::Parts::applyType()
{
    const bool percent = discountType == u"percent";
    amountLabel->setText(t(percent ? "promotion.coupon.wizard.fields.discount_value.percent"
                                   : "promotion.coupon.wizard.fields.discount_value.fixed"));
    amount->setHint(percent ? QStringLiteral("0\u2013100") : QStringLiteral("0.00"));
}

// Shows both dates, with a clear button only where there is a date to clear. The banner is emptied
// only if it holds the date-order message, so an error from a failed save stays.
void CouponWizardPage::Parts::applyDates()
{
    startField->setText(startAt ? promotionDay(*startAt) : t("promotion.common.not_set"));
    endField->setText(endAt ? promotionDay(*endAt) : t("promotion.common.not_set"));
    startClear->setVisible(startAt.has_value());
    endClear->setVisible(endAt.has_value());
    // The end-before-start message goes once the dates are in order again.
    if (errorText == t("promotion.coupon.wizard.validation.end_after_start") && !(startAt && endAt && *endAt < *startAt))
        setError(QString());
}

// Shows either the fields or the summary line in their place, never both.
void CouponWizardPage::Parts::applyOptional()
{
    optionalFields->setVisible(optionalShown);
    optionalSummary->setVisible(!optionalShown);
    optionalToggle->setText(t(optionalShown ? "promotion.common.hide" : "promotion.common.show"));
}

// Follows the cubit: while it is Submitting the button is disabled and loses its text, leaving
// room for the spinner. Any other state, an error included, frees it for another try.
void CouponWizardPage::Parts::applyState()
{
    const bool busy = std::holds_alternative<coupon_state::Submitting>(cubit->state());
    submit->setEnabled(!busy);
    submit->setText(busy ? QString()
                         : t(edited ? "promotion.coupon.wizard.submit.save" : "promotion.coupon.wizard.submit.create"));
    submitSpinner->setVisible(busy);
}

// Without a date picker in the services a click does nothing.
void CouponWizardPage::Parts::pickDate(bool start)
{
    if (!services.datePicker)
        return;
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    const std::optional<QDateTime> &current = start ? startAt : endAt;
    // Opens on the date already set, or else on today for the start and 30 days on for the end: on
    // 10 March the end opens at 9 April.
    const QDate wanted = current ? current->toLocalTime().date() : (start ? now.date() : now.addDays(30).date());
    const CouponCalendarRange range = couponCalendarRange(now, wanted);
    // The answer may come after the page is gone. The callback also uses Parts, which the page
    // owns, so it checks this pointer before touching anything else.
    QPointer<CouponWizardPage> self(page);
    services.datePicker->pick(page, range.first, range.initial, range.last, [self, this, start](QDate day) {
        if (!self)
            return;
        // The start of the picked day in local time, so dates picked for the same day compare as
        // equal.
        const QDateTime midnight(day, QTime(0, 0));
        if (start) {
            // An end now before the start moves to 30 days after it: with an end of 5 May, picking
            // 20 May as the start gives 19 June. An end that is not set stays so.
            startAt = midnight;
            if (endAt && *endAt < midnight)
                endAt = midnight.addDays(30);
        } else {
            // The start is not moved to fit; an end before it is refused in save().
            endAt = midnight;
        }
        applyDates();
    });
}

// Checks everything first and sends only when nothing is refused, so a return on the way leaves
// the form as typed. The errors have to be computed before the validate() calls, which show them.
void CouponWizardPage::Parts::save()
{
    setError(QString());
    errors = couponWizardErrors(name->text(), code->text(), amount->text(), discountType);
    // Every field shows its message, so no check may stop the others.
    bool ok = name->validate();
    // validate() stands to the left of &&; the other way round, a first failure would skip the
    // remaining fields.
    ok = code->validate() && ok;
    ok = amount->validate() && ok;
    for (CustomTextField *optional : {minOrder, usageLimit, perUserLimit})
        ok = optional->validate() && ok;
    if (!ok || !errors.ok())
        return;
    // Checked only with both dates set. Equal dates pass, as only an end before the start is
    // refused.
    if (startAt && endAt && *endAt < *startAt) {
        setError(t("promotion.coupon.wizard.validation.end_after_start"));
        return;
    }
    // Built anew, not copied from the edited coupon: id, storeId and status are carried over by
    // hand, so another field that has to survive an edit must be added here.
    Coupon coupon;
    coupon.id = edited ? edited->id : QString();
    coupon.name = name->text().trimmed();
    coupon.code = code->text().trimmed().toUpper();
    coupon.discountType = discountType;
    coupon.amount = couponAmountValue(amount->text(), discountType).value_or(0.0);
    coupon.startAt = startAt;
    coupon.endAt = endAt;
    // A text that gives no number leaves the limit unset, which is not the same as a limit of 0.
    if (const std::optional<double> v = readNumber(usageLimit->text(), numberRule(NumberKind::count, false)).value)
        coupon.usageLimit = qint64(*v);
    if (const std::optional<double> v = readNumber(perUserLimit->text(), numberRule(NumberKind::count, false)).value)
        coupon.perUserLimit = qint64(*v);
    coupon.minOrderTotal = promotionMoneyValue(minOrder->text());
    coupon.storeId = edited ? edited->storeId : std::nullopt;
    coupon.status = edited ? edited->status : CouponStatus::active;
    // The Job is not awaited; the outcome arrives through stateChanged and is handled in
    // onState().
    if (edited)
        (void)cubit->updateCoupon(std::move(coupon));
    else
        (void)cubit->createCoupon(std::move(coupon));
}

// Acts on Success and Error and lets other states pass, such as a list being loaded. After an
// error the page stays open with its input, ready for another try.
void CouponWizardPage::Parts::onState(const CouponState &state)
{
    if (std::holds_alternative<coupon_state::Success>(state)) {
        AppMessage::success(page, t(edited ? "promotion.coupon.wizard.snackbar.updated" : "promotion.coupon.wizard.snackbar.created"));
        // Has to come before goBack(): leaving with input still counted as unsaved would ask the
        // user first.
        markInputSaved(page);
        goBack(page);
    } else if (const auto *error = std::get_if<coupon_state::Error>(&state)) {
        setError(error->message);
        AppMessage::error(page, error->message);
    }
}

} // namespace zv

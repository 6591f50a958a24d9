/*
 * Builds the form that creates or edits a coin promotion, checks it and hands back the request
 * body. The constructor copies an existing promotion into m_input and fills the widgets from it;
 * from then on m_input is the record for the type and the two dates alone, while the text fields
 * are read from their widgets by input(). A valid submit stores the body in m_result and then
 * emits submitted, which makes the surface opened by show close as accepted. Only then is the
 * result read, so that order has to stay.
 */
#include "feature/coin/presentation/widgets/coin_promotion_form.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/submit_on_enter.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <string_view>

namespace zv {

namespace {

const char *coinFormAmountLabelKey(CoinPromotionType type)
{
    switch (type) {
    case CoinPromotionType::bonusCoins:
        return "coin.promotion_form.amount_bonus";
    case CoinPromotionType::bogoCoins:
        return "coin.promotion_form.amount_bogo";
    case CoinPromotionType::fixedCoinPrice:
        break;
    }
    // The fixed price leaves the switch by break, so it shares this return with a value outside
    // the enum, and the function always has a key to give.
    return "coin.promotion_form.amount_fixed";
}

const char *coinFormPreviewKey(CoinPromotionType type)
{
    switch (type) {
    case CoinPromotionType::bonusCoins:
        return "coin.promotion_form.preview_bonus";
    case CoinPromotionType::bogoCoins:
        return "coin.promotion_form.preview_bogo";
    case CoinPromotionType::fixedCoinPrice:
        break;
    }
    // Same shape as coinFormAmountLabelKey: a new type needs a case in both, or its label and
    // preview read as a fixed price.
    return "coin.promotion_form.preview_fixed";
}

QLineEdit *coinFormField(const char *name, const QString &text, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setMinimumHeight(40);
    return field;
}

// A field under its label.
QWidget *coinFormLabelled(const QString &label, QWidget *field, QWidget *parent, QLabel **labelOut = nullptr)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = plainLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    column->addWidget(caption);
    // The field was made as a child of the form; from here the box owns it, and hiding or deleting
    // the box takes the field along.
    field->setParent(box);
    column->addWidget(field);
    // The caption is handed out only for a caller that rewrites it later, as setType does with the
    // amount's.
    if (labelOut)
        *labelOut = caption;
    return box;
}

QString coinFormOptionalNumber(const std::optional<qint64> &value)
{
    // No limit shows as an empty field, which keeps it apart from a stored 0.
    return value ? QString::number(*value) : QString();
}

} // namespace

CoinPromotionForm::CoinPromotionForm(std::optional<CoinPromotion> existing, CoinFormServices services, bool stackTitles,
                                     QWidget *parent)
    : QWidget(parent), m_existing(std::move(existing)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("coinPromotionForm"));
    const ColorScheme &s = AppTheme::current().scheme();
    // Without an existing promotion m_input keeps its default values, and the widgets below start
    // from those.
    if (m_existing) {
        const CoinPromotion &p = *m_existing;
        m_input.type = p.type;
        m_input.titleEn = p.titleEn;
        m_input.titleKm = p.titleKm;
        m_input.amount = QString::number(coinPromotionAmount(p));
        // A promotion without a product gives an empty string, the same as a field left blank.
        m_input.productId = p.productId.value_or(QString());
        m_input.stockLimit = coinFormOptionalNumber(p.stockLimit);
        m_input.perUserLimit = coinFormOptionalNumber(p.perUserLimit);
        m_input.startsAt = p.startsAt;
        m_input.endsAt = p.endsAt;
        m_input.active = p.isActive;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *title = plainLabel(t(isEdit() ? "coin.promotion_form.edit_title" : "coin.promotion_form.create_title"), this);
    title->setObjectName(QStringLiteral("coinFormTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    column->addWidget(title);

    // The type can be chosen only while creating. An edit has no chips, so m_input.type stays what
    // the existing promotion had.
    if (!isEdit()) {
        auto *typeLabel = plainLabel(t("coin.promotion_form.type"), this);
        typeLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
        column->addWidget(typeLabel);
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        // A button group is exclusive by default, so checking one chip clears the others and
        // setType need not touch them.
        auto *group = new QButtonGroup(this);
        for (const CoinPromotionType type : {CoinPromotionType::fixedCoinPrice, CoinPromotionType::bonusCoins,
                                             CoinPromotionType::bogoCoins}) {
            auto *chip = new QPushButton(t(coinPromotionTypeKey(type)), this);
            chip->setObjectName(QStringLiteral("coinFormType_") + coinPromotionTypeWire(type));
            chip->setCheckable(true);
            chip->setChecked(type == m_input.type);
            // Inside a dialog an auto-default button with the focus would answer Enter; switching
            // that off leaves Enter to the submit button.
            chip->setAutoDefault(false);
            chip->setCursor(Qt::PointingHandCursor);
            // The theme's choice chip: the chosen one is filled and ringed in the primary colour.
            chip->setProperty("chip", true);
            group->addButton(chip);
            connect(chip, &QPushButton::clicked, this, [this, type] { setType(type); });
            chips->addWidget(chip);
        }
        chips->addStretch();
        column->addLayout(chips);
    }

    auto *preview = new QFrame(this);
    preview->setObjectName(QStringLiteral("coinFormPreview"));
    preview->setStyleSheet(QStringLiteral("#coinFormPreview { background: #FFF8E1; border: 1px solid #FFC107; border-radius: 12px; }"));
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(14, 12, 14, 12);
    // Two labels carry the same preview and refreshPreview shows one of them: this one with the
    // coin for a fixed price, the plain wrapping one for the other types.
    m_previewCoin = new CoinLabel(QString(), 18, preview);
    m_previewCoin->setObjectName(QStringLiteral("coinFormPreviewCoin"));
    // The weight is set through the font because CoinLabel measures and paints its text with its
    // own font().
    QFont semibold = m_previewCoin->font();
    semibold.setWeight(QFont::DemiBold);
    m_previewCoin->setFont(semibold);
    m_previewPlain = plainLabel(preview);
    m_previewPlain->setObjectName(QStringLiteral("coinFormPreviewText"));
    m_previewPlain->setWordWrap(true);
    m_previewPlain->setFont(semibold);
    previewRow->addWidget(m_previewCoin);
    previewRow->addWidget(m_previewPlain, 1);
    column->addWidget(preview);

    m_amount = coinFormField("coinFormAmount", m_input.amount, this);
    // The hint only steers an on-screen keyboard; other characters can still be typed or pasted,
    // so submit checks the text.
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    // The caption starts empty and is filled by the setType call at the end of the constructor.
    auto *amountBox = coinFormLabelled(QString(), m_amount, this, &m_amountLabel);
    // The amount has a message line of its own inside its box; limits and dates share m_formError
    // lower down.
    m_amountError = formMessageLine(amountBox, QStringLiteral("coinFormAmountError"));
    amountBox->layout()->addWidget(m_amountError);
    column->addWidget(amountBox);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { refreshPreview(); });

    m_titleEn = coinFormField("coinFormTitleEn", m_input.titleEn, this);
    m_titleKm = coinFormField("coinFormTitleKm", m_input.titleKm, this);
    // One box layout serves both arrangements: the titles stand under each other when stackTitles
    // is set, else side by side with equal shares.
    auto *titles = new QBoxLayout(stackTitles ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    titles->setSpacing(12);
    titles->addWidget(coinFormLabelled(t("coin.promotion_form.title_en"), m_titleEn, this), 1, Qt::AlignTop);
    titles->addWidget(coinFormLabelled(t("coin.promotion_form.title_km"), m_titleKm, this), 1, Qt::AlignTop);
    column->addLayout(titles);

    // The product is asked for only while creating, so input() tests m_product before it reads the
    // field.
    if (!isEdit()) {
        m_product = coinFormField("coinFormProduct", m_input.productId, this);
        column->addWidget(coinFormLabelled(t("coin.promotion_form.product_id"), m_product, this));
    }

    m_stock = coinFormField("coinFormStock", m_input.stockLimit, this);
    m_perUser = coinFormField("coinFormPerUser", m_input.perUserLimit, this);
    m_stock->setInputMethodHints(Qt::ImhDigitsOnly);
    m_perUser->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *limits = new QHBoxLayout;
    limits->setSpacing(12);
    limits->addWidget(coinFormLabelled(t("coin.promotion_form.stock_limit"), m_stock, this), 1);
    limits->addWidget(coinFormLabelled(t("coin.promotion_form.per_user_limit"), m_perUser, this), 1);
    column->addLayout(limits);

    // Captures the colour scheme by reference, which holds because the lambda is called only
    // inside this constructor.
    auto dateButton = [this, &s](const char *name, const char *icon) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(SvgIcon::icon(QLatin1String(icon), s.onSurfaceVariant, 18));
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        // A field-like tile, quieter than the main action under it.
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: 1px solid %1; border-radius: 10px;"
                                             " background: transparent; color: %2; font-weight: 500; }"
                                             " QPushButton:hover { border-color: %3; }")
                                  .arg(s.outline.name(), s.onSurface.name(), s.primary.name()));
        return button;
    };
    m_start = dateButton("coinFormStart", "home_calendar_week");
    m_end = dateButton("coinFormEnd", "coin_calendar_off");
    connect(m_start, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(m_end, &QPushButton::clicked, this, [this] { pickDate(false); });
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(m_start, 1);
    dates->addWidget(m_end, 1);
    column->addLayout(dates);

    // Only an edit can switch a promotion off; input() reports a new one as active.
    if (isEdit()) {
        m_active = new QCheckBox(t("coin.promotion_form.active"), this);
        m_active->setObjectName(QStringLiteral("coinFormActive"));
        m_active->setChecked(m_input.active);
        column->addWidget(m_active);
    }

    // Under the limits and dates it names; its place is kept while empty, so Create never moves.
    m_formError = formMessageLine(this, QStringLiteral("coinFormError"));
    column->addWidget(m_formError);

    m_submit = new QPushButton(t(isEdit() ? "coin.promotion_form.save" : "coin.promotion_form.create"), this);
    m_submit->setObjectName(QStringLiteral("coinFormSubmit"));
    m_submit->setProperty("variant", QStringLiteral("filled"));
    m_submit->setMinimumHeight(46);
    m_submit->setDefault(true);
    m_submit->setCursor(Qt::PointingHandCursor);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_submit);
    submitOnEnter(this, m_submit);

    // A refusal goes as soon as what it names is changed.
    for (QLineEdit *limit : {m_stock, m_perUser})
        connect(limit, &QLineEdit::textChanged, m_formError, [this] { clearFormMessage(m_formError); });
    // The message line is the context object, so the connection ends with it. A changed amount
    // clears only its own message and leaves one about limits or dates standing.
    connect(m_amount, &QLineEdit::textChanged, m_amountError, [this] { clearFormMessage(m_amountError); });

    // These two come last because they write into the caption, the preview and the date buttons
    // made above.
    setType(m_input.type);
    showDates();
}

void CoinPromotionForm::setType(CoinPromotionType type)
{
    // The type is stored before refreshPreview, which reads it to pick the wording. The typed
    // amount is kept, so 50 entered as a price stays 50 when the type becomes a bonus.
    m_input.type = type;
    m_amountLabel->setText(t(coinFormAmountLabelKey(type)));
    refreshPreview();
}

QString CoinPromotionForm::previewText() const
{
    // Trimmed for display only, so a field of blanks shows the placeholder; input() passes the
    // text on as typed.
    const QString typed = m_amount->text().trimmed();
    const QString amount = typed.isEmpty() ? t("coin.promotion_form.preview_placeholder") : typed;
    return t(coinFormPreviewKey(m_input.type), {{"amount", amount}});
}

void CoinPromotionForm::refreshPreview()
{
    const QString text = previewText();
    const bool coin = m_input.type == CoinPromotionType::fixedCoinPrice;
    // Both labels get the text whichever is shown, so neither holds an old one when the type
    // changes.
    m_previewCoin->setText(text);
    m_previewPlain->setText(text);
    m_previewCoin->setVisible(coin);
    m_previewPlain->setVisible(!coin);
}

void CoinPromotionForm::showDates()
{
    // An unset date shows the button's caption in place of a day.
    m_start->setText(m_input.startsAt ? coinLocalDay(*m_input.startsAt) : t("coin.promotion_form.start_date"));
    m_end->setText(m_input.endsAt ? coinLocalDay(*m_input.endsAt) : t("coin.promotion_form.end_date"));
}

void CoinPromotionForm::pickDate(bool start)
{
    // Without a picker service the date buttons do nothing.
    if (!m_services.datePicker)
        return;
    // The clock can be supplied with the services; the system time is used when none is.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const CoinPickerRange range = coinPickerRange(now, start ? m_input.startsAt : m_input.endsAt);
    // The picker answers later, when the form may already be gone; the guarded pointer turns null
    // then and the answer is dropped.
    QPointer<CoinPromotionForm> self(this);
    m_services.datePicker->pick(this, range.first, range.initial, range.last, [self, start](QDate day) {
        if (!self)
            return;
        // The local midnight of the day picked.
        const QDateTime midnight(day, QTime(0, 0));
        (start ? self->m_input.startsAt : self->m_input.endsAt) = midnight;
        // The date message may no longer hold after a new pick, so the shared line is cleared; the
        // next submit checks everything again.
        clearFormMessage(self->m_formError);
        self->showDates();
    });
}

CoinPromotionInput CoinPromotionForm::input() const
{
    // The copy brings the type and the dates, which no text field holds. The other values are
    // overwritten from the widgets, as m_input keeps only their starting values.
    CoinPromotionInput in = m_input;
    in.titleEn = m_titleEn->text();
    in.titleKm = m_titleKm->text();
    in.amount = m_amount->text();
    in.productId = m_product ? m_product->text() : QString();
    in.stockLimit = m_stock->text();
    in.perUserLimit = m_perUser->text();
    // Without the checkbox, as in a new promotion, the answer is active.
    in.active = m_active ? m_active->isChecked() : true;
    return in;
}

void CoinPromotionForm::submit()
{
    const CoinPromotionInput in = input();
    // Every problem at once, the first in view with the focus.
    QList<FormProblem> problems;
    if (!coinPromotionAmountOf(in.amount))
        problems.append({m_amount, m_amountError, t("coin.promotion_form.amount_invalid")});
    // Both limits report on m_formError with the same text, but each names its own field as the
    // place of the problem.
    if (!coinPromotionLimitValid(in.stockLimit))
        problems.append({m_stock, m_formError, t("coin.promotion_form.limit_invalid")});
    if (!coinPromotionLimitValid(in.perUserLimit))
        problems.append({m_perUser, m_formError, t("coin.promotion_form.limit_invalid")});
    // Compared only when both dates are set. An end equal to the start passes, so a promotion can
    // start and end on the same picked day.
    if (in.startsAt && in.endsAt && *in.endsAt < *in.startsAt)
        problems.append({m_end, m_formError, t("coin.promotion_form.dates_invalid")});
    // Two gates: a false from showFormProblems stops here, and so does an error that
    // coinPromotionError finds in the same input. In both cases m_result is untouched and the
    // surface stays open.
    if (!showFormProblems({m_amountError, m_formError}, problems) || coinPromotionError(in))
        return;
    // The edit flag goes along because the body is built for either a new promotion or a change;
    // no body means nothing is submitted.
    std::optional<json::OrderedObject> body = coinPromotionBody(in, isEdit());
    if (!body)
        return;
    // Stored before the signal, since the signal closes the surface and the answer is then read
    // through result().
    m_result = std::move(body);
    Q_EMIT submitted();
}

Job<std::optional<json::OrderedObject>> CoinPromotionForm::show(QWidget *context, std::optional<CoinPromotion> existing,
                                                                 CoinFormServices services)
{
    const int windowWidth = CoinResponsive::windowWidthOf(context);
    const bool dialogSurface = CoinResponsive::useDialogSurface(windowWidth);
    // Titles are stacked only on a phone-wide window that gets the sheet; a dialog keeps them side
    // by side.
    const bool phone = !dialogSurface && CoinResponsive::layoutClass(windowWidth) == CoinLayoutClass::phone;
    // Made without a parent; adding it to the inner column below gives it to the scroll area, and
    // so to the surface.
    auto *form = new CoinPromotionForm(std::move(existing), std::move(services), phone);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("coinFormScroll"));
    // The inner widget follows the width of the viewport, which is why the horizontal bar can be
    // off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    const int padding = CoinResponsive::pagePadding(windowWidth);
    // Only the dialog pads its content here; the sheet gets no margins from this column.
    innerColumn->setContentsMargins(dialogSurface ? padding : 0, dialogSurface ? padding : 0, dialogSurface ? padding : 0,
                                    dialogSurface ? padding : 0);
    innerColumn->addWidget(form);
    innerColumn->addStretch();
    scroll->setWidget(inner);

    QDialog *surface = nullptr;
    // Without a context window the height limits are worked out from 700.
    const int windowHeight = context && context->window() ? context->window()->height() : 700;
    if (dialogSurface) {
        auto *dialog = new QDialog(context ? context->window() : nullptr);
        // The dialog deletes itself on closing, and the form and its fields go with it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(t(form->isEdit() ? "coin.promotion_form.edit_title" : "coin.promotion_form.create_title"));
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(0, 0, 0, 0);
        scroll->setParent(dialog);
        column->addWidget(scroll);
        const int maxWidth = CoinResponsive::layoutClass(windowWidth) == CoinLayoutClass::desktop ? 640 : 600;
        // The window's width less 48, at least 320 and at most maxWidth: with a cap of 600 a
        // window of 620 gives 572 and one of 900 gives 600.
        const int wide = std::min(maxWidth, std::max(320, windowWidth - 48));
        // The form's own height plus both paddings and 8 to spare, at most nine tenths of the
        // window: in a window 800 high a form of 900 gets 720 and scrolls. The button is still in
        // the form when this is measured, so its height is counted.
        const int high = std::min(int(windowHeight * 0.9), form->sizeHint().height() + 2 * padding + 8);
        dialog->resize(wide, std::max(240, high));
        // The same floor of 240 as in the resize, so in a very low window the maximum does not
        // fall below the height just set.
        dialog->setMaximumSize(maxWidth, std::max(240, int(windowHeight * 0.9)));
        surface = dialog;
    } else {
        auto *sheet = new BottomSheet(context, true, 100000);
        scroll->setParent(sheet);
        sheet->column()->addWidget(scroll);
        sheet->setHeights(SheetHeights{0.9, 0.3, 1.0});
        surface = sheet;
    }
    // The main action stays in view under the fields, which scroll.
    if (auto *submit = form->findChild<QPushButton *>(QStringLiteral("coinFormSubmit"))) {
        // Adding the button to this row takes it out of the form's column. Its click still reaches
        // submit(), because the connection belongs to the two objects and not to their place in
        // the layout.
        auto *foot = new QWidget(surface);
        auto *footRow = new QVBoxLayout(foot);
        footRow->setContentsMargins(dialogSurface ? padding : 0, 8, dialogSurface ? padding : 0, dialogSurface ? padding : 0);
        footRow->addWidget(submit);
        // The dialog has its own column to add to; for the sheet the cast gets null and the next
        // branch uses the sheet's column.
        if (auto *column = qobject_cast<QVBoxLayout *>(dialogSurface ? surface->layout() : nullptr))
            column->addWidget(foot);
        else if (auto *sheet = qobject_cast<BottomSheet *>(surface))
            sheet->column()->addWidget(foot);
    }
    surface->setObjectName(QStringLiteral("coinPromotionSurface"));
    // The guard is null once the surface is deleted, so a late signal closes nothing.
    QPointer<QDialog> guard(surface);
    QObject::connect(form, &CoinPromotionForm::submitted, surface, [guard] {
        // The sheet is tried first because it is a QDialog as well, and it is closed through
        // finish() instead of accept().
        if (auto *sheet = qobject_cast<BottomSheet *>(guard.data()))
            sheet->finish();
        else if (guard)
            guard->accept();
    });
    // Waits until the surface closes. Any code but Accepted, such as a dismissal, gives none;
    // after an accepted submit the form's stored body is the answer.
    co_return co_await openForAnswer(surface, [form](QDialog &, int code) -> std::optional<json::OrderedObject> {
        if (code != QDialog::Accepted)
            return std::nullopt;
        return form->result();
    });
}

} // namespace zv

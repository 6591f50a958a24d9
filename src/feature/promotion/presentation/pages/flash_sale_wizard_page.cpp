/*
 * Walks the user through creating or editing a flash sale in two steps, product and terms first,
 * then schedule and summary. Widgets and state sit in Parts, and the page class forwards to it.
 * Edits land in the fields, productId and schedule; input() gathers these into one value that
 * feeds the step-one check, the live summary and the request body. Submitting calls the cubit and
 * ignores what the call returns: the outcome comes back through stateChanged, where applyState
 * adjusts the buttons and onState then reports and closes. Both steps have to be built before
 * showStep, applySchedule or applyState first runs, because these touch the widgets directly.
 */
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"

#include "core/di/service_locator.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/date_picker.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "shared/widgets/time_picker.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/widgets/flash_sale_forms.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"

#include <QFont>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Two numbered circles joined by a line on the primary band; a finished step shows a check.
class FlashSaleStepIndicator final : public QWidget {
public:
    explicit FlashSaleStepIndicator(QWidget *parent) : QWidget(parent), m_move(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("flashSaleStepIndicator"));
        setFixedHeight(64);
        m_move->setDuration(FlashSaleWizardPage::indicatorMs);
        // The animated value is copied to m_shown on each tick, so painting never has to ask the
        // animation where it stands.
        connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_shown = v.toDouble();
            update();
        });
        setProperty("step", 0);
    }
    // Sets the target step at once but lets the line catch up. Restarting from m_shown means a
    // change made mid-run carries on from the drawn position: going back at 0.6 shrinks the line
    // from 0.6 to 0 instead of jumping to 1 first.
    void setStep(int step)
    {
        setProperty("step", step);
        m_move->stop();
        m_move->setStartValue(m_shown);
        m_move->setEndValue(double(step));
        m_move->start();
    }

protected:
    // Circles follow the "step" property and switch at once, while the solid line follows m_shown
    // and grows over the animation.
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), s.primary);
        const int step = property("step").toInt();
        const double r = 15;
        // The circle centres are 40% of the width apart, 220 at most. At width 400 the gap is 160,
        // with centres at x 120 and 280.
        const double gap = std::min(220.0, width() * 0.4);
        const QPointF a(width() / 2.0 - gap / 2, height() / 2.0), b(width() / 2.0 + gap / 2, height() / 2.0);
        QColor dim(Qt::white);
        dim.setAlphaF(0.4f);
        p.setPen(QPen(dim, 2, Qt::DashLine));
        // The line stops 4 pixels short of each circle of radius 15. With centres at 120 and 280
        // it runs from 139 to 261.
        p.drawLine(QPointF(a.x() + r + 4, a.y()), QPointF(b.x() - r - 4, b.y()));
        // Clamped so the solid part can't run past either end of the dashed line beneath it.
        const double solid = std::clamp(m_shown, 0.0, 1.0);
        if (solid > 0) {
            p.setPen(QPen(Qt::white, 2));
            // The full length is gap - 2 * r - 8, the same span as the dashed line. For a gap of
            // 160 that is 122, so a value of 0.5 draws 61 pixels over the dashes.
            p.drawLine(QPointF(a.x() + r + 4, a.y()), QPointF(a.x() + r + 4 + (gap - 2 * r - 8) * solid, a.y()));
        }
        const QPointF centres[] = {a, b};
        for (int i = 0; i < 2; ++i) {
            // At step 0 the first circle is current and the second is dim with a white 2. At step
            // 1 the first is done and shows the check, and the second is current.
            const bool done = i < step, current = i == step;
            p.setPen(Qt::NoPen);
            p.setBrush(done || current ? QColor(Qt::white) : dim);
            p.drawEllipse(centres[i], current ? r + 2 : r, current ? r + 2 : r);
            if (done) {
                p.drawPixmap(QRectF(centres[i].x() - 9, centres[i].y() - 9, 18, 18).toRect(),
                             SvgIcon::pixmap(QStringLiteral("check"), s.primary, 18));
                // A finished circle carries the check in place of its number.
                continue;
            }
            QFont f = font();
            f.setBold(true);
            p.setFont(f);
            p.setPen(current ? s.primary : QColor(Qt::white));
            p.drawText(QRectF(centres[i].x() - r, centres[i].y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(i + 1));
        }
    }

private:
    // Owned by the widget as a QObject child.
    QVariantAnimation *m_move;
    // The drawn position of the line between 0 and 1; it lags behind the "step" property while the
    // animation runs.
    double m_shown = 0;
};

// Makes a bordered card and hands its column back through body for the caller to fill. The name
// doubles as the style sheet's id selector, so the border and background apply to the card itself
// and don't spread to the widgets inside it. It must therefore be usable as a selector and differ
// from the names of its children.
QFrame *flashSaleWizardCard(const QString &name, QWidget *parent, QVBoxLayout **body)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 14px; background: %3; }")
                            .arg(name, s.outlineVariant.name(), s.surface.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    *body = column;
    return card;
}

// The lambda captures the titleKey pointer, not a copy of its text, so pass a string literal, as
// the callers here do.
QWidget *flashSaleWizardHeader(const QString &icon, const char *titleKey, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *mark = plainLabel(row);
    mark->setPixmap(SvgIcon::pixmap(icon, colour, 20));
    layout->addWidget(mark);
    auto *label = plainLabel(row);
    applyTexts(label, [label, titleKey] { label->setText(t(titleKey)); });
    label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px; color: %1;").arg(colour.name()));
    layout->addWidget(label, 1);
    return row;
}

// Field caption above an input. As with the header, key is captured as a pointer and should be a
// literal.
QLabel *flashSaleWizardLabel(const char *key, QWidget *parent)
{
    auto *label = plainLabel(parent);
    applyTexts(label, [label, key] { label->setText(t(key)); });
    label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px; border: none;"));
    return label;
}

} // namespace

// The page's working state and widgets. The pointers are null until the constructor and the two
// build methods set them; apart from applySummary's guard, the methods don't check for that. The
// widgets belong to Qt's parent tree, not to this struct.
struct FlashSaleWizardPage::Parts {
    FlashSaleWizardPage *page = nullptr;
    std::shared_ptr<FlashSaleCubit> cubit;
    // Empty when creating. Whether it holds a value decides the captions, the starting values and
    // whether onNext updates or creates.
    std::optional<FlashSale> edited;
    PromotionPageServices services;
    // Also the index into the steps stack: 0 for product and price, 1 for schedule and summary.
    int step = 0;
    // Kept apart from product because an edited sale knows its product's id from the start, while
    // the product itself is set when the picker reports one.
    QString productId;
    std::optional<Product> product;
    // Start and end in local time. The tiles, chips and pickers all write here and then call
    // applySchedule to show the result.
    FlashSaleSchedule schedule;
    // Mirrors the banner: empty exactly while the banner is hidden. Change it through setError so
    // that the two stay together.
    QString errorText;
    // The rounded discount put in the field when editing, such as 33 for a stored 33.4. input()
    // passes it along with the stored figure, so the text that was filled in can be told from a
    // different one typed later.
    QString filledDiscount;

    QWidget *column = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *navBar = nullptr;
    FlashSaleStepIndicator *indicator = nullptr;
    QStackedWidget *steps = nullptr;
    QGraphicsOpacityEffect *fade = nullptr;
    QPropertyAnimation *fadeIn = nullptr;
    QFrame *banner = nullptr;
    QLabel *bannerText = nullptr;
    ProductPickerWidget *picker = nullptr;
    CustomTextField *price = nullptr;
    CustomTextField *discount = nullptr;
    CustomTextField *quantity = nullptr;
    QPushButton *startTile = nullptr;
    QPushButton *endTile = nullptr;
    // In the order product, price, discount, quantity, duration. A null first entry tells
    // applySummary that step two isn't built yet.
    QLabel *summary[5] = {};
    QPushButton *back = nullptr;
    QPushButton *next = nullptr;
    QWidget *nextSpinner = nullptr;

    FlashSaleWizardInput input() const;
    void setError(const QString &text);
    void showStep(int index);
    void applySchedule();
    void applySummary();
    void applyState();
    void onNext();
    void onBack();
    void pickDateTime(bool start);
    void onState(const FlashSaleState &state);
    QWidget *buildStepOne(QWidget *parent);
    QWidget *buildStepTwo(QWidget *parent);
};

FlashSaleWizardPage::FlashSaleWizardPage(std::shared_ptr<FlashSaleCubit> cubit, std::optional<FlashSale> sale,
                                         PromotionPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("flashSaleWizardPage"));
    m_d->page = this;
    m_d->cubit = std::move(cubit);
    m_d->edited = std::move(sale);
    m_d->services = std::move(services);
    // The caller may supply its own clock; otherwise the system clock is used. Set before the
    // proposed schedule below, which calls it.
    if (!m_d->services.now)
        m_d->services.now = [] { return QDateTime::currentDateTime(); };
    // The service locator is a fallback, asked when the caller gave no repository and one is
    // registered. Otherwise products stays empty and is handed to the picker that way.
    if (!m_d->services.products && sl().isRegistered<ProductRepository>())
        m_d->services.products = sl().get<ProductRepository>();
    const bool edit = m_d->edited.has_value();
    if (edit) {
        // Stored times are turned into local time, since pickDateTime builds its choices as local
        // times as well.
        m_d->schedule = {m_d->edited->startAt.toLocalTime(), m_d->edited->endAt.toLocalTime()};
        m_d->productId = m_d->edited->productId;
    } else {
        m_d->schedule = flashSaleProposedSchedule(m_d->services.now());
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new CustomAppBar(QString(), this);
    applyTexts(bar, [bar, edit] {
        bar->setTitle(t(edit ? "promotion.flash_sale.wizard.title_edit" : "promotion.flash_sale.wizard.title_create"));
    });
    bar->setObjectName(QStringLiteral("flashSaleWizardBar"));
    layout->addWidget(bar);
    m_d->indicator = new FlashSaleStepIndicator(this);
    layout->addWidget(m_d->indicator);

    m_d->scroll = new QScrollArea(this);
    m_d->scroll->setObjectName(QStringLiteral("flashSaleWizardScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_d->scroll, 1);
    // Created without a parent; setWidget below makes the scroll area its owner.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    m_d->column = new QWidget(holder);
    m_d->column->setObjectName(QStringLiteral("flashSaleWizardColumn"));
    centre->addWidget(m_d->column, 1);
    m_d->scroll->setWidget(holder);
    auto *column = new QVBoxLayout(m_d->column);
    column->setContentsMargins(0, 0, 0, 0);
    m_d->steps = new QStackedWidget(m_d->column);
    m_d->steps->setObjectName(QStringLiteral("flashSaleWizardSteps"));
    // The order matters: a page's position in the stack is its step number. Step one is also built
    // first, so the fields that input() reads exist before the summary labels do.
    m_d->steps->addWidget(m_d->buildStepOne(m_d->steps));
    m_d->steps->addWidget(m_d->buildStepTwo(m_d->steps));
    // One effect covers the whole stack, so showStep can fade in whichever step is current with a
    // single animation.
    m_d->fade = new QGraphicsOpacityEffect(m_d->steps);
    m_d->fade->setOpacity(1);
    m_d->steps->setGraphicsEffect(m_d->fade);
    m_d->fadeIn = new QPropertyAnimation(m_d->fade, "opacity", this);
    m_d->fadeIn->setDuration(fadeMs);
    column->addWidget(m_d->steps);
    column->addStretch();

    // The bottom bar.
    const ColorScheme &s = AppTheme::current().scheme();
    auto *navHolder = new QFrame(this);
    navHolder->setObjectName(QStringLiteral("flashSaleWizardNav"));
    navHolder->setStyleSheet(QStringLiteral("#flashSaleWizardNav { background: %1; border-top: 1px solid %2; }")
                                 .arg(s.surface.name(), s.outlineVariant.name()));
    auto *navCentre = new QHBoxLayout(navHolder);
    navCentre->setContentsMargins(16, 10, 16, 10);
    m_d->navBar = new QWidget(navHolder);
    auto *navRow = new QHBoxLayout(m_d->navBar);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(12);
    m_d->back = new QPushButton(m_d->navBar);
    applyTexts(m_d->back, [back = m_d->back] { back->setText(t("common.back")); });
    m_d->back->setObjectName(QStringLiteral("flashSaleWizardBack"));
    m_d->back->setProperty("variant", QStringLiteral("outlined"));
    m_d->back->setMinimumHeight(44);
    navRow->addWidget(m_d->back);
    m_d->next = new QPushButton(m_d->navBar);
    m_d->next->setObjectName(QStringLiteral("flashSaleWizardNext"));
    m_d->next->setProperty("variant", QStringLiteral("filled"));
    m_d->next->setMinimumHeight(44);
    // The spinner is a child of the button and not part of any layout, so resizeEvent centres it
    // by hand using its size of 20.
    auto *spinner = new ArcSpinner(20, 2, 270, 1000, m_d->next);
    spinner->setColor(Qt::white);
    spinner->hide();
    m_d->nextSpinner = spinner;
    navRow->addWidget(m_d->next, 1);
    navCentre->addWidget(m_d->navBar, 1);
    layout->addWidget(navHolder);

    // Starting values.
    if (edit) {
        // Filled in before the textChanged connections below, so setting each field doesn't
        // rebuild the summary; applySchedule does that once at the end.
        const FlashSale &stored = *m_d->edited;
        m_d->price->setText(promotion_text::real(stored.salePrice));
        m_d->quantity->setText(QString::number(stored.quantityLimit));
        m_d->filledDiscount = QString::number(std::llround(stored.discountPercentage));
        m_d->discount->setText(m_d->filledDiscount);
    }
    connect(m_d->back, &QPushButton::clicked, this, [this] { m_d->onBack(); });
    connect(m_d->next, &QPushButton::clicked, this, [this] { m_d->onNext(); });
    for (CustomTextField *f : {m_d->price, m_d->discount, m_d->quantity})
        connect(f, &CustomTextField::textChanged, this, [this] { m_d->applySummary(); });
    // applyState goes first so the buttons match the new state before onState shows a message or
    // leaves the page.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] {
        m_d->applyState();
        m_d->onState(m_d->cubit->state());
    });
    // Fills the tiles and the summary, then the buttons, then the caption and size of the first
    // step. The stack is already at 0, so this showStep neither scrolls nor fades.
    m_d->applySchedule();
    m_d->applyState();
    m_d->showStep(0);
    // What the wizard shows from its state, in a new interface language.
    onLanguageChange(this, [this] {
        // Passing the current step renews the button caption without moving the scroll position or
        // fading, since showStep finds nothing changed.
        m_d->showStep(m_d->step);
        m_d->applySchedule();
    });
}

// Defined here, where Parts is a complete type, because deleting it through the owning pointer
// needs that.
FlashSaleWizardPage::~FlashSaleWizardPage() = default;

// Fixed at construction; nothing later turns a new sale into an edited one, not even a successful
// save.
bool FlashSaleWizardPage::isEditMode() const
{
    return m_d->edited.has_value();
}

int FlashSaleWizardPage::step() const
{
    return m_d->step;
}

// Covers the step-one banner. A bad schedule or a failed save is shown through AppMessage and
// doesn't appear here.
QString FlashSaleWizardPage::errorText() const
{
    return m_d->errorText;
}

// The value being edited, in step with the tile, whether or not it has been submitted.
QDateTime FlashSaleWizardPage::startAt() const
{
    return m_d->schedule.startAt;
}

QDateTime FlashSaleWizardPage::endAt() const
{
    return m_d->schedule.endAt;
}

// Adapts the column's width and side margins to the screen class. Every branch sets a maximum, and
// QWIDGETSIZE_MAX lifts an earlier cap, so shrinking from desktop to phone leaves no stale limit
// behind.
void FlashSaleWizardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const PromotionScreen screen = promotionScreenFor(w);
    const int side = screen == PromotionScreen::desktop ? 32 : screen == PromotionScreen::tablet ? 24 : 16;
    m_d->column->setMaximumWidth(screen == PromotionScreen::desktop ? 900 : screen == PromotionScreen::tablet ? 720 : QWIDGETSIZE_MAX);
    m_d->scroll->widget()->layout()->setContentsMargins(side, 20, side, 20);
    // The button row has its own test on the page width: at 1200 it is capped at 900, at 899 it
    // has no cap.
    m_d->navBar->setMaximumWidth(w >= 900 ? 900 : QWIDGETSIZE_MAX);
    m_d->nextSpinner->move((m_d->next->width() - 20) / 2, (m_d->next->height() - 20) / 2);
}

void FlashSaleWizardPage::keyPressEvent(QKeyEvent *event)
{
    // Enter acts as the Next or submit button when the focused child leaves the key unhandled. The
    // isEnabled test matters because applyState disables the button while submitting, and without
    // it a second Enter would send the request again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_d->next->isEnabled()) {
        m_d->onNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds the product and terms step and sets banner, picker and the three fields. The banner comes
// before the picker because the picker's callback goes through setError.
QWidget *FlashSaleWizardPage::Parts::buildStepOne(QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("flashSaleWizardStep0"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    rows->addWidget(flashSaleWizardHeader(QStringLiteral("home_local_offer"), "promotion.flash_sale.wizard.sections.product_price",
                                            s.primary, body));
    banner = new QFrame(body);
    banner->setObjectName(QStringLiteral("flashSaleWizardBanner"));
    banner->setStyleSheet(QStringLiteral("#flashSaleWizardBanner { background: %1; border-radius: 12px; }").arg(s.errorContainer.name()));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    auto *bannerIcon = plainLabel(banner);
    bannerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), s.onErrorContainer, 20));
    bannerRow->addWidget(bannerIcon);
    bannerText = plainLabel(banner);
    bannerText->setObjectName(QStringLiteral("flashSaleWizardBannerText"));
    bannerText->setWordWrap(true);
    bannerText->setStyleSheet(QStringLiteral("color: %1;").arg(s.onErrorContainer.name()));
    bannerRow->addWidget(bannerText, 1);
    banner->hide();
    rows->addWidget(banner);

    QVBoxLayout *fields = nullptr;
    rows->addWidget(flashSaleWizardCard(QStringLiteral("flashSaleWizardTerms"), body, &fields));
    fields->addWidget(flashSaleWizardLabel("promotion.flash_sale.wizard.fields.product_id.label", body));
    ProductPickerWidget::Options options;
    // Hands the picker the stored product when editing.
    if (edited && !edited->productId.isEmpty())
        options.productId = edited->productId;
    // Runs when the choice changes; an empty optional clears both the product and its id. A new
    // choice also drops the banner, as its message may concern the former product.
    options.onSelected = [this](const std::optional<Product> &picked) {
        product = picked;
        productId = picked ? picked->id : QString();
        setError(QString());
        applySummary();
    };
    picker = new ProductPickerWidget(services.products, std::move(options), body);
    picker->setObjectName(QStringLiteral("flashSaleProductPicker"));
    fields->addWidget(picker);

    // Adds a caption and a text field to the terms card and returns the field. The field's own
    // label stays empty since the caption sits above it.
    const auto field = [&](const char *name, const char *label, const QString &hint, const QString &icon) {
        fields->addWidget(flashSaleWizardLabel(label, body));
        auto *f = new CustomTextField(QString(), 1, body);
        f->setObjectName(QString::fromLatin1(name));
        f->setHint(hint);
        auto *mark = plainLabel(f);
        mark->setPixmap(SvgIcon::pixmap(icon, s.onSurfaceVariant, 18));
        f->setPrefix(mark);
        fields->addWidget(f);
        return f;
    };
    price = field("flashSaleWizardPrice", "promotion.flash_sale.wizard.fields.sale_price.label", QStringLiteral("0.00"),
                  QStringLiteral("home_monetization"));
    discount = field("flashSaleWizardDiscount", "promotion.flash_sale.wizard.fields.discount_percentage.label",
                     QStringLiteral("0\u2013100"), QStringLiteral("percent"));
    quantity = field("flashSaleWizardQuantity", "promotion.flash_sale.wizard.fields.quantity_limit.label", QString(),
                     QStringLiteral("home_inventory"));
    // This hint is a translated text, unlike 0.00 and the percentage range, so it is set through
    // applyTexts and not passed to the helper.
    applyTexts(quantity, [f = quantity] { f->setHint(t("promotion.flash_sale.wizard.fields.quantity_limit.hint")); });
    // What is typed stays: flashSaleStepOneError reads it through the number rule and says why.
    price->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    // The editor may be of another type, in which case the cast gives null and the banner isn't
    // cleared from here.
    if (auto *edit = qobject_cast<QLineEdit *>(price->editor())) {
        // Any change of the price, its text or its cursor, clears the banner.
        QObject::connect(edit, &QLineEdit::textChanged, page, [this] { setError(QString()); });
        QObject::connect(edit, &QLineEdit::cursorPositionChanged, page, [this] { setError(QString()); });
    }
    for (CustomTextField *f : {discount, quantity})
        f->setKeyboardType(Qt::ImhDigitsOnly);
    return body;
}

// Builds the schedule step: the two date tiles, the quick durations and the summary. Filling
// summary at its end is what lets applySummary start working.
QWidget *FlashSaleWizardPage::Parts::buildStepTwo(QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("flashSaleWizardStep1"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    rows->addWidget(flashSaleWizardHeader(QStringLiteral("schedule"), "promotion.flash_sale.wizard.sections.schedule", s.primary, body));

    QVBoxLayout *dates = nullptr;
    rows->addWidget(flashSaleWizardCard(QStringLiteral("flashSaleWizardDates"), body, &dates));
    // Adds a caption and a button that shows a date and time. The button gets a layout of its own
    // to push the pen icon to the right, while its text, set later by applySchedule, stays on the
    // left.
    const auto tile = [&](const char *name, const char *label) {
        dates->addWidget(flashSaleWizardLabel(label, body));
        auto *button = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), s.primary, 18), QString(), body);
        button->setObjectName(QString::fromLatin1(name));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(46);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid %1; border-radius: 10px; padding: 8px 12px;"
                                             " background: transparent; } QPushButton:hover { border-color: %2; }")
                                  .arg(s.outline.name(), s.primary.name()));
        auto *pen = plainLabel(button);
        pen->setPixmap(SvgIcon::pixmap(QStringLiteral("edit"), s.onSurfaceVariant, 16));
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 12, 0);
        row->addStretch();
        row->addWidget(pen);
        dates->addWidget(button);
        return button;
    };
    startTile = tile("flashSaleWizardStart", "promotion.flash_sale.wizard.fields.start_datetime.label");
    auto *divider = new QFrame(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(s.outlineVariant.name()));
    dates->addWidget(divider);
    endTile = tile("flashSaleWizardEnd", "promotion.flash_sale.wizard.fields.end_datetime.label");
    QObject::connect(startTile, &QPushButton::clicked, page, [this] { pickDateTime(true); });
    QObject::connect(endTile, &QPushButton::clicked, page, [this] { pickDateTime(false); });

    QVBoxLayout *quick = nullptr;
    rows->addWidget(flashSaleWizardCard(QStringLiteral("flashSaleWizardQuick"), body, &quick));
    quick->addWidget(flashSaleWizardLabel("promotion.flash_sale.wizard.fields.quick_duration.label", body));
    auto *chips = new QWidget(body);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The label, such as 4h, also forms the chip's object name, flashSaleChip_4h, and is the same
    // in every language.
    for (int hours : {2, 4, 8, 24}) {
        const QString label = QString::number(hours) + u'h';
        auto *chip = new QPushButton(label, chips);
        chip->setObjectName(QStringLiteral("flashSaleChip_") + label);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; padding: 6px 16px;"
                                           " font-weight: 600; }")
                                .arg(s.primaryContainer.name(), s.onPrimaryContainer.name()));
        QObject::connect(chip, &QPushButton::clicked, page, [this, hours] {
            // Counts from the current start and replaces the end: a start at 22:00 with the 4h
            // chip ends at 02:00 the next day. These are elapsed seconds, so across a daylight
            // saving change the clock time can differ by the shift. The chip isn't remembered as a
            // setting.
            schedule.endAt = schedule.startAt.addSecs(qint64(hours) * 3600);
            applySchedule();
        });
        flow->addWidget(chip);
    }
    quick->addWidget(chips);

    QVBoxLayout *sum = nullptr;
    rows->addWidget(flashSaleWizardCard(QStringLiteral("flashSaleWizardSummary"), body, &sum));
    auto *title = flashSaleWizardHeader(QStringLiteral("receipt"), "promotion.flash_sale.wizard.summary.title", s.onSurface, body);
    sum->addWidget(title);
    // labels, names, summary and the values array in applySummary are matched by position, so a
    // new row has to go in the same place in all of them, and the counts of 5 must follow.
    const char *labels[] = {"promotion.flash_sale.wizard.summary.product_id", "promotion.flash_sale.wizard.summary.sale_price",
                            "promotion.flash_sale.wizard.summary.discount", "promotion.flash_sale.wizard.summary.qty_limit",
                            "promotion.flash_sale.wizard.summary.duration"};
    const char *names[] = {"product", "price", "discount", "quantity", "duration"};
    for (int i = 0; i < 5; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *label = plainLabel(body);
        applyTexts(label, [label, key = labels[i]] { label->setText(t(key)); });
        label->setFixedWidth(100);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(s.onSurfaceVariant.name()));
        row->addWidget(label, 0, Qt::AlignTop);
        summary[i] = plainLabel(body);
        summary[i]->setObjectName(QStringLiteral("flashSaleSummary_") + QString::fromLatin1(names[i]));
        summary[i]->setWordWrap(true);
        summary[i]->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
        row->addWidget(summary[i], 1);
        sum->addLayout(row);
    }
    return body;
}

// Takes a snapshot of the form. Texts are passed on as typed, without parsing or trimming here;
// judging them is left to the flashSale functions that receive the result.
FlashSaleWizardInput FlashSaleWizardPage::Parts::input() const
{
    FlashSaleWizardInput in;
    in.productId = productId;
    in.salePrice = price->text();
    in.discount = discount->text();
    in.quantityLimit = quantity->text();
    // With no product reported yet, as when editing before the picker has answered, stockOnHand
    // keeps its default.
    if (product) {
        // Stays empty when the product carries no inventory data, which is different from an empty
        // list of quantities.
        std::optional<QList<double>> quantities;
        if (product->inventories) {
            quantities.emplace();
            // Reserved pieces are taken off per entry, with a missing reservation counted as 0.
            // Entries of 10 with 3 reserved and 5 with none give the list 7, 5.
            for (const InventoryEmbed &entry : *product->inventories)
                quantities->append(entry.quantity - entry.quantityReserved.value_or(0));
        }
        in.stockOnHand = flashSaleStockOnHand(product->trackInventory, product->allowBackorder, quantities);
    }
    in.startAt = schedule.startAt;
    in.endAt = schedule.endAt;
    // A new sale has no stored discount to compare with, so both values are left alone when
    // creating.
    if (edited) {
        in.storedDiscount = edited->discountPercentage;
        in.filledDiscount = filledDiscount;
    }
    return in;
}

// An empty text hides the banner. The early return keeps this cheap, as it is called for each
// change of the price text or cursor.
void FlashSaleWizardPage::Parts::setError(const QString &text)
{
    if (text == errorText)
        return;
    errorText = text;
    bannerText->setText(text);
    banner->setVisible(!text.isEmpty());
}

// Switches to a step and renews all that depends on it. It is also called with the current step,
// to refresh texts, so scrolling and fading depend on changed.
void FlashSaleWizardPage::Parts::showStep(int index)
{
    // Worked out before step and the stack are updated, or it would come out false each time.
    const bool changed = index != step || steps->currentIndex() != index;
    step = index;
    steps->setCurrentIndex(index);
    // The stack is as tall as the step shown, so a short step is not spread over a tall one's height.
    for (int i = 0; i < steps->count(); ++i) {
        // A stacked layout leaves pages with the Ignored policy out of its size hint, so the
        // visible page alone sets the height.
        const QSizePolicy::Policy policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        steps->widget(i)->setSizePolicy(policy, policy);
    }
    steps->updateGeometry();
    indicator->setStep(index);
    next->setText(index == 0 ? t("promotion.common.next")
                             : t(edited ? "promotion.flash_sale.wizard.submit.update" : "promotion.flash_sale.wizard.submit.create"));
    // Has to follow the caption: while a save is running it empties the text again in favour of
    // the spinner.
    applyState();
    if (changed) {
        // Each step starts at its top, not where the other one was scrolled to.
        scroll->verticalScrollBar()->setValue(0);
        // Stopped first so that switching steps quickly starts the new fade at zero opacity.
        fadeIn->stop();
        fadeIn->setStartValue(0.0);
        fadeIn->setEndValue(1.0);
        fadeIn->start();
    }
    applySummary();
}

// Call after each change to schedule; the tiles and the duration in the summary don't follow it by
// themselves.
void FlashSaleWizardPage::Parts::applySchedule()
{
    startTile->setText(flashSaleTileText(schedule.startAt));
    endTile->setText(flashSaleTileText(schedule.endAt));
    applySummary();
}

void FlashSaleWizardPage::Parts::applySummary()
{
    // Guards more than the labels. If the picker reports a product while step one is still being
    // built, price, discount and quantity are null too, and input() below would read them.
    if (!summary[0])
        return;
    // Name and SKU are empty until the picker reports the product; the id still arrives through
    // input().
    const FlashSaleSummary s = flashSaleSummary(input(), product ? product->name : QString(), product ? product->sku : QString());
    const QString values[] = {s.product, s.salePrice, s.discount, s.quantityLimit, s.duration};
    for (int i = 0; i < 5; ++i)
        summary[i]->setText(values[i]);
}

// Locks both buttons while a submission runs and swaps the caption for the spinner.
void FlashSaleWizardPage::Parts::applyState()
{
    const bool busy = std::holds_alternative<flash_sale_state::Submitting>(cubit->state());
    back->setEnabled(!busy);
    next->setEnabled(!busy);
    nextSpinner->setVisible(busy);
    // The empty caption doubles as the mark that it was taken away: once no longer busy, an empty
    // text is filled in again for the current step, and any other text is left as it is.
    if (busy)
        next->setText(QString());
    else if (next->text().isEmpty())
        next->setText(step == 0 ? t("promotion.common.next")
                                : t(edited ? "promotion.flash_sale.wizard.submit.update" : "promotion.flash_sale.wizard.submit.create"));
}

// Serves both the button and the Enter key. Step one checks its fields before moving on; step two
// checks the schedule and submits.
void FlashSaleWizardPage::Parts::onNext()
{
    if (step == 0) {
        // An empty string means the fields passed. Otherwise the text goes to the banner and the
        // wizard stays on this step.
        const QString error = flashSaleStepOneError(input());
        if (!error.isEmpty()) {
            setError(error);
            // The message sits above the fields: the one being edited may have scrolled it away.
            scroll->verticalScrollBar()->setValue(0);
            return;
        }
        showStep(1);
        return;
    }
    // Read once, so the schedule that is checked and the body that is sent come from the same
    // values.
    const FlashSaleWizardInput in = input();
    if (!flashSaleScheduleValid(in)) {
        AppMessage::error(page, t("promotion.flash_sale.wizard.validation.end_after_start"));
        return;
    }
    json::OrderedObject body = flashSaleWizardBody(in);
    // The returned value is dropped on purpose here: success and failure arrive as states and are
    // handled in onState.
    if (edited)
        (void)cubit->updateFlashSale(edited->id, std::move(body));
    else
        (void)cubit->createFlashSale(std::move(body));
}

// From step two this returns to step one with everything typed still in place; from step one it
// leaves the page.
void FlashSaleWizardPage::Parts::onBack()
{
    if (step == 1) {
        showStep(0);
        return;
    }
    goBack(page);
}

// Asks for a day and then a time, and changes the schedule after both are given, so stopping after
// the day leaves it untouched.
void FlashSaleWizardPage::Parts::pickDateTime(bool start)
{
    // Without both pickers a click on a tile does nothing.
    if (!services.datePicker || !services.timePicker)
        return;
    const QDateTime current = start ? schedule.startAt : schedule.endAt;
    const FlashSaleCalendarRange range = flashSaleCalendarRange(services.now(), current.date());
    // The callbacks may run after the page is gone. Parts dies with the page, so self has to be
    // tested before page, schedule or any other member is used, and again in the second callback,
    // as the page can close between the two pickers.
    QPointer<FlashSaleWizardPage> self(page);
    const auto times = services.timePicker;
    services.datePicker->pick(page, range.first, range.initial, range.last, [self, this, start, current, times](QDate day) {
        if (!self)
            return;
        times->pick(page, current.time(), [self, this, start, day](QTime time) {
            if (!self)
                return;
            // Seconds are dropped: a time of 14:30:45 becomes 14:30:00.
            const QDateTime chosen(day, QTime(time.hour(), time.minute()));
            // A new start passes through flashSaleWithStart, which returns a whole schedule and so
            // may set the end too. A new end is stored as chosen, even if it lies before the
            // start; onNext refuses such a schedule at submit.
            if (start)
                schedule = flashSaleWithStart(schedule, chosen);
            else
                schedule.endAt = chosen;
            applySchedule();
        });
    });
}

// Reacts to the outcome of a save; states other than success and error need nothing here.
void FlashSaleWizardPage::Parts::onState(const FlashSaleState &state)
{
    if (std::holds_alternative<flash_sale_state::Success>(state)) {
        AppMessage::success(page, t(edited ? "promotion.flash_sale.wizard.snackbar.updated" : "promotion.flash_sale.wizard.snackbar.created"));
        // Must come before goBack, since the unsaved-input guard set in the constructor would
        // otherwise still see edits and ask about leaving.
        markInputSaved(page);
        goBack(page);
    } else if (const auto *error = std::get_if<flash_sale_state::Error>(&state)) {
        // The page stays open with its input intact, and applyState has already enabled the
        // buttons again, so the user can correct and resubmit.
        AppMessage::error(page, error->message);
    }
}

} // namespace zv

/*
 * Shows a store owner the current plan, usage meters, any unpaid invoice and the plans on offer,
 * and starts upgrades and the cancelling of auto-renewal. Data flows one way: the cubit loads or
 * submits, emits stateChanged, and render() picks one of four stacked views, building the list
 * anew from the state. User actions run as coroutines that open a sheet or a confirmation, wait
 * for the answer and then call the cubit, so the page may be gone when they resume. An invoice
 * that a request has just made comes back through the state as a one-time event, which render()
 * turns into a sheet.
 */
#include "feature/subscription/presentation/pages/subscription_page.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/subscription/presentation/cubit/subscription_cubit.h"
#include "feature/subscription/presentation/widgets/subscription_look.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace zv {

namespace {

// Names this page to detach(), which runs the invoice sheet's coroutine without a caller waiting
// for it.
const QString kSubscriptionPageTag = QStringLiteral("[SubscriptionPage]");
const QColor kSubscriptionNearBlack(0x21, 0x21, 0x21);
// The warning has two shades: this darker one is for the amount text on a white card, the lighter
// one below fills the meter bar.
const QColor kSubscriptionWarnText(0xEF, 0x6C, 0x00);
const QColor kSubscriptionWarnBar(0xFF, 0x98, 0x00);
const QColor kSubscriptionGreen(0x4C, 0xAF, 0x50);

// Gives the colour as #AARRGGBB, the order Qt style sheets read, so translucent colours keep their
// alpha; kSubscriptionGreen becomes #ff4caf50.
QString subscriptionCss(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

QLabel *subscriptionLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr)
{
    // No colour override is passed here; callers that need a fixed colour apply
    // subscriptionColor() or their own style sheet afterwards.
    auto *label = plainLabel(text, PlainLook{role, std::nullopt, 0, true}, parent);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

// Renders the icon for the pixel ratio of the parent, or for 1.0 without one, and fixes the label
// at `size` logical pixels. The pixmap is made once, so a later theme or ratio change needs a new
// label.
QLabel *subscriptionIcon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *icon = plainLabel(parent);
    icon->setPixmap(SvgIcon::pixmap(name, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    icon->setFixedSize(size, size);
    return icon;
}

// Secondary texts and marks: the theme's muted ink, readable on every surface of the page.
QColor subscriptionMuted()
{
    return AppTheme::current().scheme().onSurfaceVariant;
}

// Replaces the label's whole style sheet, so a label with its own padding or background, such as
// the plan chip, must set its colour in that sheet instead of calling this. The colour is also
// kept as a property, since it can't be read back easily from the sheet text.
void subscriptionColor(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(subscriptionCss(color)));
    label->setProperty("textColor", color);
}

// A filled button in `color`; a small spinner stands in for the text while `busy`. The text is
// white where white reads on the fill, else the theme's dark ink; a fill on which neither
// reads is deepened until white does.
QPushButton *subscriptionFilledButton(const QString &text, const QColor &color, QWidget *parent, const char *objectName,
                                      bool busy = false)
{
    QColor fill = color;
    QColor ink = Qt::white;
    const QColor dark = AppTheme::current().scheme().onPrimary;
    // 4.5 is the WCAG minimum contrast for normal text. If white reaches 3.0 on the fill and the
    // dark ink 6.0, the ink turns dark and the fill stays; if white reaches 4.0 and the dark ink
    // 4.2, the ink stays white and the fill is changed instead.
    if (contrastRatio(ink, fill) < 4.5) {
        if (contrastRatio(dark, fill) >= 4.5)
            ink = dark;
        else
            fill = readableOn(fill, ink);
    }
    auto *button = new QPushButton(busy ? QString() : text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumHeight(42);
    button->setCursor(Qt::PointingHandCursor);
    // The three-argument arg() fills the places by number, not by position: %1 is the fill, %2 the
    // disabled fill and %3 the ink. A busy button is disabled too, so it takes the %2 rule, but at
    // 0.75 instead of 0.45 opacity, which keeps it looking active rather than unavailable.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 10px; "
                                         "font-weight: 600; padding: 8px 16px; } QPushButton:disabled { background: %2; }")
                              .arg(subscriptionCss(fill), subscriptionCss(withOpacity(fill, busy ? 0.75 : 0.45)), subscriptionCss(ink)));
    button->setProperty("busy", busy);
    if (busy) {
        // Disabling blocks a second click while the request runs. Nothing here enables the button
        // again: the page builds a new one when the state changes.
        button->setEnabled(false);
        auto *spinner = new ArcSpinner(18, 2, 270, 900, button);
        spinner->setObjectName(QStringLiteral("subscriptionButtonSpinner"));
        spinner->setColor(ink);
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(spinner, 0, Qt::AlignCenter);
        spinner->setFixedSize(20, 20);
    }
    return button;
}

// The card of the current plan: a diagonal gradient of the tier colour.
class SubscriptionGradientCard final : public QFrame {
public:
    // Paints its own background instead of using a style sheet; child labels are laid over it and
    // must have transparent backgrounds for the gradient to show.
    SubscriptionGradientCard(const QColor &color, QWidget *parent) : QFrame(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        // The top-left corner is slightly translucent, so a little of the page's grey lightens the
        // tier colour there; the bottom-right corner is the full colour.
        gradient.setColorAt(0, withOpacity(m_color, 0.92));
        gradient.setColorAt(1, m_color);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(path, gradient);
    }

private:
    QColor m_color;
};

// The thin bar of a usage meter on its light grey track.
class SubscriptionMeterBar final : public QWidget {
public:
    // `share` is the filled part of the width, where 1.0 is full. It is not clamped: at 200 pixels
    // wide, a share of 1.3 asks for a 260 pixel bar, which the widget's edge clips so that it
    // looks full.
    SubscriptionMeterBar(double share, const QColor &color, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("subscriptionMeterBar"));
        // The height of 6 goes with the corner radius of 3 in paintEvent(), which gives fully
        // round ends; change them together.
        setFixedHeight(6);
        setProperty("share", share);
        setProperty("barColor", color);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEE, 0xEE, 0xEE));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // Share and colour live only in the dynamic properties, so those names are part of how the
        // bar works. A share of zero or less leaves just the track.
        const double share = property("share").toDouble();
        if (share > 0) {
            p.setBrush(property("barColor").value<QColor>());
            p.drawRoundedRect(QRectF(0, 0, width() * share, height()), 3, 3);
        }
    }
};

// The banner names the end of the grace period when the status has one, shown in the user's local
// time, and otherwise uses a text without a date. Its orange tones are fixed and do not follow the
// theme.
QWidget *subscriptionPastDueBanner(const StoreSubscriptionStatus &status, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("subscriptionPastDueBanner"));
    box->setProperty("background", QColor(0xFF, 0xF3, 0xE0));
    box->setStyleSheet(QStringLiteral("#subscriptionPastDueBanner { background: #FFF3E0; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    const QColor dark(0xE6, 0x51, 0x00);
    row->addWidget(subscriptionIcon(QStringLiteral("warning"), dark, 22, box), 0, Qt::AlignTop);
    const QString text = status.graceUntil
        ? t("subscription.past_due_until", {{"date", fmt::shortDate(status.graceUntil->toLocalTime())}})
        : t("subscription.past_due");
    auto *label = subscriptionLabel(text, TextRole::bodyMedium, box, "subscriptionPastDueText");
    subscriptionColor(label, dark);
    row->addWidget(label, 1);
    return box;
}

// Builds one row of icon, label and "used / limit" with a bar under it. A missing limit means
// unlimited. A missing ratio means that no share can be worked out, and this is handled apart from
// a ratio of zero.
QWidget *subscriptionUsageMeter(const QString &icon, const QString &labelText, qint64 used, std::optional<qint64> limit,
                                std::optional<double> ratio, QWidget *parent)
{
    auto *meter = new QWidget(parent);
    meter->setObjectName(QStringLiteral("subscriptionUsageMeter"));
    auto *column = new QVBoxLayout(meter);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The warning starts at exactly 80 percent: a ratio of 0.80 colours the amount and the bar
    // orange, 0.79 does not. Without a ratio there is no warning.
    const bool warning = ratio && *ratio >= 0.8;
    row->addWidget(subscriptionIcon(icon, subscriptionMuted(), 20, meter));
    auto *label = subscriptionLabel(labelText, TextRole::bodyMedium, meter, "subscriptionMeterLabel");
    row->addWidget(label, 1);
    const QString amount = fmt::count(used) + QStringLiteral(" / ") + (limit ? fmt::count(*limit) : t("subscription.unlimited"));
    auto *value = subscriptionLabel(amount, TextRole::titleSmall, meter, "subscriptionMeterText");
    value->setWordWrap(false);
    subscriptionColor(value, warning ? kSubscriptionWarnText : kSubscriptionNearBlack);
    row->addWidget(value);
    column->addLayout(row);
    // An unlimited meter has no true share, so it gets a token 12 percent in green to avoid
    // looking empty. A limit without a ratio gives an empty bar. With a ratio of 0.85 the bar is
    // 85 percent full and orange, with 0.5 it is half full in the theme's primary colour.
    const double share = ratio ? *ratio : (!limit ? 0.12 : 0.0);
    const QColor color = !ratio ? kSubscriptionGreen : warning ? kSubscriptionWarnBar : AppTheme::current().scheme().primary;
    column->addWidget(new SubscriptionMeterBar(share, color, meter));
    return meter;
}

// The style rule selects by object name, so border and background stay on the card and do not
// spread to the labels inside it. The same name serves as selector and as objectName, and must
// therefore be a valid style sheet identifier.
QFrame *subscriptionWhiteCard(const char *objectName, QWidget *parent, int borderWidth = 0, const QColor &border = {})
{
    auto *card = new QFrame(parent);
    card->setObjectName(QLatin1String(objectName));
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 14px; border: %2px solid %3; }")
                            .arg(QLatin1String(objectName))
                            .arg(borderWidth)
                            .arg(borderWidth ? subscriptionCss(border) : QStringLiteral("transparent")));
    // Kept as a property so that the emphasis of a card, 2 for the current plan and 1 for the
    // others, can be read without parsing its style sheet.
    card->setProperty("borderWidth", borderWidth);
    return card;
}

// The owner's choice of interval on the upgrade sheet.
class SubscriptionIntervalOption final : public QPushButton {
public:
    SubscriptionIntervalOption(const QString &title, const QString &subtitle, const char *objectName, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(QLatin1String(objectName));
        setCheckable(true);
        // Without this the option could become the dialog's default button when focused, and Enter
        // would pick an interval instead of pressing the continue button.
        setAutoDefault(false);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        m_mark = plainLabel(this);
        m_mark->setFixedSize(20, 20);
        row->addWidget(m_mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = subscriptionLabel(title, TextRole::titleSmall, this, "subscriptionIntervalTitle");
        auto *subtitleLabel = subscriptionLabel(subtitle, TextRole::bodySmall, this);
        subscriptionColor(subtitleLabel, subscriptionMuted());
        for (QLabel *l : {titleLabel, subtitleLabel}) {
            // The labels lie on top of the button and would otherwise be the widgets under the
            // pointer; letting the mouse through makes the whole option one click target.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(l);
        }
        m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addLayout(texts, 1);
        // toggled fires only on a change of the checked state, so restyle() is also called once by
        // hand for the first look. That call needs m_mark, which is why it stands at the end.
        connect(this, &QPushButton::toggled, this, [this] { restyle(); });
        restyle();
    }
    // QPushButton works out its hint from its own text and icon, both empty here, so the size has
    // to come from the layout. The height never falls below the 64 set as the minimum.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 64)); }

private:
    // Redraws border and radio mark from isChecked(). It changes nothing but looks, so it can be
    // called at any time after construction.
    void restyle()
    {
        const QColor primary = AppTheme::current().scheme().primary;
        const bool on = isChecked();
        setStyleSheet(QStringLiteral("QPushButton { background: white; text-align: left; border-radius: 12px; border: %1px solid %2; }")
                          .arg(on ? 2 : 1)
                          .arg(subscriptionCss(on ? primary : QColor(0xBD, 0xBD, 0xBD))));
        // 40 by 40 device pixels at ratio 2 make 20 by 20 logical units, the fixed size of m_mark.
        // Drawing is in logical units: the ring spans 2 to 18, and the dot spans 6 to 14 around
        // the same centre at 10.
        QPixmap mark(40, 40);
        mark.setDevicePixelRatio(2);
        mark.fill(Qt::transparent);
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(on ? primary : subscriptionMuted(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawEllipse(QRectF(6, 6, 8, 8));
        }
        // The painter must be finished before the pixmap is handed over, since it still has the
        // pixmap open as its paint device until then.
        p.end();
        m_mark->setPixmap(mark);
    }

    QLabel *m_mark;
};

// The sheet on which the owner picks the interval of an upgrade; `chosen` holds "month" or
// "year", and the sheet is accepted only by the continue button.
class SubscriptionUpgradeSheet final : public BottomSheet {
public:
    SubscriptionUpgradeSheet(QWidget *anchor, const StorePlanDef &plan) : BottomSheet(anchor, true, 560)
    {
        setObjectName(QStringLiteral("subscriptionUpgradeSheet"));
        // The sheet deletes itself when closed, so its choice has to be read through
        // openForAnswer() and not from a pointer kept after the wait.
        setAttribute(Qt::WA_DeleteOnClose);
        const QColor color = subscriptionTierColor(plan.tier);
        QVBoxLayout *c = column();
        c->setSpacing(12);
        auto *title = subscriptionLabel(t("subscription.upgrade_to", {{"tier", plan.name}}), TextRole::titleLarge, this,
                                        "subscriptionUpgradeTitle");
        c->addWidget(title);
        m_month = new SubscriptionIntervalOption(subscriptionMoney(plan.monthlyPriceCents) + QStringLiteral(" / ") + t("subscription.month"),
                                                 t("subscription.billed_monthly"), "subscriptionIntervalMonth", this);
        m_year = new SubscriptionIntervalOption(subscriptionMoney(plan.yearlyPriceCents) + QStringLiteral(" / ") + t("subscription.year"),
                                                t("subscription.billed_yearly"), "subscriptionIntervalYear", this);
        // Matches the initial value of m_chosen; the two must agree, or the sheet would show one
        // interval and report the other.
        m_month->setChecked(true);
        // clicked comes from the user alone and not from setChecked(), so choose() can set both
        // options without calling itself again.
        connect(m_month, &QPushButton::clicked, this, [this] { choose(QStringLiteral("month")); });
        connect(m_year, &QPushButton::clicked, this, [this] { choose(QStringLiteral("year")); });
        c->addWidget(m_month);
        c->addWidget(m_year);
        auto *go = subscriptionFilledButton(t("subscription.continue_payment"), color, this, "subscriptionContinuePayment");
        go->setDefault(true);
        go->setAutoDefault(true);
        connect(go, &QPushButton::clicked, this, [this, go] {
            // The button is disabled before finish(), so a quick second click cannot finish the
            // sheet twice. m_continued is set before it as well, because the answer is read once
            // the sheet has finished.
            go->setEnabled(false);
            m_continued = true;
            finish();
        });
        c->addSpacing(4);
        c->addWidget(go);
    }
    QString chosen() const { return m_chosen; }
    bool continued() const { return m_continued; }

private:
    // Sets both options, including the one clicked: a checkable button toggles itself first, so
    // clicking the month option when it is already selected would leave it unchecked, and this
    // checks it again. One option is therefore selected at any time.
    void choose(const QString &interval)
    {
        m_chosen = interval;
        m_month->setChecked(interval == u"month");
        m_year->setChecked(interval == u"year");
    }

    SubscriptionIntervalOption *m_month;
    SubscriptionIntervalOption *m_year;
    QString m_chosen = QStringLiteral("month");
    // Stays false when the sheet is dismissed in any other way, which tells the caller to drop the
    // preselected interval instead of acting on it.
    bool m_continued = false;
};

// Shows how to pay an invoice: amount, tier and the reference, which can be selected or copied. It
// is informational and gives no answer back, so it serves both a new invoice and one that is still
// pending.
class SubscriptionInvoiceSheet final : public BottomSheet {
public:
    SubscriptionInvoiceSheet(QWidget *anchor, const PlanInvoice &invoice) : BottomSheet(anchor, true, 560)
    {
        setObjectName(QStringLiteral("subscriptionInvoiceSheet"));
        setAttribute(Qt::WA_DeleteOnClose);
        QVBoxLayout *c = column();
        c->setSpacing(12);
        const AppTheme &theme = AppTheme::current();
        const QColor primary = theme.scheme().primary;
        // The amber is a fill; marks on the sheet and the reference box take its readable form.
        const QColor boxFill = theme.scheme().surfaceContainerHigh;
        // Thin strokes paint lighter than their colour: icons take a wider margin than text.
        const QColor mark = readableOn(theme.primaryText(), boxFill, 6.0);
        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(subscriptionIcon(QStringLiteral("receipt"), mark, 28, this));
        head->addWidget(subscriptionLabel(t("subscription.invoice_title"), TextRole::titleLarge, this, "subscriptionInvoiceTitle"), 1);
        c->addLayout(head);
        c->addWidget(subscriptionLabel(t("subscription.invoice_body", {{"amount", subscriptionMoney(invoice.amountCents)},
                                                                       {"tier", invoice.tier.toUpper()}}),
                                       TextRole::bodyMedium, this, "subscriptionInvoiceBody"));
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("subscriptionReferenceBox"));
        box->setStyleSheet(QStringLiteral("#subscriptionReferenceBox { background: %1; border-radius: 10px; }").arg(boxFill.name()));
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(14, 10, 8, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *label = subscriptionLabel(t("subscription.reference_label"), TextRole::bodySmall, box);
        subscriptionColor(label, subscriptionMuted());
        texts->addWidget(label);
        auto *reference = subscriptionLabel(invoice.reference, TextRole::titleMedium, box, "subscriptionReference");
        // A label's font is read-only through font(), so a copy is changed and set back. Bold and
        // half a pixel of extra spacing make the characters of the reference easier to tell apart.
        QFont bold = reference->font();
        bold.setBold(true);
        bold.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        reference->setFont(bold);
        reference->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        texts->addWidget(reference);
        boxRow->addLayout(texts, 1);
        auto *copy = new QPushButton(box);
        copy->setObjectName(QStringLiteral("subscriptionCopyReference"));
        copy->setIcon(SvgIcon::icon(QStringLiteral("content_copy"), mark, 20));
        copy->setFlat(true);
        // Leaves Enter to the default button at the bottom of the sheet.
        copy->setAutoDefault(false);
        copy->setCursor(Qt::PointingHandCursor);
        copy->setToolTip(t("subscription.reference_label"));
        // The handler keeps its own copy of the string, since `invoice` is a reference that need
        // not outlive the constructor.
        const QString text = invoice.reference;
        connect(copy, &QPushButton::clicked, this, [this, text] {
            QGuiApplication::clipboard()->setText(text);
            SnackBar::show(this, t("subscription.reference_copied"));
        });
        boxRow->addWidget(copy);
        c->addWidget(box);
        auto *foot = subscriptionLabel(t("subscription.invoice_footnote"), TextRole::bodySmall, this, "subscriptionInvoiceFootnote");
        subscriptionColor(foot, subscriptionMuted());
        c->addWidget(foot);
        auto *done = subscriptionFilledButton(t("subscription.got_it"), primary, this, "subscriptionGotIt");
        done->setDefault(true);
        connect(done, &QPushButton::clicked, this, &BottomSheet::finish);
        c->addWidget(done);
    }
};

} // namespace

// The widgets and the cubit are held as plain pointers because the page's QObject tree owns them.
// Only the refresh controller is shared, with the refresher.
struct SubscriptionPage::Private {
    SubscriptionCubit *cubit = nullptr;
    QStackedWidget *stack = nullptr;
    QWidget *loading = nullptr;
    QWidget *failure = nullptr;
    QLabel *failureText = nullptr;
    QWidget *empty = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    EasyRefresher *refresher = nullptr;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    // True from a pull to refresh until the first state that is not loading. Loads started by the
    // constructor or the retry button leave it false, so the controller gets no completion for a
    // refresh it did not start.
    bool refreshing = false;
    // Serial of the last invoice event that opened a sheet. Zero stands for none, so an event with
    // serial 0 would not be shown.
    quint64 announcedInvoice = 0;
};

SubscriptionPage::SubscriptionPage(std::shared_ptr<SubscriptionRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("subscriptionPage"));
    // As a child of the page the cubit is deleted by the QObject base, after m_d has been
    // destroyed; the destructor closes it earlier for that reason.
    m_d->cubit = new SubscriptionCubit(std::move(repository), this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);

    auto *bar = new CustomAppBar(t("subscription.title"), this);
    m_d->stack = new QStackedWidget(this);

    m_d->loading = new QWidget(m_d->stack);
    m_d->loading->setObjectName(QStringLiteral("subscriptionLoading"));
    auto *loadingLayout = new QVBoxLayout(m_d->loading);
    loadingLayout->addWidget(new ArcSpinner(36, 3, 270, 900, m_d->loading), 0, Qt::AlignCenter);

    m_d->failure = new QWidget(m_d->stack);
    m_d->failure->setObjectName(QStringLiteral("subscriptionErrorRetry"));
    auto *failureLayout = new QVBoxLayout(m_d->failure);
    failureLayout->addStretch();
    failureLayout->addWidget(subscriptionIcon(QStringLiteral("cloud_off"), subscriptionMuted(), 48, m_d->failure), 0, Qt::AlignCenter);
    m_d->failureText = subscriptionLabel(QString(), TextRole::bodyLarge, m_d->failure, "subscriptionErrorText");
    m_d->failureText->setAlignment(Qt::AlignCenter);
    failureLayout->addWidget(m_d->failureText);
    auto *retry = subscriptionFilledButton(t("subscription.retry"), AppTheme::current().scheme().primary, m_d->failure,
                                           "subscriptionRetry");
    // The result of load() is not awaited: success and failure both arrive through stateChanged
    // and render().
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->load(); });
    failureLayout->addWidget(retry, 0, Qt::AlignCenter);
    failureLayout->addStretch();

    // A blank view for a state that has no status, is not loading and holds no error.
    m_d->empty = new QWidget(m_d->stack);

    auto *listHost = new QWidget(m_d->stack);
    auto *listLayout = new QVBoxLayout(listHost);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_d->scroll = new QScrollArea(listHost);
    m_d->scroll->setObjectName(QStringLiteral("subscriptionList"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selector names subscriptionContent, the object name that buildContent() gives its root.
    // Rename both together, or the content may cover the page's grey background.
    m_d->scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#subscriptionContent { background: transparent; }"));
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, listHost);
    // The list is complete after one load, so there are no further pages to fetch.
    m_d->refresher->setHasMore(false);
    // The flag is set before load(), as the load may change the state before it returns, and
    // render() must already know that a refresh is waiting.
    m_d->refresher->setOnRefresh([this] {
        m_d->refreshing = true;
        (void)m_d->cubit->load();
    });
    listLayout->addWidget(m_d->refresher);

    // The order matters: render() selects the list by its index 3, while the other views are
    // selected by pointer. A view added before listHost would shift that index.
    m_d->stack->addWidget(m_d->loading);
    m_d->stack->addWidget(m_d->failure);
    m_d->stack->addWidget(m_d->empty);
    m_d->stack->addWidget(listHost);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_d->stack, 1);

    // Connected before the first load, so no change is missed. The direct render() gives the stack
    // a view that fits the initial state instead of whichever was added first.
    connect(m_d->cubit, &StateHolder::stateChanged, this, [this] { render(); });
    render();
    (void)m_d->cubit->load();
}

SubscriptionPage::~SubscriptionPage()
{
    // Both calls run while m_d is still alive. Moving them to a later stage of destruction would
    // leave the members they reach already released.
    m_d->controller->dispose();
    m_d->cubit->close();
}

SubscriptionCubit *SubscriptionPage::cubit() const
{
    return m_d->cubit;
}

// Opens the sheet and returns at once. The sheet deletes itself on closing, so nothing here keeps
// the pointer.
void SubscriptionPage::showInvoiceSheet(QWidget *anchor, const PlanInvoice &invoice)
{
    auto *sheet = new SubscriptionInvoiceSheet(anchor, invoice);
    // The dialog is a parameter and not a capture: parameters are copied into the coroutine frame,
    // whereas captures live in the lambda object, which is gone when this method returns.
    auto run = [](QDialog *dialog) -> QCoro::Task<> { co_await openDialog(dialog); };
    detach(run(sheet), kSubscriptionPageTag);
}

// Runs on every state change and must cope with any order of states. The views for loading,
// failure and empty are for a page without a status; once a status is there, the list stays on
// screen during later loads and errors.
void SubscriptionPage::render()
{
    const SubscriptionState &state = m_d->cubit->state();
    // Ends a pull to refresh at the first state that is no longer loading. The flag is cleared
    // before the controller is told, so a nested call of render() would not complete the same
    // refresh twice.
    if (m_d->refreshing && !state.isLoading) {
        m_d->refreshing = false;
        m_d->controller->refreshCompleted(true);
    }
    if (state.isLoading && !state.status) {
        m_d->stack->setCurrentWidget(m_d->loading);
    } else if (state.error && !state.status) {
        m_d->failureText->setText(*state.error);
        m_d->stack->setCurrentWidget(m_d->failure);
    } else if (!state.status) {
        m_d->stack->setCurrentWidget(m_d->empty);
    } else {
        // Every state change swaps the whole content, so the scroll position is read before the
        // swap and written back after it. Otherwise a click on a plan far down the list could lose
        // the user's place.
        const int scrolled = m_d->scroll->verticalScrollBar() ? m_d->scroll->verticalScrollBar()->value() : 0;
        QWidget *content = buildContent(state);
        // A plan card's button may have brought this state: the old content is retired, not deleted.
        replaceScrollContent(m_d->scroll, content);
        m_d->content = content;
        m_d->scroll->verticalScrollBar()->setValue(scrolled);
        m_d->stack->setCurrentIndex(3);
    }
    // The event may still be in the state on a later render; comparing serials makes each one open
    // a single sheet. A second invoice has another serial and is shown even if its contents are
    // equal.
    if (state.justCreatedInvoice && state.justCreatedInvoice->serial != m_d->announcedInvoice) {
        // The serial is recorded first and the invoice copied before the event is consumed:
        // consuming changes the cubit's state, which may call render() again and leave `state`
        // without the event.
        m_d->announcedInvoice = state.justCreatedInvoice->serial;
        const PlanInvoice invoice = state.justCreatedInvoice->invoice;
        m_d->cubit->consumeInvoiceEvent();
        showInvoiceSheet(this, invoice);
    }
}

// Builds the whole list from one state. `state.status` must be set, as it is dereferenced without
// a check; render() makes sure of that. The widget is returned without a parent, and the caller
// has to place it.
QWidget *SubscriptionPage::buildContent(const SubscriptionState &state)
{
    const StoreSubscriptionStatus &status = *state.status;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("subscriptionContent"));
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(16, 16, 16, 16);
    c->setSpacing(0);
    if (status.isPastDue()) {
        c->addWidget(subscriptionPastDueBanner(status, content));
        c->addSpacing(12);
    }
    c->addWidget(buildCurrentPlanCard(state, content));
    c->addSpacing(12);

    auto *usage = subscriptionWhiteCard("subscriptionUsageCard", content);
    auto *u = new QVBoxLayout(usage);
    u->setContentsMargins(16, 14, 16, 16);
    u->setSpacing(14);
    u->addWidget(subscriptionLabel(t("subscription.usage_title"), TextRole::titleMedium, usage));
    u->addWidget(subscriptionUsageMeter(QStringLiteral("home_inventory"), t("subscription.usage_products"), status.usage.products,
                                        status.usage.productLimit, status.usage.productRatio(), usage));
    u->addWidget(subscriptionUsageMeter(QStringLiteral("campaign"), t("subscription.usage_notifications"),
                                        status.usage.followerNotifications, status.usage.followerNotificationLimit,
                                        status.usage.notificationRatio(), usage));
    c->addWidget(usage);

    if (status.pendingInvoice) {
        c->addSpacing(12);
        auto *pending = new QPushButton(content);
        pending->setObjectName(QStringLiteral("subscriptionPendingInvoiceCard"));
        pending->setCursor(Qt::PointingHandCursor);
        pending->setAutoDefault(false);
        pending->setStyleSheet(QStringLiteral("#subscriptionPendingInvoiceCard { background: #FFF8E1; border: none; border-radius: 12px; "
                                              "text-align: left; }"));
        auto *row = new QHBoxLayout(pending);
        row->setContentsMargins(14, 12, 10, 12);
        row->setSpacing(12);
        const QColor amber(0xFF, 0x8F, 0x00);
        row->addWidget(subscriptionIcon(QStringLiteral("receipt"), amber, 24, pending));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = subscriptionLabel(t("subscription.pending_invoice", {{"tier", status.pendingInvoice->tier.toUpper()}}),
                                        TextRole::titleSmall, pending, "subscriptionPendingInvoiceTitle");
        auto *hint = subscriptionLabel(t("subscription.pending_invoice_hint"), TextRole::bodySmall, pending);
        subscriptionColor(hint, subscriptionMuted());
        texts->addWidget(title);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        row->addWidget(subscriptionIcon(QStringLiteral("home_chevron_right"), subscriptionMuted(), 20, pending));
        // Has to come after all icons and labels are added, because findChildren() sees just those
        // that exist. Clicks on them then reach the button underneath.
        for (QWidget *w : pending->findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // As with the interval options, a button's own size hint ignores its layout; without this
        // minimum the two lines of text could be cut off.
        pending->setMinimumHeight(row->sizeHint().height());
        // The handler owns a copy, as the state that `status` refers to can be replaced before the
        // click.
        const PlanInvoice invoice = *status.pendingInvoice;
        connect(pending, &QPushButton::clicked, this, [this, invoice] { showInvoiceSheet(this, invoice); });
        c->addWidget(pending);
    }

    c->addSpacing(24);
    c->addWidget(subscriptionLabel(t("subscription.choose_plan"), TextRole::titleMedium, content, "subscriptionChoosePlan"));
    c->addSpacing(12);
    for (const StorePlanDef &plan : state.plans) {
        c->addWidget(buildPlanCard(plan, state, content));
        c->addSpacing(12);
    }
    c->addSpacing(24);
    c->addStretch();
    return content;
}

// The card for the plan in force. Like buildContent() it needs `state.status` to be set. The
// period line and the cancel button appear only when the status calls for them.
QWidget *SubscriptionPage::buildCurrentPlanCard(const SubscriptionState &state, QWidget *parent)
{
    const StoreSubscriptionStatus &status = *state.status;
    auto *card = new SubscriptionGradientCard(subscriptionTierColor(status.tier), parent);
    card->setObjectName(QStringLiteral("subscriptionCurrentPlanCard"));
    card->setProperty("tierColor", subscriptionTierColor(status.tier));
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(18, 16, 18, 16);
    c->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(subscriptionIcon(subscriptionTierIcon(status.tier), Qt::white, 26, card));
    // The display name comes from the plan list. If no plan there has the tier, the tier itself in
    // capitals is the fallback, so "basic" would show as "BASIC".
    QString name = status.tier.toUpper();
    for (const StorePlanDef &plan : state.plans)
        if (plan.tier == status.tier) {
            name = plan.name;
            break;
        }
    auto *title = subscriptionLabel(name, TextRole::titleLarge, card, "subscriptionCurrentPlanTitle");
    subscriptionColor(title, Qt::white);
    head->addWidget(title, 1);
    auto *chip = subscriptionLabel(t("subscription.current_plan"), TextRole::labelMedium, card, "subscriptionCurrentPlanChip");
    chip->setWordWrap(false);
    // Style set directly instead of through subscriptionColor(), which would drop the padding and
    // background. The alpha of 56 is on a scale to 255, about 22 percent white over the tier
    // colour.
    chip->setStyleSheet(QStringLiteral("color: white; background: rgba(255, 255, 255, 56); border-radius: 10px; padding: 3px 10px;"));
    head->addWidget(chip, 0, Qt::AlignVCenter);
    c->addLayout(head);
    // Without a period end there is no line at all. With one, the same date is worded as a renewal
    // or as an expiry, depending on autoRenew.
    if (status.currentPeriodEnd) {
        const QString date = fmt::shortDate(status.currentPeriodEnd->toLocalTime());
        auto *line = subscriptionLabel(status.autoRenew ? t("subscription.renews_on", {{"date", date}})
                                                        : t("subscription.expires_on", {{"date", date}}),
                                       TextRole::bodyMedium, card, "subscriptionPeriodLine");
        subscriptionColor(line, withOpacity(Qt::white, 0.9));
        c->addWidget(line);
    }
    // The basic tier has no renewal to cancel, and once autoRenew is off the button goes, leaving
    // the expiry wording above as the sign that the plan will end.
    if (status.tier != u"basic" && status.autoRenew) {
        auto *cancel = new QPushButton(t("subscription.cancel_renewal"), card);
        cancel->setObjectName(QStringLiteral("subscriptionCancelRenewal"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setAutoDefault(false);
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                             "text-decoration: underline; padding: 4px 0; text-align: left; }"));
        connect(cancel, &QPushButton::clicked, this, [this] { confirmCancel(); });
        c->addWidget(cancel, 0, Qt::AlignLeft);
    }
    return card;
}

// Builds one offer. The action at the bottom has three cases: the current plan gets a disabled
// button, another plan with a price gets an upgrade button, and a free plan that is not the
// current one gets none.
QWidget *SubscriptionPage::buildPlanCard(const StorePlanDef &plan, const SubscriptionState &state, QWidget *parent)
{
    const bool current = plan.tier == state.status->tier;
    const QColor color = subscriptionTierColor(plan.tier);
    auto *card = subscriptionWhiteCard("subscriptionPlanCard", parent, current ? 2 : 1, current ? color : QColor(0xE0, 0xE0, 0xE0));
    card->setProperty("tier", plan.tier);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(16, 14, 16, 16);
    c->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(subscriptionIcon(subscriptionTierIcon(plan.tier), color, 24, card));
    auto *name = subscriptionLabel(plan.name, TextRole::titleMedium, card, "subscriptionPlanName");
    name->setWordWrap(false);
    subscriptionColor(name, color);
    head->addWidget(name);
    if (plan.tier == u"pro") {
        auto *badge = subscriptionLabel(t("subscription.popular"), TextRole::labelSmall, card, "subscriptionPopular");
        badge->setWordWrap(false);
        badge->setStyleSheet(QStringLiteral("color: white; background: #FF5722; border-radius: 8px; padding: 2px 8px;"));
        head->addWidget(badge, 0, Qt::AlignVCenter);
    }
    head->addStretch();
    auto *price = new QVBoxLayout;
    price->setSpacing(0);
    // The monthly price alone decides whether a plan counts as free, here and for the upgrade
    // button below; the yearly price is not looked at.
    if (plan.monthlyPriceCents != 0) {
        auto *amount = subscriptionLabel(subscriptionMoney(plan.monthlyPriceCents), TextRole::titleLarge, card, "subscriptionPlanPrice");
        amount->setAlignment(Qt::AlignRight);
        auto *per = subscriptionLabel(t("subscription.per_month"), TextRole::bodySmall, card, "subscriptionPlanPer");
        per->setAlignment(Qt::AlignRight);
        subscriptionColor(per, subscriptionMuted());
        price->addWidget(amount);
        price->addWidget(per);
    } else {
        auto *free = subscriptionLabel(t("subscription.free"), TextRole::titleLarge, card, "subscriptionPlanPrice");
        free->setAlignment(Qt::AlignRight);
        price->addWidget(free);
    }
    head->addLayout(price);
    c->addLayout(head);
    for (const QString &highlight : plan.highlights) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(subscriptionIcon(QStringLiteral("check"), color, 18, card), 0, Qt::AlignTop);
        row->addWidget(subscriptionLabel(highlight, TextRole::bodyMedium, card, "subscriptionPlanHighlight"), 1);
        c->addLayout(row);
    }
    if (current) {
        auto *button = new QPushButton(t("subscription.current_plan"), card);
        button->setObjectName(QStringLiteral("subscriptionPlanAction"));
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setMinimumHeight(42);
        button->setEnabled(false);
        c->addSpacing(4);
        c->addWidget(button);
    } else if (plan.monthlyPriceCents != 0) {
        // isSubmitting belongs to the page and not to a plan, so during a request every upgrade
        // button shows the spinner, whichever one was clicked.
        auto *button = subscriptionFilledButton(t("subscription.upgrade_to", {{"tier", plan.name}}), color, card,
                                                "subscriptionPlanAction", state.isSubmitting);
        button->setAutoDefault(false);
        // The plan is captured by value because the list in the state may be replaced before the
        // click. The submitting flag is read again from the cubit at the time of the click, as the
        // `state` used for building may be out of date by then.
        connect(button, &QPushButton::clicked, this, [this, plan] {
            if (!m_d->cubit->state().isSubmitting)
                confirmUpgrade(plan);
        });
        c->addSpacing(4);
        c->addWidget(button);
    }
    return card;
}

// Goes through two steps, the interval sheet and then a confirmation with the price, before the
// cubit is asked for an invoice. Dismissing either one ends the flow without a request.
void SubscriptionPage::confirmUpgrade(const StorePlanDef &plan)
{
    // An invoice already waiting for this plan is shown again instead of making a second one.
    const std::optional<StoreSubscriptionStatus> &status = m_d->cubit->state().status;
    // Tiers are compared without regard to case, so a pending "PRO" matches the plan "pro". A
    // pending invoice for a different tier does not stop the upgrade.
    if (status && status->pendingInvoice && status->pendingInvoice->tier.compare(plan.tier, Qt::CaseInsensitive) == 0) {
        showInvoiceSheet(this, *status->pendingInvoice);
        return;
    }
    // The sheet chooses the interval; the one confirmation asks, naming the invoice it makes.
    auto *sheet = new SubscriptionUpgradeSheet(this, plan);
    // Everything the coroutine needs is passed as a parameter and so copied into its frame, which
    // outlives this method and the `plan` reference. The page is passed as a QPointer, which turns
    // null if the page is destroyed during a wait.
    auto run = [](QPointer<SubscriptionPage> self, SubscriptionUpgradeSheet *dialog, StorePlanDef chosenPlan) -> Job<> {
        struct Choice {
            bool go = false;
            QString interval;
        };
        // The answer is copied out of the sheet by the callback, because the sheet deletes itself
        // on closing and must not be touched after the wait.
        const Choice choice = co_await openForAnswer(dialog, [](SubscriptionUpgradeSheet &s, int) {
            return Choice{s.continued(), s.chosen()};
        });
        // The page can have been closed while the sheet was open; without it there is neither an
        // anchor for the confirmation nor a cubit to call.
        if (!choice.go || !self)
            co_return;
        // Selects price and wording together. With a monthly price of 1000 cents and a yearly one
        // of 10000, choosing "year" uses 10000 in both the message and the amount line, and the
        // same interval goes to requestUpgrade().
        const bool yearly = choice.interval == u"year";
        const qint64 cents = yearly ? chosenPlan.yearlyPriceCents : chosenPlan.monthlyPriceCents;
        ConfirmRequest request;
        request.title = t("subscription.upgrade_to", {{"tier", chosenPlan.name}});
        request.message = t("subscription.upgrade_confirm_body", {{"tier", chosenPlan.name}, {"amount", confirmUsd(cents)}});
        request.amount = confirmUsd(cents) + QStringLiteral(" / ") + t(yearly ? "subscription.year" : "subscription.month");
        request.confirmText = t("subscription.request_invoice");
        const ConfirmAnswer answer = co_await confirmAction(self, request);
        // Checked again after the second wait: the page may be gone by now, or another request may
        // have started while the question was open.
        if (answer.confirmed && self && !self->m_d->cubit->state().isSubmitting)
            co_await self->m_d->cubit->requestUpgrade(chosenPlan.tier, choice.interval);
    };
    (void)run(QPointer<SubscriptionPage>(this), sheet, plan);
}

// Asks before ending auto-renewal; the plan itself is not changed here. The new state set by the
// cubit rebuilds the card through render().
void SubscriptionPage::confirmCancel()
{
    // Captures nothing, for the same reason as in confirmUpgrade(): the lambda object is gone
    // before the user answers, while the QPointer parameter lives in the coroutine frame.
    auto run = [](QPointer<SubscriptionPage> self) -> Job<> {
        ConfirmRequest request;
        request.title = t("subscription.cancel_title");
        request.message = t("subscription.cancel_body");
        request.confirmText = t("subscription.confirm_cancel");
        request.cancelText = t("subscription.keep_plan");
        request.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(self, request);
        // `self` is tested after the wait, since the page may be destroyed while the confirmation
        // is open.
        if (answer.confirmed && self)
            co_await self->m_d->cubit->cancelAutoRenew();
    };
    (void)run(QPointer<SubscriptionPage>(this));
}

} // namespace zv

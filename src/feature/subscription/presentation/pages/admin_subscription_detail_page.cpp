/*
 * Shows an administrator one store's subscription and lets them change it by hand. State comes
 * down one way: each change of the cubit calls render(), which picks spinner, failure text or
 * content, builds the cards anew for a new detail and reports errors. Actions go up from the tool
 * buttons: tier and extension pass through a sheet, suspension through a confirmation, and the
 * other two run at once. A control that returns true is announced on the page. The page may be
 * gone when a coroutine resumes, so the coroutines hold it as a QPointer.
 */
#include "feature/subscription/presentation/pages/admin_subscription_detail_page.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/subscription/presentation/cubit/admin_subscription_detail_cubit.h"
#include "feature/subscription/presentation/widgets/subscription_admin_views.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

const QString kDetailTag = QStringLiteral("[AdminSubscriptionDetail]");
const QColor kDetailRed(0xC6, 0x28, 0x28);
const QColor kDetailGreen(0x2E, 0x7D, 0x32);
const QColor kDetailGrey(0x75, 0x75, 0x75);

// HexArgb writes "#AARRGGBB", so a translucent colour keeps its alpha in a style sheet; the plain
// name() would drop it. kDetailRed gives "#ffc62828".
QString detailCss(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// Without a colour the label gets no style sheet and takes its text colour from its surroundings.
QLabel *detailLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr, bool bold = false,
                    std::optional<QColor> color = std::nullopt)
{
    auto *label = plainLabel(text, parent);
    QFont f = AppTheme::current().font(role);
    f.setBold(bold);
    label->setFont(f);
    // Store names, notes and reasons are data, so they are shown literally; under QLabel's
    // automatic format a text that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    if (color) {
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(detailCss(*color)));
        // Kept beside the style sheet so that the colour can be read back without parsing CSS.
        label->setProperty("textColor", *color);
    }
    return label;
}

// Changes the first character and leaves the rest alone: "basic" becomes "Basic", and an empty
// text comes back as it is.
QString detailCapitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The plan card: a diagonal gradient of the tier colour with a soft glow of it.
class DetailPlanCard final : public QFrame {
public:
    DetailPlanCard(const QColor &color, QWidget *parent) : QFrame(parent), m_color(color)
    {
        setObjectName(QStringLiteral("adminDetailPlanCard"));
        setProperty("tierColor", color);
        AppTheme::setElevation(this, 6, withOpacity(color, 0.35));
    }

protected:
    // Paints the whole card itself and does not call QFrame's painting. The fill runs from the
    // full tier colour at the top left to 75 percent opacity at the bottom right, and the rounded
    // path leaves the corners unpainted.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, m_color);
        g.setColorAt(1, withOpacity(m_color, 0.75));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 18, 18);
        p.fillPath(path, g);
    }

private:
    QColor m_color;
};

// The dark layer over the page while a control runs; it takes every click.
class DetailBusyLayer final : public QWidget {
public:
    // Starts hidden and does not size itself: the page sets its geometry in resizeEvent() and
    // render(), and render() shows it while a control is submitting.
    explicit DetailBusyLayer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("adminDetailBusy"));
        // Mouse events the layer does not accept itself would otherwise travel on to the page
        // below it.
        setAttribute(Qt::WA_NoMousePropagation);
        auto *layout = new QVBoxLayout(this);
        auto *spinner = new ArcSpinner(36, 3, 270, 900, this);
        spinner->setColor(Qt::white);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An alpha of 51 out of 255 is 20 percent black, so the content stays readable under the
        // layer.
        p.fillRect(rect(), QColor(0, 0, 0, 51));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// A checkable button toggles itself on a click, so pressing the selected chip would uncheck it.
// The owning sheet therefore sets the checked state of all its chips again after each click, which
// also keeps the choice exclusive.
QPushButton *detailChip(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    // In a dialog, push buttons are auto-default; turning that off keeps Enter for the sheet's
    // apply button.
    chip->setAutoDefault(false);
    chip->setProperty("chip", true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

// Appends the caption and then the field to the column, so the place of the call decides where the
// note appears in the sheet.
QLineEdit *detailNoteField(QVBoxLayout *column, QWidget *parent)
{
    column->addWidget(detailLabel(QStringLiteral("Note (internal / audit)"), TextRole::labelLarge, parent));
    auto *note = new QLineEdit(parent);
    note->setObjectName(QStringLiteral("adminDetailNote"));
    column->addWidget(note);
    return note;
}

// A note of nothing but spaces counts as no note: "  " gives nullopt and " late payer " gives
// "late payer".
std::optional<QString> detailNoteOf(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A sheet whose button runs `apply`; the sheet closes only when that reports success.
class DetailSheet : public BottomSheet {
public:
    DetailSheet(QWidget *anchor, const char *objectName) : BottomSheet(anchor, true, 600)
    {
        setObjectName(QLatin1String(objectName));
        // The sheet deletes itself once closed, which is why the page keeps it as a QPointer in
        // openSheet.
        setAttribute(Qt::WA_DeleteOnClose);
        column()->setSpacing(10);
    }
    // `apply` resolves to true when the control went through.
    void setApply(QPushButton *button, std::function<Job<bool>()> apply)
    {
        // The callback stays with the connection and is copied for each run, so a failed control
        // can be tried again from the same sheet.
        m_button = button;
        // Enter in the note field presses this button.
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, apply = std::move(apply)] {
            if (m_running)
                return;
            m_running = true;
            // This lambda is a coroutine and captures nothing on purpose: its parameters are
            // copied into the coroutine frame, while captures would live in the lambda object,
            // which is gone as soon as the click handler returns.
            auto run = [](DetailSheet *sheet, std::function<Job<bool>()> action) -> Job<> {
                // Stays false when the job is abandoned, so that case ends like a refused control:
                // the sheet is not finished and accepts another press.
                bool done = false;
                try {
                    done = co_await action();
                } catch (const JobAbandoned &) {
                    // The page under the sheet went: nothing was confirmed.
                }
                // A sheet that is closing takes no second press.
                if (done)
                    sheet->finish();
                else
                    sheet->m_running = false;
            };
            (void)run(this, apply);
        });
    }

private:
    QPushButton *m_button = nullptr;
    // Set by an accepted press and cleared when the control fails. After a success it stays set,
    // because the sheet is then on its way out.
    bool m_running = false;
};

// Asks for a number of days and an optional note. The selection lives in m_days; choose() derives
// the chips and the button text from it, and the apply callback reads days() and note() at the
// moment of the press.
class DetailExtendSheet final : public DetailSheet {
public:
    explicit DetailExtendSheet(QWidget *anchor) : DetailSheet(anchor, "adminExtendSheet")
    {
        QVBoxLayout *c = column();
        c->addWidget(detailLabel(QStringLiteral("Extend subscription"), TextRole::titleLarge, this, "adminExtendTitle", true));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const int days : {7, 30, 90, 365}) {
            auto *chip = detailChip(QStringLiteral("%1 days").arg(days), QStringLiteral("adminExtend_%1").arg(days), this);
            chip->setChecked(days == m_days);
            connect(chip, &QPushButton::clicked, this, [this, days] { choose(days); });
            m_chips.append({days, chip});
            chips->addWidget(chip);
        }
        chips->addStretch();
        c->addLayout(chips);
        m_note = detailNoteField(c, this);
        m_button = new QPushButton(this);
        m_button->setObjectName(QStringLiteral("adminExtendApply"));
        m_button->setProperty("variant", QStringLiteral("filled"));
        m_button->setMinimumHeight(44);
        c->addSpacing(4);
        c->addWidget(m_button);
        // choose() writes to m_button, so this first call has to come after the button is created.
        // It gives the button its text, "Extend by 30 days" at the start.
        choose(m_days);
    }
    int days() const { return m_days; }
    std::optional<QString> note() const { return detailNoteOf(m_note); }
    QPushButton *button() const { return m_button; }

private:
    // Being the one place that changes m_days after construction, it keeps the checked chip, the
    // button text and the value sent in step.
    void choose(int days)
    {
        m_days = days;
        for (const auto &[value, chip] : m_chips)
            chip->setChecked(value == days);
        m_button->setText(QStringLiteral("Extend by %1 days").arg(days));
    }

    // The preselected length has to be one of the values offered in the constructor, or no chip
    // would start out checked.
    int m_days = 30;
    QList<std::pair<int, QPushButton *>> m_chips;
    QLineEdit *m_note;
    QPushButton *m_button = nullptr;
};

// Asks for a tier, a billing interval and an optional note, starting from the tier passed in. A
// chip's click stores its value and calls refresh(), which derives everything shown from m_tier
// and m_interval.
class DetailSetTierSheet final : public DetailSheet {
public:
    DetailSetTierSheet(QWidget *anchor, const QString &tier) : DetailSheet(anchor, "adminSetTierSheet"), m_tier(tier)
    {
        QVBoxLayout *c = column();
        c->addWidget(detailLabel(QStringLiteral("Change tier"), TextRole::titleLarge, this, "adminSetTierTitle", true));
        auto *tiers = new QHBoxLayout;
        tiers->setSpacing(8);
        // The lower-case value is what the sheet hands to the cubit and also ends the object name;
        // only the label is capitalised. "pro" gives the chip "Pro" named "adminTier_pro".
        for (const char *value : {"basic", "pro", "premium"}) {
            const QString v = QLatin1String(value);
            auto *chip = detailChip(detailCapitalised(v), QStringLiteral("adminTier_") + v, this);
            connect(chip, &QPushButton::clicked, this, [this, v] {
                m_tier = v;
                refresh();
            });
            m_tierChips.append({v, chip});
            tiers->addWidget(chip);
        }
        tiers->addStretch();
        c->addLayout(tiers);
        // The interval chips have a widget of their own, so that refresh() can hide the whole row
        // with one call.
        m_intervals = new QWidget(this);
        auto *intervals = new QHBoxLayout(m_intervals);
        intervals->setContentsMargins(0, 0, 0, 0);
        intervals->setSpacing(8);
        for (const auto &[label, value] : {std::pair{"Monthly", "month"}, std::pair{"Yearly", "year"}}) {
            const QString v = QLatin1String(value);
            auto *chip = detailChip(QLatin1String(label), QStringLiteral("adminInterval_") + v, m_intervals);
            connect(chip, &QPushButton::clicked, this, [this, v] {
                m_interval = v;
                refresh();
            });
            m_intervalChips.append({v, chip});
            intervals->addWidget(chip);
        }
        intervals->addStretch();
        c->addWidget(m_intervals);
        m_note = detailNoteField(c, this);
        // Created empty because the text depends on the selection; refresh() fills it in.
        m_explanation = detailLabel(QString(), TextRole::bodySmall, this, "adminSetTierExplanation", false, kDetailGrey);
        c->addWidget(m_explanation);
        m_button = new QPushButton(QStringLiteral("Apply"), this);
        m_button->setObjectName(QStringLiteral("adminSetTierApply"));
        m_button->setProperty("variant", QStringLiteral("filled"));
        m_button->setMinimumHeight(44);
        c->addSpacing(4);
        c->addWidget(m_button);
        // Has to come last, since refresh() touches the chips, the interval row and the
        // explanation. The sheet is not visible yet, so this call skips the placing at the end of
        // refresh().
        refresh();
    }
    QString tier() const { return m_tier; }
    // Keeps its value while the chips are hidden: with "basic" chosen it still returns the last
    // interval, "month" if none was picked.
    QString interval() const { return m_interval; }
    std::optional<QString> note() const { return detailNoteOf(m_note); }
    QPushButton *button() const { return m_button; }

private:
    // Brings the sheet in line with the two selections. Going from "pro" to "basic" moves the
    // checked chip, hides the interval row and swaps the explanation; going back shows the row
    // again with the interval picked before.
    void refresh()
    {
        for (const auto &[value, chip] : m_tierChips)
            chip->setChecked(value == m_tier);
        for (const auto &[value, chip] : m_intervalChips)
            chip->setChecked(value == m_interval);
        const bool free = m_tier == u"basic";
        m_intervals->setVisible(!free);
        m_explanation->setText(free ? QStringLiteral("Drops the store to the free Basic tier immediately.")
                                    : QStringLiteral("Records a manual PAID invoice and starts a new %1 period now.").arg(m_interval));
        // The sheet keeps its width over the window; only its height follows the content, once
        // the layouts have taken in the hidden or shown chips (else the old minimum holds it up).
        if (isVisible()) {
            // Hiding a widget or changing a text only posts a LayoutRequest. Delivering it now,
            // not on the next turn of the event loop, lets activate() and place() work with the
            // new height within this call.
            QCoreApplication::sendPostedEvents(column()->parentWidget(), QEvent::LayoutRequest);
            layout()->activate();
            place();
        }
    }

    QString m_tier;
    QString m_interval = QStringLiteral("month");
    QList<std::pair<QString, QPushButton *>> m_tierChips;
    QList<std::pair<QString, QPushButton *>> m_intervalChips;
    QWidget *m_intervals;
    QLineEdit *m_note;
    QLabel *m_explanation;
    QPushButton *m_button;
};

QWidget *detailCardTitle(const QString &text, QWidget *parent)
{
    return detailLabel(text, TextRole::titleMedium, parent, nullptr, true);
}

// Runs a control of the page's holder and, once it went through, says so on the page; true when it did.
Job<bool> runControl(QPointer<AdminSubscriptionDetailPage> page, std::function<Job<bool>(AdminSubscriptionDetailCubit *)> action,
                     QString success)
{
    // With the page gone no control is run, and the false result tells a waiting sheet that
    // nothing went through.
    if (!page)
        co_return false;
    // The action is a by-value parameter, so it lives in the coroutine frame for as long as the
    // cubit's job is awaited.
    const bool done = co_await action(page->cubit());
    if (done)
        SnackBar::show(page, success);
    // Nothing is said here about a false result; an error that the cubit puts into its state is
    // reported by render().
    co_return done;
}

} // namespace

// Holds the page's widgets and what render() remembers between two states. The button actions and
// the state handler use it through a plain pointer, so it has to live as long as the page does.
struct AdminSubscriptionDetailPage::Private {
    AdminSubscriptionDetailPage *page = nullptr;
    AdminSubscriptionDetailCubit *cubit = nullptr;
    QStackedWidget *stack = nullptr;
    QWidget *loading = nullptr;
    QLabel *failed = nullptr;
    QScrollArea *scroll = nullptr;
    DetailBusyLayer *busy = nullptr;
    // The error of the state rendered last. render() compares against it, so an error that stays
    // in several states in a row is reported once.
    std::optional<QString> lastError;
    // Serial of the detail on screen. It means something only once hadDetail is true, so a first
    // detail is built even if its serial is 0.
    quint64 shownDetail = 0;
    bool hadDetail = false;
    // Turns null by itself when the sheet is deleted; until then, snack() puts its messages on the
    // sheet.
    QPointer<QWidget> openSheet;

    void render();
    QWidget *build(const AdminSubscriptionDetail &detail);
    QWidget *planCard(const DetailPlan &plan, QWidget *parent);
    QWidget *tools(const DetailPlan &plan, QWidget *parent);
    QWidget *invoices(const AdminSubscriptionDetail &detail, QWidget *parent);
    QWidget *timeline(const AdminSubscriptionDetail &detail, QWidget *parent);
    void snack(const QString &text);
    void control(std::function<Job<bool>(AdminSubscriptionDetailCubit *)> action, QString success);
    void openExtend();
    void openSetTier(const QString &tier);
    void openSuspend();
    QString storeName;
};

AdminSubscriptionDetailPage::AdminSubscriptionDetailPage(std::shared_ptr<AdminSubscriptionRepository> repository,
                                                         const QString &storeId, const QString &storeName, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("adminSubscriptionDetail"));
    Private *d = m_d.get();
    d->page = this;
    d->storeName = storeName;
    d->cubit = new AdminSubscriptionDetailCubit(std::move(repository), storeId, this);
    auto *bar = new CustomAppBar(storeName, this);
    bar->setObjectName(QStringLiteral("adminDetailBar"));
    d->stack = new QStackedWidget(this);
    d->loading = new QWidget(d->stack);
    auto *loadingLayout = new QVBoxLayout(d->loading);
    loadingLayout->addWidget(new ArcSpinner(36, 3, 270, 900, d->loading), 0, Qt::AlignCenter);
    d->failed = detailLabel(QStringLiteral("Could not load subscription"), TextRole::bodyLarge, d->stack, "adminDetailFailed");
    d->failed->setAlignment(Qt::AlignCenter);
    d->scroll = new QScrollArea(d->stack);
    d->scroll->setObjectName(QStringLiteral("adminDetailScroll"));
    d->scroll->setWidgetResizable(true);
    d->scroll->setFrameShape(QFrame::NoFrame);
    d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->stack->addWidget(d->loading);
    d->stack->addWidget(d->failed);
    d->stack->addWidget(d->scroll);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(d->stack, 1);
    // Kept out of the layout and created after the bar and the stack, so it lies over both, and
    // the bar takes no clicks either while a control runs.
    d->busy = new DetailBusyLayer(this);
    // Connected before load() starts, or state changes made during that call would be missed. The
    // render() that follows shows the state the cubit begins with.
    connect(d->cubit, &StateHolder::stateChanged, this, [d] { d->render(); });
    d->render();
    (void)d->cubit->load();
}

AdminSubscriptionDetailPage::~AdminSubscriptionDetailPage()
{
    // Closed while m_d still exists, because the handler of stateChanged works on it; m_d is freed
    // right after this body.
    m_d->cubit->close();
}

AdminSubscriptionDetailCubit *AdminSubscriptionDetailPage::cubit() const
{
    return m_d->cubit;
}

void AdminSubscriptionDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->busy->setGeometry(rect());
}

// Runs for every state change, so it must be cheap and repeatable: switching the stack and the
// busy layer can be done again at no cost, while the rebuild and the error message are each
// guarded by what was shown last.
void AdminSubscriptionDetailPage::Private::render()
{
    const AdminSubscriptionDetailState &state = cubit->state();
    // The spinner and the failure text appear only while there is no detail at all. Once one is
    // there, a reload or a failed control leaves the content on screen.
    if (!state.detail)
        stack->setCurrentWidget(state.isLoading ? loading : static_cast<QWidget *>(failed));
    else
        stack->setCurrentWidget(scroll);
    // A new detail is built only when nothing is loading or submitting. If serial 4 arrives during
    // a submit while 3 is shown, shownDetail stays 3, and the next state with both flags clear
    // builds it; further states with serial 4 then leave the widgets alone.
    if (state.detail && (!hadDetail || state.serial != shownDetail) && !state.isSubmitting && !state.isLoading) {
        hadDetail = true;
        shownDetail = state.serial;
        // Read before the content is replaced and set again afterwards, so that a control does not
        // throw the reader back to the top. The scroll bar clamps the value if the new content is
        // shorter.
        const int at = scroll->verticalScrollBar()->value();
        // A tool of the old content may have brought this state: it is retired, not deleted under it.
        replaceScrollContent(scroll, build(*state.detail));
        scroll->verticalScrollBar()->setValue(at);
    }
    busy->setGeometry(page->rect());
    busy->setVisible(state.isSubmitting);
    if (state.isSubmitting)
        busy->raise();
    if (state.error && state.error != lastError)
        snack(*state.error);
    // Also stored when there is no error: once a state without one has passed, the same text
    // counts as new and is shown again.
    lastError = state.error;
}

void AdminSubscriptionDetailPage::Private::snack(const QString &text)
{
    // An open sheet lies over the page, so a message put on the page could be hidden behind it.
    QWidget *on = openSheet ? openSheet.data() : page;
    // The page is its own window while it has no parent, as it can be during construction. The
    // message then waits for the next turn of the event loop, when the page may have been put in
    // place. With the page as the timer's context, the call is dropped if the page is destroyed
    // first, so the captured pointer is not used after that.
    if (on->window() == on && on == page) {
        QTimer::singleShot(0, page, [this, text] { SnackBar::show(page, text); });
        return;
    }
    SnackBar::show(on, text);
}

// Builds the whole content from one detail. Nothing in it is updated later; a new detail means a
// new tree. The widget is returned without a parent, and render() hands it straight to
// replaceScrollContent().
QWidget *AdminSubscriptionDetailPage::Private::build(const AdminSubscriptionDetail &detail)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("adminDetailContent"));
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(16, 16, 16, 24);
    c->setSpacing(12);
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *owner = new subadmin::GlassCard(content);
    owner->setObjectName(QStringLiteral("adminDetailOwnerCard"));
    auto *ownerRow = new QHBoxLayout;
    ownerRow->setSpacing(14);
    ownerRow->addWidget(new subadmin::StoreAvatar(detail.store.name, 48, owner), 0, Qt::AlignTop);
    auto *ownerText = new QVBoxLayout;
    ownerText->setSpacing(2);
    ownerText->addWidget(detailLabel(detail.store.name, TextRole::titleMedium, owner, "adminDetailStoreName", true));
    ownerText->addWidget(detailLabel(detail.store.code, TextRole::bodySmall, owner, "adminDetailStoreCode", false, kDetailGrey));
    // A missing owner name is an empty string, while a missing email or phone is an unset
    // optional; whichever is missing takes up no line.
    if (!detail.store.ownerName.isEmpty())
        ownerText->addWidget(detailLabel(detail.store.ownerName, TextRole::bodyMedium, owner, "adminDetailOwnerName"));
    if (detail.store.email)
        ownerText->addWidget(detailLabel(*detail.store.email, TextRole::bodySmall, owner, "adminDetailOwnerEmail"));
    if (detail.store.phone)
        ownerText->addWidget(detailLabel(*detail.store.phone, TextRole::bodySmall, owner, "adminDetailOwnerPhone"));
    ownerRow->addLayout(ownerText, 1);
    owner->column()->addLayout(ownerRow);
    c->addWidget(owner);

    c->addWidget(planCard(detail.plan, content));

    auto *usage = new subadmin::GlassCard(content);
    usage->setObjectName(QStringLiteral("adminDetailUsageCard"));
    usage->column()->setSpacing(12);
    usage->column()->addWidget(detailCardTitle(QStringLiteral("Usage this month"), usage));
    usage->column()->addWidget(new subadmin::UsageMeter(QStringLiteral("Products"), detail.usage.products, detail.usage.productLimit, usage));
    usage->column()->addWidget(new subadmin::UsageMeter(QStringLiteral("Follower notifications"), detail.usage.followerNotifications,
                                                        detail.usage.followerNotificationLimit, usage));
    c->addWidget(usage);
    c->addWidget(tools(detail.plan, content));
    c->addWidget(invoices(detail, content));
    c->addWidget(timeline(detail, content));
    // The scroll area stretches its content to the viewport, and this takes up the spare height so
    // that the cards keep to the top.
    c->addStretch();
    (void)scheme;
    return content;
}

// Shows the booked tier, its status and dates. The text colours are fixed to white because the
// card is painted in the tier colour, whatever the theme.
QWidget *AdminSubscriptionDetailPage::Private::planCard(const DetailPlan &plan, QWidget *parent)
{
    auto *card = new DetailPlanCard(subadmin::tierColor(plan.tier), parent);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(20, 18, 20, 18);
    c->setSpacing(8);
    auto *head = new QHBoxLayout;
    QFont heavy = AppTheme::current().font(TextRole::headlineSmall);
    heavy.setWeight(QFont::Black);
    // Without a display name the tier's own value is shown in capitals, "pro" as "PRO".
    auto *name = detailLabel(plan.tierName.isEmpty() ? plan.tier.toUpper() : plan.tierName, TextRole::headlineSmall, card,
                             "adminDetailTierName", true, QColor(Qt::white));
    // Set afterwards because detailLabel() has already given the label the plain bold weight.
    name->setFont(heavy);
    head->addWidget(name, 1);
    auto *pill = detailLabel(subadmin::statusLabel(plan.status), TextRole::labelMedium, card, "adminDetailStatus");
    pill->setWordWrap(false);
    pill->setStyleSheet(QStringLiteral("color: white; background: rgba(255, 255, 255, 56); border-radius: 10px; padding: 3px 10px;"));
    head->addWidget(pill, 0, Qt::AlignVCenter);
    c->addLayout(head);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int row = 0;
    // Adds one label and value pair and moves on to the next grid row, so a line that is left out
    // leaves no gap. The values share one object name; the lineLabel property tells them apart.
    const auto line = [&](const QString &label, const QString &value, const char *objectName) {
        grid->addWidget(detailLabel(label, TextRole::bodyMedium, card, nullptr, false, withOpacity(Qt::white, 0.85)), row, 0);
        auto *v = detailLabel(value, TextRole::bodyMedium, card, objectName, true, QColor(Qt::white));
        v->setProperty("lineLabel", label);
        grid->addWidget(v, row, 1);
        ++row;
    };
    line(QStringLiteral("Renews / ends"), subadmin::fmtDate(plan.currentPeriodEnd), "adminDetailLine");
    // The grace date is shown only when the status is past_due and a date is set; a leftover date
    // on a plan in another status stays hidden.
    if (plan.status == u"past_due" && plan.graceUntil)
        line(QStringLiteral("Grace until"), subadmin::fmtDate(plan.graceUntil), "adminDetailLine");
    line(QStringLiteral("Auto-renew"), plan.autoRenew ? QStringLiteral("On") : QStringLiteral("Off"), "adminDetailLine");
    // Shown only when the tier in force differs from the booked one: booked "pro" with "basic" in
    // force adds a line reading "BASIC".
    if (plan.effectiveTier != plan.tier)
        line(QStringLiteral("Effective tier"), plan.effectiveTier.toUpper(), "adminDetailLine");
    grid->setColumnStretch(1, 1);
    c->addLayout(grid);
    if (plan.suspended) {
        auto *band = new QFrame(card);
        band->setObjectName(QStringLiteral("adminDetailSuspendedBand"));
        // Tied to the band by its object name, since a rule without a selector would also give the
        // icon and the text inside the band the dark background.
        band->setStyleSheet(QStringLiteral("#adminDetailSuspendedBand { background: rgba(0, 0, 0, 51); border-radius: 10px; }"));
        auto *bandRow = new QHBoxLayout(band);
        bandRow->setContentsMargins(10, 8, 10, 8);
        auto *icon = plainLabel(band);
        // Rendered for the card's pixel ratio so that the icon stays sharp on high-density
        // screens.
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("cancel"), Qt::white, 18, card->devicePixelRatioF()));
        bandRow->addWidget(icon);
        // An unset reason and an empty one are treated alike, so the band does not end in a bare
        // "Suspended: ".
        const QString text = plan.suspendedReason && !plan.suspendedReason->isEmpty()
            ? QStringLiteral("Suspended: ") + *plan.suspendedReason
            : QStringLiteral("Store is suspended");
        bandRow->addWidget(detailLabel(text, TextRole::bodyMedium, band, "adminDetailSuspendedText", false, QColor(Qt::white)), 1);
        c->addWidget(band);
    }
    return card;
}

// Which buttons appear follows from the plan at the time of building: Suspend or Reactivate, but
// not both, and Cancel renew only while renewal is on. They change when render() builds a new
// detail.
QWidget *AdminSubscriptionDetailPage::Private::tools(const DetailPlan &plan, QWidget *parent)
{
    auto *card = new subadmin::GlassCard(parent);
    card->setObjectName(QStringLiteral("adminDetailTools"));
    card->column()->addWidget(detailCardTitle(QStringLiteral("Manual controls"), card));
    auto *row = new QWidget(card);
    auto *flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 4); // room for the buttons' focus frames
    const auto tool = [&](const QString &label, const QString &icon, std::optional<QColor> color, const char *objectName,
                          std::function<void()> action) {
        // A tool without a colour of its own takes the theme's primary colour; the same ink is
        // used for text, icon and, at half opacity, the border.
        const QColor ink = color.value_or(AppTheme::current().scheme().primary);
        auto *button = new QPushButton(label, card);
        button->setObjectName(QLatin1String(objectName));
        button->setIcon(SvgIcon::icon(icon, ink, 18));
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(38);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 10px; background: transparent; "
                                             "padding: 6px 12px; }")
                                  .arg(detailCss(ink), detailCss(withOpacity(ink, 0.5))));
        connect(button, &QPushButton::clicked, page, std::move(action));
        flow->addWidget(button);
    };
    // Copied, because the button may be pressed long after this call, when the state that `plan`
    // refers to may have been replaced.
    const QString tier = plan.tier;
    tool(QStringLiteral("Change tier"), QStringLiteral("sort"), std::nullopt, "adminChangeTier", [this, tier] { openSetTier(tier); });
    tool(QStringLiteral("Extend"), QStringLiteral("home_calendar_week"), std::nullopt, "adminExtend", [this] { openExtend(); });
    if (plan.suspended)
        tool(QStringLiteral("Reactivate"), QStringLiteral("play"), kDetailGreen, "adminReactivate", [this] {
            // Runs without a sheet or a question; the busy layer covers the page while the state
            // says it is submitting.
            control([](AdminSubscriptionDetailCubit *c) { return c->resume(); }, QStringLiteral("Store reactivated"));
        });
    else
        tool(QStringLiteral("Suspend"), QStringLiteral("cancel"), kDetailRed, "adminSuspend", [this] { openSuspend(); });
    if (plan.autoRenew)
        tool(QStringLiteral("Cancel renew"), QStringLiteral("refresh"), std::nullopt, "adminCancelRenew", [this] {
            control([](AdminSubscriptionDetailCubit *c) { return c->cancelAutoRenew(); }, QStringLiteral("Auto-renew turned off"));
        });
    card->column()->addWidget(row);
    return card;
}

// Lists the invoices in the order the detail gives them; nothing is sorted, filtered or cut here.
QWidget *AdminSubscriptionDetailPage::Private::invoices(const AdminSubscriptionDetail &detail, QWidget *parent)
{
    auto *card = new subadmin::GlassCard(parent);
    card->setObjectName(QStringLiteral("adminDetailInvoices"));
    card->column()->addWidget(detailCardTitle(QStringLiteral("Payment records"), card));
    if (detail.invoices.isEmpty())
        card->column()->addWidget(detailLabel(QStringLiteral("No invoices yet"), TextRole::bodyMedium, card, "adminDetailNoInvoices", false, kDetailGrey));
    for (const PlanInvoice &invoice : detail.invoices) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new subadmin::TierBadge(invoice.tier, {}, card), 0, Qt::AlignVCenter);
        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        left->addWidget(detailLabel(invoice.reference, TextRole::bodySmall, card, "adminInvoiceReference", true));
        left->addWidget(detailLabel(subadmin::fmtDate(invoice.createdAt), TextRole::bodySmall, card, nullptr, false, kDetailGrey));
        row->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        auto *amount = detailLabel(subadmin::fmtMoney(invoice.amountCents), TextRole::bodyMedium, card, "adminInvoiceAmount", true);
        amount->setAlignment(Qt::AlignRight);
        // The status is printed as it comes; "paid" is green and any other value is grey, so a
        // status not known here still shows up.
        auto *status = detailLabel(invoice.status, TextRole::bodySmall, card, "adminInvoiceStatus", false,
                                   invoice.status == u"paid" ? kDetailGreen : kDetailGrey);
        status->setAlignment(Qt::AlignRight);
        right->addWidget(amount);
        right->addWidget(status);
        row->addLayout(right);
        card->column()->addLayout(row);
    }
    return card;
}

// Lists the recorded changes in the order given. Each entry has its action and its author with the
// date; tiers and note are added when present.
QWidget *AdminSubscriptionDetailPage::Private::timeline(const AdminSubscriptionDetail &detail, QWidget *parent)
{
    auto *card = new subadmin::GlassCard(parent);
    card->setObjectName(QStringLiteral("adminDetailTimeline"));
    card->column()->addWidget(detailCardTitle(QStringLiteral("History"), card));
    if (detail.timeline.isEmpty())
        card->column()->addWidget(
            detailLabel(QStringLiteral("No manual changes recorded"), TextRole::bodyMedium, card, "adminDetailNoHistory", false, kDetailGrey));
    const QColor primary = AppTheme::current().scheme().primary;
    for (const TimelineEntry &entry : detail.timeline) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *dot = plainLabel(card);
        dot->setFixedSize(8, 8);
        // A radius of 4 on a square of 8 by 8 makes the dot a full circle.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(detailCss(primary)));
        row->addWidget(dot, 0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        text->setSpacing(1);
        text->addWidget(detailLabel(subadmin::actionLabel(entry.action), TextRole::bodyMedium, card, "adminTimelineAction", true));
        // Needs both ends of the change, as in "basic → pro"; an entry with just one of them gets
        // no tier line.
        if (entry.fromTier && entry.toTier)
            text->addWidget(detailLabel(*entry.fromTier + QStringLiteral(" → ") + *entry.toTier, TextRole::bodySmall, card, "adminTimelineTiers"));
        if (entry.note && !entry.note->isEmpty())
            text->addWidget(detailLabel(*entry.note, TextRole::bodySmall, card, "adminTimelineNote"));
        text->addWidget(detailLabel(entry.adminName + QStringLiteral(" · ") + subadmin::fmtDate(entry.createdAt), TextRole::bodySmall, card,
                                    "adminTimelineBy", false, kDetailGrey));
        row->addLayout(text, 1);
        card->column()->addLayout(row);
    }
    return card;
}

// For buttons that act at once: starts the job and drops its result, since no sheet is waiting for
// it. The success text is shown by runControl().
void AdminSubscriptionDetailPage::Private::control(std::function<Job<bool>(AdminSubscriptionDetailCubit *)> action,
                                                   QString success)
{
    (void)runControl(page, std::move(action), std::move(success));
}

// Opens the sheet and returns at once; the control itself runs later from the sheet's own button.
void AdminSubscriptionDetailPage::Private::openExtend()
{
    auto *sheet = new DetailExtendSheet(page);
    // Set before the sheet opens, so an error raised while it is up lands on it.
    openSheet = sheet;
    // Pressed on the sheet's own button, so the sheet is there; the page under it may have gone.
    sheet->setApply(sheet->button(), [detailPage = QPointer<AdminSubscriptionDetailPage>(page), sheet] {
        // Read once per press, so the request and the success text name the same number even if
        // another chip is pressed while the control runs.
        const int days = sheet->days();
        return runControl(
            detailPage, [days, note = sheet->note()](AdminSubscriptionDetailCubit *c) { return c->extend(days, note); },
            QStringLiteral("Extended by %1 days").arg(days));
    });
    // The dialog's outcome is not looked at, because the control has already run by the time the
    // sheet finishes. The dialog is a parameter, not a capture, so the pointer stays in the
    // coroutine frame after this function returns.
    auto run = [](QDialog *dialog) -> QCoro::Task<> { co_await openDialog(dialog); };
    detach(run(sheet), kDetailTag);
}

void AdminSubscriptionDetailPage::Private::openSetTier(const QString &tier)
{
    auto *sheet = new DetailSetTierSheet(page, tier);
    openSheet = sheet;
    // Tier, interval and note are copied out of the sheet before the job starts, so later clicks
    // cannot alter a request under way. With "pro" chosen, the success text reads "Plan set to
    // pro".
    sheet->setApply(sheet->button(), [detailPage = QPointer<AdminSubscriptionDetailPage>(page), sheet] {
        const QString chosen = sheet->tier();
        return runControl(detailPage,
                          [chosen, interval = sheet->interval(), note = sheet->note()](AdminSubscriptionDetailCubit *c) {
                              return c->setTier(chosen, interval, note);
                          },
                          QStringLiteral("Plan set to ") + chosen);
    });
    auto run = [](QDialog *dialog) -> QCoro::Task<> { co_await openDialog(dialog); };
    detach(run(sheet), kDetailTag);
}

// Uses the shared confirmation instead of a DetailSheet. The question is closed before the control
// starts, so openSheet is not set and an error in the state is reported on the page.
void AdminSubscriptionDetailPage::Private::openSuspend()
{
    // Page and store name are passed as parameters and `this` is not captured, because Private may
    // be freed while the question is open.
    auto run = [](QPointer<AdminSubscriptionDetailPage> detailPage, QString store) -> Job<> {
        ConfirmRequest ask;
        ask.title = QStringLiteral("Suspend store");
        if (!store.isEmpty())
            ask.affects = {store};
        ask.reason = ConfirmRequest::Reason::optional;
        ask.reasonLabel = QStringLiteral("Reason (shown to the seller)");
        ask.confirmText = QStringLiteral("Suspend");
        ask.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(detailPage, ask);
        // The page is checked again after each wait, here and before the success message, since it
        // can be closed in the meantime.
        if (!answer.confirmed || !detailPage)
            co_return;
        const bool done = co_await detailPage->cubit()->suspend(answer.reason);
        if (done && detailPage)
            SnackBar::show(detailPage, QStringLiteral("Store suspended"));
    };
    (void)run(QPointer<AdminSubscriptionDetailPage>(page), storeName);
}

} // namespace zv

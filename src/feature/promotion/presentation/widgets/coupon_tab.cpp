/*
 * Drives the coupon tab from one CouponCubit: each state change is first rendered as one of four
 * stacked views and then checked for news to tell, such as a message or the analytics sheet. The
 * last loaded coupons are cached, so loading and writing keep the list in view under a thin busy
 * bar, and the spinner and error views appear only while the cache is empty. Card actions, pulls
 * and the bulk sheet go the other way, into the cubit, and their results come back as states.
 * Refreshing and loading more also report their end to the refresh controller. The bulk sheet
 * closes as soon as it has sent its request, and the tab announces the outcome.
 */
#include "feature/promotion/presentation/widgets/coupon_tab.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/date_picker.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/pages/coupon_wizard_page.h"
#include "feature/promotion/presentation/widgets/coupon_analytics_sheet.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/coupon_forms.h"
#include "feature/promotion/presentation/widgets/promotion_dialogs.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

const QColor kCouponBulkAmber(0xFFFBA205);

QLabel *couponBulkCaption(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; color: %1;")
                             .arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return label;
}

// A caption over a box with a calendar icon and the day, and a clear icon while a day is set.
class CouponBulkDateField final : public QWidget {
public:
    // The field holds no date of its own: it reports taps on its two buttons, and the sheet keeps
    // the value. `name` is also the stem of the buttons' names, so "couponBulkStart" gives
    // "couponBulkStartPick" and "couponBulkStartClear".
    CouponBulkDateField(const QString &name, const QString &caption, std::function<void()> onTap,
                        std::function<void()> onClear, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(name);
        const ColorScheme &s = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(couponBulkCaption(caption, this));
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("couponBulkDateBox"));
        // The rule is tied to the object name because a bare border rule would pass down to the
        // buttons inside the box.
        box->setStyleSheet(QStringLiteral("#couponBulkDateBox { border: 1px solid %1; border-radius: 10px; }").arg(s.outlineVariant.name()));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(4, 2, 4, 2);
        m_pick = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), kCouponBulkAmber, 16), QString(), box);
        m_pick->setObjectName(name + QStringLiteral("Pick"));
        m_pick->setFlat(true);
        m_pick->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 6px; background: transparent; }"));
        m_pick->setCursor(Qt::PointingHandCursor);
        row->addWidget(m_pick, 1);
        m_clear = new QToolButton(box);
        m_clear->setObjectName(name + QStringLiteral("Clear"));
        m_clear->setAutoRaise(true);
        m_clear->setIcon(SvgIcon::icon(QStringLiteral("close"), s.onSurfaceVariant, 14));
        row->addWidget(m_clear);
        column->addWidget(box);
        connect(m_pick, &QPushButton::clicked, this, std::move(onTap));
        connect(m_clear, &QToolButton::clicked, this, std::move(onClear));
        // Needs both buttons, so it comes last; it gives the field its "not set" text and hides
        // the clear icon.
        setDate(std::nullopt);
    }
    // Changes only what is shown. Whoever calls it must also write the form's value, as the sheet
    // does in its clear and pick handlers.
    void setDate(const std::optional<QDateTime> &date)
    {
        m_pick->setText(date ? promotionDay(*date) : t("promotion.common.not_set"));
        m_clear->setVisible(date.has_value());
    }

private:
    QPushButton *m_pick;
    QToolButton *m_clear;
};

// Many coupons at once, sharing one discount; the holder sends them and the list reports.
class CouponBulkGenerateSheet final : public QWidget {
public:
    // `close` shuts whatever hosts the sheet and may be empty. `isDialog` changes only how the
    // background is painted.
    CouponBulkGenerateSheet(std::shared_ptr<CouponCubit> cubit, PromotionPageServices services, bool isDialog,
                            std::function<void()> close, QWidget *parent)
        : QWidget(parent), m_cubit(std::move(cubit)), m_services(std::move(services)), m_isDialog(isDialog),
          m_close(std::move(close))
    {
        setObjectName(QStringLiteral("couponBulkSheet"));
        // The rounded surface is drawn in paintEvent, so what lies outside its corners has to stay
        // see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The second selector reaches past the viewport to the content widget; an opaque
        // background there would hide the surface painted by the sheet.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        outer->addWidget(scroll);
        auto *content = new QWidget;
        scroll->setWidget(content);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(20, 16, 20, 20);
        column->setSpacing(10);

        auto *titleRow = new QHBoxLayout;
        auto *sparkle = plainLabel(content);
        sparkle->setPixmap(SvgIcon::pixmap(QStringLiteral("auto_awesome"), kCouponBulkAmber, 22));
        titleRow->addWidget(sparkle);
        auto *title = plainLabel(t("promotion.coupon.bulk_generate.title"), content);
        title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
        titleRow->addWidget(title, 1);
        column->addLayout(titleRow);

        m_name = field("couponBulkName", "promotion.coupon.bulk_generate.fields.name.label",
                       "promotion.coupon.bulk_generate.fields.name.hint", content);
        column->addWidget(m_name);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(12);
        m_prefix = field("couponBulkPrefix", "promotion.coupon.bulk_generate.fields.prefix.label",
                         "promotion.coupon.bulk_generate.fields.prefix.hint", content);
        m_prefix->setKeyboardType(Qt::ImhUppercaseOnly);
        m_count = field("couponBulkCount", "promotion.coupon.bulk_generate.fields.count.label",
                        "promotion.coupon.bulk_generate.fields.count.hint", content);
        m_count->setKeyboardType(Qt::ImhDigitsOnly);
        digitsOnly(m_count);
        // readInput overwrites the count in m_input with the field's text, so the default of 10
        // has to stand in the field too.
        m_count->setText(QStringLiteral("10"));
        pair->addWidget(m_prefix, 1);
        pair->addWidget(m_count, 1);
        column->addLayout(pair);

        column->addWidget(couponBulkCaption(t("promotion.coupon.bulk_generate.fields.discount_type.label"), content));
        auto *segments = new QHBoxLayout;
        segments->setSpacing(0);
        // A button group is exclusive by default, so choosing one type unchecks the other, and a
        // click on the checked one leaves it checked.
        auto *types = new QButtonGroup(this);
        // The first value of each tuple is sent as `discount_type` just as it stands, and
        // "percent" is the text the amount functions compare with. Changing it here alone would
        // have percentages read as money.
        for (const auto &[value, key, icon] : {std::tuple{"percent", "promotion.coupon.bulk_generate.discount_type.percent", "percent"},
                                               std::tuple{"fixed", "promotion.coupon.bulk_generate.discount_type.fixed",
                                                          "home_monetization"}}) {
            const QString type = QString::fromLatin1(value);
            auto *segment = new QPushButton(SvgIcon::icon(QString::fromLatin1(icon), kCouponBulkAmber, 16), t(key), content);
            segment->setObjectName(QStringLiteral("couponBulkType_") + type);
            segment->setCheckable(true);
            // Taken from the input's default, so the checked button and the stored type agree from
            // the start.
            segment->setChecked(type == m_input.discountType);
            segment->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 7px 12px; background: transparent; }"
                                                  " QPushButton:checked { background: %2; font-weight: 700; }")
                                       .arg(kCouponBulkAmber.name(), QColor(0x33FBA205).name(QColor::HexArgb)));
            types->addButton(segment);
            segments->addWidget(segment, 1);
            // `clicked` comes only from the button pressed; `toggled` would also come from the one
            // being unchecked and could store the type just left. `type` is captured by copy
            // because the loop's variable is gone by the time of a click.
            connect(segment, &QPushButton::clicked, this, [this, type] {
                m_input.discountType = type;
                applyTypeHint();
            });
        }
        column->addLayout(segments);

        // No hint is given here because it depends on the discount type; applyTypeHint sets it,
        // and can do so only once m_amount exists.
        m_amount = field("couponBulkAmount", "promotion.coupon.bulk_generate.fields.amount.label", nullptr, content);
        amountFilter(m_amount);
        column->addWidget(m_amount);
        applyTypeHint();

        auto *dates = new QHBoxLayout;
        dates->setSpacing(12);
        // The clear handler uses m_start, which is assigned only when this constructor call
        // returns. It runs on a click, so the pointer is set by then.
        m_start = new CouponBulkDateField(
            QStringLiteral("couponBulkStart"), t("promotion.coupon.bulk_generate.fields.start_date.label"),
            [this] { pickDate(true); },
            [this] {
                // Value and display are separate, so both are cleared; resetting only the display
                // would still send the old date.
                m_input.startAt.reset();
                m_start->setDate(std::nullopt);
            },
            content);
        m_end = new CouponBulkDateField(
            QStringLiteral("couponBulkEnd"), t("promotion.coupon.bulk_generate.fields.end_date.label"),
            [this] { pickDate(false); },
            [this] {
                m_input.endAt.reset();
                m_end->setDate(std::nullopt);
            },
            content);
        dates->addWidget(m_start, 1);
        dates->addWidget(m_end, 1);
        column->addLayout(dates);

        auto *toggle = new QPushButton(t("promotion.coupon.bulk_generate.optional.title"), content);
        toggle->setObjectName(QStringLiteral("couponBulkOptionalToggle"));
        toggle->setCheckable(true);
        toggle->setProperty("variant", QStringLiteral("text"));
        column->addWidget(toggle, 0, Qt::AlignLeft);
        auto *optional = new QWidget(content);
        optional->setObjectName(QStringLiteral("couponBulkOptional"));
        auto *optionalColumn = new QVBoxLayout(optional);
        optionalColumn->setContentsMargins(0, 0, 0, 0);
        m_usageLimit = field("couponBulkUsageLimit", "promotion.coupon.bulk_generate.fields.usage_limit.label",
                             "promotion.coupon.bulk_generate.fields.usage_limit.hint", optional);
        m_perUser = field("couponBulkPerUserLimit", "promotion.coupon.bulk_generate.fields.per_user_limit.label",
                          "promotion.coupon.bulk_generate.fields.per_user_limit.hint", optional);
        m_minOrder = field("couponBulkMinOrder", "promotion.coupon.bulk_generate.fields.min_order_total.label",
                           "promotion.coupon.bulk_generate.fields.min_order_total.hint", optional);
        digitsOnly(m_usageLimit);
        digitsOnly(m_perUser);
        amountFilter(m_minOrder);
        optionalColumn->addWidget(m_usageLimit);
        optionalColumn->addWidget(m_perUser);
        optionalColumn->addWidget(m_minOrder);
        // Folding the section away does not empty it: readInput takes the text of these three
        // fields whether they are visible or not.
        optional->setVisible(false);
        connect(toggle, &QPushButton::toggled, optional, &QWidget::setVisible);
        column->addWidget(optional);

        m_submit = new QPushButton(content);
        m_submit->setObjectName(QStringLiteral("couponBulkSubmit"));
        m_submit->setMinimumHeight(44);
        m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                               " font-weight: 700; } QPushButton:disabled { background: %2; }")
                                    .arg(kCouponBulkAmber.name(), QColor(0x99FBA205).name(QColor::HexArgb)));
        connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
        column->addWidget(m_submit);
        column->addStretch();
        // The sheet is the context of the connection, so it ends with the sheet even though the
        // cubit lives on.
        connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { applySubmitting(); });
        // Gives the button its text, icon and state now, since the signal tells only of later
        // changes.
        applySubmitting();
    }

    // Reads the fields, checks them as a whole, lets each one show its message and then sends. The
    // request is not awaited: the sheet closes at once, and CouponTab's listen reports the
    // BulkGenerated or Error state that follows.
    void submit()
    {
        readInput();
        const CouponBulkErrors errors = couponBulkErrors(m_input);
        // Has to be stored before any validate() call, because the fields' validators take their
        // messages from m_errors.
        m_errors = errors;
        bool ok = m_name->validate();
        // validate() stands left of && so that each field is asked and updates its message. With
        // `ok` first, one failure would keep the later fields from being asked. The three optional
        // fields have no check of their own and are left out.
        for (CustomTextField *f : {m_prefix, m_count, m_amount})
            ok = f->validate() && ok;
        if (!ok || !errors.ok())
            return;
        (void)m_cubit->bulkGenerate(couponBulkBody(m_input));
        if (m_close)
            m_close();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().scheme().surface);
        // As a bottom sheet the shape is drawn 20 pixels past the lower edge, where the widget
        // clips it: at a height of 600 it runs to 620, so the lower corners fall outside and the
        // bottom looks straight. A dialog keeps all four corners round.
        const double r = 20;
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, m_isDialog ? 0 : r), r, r);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (m_submit->isEnabled())
                submit();
            // The key is taken even while the button is disabled; passed on, it could reach the
            // dialog, which presses its default button on Enter.
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // Makes a text field whose object name is also the key its validator looks up. `hint` may be
    // null, as it is for the amount.
    CustomTextField *field(const char *name, const char *label, const char *hint, QWidget *parent)
    {
        auto *f = new CustomTextField(t(label), 1, parent);
        f->setObjectName(QString::fromLatin1(name));
        if (hint)
            f->setHint(t(hint));
        // Each field shows the message the whole form's check gave it.
        const QString key = QString::fromLatin1(name);
        // The typed text is ignored: the answer comes from the last submit(), so it changes only
        // when submit() runs again. The names compared here must match those given in the
        // constructor, or a field would pass without showing its message. The optional fields
        // match none of them and so always pass.
        f->setValidator([this, key](const QString &) -> std::optional<QString> {
            const QString message = key == u"couponBulkName"     ? m_errors.name
                                    : key == u"couponBulkPrefix" ? m_errors.prefix
                                    : key == u"couponBulkCount"  ? m_errors.count
                                    : key == u"couponBulkAmount" ? m_errors.amount
                                                                 : QString();
            if (message.isEmpty())
                return std::nullopt;
            return t(message);
        });
        return f;
    }
    // What is typed stays: couponBulkErrors reads it through the number rule and says why.
    static void digitsOnly(CustomTextField *f) { f->setKeyboardType(Qt::ImhDigitsOnly); }
    static void amountFilter(CustomTextField *f) { f->setKeyboardType(Qt::ImhFormattedNumbersOnly); }
    void applyTypeHint()
    {
        const bool percent = m_input.discountType == u"percent";
        m_amount->setHint(percent ? QStringLiteral("0\u2013100") : QStringLiteral("0.00"));
    }
    // Follows the cubit's state and not a flag of the sheet, so a sheet opened while the cubit is
    // already submitting starts with its button disabled.
    void applySubmitting()
    {
        const bool busy = std::holds_alternative<coupon_state::Submitting>(m_cubit->state());
        m_submit->setEnabled(!busy);
        m_submit->setText(t(busy ? "promotion.coupon.bulk_generate.submitting" : "promotion.coupon.bulk_generate.submit"));
        m_submit->setIcon(busy ? QIcon() : SvgIcon::icon(QStringLiteral("auto_awesome"), Qt::white, 18));
    }
    // Copies the text as typed; trimming and reading are left to the functions in coupon_forms.
    // The discount type and both dates are not read here because their handlers have already
    // written them to m_input.
    void readInput()
    {
        m_input.name = m_name->text();
        m_input.prefix = m_prefix->text();
        m_input.count = m_count->text();
        m_input.amount = m_amount->text();
        m_input.usageLimit = m_usageLimit->text();
        m_input.perUserLimit = m_perUser->text();
        m_input.minOrderTotal = m_minOrder->text();
    }
    void pickDate(bool start)
    {
        // Without a date picker a tap on either date does nothing.
        if (!m_services.datePicker)
            return;
        const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
        const std::optional<QDateTime> &current = start ? m_input.startAt : m_input.endAt;
        // A date already set opens the calendar on its own day. Otherwise the start opens today
        // and the end 30 days on: on 10 March the end opens on 9 April.
        const QDate wanted = current ? current->toLocalTime().date() : (start ? now.date() : now.date().addDays(30));
        const CouponCalendarRange range = couponCalendarRange(now, wanted);
        // The picker answers later, when the sheet may already be closed and deleted; the guarded
        // pointer is then null and the day is dropped.
        QPointer<CouponBulkGenerateSheet> self(this);
        m_services.datePicker->pick(this, range.first, range.initial, range.last, [self, start](QDate day) {
            if (!self)
                return;
            // A day is kept as its midnight in local time, which is why it is turned back with
            // toLocalTime() when the calendar opens again.
            const QDateTime midnight(day, QTime(0, 0));
            if (start) {
                self->m_input.startAt = midnight;
                self->m_start->setDate(midnight);
            } else {
                self->m_input.endAt = midnight;
                self->m_end->setDate(midnight);
            }
        });
    }

    std::shared_ptr<CouponCubit> m_cubit;
    PromotionPageServices m_services;
    bool m_isDialog;
    // When this is empty, submit() sends the request and leaves the sheet open.
    std::function<void()> m_close;
    // The type and the dates are current at all times, the text values only after readInput().
    CouponBulkInput m_input;
    // The outcome of the last submit(); empty before the first, so no field has a message to show.
    CouponBulkErrors m_errors;
    CustomTextField *m_name;
    CustomTextField *m_prefix;
    CustomTextField *m_count;
    CustomTextField *m_amount;
    CustomTextField *m_usageLimit;
    CustomTextField *m_perUser;
    CustomTextField *m_minOrder;
    CouponBulkDateField *m_start;
    CouponBulkDateField *m_end;
    QPushButton *m_submit;
};

// A transparent dialog over the opener's window, inset 24 and at most `maxSide` each way.
QDialog *couponTabDialog(QWidget *anchor, const QString &name, int maxSide, QWidget *content)
{
    return promotionOverlayDialog(anchor, name, QSize(maxSide, maxSide), content);
}

} // namespace

// The tab's state and the work done on it, owned by the tab and gone with it. The jobs below
// therefore copy the shared cubit and controller they need into locals before they first wait, and
// touch the tab afterwards only through a guarded pointer.
struct CouponTab::Parts {
    CouponTab *tab = nullptr;
    QObject *lifetimeOwner() const { return tab; }
    std::shared_ptr<CouponCubit> cubit;
    PromotionPageServices services;
    // Shared because a waiting refresh or load keeps its own reference and may end after the tab
    // is gone.
    std::shared_ptr<EasyRefreshController> refreshController = std::make_shared<EasyRefreshController>();
    // The coupons of the last Loaded state, active and inactive together. Other states leave it
    // alone, and whether it is empty decides between a full-page view and the list.
    QList<Coupon> cached;
    // How many of `cached`, from the start, the cards view holds; -1 when it must be filled again.
    qsizetype shownUpTo = -1;
    // The name of the view on top: "spinner", "error", "empty" or "list".
    QString shown;
    // Whether the list is shown with its busy bar. It stays true while the tab itself is hidden,
    // when asking the bar whether it is visible would say no.
    bool busy = false;

    QTabBar *tabs = nullptr;
    QStackedLayout *stack = nullptr;
    QWidget *spinner = nullptr;
    QWidget *errorSlot = nullptr;
    QWidget *errorView = nullptr;
    QWidget *empty = nullptr;
    QWidget *listArea = nullptr;
    EasyRefresher *refresher = nullptr;
    CouponCardsView *cards = nullptr;
    QProgressBar *busyLine = nullptr;

    bool canManage() const
    {
        // Without a source of permissions the answer is no, so the cards offer no writes.
        return services.permissions && services.permissions->hasPermission(QStringLiteral("coupon"), QStringLiteral("manage"));
    }
    void render(const CouponState &state);
    void showList(bool hasMore, bool isBusy);
    void showOnly(QWidget *view, const QString &name);
    void listen(const CouponState &state);
    CouponCardActions actionsFor(const Coupon &coupon);
    void showAnalytics(const CouponAnalytics &analytics);
    // The coupon whose analysis was last asked for: the sheet names it.
    Coupon analysed;
    void showBulkSheet();
    Job<> refresh();
    Job<> loadMore();
    Job<> confirm(Coupon coupon, bool pause);
    Job<> openEditor(Coupon coupon);
};

CouponTab::CouponTab(std::shared_ptr<CouponCubit> cubit, PromotionPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("couponTab"));
    // The handlers and the first render() below reach the tab, the cubit and the services through
    // m_d, so these are filled in first.
    m_d->tab = this;
    m_d->cubit = std::move(cubit);
    m_d->services = std::move(services);
    const ColorScheme &s = AppTheme::current().scheme();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("couponTabStrip"));
    strip->setStyleSheet(QStringLiteral("#couponTabStrip { background: %1; }").arg(s.primary.name()));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 0, 8, 0);
    m_d->tabs = new QTabBar(strip);
    m_d->tabs->setObjectName(QStringLiteral("couponTabs"));
    // The first tab is the active coupons and the second the inactive ones, the order of the lists
    // in CouponCardsView. The tab's index is passed to the cards as it is, so both orders must
    // stay the same.
    m_d->tabs->addTab(QString());
    m_d->tabs->addTab(QString());
    applyTexts(m_d->tabs, [tabs = m_d->tabs] {
        tabs->setTabText(0, t("promotion.coupon.tabs.active"));
        tabs->setTabText(1, t("promotion.coupon.tabs.inactive"));
    });
    m_d->tabs->setExpanding(false);
    m_d->tabs->setDrawBase(false);
    m_d->tabs->setStyleSheet(QStringLiteral("QTabBar::tab { color: rgba(255,255,255,179); background: transparent; padding: 12px 18px;"
                                            " border: none; border-bottom: 3px solid transparent; }"
                                            " QTabBar::tab:selected { color: white; border-bottom: 3px solid white; font-weight: 700; }"));
    stripRow->addWidget(m_d->tabs);
    stripRow->addStretch();
    auto *bulk = new QToolButton;
    bulk->setObjectName(QStringLiteral("couponBulkButton"));
    bulk->setAutoRaise(true);
    bulk->setIcon(SvgIcon::icon(QStringLiteral("auto_awesome"), Qt::white, 22));
    applyTexts(bulk, [bulk] { bulk->setToolTip(t("promotion.coupon.bulk_generate.tooltip")); });
    bulk->setCursor(Qt::PointingHandCursor);
    // Asks for the same pair as canManage(), so the bulk button and the cards' write buttons
    // follow one permission.
    auto *bulkGuard = new PermissionGuard(bulk, PermissionGuardMode::hide, QStringLiteral("coupon"), QStringLiteral("manage"),
                                          m_d->services.permissions, strip);
    bulkGuard->setObjectName(QStringLiteral("couponBulkGuard"));
    stripRow->addWidget(bulkGuard);
    column->addWidget(strip);
    connect(bulk, &QToolButton::clicked, this, [this] { m_d->showBulkSheet(); });

    auto *body = new QWidget(this);
    m_d->stack = new QStackedLayout(body);
    auto *spinnerBox = new QWidget(body);
    spinnerBox->setObjectName(QStringLiteral("couponSpinner"));
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new ArcSpinner(36, 3, 270, 1000, spinnerBox);
    spinner->setColor(s.primary);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_d->spinner = spinnerBox;
    m_d->errorSlot = new QWidget(body);
    m_d->errorSlot->setObjectName(QStringLiteral("couponErrorSlot"));
    // The slot gets its layout now because render() adds the error view through
    // errorSlot->layout(), which would otherwise be null.
    new QVBoxLayout(m_d->errorSlot);
    // A blank page for states that bring neither coupons nor an error. A Loaded state without
    // coupons goes to the list area instead.
    m_d->empty = new QWidget(body);
    m_d->empty->setObjectName(QStringLiteral("couponEmptyBox"));
    m_d->listArea = new QWidget(body);
    // The busy bar lies over the top edge of the list, in the same cell.
    auto *listLayout = new QGridLayout(m_d->listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_d->cards = new CouponCardsView;
    m_d->refresher = new EasyRefresher(m_d->refreshController, m_d->cards, m_d->listArea);
    m_d->refresher->setObjectName(QStringLiteral("couponRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, true, 72, 68, 160});
    listLayout->addWidget(m_d->refresher, 0, 0);
    m_d->busyLine = busyBar(QStringLiteral("couponBusyBar"), m_d->listArea);
    m_d->busyLine->setMinimumSize(0, 3);
    m_d->busyLine->setMaximumSize(QWIDGETSIZE_MAX, 3);
    m_d->busyLine->hide();
    listLayout->addWidget(m_d->busyLine, 0, 0, Qt::AlignTop);
    for (QWidget *w : {m_d->spinner, m_d->errorSlot, m_d->empty, m_d->listArea})
        m_d->stack->addWidget(w);
    column->addWidget(body, 1);

    connect(m_d->tabs, &QTabBar::currentChanged, this, [this](int index) { m_d->cards->setCurrentTab(index); });
    // Asked at each bind and not once per coupon, so the permission in force at that moment
    // decides which buttons work.
    m_d->cards->setActionsFor([this](const Coupon &coupon) { return m_d->actionsFor(coupon); });
    m_d->cards->setClock([this] { return m_d->services.now ? m_d->services.now() : QDateTime::currentDateTime(); });
    m_d->refresher->setOnRefresh([this] { (void)m_d->refresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->loadMore(); });
    // The state is copied so that render() and listen() work on the same one even if the cubit
    // moves on in between. Rendering goes first, so that a message or sheet comes up over the view
    // that belongs to it.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] {
        const CouponState state = m_d->cubit->state();
        m_d->render(state);
        m_d->listen(state);
    });
    // Rebinding runs actionsFor() again, which gives the cards in view their write actions or
    // takes them away. The source may be null, and then there is nothing to follow.
    if (m_d->services.permissions)
        connect(m_d->services.permissions, &StateHolder::stateChanged, this, [this] { m_d->cards->rebind(); });
    // Shows the state the cubit is already in. listen() is left out on purpose of order: an
    // earlier Paused or Error state is drawn but not announced again when the tab is built.
    m_d->render(m_d->cubit->state());
}

CouponTab::~CouponTab()
{
    // A job still waiting can keep the controller alive past the tab, so it is closed here and not
    // left to its last owner.
    m_d->refreshController->dispose();
}

CouponCardsView *CouponTab::cardsView() const
{
    return m_d->cards;
}

EasyRefresher *CouponTab::refresher() const
{
    return m_d->refresher;
}

const QList<Coupon> &CouponTab::cachedCoupons() const
{
    return m_d->cached;
}

QString CouponTab::shownView() const
{
    return m_d->shown;
}

bool CouponTab::isBusy() const
{
    return m_d->busy;
}

// For the three views without coupons. The busy bar belongs to the list, so it is switched off
// along with its flag.
void CouponTab::Parts::showOnly(QWidget *view, const QString &name)
{
    shown = name;
    busy = false;
    busyLine->hide();
    stack->setCurrentWidget(view);
}

void CouponTab::Parts::showList(bool hasMore, bool isBusy)
{
    // Three cases: -1 fills both tabs anew, a smaller count appends the rest, and an equal count
    // leaves the cards alone, as when only the busy bar changes. With 40 cached and 20 shown,
    // mid(20) hands over the last 20.
    if (shownUpTo < 0) {
        const auto groups = CouponCubit::getCouponsByStatus(cached);
        // Group 0 goes to the active tab and group 1 to the inactive one; value() gives an empty
        // list where a group is absent.
        cards->setTabs(groups.value(0).second, groups.value(1).second);
        shownUpTo = cached.size();
    } else if (shownUpTo < cached.size()) {
        // A page appended to the list shown: only its coupons are split into the tabs, so a
        // long list does not cost more per page.
        const auto groups = CouponCubit::getCouponsByStatus(cached.mid(shownUpTo));
        cards->appendToTabs(groups.value(0).second, groups.value(1).second);
        shownUpTo = cached.size();
    }
    refresher->setHasMore(hasMore);
    shown = QStringLiteral("list");
    stack->setCurrentWidget(listArea);
    busy = isBusy;
    busyLine->setVisible(isBusy);
    // The refresher shares the bar's grid cell, so the bar is lifted above it.
    busyLine->raise();
}

// Picks the view for a state. A Loaded state replaces the cache; all others only choose how to
// show what is cached already.
void CouponTab::Parts::render(const CouponState &state)
{
    if (const auto *loaded = std::get_if<coupon_state::Loaded>(&state)) {
        // An equal list leaves cache and count untouched, so showList() has no cards to fill.
        if (!(loaded->coupons() == cached)) {
            const QList<Coupon> &next = loaded->coupons();
            // True only when the cards hold the whole old list and the new one is that list with
            // more at its end. Going from 20 to 40 coupons with the first 20 equal appends 20; a
            // change among the first 20, or a shorter list, sets the count to -1 and refills. The
            // size test comes first because std::equal reads as many items from `next` as `cached`
            // has.
            const bool appended = shownUpTo == cached.size() && next.size() > cached.size()
                                  && std::equal(cached.cbegin(), cached.cend(), next.cbegin());
            if (!appended)
                shownUpTo = -1;
            cached = next;
        }
        // Also taken for an empty list, so having no coupons is shown by the cards view and not by
        // the blank page.
        showList(loaded->hasMore(), false);
        return;
    }
    if (std::holds_alternative<coupon_state::Loading>(state) || std::holds_alternative<coupon_state::Submitting>(state)) {
        // With nothing cached there is no list to keep, so the spinner fills the tab. Otherwise
        // the list stays under the busy bar, and `hasMore` is passed as true until the next Loaded
        // state gives the real value.
        if (cached.isEmpty())
            showOnly(spinner, QStringLiteral("spinner"));
        else
            showList(true, true);
        return;
    }
    // Only an error with an empty cache takes over the tab. With coupons cached it falls through
    // to the list below, and listen() shows the message.
    if (const auto *error = std::get_if<coupon_state::Error>(&state); error && cached.isEmpty()) {
        // The retry of the view replaced may be what led here.
        retireWidget(errorView);
        QPointer<CouponTab> self(tab);
        // The retry may be pressed when the tab is already being torn down. Parts lives exactly as
        // long as the tab, so testing `self` also covers the captured `this`.
        errorView = new ErrorView(error->message, [self, this] {
            if (self)
                (void)cubit->loadCoupons(false);
        });
        errorView->setObjectName(QStringLiteral("couponErrorView"));
        errorSlot->layout()->addWidget(errorView);
        showOnly(errorSlot, QStringLiteral("error"));
        return;
    }
    // Reached by the remaining states, such as Paused, Resumed or AnalyticsLoaded, and by an error
    // over a filled list: the coupons stay as they were and the busy bar goes away.
    if (cached.isEmpty())
        showOnly(empty, QStringLiteral("empty"));
    else
        showList(true, false);
}

void CouponTab::Parts::listen(const CouponState &state)
{
    // Each of these states is told once per change of state; Loaded, Loading and Submitting match
    // no branch and pass silently.
    if (const auto *analytics = std::get_if<coupon_state::AnalyticsLoaded>(&state))
        showAnalytics(analytics->analytics);
    else if (std::holds_alternative<coupon_state::Paused>(state))
        AppMessage::warning(tab, t("promotion.coupon.snackbar.paused"));
    else if (std::holds_alternative<coupon_state::Resumed>(state))
        AppMessage::success(tab, t("promotion.coupon.snackbar.resumed"));
    else if (std::holds_alternative<coupon_state::BulkGenerated>(state))
        AppMessage::success(tab, t("promotion.coupon.snackbar.bulk_generated"));
    else if (const auto *error = std::get_if<coupon_state::Error>(&state); error && tab->isVisible())
        // Covered by the wizard, whose save it was: the wizard says it.
        AppMessage::error(tab, error->message);
}

// Builds the callbacks for one card at each bind. They capture a copy of the coupon, so they stay
// valid when the cached list is replaced, and act on the coupon as it was when the card was bound.
CouponCardActions CouponTab::Parts::actionsFor(const Coupon &coupon)
{
    CouponCardActions actions;
    const QString id = coupon.id;
    const auto holder = cubit;
    actions.onTap = [this, holder, coupon] {
        // Stored before the request because showAnalytics() takes the code and name for the sheet
        // from here once the answer arrives. Opening the analysis needs no permission to manage.
        analysed = coupon;
        (void)holder->loadAnalytics(coupon.id);
    };
    // Writes are offered only with the pair that allows them.
    if (!canManage())
        return actions;
    actions.onEdit = [this, coupon] { (void)openEditor(coupon); };
    actions.onDelete = [this, coupon] { (void)confirm(coupon, false); };
    // A card gets either pause or resume, never both: any status other than active offers resume.
    // Resuming runs at once, while pausing and deleting ask first.
    if (coupon.status == CouponStatus::active)
        actions.onPause = [this, coupon] { (void)confirm(coupon, true); };
    else
        actions.onResume = [holder, id] { (void)holder->resumeCoupon(id); };
    return actions;
}

// Tells the refresh controller how the pull ended; the coupons themselves reach the tab through
// stateChanged. After the wait only the two local copies are used, as the tab may be gone.
Job<> CouponTab::Parts::refresh()
{
    const auto holder = cubit;
    const auto controller = refreshController;
    const bool ok = co_await holder->refreshCoupons();
    if (ok)
        controller->refreshCompleted(true);
    else
        controller->refreshFailed();
}

Job<> CouponTab::Parts::loadMore()
{
    const auto holder = cubit;
    const auto controller = refreshController;
    const bool ok = co_await holder->loadMoreCoupons();
    if (!ok) {
        controller->loadFailed();
        co_return;
    }
    // The state is read after the wait, so it tells about the page just loaded. Only a Loaded
    // state without more coupons ends the paging; if the cubit has already moved to another state,
    // the load simply counts as complete.
    const auto *loaded = std::get_if<coupon_state::Loaded>(&holder->state());
    if (loaded && !loaded->hasMore())
        controller->loadNoData();
    else
        controller->loadComplete();
}

// The coupon is taken by value because the job waits for an answer, and meanwhile the card may be
// bound again and drop the callback that held it.
Job<> CouponTab::Parts::confirm(Coupon coupon, bool pause)
{
    const auto holder = cubit;
    // A pause can be resumed, so Enter pauses; a delete keeps Cancel as its default.
    ConfirmRequest ask;
    ask.title = t(pause ? "promotion.coupon.pause.title" : "promotion.coupon.delete.title");
    ask.message = t(pause ? "promotion.coupon.pause.message" : "promotion.coupon.delete.message", {{"name", coupon.name}});
    ask.confirmText = t(pause ? "promotion.coupon.pause.action" : "common.delete");
    ask.destructive = !pause;
    // If the tab goes away while the question is open, nothing is written, even when the answer
    // was yes and the cubit is still held.
    QPointer<QWidget> alive(tab);
    const ConfirmAnswer answer = co_await confirmAction(tab, ask);
    if (!alive || !answer.confirmed)
        co_return;
    if (pause)
        (void)holder->pauseCoupon(coupon.id);
    else
        (void)holder->deleteCoupon(coupon.id);
}

Job<> CouponTab::Parts::openEditor(Coupon coupon)
{
    QPointer<Navigator> nav = Navigator::holding(tab);
    // A tab that sits in no navigator has nowhere to push the page, so the edit is dropped before
    // the page is created.
    if (!nav)
        co_return;
    // The wizard works on the same cubit, so what it saves comes back to this tab as a state
    // change.
    auto *page = new CouponWizardPage(cubit, std::move(coupon), services);
    co_await nav->pushPage(page, RouteSettings{QStringLiteral("/promotions/coupon-wizard"), {}});
}

void CouponTab::Parts::showAnalytics(const CouponAnalytics &analytics)
{
    // The width of the whole window decides between dialog and bottom sheet, not that of the tab,
    // which may be narrower.
    const int hostWidth = tab->window()->width();
    if (hostWidth >= dialogFrom) {
        auto *sheet = new CouponAnalyticsSheet(analytics, true, hostWidth);
        sheet->setCoupon(analysed.code, analysed.name);
        QDialog *dialog = couponTabDialog(tab, QStringLiteral("couponAnalyticsDialog"), 820, sheet);
        dialog->open();
        return;
    }
    auto *sheet = new BottomSheet(tab, true, 10000);
    sheet->setObjectName(QStringLiteral("couponAnalyticsBottomSheet"));
    // A new sheet is made for each result, so a closed one deletes itself and does not pile up
    // under the tab.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setHeights(SheetHeights{1.0, 0.4, 1.0});
    auto *body = new CouponAnalyticsSheet(analytics, false, hostWidth, sheet);
    body->setCoupon(analysed.code, analysed.name);
    sheet->column()->addWidget(body, 1);
    sheet->open();
}

void CouponTab::Parts::showBulkSheet()
{
    const int hostWidth = tab->window()->width();
    if (hostWidth >= dialogFrom) {
        // The content needs its close callback before the dialog around it exists. The callback
        // therefore shares a holder that is empty at first and filled once the dialog is made; the
        // guarded pointer inside turns null if the dialog is deleted.
        auto dialogRef = std::make_shared<QPointer<QDialog>>();
        auto *content = new CouponBulkGenerateSheet(cubit, services, true, [dialogRef] {
            if (*dialogRef)
                (*dialogRef)->accept();
        }, nullptr);
        QDialog *dialog = couponTabDialog(tab, QStringLiteral("couponBulkDialog"), 820, content);
        // Narrows the dialog to 680 at most and keeps its height: a width of 820 becomes 680,
        // while 600 stays 600.
        dialog->resize(std::min(680, dialog->width()), dialog->height());
        *dialogRef = dialog;
        dialog->open();
        return;
    }
    auto *sheet = new BottomSheet(tab, true, 10000);
    sheet->setObjectName(QStringLiteral("couponBulkBottomSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setHeights(SheetHeights{1.0, 0.4, 1.0});
    // Here the host exists before its content, so the callback can capture a guarded pointer to it
    // directly.
    QPointer<BottomSheet> sheetRef(sheet);
    sheet->column()->addWidget(new CouponBulkGenerateSheet(cubit, services, false, [sheetRef] {
        if (sheetRef)
            sheetRef->finish();
    }, sheet), 1);
    sheet->open();
}

} // namespace zv

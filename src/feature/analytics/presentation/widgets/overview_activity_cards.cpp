/*
 * Builds the cards of the store dashboard that show orders, waiting work, customers and stock.
 * Each constructor turns the figures it is given into a finished tree of labels, bars and layouts,
 * reading the translations, theme colours and number locale at that moment, so a change of data,
 * language or theme needs a newly built card. The small helpers at the top supply the shared
 * pieces: labels, pills, bars, dividers, avatars and a wrapping row. Texts, initials and shares
 * come from the overview rules and money helpers, while this code decides colours, order and what
 * happens with empty lists and zero totals.
 */
#include "feature/analytics/presentation/widgets/overview_activity_cards.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/display_format.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/presentation/widgets/overview_donut.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_money_cards.h"
#include "feature/analytics/presentation/widgets/overview_rules.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

namespace zv {

namespace {

const QColor kActivityGreen(0x2E, 0x7D, 0x32);
const QColor kActivityRed(0xC6, 0x28, 0x28);
const QColor kActivityGrey(0x75, 0x75, 0x75);
const QColor kActivityInk(0x1F, 0x23, 0x28);

QLabel *activityLabel(const QString &text, TextRole role, const QColor &color, bool bold = false)
{
    return plainLabel(text, PlainLook{role, color, bold ? 700 : 400, false});
}

// For text of unknown length inside a row. The label gives up its claim to the full text width, so
// a long name cannot push the amount or pill beside it out of the card, and the tool tip keeps the
// whole text within reach.
QLabel *activityElided(const QString &text, TextRole role, const QColor &color, bool bold = false)
{
    auto *label = activityLabel(text, role, color, bold);
    // Ignored drops the text's own width from the layout's sums. The label then takes whatever
    // room the row has left, down to the minimum of 30 set below.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(30);
    label->setToolTip(plainToolTip(text));
    return label;
}

QLabel *activityPill(const QString &text, const QColor &fg, const QColor &bg, const char *name)
{
    auto *pill = activityLabel(text, TextRole::labelSmall, fg, true);
    pill->setObjectName(QLatin1String(name));
    // The colour is written with its alpha (#AARRGGBB). Callers pass tints of 0.12 opacity, and
    // the plain form of the name would drop the alpha and paint a solid pill in the same colour as
    // its text.
    pill->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;padding:1px 8px;").arg(bg.name(QColor::HexArgb)));
    // Fixed in both directions, so the pill hugs its text and a tall or wide row does not stretch
    // its background.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

QColor activityTint(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The share is a fraction from 0 to 1, not a percentage. Values outside that range are clamped, so
// a part larger than its total fills the bar and a negative one leaves it empty.
QProgressBar *activityBar(double share, const QColor &color, int height)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    // Progress bars count in whole numbers, so the share is stored in thousandths: 0.256 becomes
    // 256 of 1000. A range of 100 would move the bar in visibly coarser steps.
    bar->setValue(int(std::round(std::clamp(share, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    // Both text colours are filled in by one call and the radius by the next, so %3 is what
    // remains for the number. The radius is half the height in whole pixels, 3 for a bar of 6,
    // which rounds the ends fully; the track is the bar's own colour at 0.15 opacity.
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:%3px;}"
                                      "QProgressBar::chunk{background:%2;border-radius:%3px;}")
                           .arg(activityTint(color, 0.15).name(QColor::HexArgb), color.name())
                           .arg(height / 2));
    return bar;
}

QFrame *activityDivider(int inset)
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // The inset is a style sheet margin, which stays unpainted, so the line starts further right
    // although the frame itself spans the full width.
    line->setStyleSheet(QStringLiteral("background:#EEF0F3;margin-left:%1px;").arg(inset));
    return line;
}

// A circle with a picture, or initials on a light tint of the primary colour.
class ActivityAvatar final : public QWidget {
public:
    ActivityAvatar(const std::optional<QString> &picture, const QString &initials, const QColor &initialsColor)
    {
        setFixedSize(40, 40);
        // A missing picture and one of nothing but spaces are treated alike: both end as an empty
        // string and fall back to the initials.
        const QString url = picture.value_or(QString()).trimmed();
        if (!url.isEmpty()) {
            auto *image = new AppNetworkImage(url, 40, 40, ImageFit::cover, nullptr, nullptr, this);
            image->setObjectName(QStringLiteral("avatarImage"));
            image->setGeometry(0, 0, 40, 40);
            // The picture is square, so the mask cuts it to the circle that paintEvent draws
            // behind it. A mask has hard edges, unlike the smoothed disc below it.
            image->setMask(QRegion(0, 0, 40, 40, QRegion::Ellipse));
        } else {
            auto *label = activityLabel(initials, TextRole::labelLarge, initialsColor, true);
            label->setObjectName(QStringLiteral("avatarInitials"));
            // The label is made without a parent and placed by hand, not by a layout. Setting the
            // parent here gives it an owner and puts its coordinates inside the avatar.
            label->setParent(this);
            label->setAlignment(Qt::AlignCenter);
            label->setGeometry(0, 0, 40, 40);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Painted behind a picture as well as behind initials, so an area the picture leaves
        // transparent shows this tint instead of the card.
        painter.setBrush(activityTint(AppTheme::current().scheme().primary, 0.14));
        painter.drawEllipse(rect());
    }
};

// The order counts side by side as one thin bar, each part as wide as its share.
class ActivityStackedBar final : public QWidget {
public:
    // The counts must add up to more than zero, because painting divides by their sum.
    // OrderStatusCard keeps to this by leaving the bar out when there are no orders and by passing
    // just the counts above zero.
    explicit ActivityStackedBar(QList<std::pair<qint64, QColor>> parts) : m_parts(std::move(parts))
    {
        setObjectName(QStringLiteral("orderStatusBar"));
        setFixedHeight(8);
    }
    const QList<std::pair<qint64, QColor>> &parts() const { return m_parts; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The parts are plain rectangles; this clip rounds the two outer ends of the whole bar and
        // leaves the joints between parts straight. The radius of 4 is half the fixed height of 8.
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        painter.setClipPath(clip);
        qint64 sum = 0;
        for (const auto &part : m_parts)
            sum += part.first;
        double x = 0;
        for (const auto &part : m_parts) {
            // Widths stay fractional and x adds them up unrounded, so the last part ends at the
            // right edge without a gap. With 300 pixels and counts of 2, 1 and 3 the parts are
            // 100, 50 and 150 wide.
            const double w = width() * double(part.first) / double(sum);
            painter.fillRect(QRectF(x, 0, w, height()), part.second);
            x += w;
        }
    }

private:
    QList<std::pair<qint64, QColor>> m_parts;
};

// Lays out its children left to right, wrapping over as many lines as needed.
class ActivityWrap final : public QWidget {
public:
    // Takes the widget as its child, in display order. Call it before the wrap is shown: a
    // reparented widget is hidden until its parent is shown or it is shown itself, and positions
    // are set on a resize, not here.
    void add(QWidget *w)
    {
        w->setParent(this);
        m_items.append(w);
    }
    // Tells the enclosing layout to ask for a height that fits the real width. Without it the
    // layout would go by the size hint alone, and lines added by wrapping in a narrow card could
    // be cut off.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // Before the first layout the current width says little, so the hint measures for at least 200
    // pixels. That keeps a narrow start from reporting one tall column of items.
    QSize sizeHint() const override { return QSize(200, place(std::max(width(), 200), false)); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Measures and places with the same walk, so the height reported for a width is the height the
    // items then use. With apply false nothing moves; the result is the height needed, or 0
    // without items.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            // The test for x above 0 keeps an item wider than the whole row on its own line
            // instead of starting a new line forever empty above it. With a width of 200 and items
            // of 90, 90 and 60, the second ends at 188 and stays, while the third would end at 256
            // and wraps.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                // The next line starts below the tallest item of the finished one plus a gap of 8,
                // the same gap as between neighbours.
                y += line + 8;
                line = 0;
            }
            if (apply)
                w->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 8;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    QList<QWidget *> m_items;
};

// Runs its action when the left button is released over the watched label.
class ActivityTap final : public QObject {
public:
    ActivityTap(std::function<void()> run, QObject *parent) : QObject(parent), m_run(std::move(run)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The action may be empty. The release is still consumed then, so a click does nothing
            // and does not travel on to the widgets behind the label.
            if (m_run)
                m_run();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_run;
};

// The console's language decides, as on every other page.
QLocale activityLocale()
{
    // This is the application's default locale at the time of the call. Cards read it while they
    // are built, so numbers already on screen keep their format until the card is built again.
    return QLocale();
}

} // namespace

// Shows the same five counts twice: as shares in the stacked bar and as one badge each. The total
// is added up from these counts, so it agrees with the badges below it. Zero counts vanish from
// the bar but keep their badge, so the row of badges has the same five entries for any store.
OrderStatusCard::OrderStatusCard(const OrderStatusStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderStatusCard"));
    const auto &scheme = AppTheme::current().scheme();
    struct Status {
        const char *label;
        qint64 count;
        QColor color, background;
    };
    // A theme may leave the container colour unset. An invalid colour gives its name as black,
    // which would make the badge unreadable, so the primary colour stands in for it.
    const QColor confirmedBg = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const Status statuses[] = {
        {"Pending", stats.pending, QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xF3, 0xE0)},
        {"Confirmed", stats.confirmed, AppTheme::current().primaryText(), confirmedBg},
        {"Shipped", stats.shipped, QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD)},
        {"Delivered", stats.completed, kActivityGreen, QColor(0xE8, 0xF5, 0xE9)},
        {"Cancelled", stats.cancelled, kActivityRed, QColor(0xFF, 0xEB, 0xEE)},
    };
    qint64 sum = 0;
    for (const Status &s : statuses)
        sum += s.count;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(activityElided(t("seller.overview.order_stats_title"), TextRole::titleSmall, kActivityInk, true), 1);
    auto *total = activityLabel(QStringLiteral("Total: ") + QString::number(sum), TextRole::bodyMedium, kActivityGrey, true);
    total->setObjectName(QStringLiteral("orderStatusTotal"));
    header->addWidget(total);
    column->addLayout(header);
    // Without orders the bar is left out altogether, since it has no shares to draw and its
    // painting divides by the sum.
    if (sum > 0) {
        QList<std::pair<qint64, QColor>> parts;
        for (const Status &s : statuses) {
            if (s.count > 0)
                parts.append({s.count, s.color});
        }
        column->addWidget(new ActivityStackedBar(parts));
    }
    auto *badges = new ActivityWrap;
    for (const Status &s : statuses) {
        auto *badge = activityLabel(QStringLiteral("\u25CF  %1  <b>%2</b>").arg(QLatin1String(s.label)).arg(s.count),
                                    TextRole::labelMedium, s.color);
        badge->setObjectName(QStringLiteral("statusBadge"));
        badge->setProperty("text", QStringLiteral("%1 %2").arg(QLatin1String(s.label)).arg(s.count));
        badge->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;padding:4px 10px;").arg(s.background.name()));
        badges->add(badge);
    }
    column->addWidget(badges);
}

// Shows the first orders in the order received, up to maxTiles, and does no sorting of its own. An
// empty list gives the same framed card with one centred message.
RecentOrdersList::RecentOrdersList(const RecentOrders &orders, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recentOrdersList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    outer->addWidget(new CardContainer(content));
    if (orders.isEmpty()) {
        auto *empty = activityLabel(t("seller.overview.recent_orders_empty"), TextRole::bodyMedium, kActivityGrey);
        empty->setObjectName(QStringLiteral("recentOrdersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        // The frame and the message are complete at this point, and the rest of the constructor
        // deals with tiles alone.
        return;
    }
    const QLocale locale = activityLocale();
    const int count = std::min<int>(maxTiles, orders.size());
    for (int i = 0; i < count; ++i) {
        const RecentOrderItem &order = orders[i];
        if (i > 0)
            column->addWidget(activityDivider(52));
        // One pair of colours per order status: the foreground also colours the customer's
        // initials, so avatar and status pill of a tile match.
        const auto [fg, bg] = overviewStatusColors(order.status);
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("recentOrderTile"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new ActivityAvatar(order.profilePicture, recentOrderCustomerInitials(order), fg), 0, Qt::AlignTop);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(2);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        auto *title = activityElided(recentOrderTitle(order), TextRole::bodyMedium, kActivityInk, true);
        title->setObjectName(QStringLiteral("recentOrderTitle"));
        // Replaces the policy set by activityElided. A short title now takes no more than its own
        // width, so the channel pill follows directly after it, while a long one can still shrink;
        // the stretch at the end of the row takes the spare room.
        title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        titleRow->addWidget(title);
        if (const auto channel = recentOrderChannelLabel(order.channel)) {
            // The rule helper returns a finished label, not a channel code, so online is
            // recognised by comparing with the translated text. The two must come from the same
            // translation key, or online orders would turn green like the others.
            const bool online = *channel == t("seller.overview.query_type.online");
            const QColor c = online ? QColor(0x15, 0x65, 0xC0) : kActivityGreen;
            titleRow->addWidget(activityPill(*channel, c, activityTint(c, 0.12), "recentOrderChannel"));
        }
        titleRow->addStretch(1);
        middle->addLayout(titleRow);
        auto *name = activityElided(recentOrderCustomerDisplayName(order), TextRole::bodySmall, kActivityInk);
        name->setObjectName(QStringLiteral("recentOrderCustomer"));
        middle->addWidget(name);
        // Times are shown in the store's zone, so an order carries the same time on a computer set
        // to another zone. An invalid time becomes an empty string, which is passed on to the
        // subtitle rule instead of a formatted date.
        const QString date = order.createdAt.isValid() ? fmt::shortDateTime(StoreClock::inStoreZone(order.createdAt))
                                                       : QString();
        auto *subtitle = activityElided(recentOrderSubtitle(order, date), TextRole::bodySmall, kActivityGrey);
        subtitle->setObjectName(QStringLiteral("recentOrderSubtitle"));
        middle->addWidget(subtitle);
        row->addLayout(middle, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(4);
        auto *total = activityLabel(formatOverviewIncome(order.total, locale), TextRole::bodyMedium, kActivityInk, true);
        total->setAlignment(Qt::AlignRight);
        right->addWidget(total, 0, Qt::AlignRight);
        right->addWidget(activityPill(overviewCapitalize(order.status), fg, bg, "recentOrderStatus"), 0, Qt::AlignRight);
        row->addLayout(right);
        column->addWidget(tile);
    }
}

// A notice with one clickable label. The count serves the subtitle and its plural form; whether a
// card is wanted at all for a count of zero is up to the caller, as nothing here checks it.
PendingActionsCard::PendingActionsCard(int count, std::function<void()> viewAll, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingActionsCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 0);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("pendingBox"));
    // The selector ties the style to the box itself. A bare style would pass down to the labels
    // inside and give each its own yellow background and border.
    box->setStyleSheet(QStringLiteral("#pendingBox{background:#FFF8E1;border:1px solid #FFCA28;border-radius:14px;}"));
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = plainLabel(QString());
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:#FFECB3;border-radius:10px;"));
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), QColor(0xEF, 0x6C, 0x00), 22, devicePixelRatioF()));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(activityElided(t("seller.overview.pending_action_title"), TextRole::bodyMedium, kActivityInk, true));
    auto *subtitle = activityElided(tPlural(QStringLiteral("seller.overview.pending_action_subtitle"), count),
                                    TextRole::bodySmall, kActivityGrey);
    subtitle->setObjectName(QStringLiteral("pendingSubtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *button = activityLabel(t("seller.overview.view_all"), TextRole::labelLarge, QColor(0xEF, 0x6C, 0x00), true);
    button->setObjectName(QStringLiteral("pendingViewAll"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("padding:6px 10px;border-radius:8px;background:#FFE0B2;"));
    row->addWidget(button);
    // The label owns the filter, so both go together and the filter cannot outlive what it
    // watches. Clicks elsewhere in the box do not run the action.
    auto *tap = new ActivityTap(std::move(viewAll), button);
    button->installEventFilter(tap);
}

// Three headline figures in equal columns, then, when there are customers, one bar each for new
// and returning ones. Both bars are measured against the total number of customers, not against
// each other.
CustomerStatsCard::CustomerStatsCard(const CustomerStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customerStatsCard"));
    const QLocale locale = activityLocale();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *kpis = new QHBoxLayout;
    // Adds one column to the row of figures: the value above its translated caption. The equal
    // stretch of 1 keeps the three columns the same width however long their values are.
    const auto kpi = [&](const QString &value, const char *key, const QColor &color, const char *name) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        auto *v = activityLabel(value, TextRole::titleLarge, color, true);
        v->setObjectName(QLatin1String(name));
        v->setAlignment(Qt::AlignCenter);
        box->addWidget(v);
        auto *l = activityElided(t(key), TextRole::bodySmall, kActivityGrey);
        l->setAlignment(Qt::AlignCenter);
        box->addWidget(l);
        kpis->addLayout(box, 1);
    };
    kpi(overviewCount(stats.total, locale), "seller.overview.total_customers", kActivityGreen, "kpiTotal");
    // The churn rate is taken as a percentage already and is not multiplied: 12.34 shows as 12.3%.
    // The decimal sign is a point in any language, since this conversion ignores the locale.
    kpi(QString::number(stats.churnRate, 'f', 1) + QLatin1Char('%'), "seller.overview.churn_rate", kActivityRed, "kpiChurn");
    kpi(overviewWholeMoney(stats.avgLtv, locale), "seller.overview.avg_ltv", QColor(0x6A, 0x1B, 0x9A), "kpiLtv");
    column->addLayout(kpis);
    // With no customers there is nothing to take shares of, so the card ends after the figures.
    if (stats.total > 0) {
        column->addWidget(activityDivider(0));
        const auto bar = [&](const char *key, qint64 count, const QColor &color, const char *name) {
            const double share = overviewShare(count, stats.total);
            auto *top = new QHBoxLayout;
            top->addWidget(activityElided(t(key) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'),
                                          TextRole::bodySmall, kActivityInk), 1);
            auto *pct = activityLabel(overviewWholePercent(share), TextRole::bodySmall, color, true);
            pct->setObjectName(QLatin1String(name));
            top->addWidget(pct);
            column->addLayout(top);
            column->addWidget(activityBar(share, color, 6));
        };
        bar("seller.overview.new_customers", stats.newCustomers, AppTheme::current().primaryText(), "retentionNew");
        bar("seller.overview.returning_customers", stats.returningCustomers, QColor(0x15, 0x65, 0xC0), "retentionReturning");
    }
}

// Ranks customers by their place in the list, so the caller must pass them in ranking order.
// Unlike the recent orders there is no limit here: each customer passed in gets a tile.
TopCustomersList::TopCustomersList(const TopCustomers &customers, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("topCustomersList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    outer->addWidget(new CardContainer(content));
    if (customers.isEmpty()) {
        auto *empty = activityLabel(t("seller.overview.top_customers_empty"), TextRole::bodyMedium, kActivityGrey);
        empty->setObjectName(QStringLiteral("topCustomersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return;
    }
    const QLocale locale = activityLocale();
    const QColor primary = AppTheme::current().primaryText();
    // Looks through the whole list instead of trusting the first entry, so the longest bar belongs
    // to the largest spend even if the list is ordered by something else. Starting from 0 also
    // leaves 0 when nobody has spent anything.
    double maxSpend = 0;
    for (const TopCustomer &c : customers)
        maxSpend = std::max(maxSpend, c.totalSpend);
    for (int i = 0; i < customers.size(); ++i) {
        const TopCustomer &customer = customers[i];
        const int rank = i + 1;
        if (i > 0)
            column->addWidget(activityDivider(52));
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("topCustomerTile"));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        tileColumn->setSpacing(6);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        static const QColor discs[] = {QColor(0xFF, 0xD7, 0x00), QColor(0xC0, 0xC0, 0xC0), QColor(0xCD, 0x7F, 0x32)};
        // Ranks 1 to 3 use entries 0 to 2 of the table; from rank 4 on a light grey disc is used,
        // and the number turns from white to grey to stay readable on it.
        const QColor disc = rank <= 3 ? discs[rank - 1] : QColor(0xEE, 0xEE, 0xEE);
        auto *rankLabel = activityLabel(QString::number(rank), TextRole::labelMedium, rank <= 3 ? Qt::white : kActivityGrey, true);
        rankLabel->setObjectName(QStringLiteral("rankDisc"));
        // Keeps the colour as a property of the label too, where it can be read without taking the
        // style sheet apart.
        rankLabel->setProperty("disc", disc);
        rankLabel->setFixedSize(24, 24);
        rankLabel->setAlignment(Qt::AlignCenter);
        rankLabel->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;").arg(disc.name()));
        row->addWidget(rankLabel);
        row->addWidget(new ActivityAvatar(customer.profilePicture, topCustomerInitials(customer), primary));
        auto *middle = new QVBoxLayout;
        middle->setSpacing(2);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        auto *name = activityElided(topCustomerDisplayName(customer), TextRole::bodyMedium, kActivityInk, true);
        name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        nameRow->addWidget(name);
        // A customer without a tier label gets no badge. Platinum is told apart by its translated
        // label, as the helper returns text; any other tier gets the amber badge.
        if (const auto tier = topCustomerTierLabel(customer.customerType)) {
            const bool platinum = *tier == t("seller.overview.top_customers_tier_platinum");
            const QColor c = platinum ? QColor(0x5E, 0x35, 0xB1) : QColor(0xF5, 0x7F, 0x17);
            nameRow->addWidget(activityPill(*tier, c, activityTint(c, 0.12), "tierBadge"));
        }
        nameRow->addStretch(1);
        middle->addLayout(nameRow);
        middle->addWidget(activityElided(topCustomerSubtitle(customer), TextRole::bodySmall, kActivityGrey));
        row->addLayout(middle, 1);
        row->addWidget(activityLabel(formatOverviewIncome(customer.totalSpend, locale), TextRole::bodyMedium, primary, true));
        tileColumn->addLayout(row);
        // Each bar is relative to the biggest spender shown, not to total sales: spends of 500 and
        // 250 give a full and a half bar. The check avoids dividing by zero when the largest spend
        // is 0.
        auto *spend = activityBar(maxSpend > 0 ? customer.totalSpend / maxSpend : 0.0, primary, 4);
        spend->setObjectName(QStringLiteral("spendBar"));
        tileColumn->addWidget(spend);
        column->addWidget(tile);
    }
}

// Shows high, low and empty stock as a ring and as bars with two different bases. The ring divides
// the sum of the three groups, while the bars and the number in the centre use totalProducts, so
// if the groups do not add up to that total the ring still closes but the bars stay short of it.
StockLevelCard::StockLevelCard(const StockLevel &level, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockLevelCard"));
    const QLocale locale = activityLocale();
    struct Group {
        const char *key;
        qint64 count;
        QColor color;
    };
    const Group groups[] = {{"seller.overview.stock_high", level.highStock, kActivityGreen},
                            {"seller.overview.stock_low", level.lowStock, QColor(0xEF, 0x6C, 0x00)},
                            {"seller.overview.stock_out", level.outOfStock, kActivityRed}};
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(activityElided(t("seller.overview.stock_level_title"), TextRole::titleSmall, kActivityInk, true));

    m_donut = new OverviewDonut(150);
    m_donut->setObjectName(QStringLiteral("stockDonut"));
    m_donut->setTouchEnabled(false);
    m_donut->setStartAngle(270);
    const qint64 sum = level.highStock + level.lowStock + level.outOfStock;
    QList<OverviewDonut::Section> sections;
    // Groups with a count of zero get no section. When all three are zero a single grey section of
    // weight 1 draws a full neutral ring instead of nothing.
    if (sum != 0) {
        for (const Group &g : groups) {
            if (g.count > 0)
                sections.append({double(g.count), g.color, QString()});
        }
    } else {
        sections.append({1, QColor(0xE0, 0xE0, 0xE0), QString()});
    }
    // The grey placeholder ring is drawn without gaps, as a gap in a single section would look
    // like a division in the data.
    m_donut->setGaps(sum >= 1);
    m_donut->setAnimated(false);
    m_donut->setSections(sections);
    QFont big = AppTheme::current().font(TextRole::headlineSmall);
    big.setBold(true);
    m_donut->setCenterLines({{overviewCount(level.totalProducts, locale), big, kActivityInk},
                             {t("seller.overview.total_products"), AppTheme::current().font(TextRole::bodySmall), kActivityGrey}});

    auto *bars = new QWidget;
    bars->setObjectName(QStringLiteral("stockBars"));
    auto *barColumn = new QVBoxLayout(bars);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(6);
    // All three groups keep their row here, zero counts included, so the bars also name the groups
    // that the ring leaves out.
    for (const Group &g : groups) {
        auto *top = new QHBoxLayout;
        top->addWidget(activityElided(t(g.key), TextRole::bodySmall, kActivityInk), 1);
        top->addWidget(activityLabel(t("seller.overview.products_count", {{"count", QString::number(g.count)}}),
                                     TextRole::bodySmall, g.color, true));
        barColumn->addLayout(top);
        auto *bar = activityBar(overviewShare(g.count, level.totalProducts), g.color, 6);
        bar->setObjectName(QStringLiteral("stockBar"));
        barColumn->addWidget(bar);
        barColumn->addSpacing(4);
    }
    // Takes up spare height, so the rows stay together at the top when the column is made taller
    // than they need.
    barColumn->addStretch(1);
    auto *body = new OverviewWidthSwitch(besideFrom, m_donut, bars, this);
    body->setObjectName(QStringLiteral("stockBody"));
    column->addWidget(body);
}

} // namespace zv

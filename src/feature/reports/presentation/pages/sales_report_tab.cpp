/*
 * Turns the choices made in the sales filter panel into a report filter, and shows the records
 * that come back as table cells and summary cards. User input changes one SalesPanelChoice value,
 * and renderPanel() then writes that value back to the panel's widgets, so the widgets never hold
 * state of their own that matters. The report cubit hears of the choices only when Apply or Clear
 * is clicked. The constructor depends on its order: build() makes the widgets, renderPanel() fills
 * them, the frame starts, and a first load follows unless choices were carried over from an
 * earlier tab.
 */
#include "feature/reports/presentation/pages/sales_report_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/pages/report_tab_registration.h"
#include "feature/reports/presentation/widgets/paged_report_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"
#include "core/utils/store_clock.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

// These texts are stored as the drop-downs' item data and go into the filter unchanged; only the
// visible wording is altered. Their order here is the order of the entries.
const char *const salesOrderStatuses[] = {"draft", "approved", "posted", "partially_shipped", "completed", "cancelled"};
const char *const salesPaymentStatuses[] = {"pending", "partially_paid", "paid", "refunded", "cancelled"};
const char *const salesPosStatuses[] = {"completed", "voided", "refunded"};

// An em dash, shown in a cell whose optional values are all absent.
const QString salesDash = QString(QChar(0x2014));

// True for digits, a hyphen and a month from 1 to 12: "2024-01" gives 2024 and 1, while "2024-13"
// and "custom" are refused. The outputs are written only on success, so a caller's own defaults
// survive a refusal, and either pointer may be null.
bool salesIsMonthKey(const QString &key, int *year = nullptr, int *month = nullptr)
{
    // Static, so the pattern is built on the first call and reused by later ones.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d+)$"));
    const auto match = pattern.match(key);
    if (!match.hasMatch())
        return false;
    const int y = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    if (m < 1 || m > 12)
        return false;
    if (year)
        *year = y;
    if (month)
        *month = m;
    return true;
}

// A bordered card: the label with its tinted icon above the value.
class SalesStatCard final : public QFrame {
public:
    SalesStatCard(const QString &icon, const QString &label, const QString &value, const QColor &colour,
                  QWidget *parent)
        : QFrame(parent), m_value(value)
    {
        setObjectName(QStringLiteral("salesStatCard"));
        setProperty("card", true);
        setFrameShape(QFrame::StyledPanel);
        // As tall as it asks, never stretched past the strip's edge.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(6);
        auto *top = new QHBoxLayout;
        auto *badge = plainLabel(this);
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        QColor tint = colour;
        // The badge's background is the icon's own colour at 12 percent opacity. It has to be
        // written as HexArgb below, because the plain colour name drops the alpha and would give a
        // solid square the icon vanishes into.
        tint.setAlphaF(0.12);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(tint.name(QColor::HexArgb)));
        badge->setPixmap(SvgIcon::pixmap(icon, colour, 18, devicePixelRatioF()));
        auto *name = plainLabel(label, this);
        name->setObjectName(QStringLiteral("salesStatLabel"));
        QPalette muted = name->palette();
        muted.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
        name->setPalette(muted);
        // An explicit minimum replaces the one a label derives from its text. Without it a long
        // label would stop the card from narrowing, and the layout could not give the five cards
        // equal shares.
        name->setMinimumWidth(40);
        m_name = name;
        top->addWidget(badge);
        top->addWidget(name, 1);
        column->addLayout(top);
        m_label = plainLabel(value, this);
        m_label->setObjectName(QStringLiteral("salesStatValue"));
        QFont bold = m_label->font();
        bold.setBold(true);
        bold = scaledFont(bold, 1.35);
        m_label->setFont(bold);
        // The full-size font is kept apart from the label's current one. Both the natural width
        // and each later shrink are worked out from it.
        m_base = bold;
        // The value shrinks to its share of the strip rather than pushing the other cards out.
        m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QPalette tone = m_label->palette();
        tone.setColor(QPalette::WindowText, colour);
        m_label->setPalette(tone);
        column->addWidget(m_label);
    }
    QString value() const { return m_value; }
    // Its natural width holds the value at full size, for a strip that scrolls.
    QSize sizeHint() const override
    {
        QSize hint = QFrame::sizeHint();
        // The value label's horizontal policy is Ignored, so the base hint can't be relied on to
        // make room for the value. The text is measured here at full size, and 24 is added for the
        // 12 pixel margins left and right, plus the frame on both sides. A value 100 wide in a
        // frame of 1 asks for at least 126.
        hint.setWidth(std::max(hint.width(), QFontMetrics(m_base).horizontalAdvance(m_value) + 24 + 2 * frameWidth()));
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // Shrunk to fit the card, never grown past its own size.
        QFont f = m_base;
        // The 24 is again the two side margins; contentsRect() has already taken the frame off. A
        // card with 120 inside leaves 96 for the value, and the floor of 10 keeps the room
        // positive while the card is still tiny.
        const int room = std::max(10, contentsRect().width() - 24);
        // Fitting begins from the full-size font each time, not from the last result, so a card
        // that is widened again gets its larger value back.
        f = fontFitting(f, m_value, room, 7);
        m_label->setFont(f);
        m_name->setText(m_name->fontMetrics().elidedText(m_name->property("full").toString().isEmpty()
                                                             ? m_name->text()
                                                             : m_name->property("full").toString(),
                                                         Qt::ElideRight, std::max(10, m_name->width())));
    }
    void showEvent(QShowEvent *event) override
    {
        if (m_name->property("full").toString().isEmpty())
            m_name->setProperty("full", m_name->text());
        QFrame::showEvent(event);
    }

private:
    QString m_value;
    QLabel *m_name;
    QLabel *m_label;
    QFont m_base;
};

// The five cards share the width from 720 up; narrower they keep their size and scroll.
class SalesSummaryStrip final : public QScrollArea {
public:
    static constexpr int shareFrom = 720;

    explicit SalesSummaryStrip(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("salesSummaryStrip"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Made without a parent because setWidget() below takes ownership of it. The row layout
        // belongs to it in turn, so cards added to the row become its children.
        m_inner = new QWidget;
        m_row = new QHBoxLayout(m_inner);
        m_row->setContentsMargins(16, 8, 16, 8);
        m_row->setSpacing(10);
        setWidget(m_inner);
        // The filter is what tells the strip that its cards' size needs have changed. Such a
        // change doesn't resize the strip, so resizeEvent() alone would miss it.
        m_inner->installEventFilter(this);
    }

    void setCards(const QList<SalesStatCard *> &cards)
    {
        // The old cards leave the row before the list is replaced, and arrange() runs only after
        // both steps, so it never walks cards of the previous summary.
        clearLayout(m_row);
        m_cards = cards;
        // Shown now rather than when the layout gets round to it, so that the height taken
        // here is the cards' and not that of an empty row.
        for (SalesStatCard *card : cards) {
            // Adding a card to the row makes the inner widget its parent, which is why callers may
            // create cards with no parent. The equal stretch of 1 gives the cards equal claims on
            // spare width.
            m_row->addWidget(card, 1);
            card->show();
        }
        arrange();
    }
    bool sharesWidth() const { return viewport()->width() >= shareFrom; }
    QSize sizeHint() const override
    {
        return {QScrollArea::sizeHint().width(), cardsHeight() + horizontalScrollBar()->sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        arrange();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cards' height is known once the theme has styled them, after they were added.
        if (watched == m_inner && event->type() == QEvent::LayoutRequest)
            arrange();
        // The event must still reach the base class: QScrollArea watches its own widget through
        // this same filter to keep the scroll range and the widget's size up to date.
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // A styled card may need more than it hints: the strip is as tall as the taller of the two,
    // so that no card loses its bottom edge.
    int cardsHeight() const
    {
        int height = std::max(m_inner->sizeHint().height(), m_inner->minimumSizeHint().height());
        // With height depending on width, the height is asked for at the width the row really
        // gets. When the strip scrolls, the inner widget is wider than the viewport; otherwise the
        // viewport may be the wider one before the layout has caught up.
        if (m_inner->hasHeightForWidth())
            height = std::max(height, m_inner->heightForWidth(std::max(m_inner->width(), viewport()->width())));
        return height;
    }

    // Switches between sharing and scrolling and fixes the strip's height to match. It runs on
    // every resize and layout request and causes such requests itself; this settles because Qt
    // ignores a minimum or fixed size that equals the current one.
    void arrange()
    {
        const bool share = width() >= shareFrom;
        // The 32 is the row's side margins of 16 each, and 10 is the spacing between neighbours.
        // Five cards at the least width of 150 come to 32 + 40 + 750 = 822. The max keeps the
        // spacing at zero for an empty list, where the count less one would be negative.
        int natural = 32 + 10 * std::max<qsizetype>(0, m_cards.size() - 1);
        for (SalesStatCard *card : m_cards) {
            // When sharing, the minimum is lifted so that cards can become narrower than their
            // natural width and shrink their values. When scrolling, each card is held at its
            // natural width, at least 150.
            card->setMinimumWidth(share ? 0 : std::max(150, card->sizeHint().width()));
            natural += std::max(150, card->sizeHint().width());
        }
        m_inner->setMinimumWidth(share ? 0 : natural);
        setHorizontalScrollBarPolicy(share ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        // Room for the horizontal bar is added in scrolling mode even if the bar is not showing,
        // so its appearance doesn't cover the bottom of the cards.
        setFixedHeight(cardsHeight() + (share ? 0 : horizontalScrollBar()->sizeHint().height()));
    }

    QWidget *m_inner;
    QHBoxLayout *m_row;
    QList<SalesStatCard *> m_cards;
};

// A drop-down whose first entry means no status; the options read with spaces for "_".
QComboBox *salesStatusDropdown(const char *objectName, const char *const *options, int count, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    // The entry carries an invalid QVariant instead of an empty text. The handler in build() tests
    // for that to tell "no status" from a chosen one.
    combo->addItem(t("reports.sales.status_any"), QVariant());
    // "partially_shipped" is displayed as "partially shipped", while its item data keeps the
    // underscore. Lookups and filters must use the data, not the text.
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromLatin1(options[i]).replace(QLatin1Char('_'), QLatin1Char(' ')),
                       QString::fromLatin1(options[i]));
    return combo;
}

// Stacks a small caption over the field. Adding the field to the box's layout makes the box its
// parent, whichever parent it was created with.
QWidget *salesLabelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *name = plainLabel(label, box);
    QFont small = name->font();
    small = scaledFont(small, 0.9);
    name->setFont(small);
    column->addWidget(name);
    column->addWidget(field);
    return box;
}

} // namespace

SalesPanelChoice SalesPanelChoice::initial(QDate today)
{
    SalesPanelChoice c;
    // The key has to be one that salesIsMonthKey() accepts, since effectiveRange() reads the month
    // back out of it.
    c.periodKey = reportMonthKey(today.year(), today.month());
    return c;
}

// Returns a changed copy and leaves this one alone. Going from online to pos drops the order and
// payment statuses, going from pos to online drops the pos status, and going to all drops all
// three, so a hidden status can't come back when the user returns to the channel.
SalesPanelChoice SalesPanelChoice::withChannel(SalesChannelFilter next) const
{
    SalesPanelChoice c = *this;
    c.channel = next;
    if (next != SalesChannelFilter::online) {
        c.orderStatus.reset();
        c.paymentStatus.reset();
    }
    if (next != SalesChannelFilter::pos)
        c.posStatus.reset();
    return c;
}

// Gives a range whatever the state. The key "custom" counts only together with a stored range;
// without one it isn't a month key either, and falls through to the current month, as does any
// other unreadable key.
DateRange SalesPanelChoice::effectiveRange(QDate today) const
{
    if (periodKey == QLatin1String("custom") && customRange)
        return *customRange;
    int year = 0, month = 0;
    if (salesIsMonthKey(periodKey, &year, &month))
        return reportRangeForMonth(year, month);
    return reportRangeForMonth(today.year(), today.month());
}

// The number shown in the panel's header. With a custom period, the online channel and a payment
// status of "paid" it is 1 + 1 + 1 = 3; the initial choice gives 0.
int SalesPanelChoice::activeFilterCount(QDate today) const
{
    // Keys are compared, not dates: a custom range that happens to cover the current month still
    // counts. A month key picked in January also begins to count once today falls in February.
    int count = periodKey != reportMonthKey(today.year(), today.month()) ? 1 : 0;
    if (channel != SalesChannelFilter::all)
        ++count;
    if (channel == SalesChannelFilter::online)
        count += (orderStatus ? 1 : 0) + (paymentStatus ? 1 : 0);
    if (channel == SalesChannelFilter::pos && posStatus)
        ++count;
    return count;
}

SalesReportFilter SalesPanelChoice::toFilter(QDate today) const
{
    const DateRange range = effectiveRange(today);
    SalesReportFilter filter;
    filter.channel = channel;
    filter.dateFrom = range.first.toString(QStringLiteral("yyyy-MM-dd"));
    filter.dateTo = range.last.toString(QStringLiteral("yyyy-MM-dd"));
    // Statuses are copied only for the channel they belong to. The fields are public and can be
    // set without withChannel(), so the check is repeated here rather than assumed.
    if (channel == SalesChannelFilter::online) {
        filter.orderStatus = orderStatus;
        filter.paymentStatus = paymentStatus;
    }
    if (channel == SalesChannelFilter::pos)
        filter.posStatus = posStatus;
    // A changed filter can match fewer records, so paging restarts at the first page.
    filter.page = 1;
    return filter;
}

DateRange SalesPanelChoice::pickerInitial(QDate today) const
{
    // The stored custom range is handed over even when a month is selected now. Picking a month
    // doesn't clear it, so the picker can open again on the user's last range.
    return reportPickerInitial(customRange, effectiveRange(today), today);
}

QString salesDateText(const QString &date)
{
    // The form with milliseconds is tried first and the plain ISO form second.
    QDateTime moment = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(date, Qt::ISODate);
    if (!moment.isValid())
        return date;
    // The English locale is fixed, so month names stay English when the interface language
    // changes. The conversion to store time comes before formatting and may move the text to
    // another day.
    return QLocale(QLocale::English).toString(StoreClock::fromService(moment), QString::fromUtf8("dd MMM yyyy \u2022 HH:mm"));
}

// The order must match the case numbers in salesTableCell(), which knows a column only by its
// position. The true flag marks the money columns.
QList<ReportColumn> salesTableColumns()
{
    return {{t("reports.sales.col_reference")}, {t("reports.sales.col_channel")},
            {t("reports.sales.col_date")},      {t("reports.sales.col_subtotal"), true},
            {t("reports.sales.col_discount"), true}, {t("reports.sales.col_tax"), true},
            {t("reports.sales.col_total"), true},    {t("reports.sales.col_payment")},
            {t("reports.sales.col_status")}};
}

ReportCell salesTableCell(const SalesReportRecord &r, int column)
{
    switch (column) {
    case 0: {
        // A record without a reference number is identified by its transaction id, so the first
        // column still names it.
        ReportCell c{r.referenceNumber.isEmpty() ? r.transactionId : r.referenceNumber};
        c.medium = true;
        return c;
    }
    case 1: return {r.channel, ReportCellKind::channelBadge};
    case 2: return {salesDateText(r.date)};
    case 3: return {reportMoney(r.subtotal)};
    case 4:
        // A discount is shown as a deduction, with a minus sign and in orange. Zero or less takes
        // the plain zero amount below, so a stray negative value can't produce a double minus.
        if (r.discountAmount > 0)
            return {QLatin1Char('-') + reportMoney(r.discountAmount), ReportCellKind::text, QColor(0xE6, 0x51, 0x00)};
        return {reportMoney(0)};
    case 5: return {reportMoney(r.taxAmount)};
    case 6: {
        ReportCell c{reportMoney(r.totalAmount)};
        c.bold = true;
        return c;
    }
    // The payment method wins over the payment mode, and the dash appears only when both are
    // absent. An empty but present method is still shown, as an empty cell.
    case 7: return {r.paymentMethod ? *r.paymentMethod : r.paymentMode.value_or(salesDash)};
    case 8:
        // The order status takes precedence. A payment status is shown only for a record that has
        // no order status.
        if (r.orderStatus)
            return {*r.orderStatus, ReportCellKind::statusBadge};
        if (r.paymentStatus)
            return {*r.paymentStatus, ReportCellKind::statusBadge};
        return {salesDash};
    default: return {};
    }
}

// What a language switch carries over to the tab made anew.
struct SalesTabKept {
    SalesPanelChoice choice;
    bool filtersOpen = true;
};

// The tab's working state. The widget pointers are owned through Qt's parent chain and the cubit
// is only borrowed; the frame is the one object deleted from here. The pointers below stay null
// until build() has run, so renderPanel() must not be called before it.
struct SalesReportTab::Parts {
    SalesReportTab *self = nullptr;
    SalesReportCubit *cubit = nullptr;
    ReportTabContext context;
    SalesPanelChoice choice;
    std::unique_ptr<PagedReportFrame<SalesReportCubit>> frame;

    ReportFilterPanel *panel = nullptr;
    QButtonGroup *channels = nullptr;
    ReportPeriodField periodField;
    QComboBox *period = nullptr;
    QWidget *onlineRow = nullptr;
    QComboBox *orderStatus = nullptr;
    QComboBox *paymentStatus = nullptr;
    QWidget *posRow = nullptr;
    QComboBox *posStatus = nullptr;
    QWidget *allHint = nullptr;
    SalesSummaryStrip *strip = nullptr;

    // Asked afresh at each use, so a tab left open over midnight works with the new day. A context
    // that supplies its own date takes precedence over the store clock.
    QDate today() const { return context.today ? context.today() : StoreClock::now().date(); }
    void build();
    void fillSummary(const SalesReportState &s);
    void renderPanel();
    void pickRange();
};

// Creates the widgets and connects them, but shows no choices and loads nothing. The frame has to
// come first, because the strip, the panel, the period field and the action row are all attached
// to it or obtained from it.
void SalesReportTab::Parts::build()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    PagedReportDescription<SalesReportCubit> d;
    d.frame = {QStringLiteral("sales"), QStringLiteral("sales_report"), ReportLoadingLook::bar,
               ReportErrorLook::iconAndText, QStringLiteral("inbox"), t("reports.sales.empty_title"),
               t("reports.sales.empty_subtitle")};
    d.summaryWhen = ReportSummaryWhen::settledWithRecords;
    d.columns = salesTableColumns();
    d.cell = salesTableCell;
    // This callback uses the strip, which is created only after the frame. That works because the
    // constructor starts the frame after build() has returned.
    d.summary = [this](const SalesReportState &s) { fillSummary(s); };
    frame = std::make_unique<PagedReportFrame<SalesReportCubit>>(self, cubit, context, std::move(d));
    strip = new SalesSummaryStrip(self);
    frame->frame()->setSummaryStrip(strip);

    panel = frame->frame()->addFilterPanel({}, true);
    QWidget *body = panel->body();
    QVBoxLayout *column = panel->bodyColumn();
    column->setSpacing(8);
    column->addWidget(plainLabel(t("reports.sales.channel_label"), body));
    auto *segments = new QHBoxLayout;
    // Each button's id is the channel's enum value. The click handler casts it back, and
    // renderPanel() finds the button to check by the same number.
    channels = addReportSegments(
        segments, body, QStringLiteral("salesChannel_"),
        {{int(SalesChannelFilter::all), salesChannelName(SalesChannelFilter::all), t("reports.sales.channel_all"), {}},
         {int(SalesChannelFilter::online), salesChannelName(SalesChannelFilter::online), t("reports.sales.channel_online"), {}},
         {int(SalesChannelFilter::pos), salesChannelName(SalesChannelFilter::pos), t("reports.sales.channel_pos"), {}}});
    segments->addStretch(1);
    column->addLayout(segments);
    QObject::connect(channels, &QButtonGroup::idClicked, self, [this](int id) {
        choice = choice.withChannel(SalesChannelFilter(id));
        renderPanel();
    });

    periodField = frame->frame()->periodField(today(), body);
    period = periodField.period;
    column->addWidget(salesLabelled(t("reports.sales.period_label"), period, body));
    // The activated signal comes from the user's picks only, not from setCurrentIndex(), so
    // renderPanel() can set drop-downs without setting off these handlers.
    QObject::connect(period, &QComboBox::activated, self, [this](int index) {
        const QString key = period->itemData(index).toString();
        // Choosing "custom" doesn't change the key by itself; that happens once a range has been
        // picked. If none is, the key is still the old one and renderPanel() shows that period
        // again.
        if (key == QLatin1String("custom"))
            pickRange();
        else
            choice.periodKey = key;
        renderPanel();
    });
    QObject::connect(periodField.edit, &QPushButton::clicked, self, [this] { pickRange(); });
    column->addWidget(periodField.customLine);

    onlineRow = new QWidget(body);
    auto *onlineLayout = new QHBoxLayout(onlineRow);
    onlineLayout->setContentsMargins(0, 0, 0, 0);
    orderStatus = salesStatusDropdown("salesOrderStatus", salesOrderStatuses, int(std::size(salesOrderStatuses)), onlineRow);
    paymentStatus =
        salesStatusDropdown("salesPaymentStatus", salesPaymentStatuses, int(std::size(salesPaymentStatuses)), onlineRow);
    onlineLayout->addWidget(salesLabelled(t("reports.sales.order_status"), orderStatus, onlineRow), 1);
    onlineLayout->addWidget(salesLabelled(t("reports.sales.payment_status"), paymentStatus, onlineRow), 1);
    column->addWidget(onlineRow);
    posRow = new QWidget(body);
    auto *posLayout = new QHBoxLayout(posRow);
    posLayout->setContentsMargins(0, 0, 0, 0);
    posStatus = salesStatusDropdown("salesPosStatus", salesPosStatuses, int(std::size(salesPosStatuses)), posRow);
    posLayout->addWidget(salesLabelled(t("reports.sales.pos_status"), posStatus, posRow), 1);
    posLayout->addStretch(1);
    column->addWidget(posRow);
    // One handler serves three drop-downs, told apart by a pointer to the choice's field. The
    // combo and the field pointer are captured by value because bindStatus's own parameters are
    // gone when the signal arrives.
    const auto bindStatus = [this](QComboBox *combo, std::optional<QString> SalesPanelChoice::*field) {
        QObject::connect(combo, &QComboBox::activated, self, [this, combo, field](int index) {
            const QVariant value = combo->itemData(index);
            // The first entry has no data and so resets the field to "no status"; the others store
            // their raw text.
            choice.*field = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
            renderPanel();
        });
    };
    bindStatus(orderStatus, &SalesPanelChoice::orderStatus);
    bindStatus(paymentStatus, &SalesPanelChoice::paymentStatus);
    bindStatus(posStatus, &SalesPanelChoice::posStatus);

    allHint = new QWidget(body);
    auto *hintRow = new QHBoxLayout(allHint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    auto *info = plainLabel(allHint);
    info->setPixmap(SvgIcon::pixmap(QStringLiteral("info"), scheme.onSurfaceVariant, 16, self->devicePixelRatioF()));
    auto *hint = plainLabel(t("reports.sales.status_channel_hint"), allHint);
    hint->setWordWrap(true);
    hintRow->addWidget(info);
    hintRow->addWidget(hint, 1);
    column->addWidget(allHint);

    QPushButton *clear = nullptr;
    QPushButton *apply = nullptr;
    // The call fills both button pointers, so the connections have to come after it.
    panel->addActions(frame->frame()->filterActionRow(panel, &clear, &apply));
    QObject::connect(apply, &QPushButton::clicked, self, [this] {
        // The applied filters fold away, so that the table gets the height; the header still
        // counts them and opens them again.
        panel->setExpanded(false);
        renderPanel();
        (void)cubit->applyFilter(choice.toFilter(today()));
    });
    QObject::connect(clear, &QPushButton::clicked, self, [this] {
        // Unlike the other controls, Clear doesn't wait for Apply: it resets the choices and loads
        // the current month at once. It leaves the panel open.
        choice = SalesPanelChoice::initial(today());
        renderPanel();
        (void)cubit->load(SalesReportFilter::currentMonth(today()));
    });
}

void SalesReportTab::Parts::fillSummary(const SalesReportState &s)
{
    // The four money cards are computed from the records the state holds, while the first card
    // shows the state's own total.
    const SalesFinancialSummary totals = SalesFinancialSummary::fromRecords(s.records());
    const AppTheme &theme = AppTheme::current();
    // The totals are whole hundredths and are divided before formatting: 12345 becomes 123.45. The
    // average order value below is passed on undivided.
    const double income = double(totals.recognizedIncome) / 100.0;
    strip->setCards({new SalesStatCard(QStringLiteral("label"), t("reports.sales.summary_records"),
                                       QString::number(s.total()), theme.scheme().primary, nullptr),
                     new SalesStatCard(QStringLiteral("home_monetization"), t("reports.sales.summary_revenue"),
                                       reportMoney(income), QColor(0x2E, 0x7D, 0x32), nullptr),
                     new SalesStatCard(QStringLiteral("home_bar_chart"), t("reports.sales.summary_net"),
                                       reportMoney(double(totals.netRevenue) / 100.0), QColor(0x00, 0x79, 0x6B),
                                       nullptr),
                     new SalesStatCard(QStringLiteral("home_shopping_bag"), t("reports.sales.summary_avg"),
                                       reportMoney(totals.averageOrderValue()), QColor(0x39, 0x49, 0xAB), nullptr),
                     new SalesStatCard(QStringLiteral("home_local_offer"), t("reports.sales.summary_discounts"),
                                       reportMoney(double(totals.discounts) / 100.0), QColor(0xE6, 0x51, 0x00),
                                       nullptr)});
}

// Brings the widgets in line with the choice, and is called after each change to it. It only reads
// the choice and never loads, so calling it once too often does no harm.
void SalesReportTab::Parts::renderPanel()
{
    panel->setCount(choice.activeFilterCount(today()));
    // Checking a button from code emits no idClicked, so this doesn't loop back into the channel
    // handler.
    if (QAbstractButton *segment = channels->button(int(choice.channel)))
        segment->setChecked(true);
    periodField.show(choice.periodKey, choice.effectiveRange(today()));
    onlineRow->setVisible(choice.channel == SalesChannelFilter::online);
    posRow->setVisible(choice.channel == SalesChannelFilter::pos);
    allHint->setVisible(choice.channel == SalesChannelFilter::all);
    const auto select = [](QComboBox *combo, const std::optional<QString> &value) {
        // No value selects entry 0, the "any" entry. A value missing from the list makes
        // findData() return -1, which the max turns into the same entry, while the choice keeps
        // the value.
        const int index = value ? combo->findData(*value) : 0;
        combo->setCurrentIndex(std::max(0, index));
    };
    select(orderStatus, choice.orderStatus);
    select(paymentStatus, choice.paymentStatus);
    select(posStatus, choice.posStatus);
}

void SalesReportTab::Parts::pickRange()
{
    // Range and key are set together in the callback, since effectiveRange() needs both. Without a
    // picked range the choice stays as it was.
    pickReportRange(self, context, choice.pickerInitial(today()), [this](DateRange range) {
        choice.customRange = range;
        choice.periodKey = QStringLiteral("custom");
        renderPanel();
    });
}

SalesReportTab::SalesReportTab(SalesReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("salesReportTab"));
    m_d->self = this;
    m_d->cubit = cubit;
    m_d->context = std::move(context);
    m_d->choice = SalesPanelChoice::initial(m_d->today());
    // The pointer form of any_cast returns null, rather than throwing, when nothing was carried or
    // it has another type. The pointer refers to the context stored in Parts, which is why the
    // context is moved there first.
    const auto *kept = std::any_cast<SalesTabKept>(&m_d->context.carried);
    if (kept)
        m_d->choice = kept->choice;
    m_d->build();
    // Possible only after build(), which creates the panel. Without carried choices the panel
    // keeps the state it was created in.
    if (kept)
        m_d->panel->setExpanded(kept->filtersOpen);
    m_d->renderPanel();
    m_d->frame->start();
    // A tab made anew skips the load, which would replace the records already held with those of
    // the current month.
    if (!kept)
        (void)cubit->load(SalesReportFilter::currentMonth(m_d->today()));
}

// Must wrap exactly the type the constructor casts to, or the choices would be dropped without
// notice. Choices not yet applied are carried too.
std::any SalesReportTab::carried() const { return SalesTabKept{m_d->choice, m_d->panel->expanded()}; }

// Defined here because Parts is complete only in this source; the unique_ptr in the header
// couldn't delete it there.
SalesReportTab::~SalesReportTab() = default;

const SalesPanelChoice &SalesReportTab::choice() const { return m_d->choice; }

void registerSalesReportTab(ReportTabRegistry &registry)
{
    registerReportTabView<SalesReportTab, SalesReportCubit>(registry, ReportTab::sales);
}

} // namespace zv

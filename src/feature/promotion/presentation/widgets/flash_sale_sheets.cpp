/*
 * Builds the sheets for boosting a flash sale and for reading its figures. In the boost sheet,
 * sliders and text fields both write m_days and m_priority, applyLabels redraws the texts from
 * those two members, and submit closes the sheet before handing the values to the cubit. The
 * analytics loader starts one request from its constructor while a loading view shows; present
 * then puts either the figures or an empty view on top. The figures sheet is filled once from the
 * answer and does not change afterwards.
 */
#include "feature/promotion/presentation/widgets/flash_sale_sheets.h"

#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/widgets/flash_sale_forms.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "core/utils/display_format.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zv {

namespace {

const QString kFlashSaleSheetsTag = QStringLiteral("[FlashSaleSheets]");
const QColor kFlashSaleBoostAmber(0xFFFFA000);

// The input hint only suggests a keyboard; the validator is what keeps other characters out. It
// accepts an empty text, so the field can be cleared while typing, and it knows no range: the
// handlers connected in the sheet's constructor bring the number into bounds.
QLineEdit *flashSaleBoostField(const QString &name, const QString &text, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(72);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
    return field;
}

// The colour is written into the style sheet when the label is made, so the label keeps it if the
// theme changes later.
QLabel *flashSaleSheetMuted(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return label;
}

QString flashSaleAnalyticsDate(const QDateTime &when)
{
    return fmt::shortDateTime(when.toLocalTime());
}

QString flashSaleStatusLabel(FlashSaleStatus status)
{
    // There is no default case, so a compiler can warn when a status is added and not handled.
    // Cancelled shares the final return, which also gives a text for a value outside the enum.
    switch (status) {
    case FlashSaleStatus::scheduled:
        return t("promotion.flash_sale.status.scheduled");
    case FlashSaleStatus::active:
        return t("promotion.flash_sale.status.active");
    case FlashSaleStatus::ended:
        return t("promotion.flash_sale.status.ended");
    case FlashSaleStatus::cancelled:
        break;
    }
    return t("promotion.flash_sale.status.cancelled");
}

// A bar at a fixed share in the progress colour; unlike the card's, it keeps its colour.
class FlashSaleAnalyticsBar final : public QWidget {
public:
    // The share is clamped here, so painting can rely on 0..1. The property makes the same value
    // readable from outside the class.
    FlashSaleAnalyticsBar(double fraction, QWidget *parent) : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("flashSaleAnalyticsBar"));
        setProperty("fraction", m_fraction);
        setFixedHeight(8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The scheme is read at each paint, so the next repaint after a theme change takes the new
        // colours.
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.surfaceContainerHighest);
        p.drawRoundedRect(rect(), 4, 4);
        // A share of zero draws the empty track alone; without this test the minimum width below
        // would show a sale with nothing sold as begun.
        if (m_fraction > 0) {
            p.setBrush(s.primary);
            // At least 8 pixels wide, twice the corner radius, so that a small share still has
            // round ends: 1% of 300 pixels would be 3 and is drawn as 8.
            p.drawRoundedRect(QRectF(0, 0, std::max(8.0, width() * m_fraction), height()), 4, 4);
        }
    }

private:
    double m_fraction;
};

} // namespace

// The order of the work matters: the rows create the sliders, labels and fields from the starting
// values, the connections come after that so that filling the widgets runs no handler, and
// applyLabels finally writes the texts that were left empty. `close` may be empty; submit tests
// it.
FlashSaleBoostSheet::FlashSaleBoostSheet(std::shared_ptr<FlashSaleCubit> cubit, QString saleId, bool isDialog,
                                         std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_saleId(std::move(saleId)), m_isDialog(isDialog), m_close(std::move(close))
{
    setObjectName(QStringLiteral("flashSaleBoostSheet"));
    // paintEvent fills only a rounded shape, so the corners outside it have to let through what
    // lies behind the sheet.
    setAttribute(Qt::WA_TranslucentBackground);
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, isDialog ? 24 : 8, 24, 24);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *rocket = plainLabel(this);
    rocket->setPixmap(SvgIcon::pixmap(QStringLiteral("rocket"), kFlashSaleBoostAmber, 24));
    titleRow->addWidget(rocket);
    auto *title = plainLabel(t("promotion.flash_sale.boost.title"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(flashSaleSheetMuted(t("promotion.flash_sale.boost.subtitle"), this));

    // Makes one labelled line and hands its slider, value label and field back through the
    // pointers. The range is set before the value, because a new slider ends at 99 and would cut a
    // higher priority. Capturing by reference is fine as the lambda is used only inside this
    // constructor.
    const auto row = [&](const char *label, int max, int value, const QString &name, QSlider **slider, QLabel **shown,
                         QLineEdit **field) {
        auto *heading = plainLabel(t(label), this);
        heading->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 6px;"));
        column->addWidget(heading);
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        *slider = new QSlider(Qt::Horizontal, this);
        (*slider)->setObjectName(name + QStringLiteral("Slider"));
        (*slider)->setRange(1, max);
        (*slider)->setValue(value);
        (*slider)->setPageStep(max >= 1000 ? 50 : 5);
        line->addWidget(*slider, 1);
        *shown = plainLabel(this);
        (*shown)->setObjectName(name + QStringLiteral("Value"));
        (*shown)->setMinimumWidth(64);
        (*shown)->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(s.primary.name()));
        line->addWidget(*shown);
        *field = flashSaleBoostField(name + QStringLiteral("Field"), QString::number(value), this);
        line->addWidget(*field);
        column->addLayout(line);
    };
    // Thirty is the widest range for the days; setSaleEnd sets the slider's maximum again once the
    // sale's end is given.
    row("promotion.flash_sale.boost.fields.days.label", 30, m_days, QStringLiteral("flashSaleBoostDays"), &m_daysSlider, &m_daysValue,
        &m_daysField);
    row("promotion.flash_sale.boost.fields.priority.label", 1000, m_priority, QStringLiteral("flashSaleBoostPriority"),
        &m_prioritySlider, &m_priorityValue, &m_priorityField);

    column->addSpacing(8);
    // Made without a text, since applyLabels writes the number of days into it.
    m_submit = new QPushButton(SvgIcon::icon(QStringLiteral("rocket"), Qt::white, 18), QString(), this);
    m_submit->setObjectName(QStringLiteral("flashSaleBoostSubmit"));
    m_submit->setFixedHeight(48);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                           " font-weight: 700; } QPushButton:hover { background: %2; }")
                                .arg(kFlashSaleBoostAmber.name(), kFlashSaleBoostAmber.darker(110).name()));
    column->addWidget(m_submit);

    // Writing the field from here does not come back as an edit: setText emits textChanged but not
    // textEdited, and the field's handler listens to the latter.
    connect(m_daysSlider, &QSlider::valueChanged, this, [this](int value) {
        m_days = value;
        m_daysField->setText(QString::number(value));
        applyLabels();
    });
    connect(m_prioritySlider, &QSlider::valueChanged, this, [this](int value) {
        m_priority = value;
        m_priorityField->setText(QString::number(value));
        applyLabels();
    });
    // A number out of range is brought into it in the field too, so that the field, the slider
    // and what is sent agree; an emptied field shows the value again when it is left.
    const auto follow = [this](QLineEdit *field, QSlider *slider, int *value, const int *max) {
        // Runs for the user's typing only. `value` and `max` are pointers to members, so a limit
        // changed by setSaleEnd applies to the next key typed without connecting again.
        connect(field, &QLineEdit::textEdited, this, [this, field, slider, value, max](const QString &text) {
            const std::optional<int> kept = flashSaleBoostClamped(text, *max);
            if (!kept)
                return;
            // Rewrites the field only when the text differs from the kept number, which leaves the
            // cursor alone during ordinary typing. With a limit of 30, "45" turns into "30" and
            // "07" into "7".
            if (QString::number(*kept) != text)
                field->setText(QString::number(*kept));
            *value = *kept;
            // Without the blocker the slider's own handler would set the field's text again and
            // move the cursor to its end while the user types. The slider still redraws at its new
            // place.
            const QSignalBlocker quiet(slider);
            slider->setValue(*kept);
            applyLabels();
        });
        // Return or leaving the field ends the edit. An emptied field never changed `*value`, so
        // the last accepted number comes back, and that is also the number submit sends.
        connect(field, &QLineEdit::editingFinished, this, [field, value] {
            if (field->text() != QString::number(*value))
                field->setText(QString::number(*value));
        });
    };
    // Each field is tied to its own slider, value and limit. The pointers stay valid because the
    // handlers belong to this sheet and end with it.
    follow(m_daysField, m_daysSlider, &m_days, &m_mostDays);
    follow(m_priorityField, m_prioritySlider, &m_priority, &m_mostPriority);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    applyLabels();
}

void FlashSaleBoostSheet::setSaleEnd(const QDateTime &now, const std::optional<QDateTime> &saleEnd)
{
    // Stored in the member first because the days field's handler reads its limit there; slider
    // and field then share one bound. An end 50 hours away gives 3 days.
    m_mostDays = flashSaleBoostMostDays(now, saleEnd);
    // Lowering the maximum below the slider's value makes the slider move down and emit
    // valueChanged, so the handler set up in the constructor may already update m_days and the
    // field here.
    m_daysSlider->setMaximum(m_mostDays);
    // Days above the new limit are brought down in the member, the field and the slider together.
    // A limit that grows leaves the chosen days as they are.
    if (m_days > m_mostDays) {
        m_days = m_mostDays;
        m_daysField->setText(QString::number(m_days));
        const QSignalBlocker quiet(m_daysSlider);
        m_daysSlider->setValue(m_days);
    }
    applyLabels();
}

// Reads the two members and writes only labels and the button, never a slider or field, so
// handlers can call it without setting off one another. It has to follow every change of m_days or
// m_priority, or the button would announce a different number of days than submit sends.
void FlashSaleBoostSheet::applyLabels()
{
    const QString count = QString::number(m_days), suffix = flashSaleDaysSuffix(m_days);
    m_daysValue->setText(t("promotion.flash_sale.boost.fields.days.value", {{"count", count}, {"suffix", suffix}}));
    m_priorityValue->setText(QString::number(m_priority));
    m_submit->setText(t("promotion.flash_sale.boost.submit", {{"count", count}, {"suffix", suffix}}));
}

void FlashSaleBoostSheet::submit()
{
    // Copying the shared pointer keeps the cubit alive even if closing destroys the sheet and its
    // own reference. After m_close only these locals may be used.
    const auto cubit = m_cubit;
    const QString id = m_saleId;
    const int days = m_days, priority = m_priority;
    // The sheet may be gone once it is closed, so the values travel as copies.
    if (m_close)
        m_close();
    // The result is dropped on purpose with the cast: the sheet is already closed and shows no
    // outcome of its own.
    if (cubit)
        (void)cubit->boostFlashSale(id, days, priority);
}

void FlashSaleBoostSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::current().scheme().surface);
    const double r = 20;
    // Outside a dialog the shape reaches 20 pixels, one radius, below the widget, so its lower
    // round corners are cut off and the bottom edge is straight. A dialog keeps all four corners
    // round.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, m_isDialog ? 0 : r), r, r);
}

void FlashSaleBoostSheet::keyPressEvent(QKeyEvent *event)
{
    // Covers both the main Return key and the keypad's Enter. A key press reaches the sheet when
    // the focused child leaves it unhandled; other keys go to the base class, so they can travel
    // on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Copies the figures into label texts while it is built and keeps no reference to `a`, so the
// caller's object may go away afterwards. New figures need a new sheet.
FlashSaleAnalyticsSheet::FlashSaleAnalyticsSheet(const FlashSaleAnalytics &a, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("flashSaleAnalyticsSheet"));
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *chart = plainLabel(this);
    chart->setPixmap(SvgIcon::pixmap(QStringLiteral("home_bar_chart"), s.primary, 22));
    header->addWidget(chart);
    auto *title = plainLabel(t("promotion.flash_sale.analytics.title"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    header->addWidget(title, 1);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("flashSaleAnalyticsClose"));
    closeButton->setAutoRaise(true);
    closeButton->setIcon(SvgIcon::icon(QStringLiteral("close"), s.onSurfaceVariant, 20));
    closeButton->setToolTip(t("common.close"));
    // The callback is moved into the handler and lives as long as the connection, so the sheet
    // needs no member for it. An empty callback makes the button do nothing.
    connect(closeButton, &QToolButton::clicked, this, [onClose = std::move(close)] {
        if (onClose)
            onClose();
    });
    header->addWidget(closeButton);
    column->addLayout(header);

    // Adds one line with a label of fixed width, so that the values line up in a column. The
    // value's object name comes from the last part of the key: one ending in "fields.sale_id"
    // gives "flashSaleAnalytics_sale_id". Renaming a key therefore renames the widget too, and two
    // keys with the same last part would share a name.
    const auto addRow = [&](const char *key, const QString &value, bool bold = false) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *label = flashSaleSheetMuted(t(key), this);
        label->setFixedWidth(130);
        // Both sides are aligned to the top, so the label stays level with the first line when a
        // value wraps or holds two lines, as the period does.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(label, 0, Qt::AlignTop);
        auto *shown = plainLabel(value, this);
        shown->setObjectName(QStringLiteral("flashSaleAnalytics_") + QString::fromLatin1(key).section(u'.', -1));
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: %1;").arg(bold ? 700 : 500));
        row->addWidget(shown, 1, Qt::AlignTop);
        column->addLayout(row);
    };
    const auto divider = [&] {
        auto *line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(s.outlineVariant.name()));
        column->addWidget(line);
    };
    addRow("promotion.flash_sale.analytics.fields.sale_id", a.flashSaleId);
    // The value shown is the product's name, although the key and the object name built from it
    // end in "product_id".
    addRow("promotion.flash_sale.analytics.fields.product_id", a.productName);
    addRow("promotion.flash_sale.analytics.fields.status", flashSaleStatusLabel(a.status));
    addRow("promotion.flash_sale.analytics.fields.period",
           flashSaleAnalyticsDate(a.startAt) + QStringLiteral("\n\u2192 ") + flashSaleAnalyticsDate(a.endAt));
    divider();
    addRow("promotion.flash_sale.analytics.fields.original_price", promotionMoney(a.originalPrice));
    addRow("promotion.flash_sale.analytics.fields.sale_price", promotionMoney(a.salePrice));
    divider();
    addRow("promotion.flash_sale.analytics.fields.quantity_limit", QString::number(a.quantityLimit));
    addRow("promotion.flash_sale.analytics.fields.quantity_sold", QString::number(a.quantitySold));
    addRow("promotion.flash_sale.analytics.fields.remaining", QString::number(a.remainingQty));
    // Placed directly under the three quantity rows, whose limit and sold count it draws as a
    // share.
    column->addWidget(new FlashSaleAnalyticsBar(soldFraction(a), this));
    divider();
    addRow("promotion.flash_sale.analytics.fields.revenue_estimate", promotionMoney(a.revenueEstimate), true);
    // Boost rows appear only for values that are set; a sale without them gets no empty row.
    if (a.boostPriority)
        addRow("promotion.flash_sale.analytics.fields.boost_priority", QString::number(*a.boostPriority));
    if (a.boostedUntil)
        addRow("promotion.flash_sale.analytics.fields.boosted_until", flashSaleAnalyticsDate(*a.boostedUntil));
}

double FlashSaleAnalyticsSheet::soldFraction(const FlashSaleAnalytics &analytics)
{
    // A limit below one would mean dividing by zero or a negative share, so it counts as nothing
    // sold.
    if (analytics.quantityLimit < 1)
        return 0;
    // Both counts become doubles first, since whole-number division would turn 3 of 10 into 0.
    // More sold than the limit, such as 12 of 10, is held at 1.
    return std::clamp(double(analytics.quantitySold) / double(analytics.quantityLimit), 0.0, 1.0);
}

// Shows the loading view at once and starts the request; the constructor does not wait for the
// answer. `close` is kept as a member because the figures sheet that needs it is made only later,
// in present.
FlashSaleAnalyticsLoaderSheet::FlashSaleAnalyticsLoaderSheet(std::shared_ptr<PromotionRepository> repository, QString saleId,
                                                             std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_close(std::move(close)), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("flashSaleAnalyticsLoader"));
    auto *loading = new LoadingWidget(std::nullopt, this);
    loading->setObjectName(QStringLiteral("flashSaleAnalyticsLoading"));
    loading->setMinimumHeight(220);
    // The first widget added to a stacked layout becomes the current one, so loading shows without
    // a further call.
    m_stack->addWidget(loading);
    // m_shown names the view on display and changes together with the stack; present sets it to
    // "figures" or "empty".
    m_shown = QStringLiteral("loading");
    // Asked once, as the sheet is made: a resize or repaint asks nothing again.
    auto load = [](QPointer<FlashSaleAnalyticsLoaderSheet> self, std::shared_ptr<PromotionRepository> repo,
                   QString id) -> Job<> {
        // Stays empty when there is no repository or the request throws, and present turns both
        // into the same empty view. The lambda captures nothing and takes everything as
        // parameters, because a coroutine keeps copies of its parameters while captures would be
        // gone with the lambda once the constructor returns.
        std::optional<FlashSaleAnalytics> answer;
        try {
            if (repo)
                answer = co_await repo->getFlashSaleAnalytics(id);
        } catch (const std::exception &e) {
            // The reason for a failure goes to the log alone; the user sees the empty view without
            // it.
            qInfo().noquote() << kFlashSaleSheetsTag << "analytics not loaded:" << errorMessage(e);
        }
        self->present(answer);
    };
    (void)load(QPointer<FlashSaleAnalyticsLoaderSheet>(this), std::move(repository), std::move(saleId));
}

void FlashSaleAnalyticsLoaderSheet::present(const std::optional<FlashSaleAnalytics> &analytics)
{
    QWidget *view = nullptr;
    if (analytics) {
        // m_close is passed as a copy, so the loader's own callback stays usable.
        view = new FlashSaleAnalyticsSheet(*analytics, m_close, this);
        m_shown = QStringLiteral("figures");
    } else {
        auto *empty = new EmptyView(std::nullopt, this);
        empty->setObjectName(QStringLiteral("flashSaleAnalyticsEmpty"));
        // The same minimum height as the loading view, so that a missing answer does not make the
        // sheet ask for less room than before.
        empty->setMinimumHeight(220);
        view = empty;
        m_shown = QStringLiteral("empty");
    }
    m_stack->addWidget(view);
    // Adding a widget does not bring it forward once the stack has a current one, so without this
    // call the loading view would stay in front. It remains in the stack, hidden, and is owned by
    // this sheet.
    m_stack->setCurrentWidget(view);
}

} // namespace zv

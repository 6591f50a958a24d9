/*
 * Draws a one-row bar with a live clock and buttons that run callbacks handed in by the owner. The
 * whole row is created in rebuild(), which the constructor, setShift(), and a change of width
 * class or back arrow go through; nothing patches single widgets except tick(), which rewrites the
 * clock labels. Resize and show events both end in arrangeFor(), which skips the rebuild while the
 * arrangement still holds. Clock text goes through formatSkeleton(), which tries built-in patterns
 * first, then a cached ICU formatter, then a fixed pattern.
 */
#include "feature/pos/presentation/widgets/pos_top_bar.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/store_clock.h"
#include "shared/widgets/plain_label.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>

namespace zv {

namespace {

// The customer display is a second window, which desktops always have.
constexpr bool kCustomerDisplayOffered = true;

icu::UnicodeString toIcu(const QString &text)
{
    // Both sides hold UTF-16, so the units are reinterpreted without conversion, and ICU copies
    // them. The length is in code units, which is what both libraries count.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    // The length is passed because ICU does not promise a terminating zero in this buffer. QString
    // makes its own copy, so the result outlives `text`.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The pattern generator is costly to make; the clock asks once a second.
icu::SimpleDateFormat *formatterFor(const QString &skeleton, const QString &locale)
{
    // The cache owns the formatters and hands out plain pointers; entries are not removed, so a
    // returned pointer stays valid. Callers share one object per skeleton and locale, and must set
    // any state they depend on, such as the time zone, before each use.
    static std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const auto key = std::make_pair(skeleton, locale);
    if (auto it = cache.find(key); it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    // A failure returns null and stores nothing, so the next call for the same pair tries again.
    // formatSkeleton() turns the null into a fixed pattern.
    if (U_FAILURE(status) || !generator)
        return nullptr;
    // The skeleton only names the wanted fields; the generator picks their order and separators
    // for the locale. It is needed just for this step and is freed on return, while the formatter
    // is kept.
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return nullptr;
    return cache.emplace(key, std::move(format)).first->second.get();
}

// The bar's text colour, as the app bars': white on this amber would not read.
QString posTopBarInk(qreal opacity)
{
    // HexArgb keeps the alpha in the colour name, so an opacity such as 0.8 survives being pasted
    // into a style sheet.
    return withOpacity(AppTheme::current().appBar().foreground, opacity).name(QColor::HexArgb);
}

QLabel *shiftBadge(PosShiftStatus status, QWidget *parent)
{
    // Every status other than open is shown as closed, in red. Having no shift at all is handled
    // by rebuild(), which then adds no badge.
    const bool open = status == PosShiftStatus::open;
    const QString color = open ? QStringLiteral("#2E7D32") : QStringLiteral("#C62828");
    auto *badge = plainLabel(QStringLiteral("\u25CF ") + t(open ? "pos.top_bar.shift_open" : "pos.top_bar.shift_closed"),
                             parent);
    badge->setObjectName(QStringLiteral("posShiftBadge"));
    badge->setProperty("shiftOpen", open);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 11px;"
                                        " padding: 2px 10px; background: rgba(255,255,255,0.85); font-weight: 600; }")
                             .arg(color));
    return badge;
}

QLabel *cashierPill(const QString &name, QWidget *parent)
{
    auto *pill = plainLabel(QStringLiteral("\u263A ") + name, parent);
    pill->setObjectName(QStringLiteral("posCashierPill"));
    pill->setAccessibleName(t("pos.top_bar.cashier", {{"name", name}}));
    pill->setStyleSheet(QStringLiteral("QLabel { border-radius: 14px; padding: 4px 12px;"
                                       " background: rgba(255,255,255,0.22); color: %1; }")
                            .arg(posTopBarInk(1.0)));
    return pill;
}

} // namespace

// An empty `clock` falls back to the store clock; passing another one lets the caller decide what
// time the bar shows.
PosTopBar::PosTopBar(QString storeName, std::optional<PosShiftEntity> shift, QString cashierName, Actions actions,
                     QWidget *parent, Clock clock)
    : QWidget(parent), m_storeName(std::move(storeName)), m_shift(std::move(shift)),
      m_cashierName(std::move(cashierName)), m_actions(std::move(actions)),
      m_clock(clock ? std::move(clock) : Clock([] { return StoreClock::now(); })),
      m_clockTimer(new QTimer(this)), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("posTopBar"));
    setFixedHeight(preferredHeight);
    // The 1 px bottom margin keeps the row's widgets off the line that paintEvent() draws along
    // the lower edge.
    m_row->setContentsMargins(16, 0, 8, 1);
    m_row->setSpacing(8);
    m_now = m_clock();
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &PosTopBar::tick);
    m_clockTimer->start();
    // The bar has no real width yet, so the parent's window decides the first arrangement. If that
    // guess is wrong, the next resize or show event corrects it through arrangeFor().
    m_narrow = (parent ? parent->window()->width() : width()) < narrowBelow;
    rebuild();
}

PosTopBar::~PosTopBar() = default;

// The patterns the pattern generator picks for the bundled languages, in Qt's spelling: Qt's
// own locale data writes them identically, and the generator's data (megabytes once loaded)
// stays unread. Other languages still ask the generator.
static QString posTopBarBundledPattern(const QString &skeleton, const QString &locale)
{
    // An empty result means "not covered here" and sends formatSkeleton() on to ICU. A new
    // language needs an entry in both the time and the date part, or one of the two still loads
    // the generator's data.
    if (skeleton == QLatin1String("Hms"))
        return locale == QLatin1String("en") || locale == QLatin1String("km") || locale == QLatin1String("ar")
                   ? QStringLiteral("HH:mm:ss")
                   : QString();
    if (skeleton != QLatin1String("yMMMEd"))
        return {};
    if (locale == QLatin1String("en"))
        return QStringLiteral("ddd, MMM d, yyyy");
    if (locale == QLatin1String("km"))
        return QStringLiteral("ddd d MMM yyyy");
    if (locale == QLatin1String("ar"))
        return QStringLiteral("ddd\u060C d MMM yyyy");
    return {};
}

// Takes any instant and writes it in store time. In English, "Hms" gives text like 09:05:07 and
// "yMMMEd" text like "Mon, Jan 6, 2025".
QString PosTopBar::formatSkeleton(const QDateTime &when, const QString &skeleton, const QString &locale)
{
    // The store's time, whatever zone the machine keeps.
    const QDateTime store = StoreClock::inStoreZone(when);
    if (const QString pattern = posTopBarBundledPattern(skeleton, locale); !pattern.isEmpty())
        return QLocale(locale).toString(store, pattern);
    icu::SimpleDateFormat *format = formatterFor(skeleton, locale);
    // Without a formatter, any skeleton other than "Hms" is written with the date pattern, so the
    // clock still shows something.
    if (!format)
        return store.toString(skeleton == QLatin1String("Hms") ? QStringLiteral("HH:mm:ss")
                                                                : QStringLiteral("ddd, MMM d, yyyy"));
    // The zone is set on each call because the formatter is shared and the store's offset may
    // differ between instants. Qt gives seconds and ICU wants milliseconds: UTC+7 is 25200 s, so
    // 25200000 ms. The formatter takes ownership of the zone object.
    format->adoptTimeZone(new icu::SimpleTimeZone(store.offsetFromUtc() * 1000, icu::UnicodeString("store")));
    icu::UnicodeString out;
    // ICU gets the absolute instant in UTC milliseconds and applies the offset set above; passing
    // an already shifted time would add the offset twice.
    format->format(UDate(double(when.toMSecsSinceEpoch())), out);
    return fromIcu(out);
}

QString PosTopBar::timeText() const
{
    return formatSkeleton(m_now, QStringLiteral("Hms"), Translator::instance().language());
}

QString PosTopBar::dateText() const
{
    return formatSkeleton(m_now, QStringLiteral("yMMMEd"), Translator::instance().language());
}

// The labels are tested because the narrow layout has no date label. m_now is updated either way,
// so shownTime() and dateText() stay current.
void PosTopBar::tick()
{
    m_now = m_clock();
    if (m_time)
        m_time->setText(timeText());
    if (m_date)
        m_date->setText(dateText());
}

// The callback is replaced together with the shift, since its presence decides whether a
// close-shift entry exists. An empty one removes the entry.
void PosTopBar::setShift(std::optional<PosShiftEntity> shift, std::function<void()> onCloseShift)
{
    m_shift = std::move(shift);
    m_actions.onCloseShift = std::move(onCloseShift);
    rebuild();
}

void PosTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window's width counts, not the bar's own, which can be smaller when something stands
    // beside it.
    arrangeFor(window()->width());
}

void PosTopBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Where the screen stands is only known once it is on a navigator, and shown.
    Navigator *holder = Navigator::holding(this);
    // The arrow needs a callback, a navigator holding the bar, no navigator outside that one, and
    // a page to go back to. This is checked again at each show, as the answer can change while the
    // screen is hidden.
    const bool backShown = m_actions.onBack && holder && !holder->outer() && canGoBack(this);
    if (backShown != m_backShown) {
        m_backShown = backShown;
        // Clearing the flag makes arrangeFor() rebuild even though the width class is unchanged;
        // otherwise the arrow would not appear or go away.
        m_built = false;
    }
    arrangeFor(window()->width());
}

void PosTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme &scheme = AppTheme::current().scheme();
    painter.fillRect(rect(), scheme.primary);
    painter.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(scheme.onPrimary, 0.25));
}

// Rebuilds only when the limit is crossed or a rebuild was requested: 699 is narrow, 700 is wide,
// and going from 900 to 800 changes nothing.
void PosTopBar::arrangeFor(int windowWidth)
{
    const bool narrow = windowWidth < narrowBelow;
    if (narrow == m_narrow && m_built)
        return;
    m_narrow = narrow;
    rebuild();
}

// The button keeps its own copy of `action`, so a later change in m_actions reaches it only
// through rebuild(). An empty action still gives a visible button whose click does nothing.
QToolButton *PosTopBar::actionButton(const QString &objectName, const QString &icon, const QString &tooltip,
                                     std::function<void()> action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setText(icon);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 18px; padding: 4px 6px; }").arg(posTopBarInk(1.0)));
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

void PosTopBar::rebuild()
{
    m_built = true;
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item; // nested layouts go with their items; widgets are removed below
    // Only direct child widgets are taken: the timer is no widget and survives, and the menu goes
    // with the button that owns it.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The button being clicked may be among them: gone from view now, deleted later.
        child->hide();
        // Detached at once, so that another rebuild before the deferred deletion does not find the
        // old widgets again, nor does a lookup by object name.
        child->setParent(nullptr);
        child->deleteLater();
    }
    // The old labels are on their way out, so tick() must not reach them. m_date stays null unless
    // the wide layout sets it.
    m_time = nullptr;
    m_date = nullptr;

    if (m_backShown) {
        QToolButton *back = actionButton(QStringLiteral("posTopBarBack"), QStringLiteral("\u2190"),
                                         t("shared_widgets.back"), m_actions.onBack);
        bindEscapeToBack(back);
        m_row->addWidget(back);
    }
    auto *title = plainLabel(m_storeName, this);
    title->setObjectName(QStringLiteral("posStoreName"));
    title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; font-size: 16px; }").arg(posTopBarInk(1.0)));
    m_time = plainLabel(this);
    m_time->setObjectName(QStringLiteral("posClockTime"));
    m_time->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; }").arg(posTopBarInk(1.0)));
    // Digits of one width keep the time from jumping each second.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 6);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Reads the callback at click time rather than copying it, unlike the other actions.
    const auto closeShift = [this] {
        if (m_actions.onCloseShift)
            m_actions.onCloseShift();
    };
    QToolButton *display = nullptr;
    if (kCustomerDisplayOffered)
        display = actionButton(QStringLiteral("posTopBarCustomerDisplay"), QStringLiteral("\U0001F5B5"),
                               t("pos.top_bar.customer_display"), m_actions.onCustomerDisplay);

    // The wide row puts name and shift on the left; the stretch pushes clock, cashier and buttons
    // to the right edge.
    if (!m_narrow) {
        m_row->addWidget(title);
        if (m_shift)
            m_row->addWidget(shiftBadge(m_shift->status, this), 0, Qt::AlignVCenter);
        m_row->addStretch(1);
        m_date = plainLabel(this);
        m_date->setObjectName(QStringLiteral("posClockDate"));
        m_date->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; }").arg(posTopBarInk(0.8)));
        m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The stretches above and below centre the two clock lines as a pair. Both labels are
        // children of the bar itself, so rebuild() finds them although they sit in a nested
        // layout.
        auto *clock = new QVBoxLayout;
        clock->setSpacing(0);
        clock->addStretch(1);
        clock->addWidget(m_time);
        clock->addWidget(m_date);
        clock->addStretch(1);
        m_row->addLayout(clock);
        m_row->addWidget(cashierPill(m_cashierName, this), 0, Qt::AlignVCenter);
        if (display)
            m_row->addWidget(display);
        m_row->addWidget(actionButton(QStringLiteral("posTopBarReports"), QStringLiteral("\U0001F4CA"),
                                      t("pos.top_bar.reports"), m_actions.onReports));
        if (m_actions.onCloseShift)
            m_row->addWidget(actionButton(QStringLiteral("posTopBarCloseShift"), QStringLiteral("\U0001F512"),
                                          t("pos.exit_shift.close_shift"), closeShift));
        m_row->addWidget(actionButton(QStringLiteral("posTopBarExchangeRate"), QStringLiteral("\u21C4"),
                                      t("pos.top_bar.exchange_rate"), m_actions.onExchangeRate));
        m_row->addWidget(actionButton(QStringLiteral("posTopBarSettings"), QStringLiteral("\u2699"),
                                      t("common.settings"), m_actions.onSettings));
    } else {
        title->setMinimumWidth(0);
        // Ignored lets the name shrink below its text width, so a long store name gives way to the
        // clock and buttons. The narrow row leaves out the date and the cashier.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_row->addWidget(title, 1);
        m_row->addWidget(m_time);
        if (m_shift)
            m_row->addWidget(shiftBadge(m_shift->status, this), 0, Qt::AlignVCenter);
        if (display)
            m_row->addWidget(display);
        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("posTopBarMore"));
        more->setText(QStringLiteral("\u22EE"));
        more->setToolTip(t("pos.top_bar.more"));
        more->setAutoRaise(true);
        // The button has no action of its own, so a plain click opens the menu at once.
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; padding: 4px 6px; }"
                                           " QToolButton::menu-indicator { image: none; }")
                                .arg(posTopBarInk(1.0)));
        // setMenu() does not take ownership; having `more` as parent is what deletes the menu at
        // the next rebuild.
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("posTopBarMenu"));
        menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px 0 12px; }"));
        const auto entry = [menu](const QString &name, const QString &icon, const QString &text,
                                  std::function<void()> action) {
            QAction *item = menu->addAction(icon + QStringLiteral("  ") + text);
            item->setObjectName(name);
            // The menu pointer and the action are copied into the connections, because `entry`
            // itself is gone when rebuild() returns.
            QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)] {
                if (action)
                    action();
            });
        };
        entry(QStringLiteral("reports"), QStringLiteral("\U0001F4CA"), t("pos.top_bar.reports"), m_actions.onReports);
        if (m_actions.onCloseShift)
            entry(QStringLiteral("closeShift"), QStringLiteral("\U0001F512"), t("pos.exit_shift.close_shift"),
                  closeShift);
        entry(QStringLiteral("exchangeRate"), QStringLiteral("\u21C4"), t("pos.top_bar.exchange_rate"),
              m_actions.onExchangeRate);
        entry(QStringLiteral("settings"), QStringLiteral("\u2699"), t("common.settings"), m_actions.onSettings);
        more->setMenu(menu);
        m_row->addWidget(more);
    }
    // Fills the new labels now; they would otherwise stay blank until the timer next fires.
    tick();
}

} // namespace zv

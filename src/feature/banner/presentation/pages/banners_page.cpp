/*
 * Builds a page that shows banners as a list or grid beneath a header that shrinks as the content
 * scrolls, with two filters and with add, edit and delete actions. The page's state lives in one
 * Parts object: the chosen filters, the column count and pointers to the widgets that get moved or
 * replaced. Data runs one way: a pick in a sheet changes a filter and asks the cubit to load, the
 * cubit signals a new state, and render() throws away the current view and builds another from
 * that state. Scrolling and resizing go through separate placement functions that move existing
 * widgets, so a rebuild happens on a resize only when the column count changes. Header, floating
 * button and card overlays sit outside any layout, so these functions must run again whenever a
 * size they depend on changes.
 */
#include "feature/banner/presentation/pages/banners_page.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/banner/domain/repositories/banner_repository.h"
#include "feature/banner/presentation/cubit/banner_cubit.h"
#include "feature/banner/presentation/pages/banner_form_page.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zv {

namespace {

// Replaces the colour's alpha instead of multiplying it, so an already translucent colour does not
// get fainter. The fraction is clamped first, which keeps the result within 0 to 255; 0.15 gives
// 38.25 and is rounded to 38.
QColor bannersWithAlpha(QColor colour, double fraction)
{
    colour.setAlpha(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 255)));
    return colour;
}

// Style sheets need this form for translucent colours, because QColor::name() yields #RRGGBB by
// default and drops the alpha. The fourth number is the alpha on the 0 to 255 scale.
QString bannersRgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The label is fixed to the same size as its pixmap, so a layout can neither stretch nor squeeze
// the icon.
QLabel *bannersIcon(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *icon = plainLabel(parent);
    icon->setPixmap(SvgIcon::pixmap(name, colour, size));
    icon->setFixedSize(size, size);
    return icon;
}

// One of the header's two filter chips; its selection blends in over 180 ms.
class BannersFilterChip final : public QWidget {
public:
    BannersFilterChip(const QString &icon, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_onTap(std::move(onTap)), m_blend(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
        m_blend->setDuration(BannersPage::chipAnimationMs);
        // Each animation step stores the blend position and schedules a repaint. paintEvent()
        // reads nothing but m_mix for its colours, so the animation never has to touch them.
        connect(m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_mix = v.toDouble();
            update();
        });
    }
    // Sets text and selection together and may be called repeatedly with the same values: the
    // label and width are refreshed, while the animation starts only when the selection really
    // flips.
    void setChip(const QString &label, bool selected)
    {
        m_label = label;
        setAccessibleName(label);
        // The width must agree with the offsets in paintEvent(): 14 before the icon, 18 for the
        // icon, 8 between icon and text, and 16 after the text, 56 in total. A label 70 pixels
        // wide therefore makes a chip of 126.
        setFixedWidth(fontMetrics().horizontalAdvance(label) + 16 + 18 + 8 + 14);
        if (selected != m_selected) {
            m_selected = selected;
            m_blend->stop();
            // Starting from the present blend value, not from 0 or 1, lets a flip in the middle of
            // an animation turn round without a jump in colour.
            m_blend->setStartValue(m_mix);
            m_blend->setEndValue(selected ? 1.0 : 0.0);
            m_blend->start();
        }
        update();
    }
    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        // Linear interpolation on all four channels, alpha included, with m_mix running from 0
        // (unselected) to 1 (selected). At 0 the chip is a faint onPrimary wash with onPrimary
        // ink; at 1 it is solid onPrimary with primary ink.
        auto mix = [this](const QColor &a, const QColor &b) {
            const double k = m_mix;
            return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * k), float(a.greenF() + (b.greenF() - a.greenF()) * k),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * k),
                                    float(a.alphaF() + (b.alphaF() - a.alphaF()) * k));
        };
        const QColor fill = mix(bannersWithAlpha(s.onPrimary, 0.15), s.onPrimary);
        const QColor border = mix(bannersWithAlpha(s.onPrimary, 0.35), s.onPrimary);
        const QColor ink = mix(s.onPrimary, s.primary);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset centres the 1 pixel outline on whole pixels, so it is drawn sharp
        // and is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // The icon is tinted with the blended ink, so it is requested again on each paint. Passing
        // the device pixel ratio keeps it sharp on scaled screens.
        p.drawPixmap(QPoint(14, (height() - 18) / 2), SvgIcon::pixmap(m_icon, ink, 18, devicePixelRatioF()));
        p.setPen(ink);
        p.drawText(QRect(14 + 18 + 8, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
    // The press is taken, so that the release comes back here.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    // Having taken the press, the chip also receives a release that happens outside it. The bounds
    // check turns such a release into a cancelled tap.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_icon;
    QString m_label;
    std::function<void()> m_onTap;
    QVariantAnimation *m_blend;
    // Position of the blend, from 0 to 1. It can lie between the two while m_selected has already
    // changed, since m_selected holds the target and this holds what is painted.
    double m_mix = 0;
    bool m_selected = false;
};

// The floating bar over the list: the page's header while expanded, a toolbar with the
// title once the list has scrolled under it.
class BannersHeaderBar final : public QWidget {
public:
    explicit BannersHeaderBar(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, s.primary);
        // The far corner is slightly translucent, so cards sliding beneath the bar show through a
        // little there.
        g.setColorAt(1, bannersWithAlpha(s.primary, 0.8));
        QPainter p(this);
        p.fillRect(rect(), g);
    }
};

// Darkens the lower part of a card's picture so that the title reads.
class BannersShade final : public QWidget {
public:
    // The shade covers the whole picture, so it lets mouse events through instead of swallowing
    // them.
    explicit BannersShade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(1, bannersWithAlpha(Qt::black, 0.6));
        QPainter p(this);
        p.fillRect(rect(), g);
    }
};

// The picture of a card with what lies over it, placed by hand.
class BannersCardArea final : public QWidget {
public:
    BannersCardArea(QWidget *parent) : QWidget(parent) {}
    // These pointers are filled in by buildCard() before the card gets laid out. resizeEvent()
    // uses image, shade, badge and title without a check, so they must be set before the first
    // resize; menu alone may stay null.
    QWidget *image = nullptr;
    QWidget *shade = nullptr;
    QWidget *badge = nullptr;
    QWidget *menu = nullptr;
    QLabel *title = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const QRect r = rect();
        image->setGeometry(r);
        shade->setGeometry(r);
        // No layout manages the overlays, so the badge has to be brought to its natural size by
        // hand before it is placed.
        badge->adjustSize();
        badge->move(10, 10);
        if (menu) {
            menu->adjustSize();
            // Anchored to the right edge, so its own width has to be settled by adjustSize()
            // first.
            menu->move(r.width() - menu->width() - 8, 8);
        }
        // The title is measured at the width it will really get, 12 pixels in from both sides,
        // then cut to its maximum height and hung 10 pixels above the bottom edge. In an area 300
        // wide the text wraps at 276. A long title thus grows upwards until it meets the cap.
        const int titleHeight = title->heightForWidth(r.width() - 24);
        const int shown = std::min(titleHeight, title->maximumHeight());
        title->setGeometry(12, r.height() - shown - 10, r.width() - 24, shown);
    }
};

// One sheet serves both filters, since it deals in identifier and label strings and knows neither
// enum. A choice is reported through the callback, with an empty identifier standing for no
// filter.
class BannersPickerSheet final : public BottomSheet {
public:
    // `options`: each option's identifier and label; the current one is marked.
    BannersPickerSheet(QWidget *anchor, const QString &title, const QList<std::pair<QString, QString>> &options,
                       const QString &current, std::function<void(QString)> onChosen)
        : BottomSheet(anchor, true, 560)
    {
        setObjectName(QStringLiteral("bannersPickerSheet"));
        const ColorScheme &s = AppTheme::current().scheme();
        auto *heading = plainLabel(title, this);
        heading->setObjectName(QStringLiteral("bannersPickerTitle"));
        heading->setFont(AppTheme::current().font(TextRole::titleMedium));
        column()->setContentsMargins(8, 4, 8, 16);
        column()->setSpacing(0);
        heading->setContentsMargins(16, 8, 16, 8);
        column()->addWidget(heading);
        // Captures the constructor's locals by reference, which holds because it is called only
        // while the constructor runs. The click handler inside outlives that, so it takes its own
        // copies of the identifier and the callback.
        auto addRow = [&, this](const QString &id, const QString &label, const QString &icon) {
            const bool selected = id == current;
            auto *row = new QPushButton(label, this);
            row->setObjectName(QStringLiteral("bannersPickerRow"));
            row->setProperty("option", id);
            row->setProperty("selected", selected);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(44);
            if (!icon.isEmpty())
                row->setIcon(SvgIcon::icon(icon, selected ? s.primary : s.onSurfaceVariant, 20));
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none; color: %1; %2 }"
                                              "QPushButton:hover { background: %3; }")
                                   .arg(selected ? s.primary.name() : s.onSurface.name(),
                                        selected ? QStringLiteral("font-weight: 600;") : QString(),
                                        bannersRgba(bannersWithAlpha(s.primary, 0.08))));
            // With no filter set, current is empty and matches the clear row. That row still gets
            // the highlighted text, but the identifier check keeps the tick off it, so a tick
            // always marks a real option.
            if (selected && !id.isEmpty()) {
                auto *check = bannersIcon(QStringLiteral("check"), s.primary, 20, row);
                check->setObjectName(QStringLiteral("bannersPickerCheck"));
                auto *rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 0, 16, 0);
                rowLayout->addStretch();
                rowLayout->addWidget(check);
            }
            connect(row, &QPushButton::clicked, this, [this, id, onChosen] {
                // The sheet is told to finish before the choice is reported, because the callback
                // goes on to change the page behind it and start a load.
                finish();
                onChosen(id);
            });
            column()->addWidget(row);
        };
        // The clear row comes first, set apart by the divider, and reports an empty identifier
        // through the same path as the options.
        addRow(QString(), t("common.clear"), QStringLiteral("close"));
        auto *divider = new QFrame(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
        column()->addWidget(divider);
        for (const auto &[id, label] : options)
            addRow(id, label, QString());
    }
};

} // namespace

// The page's working state. The widget pointers do not own anything: the widgets belong to the Qt
// parent tree, which is torn down after this object has been destroyed with the page's members.
struct BannersPage::Parts {
    BannersPage *page = nullptr;
    BannerPageServices services;
    BannerCubit *cubit = nullptr;
    // An unset filter means no restriction. Both filters are written by the picker callbacks and
    // read by updateChips() and applyFilter().
    std::optional<BannerPlacement> placement;
    std::optional<BannerPlatform> platform;
    // The column count the current view was built for. resizeEvent() compares against it to decide
    // whether a rebuild is needed.
    int columns = 1;

    QScrollArea *scroll = nullptr;
    // Empty space at the top of the scrolled content, as tall as the expanded header, so that the
    // first card starts below the floating bar and not behind it.
    QWidget *spacer = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *bodyLayout = nullptr;
    // The spinner, error, empty or list widget now on show. render() replaces it as a whole, so no
    // pointer into it should be kept between renders.
    QWidget *view = nullptr;
    BannersHeaderBar *header = nullptr;
    QWidget *headerContent = nullptr;
    QLabel *collapsedTitle = nullptr;
    QGraphicsOpacityEffect *titleOpacity = nullptr;
    QPropertyAnimation *titleFade = nullptr;
    // Whether the toolbar title is shown or fading in. It stops placeHeader(), which runs on every
    // scroll step, from restarting the fade each time.
    bool titleShown = false;
    BannersFilterChip *placementChip = nullptr;
    BannersFilterChip *platformChip = nullptr;
    PermissionGuard *fabGuard = nullptr;

    QObject *lifetimeOwner() const { return page; }
    // Sends both filters together, so changing one keeps the other. The returned job is dropped on
    // purpose: the outcome arrives through the cubit's stateChanged signal.
    void applyFilter() { (void)cubit->loadBanners(BannerListQuery{placement, platform}); }
    void updateChips();
    void showPlacementPicker();
    void showPlatformPicker();
    void placeHeader();
    void placeFab();
    void fitCards();
    void render();
    QWidget *buildError(const BannerState &state);
    QWidget *buildEmpty();
    QWidget *buildList(const QList<BannerModel> &banners);
    QWidget *buildCard(const BannerModel &banner, bool compact);
    Job<> openForm(std::optional<BannerModel> banner);
    Job<> confirmDelete(BannerModel banner);
};

// The order matters towards the end: render() calls placeHeader(), which calls placeFab(), so the
// scroll area, header, title fade and button guard must all exist before the first render.
BannersPage::BannersPage(BannerPageServices services, QWidget *parent) : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("bannersPage"));
    m_d->page = this;
    m_d->services = std::move(services);
    m_d->cubit = new BannerCubit(m_d->services.repository, this);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();

    m_d->scroll = new QScrollArea(this);
    m_d->scroll->setObjectName(QStringLiteral("bannersScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_d->spacer = new QWidget(content);
    contentLayout->addWidget(m_d->spacer);
    m_d->body = new QWidget(content);
    m_d->body->setObjectName(QStringLiteral("bannersBody"));
    m_d->bodyLayout = new QVBoxLayout(m_d->body);
    m_d->bodyLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_d->body, 1);
    m_d->scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_d->scroll);

    // A direct child of the page and in no layout, so it floats above the scroll area.
    // placeHeader() gives it its geometry.
    m_d->header = new BannersHeaderBar(this);
    m_d->header->setObjectName(QStringLiteral("bannersHeader"));
    auto *toolbar = new QWidget(m_d->header);
    // The width here is provisional; placeHeader() stretches the toolbar to the bar's width. The
    // object name set below is how placeHeader() finds it again.
    toolbar->setGeometry(0, 0, 10, toolbarHeight);
    toolbar->setObjectName(QStringLiteral("bannersToolbar"));
    auto *toolbarRow = new QHBoxLayout(toolbar);
    toolbarRow->setContentsMargins(8, 0, 16, 0);
    auto *back = new QToolButton(toolbar);
    back->setObjectName(QStringLiteral("bannersBack"));
    back->setAutoRaise(true);
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), s.onPrimary, 22));
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::holding(this))
            nav->pop();
    });
    toolbarRow->addWidget(back);
    bindEscapeToBack(back);
    m_d->collapsedTitle = plainLabel(t("banner.title"), toolbar);
    m_d->collapsedTitle->setObjectName(QStringLiteral("bannersCollapsedTitle"));
    m_d->collapsedTitle->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 18px;").arg(s.onPrimary.name()));
    // The title is faded by opacity and not hidden, so it keeps its place in the toolbar row. It
    // starts at 0, in step with titleShown being false.
    m_d->titleOpacity = new QGraphicsOpacityEffect(m_d->collapsedTitle);
    m_d->titleOpacity->setOpacity(0);
    m_d->collapsedTitle->setGraphicsEffect(m_d->titleOpacity);
    m_d->titleFade = new QPropertyAnimation(m_d->titleOpacity, "opacity", this);
    m_d->titleFade->setDuration(titleFadeMs);
    toolbarRow->addWidget(m_d->collapsedTitle, 1);

    m_d->headerContent = new QWidget(m_d->header);
    m_d->headerContent->setObjectName(QStringLiteral("bannersHeaderContent"));
    auto *headerColumn = new QVBoxLayout(m_d->headerContent);
    headerColumn->setContentsMargins(20, 0, 20, 16);
    headerColumn->setSpacing(4);
    // The stretch pushes title, subtitle and chips to the lower edge of the expanded header.
    headerColumn->addStretch();
    auto *title = plainLabel(t("banner.title"), m_d->headerContent);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 24px;").arg(s.onPrimary.name()));
    auto *subtitle = plainLabel(t("banner.subtitle"), m_d->headerContent);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(bannersRgba(bannersWithAlpha(s.onPrimary, 0.85))));
    headerColumn->addWidget(title);
    headerColumn->addWidget(subtitle);
    // The chips have fixed widths, so on a narrow window the row scrolls sideways instead of
    // forcing the page wider. The height of 42 is the 34 pixel chip plus the row's margins of 6
    // and 2.
    auto *chips = new QScrollArea(m_d->headerContent);
    chips->setFrameShape(QFrame::NoFrame);
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setWidgetResizable(true);
    chips->setFixedHeight(42);
    // Without a transparent background the scroll area and its content would paint over the
    // header's gradient.
    chips->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *chipRow = new QWidget;
    auto *chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 6, 0, 2);
    chipLayout->setSpacing(8);
    m_d->placementChip = new BannersFilterChip(QStringLiteral("location_on"), [this] { m_d->showPlacementPicker(); }, chipRow);
    m_d->placementChip->setObjectName(QStringLiteral("bannersPlacementChip"));
    m_d->platformChip = new BannersFilterChip(QStringLiteral("home_desktop"), [this] { m_d->showPlatformPicker(); }, chipRow);
    m_d->platformChip->setObjectName(QStringLiteral("bannersPlatformChip"));
    chipLayout->addWidget(m_d->placementChip);
    chipLayout->addWidget(m_d->platformChip);
    chipLayout->addStretch();
    chips->setWidget(chipRow);
    headerColumn->addWidget(chips);
    // Gives the chips their first labels and widths; until this call they have no text.
    m_d->updateChips();

    auto *fab = new QPushButton(SvgIcon::icon(QStringLiteral("add"), s.onPrimary, 20), t("banner.add"));
    fab->setObjectName(QStringLiteral("bannersAdd"));
    fab->setCursor(Qt::PointingHandCursor);
    fab->setFixedHeight(52);
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; padding: 0 20px; font-weight: 600; }")
                           .arg(s.primary.name(), s.onPrimary.name()));
    connect(fab, &QPushButton::clicked, this, [this] { (void)m_d->openForm(std::nullopt); });
    // The guard wraps the button, and it is the guard that placeFab() moves. In hide mode the
    // button depends on the manage permission for banners.
    m_d->fabGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("banner"), QStringLiteral("manage"),
                                        m_d->services.permissions, this);
    m_d->fabGuard->setObjectName(QStringLiteral("bannersAddGuard"));

    // Scrolling changes the header's height, so each new scroll position lays the header out
    // again.
    connect(m_d->scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_d->placeHeader(); });
    connect(m_d->cubit, &StateHolder::stateChanged, this, [this] { m_d->render(); });
    // The width may still be a default here, as the page has not been laid out yet. resizeEvent()
    // compares again once the real size is known and rebuilds if the column count differs.
    m_d->columns = columnsFor(width());
    m_d->render();
    m_d->placeHeader();
    (void)m_d->cubit->loadBanners();
}

// Closes the cubit while Parts still exists, because the cubit's state handler reaches into it.
// The cubit object itself is a child of the page and is deleted later with the other children.
BannersPage::~BannersPage()
{
    m_d->cubit->close();
}

BannerCubit *BannersPage::cubit() const
{
    return m_d->cubit;
}

// Tests the widest limit first, and the limits are inclusive: a width of exactly wideFrom already
// gives three columns. fitCards() and buildList() rely on the result being 1, 2 or 3.
int BannersPage::columnsFor(int width)
{
    if (width >= wideFrom)
        return 3;
    if (width >= mediumFrom)
        return 2;
    return 1;
}

// Uses the same limits as columnsFor(), so the header's height and the column count change at the
// same widths.
int BannersPage::expandedHeaderHeight(int width)
{
    if (width >= wideFrom)
        return 200;
    if (width >= mediumFrom)
        return 180;
    return 160;
}

void BannersPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    // Rebuilding the view is the costly path and is taken only when a limit is crossed. Otherwise
    // the existing cards are merely resized below.
    if (columns != m_d->columns) {
        m_d->columns = columns;
        m_d->render();
    }
    m_d->fitCards();
    m_d->placeHeader();
    m_d->placeFab();
}

// Derives the header's whole geometry from the page width and scroll position, so it can be called
// at any time and gives the same result for the same input.
void BannersPage::Parts::placeHeader()
{
    const int expanded = expandedHeaderHeight(page->width());
    spacer->setFixedHeight(expanded);
    const int scrolled = scroll->verticalScrollBar()->value();
    // The bar loses one pixel for each pixel scrolled and stops at the toolbar's height. On a
    // narrow page, expanded is 160, so a scroll of 40 leaves 120, provided the toolbar is no
    // taller than that.
    const int height = std::max(toolbarHeight, expanded - scrolled);
    // The bar stops short of a visible scroll bar, which would otherwise be covered at its upper
    // end.
    const int barWidth = page->width() - (scroll->verticalScrollBar()->isVisible() ? scroll->verticalScrollBar()->width() : 0);
    header->setGeometry(0, 0, barWidth, height);
    header->findChild<QWidget *>(QStringLiteral("bannersToolbar"))->setGeometry(0, 0, barWidth, toolbarHeight);
    // The content keeps its full height and slides up under the toolbar as the bar shrinks.
    headerContent->setGeometry(0, height - expanded + toolbarHeight, barWidth, expanded - toolbarHeight);
    header->raise();
    const bool collapsed = height <= toolbarHeight;
    // Acts only when the bar passes between collapsed and not collapsed. The fade starts from the
    // opacity reached so far, so quick scrolling back and forth does not make the title flicker.
    if (collapsed != titleShown) {
        titleShown = collapsed;
        titleFade->stop();
        titleFade->setStartValue(titleOpacity->opacity());
        titleFade->setEndValue(collapsed ? 1.0 : 0.0);
        titleFade->start();
    }
    // Comes after the header has been raised, so the floating button ends up on top of both header
    // and list.
    placeFab();
}

void BannersPage::Parts::placeFab()
{
    // The guard is sized first because its position is counted back from the right and bottom
    // edges, 24 pixels from each.
    fabGuard->adjustSize();
    fabGuard->move(page->width() - fabGuard->width() - 24, page->height() - fabGuard->height() - 24);
    fabGuard->raise();
}

// Brings both chips in line with the filters. It has to follow any change to placement or
// platform, because the chips keep their own copy of the label and selection.
void BannersPage::Parts::updateChips()
{
    placementChip->setChip(placement ? t(bannerPlacementLabelKey(*placement)) : t("banner.all_placements"), placement.has_value());
    platformChip->setChip(platform ? t(bannerPlatformLabelKey(*platform)) : t("banner.all_platforms"), platform.has_value());
}

void BannersPage::Parts::showPlacementPicker()
{
    QList<std::pair<QString, QString>> options;
    for (const auto &n : EnumNames<BannerPlacement>::names)
        options.append({QString::fromLatin1(n.identifier), t(bannerPlacementLabelKey(n.value))});
    // The callback uses Parts through this, and Parts dies with the page. The guarded pointer is
    // therefore tested before any member is touched.
    QPointer<BannersPage> self(page);
    auto *sheet = new BannersPickerSheet(page, t("banner.placement_filter"), options,
                                         placement ? identifierOf(*placement) : QString(), [self, this](const QString &id) {
                                             if (!self)
                                                 return;
                                             // Filter first, then chips, then load: the two calls
                                             // that follow both read the new value.
                                             placement = fromIdentifier<BannerPlacement>(id);
                                             updateChips();
                                             applyFilter();
                                         });
    // The sheet is created for a single use and deletes itself on closing; no pointer to it is
    // kept.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Works like the placement picker but writes the platform filter, leaving the placement as it is.
void BannersPage::Parts::showPlatformPicker()
{
    QList<std::pair<QString, QString>> options;
    for (const auto &n : EnumNames<BannerPlatform>::names)
        options.append({QString::fromLatin1(n.identifier), t(bannerPlatformLabelKey(n.value))});
    QPointer<BannersPage> self(page);
    auto *sheet = new BannersPickerSheet(page, t("banner.platform_filter"), options,
                                         platform ? identifierOf(*platform) : QString(), [self, this](const QString &id) {
                                             if (!self)
                                                 return;
                                             // Turns the chosen identifier back into the optional
                                             // filter value that updateChips() and applyFilter()
                                             // read next.
                                             platform = fromIdentifier<BannerPlatform>(id);
                                             updateChips();
                                             applyFilter();
                                         });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Grid cells keep their width-to-height ratio as the window's width changes.
void BannersPage::Parts::fitCards()
{
    // In a single column the picture has a fixed height and the card sizes itself, so there is
    // nothing to fit. There is also no view before the first render.
    if (columns == 1 || !view)
        return;
    const double ratio = columns == 2 ? 1.6 : 1.8;
    const int viewport = scroll->viewport()->width() > 0 ? scroll->viewport()->width() : page->width();
    // The 32 stands for the side margins of 16 that buildList() sets, and the width cap applies to
    // three columns just as it does there. The floor of 200 keeps the cell height positive in a
    // very small viewport.
    const int available = std::min(columns == 3 ? wideMaxWidth : INT_MAX, std::max(200, viewport - 32));
    // Takes off the 12 pixel gaps, shares out the rest and divides by the ratio. With two columns
    // and a viewport of 832, 800 are available, each cell is 394 wide and 246 high. The gap must
    // match the grid spacing in buildList().
    const int cellHeight = int(((available - (columns - 1) * 12) / columns) / ratio);
    // Cards are found by object name, so the name given in buildCard() must stay the same. For the
    // spinner, error and empty views the search finds nothing.
    for (QWidget *card : view->findChildren<QWidget *>(QStringLiteral("bannerCard")))
        card->setFixedHeight(cellHeight);
}

// Runs on each state change and rebuilds from the cubit's state alone. The old view is retired
// first and the pointer cleared, so nothing refers to it while the new one is built.
void BannersPage::Parts::render()
{
    const BannerState &state = cubit->state();
    retireWidget(view);
    view = nullptr;
    const ColorScheme &s = AppTheme::current().scheme();
    // Spinner and error appear only while there are no banners. A reload or failure with banners
    // already in the state keeps the list on screen, and an empty state with any other status
    // counts as empty.
    if (state.banners.isEmpty() && state.status == BannerStatus::loading) {
        auto *spinner = new ArcSpinner(36, 3, 270, 1000);
        spinner->setObjectName(QStringLiteral("bannersLoading"));
        spinner->setColor(s.primary);
        spinner->setMinimumHeight(240);
        view = spinner;
    } else if (state.banners.isEmpty() && state.status == BannerStatus::failure) {
        view = buildError(state);
    } else if (state.banners.isEmpty()) {
        view = buildEmpty();
    } else {
        view = buildList(state.banners);
    }
    // The builders return widgets without a parent; adding the view to the layout hands it to the
    // body.
    bodyLayout->addWidget(view);
    // New cards have no fitted height yet, and other content may show or hide the scroll bar,
    // which changes the header's width.
    fitCards();
    placeHeader();
}

QWidget *BannersPage::Parts::buildError(const BannerState &state)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("bannersError"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 48, 24, 48);
    column->setSpacing(12);
    column->addWidget(bannersIcon(QStringLiteral("error_outline"), s.error, 48, box), 0, Qt::AlignHCenter);
    // The state's own message is preferred, with a general text when it has none.
    auto *text = plainLabel(state.errorMessage ? *state.errorMessage : t("common.error_occurred"), box);
    text->setObjectName(QStringLiteral("bannersErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), s.onPrimary, 18), t("common.retry"), box);
    retry->setObjectName(QStringLiteral("bannersRetry"));
    retry->setProperty("variant", QStringLiteral("filled"));
    // Repeats the load with the filters now chosen, so a retry does not drop them.
    connect(retry, &QPushButton::clicked, page, [this] { applyFilter(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch();
    return box;
}

QWidget *BannersPage::Parts::buildEmpty()
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("bannersEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 48, 24, 48);
    column->setSpacing(12);
    auto *badge = plainLabel(box);
    badge->setFixedSize(88, 88);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(SvgIcon::pixmap(QStringLiteral("photo_library"), s.primary, 40));
    // A radius of 44 on a square of 88 makes the background a full circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 44px;").arg(bannersRgba(bannersWithAlpha(s.primary, 0.12))));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *title = plainLabel(t("banner.empty_title"), box);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *subtitle = plainLabel(t("banner.empty_subtitle"), box);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    column->addWidget(subtitle);
    auto *add = new QPushButton(SvgIcon::icon(QStringLiteral("add"), s.onPrimary, 18), t("banner.add"));
    add->setObjectName(QStringLiteral("bannersEmptyAdd"));
    add->setProperty("variant", QStringLiteral("filled"));
    connect(add, &QPushButton::clicked, page, [this] { (void)openForm(std::nullopt); });
    // Adding needs the same pair here as on the floating button.
    auto *guard = new PermissionGuard(add, PermissionGuardMode::hide, QStringLiteral("banner"), QStringLiteral("manage"),
                                      services.permissions, box);
    guard->setObjectName(QStringLiteral("bannersEmptyAddGuard"));
    column->addWidget(guard, 0, Qt::AlignHCenter);
    column->addStretch();
    return box;
}

// Lays the cards out for the column count stored in columns: a plain column for one, a grid for
// two or three.
QWidget *BannersPage::Parts::buildList(const QList<BannerModel> &banners)
{
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("bannersList"));
    auto *centre = new QHBoxLayout(outer);
    // The wide bottom margin lets the last card scroll clear of the floating button, which takes
    // up 52 pixels plus its 24 pixel distance from the edge.
    centre->setContentsMargins(16, 16, 16, 100);
    auto *inner = new QWidget(outer);
    if (columns == 3)
        inner->setMaximumWidth(wideMaxWidth);
    centre->addWidget(inner, 1);
    const bool compact = columns > 1;
    inner->setObjectName(QStringLiteral("bannersListInner"));
    if (!compact) {
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        for (const BannerModel &banner : banners)
            column->addWidget(buildCard(banner, false));
        // Takes up spare height, so a short list stays at the top and its cards are not spread
        // out.
        column->addStretch();
        return outer;
    }
    auto *grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Fills row by row: with three columns, the banner at index 4 goes to row 1, column 1.
    for (int i = 0; i < banners.size(); ++i)
        grid->addWidget(buildCard(banners[i], true), i / columns, i % columns);
    // Equal stretch also goes to columns left without a card, so a single banner keeps to its cell
    // instead of filling the row.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    return outer;
}

// Compact cards, used in the grid, show just the picture and its overlays, and fitCards() sets
// their height. The others have a picture of fixed height with a row of details below.
QWidget *BannersPage::Parts::buildCard(const BannerModel &banner, bool compact)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("bannerCard"));
    card->setProperty("bannerId", banner.id);
    // The selector by name confines the border and background to the card; a bare rule would also
    // be applied to the widgets inside it.
    card->setStyleSheet(QStringLiteral("#bannerCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(s.surface.name(), s.outlineVariant.name()));
    auto *column = new QVBoxLayout(card);
    // The 1 pixel margin keeps the picture from covering the card's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *area = new BannersCardArea(card);
    area->setObjectName(QStringLiteral("bannerCardImage"));
    if (compact)
        area->setMinimumHeight(120);
    else
        area->setFixedHeight(160);
    // Siblings are stacked in the order they are created, so picture, shade, badge, menu and title
    // must be built in this sequence. A shade made later would darken the text it is meant to set
    // off.
    area->image = new AppNetworkImage(banner.imageUrl, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, area);
    area->shade = new BannersShade(area);
    auto *badge = plainLabel(t(banner.isActive ? "common.enabled" : "common.disabled"), area);
    badge->setObjectName(QStringLiteral("bannerStatusBadge"));
    badge->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: 11px; padding: 3px 8px; border-radius: 8px; background: %1;")
                             .arg(bannersRgba(bannersWithAlpha(banner.isActive ? QColor(0xFF2E7D32) : s.errorContainer, 0.9))));
    area->badge = badge;

    auto *menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("bannerCardMenu"));
    menuButton->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), Qt::white, 20));
    menuButton->setFixedSize(34, 34);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,102); border-radius: 17px; border: none; }"
                                             "QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("bannerCardActions"));
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), s.onSurface, 18), t("common.edit"));
    edit->setData(QStringLiteral("edit"));
    QAction *remove = menu->addAction(SvgIcon::icon(QStringLiteral("delete"), s.error, 18), t("common.delete"));
    remove->setData(QStringLiteral("delete"));
    menuButton->setMenu(menu);
    // The handlers hold their own copy of the banner, so they do not depend on the state's list,
    // which may be replaced while the card exists.
    connect(edit, &QAction::triggered, page, [this, banner] { (void)openForm(banner); });
    connect(remove, &QAction::triggered, page, [this, banner] { (void)confirmDelete(banner); });
    auto *guard = new PermissionGuard(menuButton, PermissionGuardMode::hide, QStringLiteral("banner"),
                                      QStringLiteral("manage"), services.permissions, area);
    guard->setObjectName(QStringLiteral("bannerCardMenuGuard"));
    // The guard is placed, not the button inside it, because the guard is the child of the area.
    area->menu = guard;

    auto *title = plainLabel(banner.title, area);
    title->setObjectName(QStringLiteral("bannerCardTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: %1px;").arg(compact ? 14 : 17));
    // Caps the title at two lines in the grid and four in the list, plus 4 pixels of slack. With a
    // line spacing of 18 that is 40 or 76. BannersCardArea reads this maximum when it places the
    // title.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * (compact ? 2 : 4) + 4);
    area->title = title;
    column->addWidget(area, 1);

    if (!compact) {
        auto *meta = new QWidget(card);
        auto *row = new QHBoxLayout(meta);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        // The name serves both as object name and as style selector, so the background colours the
        // box and not the icon and text within it.
        auto chip = [meta](const QString &icon, const QString &label, const QColor &bg, const QColor &fg, const char *name) {
            auto *box = new QFrame(meta);
            box->setObjectName(QString::fromLatin1(name));
            box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(QString::fromLatin1(name), bg.name()));
            auto *l = new QHBoxLayout(box);
            l->setContentsMargins(8, 3, 10, 3);
            l->setSpacing(4);
            l->addWidget(bannersIcon(icon, fg, 14, box));
            auto *text = plainLabel(label, box);
            text->setObjectName(QStringLiteral("bannerMetaText"));
            text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(fg.name()));
            l->addWidget(text);
            return box;
        };
        row->addWidget(chip(QStringLiteral("location_on"), t(bannerPlacementLabelKey(banner.placement)), s.primaryContainer,
                            s.onPrimaryContainer, "bannerPlacementMeta"));
        // The platform is optional; a banner without one simply gets no second chip.
        if (banner.platform)
            row->addWidget(chip(QStringLiteral("home_desktop"), t(bannerPlatformLabelKey(*banner.platform)),
                                s.secondaryContainer, s.onSecondaryContainer, "bannerPlatformMeta"));
        row->addStretch();
        row->addWidget(bannersIcon(QStringLiteral("check_circle"), s.onSurfaceVariant, 16, meta));
        auto *clicks = plainLabel(QString::number(banner.clickCount), meta);
        clicks->setObjectName(QStringLiteral("bannerClickCount"));
        row->addWidget(clicks);
        column->addWidget(meta);
    }
    return card;
}

// Without a value the form opens for a new banner, with one it opens for that banner. The form
// receives the page's own cubit, so changes made through it reach this page as state changes.
Job<> BannersPage::Parts::openForm(std::optional<BannerModel> banner)
{
    // Looked up before the form is created, so that a page held by no navigator returns without
    // leaving an unused form behind.
    QPointer<Navigator> nav = Navigator::holding(page);
    if (!nav)
        co_return;
    auto *form = new BannerFormPage(std::move(banner), cubit, services);
    // The list after a save is the holder's own unfiltered reload; the answer is not needed.
    co_await nav->pushPage(form, RouteSettings{QStringLiteral("/banners/form"), {}});
}

// The banner is taken by value because the coroutine is suspended while the dialog is open, and a
// reference could outlast what it refers to.
Job<> BannersPage::Parts::confirmDelete(BannerModel banner)
{
    ConfirmRequest ask;
    ask.title = t("banner.delete_title");
    ask.message = t("banner.delete_confirm", {{"0", banner.title}});
    ask.confirmText = t("common.delete");
    ask.destructive = true;
    // The page may be destroyed while the question is open, and Parts with it. Only the local
    // pointer is therefore consulted after the wait, before cubit is touched.
    QPointer<QWidget> alive(page);
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    if (!alive || !answer.confirmed)
        co_return;
    // Nothing is removed from the view here; the list changes when the cubit signals a new state.
    co_await cubit->deleteBanner(banner.id);
}

} // namespace zv

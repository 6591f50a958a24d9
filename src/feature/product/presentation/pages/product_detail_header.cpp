/*
 * Builds the header of the product detail page and reads the pull that can stretch it.
 * detailHeader stacks the picture, the shade with the texts and the button bar in one grid cell,
 * so the order in which they are added decides what lies on top and what gets the mouse. With
 * several pictures, the pager reports each turn to the dots and writes the page into the caller's
 * `headerPage`, which lets a rebuilt header open on the same picture. The pull is attached
 * separately through detailAttachOverPull; it only reports distances, and its callback decides
 * what to do with them.
 */
#include "feature/product/presentation/pages/product_detail_header.h"

#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_detail_widgets.h"
#include "feature/product/presentation/pages/product_detail_page.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"

#include <QEasingCurve>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zv {

namespace pd = product_detail;

namespace {

// The header's picture pager: a drag or an arrow key turns the page.
class DetailImagePager final : public QStackedWidget {
public:
    // Called by turnTo after the page has changed; a direct setCurrentIndex does not call it.
    std::function<void(int)> onTurned;

    explicit DetailImagePager(QWidget *parent) : QStackedWidget(parent)
    {
        setObjectName(QStringLiteral("productHeaderPageView"));
        // Strong focus takes both Tab and click, which the arrow keys need.
        setFocusPolicy(Qt::StrongFocus);
    }
    void turnTo(int index)
    {
        // Pages do not wrap round: a turn before the first or past the last picture is ignored, so
        // callers may pass the current index plus or minus one unchecked.
        if (index < 0 || index >= count() || index == currentIndex())
            return;
        setCurrentIndex(index);
        if (onTurned)
            onTurned(index);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the start is kept here; the release decides whether it was a drag.
        m_pressX = event->position().x();
        setFocus();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const qreal dx = event->position().x() - m_pressX;
        // Below 40 pixels the movement counts as a click. Pressed at 200 and released at 150 gives
        // -50, a drag to the left, and shows the next picture.
        if (std::abs(dx) >= 40)
            turnTo(currentIndex() + (dx < 0 ? 1 : -1));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Right)
            turnTo(currentIndex() + 1);
        else if (event->key() == Qt::Key_Left)
            turnTo(currentIndex() - 1);
        else
            QStackedWidget::keyPressEvent(event);
    }

private:
    qreal m_pressX = 0;
};

// A dot of the picture pager: the page shown is wide and white, the others narrow and faint;
// width and colour move together over 250 ms.
class DetailDot final : public QWidget {
public:
    static constexpr int animationMs = 250;

    explicit DetailDot(int index, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("productHeaderDot%1").arg(index));
        // With the corner radius of 4 in paintEvent, a width of 8 makes a circle and a width of 18
        // a pill.
        setFixedHeight(8);
    }
    static QColor colorFor(bool current) { return current ? QColor(Qt::white) : QColor(255, 255, 255, 110); }
    static int widthFor(bool current) { return current ? 18 : 8; }

    // Either jumps to the target look or moves there from whatever is drawn now.
    void setCurrent(bool current, bool animate)
    {
        setProperty("current", current);
        // A running animation would go on painting towards its old target. The guarded pointer is
        // null once an animation has deleted itself, and deleting null does nothing.
        delete m_animation;
        if (!animate) {
            paintAs(widthFor(current), colorFor(current));
            return;
        }
        // Starting from the present width and colour, not from the resting values, avoids a jump
        // when pages are turned faster than the animation runs.
        const int fromWidth = width();
        const QColor fromColor = m_color;
        m_animation = new QVariantAnimation(this);
        m_animation->setObjectName(QStringLiteral("productHeaderDotAnimation"));
        m_animation->setDuration(animationMs);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        const int toWidth = widthFor(current);
        const QColor toColor = colorFor(current);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &v) {
            const qreal t = v.toReal();
            // Mixes one number at a time: halfway, the width from 8 to 18 is 13 and the alpha from
            // 110 to 255 is 183.
            const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
            paintAs(mix(fromWidth, toWidth), QColor(mix(fromColor.red(), toColor.red()), mix(fromColor.green(), toColor.green()),
                                                    mix(fromColor.blue(), toColor.blue()), mix(fromColor.alpha(), toColor.alpha())));
        });
        // The animation deletes itself at its end, which also clears m_animation.
        m_animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(rect(), 4, 4);
    }

private:
    void paintAs(int width, const QColor &color)
    {
        m_color = color;
        setProperty("dotColor", color);
        // The fixed width makes the row lay out its dots again; update() is still needed for a
        // change of colour alone.
        setFixedWidth(width);
        update();
    }

    QColor m_color = colorFor(false);
    QPointer<QVariantAnimation> m_animation;
};

// Qt scroll areas do not over-scroll. As the list refresher does, the pull past the top is
// read from a QScroller drag's overshoot on the viewport (a touch drag here) and from the
// wheel or touchpad turned upward while the view is at its top, where a pause in the wheel
// or the end of the touchpad's scroll lets go and the pull settles back.
class DetailOverPull final : public QObject {
public:
    // The most the wheel can pull, in pixels after damping.
    static constexpr qreal maxWheelPull = 160;
    // Pause without a wheel event after which the pull lets go.
    static constexpr int wheelReleaseMs = 180;
    static constexpr int settleMs = 220;

    // `pull` is the distance past the top, 0 at rest. `byWheel` is true for the wheel and for its
    // settling back, false for a drag.
    std::function<void(qreal pull, bool byWheel)> onPull;

    // Owned by the scroll area and so gone with it. The filter sits on the viewport, where the
    // scroller and the wheel deliver their events.
    explicit DetailOverPull(QScrollArea *area) : QObject(area), m_area(area), m_release(new QTimer(this)),
                                                  m_settle(new QVariantAnimation(this))
    {
        QWidget *viewport = area->viewport();
        viewport->installEventFilter(this);
        // Touch only: the scroller's mouse gesture swallows a second click on the sections' buttons.
        QScroller::grabGesture(viewport, QScroller::TouchGesture);
        // This is a copy, so the changes take effect only when it is set again below.
        QScrollerProperties props = QScroller::scroller(viewport)->scrollerProperties();
        props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
        props.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.4);
        // Allows the vertical overshoot even when the sections are too short to scroll.
        props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                              QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
        props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                              QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        QScroller::scroller(viewport)->setScrollerProperties(props);
        m_release->setSingleShot(true);
        m_release->setInterval(wheelReleaseMs);
        connect(m_release, &QTimer::timeout, this, [this] { releaseWheel(); });
        m_settle->setObjectName(QStringLiteral("productHeaderSettle"));
        m_settle->setDuration(settleMs);
        m_settle->setEasingCurve(QEasingCurve::OutCubic);
        // The settling is reported like a wheel pull, step by step down to 0.
        connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { report(v.toReal(), true); });
        // The scroller goes with the viewport; ungrabbing here would revive it while the area dies.
    }

protected:
    // Watches the drag without holding it back; a wheel event is swallowed only when it changed
    // the pull.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Scroll) {
            auto *se = static_cast<QScrollEvent *>(event);
            // Overshoot is negative past the top: -30 is reported as a pull of 30. An overshoot
            // past the bottom and a finished scroll both report 0.
            const qreal overshoot = se->overshootDistance().y();
            report(se->scrollState() == QScrollEvent::ScrollFinished || overshoot >= 0 ? 0 : -overshoot, false);
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        auto *we = static_cast<QWheelEvent *>(event);
        // A touchpad says when the fingers leave, so there is no need to wait for the timer.
        if (we->phase() == Qt::ScrollEnd) {
            releaseWheel();
            return false;
        }
        const bool atTop = m_area && m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
        // Touchpads may give pixels directly; otherwise one wheel notch of 120 counts as 24
        // pixels.
        const qreal dy = !we->pixelDelta().isNull() ? we->pixelDelta().y() : we->angleDelta().y() / 120.0 * 24.0;
        // Takes an upward turn at the top, or a downward one while the header is still pulled,
        // which gives the pull back before the sections scroll. Everything else scrolls as usual.
        if (!(atTop && dy > 0) && !(m_wheel > 0 && dy < 0))
            return false;
        // Otherwise the settling animation would go on reporting its own values over the new pull.
        m_settle->stop();
        // Upward turns count half, downward ones in full: a notch up adds 12, and the next notch
        // down takes 24 and ends at 0. The clamp keeps the pull within 0..160.
        m_wheel = std::clamp(m_wheel + (dy > 0 ? dy * 0.5 : dy), 0.0, maxWheelPull);
        report(m_wheel, true);
        // Each event starts the single-shot timer afresh, so it fires only after a pause.
        if (m_wheel > 0)
            m_release->start();
        return true; // at the top the wheel stretches the header instead of scrolling
    }

private:
    // Reached from both the timer and the end of a touchpad scroll; the second call finds no pull
    // and does nothing.
    void releaseWheel()
    {
        m_release->stop();
        if (m_wheel <= 0)
            return;
        // The animation takes over the distance, and m_wheel is cleared so that the pull no longer
        // counts as held.
        m_settle->setStartValue(m_wheel);
        m_settle->setEndValue(0.0);
        m_wheel = 0;
        m_settle->start();
    }
    void report(qreal pull, bool byWheel)
    {
        if (onPull)
            onPull(pull, byWheel);
    }

    QPointer<QScrollArea> m_area;
    QTimer *m_release;
    QVariantAnimation *m_settle;
    // The damped pull held by the wheel; 0 when nothing is held, also while it settles back.
    qreal m_wheel = 0;
};

// The tag is set only when there is one, so a picture without it carries no such property at all.
QWidget *detailPicture(const QString &url, const QString &heroTag, QWidget *parent)
{
    auto *image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, parent);
    image->setObjectName(QStringLiteral("productHeaderImage"));
    if (!heroTag.isEmpty())
        image->setProperty("heroTag", heroTag);
    return image;
}

} // namespace

namespace product_detail {

// Needs a state with a product, which is read unchecked. `headerPage` is kept by reference in the
// pager's callback, so it must live as long as the header; a negative value means no picture has
// been chosen yet. `owner` is the context of the button and menu connections, which end with it.
DetailHeader detailHeader(const ProductDetailState &state, const QString &heroTag, int &headerPage, QWidget *owner,
                          DetailHeaderActions actions, QWidget *parent)
{
    const Product &product = *state.product;
    const bool saving = state.status == ProductDetailStatus::saving;
    QWidget *picture = nullptr;
    // Header: the picture, a shade and the name, laid over the top of the scrolling sections
    // above a spacer of its expanded height, so it shrinks as they scroll and stretches when
    // they are pulled past the top.
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("productHeader"));
    header->setFixedHeight(ProductDetailPage::expandedHeaderHeight);
    header->setStyleSheet(QStringLiteral("#productHeader{background:#263238;}"));
    auto *headerStack = new QGridLayout(header);
    headerStack->setContentsMargins(0, 0, 0, 0);
    const QList<ImageEmbed> &images = product.images;
    if (images.isEmpty()) {
        auto *none = new NoImage(ProductDetailPage::expandedHeaderHeight, 48, header);
        none->setObjectName(QStringLiteral("productHeaderNoImage"));
        // Lets the placeholder follow the header's height as it shrinks or stretches.
        none->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        headerStack->addWidget(none, 0, 0);
        picture = none;
    } else if (images.size() == 1) {
        picture = detailPicture(images.first().url, heroTag, header);
        headerStack->addWidget(picture, 0, 0);
    } else {
        auto *pager = new DetailImagePager(header);
        if (headerPage < 0) {
            // First shown: the cover, as the list shows it.
            auto cover = std::find_if(images.cbegin(), images.cend(), [](const ImageEmbed &i) { return i.isCover.value_or(false); });
            // Without a flagged cover the picture with the thumbnail's address is taken, and
            // failing that the first. If the thumbnail matches the third of three, the page is 2.
            if (cover == images.cend() && product.thumbnail)
                cover = std::find_if(images.cbegin(), images.cend(), [&](const ImageEmbed &i) { return i.url == *product.thumbnail; });
            headerPage = cover == images.cend() ? 0 : int(cover - images.cbegin());
        }
        // A page kept from an earlier build may be past the end when pictures were removed: page 4
        // with three pictures left becomes 2.
        headerPage = std::clamp(headerPage, 0, int(images.size()) - 1);
        // Only the picture shown at first gets the hero tag, so that no two pictures share it;
        // later turns do not move it.
        for (qsizetype i = 0; i < images.size(); ++i)
            pager->addWidget(detailPicture(images.at(i).url, i == headerPage ? heroTag : QString(), pager));
        // Set directly and before onTurned is assigned, so the first picture causes no dot
        // animation.
        pager->setCurrentIndex(headerPage);
        headerStack->addWidget(pager, 0, 0);
        picture = pager;
        auto *dots = new QWidget(header);
        dots->setObjectName(QStringLiteral("productHeaderDots"));
        // A drag that starts on the dots still reaches the pager beneath them.
        dots->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *dotRow = new QHBoxLayout(dots);
        dotRow->setSpacing(6);
        QList<DetailDot *> dotWidgets;
        for (qsizetype i = 0; i < images.size(); ++i) {
            auto *dot = new DetailDot(int(i), dots);
            dot->setCurrent(i == headerPage, false);
            dotRow->addWidget(dot);
            dotWidgets.append(dot);
        }
        headerStack->addWidget(dots, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
        // The raw dot pointers stay valid because the pager and the dots are both children of the
        // header. Storing the index lets the next build open on this page.
        pager->onTurned = [&headerPage, dotWidgets](int index) {
            headerPage = index;
            for (qsizetype i = 0; i < dotWidgets.size(); ++i)
                dotWidgets.at(i)->setCurrent(i == index, true);
        };
    }
    auto *overlay = new QWidget(header);
    // The shade covers the whole header, so without this the pager would get no clicks or drags.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAttribute(Qt::WA_StyledBackground);
    overlay->setObjectName(QStringLiteral("productHeaderShade"));
    // Dark at the top and bottom, behind the bar and the texts, and clear at 40 per cent so the
    // picture shows.
    overlay->setStyleSheet(QStringLiteral("#productHeaderShade{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                          "stop:0 rgba(0,0,0,110),stop:0.4 rgba(0,0,0,0),stop:1 rgba(0,0,0,170));}"));
    auto *texts = new QVBoxLayout(overlay);
    texts->setContentsMargins(16, 56, 16, 22);
    // Takes up the free height, which keeps the texts at the bottom as the header changes size.
    texts->addStretch(1);
    texts->addWidget(detailStatusBadge(product.status, QStringLiteral("productHeaderStatus")), 0, Qt::AlignLeft);
    // A draft shows no marketplace badge, even when it has a marketplace status.
    if (product.ecommerceStatus && product.status != ProductStatus::draft)
        texts->addWidget(detailEcommerceBadge(*product.ecommerceStatus, QStringLiteral("productHeaderEcommerce")), 0, Qt::AlignLeft);
    QLabel *name = detailLabel(product.name, QStringLiteral("productHeaderName"), overlay,
                               QStringLiteral("color:white;font-size:22px;font-weight:700;"));
    // Limits a long name to two lines plus 16 pixels: a line spacing of 20 gives 56.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 16);
    texts->addWidget(name);
    if (product.primaryCategory)
        texts->addWidget(detailLabel(product.primaryCategory->name, QStringLiteral("productHeaderCategory"), overlay,
                                     QStringLiteral("color:rgba(255,255,255,190);")));
    headerStack->addWidget(overlay, 0, 0);

    // The bar over the header: back at the start, the menu (or the saving indicator) at the end.
    auto *bar = new QWidget(header);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    QToolButton *back = detailRoundButton(QStringLiteral("←"), QStringLiteral("productDetailBack"));
    bindEscapeToBack(back);
    QObject::connect(back, &QToolButton::clicked, owner, [owner] { goBack(owner); });
    barRow->addWidget(back);
    barRow->addStretch(1);
    // While the product is being saved the indicator takes the menu's place, so no other action
    // can be started from here.
    if (saving) {
        barRow->addWidget(detailSavingIndicator(state.uploadProgress));
    } else {
        QToolButton *more = detailRoundButton(QStringLiteral("⋮"), QStringLiteral("productDetailMenuButton"));
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("productDetailMenu"));
        // Filled again on each opening, so the permissions are those of the moment. `actions` is
        // copied, as the handler outlives this function call.
        QObject::connect(menu, &QMenu::aboutToShow, owner, [owner, menu, actions] {
            menu->clear();
            const auto granted = [&actions](const char *action) {
                // Without a permission check nothing is granted, and the menu stays empty.
                return actions.hasPermission && actions.hasPermission(QStringLiteral("product"), QString::fromLatin1(action));
            };
            // Changing the status depends on the publish permission, not on update.
            if (granted("publish")) {
                QAction *a = menu->addAction(QStringLiteral("⇄  ") + t("product.detail.actions.change_status"));
                a->setObjectName(QStringLiteral("status"));
                QObject::connect(a, &QAction::triggered, owner, actions.changeStatus);
            }
            if (granted("update")) {
                QAction *a = menu->addAction(QStringLiteral("✎  ") + t("product.detail.actions.edit"));
                a->setObjectName(QStringLiteral("edit"));
                QObject::connect(a, &QAction::triggered, owner, actions.edit);
            }
            if (granted("delete")) {
                QAction *a = menu->addAction(QStringLiteral("🗑  ") + t("product.detail.actions.delete"));
                a->setObjectName(QStringLiteral("delete"));
                QObject::connect(a, &QAction::triggered, owner, actions.remove);
            }
        });
        QObject::connect(more, &QToolButton::clicked, owner, [more, menu] {
            // An empty menu shows nothing.
            Q_EMIT menu->aboutToShow();
            // The signal above fills the menu by hand, so its emptiness can be tested first;
            // popup() sends it again, and the clear() at the start of the handler prevents double
            // entries.
            if (!menu->actions().isEmpty())
                menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        barRow->addWidget(more);
    }
    // Added last, so the buttons lie above the shade and the picture and receive their clicks.
    headerStack->addWidget(bar, 0, 0, Qt::AlignTop);
    return {header, picture};
}

// The scroll area owns the new object, so there is nothing to release. Whatever `onPull` captures
// must stay valid as long as the area can report a pull.
void detailAttachOverPull(QScrollArea *area, std::function<void(qreal pull, bool byWheel)> onPull)
{
    auto *overPull = new DetailOverPull(area);
    overPull->onPull = std::move(onPull);
}

} // namespace product_detail
} // namespace zv

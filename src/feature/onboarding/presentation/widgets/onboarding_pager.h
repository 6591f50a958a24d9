/*
 * Shows the steps as pages side by side in a scroll area, next to a panel that can carry the
 * drawing alone. The horizontal scroll bar holds the pager's position: dragging through QScroller
 * and animateTo both move it, and each change goes through report to onMoved as a fractional page
 * number. PageItem paints its content by hand from two clocks, its own entrance animation and the
 * loop function passed in. The pager starts no entrances by itself; its user has to call
 * refreshVisibility with the page position.
 */
#pragma once

#include "core/services/translator.h"
#include "feature/onboarding/presentation/widgets/onboarding_look.h"
#include "shared/widgets/plain_label.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

// The onboarding's body: the drawing of the wide layout and the pager of the four steps.
namespace zv {

// The drawing of the current step in the left half of the wide body.
class IllustrationPanel final : public QWidget {
public:
    // The loop value is asked for at each paint. The panel has no clock of its own, so the drawing
    // moves only if something outside keeps calling update.
    IllustrationPanel(std::function<qreal()> loop, QWidget *parent) : QWidget(parent), m_loop(std::move(loop))
    {
        setObjectName(QStringLiteral("onboardingIllustrationPanel"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setKind(OnboardingIllustration kind)
    {
        if (kind == m_kind)
            return;
        m_kind = kind;
        update();
    }
    OnboardingIllustration kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Leaves a margin of 16 on each side; in a panel too small for that the area is empty and
        // nothing is drawn.
        paintOnboardingIllustration(painter, QRectF(rect()).adjusted(16, 16, -16, -16), m_kind, m_loop());
    }

private:
    std::function<qreal()> m_loop;
    OnboardingIllustration m_kind = OnboardingIllustration::store;
};

// One page of the pager: the drawing (narrow body only) above the text card. Each time the
// page comes into view its entrance plays again.
class PageItem final : public QWidget {
public:
    // The step is kept by reference and must outlive the page, as the static table from onb::steps
    // does.
    PageItem(const onb::Step &step, int index, std::function<qreal()> loop, QWidget *parent)
        : QWidget(parent), m_step(step), m_loop(std::move(loop))
    {
        setObjectName(QStringLiteral("onboardingPageItem%1").arg(index + 1));
        // The entrance keeps its linear 0 to 1 run, because the paint code cuts it into parts and
        // eases each one separately. Until the first playEntrance it stands at 0, the start of the
        // entrance.
        m_entrance = onb::makeAnimation(this, QStringLiteral("onboardingEntrance"));
        connect(m_entrance, &QVariantAnimation::valueChanged, this, [this] { update(); });
        setProperty("showsIllustration", true);
    }

    // Stopping first makes a second call begin again from 0 even while the entrance is running.
    // The count is published as a property so that it can be read from outside.
    void playEntrance(int durationMs)
    {
        m_entrance->stop();
        m_entrance->setDuration(durationMs);
        m_entrance->start();
        ++m_entrances;
        setProperty("entrances", m_entrances);
    }
    void setShowIllustration(bool show)
    {
        m_showIllustration = show;
        setProperty("showsIllustration", show);
        update();
    }
    // The offset is a sideways shift in pixels and touches the drawing alone. It is stored while
    // the drawing is hidden too, so that the drawing appears in the right place when it is shown
    // again.
    void setParallax(qreal offset)
    {
        if (qFuzzyCompare(offset + 1, m_parallax + 1))
            return;
        m_parallax = offset;
        if (m_showIllustration)
            update();
    }
    void onLoopTick()
    {
        // The loop moves nothing on the card, so just the drawing's part is repainted, which
        // spares laying out the texts at every tick.
        if (m_showIllustration && isVisible())
            update(illustrationRect().toAlignedRect());
    }
    // The accessible texts are stored and must be set again after a language change, while the
    // painted ones are looked up at every paint and need just an update. The constructor does not
    // set the accessible texts, so their first values come from here as well.
    void retranslate()
    {
        setAccessibleName(t(m_step.title));
        setAccessibleDescription(t(m_step.subtitle));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal v = m_entrance->currentValue().toReal();
        if (m_showIllustration)
            paintIllustration(painter, v);
        paintCard(painter, v);
    }

private:
    QRectF illustrationRect() const
    {
        // The drawing takes 5/11 of the height and cardRect the other 6/11: 300 and 360 of 660.
        // Both functions must use the same split, or the parts overlap or leave a gap.
        return QRectF(0, 0, width(), height() * 5.0 / 11.0);
    }
    QRectF cardRect() const
    {
        const QRectF area = m_showIllustration ? QRectF(0, height() * 5.0 / 11.0, width(), height() * 6.0 / 11.0)
                                               : QRectF(rect());
        return area.adjusted(16, 0, -16, 0);
    }

    void paintIllustration(QPainter &painter, qreal v)
    {
        const QRectF area = illustrationRect();
        // Grows from 0.72 to 1 within the first 65% of the entrance, passing about 1.07 at v =
        // 0.13 because elasticOut overshoots.
        const qreal scale = 0.72 + 0.28 * onb::elasticOut(onb::interval(v, 0, 0.65));
        const qreal fade = onb::easeOut(onb::interval(v, 0, 0.38));
        // Starts a tenth of the area's height too low and rises into place: 30 pixels for a height
        // of 300.
        const qreal slide = 0.1 * (1 - onb::easeOutCubic(onb::interval(v, 0, 0.55)));
        painter.save();
        painter.setOpacity(fade);
        // The painter applies these steps to a point in reverse: centre to the origin, scale, then
        // back with the shifts added. The drawing thus grows around its own centre, and the
        // parallax and slide stay in unscaled pixels.
        painter.translate(area.center() + QPointF(m_parallax, slide * area.height()));
        painter.scale(scale, scale);
        painter.translate(-area.center());
        paintOnboardingIllustration(painter, area, m_step.illustration, m_loop());
        painter.restore();
    }

    void paintCard(QPainter &painter, qreal v)
    {
        const QRectF card = cardRect();
        QPainterPath panel;
        // The rounded shape and the rectangle below overlap. With the default odd-even rule the
        // overlap would count as outside; winding joins them into one panel with round corners at
        // the top and square ones at the bottom.
        panel.setFillRule(Qt::WindingFill);
        const qreal r = 24;
        panel.addRoundedRect(card, r, r);
        panel.addRect(card.adjusted(0, r, 0, 0));
        painter.setPen(QPen(onb::white(0.15), 1));
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.28)));
        painter.drawPath(panel.simplified());

        const QRectF inner = card.adjusted(24, 24, -24, -16);
        qreal y = inner.top();
        painter.save();
        // Text too long for the card is cut off at its edge instead of running over the page.
        painter.setClipRect(card);
        const qreal titleFade = onb::easeOut(onb::interval(v, 0.22, 0.6));
        const qreal titleSlide = 0.05 * inner.width() * (1 - onb::easeOutCubic(onb::interval(v, 0.22, 0.6)));
        // y runs down the card: each draw call returns the bottom of what it drew, and the next
        // block starts there after a gap. The title also slides in from the right by 5% of the
        // inner width, 20 pixels for 400.
        y = drawText(painter, t(m_step.title), onb::uiFont(26, 800), Qt::white, inner, y, titleFade, titleSlide) + 10;
        y = drawText(painter, t(m_step.subtitle), onb::uiFont(15, 400), onb::white(0.82), inner, y,
                     onb::easeOut(onb::interval(v, 0.38, 0.72)), 0)
            + 16;
        // Each bullet starts 0.08 after the one before, and the last is done at 0.94, before the
        // entrance ends. The arrays need one entry for each bullet of a step.
        const qreal bulletBegin[] = {0.48, 0.56, 0.64}, bulletEnd[] = {0.8, 0.86, 0.94};
        for (int i = 0; i < 3; ++i) {
            const qreal fade = onb::easeOut(onb::interval(v, bulletBegin[i], bulletEnd[i]));
            y = drawBullet(painter, t(m_step.bullets[size_t(i)]), inner, y, fade) + 10;
        }
        painter.restore();
    }

    static qreal drawText(QPainter &painter, const QString &text, const QFont &f, const QColor &color,
                          const QRectF &inner, qreal y, qreal opacity, qreal dx)
    {
        painter.setFont(f);
        const QRectF box(inner.left(), y, inner.width(), inner.bottom() - y);
        // The height is measured from the unshifted box and the returned value leaves out dx and
        // opacity, so the blocks below keep their place while this one fades and slides.
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        painter.setOpacity(opacity);
        painter.setPen(color);
        painter.drawText(box.translated(dx, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        // setOpacity replaces the painter's value instead of multiplying it, so it is put back to
        // 1 for whatever is drawn next.
        painter.setOpacity(1);
        return y + used.height();
    }

    static qreal drawBullet(QPainter &painter, const QString &text, const QRectF &inner, qreal y, qreal opacity)
    {
        constexpr qreal disc = 20;
        painter.setOpacity(opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(onb::kAmber);
        const QPointF c(inner.left() + disc / 2, y + disc / 2 + 1);
        painter.drawEllipse(c, disc / 2, disc / 2);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF check[] = {c + QPointF(-4.5, 0), c + QPointF(-1.2, 3.5), c + QPointF(5, -3.5)};
        painter.drawPolyline(check, 3);
        painter.setOpacity(1);
        const QRectF textBox(inner.left() + disc + 10, y, inner.width() - disc - 10, inner.bottom() - y);
        const qreal bottom = drawText(painter, text, onb::uiFont(14, 500), Qt::white, textBox, y, opacity, 0);
        // A single line of text can be lower than the disc; taking the larger bottom keeps the
        // next bullet clear of it.
        return std::max(bottom, y + disc);
    }

    const onb::Step &m_step;
    std::function<qreal()> m_loop;
    QVariantAnimation *m_entrance;
    bool m_showIllustration = true;
    qreal m_parallax = 0;
    int m_entrances = 0;
};

// The horizontal pager: a scroll area of four view-wide pages, dragged with the mouse or by
// touch through QScroller and snapping to whole pages.
class OnboardingPager final : public QScrollArea {
public:
    OnboardingPager(std::function<qreal()> loop, QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("onboardingPager"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // resizeEvent sizes the content itself, to several view widths; a resizable widget would
        // be fitted to the viewport instead.
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        // Handed over by setWidget below, which makes the scroll area its owner; the pages are its
        // children and go with it. Each page gets its own copy of loop.
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("onboardingPagerContent"));
        content->setAutoFillBackground(false);
        for (int i = 0; i < OnboardingPage::pageCount; ++i)
            m_items.append(new PageItem(onb::steps()[size_t(i)], i, loop, content));
        setWidget(content);
        setStyleSheet(QStringLiteral("QScrollArea#onboardingPager{background:transparent;}"
                                     "QWidget#onboardingPagerContent{background:transparent;}"));

        QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
        QScroller *scroller = QScroller::scroller(viewport());
        // This is a copy, so the changes below take effect only through setScrollerProperties.
        // Without overshoot a drag stops dead at the first and last page.
        QScrollerProperties properties = scroller->scrollerProperties();
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::SnapTime, 0.3);
        scroller->setScrollerProperties(properties);

        m_animation = onb::makeAnimation(this, QStringLiteral("onboardingPagerMove"));
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { horizontalScrollBar()->setValue(qRound(value.toReal())); });
        // The one path by which movement is reported, whether it comes from a drag or from the
        // animation.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { report(); });
    }

    std::function<void(qreal page)> onMoved;
    // Turns a nominal duration into the one to use; while it is unset the nominal one applies.
    std::function<int(int ms)> duration;

    const QList<PageItem *> &items() const { return m_items; }
    qreal position() const
    {
        const int w = viewport()->width();
        // In a view 800 wide a value of 1200 is page 1.5. Before the view has a width the position
        // is 0, which avoids a division by zero.
        return w > 0 ? qreal(horizontalScrollBar()->value()) / w : 0;
    }

    void animateTo(int index, int durationMs)
    {
        // A drag or flick still under way would fight the animation over the scroll bar.
        QScroller::scroller(viewport())->stop();
        m_animation->stop();
        m_animation->setDuration(durationMs);
        m_animation->setStartValue(qreal(horizontalScrollBar()->value()));
        // Both ends are in pixels: page 2 in a view 800 wide ends at 1600. They hold for the
        // present width only, so resizeEvent has to deal with a run under way.
        m_animation->setEndValue(qreal(index * viewport()->width()));
        m_animation->start();
    }

    void setIllustrationsShown(bool shown)
    {
        for (PageItem *item : m_items)
            item->setShowIllustration(shown);
    }

    // Plays the entrance of the pages that have come into view since they were last out of it.
    void refreshVisibility(qreal page)
    {
        // A page is in view when it is less than one page away: at 1.25 these are pages 1 and 2,
        // at exactly 1 just page 1. The small margin keeps rounding errors from counting a
        // neighbour that merely touches the edge. Pages missing from m_visible count as out of
        // view, so the first call plays the entrance of the page shown.
        for (int i = 0; i < m_items.size(); ++i) {
            const bool visible = std::abs(page - i) < 1.0 - 1e-6;
            if (visible && !m_visible.value(i))
                m_items[i]->playEntrance(duration ? duration(onb::kEntranceMs) : onb::kEntranceMs);
            m_visible[i] = visible;
        }
    }

protected:
    // Pages move by swiping or the buttons only; a wheel would leave the pager between pages.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

    void resizeEvent(QResizeEvent *event) override
    {
        // Read before the base class runs, because it may change the scroll bar and thereby make
        // report overwrite m_lastReported. Rounding settles a view caught between two pages on the
        // nearer one.
        const int index = qRound(m_lastReported);
        QScrollArea::resizeEvent(event);
        const QSize size = viewport()->size();
        widget()->resize(size.width() * OnboardingPage::pageCount, size.height());
        QList<qreal> snaps;
        for (int i = 0; i < m_items.size(); ++i) {
            m_items[i]->setGeometry(i * size.width(), 0, size.width(), size.height());
            snaps.append(i * size.width());
        }
        // The snap positions are pixels as well and have to be renewed for each width.
        QScroller::scroller(viewport())->setSnapPositionsX(snaps);
        // The range must grow before the value is set, or the value is cut to the old maximum:
        // from 800 to 1000 wide, page 3 needs 3000 while the old range ends at 2400.
        horizontalScrollBar()->setRange(0, (OnboardingPage::pageCount - 1) * size.width());
        horizontalScrollBar()->setPageStep(size.width());
        if (m_animation->state() == QAbstractAnimation::Running) {
            // Dividing the end by the old width gives back the page: 1600 / 800 is 2. The move is
            // then cut short and the pager goes straight to that page. The lower bound of 1 covers
            // a first resize, which has no valid old size.
            const int target = qRound(m_animation->endValue().toReal() / std::max(1, event->oldSize().width()));
            m_animation->stop();
            horizontalScrollBar()->setValue(target * size.width());
        } else {
            horizontalScrollBar()->setValue(index * size.width());
        }
        // setValue emits nothing when the value stays the same, as on page 0, so the listener is
        // told here in any case.
        report();
    }

private:
    void report()
    {
        // Stored before the callback runs, since resizeEvent takes the page to return to from it.
        m_lastReported = position();
        if (onMoved)
            onMoved(m_lastReported);
    }

    QList<PageItem *> m_items;
    QHash<int, bool> m_visible;
    QVariantAnimation *m_animation;
    qreal m_lastReported = 0;
};

} // namespace zv

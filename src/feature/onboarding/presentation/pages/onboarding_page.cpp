#include "feature/onboarding/presentation/pages/onboarding_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "feature/onboarding/presentation/widgets/animation_settings.h"
#include "feature/onboarding/presentation/widgets/onboarding_illustration.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/cubic_curve.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace zv {

namespace {

const QString kTag = QStringLiteral("[OnboardingPage]");
const QColor kBackground(0xFB, 0xA2, 0x05);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kDarkBrown(0x45, 0x1A, 0x03);
constexpr int kEntranceMs = 950;
constexpr int kLoopMs = 4000;
constexpr qreal kParallax = -55;

struct Step {
    const char *title;
    const char *subtitle;
    std::array<const char *, 3> bullets;
    QColor top;
    QColor bottom;
    OnboardingIllustration illustration;
};

const std::array<Step, OnboardingPage::pageCount> &steps()
{
    static const std::array<Step, OnboardingPage::pageCount> table{{
        {"onboarding.steps.store.title",
         "onboarding.steps.store.subtitle",
         {"onboarding.steps.store.bullets.manage", "onboarding.steps.store.bullets.orders",
          "onboarding.steps.store.bullets.brand"},
         kBackground,
         kBackground,
         OnboardingIllustration::store},
        {"onboarding.steps.products.title",
         "onboarding.steps.products.subtitle",
         {"onboarding.steps.products.bullets.editor", "onboarding.steps.products.bullets.variants",
          "onboarding.steps.products.bullets.uploads"},
         kBackground,
         kBackground,
         OnboardingIllustration::products},
        {"onboarding.steps.analytics.title",
         "onboarding.steps.analytics.subtitle",
         {"onboarding.steps.analytics.bullets.revenue", "onboarding.steps.analytics.bullets.customers",
          "onboarding.steps.analytics.bullets.promotions"},
         kBackground,
         kBackground,
         OnboardingIllustration::analytics},
        {"onboarding.steps.team.title",
         "onboarding.steps.team.subtitle",
         {"onboarding.steps.team.bullets.roles", "onboarding.steps.team.bullets.invite",
          "onboarding.steps.team.bullets.activity"},
         kBackground,
         kBackground,
         OnboardingIllustration::team},
    }};
    return table;
}

qreal easeInOut(qreal t)
{
    return CubicCurve{0.42, 0.0, 0.58, 1.0}.transform(t);
}
qreal easeOut(qreal t)
{
    return CubicCurve::easeOut().transform(t);
}
qreal easeOutCubic(qreal t)
{
    return CubicCurve::easeOutCubic().transform(t);
}
qreal elasticOut(qreal t)
{
    constexpr qreal period = 0.4;
    if (t <= 0 || t >= 1)
        return std::clamp<qreal>(t, 0, 1);
    return std::pow(2.0, -10 * t) * std::sin((t - period / 4) * (2 * M_PI) / period) + 1;
}
// The part [begin, end] of an animation's run, as 0..1.
qreal interval(qreal value, qreal begin, qreal end)
{
    return std::clamp((value - begin) / (end - begin), 0.0, 1.0);
}

QEasingCurve curve(qreal (*function)(qreal))
{
    QEasingCurve c;
    c.setCustomType(function);
    return c;
}

QVariantAnimation *makeAnimation(QObject *owner, const QString &name)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setObjectName(name);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    return animation;
}

QFont uiFont(qreal size, int weight)
{
    return AppTheme::current().text(TextRole::bodyMedium).withSize(size).withWeight(weight).font();
}

QColor white(qreal opacity)
{
    return QColor(255, 255, 255, qBound(0, qRound(255 * opacity), 255));
}

// The drawing of the current step in the left half of the wide body.
class IllustrationPanel final : public QWidget {
public:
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
    PageItem(const Step &step, int index, std::function<qreal()> loop, QWidget *parent)
        : QWidget(parent), m_step(step), m_loop(std::move(loop))
    {
        setObjectName(QStringLiteral("onboardingPageItem%1").arg(index + 1));
        m_entrance = makeAnimation(this, QStringLiteral("onboardingEntrance"));
        connect(m_entrance, &QVariantAnimation::valueChanged, this, [this] { update(); });
        setProperty("showsIllustration", true);
    }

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
        if (m_showIllustration && isVisible())
            update(illustrationRect().toAlignedRect());
    }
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
        const qreal scale = 0.72 + 0.28 * elasticOut(interval(v, 0, 0.65));
        const qreal fade = easeOut(interval(v, 0, 0.38));
        const qreal slide = 0.1 * (1 - easeOutCubic(interval(v, 0, 0.55)));
        painter.save();
        painter.setOpacity(fade);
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
        panel.setFillRule(Qt::WindingFill);
        const qreal r = 24;
        panel.addRoundedRect(card, r, r);
        panel.addRect(card.adjusted(0, r, 0, 0));
        painter.setPen(QPen(white(0.15), 1));
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.28)));
        painter.drawPath(panel.simplified());

        const QRectF inner = card.adjusted(24, 24, -24, -16);
        qreal y = inner.top();
        painter.save();
        painter.setClipRect(card);
        const qreal titleFade = easeOut(interval(v, 0.22, 0.6));
        const qreal titleSlide = 0.05 * inner.width() * (1 - easeOutCubic(interval(v, 0.22, 0.6)));
        y = drawText(painter, t(m_step.title), uiFont(26, 800), Qt::white, inner, y, titleFade, titleSlide) + 10;
        y = drawText(painter, t(m_step.subtitle), uiFont(15, 400), white(0.82), inner, y,
                     easeOut(interval(v, 0.38, 0.72)), 0)
            + 16;
        const qreal bulletBegin[] = {0.48, 0.56, 0.64}, bulletEnd[] = {0.8, 0.86, 0.94};
        for (int i = 0; i < 3; ++i) {
            const qreal fade = easeOut(interval(v, bulletBegin[i], bulletEnd[i]));
            y = drawBullet(painter, t(m_step.bullets[size_t(i)]), inner, y, fade) + 10;
        }
        painter.restore();
    }

    static qreal drawText(QPainter &painter, const QString &text, const QFont &f, const QColor &color,
                          const QRectF &inner, qreal y, qreal opacity, qreal dx)
    {
        painter.setFont(f);
        const QRectF box(inner.left(), y, inner.width(), inner.bottom() - y);
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        painter.setOpacity(opacity);
        painter.setPen(color);
        painter.drawText(box.translated(dx, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        painter.setOpacity(1);
        return y + used.height();
    }

    static qreal drawBullet(QPainter &painter, const QString &text, const QRectF &inner, qreal y, qreal opacity)
    {
        constexpr qreal disc = 20;
        painter.setOpacity(opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAmber);
        const QPointF c(inner.left() + disc / 2, y + disc / 2 + 1);
        painter.drawEllipse(c, disc / 2, disc / 2);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF check[] = {c + QPointF(-4.5, 0), c + QPointF(-1.2, 3.5), c + QPointF(5, -3.5)};
        painter.drawPolyline(check, 3);
        painter.setOpacity(1);
        const QRectF textBox(inner.left() + disc + 10, y, inner.width() - disc - 10, inner.bottom() - y);
        const qreal bottom = drawText(painter, text, uiFont(14, 500), Qt::white, textBox, y, opacity, 0);
        return std::max(bottom, y + disc);
    }

    const Step &m_step;
    std::function<qreal()> m_loop;
    QVariantAnimation *m_entrance;
    bool m_showIllustration = true;
    qreal m_parallax = 0;
    int m_entrances = 0;
};

// A bar of the progress dots: wide and amber for the current page.
class ProgressDot final : public QWidget {
public:
    ProgressDot(int index, QWidget *parent) : QWidget(parent), m_index(index)
    {
        setObjectName(QStringLiteral("onboardingDot%1").arg(index + 1));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation = makeAnimation(this, QStringLiteral("onboardingDotResize"));
        m_animation->setEasingCurve(curve(easeInOut));
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_value = value.toReal();
            apply();
        });
        apply();
    }

    void setCurrent(bool current, int durationMs)
    {
        const qreal target = current ? 1 : 0;
        setProperty("current", current);
        setAccessibleName(t("onboarding.semantics.step",
                            {{"step", m_index + 1},
                             {"suffix", current ? t("onboarding.semantics.current_suffix") : QString()}}));
        if (qFuzzyCompare(target + 1, m_value + 1) && m_animation->state() != QAbstractAnimation::Running)
            return;
        m_animation->stop();
        m_animation->setDuration(durationMs);
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    void jumpTo(bool current)
    {
        m_animation->stop();
        m_value = current ? 1 : 0;
        apply();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor idle = white(0.35);
        QColor color;
        color.setRgbF(float(idle.redF() + (kAmber.redF() - idle.redF()) * m_value),
                      float(idle.greenF() + (kAmber.greenF() - idle.greenF()) * m_value),
                      float(idle.blueF() + (kAmber.blueF() - idle.blueF()) * m_value),
                      float(idle.alphaF() + (1 - idle.alphaF()) * m_value));
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    void apply()
    {
        setFixedSize(qRound(8 + 18 * m_value), 8);
        update();
    }

    int m_index;
    qreal m_value = 0;
    QVariantAnimation *m_animation;
};

} // namespace

// The round next button, widening into the get-started button on the last page.
class OnboardingActionButton final : public QAbstractButton {
public:
    static constexpr int narrowWidth = 56;
    static constexpr int wideWidth = 172;
    static constexpr int buttonHeight = 52;

    explicit OnboardingActionButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("onboardingAction"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_animation = makeAnimation(this, QStringLiteral("onboardingActionResize"));
        m_animation->setEasingCurve(curve(easeInOut));
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_value = value.toReal();
            apply();
        });
        apply();
    }

    void setLast(bool last, int durationMs)
    {
        m_last = last;
        setText(last ? t("onboarding.get_started") : QString());
        setAccessibleName(last ? t("onboarding.semantics.get_started") : t("onboarding.semantics.next"));
        const qreal target = last ? 1 : 0;
        if (qFuzzyCompare(target + 1, m_value + 1) && m_animation->state() != QAbstractAnimation::Running)
            return;
        m_animation->stop();
        m_animation->setDuration(durationMs);
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    bool isLast() const { return m_last; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill;
        fill.setRgbF(float(1 + (kAmber.redF() - 1) * m_value), float(1 + (kAmber.greenF() - 1) * m_value),
                     float(1 + (kAmber.blueF() - 1) * m_value));
        if (isDown())
            fill = fill.darker(108);
        painter.setBrush(fill);
        const QRectF box(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

        painter.setPen(QPen(kDarkBrown, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        qreal arrowCentre = box.center().x();
        const QString label = t("onboarding.get_started");
        const QFont f = uiFont(15, 800);
        const qreal labelWidth = QFontMetricsF(f).horizontalAdvance(label);
        // The label shows once the button is wide enough for it and the arrow.
        if (m_last && box.width() >= labelWidth + 56) {
            const qreal total = labelWidth + 10 + 16;
            const qreal left = box.center().x() - total / 2;
            painter.setFont(f);
            painter.drawText(QRectF(left, 0, labelWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
            arrowCentre = left + labelWidth + 10 + 8;
        }
        const qreal y = box.center().y();
        painter.drawLine(QPointF(arrowCentre - 8, y), QPointF(arrowCentre + 8, y));
        painter.drawLine(QPointF(arrowCentre + 2, y - 6), QPointF(arrowCentre + 8, y));
        painter.drawLine(QPointF(arrowCentre + 2, y + 6), QPointF(arrowCentre + 8, y));
    }

private:
    void apply()
    {
        setFixedSize(qRound(narrowWidth + (wideWidth - narrowWidth) * m_value), buttonHeight);
        update();
    }

    QVariantAnimation *m_animation;
    qreal m_value = 0;
    bool m_last = false;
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
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("onboardingPagerContent"));
        content->setAutoFillBackground(false);
        for (int i = 0; i < OnboardingPage::pageCount; ++i)
            m_items.append(new PageItem(steps()[size_t(i)], i, loop, content));
        setWidget(content);
        setStyleSheet(QStringLiteral("QScrollArea#onboardingPager{background:transparent;}"
                                     "QWidget#onboardingPagerContent{background:transparent;}"));

        QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
        QScroller *scroller = QScroller::scroller(viewport());
        QScrollerProperties properties = scroller->scrollerProperties();
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::SnapTime, 0.3);
        scroller->setScrollerProperties(properties);

        m_animation = makeAnimation(this, QStringLiteral("onboardingPagerMove"));
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { horizontalScrollBar()->setValue(qRound(value.toReal())); });
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { report(); });
    }

    std::function<void(qreal page)> onMoved;
    std::function<int(int ms)> duration;

    const QList<PageItem *> &items() const { return m_items; }
    qreal position() const
    {
        const int w = viewport()->width();
        return w > 0 ? qreal(horizontalScrollBar()->value()) / w : 0;
    }

    void animateTo(int index, int durationMs)
    {
        QScroller::scroller(viewport())->stop();
        m_animation->stop();
        m_animation->setDuration(durationMs);
        m_animation->setStartValue(qreal(horizontalScrollBar()->value()));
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
        for (int i = 0; i < m_items.size(); ++i) {
            const bool visible = std::abs(page - i) < 1.0 - 1e-6;
            if (visible && !m_visible.value(i))
                m_items[i]->playEntrance(duration ? duration(kEntranceMs) : kEntranceMs);
            m_visible[i] = visible;
        }
    }

protected:
    // Pages move by swiping or the buttons only; a wheel would leave the pager between pages.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

    void resizeEvent(QResizeEvent *event) override
    {
        const int index = qRound(m_lastReported);
        QScrollArea::resizeEvent(event);
        const QSize size = viewport()->size();
        widget()->resize(size.width() * OnboardingPage::pageCount, size.height());
        QList<qreal> snaps;
        for (int i = 0; i < m_items.size(); ++i) {
            m_items[i]->setGeometry(i * size.width(), 0, size.width(), size.height());
            snaps.append(i * size.width());
        }
        QScroller::scroller(viewport())->setSnapPositionsX(snaps);
        horizontalScrollBar()->setRange(0, (OnboardingPage::pageCount - 1) * size.width());
        horizontalScrollBar()->setPageStep(size.width());
        if (m_animation->state() == QAbstractAnimation::Running) {
            const int target = qRound(m_animation->endValue().toReal() / std::max(1, event->oldSize().width()));
            m_animation->stop();
            horizontalScrollBar()->setValue(target * size.width());
        } else {
            horizontalScrollBar()->setValue(index * size.width());
        }
        report();
    }

private:
    void report()
    {
        m_lastReported = position();
        if (onMoved)
            onMoved(m_lastReported);
    }

    QList<PageItem *> m_items;
    QHash<int, bool> m_visible;
    QVariantAnimation *m_animation;
    qreal m_lastReported = 0;
};

OnboardingPage::OnboardingPage(OnboardingPageContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_previousTop(steps()[0].top),
      m_previousBottom(steps()[0].bottom), m_currentTop(steps()[0].top), m_currentBottom(steps()[0].bottom)
{
    setObjectName(QStringLiteral("onboardingPage"));

    m_loop = new QVariantAnimation(this);
    m_loop->setObjectName(QStringLiteral("onboardingLoop"));
    m_loop->setStartValue(0.0);
    m_loop->setKeyValueAt(0.5, 1.0);
    m_loop->setEndValue(0.0);
    m_loop->setDuration(2 * kLoopMs);
    m_loop->setLoopCount(-1);
    const auto loopValue = [this] { return easeInOut(m_loop->currentValue().toReal()); };

    m_backgroundFade = makeAnimation(this, QStringLiteral("onboardingBackgroundFade"));
    m_backgroundFade->setEasingCurve(curve(easeInOut));
    connect(m_backgroundFade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Top bar: the progress text and the skip pill.
    auto *topBar = new QWidget(this);
    auto *topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(20, 8, 20, 8);
    m_progress = plainLabel(topBar);
    m_progress->setObjectName(QStringLiteral("onboardingProgress"));
    m_progress->setFont(uiFont(14, 600));
    m_progress->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); background: transparent;"));
    m_skip = new QPushButton(topBar);
    m_skip->setObjectName(QStringLiteral("onboardingSkip"));
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setFont(uiFont(14, 600));
    m_skip->setStyleSheet(QStringLiteral(
        "QPushButton#onboardingSkip{color:white;background:rgba(255,255,255,0.22);border:1px solid "
        "rgba(255,255,255,0.30);border-radius:16px;padding:6px 16px;min-height:20px;}"
        "QPushButton#onboardingSkip:pressed{background:rgba(255,255,255,0.32);}"));
    QSizePolicy keep = m_skip->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keep);
    auto *skipOpacity = new QGraphicsOpacityEffect(m_skip);
    skipOpacity->setOpacity(1);
    m_skip->setGraphicsEffect(skipOpacity);
    m_skipFade = makeAnimation(this, QStringLiteral("onboardingSkipFade"));
    connect(m_skipFade, &QVariantAnimation::valueChanged, this,
            [skipOpacity](const QVariant &value) { skipOpacity->setOpacity(value.toReal()); });
    connect(m_skipFade, &QVariantAnimation::finished, this, [this] {
        // Faded out, the pill leaves the accessibility tree but keeps its place.
        m_skip->setVisible(m_index < pageCount - 1);
    });
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_index < pageCount - 1)
            finish();
    });
    topRow->addWidget(m_progress);
    topRow->addStretch(1);
    topRow->addWidget(m_skip);

    // Body: the pager, with the drawing in its own half on wide windows.
    m_body = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(m_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto *panel = new IllustrationPanel(loopValue, m_body);
    m_panel = panel;
    m_pager = new OnboardingPager(loopValue, m_body);
    m_pager->duration = [this](int ms) { return d(ms); };
    m_pager->onMoved = [this](qreal page) { onPagerMoved(page); };
    bodyRow->addWidget(m_panel, 1);
    bodyRow->addWidget(m_pager, 1);
    connect(m_loop, &QVariantAnimation::valueChanged, this, [this, panel] {
        if (panel->isVisible())
            panel->update();
        for (PageItem *item : m_pager->items())
            item->onLoopTick();
    });

    // Bottom bar: the progress dots and the action button.
    auto *bottomBar = new QWidget(this);
    auto *bottomRow = new QHBoxLayout(bottomBar);
    bottomRow->setContentsMargins(24, 12, 24, 0);
    auto *dots = new QHBoxLayout;
    dots->setSpacing(6);
    for (int i = 0; i < pageCount; ++i) {
        auto *dot = new ProgressDot(i, bottomBar);
        m_dots.append(dot);
        dots->addWidget(dot, 0, Qt::AlignVCenter);
    }
    m_action = new OnboardingActionButton(bottomBar);
    new CachedShadow(m_action, 3, QColor(0, 0, 0, 70), OnboardingActionButton::buttonHeight / 2.0);
    connect(m_action, &QAbstractButton::clicked, this, [this] { goTo(m_index + 1); });
    bottomRow->addLayout(dots);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_action, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(4);
    column->addWidget(topBar);
    column->addWidget(m_body, 1);
    column->addWidget(bottomBar);
    column->addSpacing(16);

    for (int i = 0; i < pageCount; ++i)
        static_cast<ProgressDot *>(m_dots[i])->jumpTo(i == 0);
    applyTexts(this, [this] { retranslate(); });
    onLanguageChange(this, [this] { updateBars(false); });
    updateBars(false);
    applyLayout();
    m_pager->refreshVisibility(0);
    m_loop->start();
}

OnboardingPage::~OnboardingPage() = default;

bool OnboardingPage::noAnim() const
{
    return m_context.animations && m_context.animations->animationsDisabled();
}

int OnboardingPage::d(int ms) const
{
    return noAnim() ? 1 : ms;
}

void OnboardingPage::goTo(int index)
{
    if (index < pageCount)
        m_pager->animateTo(index, d(420));
    else
        finish();
}

void OnboardingPage::onPagerMoved(qreal page)
{
    if (!qFuzzyCompare(page + 1, m_page + 1)) {
        m_page = page;
        if (!m_wide) {
            const auto &items = m_pager->items();
            for (int i = 0; i < items.size(); ++i)
                items[i]->setParallax((m_page - i) * kParallax);
        }
    }
    m_pager->refreshVisibility(page);
    const int index = std::clamp(int(std::lround(page)), 0, pageCount - 1);
    if (index != m_index)
        onPageChanged(index);
}

void OnboardingPage::onPageChanged(int index)
{
    m_previousTop = m_currentTop;
    m_previousBottom = m_currentBottom;
    m_currentTop = steps()[size_t(index)].top;
    m_currentBottom = steps()[size_t(index)].bottom;
    ++m_bgKey;
    m_index = index;
    m_backgroundFade->stop();
    m_backgroundFade->setDuration(d(500));
    m_backgroundFade->start();
    static_cast<IllustrationPanel *>(m_panel)->setKind(steps()[size_t(index)].illustration);
    updateBars(true);
}

void OnboardingPage::updateBars(bool animate)
{
    const bool last = m_index == pageCount - 1;
    m_progress->setText(t("onboarding.top.progress", {{"current", m_index + 1}, {"total", pageCount}}));
    for (int i = 0; i < m_dots.size(); ++i)
        static_cast<ProgressDot *>(m_dots[i])->setCurrent(i == m_index, animate ? d(300) : 1);
    m_action->setLast(last, animate ? d(350) : 1);

    // The skip pill fades out on the last page and stops taking clicks at once.
    m_skip->setAttribute(Qt::WA_TransparentForMouseEvents, last);
    m_skip->setFocusPolicy(last ? Qt::NoFocus : Qt::StrongFocus);
    const qreal target = last ? 0 : 1;
    const qreal current = static_cast<QGraphicsOpacityEffect *>(m_skip->graphicsEffect())->opacity();
    if (!last)
        m_skip->setVisible(true);
    if (!qFuzzyCompare(current + 1, target + 1)) {
        m_skipFade->stop();
        m_skipFade->setDuration(animate ? d(260) : 1);
        m_skipFade->setStartValue(current);
        m_skipFade->setEndValue(target);
        m_skipFade->start();
    }
}

void OnboardingPage::retranslate()
{
    m_skip->setText(t("onboarding.skip"));
    m_skip->setAccessibleName(t("onboarding.semantics.skip"));
    for (PageItem *item : m_pager->items())
        item->retranslate();
}

void OnboardingPage::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // The flag and the printer-profile hook finish in the background; the page does not wait.
    detach(OnboardingService::markSeen(), kTag);
    Navigator *navigator = m_context.navigator;
    if (!navigator || !navigator->contains(this))
        return;
    if (navigator->currentPage() == this) {
        detachRoute(navigator->pushReplacement(QStringLiteral("/login")));
    } else {
        detachRoute(navigator->push(QStringLiteral("/login")));
        navigator->removePage(this);
    }
}

void OnboardingPage::applyLayout()
{
    const bool wide = width() >= wideFromWidth;
    m_wide = wide;
    m_panel->setVisible(wide);
    m_pager->setIllustrationsShown(!wide);
    const auto &items = m_pager->items();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setParallax(wide ? 0 : (m_page - i) * kParallax);
}

void OnboardingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if ((width() >= wideFromWidth) != m_wide || event->oldSize().width() < 0)
        applyLayout();
}

void OnboardingPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal f = m_backgroundFade->state() == QAbstractAnimation::Running || m_bgKey > 0
                        ? m_backgroundFade->currentValue().toReal()
                        : 1;
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, blend(m_previousTop, m_currentTop, f));
    gradient.setColorAt(1, blend(m_previousBottom, m_currentBottom, f));
    painter.fillRect(rect(), gradient);
}

} // namespace zv

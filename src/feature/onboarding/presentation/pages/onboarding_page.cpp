/*
 * Builds the introduction from a top bar, a pager and a bottom bar, and keeps them in step with
 * the pager's position. The action button only asks the pager to move; the pager reports its
 * position to onPagerMoved, which rounds it to an index, and a new index starts the background
 * fade and updates the bars. One endless animation supplies the idle motion of the drawings. Skip
 * and the last page's button both end in finish, which acts once.
 */
#include "feature/onboarding/presentation/pages/onboarding_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "feature/onboarding/presentation/widgets/animation_settings.h"
#include "feature/onboarding/presentation/widgets/onboarding_controls.h"
#include "feature/onboarding/presentation/widgets/onboarding_illustration.h"
#include "feature/onboarding/presentation/widgets/onboarding_look.h"
#include "feature/onboarding/presentation/widgets/onboarding_pager.h"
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

} // namespace

// Both colour pairs start as those of the first step, so the gradient is right before any page
// change.
OnboardingPage::OnboardingPage(OnboardingPageContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_previousTop(onb::steps()[0].top),
      m_previousBottom(onb::steps()[0].bottom), m_currentTop(onb::steps()[0].top), m_currentBottom(onb::steps()[0].bottom)
{
    setObjectName(QStringLiteral("onboardingPage"));

    m_loop = new QVariantAnimation(this);
    m_loop->setObjectName(QStringLiteral("onboardingLoop"));
    // The value runs evenly from 0 to 1 and back, so one round ends where the next begins. Easing
    // is applied in loopValue and so shapes the way up and the way down separately; set on the
    // animation it would stretch over the whole round.
    m_loop->setStartValue(0.0);
    m_loop->setKeyValueAt(0.5, 1.0);
    m_loop->setEndValue(0.0);
    m_loop->setDuration(2 * onb::kLoopMs);
    m_loop->setLoopCount(-1);
    const auto loopValue = [this] { return onb::easeInOut(m_loop->currentValue().toReal()); };

    m_backgroundFade = onb::makeAnimation(this, QStringLiteral("onboardingBackgroundFade"));
    m_backgroundFade->setEasingCurve(onb::curve(onb::easeInOut));
    connect(m_backgroundFade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Top bar: the progress text and the skip pill.
    auto *topBar = new QWidget(this);
    auto *topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(20, 8, 20, 8);
    m_progress = plainLabel(topBar);
    m_progress->setObjectName(QStringLiteral("onboardingProgress"));
    m_progress->setFont(onb::uiFont(14, 600));
    m_progress->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); background: transparent;"));
    m_skip = new QPushButton(topBar);
    m_skip->setObjectName(QStringLiteral("onboardingSkip"));
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setFont(onb::uiFont(14, 600));
    m_skip->setStyleSheet(QStringLiteral(
        "QPushButton#onboardingSkip{color:white;background:rgba(255,255,255,0.22);border:1px solid "
        "rgba(255,255,255,0.30);border-radius:16px;padding:6px 16px;min-height:20px;}"
        "QPushButton#onboardingSkip:pressed{background:rgba(255,255,255,0.32);}"));
    // The hidden pill still takes up its space, so the top bar does not shift on the last page.
    QSizePolicy keep = m_skip->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keep);
    // updateBars fetches this effect through graphicsEffect() and casts it, so its type must stay
    // the same.
    auto *skipOpacity = new QGraphicsOpacityEffect(m_skip);
    skipOpacity->setOpacity(1);
    m_skip->setGraphicsEffect(skipOpacity);
    m_skipFade = onb::makeAnimation(this, QStringLiteral("onboardingSkipFade"));
    connect(m_skipFade, &QVariantAnimation::valueChanged, this,
            [skipOpacity](const QVariant &value) { skipOpacity->setOpacity(value.toReal()); });
    connect(m_skipFade, &QVariantAnimation::finished, this, [this] {
        // Faded out, the pill leaves the accessibility tree but keeps its place.
        m_skip->setVisible(m_index < pageCount - 1);
    });
    connect(m_skip, &QPushButton::clicked, this, [this] {
        // A click can also come from code or an accessibility tool, which the mouse setting in
        // updateBars does not stop.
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
    // The pager asks for its durations through this, so the animation setting is looked up for
    // each request and not fixed here.
    m_pager->duration = [this](int ms) { return d(ms); };
    m_pager->onMoved = [this](qreal page) { onPagerMoved(page); };
    bodyRow->addWidget(m_panel, 1);
    bodyRow->addWidget(m_pager, 1);
    connect(m_loop, &QVariantAnimation::valueChanged, this, [this, panel] {
        // In narrow windows the panel is hidden and the pager's items show the drawings, so
        // repainting it would be wasted.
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
    // On the last page this asks for index 4, which goTo turns into finish.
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

    // The list holds plain QWidget pointers, so the casts here and in updateBars rely on nothing
    // but ProgressDot being added to it.
    for (int i = 0; i < pageCount; ++i)
        static_cast<ProgressDot *>(m_dots[i])->jumpTo(i == 0);
    applyTexts(this, [this] { retranslate(); });
    // The progress text is set in updateBars and not in retranslate, so a language change needs
    // this call as well.
    onLanguageChange(this, [this] { updateBars(false); });
    updateBars(false);
    applyLayout();
    m_pager->refreshVisibility(0);
    // Started last, as its handler goes through the pager's items.
    m_loop->start();
}

OnboardingPage::~OnboardingPage() = default;

bool OnboardingPage::noAnim() const
{
    return m_context.animations && m_context.animations->animationsDisabled();
}

// With animations off the result is 1 ms, so animations still run and their handlers still fire,
// such as the one that hides the skip pill.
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

// Takes a fractional position: 1.5 is halfway between the second and the third page.
void OnboardingPage::onPagerMoved(qreal page)
{
    // qFuzzyCompare does not work against 0, the position of the first page, so both sides are
    // raised by 1.
    if (!qFuzzyCompare(page + 1, m_page + 1)) {
        m_page = page;
        // Each item is shifted by its distance from the position: at 0.5 item 0 gets half of
        // kParallax and item 1 minus half. In wide windows applyLayout has set the shift to 0, and
        // it stays there.
        if (!m_wide) {
            const auto &items = m_pager->items();
            for (int i = 0; i < items.size(); ++i)
                items[i]->setParallax((m_page - i) * onb::kParallax);
        }
    }
    m_pager->refreshVisibility(page);
    // The page counts as changed from the midpoint on, as 0.5 rounds to 1. The clamp keeps a
    // position beyond either end from indexing outside the steps.
    const int index = std::clamp(int(std::lround(page)), 0, pageCount - 1);
    if (index != m_index)
        onPageChanged(index);
}

void OnboardingPage::onPageChanged(int index)
{
    // The old target becomes the start of the fade, so it has to be saved before the new colours
    // overwrite it.
    m_previousTop = m_currentTop;
    m_previousBottom = m_currentBottom;
    m_currentTop = onb::steps()[size_t(index)].top;
    m_currentBottom = onb::steps()[size_t(index)].bottom;
    // Lets paintEvent know that the fade has been started at least once.
    ++m_bgKey;
    // Set before updateBars, which works from m_index.
    m_index = index;
    m_backgroundFade->stop();
    m_backgroundFade->setDuration(d(500));
    m_backgroundFade->start();
    static_cast<IllustrationPanel *>(m_panel)->setKind(onb::steps()[size_t(index)].illustration);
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
    // A fade-in needs a visible pill from the start, whereas hiding waits until the fade-out has
    // finished.
    if (!last)
        m_skip->setVisible(true);
    // The fade starts from the present opacity, so turning back at 0.4 goes on from 0.4 to 1
    // without a jump. At the target already, no fade starts.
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
    // Another click may come before the page is gone, and a second pass would open the sign-in
    // page twice.
    if (m_finished)
        return;
    m_finished = true;
    // The flag and the printer-profile hook finish in the background; the page does not wait.
    detach(OnboardingService::markSeen(), kTag);
    Navigator *navigator = m_context.navigator;
    if (!navigator || !navigator->contains(this))
        return;
    // Replacing acts on the top page. With another page above this one, the sign-in page is pushed
    // and this one is taken out separately.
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
    // Back in a narrow window the shift is worked out from m_page again, since onPagerMoved leaves
    // it alone while wide.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setParallax(wide ? 0 : (m_page - i) * onb::kParallax);
}

void OnboardingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit changes the layout, as from 599 to 600. The first resize event
    // carries an old width of -1 and applies it in any case.
    if ((width() >= wideFromWidth) != m_wide || event->oldSize().width() < 0)
        applyLayout();
}

void OnboardingPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Until the first page change the fade has not run, so 1 is used instead of its value.
    const qreal f = m_backgroundFade->state() == QAbstractAnimation::Running || m_bgKey > 0
                        ? m_backgroundFade->currentValue().toReal()
                        : 1;
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, blend(m_previousTop, m_currentTop, f));
    gradient.setColorAt(1, blend(m_previousBottom, m_currentBottom, f));
    painter.fillRect(rect(), gradient);
}

} // namespace zv

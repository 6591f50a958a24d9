/*
 * Builds the step-by-step page for creating a product and steers it from a ProductCreateBloc.
 * Edits, picked images and step moves go into the bloc as events; its state changes come back
 * through onState(), which calls render() to update the bars and buttons, then showStep() to swap
 * the view and renderStep() to feed it. The page itself keeps what the bloc does not hold: whether
 * anything was touched, the banner message and the marked fields. Once something is touched,
 * leaving from the first step asks before the typed work is dropped. The finished signal goes out
 * once, guarded by m_closed.
 */
#include "feature/product/presentation/pages/product_create_page.h"

#include "core/routing/back_navigation.h"
#include "core/routing/leave_guard.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/presentation/pages/create/create_additional_step.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/create/create_inventory_step.h"
#include "feature/product/presentation/pages/create/create_review_step.h"
#include "feature/product/presentation/pages/create/create_rules.h"
#include "feature/product/presentation/pages/create/create_shipping_step.h"
#include "feature/product/presentation/widgets/discard_changes_dialog.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

using namespace product_create;

namespace create_page {

namespace {

// Indexed by step number. setCurrent() reads one entry per marker, so the array needs at least
// stepCount entries, in step order. A finished step shows "check" in place of its own symbol.
const char *const kCreateStepSymbols[] = {"label", "home_inventory", "home_local_shipping", "home_local_offer",
                                          "check_circle"};

// The alpha comes first, so opaque red becomes "#ffff0000". Qt style sheets read this form, and a
// translucent theme colour keeps its alpha.
QString createPageRgb(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

// The five step markers with the line of progress under them; only done and active markers
// take taps.
class CreateStepProgressBar final : public QFrame {
public:
    // The markers have no icons and ignore taps until the first setCurrent(), because m_current
    // starts at -1 and no index is that low.
    CreateStepProgressBar(std::function<void(int)> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("createStepProgressBar"));
        const ColorScheme &s = AppTheme::current().scheme();
        // The selector names this one object so that the border is not inherited by the scroll
        // area, which is a QFrame too.
        setStyleSheet(QStringLiteral("QFrame#createStepProgressBar { border-bottom: 1px solid %1; }")
                          .arg(createPageRgb(s.outlineVariant)));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 0);
        column->setSpacing(6);
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // The row stretches with the window but stops at the markers' minimum width of 96 each.
        // Below that it scrolls sideways instead of squeezing the labels.
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto *rowHost = new QWidget(scroll);
        auto *row = new QHBoxLayout(rowHost);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        for (int i = 0; i < stepCount; ++i) {
            auto *marker = new QToolButton(rowHost);
            marker->setObjectName(QStringLiteral("createStepMarker%1").arg(i));
            marker->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            marker->setIconSize(QSize(22, 22));
            marker->setMinimumWidth(96);
            marker->setText(t(stepLabelKey(i)));
            connect(marker, &QToolButton::clicked, this, [this, i] {
                // Checked when the tap comes, against the step current at that time. A tap on the
                // active marker is passed on as well, and the page's tapStep() ignores it.
                if (i <= m_current && m_onTap)
                    m_onTap(i);
            });
            row->addWidget(marker, 1);
            m_markers.append(marker);
        }
        scroll->setWidget(rowHost);
        scroll->setFixedHeight(64);
        column->addWidget(scroll);
        m_line = new QProgressBar(this);
        m_line->setObjectName(QStringLiteral("createStepProgressLine"));
        // A range of 1000 rather than the number of steps gives the animation fine values to move
        // through; with one unit per step the line would jump.
        m_line->setRange(0, 1000);
        m_line->setValue(0);
        m_line->setTextVisible(false);
        m_line->setFixedHeight(4);
        m_line->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; } QProgressBar::chunk { background: %2; }")
                                  .arg(createPageRgb(s.surfaceContainerHighest), createPageRgb(s.primary)));
        column->addWidget(m_line);
        m_animation = new QPropertyAnimation(m_line, "value", this);
        m_animation->setDuration(400);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    }

    // render() calls this on every state change, so an unchanged step must return early, or each
    // keystroke would redraw the icons and restart the animation. The first call always gets
    // through, since m_current is -1.
    void setCurrent(int current)
    {
        if (current == m_current)
            return;
        m_current = current;
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &s = theme.scheme();
        for (int i = 0; i < m_markers.size(); ++i) {
            QToolButton *marker = m_markers[i];
            const QString state = i < current ? QStringLiteral("done")
                                              : (i == current ? QStringLiteral("active") : QStringLiteral("upcoming"));
            marker->setProperty("markerState", state);
            marker->setEnabled(i <= current);
            QColor iconColor = s.onSurfaceVariant;
            QString icon = QString::fromLatin1(kCreateStepSymbols[i]);
            QString text = createPageRgb(s.onSurfaceVariant);
            QString weight = QStringLiteral("400");
            if (state == QLatin1String("done")) {
                icon = QStringLiteral("check");
                iconColor = theme.primaryText();
                text = createPageRgb(s.onSurface);
            } else if (state == QLatin1String("active")) {
                iconColor = theme.primaryText();
                text = createPageRgb(theme.primaryText());
                weight = QStringLiteral("700");
            }
            marker->setIcon(createIcon(icon, iconColor, 22));
            marker->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: %2; }").arg(text, weight));
        }
        // Multiplying before dividing keeps the integer division from giving 0. With five steps,
        // step 0 fills the line to 200, step 2 to 600 and step 4 to the full 1000.
        m_target = (current + 1) * 1000 / stepCount;
        m_animation->stop();
        // Starts from the value now on screen, not from the last target, so a step change in the
        // middle of an animation carries on without a jump.
        m_animation->setStartValue(m_line->value());
        m_animation->setEndValue(m_target);
        m_animation->start();
    }
    // Where the line is heading. The bar's own value lags behind this for the 400 ms of the
    // animation.
    int target() const { return m_target; }

private:
    std::function<void(int)> m_onTap;
    // In step order, as the list index is taken as the step number. The buttons belong to the row
    // widget through Qt's parent chain, not to this list.
    QList<QToolButton *> m_markers;
    QProgressBar *m_line;
    QPropertyAnimation *m_animation;
    int m_current = -1;
    int m_target = 0;
};

} // namespace create_page

using create_page::stepCount;
using create_page::stepLabelKey;
using create_page::createPageRgb;

// The bloc is built from m_deps, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_deps has to be declared before
// m_bloc.
ProductCreatePage::ProductCreatePage(ProductCreatePageDeps deps, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_navigator(navigator),
      m_bloc(std::make_unique<ProductCreateBloc>(m_deps.repository, m_deps.services))
{
    setObjectName(QStringLiteral("productCreatePage"));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("createAppBar"));
    bar->setFixedHeight(60);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 12, 4);
    m_leading = new QToolButton(bar);
    m_leading->setObjectName(QStringLiteral("createLeading"));
    m_leading->setAutoRaise(true);
    m_leading->setIconSize(QSize(22, 22));
    bindEscapeToBack(m_leading);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = plainLabel(bar);
    m_title->setObjectName(QStringLiteral("createTitle"));
    m_title->setFont(theme.text(TextRole::titleMedium).withWeight(600).font());
    m_counter = plainLabel(bar);
    m_counter->setObjectName(QStringLiteral("createStepCounter"));
    m_counter->setFont(theme.font(TextRole::bodySmall));
    m_counter->setStyleSheet(QStringLiteral("color: %1;").arg(createPageRgb(s.onSurfaceVariant)));
    titles->addWidget(m_title);
    titles->addWidget(m_counter);
    m_save = new QPushButton(t("common.save"), bar);
    m_save->setObjectName(QStringLiteral("createSave"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; padding: 6px 16px; }")
                              .arg(createPageRgb(s.secondaryContainer), createPageRgb(s.onSecondaryContainer)));
    barRow->addWidget(m_leading);
    barRow->addLayout(titles, 1);
    barRow->addWidget(m_save);
    root->addWidget(bar);
    connect(m_leading, &QToolButton::clicked, this, [this] { back(); });
    // Save submits from whichever step is open, without the step check that next() makes. It
    // relies on render() showing the button only when canCreateNow() agrees. The status test keeps
    // a second submit from being sent while one is running.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_bloc->state().status != ProductCreateStatus::loading)
            m_bloc->add(Submitted{});
    });

    m_progress = new create_page::CreateStepProgressBar([this](int i) { tapStep(i); }, this);
    root->addWidget(m_progress);
    m_draftLine = new QProgressBar(this);
    m_draftLine->setObjectName(QStringLiteral("createDraftLine"));
    // An equal minimum and maximum turn a QProgressBar into a busy indicator with no percentage.
    m_draftLine->setRange(0, 0);
    m_draftLine->setTextVisible(false);
    m_draftLine->setFixedHeight(2);
    m_draftLine->hide();
    root->addWidget(m_draftLine);

    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("createStepErrorBanner"));
    m_banner->setStyleSheet(QStringLiteral("QFrame#createStepErrorBanner { background: %1; }").arg(createPageRgb(s.errorContainer)));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 10, 16, 10);
    auto *bannerIcon = plainLabel(m_banner);
    bannerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), s.onErrorContainer, 20, devicePixelRatioF()));
    m_bannerText = plainLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("createStepErrorText"));
    m_bannerText->setFont(theme.text(TextRole::bodyMedium).withWeight(500).font());
    m_bannerText->setStyleSheet(QStringLiteral("color: %1;").arg(createPageRgb(s.onErrorContainer)));
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(bannerIcon);
    bannerRow->addWidget(m_bannerText, 1);
    m_banner->hide();
    root->addWidget(m_banner);

    m_steps = new QStackedWidget(this);
    m_steps->setObjectName(QStringLiteral("createSteps"));
    // Only empty places are made here, and showStep() fills them when a step is first needed. A
    // view's index in the stack can therefore differ from its step number, so views are selected
    // by pointer.
    for (int i = 0; i < stepCount; ++i)
        m_stepViews.append(nullptr);
    root->addWidget(m_steps, 1);

    auto *nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("createNavBar"));
    nav->setStyleSheet(QStringLiteral("QFrame#createNavBar { background: %1; border-top: 1px solid %2; }")
                           .arg(createPageRgb(s.surfaceContainerLowest), createPageRgb(s.outlineVariant)));
    auto *navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(16, 10, 16, 12);
    m_back = new QPushButton(nav);
    m_back->setObjectName(QStringLiteral("createNavBack"));
    m_back->setProperty("variant", QStringLiteral("outlined"));
    m_next = new QPushButton(nav);
    m_next->setObjectName(QStringLiteral("createNavNext"));
    m_next->setProperty("variant", QStringLiteral("filled"));
    m_next->setMinimumWidth(180);
    navRow->addWidget(m_back);
    navRow->addStretch(1);
    navRow->addWidget(m_next);
    root->addWidget(nav);
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });

    // The state is remembered before the signal is connected, so the first onState() has something
    // real to compare with. The direct render() draws the initial state, for which no change is
    // signalled here.
    m_previous = m_bloc->state();
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    render();
}

ProductCreatePage::~ProductCreatePage()
{
    // The back guard set in showEvent() captures this page, so it is replaced by an empty one
    // before the page is gone.
    if (m_navigator)
        m_navigator->setBackGuard(this, {});
    // The holder goes with the page on every way out; it keeps the typed work as it closes.
    m_bloc->close();
}

// Null for a step whose view is not built at the moment, and also for an index out of range, since
// value() then returns a default.
QWidget *ProductCreatePage::stepView(int step) const
{
    return m_stepViews.value(step);
}

// Can run many times, as the page may be hidden and shown again. m_guardSet and m_shownOnce make
// each part take effect once, and the guards wait for a show at which the navigator already holds
// the page.
void ProductCreatePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page joins its navigator's stack only after it is built.
    if (!m_guardSet && m_navigator && m_navigator->contains(this)) {
        m_guardSet = true;
        m_navigator->setBackGuard(this, [this] { return handleBackRequest(); });
        // A rail entry or any other move that takes the page off with others asks first.
        setLeaveGuard(this, [this](std::function<void()> proceed) {
            // True when there is nothing to lose. Otherwise the move is handed to leave(), which
            // runs it later if the user agrees to discard, and false holds it back for now.
            if (!m_touched || m_closed)
                return true;
            leave(std::move(proceed));
            return false;
        });
    }
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The storeId callback is optional. Without it, or with no id or an empty one, the drafts are
    // not looked up.
    const std::optional<QString> store = m_deps.storeId ? m_deps.storeId() : std::nullopt;
    if (store && !store->isEmpty())
        m_bloc->add(CheckDrafts{});
}

// Safe to reach twice: m_closed is set before finished is emitted, so a receiver that causes
// another close does not get a second signal. The page is removed from the navigator after the
// signal, and only if it is still there.
void ProductCreatePage::closeWith(const QVariant &result)
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT finished(result);
    if (m_navigator && m_navigator->contains(this))
        m_navigator->removePage(this, result);
}

// True lets the page go, false means the request was dealt with here. On step 3 it moves to step 2
// and returns false; on step 0 it returns true if nothing was touched, else it asks through
// leave().
bool ProductCreatePage::handleBackRequest()
{
    const int step = m_bloc->state().currentStep;
    if (step <= 0) {
        if (!m_touched || m_closed)
            return true;
        leave();
        return false;
    }
    m_bloc->add(StepChanged{step - 1});
    return false;
}

// Checks the current step alone before moving on. On the last step there is no step check here,
// and the data is submitted as it stands.
void ProductCreatePage::next()
{
    const ProductCreateState &s = m_bloc->state();
    if (s.status == ProductCreateStatus::loading)
        return;
    const int step = s.currentStep;
    if (step >= stepCount - 1) {
        m_bloc->add(Submitted{});
        return;
    }
    const std::optional<QString> failed = create_page::validateStep(step, s.productData, s.images());
    if (!failed) {
        m_stepError.reset();
        render();
        m_bloc->add(StepChanged{step + 1});
        return;
    }
    m_stepError = t(*failed);
    // Just the first step has marks on single fields. The whole set is replaced, so fields put
    // right since the last attempt lose their marks.
    if (step == 0)
        m_fieldErrors = create_page::step0FieldErrors(s.productData, s.images());
    render();
}

// Serves both the arrow in the top bar and the button in the bottom bar. Going back checks
// nothing, since the data entered so far lives in the bloc and not in the step's view.
void ProductCreatePage::back()
{
    const int step = m_bloc->state().currentStep;
    if (step <= 0) {
        leave();
        return;
    }
    m_stepError.reset();
    render();
    m_bloc->add(StepChanged{step - 1});
}

// `proceed` is set when another move wants the page gone, and empty when the user leaves by the
// page's own buttons. The untouched branch does not call it; the leave guard answers that case
// itself and never comes here with it.
void ProductCreatePage::leave(std::function<void()> proceed)
{
    if (!m_touched) {
        closeWith(QVariant());
        return;
    }
    // One dialog at a time: a further request while it is open is dropped.
    if (m_asking)
        return;
    m_asking = true;
    askDiscardChanges(this, [this, proceed = std::move(proceed)](bool discard) {
        m_asking = false;
        if (!discard)
            return;
        // Must come before the page closes, because the destructor closes the bloc, which keeps
        // the typed work unless told to forget it.
        m_bloc->forgetTypedWork();
        if (!proceed) {
            closeWith(QVariant());
            return;
        }
        // The move that asked takes the page off with the others.
        m_closed = true;
        // closeWith() is not used here, as it would also remove the page from the navigator. With
        // m_closed already set, both guards let the page go if they are asked again during
        // proceed().
        Q_EMIT finished(QVariant());
        proceed();
    });
}

// Moves backwards only. From step 3, tapping 1 goes there, while tapping 3 or 4 does nothing;
// going forward is left to next() and its check.
void ProductCreatePage::tapStep(int index)
{
    if (index >= m_bloc->state().currentStep)
        return;
    m_stepError.reset();
    render();
    m_bloc->add(StepChanged{index});
}

// Every field edit from the steps arrives here. Any edit clears the banner, but the mark on a
// field stays until that field's new value is acceptable.
void ProductCreatePage::onUpdate(const QString &key, const QVariant &value)
{
    m_touched = true;
    if (m_stepError) {
        m_stepError.reset();
        render();
    }
    // The event carries just the one changed key, not the whole product.
    OrderedVariantMap change;
    change.insert(key, value);
    m_bloc->add(DataUpdated{change});
    // Takes a single mark off and renders again, because the marks reach the first step through
    // renderStep(). Without a mark it skips the extra render.
    const auto drop = [this](const QString &member) {
        if (!m_fieldErrors.contains(member))
            return;
        QSet<QString> copy = m_fieldErrors;
        copy.remove(member);
        m_fieldErrors = copy;
        render();
    };
    // Data keys and mark names differ: "selling_price" clears "price" and "primary_category_id"
    // clears "category". The value's type counts too: a price of 12.5 clears its mark, while 0.0
    // or a price sent as text leaves it.
    if (key == QLatin1String("name") && value.metaType().id() == QMetaType::QString && !value.toString().trimmed().isEmpty())
        drop(QStringLiteral("name"));
    else if (key == QLatin1String("selling_price") && value.metaType().id() == QMetaType::Double && value.toDouble() > 0)
        drop(QStringLiteral("price"));
    else if (key == QLatin1String("primary_category_id") && value.metaType().id() == QMetaType::QString
             && !value.toString().trimmed().isEmpty())
        drop(QStringLiteral("category"));
}

// Asks where the image should come from, then hands the choice to the bloc. A missing chooser, an
// exception and a cancelled choice all end it with nothing changed, so the page does not count as
// touched.
Job<> ProductCreatePage::pickThen(bool analysisPhoto)
{
    if (!m_deps.chooseImageSource)
        co_return;
    std::optional<MediaSource> source;
    // The callers discard the returned job, so a failure of the chooser is dealt with here.
    try {
        source = co_await m_deps.chooseImageSource(this);
    } catch (...) {
        co_return;
    }
    if (!source)
        co_return;
    const PickSource pick = *source == MediaSource::camera ? PickSource::camera : PickSource::gallery;
    m_touched = true;
    if (analysisPhoto)
        m_bloc->add(ImagePicked{pick});
    else
        m_bloc->add(MediaImagesPicked{pick});
    // The mark goes as soon as a source is chosen, before any image has arrived. next() checks the
    // images again when the user moves on.
    if (m_fieldErrors.contains(QStringLiteral("images"))) {
        QSet<QString> copy = m_fieldErrors;
        copy.remove(QStringLiteral("images"));
        m_fieldErrors = copy;
        render();
    }
}

// Gives the first step its way back into the page. Callbacks that change the product mark the page
// as touched, here or in onUpdate() and pickThen(); the two retries and the dismissal do not, as
// they add no work of the user's.
create_page::BasicInfoCallbacks ProductCreatePage::stepCallbacks()
{
    create_page::BasicInfoCallbacks c;
    c.onPickAnalysisPhoto = [this] { (void)pickThen(true); };
    c.onAddImages = [this] { (void)pickThen(false); };
    c.onRemoveImage = [this](int index) {
        m_touched = true;
        m_bloc->add(ImageRemoved{index});
    };
    c.onRetryAnalysis = [this] {
        const QVariantList images = m_bloc->state().imagesRaw();
        if (images.isEmpty())
            return;
        // The analysis runs on the first image. An entry that does not yield a picked file is
        // passed over and nothing is sent.
        if (const auto file = pickedFileFrom(images.first()))
            m_bloc->add(AnalyzeImageRequested{*file});
    };
    c.onRetryUpload = [this](int index) {
        const QVariantList images = m_bloc->state().imagesRaw();
        // The list is read afresh when the button is pressed, so an index from an earlier drawing
        // may no longer fit it.
        if (index < 0 || index >= images.size())
            return;
        const auto file = pickedFileFrom(images.at(index));
        if (!file)
            return;
        // The position decides the role. Index 0 is sent as "cover" with the flag true; index 2 is
        // sent as "gallery" with no flag and 2 as its position.
        m_bloc->add(MediaChunkedUploadRequested{*file, index == 0 ? QStringLiteral("cover") : QStringLiteral("gallery"),
                                                index == 0 ? std::optional<bool>(true) : std::nullopt, qint64(index)});
    };
    c.onUpdate = [this](const QString &key, const QVariant &value) { onUpdate(key, value); };
    c.onAnalysisDismissed = [this] { m_bloc->add(AnalysisDismissed{}); };
    c.onVideoPicked = [this](const PickedFile &file) {
        m_touched = true;
        m_bloc->add(MediaChunkedUploadRequested{file, QStringLiteral("video"), std::nullopt, std::nullopt});
    };
    c.onVariantImage = [this](const QString &localId, const PickedFile &file) {
        m_touched = true;
        m_bloc->add(VariantImageUploadRequested{localId, file});
    };
    return c;
}

void ProductCreatePage::onState()
{
    // A copy, so that everything below judges one and the same state even though an event is added
    // to the bloc on the way. It is stored as the previous state before any message is shown, so a
    // nested call compares against it.
    const ProductCreateState current = m_bloc->state();
    const ProductCreateState previous = std::exchange(m_previous, current);
    render();
    // Typing and upload progress change the state often. They are rendered, but show no message
    // unless the status, one of the two texts or the failure count has changed.
    const bool sameMessages = current.status == previous.status && current.mediaMessage == previous.mediaMessage
                              && current.analysisMessage == previous.analysisMessage;
    if (sameMessages && current.failureCount == previous.failureCount)
        return;
    // A refusal repeated with nothing else new is shown again, alone.
    if (sameMessages) {
        if (current.status == ProductCreateStatus::failure)
            AppMessage::error(this, current.errorMessage.value_or(t("product.create.failure")));
        return;
    }
    if (current.mediaMessage) {
        // The text itself decides the kind: any message containing "failed", in upper or lower
        // case, is shown as an error and the rest as information. Rewording a message can
        // therefore change how it appears.
        if (current.mediaMessage->toLower().contains(QLatin1String("failed")))
            AppMessage::error(this, *current.mediaMessage);
        else
            AppMessage::info(this, *current.mediaMessage);
    }
    if (current.analysisMessage) {
        AppMessage::success(this, *current.analysisMessage);
        // Cleared once shown, or the next change of status would show the same text again.
        m_bloc->add(AnalysisMessageCleared{});
    }
    if (current.status == ProductCreateStatus::success) {
        AppMessage::success(this, t("product.create.success"));
        // The result is true after a product was created and an invalid QVariant when the page was
        // left, which lets the receiver tell the two apart.
        closeWith(true);
    } else if (current.status == ProductCreateStatus::failure) {
        AppMessage::error(this, current.errorMessage.value_or(t("product.create.failure")));
    }
}

// Each branch also stores the view in its typed member, which renderStep() needs to pass on new
// data. Steps 1 to 3 can send edits back through onUpdate(); the review gets data and no edit
// callback.
QWidget *ProductCreatePage::buildLaterStep(int step)
{
    const ProductCreateState &s = m_bloc->state();
    const auto update = [this](const QString &key, const QVariant &value) { onUpdate(key, value); };
    switch (step) {
    case 1:
        return m_inventory = new create_page::CreateInventoryStep(s.productData, update, m_steps);
    case 2:
        return m_shipping = new create_page::CreateShippingStep(s.productData, update, m_steps);
    case 3:
        return m_additional = new create_page::CreateAdditionalStep({s.productData, s.analysisResult, s.aiFilledKeys()}, update,
                                                                    m_steps);
    default:
        return m_review = new create_page::CreateReviewStep(s.productData, s.imagesRaw(), m_steps);
    }
}

// Called on every render, so it does nothing while the step stays the same. A negative m_shownStep
// means no step was on screen before, and the view then appears without a fade.
void ProductCreatePage::showStep(int step)
{
    if (step == m_shownStep)
        return;
    const bool animate = m_shownStep >= 0;
    const int left = m_shownStep;
    m_shownStep = step;
    // A later step's view goes when it is left; its fields start from the data next time.
    const auto retire = [this](int index) {
        QWidget *old = m_stepViews.value(index);
        // Step 0 is never retired, so its view lives on while later steps come and go. The test
        // also covers -1, when there was nothing to leave.
        if (index <= 0 || !old)
            return;
        m_stepViews[index] = nullptr;
        // QStackedWidget::removeWidget() takes the view out without deleting it, so it is handed
        // to retireWidget(). The typed pointer is cleared below because renderStep() tests it
        // before use.
        m_steps->removeWidget(old);
        retireWidget(old);
        if (index == 1)
            m_inventory = nullptr;
        else if (index == 2)
            m_shipping = nullptr;
        else if (index == 3)
            m_additional = nullptr;
        else
            m_review = nullptr;
    };
    if (step < 0 || step >= stepCount) {
        m_steps->setCurrentIndex(-1);
        retire(left);
        return;
    }
    if (!m_stepViews[step]) {
        QWidget *view = step == 0 ? (m_basic = new create_page::CreateBasicInfoStep(m_deps.basic, stepCallbacks(), m_steps))
                                  : buildLaterStep(step);
        m_stepViews[step] = view;
        m_steps->addWidget(view);
    }
    QWidget *view = m_stepViews[step];
    // The new view is made current before the old one is retired. Removing the current view first
    // would make the stack show some other one in between.
    m_steps->setCurrentWidget(view);
    retire(left);
    if (animate) {
        auto *effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
        // Owned by the view, so if the step is left within the 250 ms and the view is deleted, the
        // animation goes with it.
        auto *fade = new QPropertyAnimation(effect, "opacity", view);
        fade->setDuration(250);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        // The effect goes once the view is in: it would slow every later paint.
        connect(fade, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Brings the whole page in line with the bloc's state, the banner message and the field marks. It
// can be called at any time, and has to be called after m_stepError or m_fieldErrors changes, as
// those do not come through the bloc.
void ProductCreatePage::render()
{
    const ProductCreateState &s = m_bloc->state();
    const AppTheme &theme = AppTheme::current();
    const int step = s.currentStep;
    const bool busy = s.status == ProductCreateStatus::loading;
    // Icons are drawn from their files: only when the step changes.
    const bool stepChanged = step != m_iconStep;
    m_iconStep = step;
    if (stepChanged)
        m_leading->setIcon(create_page::createIcon(step == 0 ? QStringLiteral("chevron_left") : QStringLiteral("arrow_back"),
                                                   theme.scheme().onSurface, 22));
    m_title->setText(step == 0 ? t("product.create.title")
                               : t("product.create.header", {{"step", t(stepLabelKey(step))}}));
    // Steps count from 0 inside the code and from 1 on screen, so step 0 of five reads as 1 and 5.
    m_counter->setText(t("product.create.step_counter",
                         {{"current", QString::number(step + 1)}, {"total", QString::number(stepCount)}}));
    const QList<PickedFile> images = s.images();
    m_save->setVisible(create_page::canCreateNow(s.productData, images));
    m_save->setEnabled(!busy);
    m_save->setText(busy ? QStringLiteral("\u2026") : t("common.save"));
    m_progress->setCurrent(step);
    m_draftLine->setVisible(s.isDraftLoading);
    m_banner->setVisible(m_stepError.has_value());
    m_bannerText->setText(m_stepError.value_or(QString()));
    m_back->setText(step == 0 ? t("common.cancel") : t("common.back"));
    if (stepChanged)
        m_back->setIcon(create_page::createIcon(step == 0 ? QStringLiteral("close") : QStringLiteral("arrow_back"),
                                                theme.primaryText(), 18));
    m_next->setEnabled(!busy);
    if (busy) {
        m_next->setText(create_page::busyLabel(s.uploadProgress));
        m_next->setIcon({});
    } else if (step >= stepCount - 1) {
        m_next->setText(QStringLiteral("\U0001F680 ") + t("product.create.title"));
        m_next->setIcon({});
    } else {
        m_next->setText(t("product.edit.next_step", {{"step", t(stepLabelKey(step + 1))}}));
        // The chevron is the same for every step, so it is drawn again only when it is missing: at
        // the start, or after the busy state or the last step removed it.
        if (m_next->icon().isNull())
            m_next->setIcon(create_page::createIcon(QStringLiteral("home_chevron_right"), theme.scheme().onPrimary, 18));
    }
    // The order matters: showStep() creates the view and sets its typed pointer, and renderStep()
    // then fills it. The other way round, a new first step would stay without its inputs until the
    // next render.
    showStep(step);
    renderStep();
}

// Feeds the step on screen and no other. The others need nothing now: a later step is built from
// the current data when it is opened, and step 0 is fed again on return.
void ProductCreatePage::renderStep()
{
    const ProductCreateState &s = m_bloc->state();
    switch (s.currentStep) {
    case 1:
        if (m_inventory)
            m_inventory->setData(s.productData);
        return;
    case 2:
        if (m_shipping)
            m_shipping->setData(s.productData);
        return;
    case 3:
        if (m_additional)
            m_additional->setInputs({s.productData, s.analysisResult, s.aiFilledKeys()});
        return;
    case 4:
        if (m_review)
            m_review->setInputs(s.productData, s.imagesRaw());
        return;
    default:
        break;
    }
    // The default branch also catches step numbers outside the known range, which must not be
    // drawn as the first step.
    if (s.currentStep != 0 || !m_basic)
        return;
    create_page::BasicInfoInputs in;
    in.data = s.productData;
    in.draftId = s.draftId.value_or(QString());
    in.images = s.imagesRaw();
    in.progress = s.mediaUploadProgressByPath;
    in.uploading = s.mediaUploadingByPath;
    in.failed = s.mediaUploadFailedByPath;
    in.isAnalyzing = s.isAnalyzing;
    in.isAnalysisApplied = s.isAnalysisApplied;
    in.analysisResult = s.analysisResult;
    in.analysisError = s.analysisError;
    in.analysisProgress = s.analysisProgress;
    in.aiFilledKeys = s.aiFilledKeys();
    // The marks come from the page, unlike the other inputs, which are read from the bloc's state.
    in.fieldErrors = m_fieldErrors;
    m_basic->setInputs(in);
}

} // namespace zv

/*
 * Draws the seven-step product editor and turns taps, clicks and Enter into callbacks. Nothing in
 * it changes the current step itself: back(), next() and the step bars report the wanted step, and
 * the screen moves only when setState() brings a state with a new currentEditStep. render() then
 * refreshes the header, both step bars and the bottom buttons, lets showStep() swap the step view,
 * and lets feedStep() hand the new edit data to that view. Two things outlive a step change: the
 * media uploads, shared between visits, and an inventory step that is still busy.
 * ProductEditorRegistry decides whether this wizard or a registered replacement is created.
 */
#include "feature/product/presentation/bloc/product_detail/product_edit_payload.h"
#include "feature/product/presentation/pages/edit_product_wizard.h"

#include "core/di/service_locator.h"
#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/brand/presentation/widgets/brand_selection_sheet.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/edit/edit_additional_step.h"
#include "feature/product/presentation/pages/edit/edit_inventory_step.h"
#include "feature/product/presentation/pages/edit/edit_media_uploads.h"
#include "feature/product/presentation/pages/edit/edit_pricing_step.h"
#include "feature/product/presentation/pages/edit/edit_review_step.h"
#include "feature/product/presentation/pages/edit/edit_shipping_step.h"
#include "feature/product/presentation/pages/edit/edit_texts.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace edit_wizard {

namespace {

// Writes the colour as #AARRGGBB, a form Qt style sheets accept, so that a translucent theme
// colour keeps its alpha. Black with alpha 128 becomes #80000000.
QString wizardRgba(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

enum class WizardMarkerState { done, active, upcoming };

// Places a step relative to the current one. With current 3, step 1 is done, step 3 active and
// step 5 upcoming; with current -1 every step is upcoming.
WizardMarkerState wizardMarkerState(int index, int current)
{
    return index < current ? WizardMarkerState::done
                           : (index == current ? WizardMarkerState::active : WizardMarkerState::upcoming);
}

// One step's circle: a check when done, the step's symbol otherwise.
class WizardMarker final : public QWidget {
public:
    WizardMarker(int step, QWidget *parent) : QWidget(parent), m_step(step)
    {
        setFixedSize(32, 32);
        // The marker sits inside a button, so it has to let the mouse through; otherwise a click
        // on the circle would not reach the button below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setState(WizardMarkerState state)
    {
        // Markers start as upcoming, so one that is told to be upcoming at first returns here and
        // carries no markerState property until its state really changes.
        if (state == m_state)
            return;
        m_state = state;
        // The property only exposes the state by name to the outside; painting reads m_state.
        setProperty("markerState", state == WizardMarkerState::done ? QStringLiteral("done")
                                   : state == WizardMarkerState::active ? QStringLiteral("active")
                                                                         : QStringLiteral("upcoming"));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Colours are looked up at paint time, so a marker takes on a changed theme at its next
        // repaint, unlike the style sheets in this code, which keep the colours they were built
        // with.
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &s = theme.scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = s.surfaceContainerHighest;
        QColor border = s.outline;
        qreal borderWidth = 1;
        QColor iconColor = s.onSurfaceVariant;
        QString icon = stepSymbol(m_step);
        if (m_state == WizardMarkerState::done) {
            fill = s.primary;
            border = s.primary;
            iconColor = s.onPrimary;
            icon = QStringLiteral("check");
        } else if (m_state == WizardMarkerState::active) {
            fill = s.primaryContainer;
            border = s.primary;
            borderWidth = 2;
            iconColor = s.primary;
        }
        // The pen is centred on the ellipse, so half of its width falls outside. Insetting by the
        // full border width keeps the stroke inside the widget: a 2 px border gives a circle from
        // 2 to 30 whose stroke reaches from 1 to 31 of 32.
        const QRectF circle = QRectF(rect()).adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
        p.setPen(QPen(border, borderWidth));
        p.setBrush(fill);
        p.drawEllipse(circle);
        // The pixmap is requested for the screen's pixel ratio to stay sharp on dense displays,
        // while the position is in logical pixels: (32 - 16) / 2 puts it at 8, 8.
        const QPixmap glyph = SvgIcon::pixmap(icon, iconColor, 16, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), glyph);
    }

private:
    int m_step;
    WizardMarkerState m_state = WizardMarkerState::upcoming;
};

// A ring at the saving progress, or spinning while there is none.
class WizardSavingRing final : public QWidget {
public:
    explicit WizardSavingRing(QWidget *parent) : QWidget(parent), m_spinner(new ArcSpinner(16, 2, 90, 900, this))
    {
        setFixedSize(16, 16);
        m_spinner->setColor(Qt::white);
    }
    // An empty value means that no progress is known: the spinner child shows and paintEvent draws
    // nothing. With a value the spinner hides and the ring is painted, so the two never overlap.
    void setProgress(std::optional<double> progress)
    {
        m_progress = progress;
        m_spinner->setVisible(!progress);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_progress)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(QColor(255, 255, 255, 70), 2));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap));
        // drawArc counts in sixteenths of a degree, starts at three o'clock and runs
        // anticlockwise. Starting at 90 * 16 puts the beginning at the top, and the minus sign
        // makes it run clockwise: progress 0.25 gives -1440, a quarter turn. The clamp keeps a
        // value outside 0 to 1 from drawing more than a full ring or running backwards.
        p.drawArc(ring, 90 * 16, -int(std::clamp(*m_progress, 0.0, 1.0) * 360 * 16));
    }

private:
    ArcSpinner *m_spinner;
    std::optional<double> m_progress;
};

} // namespace

// The compact layout's band of seven markers over a line of progress; every marker takes taps.
class EditStepProgressBar final : public QFrame {
public:
    // Builds all markers once; setCurrent() later only restyles them. The bar does not move by
    // itself on a tap, it only passes the index to onTap, which may be empty.
    EditStepProgressBar(std::function<void(int)> onTap, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("editStepProgressBar"));
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &s = theme.scheme();
        // The selector names this one frame because QLabel is a QFrame too; a plain QFrame rule
        // would put the border under every step label as well.
        setStyleSheet(QStringLiteral("QFrame#editStepProgressBar { border-bottom: 1px solid %1; }").arg(wizardRgba(s.outlineVariant)));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 0);
        column->setSpacing(6);
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (int i = 0; i < stepCount; ++i) {
            auto *button = new QPushButton(this);
            button->setObjectName(QStringLiteral("editStepMarker%1").arg(i));
            button->setFlat(true);
            // A QPushButton takes its size hint from its own text and icon, not from a layout
            // placed inside it, so the height for the circle and its label must be given here.
            button->setMinimumHeight(54);
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
            auto *inner = new QVBoxLayout(button);
            inner->setContentsMargins(0, 2, 0, 2);
            inner->setSpacing(2);
            auto *marker = new WizardMarker(i, button);
            auto *label = plainLabel(t(stepLabelKey(i)), button);
            label->setAlignment(Qt::AlignCenter);
            label->setFont(theme.font(TextRole::labelSmall));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(marker, 0, Qt::AlignHCenter);
            inner->addWidget(label);
            connect(button, &QPushButton::clicked, this, [onTap, i] {
                if (onTap)
                    onTap(i);
            });
            row->addWidget(button, 1);
            m_markers.append(marker);
            m_labels.append(label);
        }
        column->addLayout(row);
        m_line = new QProgressBar(this);
        m_line->setObjectName(QStringLiteral("editStepProgressLine"));
        // A range of 1000 rather than the number of steps gives the animation enough whole values
        // between two steps to move smoothly.
        m_line->setRange(0, 1000);
        m_line->setValue(0);
        m_line->setTextVisible(false);
        m_line->setFixedHeight(4);
        m_line->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; } QProgressBar::chunk { background: %2; }")
                                  .arg(wizardRgba(s.surfaceContainerHighest), wizardRgba(s.primary)));
        column->addWidget(m_line);
        m_animation = new QPropertyAnimation(m_line, "value", this);
        m_animation->setDuration(400);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    }

    // Marks the steps and moves the line. render() calls this for every new state, so the check
    // for an unchanged step keeps the 400 ms animation from restarting each time; m_current starts
    // at -1 so that the first step is not skipped.
    void setCurrent(int current)
    {
        if (current == m_current)
            return;
        m_current = current;
        const AppTheme &theme = AppTheme::current();
        for (int i = 0; i < m_markers.size(); ++i) {
            const WizardMarkerState state = wizardMarkerState(i, current);
            m_markers[i]->setState(state);
            m_labels[i]->setStyleSheet(state == WizardMarkerState::active
                                           ? QStringLiteral("color: %1; font-weight: 700;").arg(wizardRgba(theme.primaryText()))
                                           : QStringLiteral("color: %1;").arg(wizardRgba(theme.scheme().onSurfaceVariant)));
        }
        // The current step counts as covered, so the line is never empty. With seven steps, step 0
        // gives 1000 / 7 = 142 in whole numbers and step 6 gives exactly 1000.
        m_target = (current + 1) * 1000 / stepCount;
        m_animation->stop();
        // Starting from the value now on screen lets a step change in mid-animation carry on from
        // there instead of jumping.
        m_animation->setStartValue(m_line->value());
        m_animation->setEndValue(m_target);
        m_animation->start();
    }
    // The value the line is heading for; the progress bar's own value lags behind it while the
    // animation runs.
    int target() const { return m_target; }

private:
    QList<WizardMarker *> m_markers;
    QList<QLabel *> m_labels;
    QProgressBar *m_line;
    QPropertyAnimation *m_animation;
    int m_current = -1;
    int m_target = 0;
};

// The wide layout's card of seven rows, one per step, each with its number of seven.
class EditDesktopStepRail final : public QFrame {
public:
    // Lays out the rows without label texts or row styles. Both are filled in by the first
    // setCurrent() call, because they depend on which row is active.
    EditDesktopStepRail(std::function<void(int)> onTap, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("editStepRail"));
        setFixedWidth(railWidth);
        const AppTheme &theme = AppTheme::current();
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(12, 12, 12, 12);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("editStepRailCard"));
        card->setStyleSheet(QStringLiteral("QFrame#editStepRailCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(wizardRgba(theme.scheme().surfaceContainerLowest), wizardRgba(theme.scheme().outlineVariant)));
        auto *list = new QVBoxLayout(card);
        list->setContentsMargins(0, 4, 0, 4);
        list->setSpacing(0);
        for (int i = 0; i < stepCount; ++i) {
            // A divider goes before each row except the first, so seven rows have six lines
            // between them and none at the card's edges.
            if (i > 0) {
                auto *line = new QFrame(card);
                line->setFrameShape(QFrame::HLine);
                line->setStyleSheet(QStringLiteral("color: %1;").arg(wizardRgba(theme.scheme().outlineVariant)));
                list->addWidget(line);
            }
            auto *row = new QPushButton(card);
            row->setObjectName(QStringLiteral("editRailRow%1").arg(i));
            row->setFlat(true);
            row->setMinimumHeight(52);
            row->setCursor(Qt::PointingHandCursor);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(12, 6, 12, 6);
            h->setSpacing(10);
            auto *marker = new WizardMarker(i, row);
            auto *label = plainLabel(row);
            label->setObjectName(QStringLiteral("editRailLabel"));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setMinimumWidth(40);
            auto *count = plainLabel(QStringLiteral("%1/%2").arg(i + 1).arg(stepCount), row);
            count->setObjectName(QStringLiteral("editRailCount"));
            count->setAttribute(Qt::WA_TransparentForMouseEvents);
            count->setFont(theme.font(TextRole::labelSmall));
            h->addWidget(marker);
            h->addWidget(label, 1);
            h->addWidget(count);
            connect(row, &QPushButton::clicked, this, [onTap, i] {
                if (onTap)
                    onTap(i);
            });
            list->addWidget(row);
            m_rows.append(row);
            m_markers.append(marker);
            m_labels.append(label);
        }
        outer->addWidget(card);
        outer->addStretch(1);
    }

    // Restyles every row, not just the two that changed, and returns early when the step is the
    // same.
    void setCurrent(int current)
    {
        if (current == m_current)
            return;
        m_current = current;
        const AppTheme &theme = AppTheme::current();
        for (int i = 0; i < m_rows.size(); ++i) {
            const WizardMarkerState state = wizardMarkerState(i, current);
            const bool active = state == WizardMarkerState::active;
            m_markers[i]->setState(state);
            QFont font = theme.font(TextRole::bodyMedium);
            font.setWeight(active ? QFont::Bold : QFont::DemiBold);
            // The font must be set before the text is shortened, because fontMetrics() measures
            // with the label's current font and bold text is wider. The text is taken from the
            // translation each time, so a label that was cut while bold can show more again once
            // it is not.
            m_labels[i]->setFont(font);
            const QString text = t(stepLabelKey(i));
            m_labels[i]->setText(m_labels[i]->fontMetrics().elidedText(text, Qt::ElideRight, 150));
            m_labels[i]->setStyleSheet(active ? QStringLiteral("color: %1;").arg(wizardRgba(theme.primaryText())) : QString());
            m_rows[i]->setProperty("active", active);
            m_rows[i]->setStyleSheet(active ? QStringLiteral("QPushButton { background: %1; border: none; border-radius: 0; }")
                                                  .arg(wizardRgba(theme.scheme().primaryContainer))
                                            : QStringLiteral("QPushButton { background: transparent; border: none; }"));
        }
    }

private:
    QList<QPushButton *> m_rows;
    QList<WizardMarker *> m_markers;
    QList<QLabel *> m_labels;
    int m_current = -1;
};

} // namespace edit_wizard

namespace {

// Holds the one factory that setFactory() writes and create() reads. As a local static it is built
// on first use, so a registration made during static initialisation does not depend on the order
// of source files.
ProductEditorRegistry::Factory &wizardEditorFactory()
{
    static ProductEditorRegistry::Factory factory;
    return factory;
}

} // namespace

// Replaces any earlier factory; passing an empty one brings back the built-in wizard.
void ProductEditorRegistry::setFactory(Factory factory)
{
    wizardEditorFactory() = std::move(factory);
}

// Asks the registered factory first and falls back to the built-in wizard when there is none or
// when it returns null, so a factory can decline a given state and the caller still gets an
// editor.
ProductEditorView *ProductEditorRegistry::create(const ProductDetailState &state, ProductEditorCallbacks callbacks,
                                                 QWidget *parent)
{
    // The callbacks are passed on here without std::move because the fallback below still needs
    // them if the factory returns null.
    if (const Factory &factory = wizardEditorFactory())
        if (ProductEditorView *view = factory(state, callbacks, parent))
            return view;
    return new EditProductWizard(state, std::move(callbacks), editWizardDeps(), parent);
}

EditWizardDeps editWizardDeps()
{
    EditWizardDeps deps;
    // The lambda is a coroutine and captures nothing, so its suspended frame does not depend on
    // the lambda object still being alive; what it needs comes in through its parameter.
    deps.basic.scanBarcode = [](QWidget *context) -> QCoro::Task<std::optional<QString>> {
        // Without a navigator around the context there is nowhere to push the scanner, and the
        // scan ends with no value.
        QPointer<Navigator> nav(Navigator::holding(context));
        if (!nav)
            co_return std::nullopt;
        const QVariant result =
            co_await nav->pushPage(new BarcodeScannerPage(), RouteSettings{QStringLiteral("/barcode-scanner"), {}});
        // Only a string counts as a scan. Any other result, an invalid QVariant included, becomes
        // nullopt, so the caller can tell no scan from scanned text.
        if (result.metaType().id() != QMetaType::QString)
            co_return std::nullopt;
        co_return result.toString();
    };
    deps.basic.pickBrand = [](QWidget *context, std::optional<Brand> current) -> QCoro::Task<std::optional<Brand>> {
        co_return co_await BrandSelectionSheet::show(context, std::move(current));
    };
    deps.media = edit_wizard::editMediaDeps();
    // Checked before fetching, so a missing registration leaves the pointer null. The steps that
    // receive a repository must therefore expect null.
    if (sl().isRegistered<ProductRepository>())
        deps.repository = sl().get<ProductRepository>();
    if (sl().isRegistered<CurrencyRepository>())
        deps.currency = sl().get<CurrencyRepository>();
    return deps;
}

// Builds the fixed frame once: header, step bar or rail, step stack and bottom buttons. Texts,
// icons and visibility that depend on the state are left to render(), and everything that depends
// on the width to applyWidth().
EditProductWizard::EditProductWizard(const ProductDetailState &state, ProductEditorCallbacks callbacks, EditWizardDeps deps,
                                     QWidget *parent)
    : ProductEditorView(parent), m_state(state), m_callbacks(std::move(callbacks)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("editProductWizard"));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("editAppBar"));
    bar->setFixedHeight(60);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 12, 4);
    m_leading = new QToolButton(bar);
    m_leading->setObjectName(QStringLiteral("editLeading"));
    m_leading->setAutoRaise(true);
    m_leading->setIconSize(QSize(22, 22));
    bindEscapeToBack(m_leading);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = plainLabel(bar);
    m_title->setObjectName(QStringLiteral("editTitle"));
    m_title->setFont(theme.text(TextRole::titleMedium).withWeight(700).font());
    m_counter = plainLabel(bar);
    m_counter->setObjectName(QStringLiteral("editStepCounter"));
    m_counter->setFont(theme.font(TextRole::bodySmall));
    m_counter->setStyleSheet(QStringLiteral("color: %1;").arg(edit_wizard::wizardRgba(s.onSurfaceVariant)));
    titles->addWidget(m_title);
    titles->addWidget(m_counter);
    m_save = new QPushButton(SvgIcon::icon(QStringLiteral("save"), s.onSecondaryContainer, 18), t("common.save"), bar);
    m_save->setObjectName(QStringLiteral("editSave"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; padding: 6px 16px; }"
                                         " QPushButton:disabled { color: %3; }")
                              .arg(edit_wizard::wizardRgba(s.secondaryContainer), edit_wizard::wizardRgba(s.onSecondaryContainer), edit_wizard::wizardRgba(s.outline)));
    // The saving pill shares the header row with the save button. render() shows the button only
    // while not saving and the pill only while saving, so at most one of them takes up room.
    m_saving = new QFrame(bar);
    m_saving->setObjectName(QStringLiteral("editSavingIndicator"));
    m_saving->setStyleSheet(QStringLiteral("QFrame#editSavingIndicator { background: %1; border-radius: 14px; }").arg(edit_wizard::wizardRgba(s.primary)));
    auto *savingRow = new QHBoxLayout(m_saving);
    savingRow->setContentsMargins(10, 4, 12, 4);
    savingRow->setSpacing(8);
    auto *ring = new edit_wizard::WizardSavingRing(m_saving);
    ring->setObjectName(QStringLiteral("editSavingRing"));
    m_savingText = plainLabel(m_saving);
    m_savingText->setObjectName(QStringLiteral("editSavingText"));
    m_savingText->setStyleSheet(QStringLiteral("color: white;"));
    savingRow->addWidget(ring);
    savingRow->addWidget(m_savingText);
    barRow->addWidget(m_leading);
    barRow->addLayout(titles, 1);
    barRow->addWidget(m_save);
    barRow->addWidget(m_saving);
    barRow->addSpacing(4);
    root->addWidget(bar);
    connect(m_leading, &QToolButton::clicked, this, [this] { back(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onSave)
            m_callbacks.onSave();
    });

    // One handler serves both step bars, so a tap means the same in either layout. It captures
    // this, which holds because both bars are children of the wizard and go with it.
    const auto tap = [this](int i) {
        if (m_callbacks.onStepChosen)
            m_callbacks.onStepChosen(i);
    };
    m_progress = new edit_wizard::EditStepProgressBar(tap, this);
    root->addWidget(m_progress);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_rail = new edit_wizard::EditDesktopStepRail(tap, this);
    m_railDivider = new QFrame(this);
    m_railDivider->setFixedWidth(1);
    m_railDivider->setStyleSheet(QStringLiteral("background: %1;").arg(edit_wizard::wizardRgba(s.outlineVariant)));
    // Holds the step view on screen and, at times, a busy inventory step hidden behind it; other
    // views are removed when the step changes.
    m_steps = new QStackedWidget(this);
    m_steps->setObjectName(QStringLiteral("editSteps"));
    body->addWidget(m_rail);
    body->addWidget(m_railDivider);
    body->addWidget(m_steps, 1);
    root->addLayout(body, 1);

    auto *nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("editNavBar"));
    nav->setStyleSheet(QStringLiteral("QFrame#editNavBar { background: %1; border-top: 1px solid %2; }")
                           .arg(edit_wizard::wizardRgba(s.surfaceContainerLowest), edit_wizard::wizardRgba(s.outlineVariant)));
    auto *navOuter = new QHBoxLayout(nav);
    navOuter->setContentsMargins(16, 10, 16, 12);
    m_navInner = new QWidget(nav);
    auto *navRow = new QHBoxLayout(m_navInner);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(12);
    m_back = new QPushButton(m_navInner);
    m_back->setObjectName(QStringLiteral("editNavBack"));
    m_back->setProperty("variant", QStringLiteral("outlined"));
    m_next = new QPushButton(m_navInner);
    m_next->setObjectName(QStringLiteral("editNavNext"));
    m_next->setProperty("variant", QStringLiteral("filled"));
    // The spinner lives in a layout inside the button, at its left edge; the stretch after it
    // keeps it there while the button draws its own text.
    auto *nextRow = new QHBoxLayout(m_next);
    nextRow->setContentsMargins(12, 0, 0, 0);
    m_nextSpinner = new ArcSpinner(16, 2, 90, 900, m_next);
    static_cast<ArcSpinner *>(m_nextSpinner)->setColor(Qt::white);
    m_nextSpinner->setObjectName(QStringLiteral("editNavNextSpinner"));
    m_nextSpinner->hide();
    nextRow->addWidget(m_nextSpinner);
    nextRow->addStretch(1);
    navRow->addWidget(m_back);
    navRow->addWidget(m_next, 1);
    // The buttons take the width up to its limit; the spacers share what is left.
    navOuter->addStretch(0);
    navOuter->addWidget(m_navInner, 1);
    navOuter->addStretch(0);
    root->addWidget(nav);
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });

    // Both calls use the widgets created above without checking them, so they have to stay at the
    // end of the constructor.
    applyWidth();
    render();
}

// m_media is null unless the media step was opened at least once, since buildStep() creates it on
// the first visit.
EditProductWizard::~EditProductWizard()
{
    // Uploads still running end on the service; the edit they belonged to is over.
    if (m_media)
        m_media->detach();
}

// Takes over the whole state and redraws. A state with the same step only refreshes texts, buttons
// and the inputs of the shown view; the view itself is kept and does not fade in again.
void EditProductWizard::setState(const ProductDetailState &state)
{
    m_state = state;
    render();
}

// Serves the header button and the lower back button alike. On step 0 there is nothing to go back
// to, so it reports a discard; from step 3 it asks for step 2.
void EditProductWizard::back()
{
    const int step = m_state.currentEditStep;
    if (step <= 0) {
        if (m_callbacks.onDiscard)
            m_callbacks.onDiscard();
        return;
    }
    if (m_callbacks.onStepChosen)
        m_callbacks.onStepChosen(step - 1);
}

void EditProductWizard::next()
{
    // Enter calls this directly and bypasses the button, so the disabled state must be checked
    // here too, or a key press could save while a save or an upload is running.
    if (!m_next->isEnabled())
        return;
    const int step = m_state.currentEditStep;
    // The name's step holds its rule: a blank name shows its message and goes no further.
    if (step == 0 && productEditNameBlank(m_state.editData)) {
        // The missing name goes out as a flag through the same callback as a field edit, and no
        // step is reported, so the wizard stays on step 0.
        if (m_callbacks.onFieldWritten)
            m_callbacks.onFieldWritten(QStringLiteral("name_missing"), true);
        return;
    }
    // The last step has no successor, so moving on means saving: with seven steps, step 5 asks for
    // step 6 and step 6 saves.
    if (step >= edit_wizard::stepCount - 1) {
        if (m_callbacks.onSave)
            m_callbacks.onSave();
        return;
    }
    if (m_callbacks.onStepChosen)
        m_callbacks.onStepChosen(step + 1);
}

void EditProductWizard::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on (and saves on the last step) unless a text area takes it as a new line.
    QWidget *focused = QApplication::focusWidget();
    // Both the main Return key and the keypad's Enter count. A widget that wants the key for
    // itself sets the property takesEnter to true; where it is not set, the invalid QVariant reads
    // as false and Enter moves on.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit *>(focused)
        && !(focused && focused->property("takesEnter").toBool())) {
        next();
        event->accept();
        return;
    }
    ProductEditorView::keyPressEvent(event);
}

void EditProductWizard::resizeEvent(QResizeEvent *event)
{
    ProductEditorView::resizeEvent(event);
    applyWidth();
}

// The constructor may run before the wizard sits in its final window, when window() can still be
// the wizard itself. Measuring again on show picks the layout from the real window.
void EditProductWizard::showEvent(QShowEvent *event)
{
    ProductEditorView::showEvent(event);
    applyWidth();
}

void EditProductWizard::applyWidth()
{
    // The window is measured, not the wizard, so showing or hiding the rail cannot change the
    // result it depends on.
    const bool wide = window()->width() >= edit_wizard::wideWidth;
    m_wide = wide;
    m_rail->setVisible(wide);
    m_railDivider->setVisible(wide);
    m_progress->setVisible(!wide);
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the compact layout lifts the cap that the
    // wide layout sets on the buttons.
    m_navInner->setMaximumWidth(wide ? edit_wizard::contentMaxWidth : QWIDGETSIZE_MAX);
}

// Brings every visible part in line with m_state and can be called at any time after construction.
// It also runs when the inventory step's busy flag changes, with the state itself unchanged.
void EditProductWizard::render()
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    const int step = m_state.currentEditStep;
    const bool saving = m_state.status == ProductDetailStatus::saving;
    const bool last = step == edit_wizard::stepCount - 1;
    // Work that a save has to wait for: uploads recorded in the edit data, or variant work in the
    // inventory step, even if that step is hidden.
    const bool busy = edit_wizard::editUploadsBusy(m_state.editData) || inventoryBusy();
    // m_iconStep starts at -1, so the first render sets the icons; after that they are drawn anew
    // only when the step changes and not for every state.
    const bool stepChanged = step != m_iconStep;
    m_iconStep = step;
    // Keeps the title's label lookup within the known steps: a step of 9 would use the label of
    // step 6.
    const int labelStep = std::clamp(step, 0, edit_wizard::stepCount - 1);

    if (stepChanged) {
        m_leading->setIcon(SvgIcon::icon(step == 0 ? QStringLiteral("close") : QStringLiteral("arrow_back"), s.onSurface, 22));
        m_leading->setToolTip(step == 0 ? t("product.edit.discard") : t("common.back"));
        m_back->setIcon(SvgIcon::icon(step == 0 ? QStringLiteral("close") : QStringLiteral("arrow_back"), theme.primaryText(), 18));
    }
    m_title->setText(t("product.edit.header", {{"step", t(edit_wizard::stepLabelKey(labelStep))}}));
    m_counter->setText(t("product.edit.step_counter",
                         {{"current", QString::number(step + 1)}, {"total", QString::number(m_state.totalEditSteps)}}));
    m_save->setVisible(m_state.hasUnsavedChanges && !saving);
    m_save->setEnabled(!busy);
    m_saving->setVisible(saving);
    if (saving) {
        // The ring is found by the object name given in the constructor, so the two strings must
        // stay equal, and the cast relies on that name belonging to a WizardSavingRing.
        static_cast<edit_wizard::WizardSavingRing *>(m_saving->findChild<QWidget *>(QStringLiteral("editSavingRing")))
            ->setProgress(m_state.uploadProgress);
        m_savingText->setText(edit_wizard::editSavingText(m_state.uploadProgress));
    }
    // Both bars are updated although only one is visible, so a resize that swaps them needs no
    // further refresh.
    m_progress->setCurrent(step);
    m_rail->setCurrent(step);

    m_back->setText(step == 0 ? t("product.edit.discard") : t("common.back"));
    // Running uploads block this button only on the last step, where it saves; on earlier steps
    // the user can move on while they continue.
    m_next->setEnabled(!saving && !(last && busy));
    m_nextSpinner->setVisible(saving);
    if (saving) {
        m_next->setText(edit_wizard::editBusyNextText(m_state.uploadProgress));
        // Clears the icon while the spinner shows. The null icon also serves as a mark: when
        // saving ends on the same step, stepChanged is false, and the isNull() test below is what
        // brings the arrow back.
        m_next->setIcon({});
    } else if (last) {
        m_next->setText(t("product.edit.save_all"));
        m_next->setIcon(SvgIcon::icon(QStringLiteral("save"), s.onPrimary, 18));
    } else {
        m_next->setText(t("product.edit.next_step", {{"step", t(edit_wizard::stepLabelKey(step + 1))}}));
        if (stepChanged || m_next->icon().isNull())
            m_next->setIcon(SvgIcon::icon(QStringLiteral("home_chevron_right"), s.onPrimary, 18));
    }
    // The order matters: showStep() must first put the right view into m_stepView, because
    // feedStep() passes the data to whatever view is there.
    showStep(step);
    feedStep();
}

// Returns the view for a step, normally a new one with the stack as parent but not yet added to
// it; showStep() adds it. Whatever is not 0 to 5 gets the review step.
QWidget *EditProductWizard::buildStep(int step)
{
    QWidget *view = nullptr;
    if (step == 0) {
        view = new edit_wizard::EditBasicInfoStep(m_state.product, m_state.editData, m_callbacks.onFieldWritten, m_deps.basic, m_steps);
    } else if (step == 2) {
        view = new edit_wizard::EditPricingStep(m_state.editData, m_callbacks.onFieldWritten, m_deps.currency, m_steps);
    } else if (step == 3) {
        // An inventory step left while busy is still alive, so coming back returns that same
        // widget with its running work. It already has its name and its connection, and making a
        // second connection would call inventoryBusyChanged() twice.
        if (m_inventory)
            return m_inventory;
        m_inventory = new edit_wizard::EditInventoryStep(m_state.editData, m_callbacks.onFieldWritten, m_state.product,
                                                         m_deps.repository, m_deps.currency, m_steps);
        connect(m_inventory, &edit_wizard::EditInventoryStep::busyChanged, this, [this] { inventoryBusyChanged(); });
        view = m_inventory;
    } else if (step == 4) {
        view = new edit_wizard::EditShippingStep(m_state.editData, m_callbacks.onFieldWritten, m_steps);
    } else if (step == 5) {
        view = new edit_wizard::EditAdditionalStep(m_state.editData, m_callbacks.onFieldWritten, m_steps);
    } else if (step == 1) {
        // Created on the first visit and reused later, so leaving the media step and returning
        // finds the same uploads. It starts from the edit data as it was on that first visit.
        if (!m_media)
            m_media = std::make_shared<edit_wizard::EditMediaUploads>(m_state.product, m_state.editData, m_deps.repository,
                                                                      m_callbacks.onFieldWritten);
        view = new edit_wizard::EditMediaStep(m_state.editData, m_media, m_deps.media, m_steps);
    } else {
        view = new edit_wizard::EditReviewStep(m_state.editData, m_steps);
    }
    view->setObjectName(QStringLiteral("step_%1").arg(step));
    return view;
}

// Swaps the view when the step differs from the shown one, then fades and slides the new one in.
// The same step with a live view returns at once, which keeps focus and typed text through state
// updates.
void EditProductWizard::showStep(int step)
{
    if (step == m_shownStep && m_stepView)
        return;
    // m_shownStep is -1 until the first view is shown, so the wizard opens without an animation.
    const bool animate = m_shownStep >= 0;
    m_shownStep = step;
    QPointer<QWidget> old = m_stepView;
    m_stepView = buildStep(step);
    // A returning inventory step is still in the stack and must not be added a second time.
    if (m_steps->indexOf(m_stepView) < 0)
        m_steps->addWidget(m_stepView);
    // The new view becomes current before the old one is removed; otherwise the stack would pick
    // another page by itself when its current one goes.
    m_steps->setCurrentWidget(m_stepView);
    // A busy inventory step stays, hidden, until its work is done (inventoryBusyChanged).
    QWidget *inventory = m_inventory.data();
    if (old && !(old.data() == inventory && inventoryBusy())) {
        // Forgetting the inventory step here makes the next visit build a new one; buildStep()
        // would otherwise hand back a widget that is already being retired.
        if (old.data() == inventory)
            m_inventory = nullptr;
        m_steps->removeWidget(old);
        retireWidget(old);
    }
    if (!animate)
        return;
    QWidget *view = m_stepView;
    auto *effect = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(effect);
    // The animations are children of the view, so they end with it if the step changes again
    // before the 250 ms are over.
    auto *fade = new QPropertyAnimation(effect, "opacity", view);
    fade->setDuration(250);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // The effect goes once the view is in: it would slow every later paint.
    connect(fade, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The new view slides in from 8 % of its width to the right.
    auto *slide = new QPropertyAnimation(view, "pos", view);
    slide->setDuration(250);
    // A view 600 px wide starts 600 * 8 / 100 = 48 px to the right and ends at the position it had
    // when the slide was set up.
    slide->setStartValue(view->pos() + QPoint(view->width() * 8 / 100, 0));
    slide->setEndValue(view->pos());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// False when no inventory step exists. It also covers a hidden one, which is how its work keeps
// the save button disabled on other steps.
bool EditProductWizard::inventoryBusy() const
{
    return m_inventory && m_inventory->busy();
}

// Removes the inventory step once its work is done, but only if the user has moved to another
// step; a visible one stays. It runs inside a signal of the very widget it removes, so that widget
// must not be destroyed before the signal returns. render() follows in either case, because the
// busy flag decides whether saving is enabled.
void EditProductWizard::inventoryBusyChanged()
{
    QWidget *done = m_inventory.data();
    if (done && !m_inventory->busy() && done != m_stepView.data()) {
        m_inventory = nullptr;
        m_steps->removeWidget(done);
        retireWidget(done);
    }
    render();
}

// Finds the shown view's concrete type and passes it the current edit data; with no view every
// cast fails and nothing happens. A hidden inventory step gets no updates until it is shown again.
// A new kind of step needs a branch here as well as in buildStep(), or it would keep the data it
// was built with.
void EditProductWizard::feedStep()
{
    if (auto *basic = qobject_cast<edit_wizard::EditBasicInfoStep *>(m_stepView.data()))
        basic->setInputs(m_state.product, m_state.editData);
    else if (auto *review = qobject_cast<edit_wizard::EditReviewStep *>(m_stepView.data()))
        review->setEditData(m_state.editData);
    else if (auto *pricing = qobject_cast<edit_wizard::EditPricingStep *>(m_stepView.data()))
        pricing->setEditData(m_state.editData);
    else if (auto *inventory = qobject_cast<edit_wizard::EditInventoryStep *>(m_stepView.data()))
        inventory->setEditData(m_state.editData);
    else if (auto *shipping = qobject_cast<edit_wizard::EditShippingStep *>(m_stepView.data()))
        shipping->setEditData(m_state.editData);
    else if (auto *additional = qobject_cast<edit_wizard::EditAdditionalStep *>(m_stepView.data()))
        additional->setEditData(m_state.editData);
    else if (auto *media = qobject_cast<edit_wizard::EditMediaStep *>(m_stepView.data()))
        media->setEditData(m_state.editData);
}

} // namespace zv

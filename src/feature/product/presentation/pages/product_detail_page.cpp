#include "feature/product/presentation/pages/product_detail_page.h"

#include "core/enums/enum_names.h"
#include "core/theme/app_theme.h"
#include "core/routing/back_navigation.h"
#include "core/routing/leave_guard.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_editor_registry.h"
#include "feature/product/presentation/widgets/discard_changes_dialog.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_video_tile.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/widget_rebuild.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

namespace zv {

namespace pd = product_detail;

namespace {

constexpr int kDetailMaxContentWidth = 1100;
constexpr int kDetailFadeMs = 320;
constexpr int kDetailDescriptionFadeMs = 250;

QString detailCss(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QLabel *detailLabel(const QString &text, const QString &name, QWidget *parent, const QString &style = {})
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

QLabel *detailPill(const QString &text, const QString &name, const QColor &fg, const QColor &bg, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 8px;}")
                             .arg(detailCss(fg), bg.name(QColor::HexArgb)));
    label->setProperty("chipColor", fg);
    return label;
}

QColor detailPale(const QColor &color, int alpha = 36)
{
    QColor pale = color;
    pale.setAlpha(alpha);
    return pale;
}

// The frame of every section: an icon and a title over the content.
struct DetailCard {
    QFrame *frame;
    QVBoxLayout *body;
};

DetailCard detailCard(const QString &name, const QString &icon, const QString &titleKey, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("productDetailSection_") + name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(QStringLiteral("#productDetailSection_%1{border:1px solid #E0E0E0;border-radius:12px;}").arg(name));
    auto *body = new QVBoxLayout(frame);
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(8);
    auto *title = plainLabel(icon + QStringLiteral("  ") + t(titleKey), frame);
    title->setObjectName(QStringLiteral("productDetailSectionTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    body->addWidget(title);
    return {frame, body};
}

void detailDivider(QVBoxLayout *body)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#EEEEEE;"));
    body->addWidget(line);
}

void detailInfoRow(QVBoxLayout *body, const QString &labelKey, const QString &value, const QString &name,
                   QWidget *trailing = nullptr)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailLabel(t(labelKey), QString(), nullptr, QStringLiteral("color:#757575;font-size:11px;")));
    texts->addWidget(detailLabel(value, name, nullptr));
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    body->addLayout(row);
}

QLabel *detailFlagChip(const QString &labelKey, bool on, const QString &name)
{
    const QColor color = on ? QColor(0xFF2E7D32) : QColor(0xFF9E9E9E);
    QLabel *chip = detailPill((on ? QStringLiteral("✓ ") : QStringLiteral("✕ ")) + t(labelKey), name, color,
                              detailPale(color), nullptr);
    chip->setProperty("on", on);
    return chip;
}

QLabel *detailStockBadge(qint64 quantity, const QString &name)
{
    const QString text = quantity <= 0 ? t("product.detail.inventory.out_of_stock")
                                       : t("product.detail.inventory.units", {{"qty", QString::number(quantity)}});
    QLabel *badge = detailPill(text, name, pd::stockBadgeColor(quantity), detailPale(pd::stockBadgeColor(quantity)),
                               nullptr);
    badge->setProperty("quantity", quantity);
    return badge;
}

QLabel *detailStatusBadge(ProductStatus status, const QString &name)
{
    const QColor color = pd::statusColor(status);
    return detailPill(QStringLiteral("● ") + t(pd::statusLabelKey(status)), name, Qt::white, detailPale(color, 170),
                      nullptr);
}

QLabel *detailEcommerceBadge(EcommerceStatus status, const QString &name)
{
    return detailPill(t(pd::ecommerceLabelKey(status)), name, pd::ecommerceShadeColor(status),
                      detailPale(pd::ecommerceBaseColor(status), 40), nullptr);
}

QWidget *detailSavingIndicator(std::optional<double> progress)
{
    const QString text = progress ? t("product.edit.saving.uploading", {{"pct", QString::number(pd::savingPercent(*progress))}})
                                  : t("product.edit.saving.saving");
    auto *label = detailLabel(QStringLiteral("◌ ") + text, QStringLiteral("productSavingIndicator"), nullptr,
                              QStringLiteral("color:white;background:rgba(0,0,0,110);border-radius:8px;padding:4px 8px;"));
    label->setWordWrap(false);
    return label;
}

QToolButton *detailRoundButton(const QString &glyph, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(glyph);
    button->setFixedSize(36, 36);
    button->setStyleSheet(QStringLiteral("QToolButton{color:white;background:rgba(0,0,0,110);border-radius:8px;font-size:18px;}"));
    return button;
}

// The header's picture pager: a drag or an arrow key turns the page.
class DetailImagePager final : public QStackedWidget {
public:
    std::function<void(int)> onTurned;

    explicit DetailImagePager(QWidget *parent) : QStackedWidget(parent)
    {
        setObjectName(QStringLiteral("productHeaderPageView"));
        setFocusPolicy(Qt::StrongFocus);
    }
    void turnTo(int index)
    {
        if (index < 0 || index >= count() || index == currentIndex())
            return;
        setCurrentIndex(index);
        if (onTurned)
            onTurned(index);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressX = event->position().x();
        setFocus();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const qreal dx = event->position().x() - m_pressX;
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
        setFixedHeight(8);
    }
    static QColor colorFor(bool current) { return current ? QColor(Qt::white) : QColor(255, 255, 255, 110); }
    static int widthFor(bool current) { return current ? 18 : 8; }

    void setCurrent(bool current, bool animate)
    {
        setProperty("current", current);
        delete m_animation;
        if (!animate) {
            paintAs(widthFor(current), colorFor(current));
            return;
        }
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
            const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
            paintAs(mix(fromWidth, toWidth), QColor(mix(fromColor.red(), toColor.red()), mix(fromColor.green(), toColor.green()),
                                                    mix(fromColor.blue(), toColor.blue()), mix(fromColor.alpha(), toColor.alpha())));
        });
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
        setFixedWidth(width);
        update();
    }

    QColor m_color = colorFor(false);
    QPointer<QVariantAnimation> m_animation;
};

// Lays its items out in rows that wrap, like chips.
class DetailFlowLayout final : public QLayout {
public:
    explicit DetailFlowLayout(QWidget *parent, int gap) : QLayout(parent), m_gap(gap) { setContentsMargins(0, 0, 0, 0); }
    ~DetailFlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    int arrange(const QRect &rect, bool apply) const
    {
        int x = rect.x();
        int y = rect.y();
        int line = 0;
        for (QLayoutItem *item : m_items) {
            const QSize hint = item->sizeHint();
            if (x > rect.x() && x + hint.width() > rect.x() + rect.width()) {
                x = rect.x();
                y += line + m_gap;
                line = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + m_gap;
            line = std::max(line, hint.height());
        }
        return y + line - rect.y();
    }

    QList<QLayoutItem *> m_items;
    int m_gap;
};

// One light band that every block of the loading view draws in step; it moves with the
// clock it is given, read every frame while the view is shown.
class DetailShimmer final : public QObject {
public:
    DetailShimmer(std::function<qint64()> clock, QObject *parent)
        : QObject(parent), m_clock(std::move(clock)), m_start(m_clock()), m_ticker(new QTimer(this))
    {
        m_ticker->setInterval(16);
        connect(m_ticker, &QTimer::timeout, this, [this] { tick(); });
        m_ticker->start();
    }
    double sweep() const { return m_sweep; }
    void add(QWidget *block)
    {
        block->setProperty("sweep", m_sweep);
        m_blocks.append(block);
    }

private:
    void tick()
    {
        const double next = pd::shimmerSweep(m_clock() - m_start);
        if (next == m_sweep)
            return;
        m_sweep = next;
        for (const QPointer<QWidget> &block : std::as_const(m_blocks))
            if (block) {
                block->setProperty("sweep", m_sweep);
                block->update();
            }
    }

    std::function<qint64()> m_clock;
    qint64 m_start;
    QTimer *m_ticker;
    double m_sweep = -1.0;
    QList<QPointer<QWidget>> m_blocks;
};

class DetailShimmerBlock final : public QWidget {
public:
    DetailShimmerBlock(DetailShimmer *shimmer, int height, int radius, QWidget *parent)
        : QWidget(parent), m_shimmer(shimmer), m_radius(radius)
    {
        setObjectName(QStringLiteral("productDetailShimmer"));
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        shimmer->add(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor base = AppTheme::current().scheme().surfaceContainerHighest;
        QColor faint = base;
        faint.setAlphaF(base.alphaF() * 0.45);
        const std::array<double, 3> stops = pd::shimmerStops(m_shimmer ? m_shimmer->sweep() : -1.0);
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(stops[0], base);
        band.setColorAt(stops[1], faint);
        band.setColorAt(stops[2], base);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    QPointer<DetailShimmer> m_shimmer;
    int m_radius;
};

// Qt scroll areas do not over-scroll. As the list refresher does, the pull past the top is
// read from a QScroller drag's overshoot on the viewport (a touch drag here) and from the
// wheel or touchpad turned upward while the view is at its top, where a pause in the wheel
// or the end of the touchpad's scroll lets go and the pull settles back.
class DetailOverPull final : public QObject {
public:
    static constexpr qreal maxWheelPull = 160;
    static constexpr int wheelReleaseMs = 180;
    static constexpr int settleMs = 220;

    std::function<void(qreal pull, bool byWheel)> onPull;

    explicit DetailOverPull(QScrollArea *area) : QObject(area), m_area(area), m_release(new QTimer(this)),
                                                  m_settle(new QVariantAnimation(this))
    {
        QWidget *viewport = area->viewport();
        viewport->installEventFilter(this);
        // Touch only: the scroller's mouse gesture swallows a second click on the sections' buttons.
        QScroller::grabGesture(viewport, QScroller::TouchGesture);
        QScrollerProperties props = QScroller::scroller(viewport)->scrollerProperties();
        props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
        props.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.4);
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
        connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { report(v.toReal(), true); });
        // The scroller goes with the viewport; ungrabbing here would revive it while the area dies.
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Scroll) {
            auto *se = static_cast<QScrollEvent *>(event);
            const qreal overshoot = se->overshootDistance().y();
            report(se->scrollState() == QScrollEvent::ScrollFinished || overshoot >= 0 ? 0 : -overshoot, false);
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        auto *we = static_cast<QWheelEvent *>(event);
        if (we->phase() == Qt::ScrollEnd) {
            releaseWheel();
            return false;
        }
        const bool atTop = m_area && m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
        const qreal dy = !we->pixelDelta().isNull() ? we->pixelDelta().y() : we->angleDelta().y() / 120.0 * 24.0;
        if (!(atTop && dy > 0) && !(m_wheel > 0 && dy < 0))
            return false;
        m_settle->stop();
        m_wheel = std::clamp(m_wheel + (dy > 0 ? dy * 0.5 : dy), 0.0, maxWheelPull);
        report(m_wheel, true);
        if (m_wheel > 0)
            m_release->start();
        return true; // at the top the wheel stretches the header instead of scrolling
    }

private:
    void releaseWheel()
    {
        m_release->stop();
        if (m_wheel <= 0)
            return;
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
    qreal m_wheel = 0;
};

// Fades `outgoing` (a picture of what was shown, deleted at the end) out, easing in, while
// `incoming` fades in, easing out.
void detailCrossFade(QVariantAnimation *fade, QWidget *incoming, QWidget *outgoing)
{
    fade->stop();
    fade->disconnect();
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::Linear);
    auto *in = new QGraphicsOpacityEffect(incoming);
    in->setOpacity(0.0);
    incoming->setGraphicsEffect(in);
    QPointer<QGraphicsOpacityEffect> inGuard(in);
    QPointer<QGraphicsOpacityEffect> outGuard;
    if (outgoing) {
        auto *out = new QGraphicsOpacityEffect(outgoing);
        outgoing->setGraphicsEffect(out);
        outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
        outgoing->show();
        outgoing->raise();
        outGuard = out;
    }
    QObject::connect(fade, &QVariantAnimation::valueChanged, incoming, [inGuard, outGuard](const QVariant &v) {
        const qreal t = v.toReal();
        if (inGuard)
            inGuard->setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
        if (outGuard)
            outGuard->setOpacity(1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(t));
    });
    QPointer<QWidget> target(incoming);
    QPointer<QWidget> leaving(outgoing);
    QObject::connect(fade, &QVariantAnimation::finished, incoming, [target, leaving] {
        if (target)
            target->setGraphicsEffect(nullptr);
        if (leaving)
            leaving->deleteLater();
    });
    fade->start();
}

// A still picture of `widget` laid over it, for the fade out.
QLabel *detailSnapshot(QWidget *widget, QWidget *over, const QString &name)
{
    auto *shot = plainLabel(over);
    shot->setObjectName(name);
    shot->setPixmap(widget->grab());
    shot->setGeometry(QRect(widget->mapTo(over, QPoint(0, 0)), widget->size()));
    return shot;
}

QWidget *detailPicture(const QString &url, const QString &heroTag, QWidget *parent)
{
    auto *image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, parent);
    image->setObjectName(QStringLiteral("productHeaderImage"));
    if (!heroTag.isEmpty())
        image->setProperty("heroTag", heroTag);
    return image;
}

QString detailProductVideo(const Product &product)
{
    return product.videoUrl.value_or(QString()).trimmed();
}

} // namespace

ProductDetailPage::ProductDetailPage(QString productId, QString heroTag, ProductDetailPageDeps deps,
                                     Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_productId(std::move(productId)), m_heroTag(std::move(heroTag)), m_deps(std::move(deps)),
      m_navigator(navigator), m_bloc(std::make_unique<ProductDetailBloc>(m_deps.repository)),
      m_currency(std::make_unique<CurrencySettingsEntity>())
{
    if (!m_deps.clock)
        m_deps.clock = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
        };
    setObjectName(QStringLiteral("productDetailPage"));
    m_mode = new QStackedWidget(this);
    m_mode->setObjectName(QStringLiteral("productDetailMode"));
    m_viewHost = new QWidget(m_mode);
    m_viewHost->setObjectName(QStringLiteral("productDetailView"));
    auto *viewLayout = new QVBoxLayout(m_viewHost);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_mode->addWidget(m_viewHost);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_mode);

    m_fade = new QVariantAnimation(this);
    m_fade->setObjectName(QStringLiteral("productDetailCrossFade"));
    m_fade->setDuration(kDetailFadeMs);

    connect(m_bloc.get(), &StateHolder::stateChanged, this, &ProductDetailPage::onState);
    m_bloc->add(ProductDetailLoad{ProductDetailQuery{m_productId, std::nullopt}});
    if (m_deps.currency)
        (void)loadCurrency(m_deps.currency);
    renderView();
}

ProductDetailPage::~ProductDetailPage()
{
    if (m_navigator)
        m_navigator->setBackGuard(this, {});
    m_bloc->close();
}

Job<> ProductDetailPage::loadCurrency(std::shared_ptr<CurrencyRepository> repository)
{
    const CurrencySettingsEntity settings = co_await repository->getSettings();
    if (*m_currency == settings)
        co_return;
    *m_currency = settings;
    renderView();
}

void ProductDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page joins its navigator's stack only after it is built.
    if (!m_guardSet && m_navigator && m_navigator->contains(this)) {
        m_guardSet = true;
        m_navigator->setBackGuard(this, [this] { return guardLeave([this] { closeWith(QVariant()); }); });
        // A rail entry or any other move that takes the page off with others asks the same.
        setLeaveGuard(this, [this](std::function<void()> proceed) { return guardLeave(std::move(proceed)); });
    }
}

void ProductDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_renderedWide && *m_renderedWide != windowIsWide())
        renderView();
}

bool ProductDetailPage::windowIsWide() const
{
    return window()->width() >= twoColumnWidth;
}

void ProductDetailPage::onState()
{
    const ProductDetailState previous = m_shown;
    m_shown = m_bloc->state();
    const ProductDetailState &state = m_shown;
    if (previous.isEditing != state.isEditing)
        switchMode(state.isEditing);
    if (state.isEditing) {
        if (m_editor)
            m_editor->setState(state);
    } else if (previous.status != state.status || previous.product != state.product || previous.uploadProgress != state.uploadProgress
               || previous.isEditing) {
        renderView();
    }
    listen(previous, state);
}

void ProductDetailPage::listen(const ProductDetailState &previous, const ProductDetailState &state)
{
    // A refusal repeated (the same message twice) is shown again: its count changes.
    if (previous.isEditing == state.isEditing && previous.successMessage == state.successMessage
        && previous.errorMessage == state.errorMessage && previous.status == state.status
        && previous.failureCount == state.failureCount)
        return;
    bool closed = false;
    if (state.successMessage) {
        AppMessage::success(this, *state.successMessage);
        closeWith(true);
        closed = true;
    }
    if (state.errorMessage && state.status != ProductDetailStatus::loading)
        AppMessage::error(this, *state.errorMessage);
    if (state.status == ProductDetailStatus::deleted && !closed)
        closeWith(true);
}

void ProductDetailPage::closeWith(const QVariant &result)
{
    if (m_closed || !m_navigator || !m_navigator->contains(this))
        return;
    m_closed = true;
    m_navigator->removePage(this, result);
}

bool ProductDetailPage::guardLeave(std::function<void()> leave)
{
    if (!m_bloc->state().hasUnsavedChanges)
        return true;
    confirmDiscard(std::move(leave));
    return false;
}

void ProductDetailPage::discardFromEditor()
{
    const auto discard = [this] { m_bloc->add(ProductDetailDiscarded{}); };
    if (m_bloc->state().hasUnsavedChanges)
        confirmDiscard(discard);
    else
        discard();
}

void ProductDetailPage::switchMode(bool editing)
{
    // The page going is kept as a picture over the one coming in, so both fade at once.
    delete m_outgoing;
    if (QWidget *shown = m_mode->currentWidget())
        m_outgoing = detailSnapshot(shown, m_mode, QStringLiteral("productDetailOutgoing"));
    QWidget *incoming = m_viewHost;
    if (editing) {
        ProductEditorCallbacks callbacks;
        QPointer<ProductDetailPage> self(this);
        callbacks.onFieldWritten = [self](const QString &key, const QVariant &value) {
            if (self)
                self->m_bloc->add(ProductDetailFieldUpdated{key, value});
        };
        callbacks.onStepChosen = [self](int step) {
            if (self)
                self->m_bloc->add(ProductDetailStepChanged{step});
        };
        callbacks.onSave = [self] {
            if (self)
                self->m_bloc->add(ProductDetailSaved{});
        };
        callbacks.onDiscard = [self] {
            if (self)
                self->discardFromEditor();
        };
        m_editor = ProductEditorRegistry::create(m_bloc->state(), std::move(callbacks), m_mode);
        m_mode->addWidget(m_editor);
        incoming = m_editor;
    }
    m_mode->setCurrentWidget(incoming);
    if (!editing && m_editor) {
        m_mode->removeWidget(m_editor);
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    detailCrossFade(m_fade, incoming, m_outgoing);
}

void ProductDetailPage::renderView()
{
    auto *layout = static_cast<QVBoxLayout *>(m_viewHost->layout());
    int scroll = 0;
    if (m_scroll)
        scroll = m_scroll->verticalScrollBar()->value();
    if (m_viewContent) {
        // A button of the old view (a thumbnail, retry) may be what asked for this render.
        layout->removeWidget(m_viewContent);
        retireWidget(m_viewContent);
    }
    m_viewContent = nullptr;
    m_scroll = nullptr;
    m_header = nullptr;
    m_headerSpacer = nullptr;
    m_headerPicture = nullptr;
    m_renderedWide.reset();
    const ProductDetailState &state = m_bloc->state();

    if (state.status == ProductDetailStatus::loading) {
        m_marketplaceSeen = false;
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("productDetailLoading"));
        auto *col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        auto *shimmer = new DetailShimmer(m_deps.clock, view);
        auto *bar = new QWidget(view);
        bar->setFixedHeight(expandedHeaderHeight);
        auto *barLayout = new QVBoxLayout(bar);
        barLayout->setContentsMargins(0, 0, 0, 0);
        barLayout->addWidget(new DetailShimmerBlock(shimmer, expandedHeaderHeight, 0, bar));
        QToolButton *back = detailRoundButton(QStringLiteral("←"), QStringLiteral("productDetailBack"));
        back->setParent(bar);
        back->move(12, 12);
        bindEscapeToBack(back);
        connect(back, &QToolButton::clicked, this, [this] { goBack(this); });
        col->addWidget(bar);
        const int side = window()->width() >= 950 ? 24 : window()->width() >= 600 ? 16 : 10;
        auto *blocks = new QVBoxLayout;
        blocks->setContentsMargins(side, 12, side, 12);
        blocks->setSpacing(12);
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(10);
        for (int i = 0; i < 4; ++i)
            tiles->addWidget(new DetailShimmerBlock(shimmer, 72, 10, view));
        blocks->addLayout(tiles);
        for (int i = 0; i < 3; ++i)
            blocks->addWidget(new DetailShimmerBlock(shimmer, 120, 12, view));
        col->addLayout(blocks);
        col->addStretch(1);
        m_viewContent = view;
    } else if (state.status == ProductDetailStatus::error) {
        m_marketplaceSeen = false;
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("productDetailError"));
        auto *col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(new CustomAppBar(QString(), view));
        col->addStretch(1);
        col->addWidget(detailLabel(QStringLiteral("⚠"), QString(), view, QStringLiteral("font-size:48px;color:#C62828;")), 0, Qt::AlignHCenter);
        col->addWidget(detailLabel(t("product.detail.error.title"), QStringLiteral("productDetailErrorTitle"), view,
                                   QStringLiteral("font-size:18px;font-weight:600;")), 0, Qt::AlignHCenter);
        col->addWidget(detailLabel(state.errorMessage.value_or(t("product.detail.error.message")),
                                   QStringLiteral("productDetailErrorMessage"), view), 0, Qt::AlignHCenter);
        auto *retry = new QPushButton(QStringLiteral("↻ ") + t("common.retry"), view);
        retry->setObjectName(QStringLiteral("productDetailRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            m_bloc->add(ProductDetailLoad{ProductDetailQuery{m_productId, std::nullopt}});
        });
        col->addWidget(retry, 0, Qt::AlignHCenter);
        col->addStretch(2);
        m_viewContent = view;
    } else if (state.product) {
        renderLoaded();
        if (m_scroll)
            QTimer::singleShot(0, m_scroll, [s = QPointer<QScrollArea>(m_scroll), scroll] {
                if (s)
                    s->verticalScrollBar()->setValue(scroll);
            });
    }
    if (m_viewContent)
        layout->addWidget(m_viewContent);
}

namespace {

QWidget *detailStatsRow(const Product &product)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("productStatsRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const qint64 stock = pd::inStockTotal(product);
    struct Tile {
        QString name, icon, value, labelKey;
        QColor color;
    };
    const QList<Tile> tiles{
        {QStringLiteral("Sold"), QStringLiteral("🏷"), QString::number(qint64(std::trunc(product.soldCount.value_or(0)))),
         QStringLiteral("product.detail.stats.sold"), QColor(0xFF1565C0)},
        {QStringLiteral("Rating"), QStringLiteral("★"), QString::number(product.ratingAvg.value_or(0), 'f', 1),
         QStringLiteral("product.detail.stats.rating"), QColor(0xFFFFB300)},
        {QStringLiteral("InStock"), QStringLiteral("📦"), QString::number(stock), QStringLiteral("product.detail.stats.in_stock"),
         stock < 1 ? QColor(0xFFE53935) : QColor(0xFF2E7D32)},
        {QStringLiteral("Reviews"), QStringLiteral("💬"), QString::number(qint64(std::trunc(product.ratingCount.value_or(0)))),
         QStringLiteral("product.detail.stats.reviews"), QColor(0xFF1E88E5)},
    };
    for (const Tile &tile : tiles) {
        auto *box = new QFrame(row);
        box->setObjectName(QStringLiteral("productStatTile"));
        box->setStyleSheet(QStringLiteral("#productStatTile{background:%1;border-radius:10px;}").arg(detailPale(tile.color).name(QColor::HexArgb)));
        auto *col = new QVBoxLayout(box);
        col->addWidget(detailLabel(tile.icon, QString(), box, QStringLiteral("color:%1;").arg(detailCss(tile.color))));
        QLabel *value = detailLabel(tile.value, QStringLiteral("productStat") + tile.name, box,
                                    QStringLiteral("font-size:18px;font-weight:600;"));
        value->setProperty("tileColor", tile.color);
        col->addWidget(value);
        col->addWidget(detailLabel(t(tile.labelKey), QString(), box, QStringLiteral("font-size:11px;")));
        layout->addWidget(box, 1);
    }
    return row;
}

QWidget *detailPricingSection(const Product &product, const CurrencySettingsEntity &settings)
{
    DetailCard card = detailCard(QStringLiteral("pricing"), QStringLiteral("💳"), QStringLiteral("product.detail.sections.pricing"), nullptr);
    const pd::PriceLines lines = pd::priceLines(product.sellingPrice, settings);
    auto *row = new QHBoxLayout;
    auto *block = new QVBoxLayout;
    block->addWidget(detailLabel(lines.large, QStringLiteral("productPriceLarge"), nullptr, QStringLiteral("font-size:24px;font-weight:700;")));
    if (lines.small)
        block->addWidget(detailLabel(*lines.small, QStringLiteral("productPriceSmall"), nullptr, QStringLiteral("color:#616161;")));
    if (lines.rate)
        block->addWidget(detailLabel(*lines.rate, QStringLiteral("productPriceRate"), nullptr, QStringLiteral("color:#9E9E9E;font-size:11px;")));
    row->addLayout(block);
    row->addStretch(1);
    if (const auto discount = pd::discountPercent(product.sellingPrice, product.compareAtPrice)) {
        QLabel *was = detailLabel(pd::dollarText(*product.compareAtPrice), QStringLiteral("productCompareAt"), nullptr,
                                  QStringLiteral("color:#9E9E9E;text-decoration:line-through;"));
        row->addWidget(was, 0, Qt::AlignBottom);
        row->addWidget(detailPill(QStringLiteral("-%1%").arg(*discount), QStringLiteral("productDiscountBadge"),
                                  QColor(0xFFD32F2F), detailPale(QColor(0xFFD32F2F)), nullptr), 0, Qt::AlignBottom);
    }
    const auto margin = pd::marginPercent(product.sellingPrice, product.costPrice);
    if (margin) {
        const QColor color = pd::marginColor(*margin);
        row->addWidget(detailPill(QStringLiteral("📈 ") + t("product.edit.pricing.margin_chip", {{"pct", QString::number(*margin, 'f', 1)}}),
                                  QStringLiteral("productMarginChip"), color, detailPale(color), nullptr), 0, Qt::AlignBottom);
    }
    card.body->addLayout(row);
    if (pd::showsCoinPrice(product)) {
        const ProductCoinConfig &config = *product.coinConfig;
        QString text = QStringLiteral("🪙 ") + QString::number(qint64(std::trunc(config.coinPrice)));
        if (config.earnCoinsOnCash)
            text += QStringLiteral("  ·  ") + t("product.detail.pricing.earn_rate", {{"rate", QString::number(qint64(std::trunc(config.earnRate)))}});
        card.body->addWidget(detailPill(text, QStringLiteral("productCoinChip"), QColor(0xFF8D6E00), QColor(0xFFFFF8E1), nullptr), 0, Qt::AlignLeft);
    }
    if (product.costPrice && *product.costPrice > 0) {
        detailDivider(card.body);
        auto *costs = new QHBoxLayout;
        const auto pair = [costs](const QString &key, const QString &value, const QString &name, const QString &color) {
            auto *col = new QVBoxLayout;
            col->addWidget(detailLabel(t(key), QString(), nullptr, QStringLiteral("color:#757575;font-size:11px;")));
            col->addWidget(detailLabel(value, name, nullptr, color.isEmpty() ? QString() : QStringLiteral("color:") + color + u';'));
            costs->addLayout(col);
        };
        pair(QStringLiteral("product.detail.pricing.cost"), pd::dollarText(*product.costPrice), QStringLiteral("productCost"), {});
        pair(QStringLiteral("product.detail.pricing.profit"), pd::dollarText(product.sellingPrice - *product.costPrice),
             QStringLiteral("productProfit"), QStringLiteral("#2E7D32"));
        if (product.basePrice)
            pair(QStringLiteral("product.detail.pricing.base"), pd::dollarText(*product.basePrice), QStringLiteral("productBase"), {});
        costs->addStretch(1);
        card.body->addLayout(costs);
    }
    if (product.coinEligible.value_or(false)) {
        const QString text = product.coinDiscountRate
                                 ? t("product.detail.pricing.coin_eligible_discount",
                                     {{"pct", QString::number(qint64(std::round(*product.coinDiscountRate * 100)))}})
                                 : t("product.detail.pricing.coin_eligible");
        card.body->addWidget(detailPill(QStringLiteral("🪙 ") + text, QStringLiteral("productCoinEligible"), QColor(0xFFFF8F00),
                                        QColor(0xFFFFF8E1), nullptr), 0, Qt::AlignLeft);
    }
    return card.frame;
}

QWidget *detailOverviewSection(const Product &product, QWidget *toastContext)
{
    DetailCard card = detailCard(QStringLiteral("overview"), QStringLiteral("ℹ"), QStringLiteral("product.detail.sections.overview"), nullptr);
    auto *copy = new QToolButton;
    copy->setObjectName(QStringLiteral("productCopySku"));
    copy->setText(QStringLiteral("⧉"));
    const QString sku = product.sku;
    QPointer<QWidget> context(toastContext);
    QObject::connect(copy, &QToolButton::clicked, copy, [sku, context] {
        QApplication::clipboard()->setText(sku);
        if (context)
            AppMessage::info(context, t("product.detail.overview.sku_copied"));
    });
    detailInfoRow(card.body, QStringLiteral("product.edit.review.sku"), product.sku, QStringLiteral("productSku"), copy);
    const auto row = [&](const QString &key, const QString &value, const QString &name, QWidget *trailing = nullptr) {
        detailDivider(card.body);
        detailInfoRow(card.body, key, value, name, trailing);
    };
    if (product.barcode && !product.barcode->isEmpty())
        row(QStringLiteral("product.edit.review.barcode"), *product.barcode, QStringLiteral("productBarcode"));
    row(QStringLiteral("product.detail.overview.category"),
        product.primaryCategory ? product.primaryCategory->name : product.primaryCategoryId.value_or(QString()),
        QStringLiteral("productCategory"));
    if (product.brand)
        row(QStringLiteral("product.detail.overview.brand"), product.brand->name, QStringLiteral("productBrand"));
    if (product.unit)
        row(QStringLiteral("product.detail.overview.unit"),
            product.unit->symbol ? product.unit->name + QStringLiteral(" (") + *product.unit->symbol + u')' : product.unit->name,
            QStringLiteral("productUnit"));
    row(QStringLiteral("product.edit.review.status"), t(pd::statusLabelKey(product.status)), QStringLiteral("productStatusText"),
        detailLabel(QStringLiteral("●"), QString(), nullptr, QStringLiteral("color:%1;").arg(detailCss(pd::statusColor(product.status)))));
    if (product.ecommerceStatus && product.status != ProductStatus::draft)
        row(QStringLiteral("product.marketplace.title"), t(pd::ecommerceLabelKey(*product.ecommerceStatus)),
            QStringLiteral("productOverviewMarketplace"), detailEcommerceBadge(*product.ecommerceStatus, QString()));
    if (product.hasVariants.value_or(false))
        row(QStringLiteral("product.edit.review.has_variants"), t("common.yes"), QStringLiteral("productHasVariants"));
    if (product.isFeatured.value_or(false))
        row(QStringLiteral("product.detail.overview.featured"), t("common.yes"), QStringLiteral("productFeatured"));
    return card.frame;
}

QWidget *detailInventorySection(const Product &product)
{
    DetailCard card = detailCard(QStringLiteral("inventory"), QStringLiteral("🏬"), QStringLiteral("product.detail.sections.inventory"), nullptr);
    auto *flags = new QHBoxLayout;
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.inventory.track_inventory_title"),
                                    product.trackInventory.value_or(true), QStringLiteral("productFlagTrack")));
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.inventory.allow_backorders_title"),
                                    product.allowBackorder.value_or(false), QStringLiteral("productFlagBackorder")));
    flags->addStretch(1);
    card.body->addLayout(flags);
    if (product.lowStockThreshold)
        detailInfoRow(card.body, QStringLiteral("product.detail.inventory.low_stock_alert"),
                      t("product.detail.inventory.low_stock_value", {{"value", QString::number(*product.lowStockThreshold, 'f', 0)}}),
                      QStringLiteral("productLowStock"));
    const QList<InventoryEmbed> inventories = product.inventories.value_or(QList<InventoryEmbed>{});
    if (!inventories.isEmpty()) {
        detailDivider(card.body);
        card.body->addWidget(detailLabel(t("product.detail.inventory.stock_by_warehouse"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        for (qsizetype i = 0; i < inventories.size(); ++i) {
            const InventoryEmbed &entry = inventories.at(i);
            const QString name = entry.warehouse && !entry.warehouse->name.isEmpty() ? entry.warehouse->name
                                                                                     : t("product.detail.inventory.warehouse_fallback");
            auto *line = new QHBoxLayout;
            line->addWidget(detailLabel(QStringLiteral("📍 ") + name, QStringLiteral("productWarehouse%1").arg(i), nullptr), 1);
            line->addWidget(detailStockBadge(qint64(std::trunc(entry.quantity)), QStringLiteral("productStockBadge%1").arg(i)));
            card.body->addLayout(line);
        }
    }
    const QList<ProductVariant> variants = product.variants.value_or(QList<ProductVariant>{});
    if (product.hasVariants.value_or(false) && !variants.isEmpty()) {
        detailDivider(card.body);
        card.body->addWidget(detailLabel(t("product.detail.inventory.variants_title", {{"count", QString::number(variants.size())}}),
                                         QString(), nullptr, QStringLiteral("font-weight:600;")));
        for (qsizetype i = 0; i < variants.size(); ++i) {
            const ProductVariant &variant = variants.at(i);
            auto *line = new QHBoxLayout;
            line->addWidget(detailLabel(variant.name(), QString(), nullptr), 1);
            line->addWidget(detailLabel(pd::dollarText(variant.price), QStringLiteral("productVariantPrice%1").arg(i), nullptr));
            if (const auto coins = pd::variantCoins(product, variant))
                line->addWidget(detailPill(QStringLiteral("🪙 ") + QString::number(*coins), QStringLiteral("productVariantCoins%1").arg(i),
                                           QColor(0xFF8D6E00), QColor(0xFFFFF8E1), nullptr));
            card.body->addLayout(line);
        }
    }
    return card.frame;
}

QWidget *detailShippingSection(const Product &product)
{
    DetailCard card = detailCard(QStringLiteral("shipping"), QStringLiteral("🚚"), QStringLiteral("product.detail.sections.shipping"), nullptr);
    if (product.weight)
        detailInfoRow(card.body, QStringLiteral("product.edit.shipping.weight_label"), pd::weightText(*product.weight, product.weightUnit),
                      QStringLiteral("productWeight"));
    if (product.dimensions) {
        detailDivider(card.body);
        const DimensionsEmbed &d = *product.dimensions;
        detailInfoRow(card.body, QStringLiteral("product.detail.shipping.dimensions"),
                      pd::dimensionsText(d.length, d.width, d.height, d.unit), QStringLiteral("productDimensions"));
    }
    detailDivider(card.body);
    auto *flags = new QHBoxLayout;
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.shipping.fragile_title"), product.isFragile.value_or(false),
                                    QStringLiteral("productFlagFragile")));
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.shipping.signature_required_title"),
                                    product.requiresSignature.value_or(false), QStringLiteral("productFlagSignature")));
    flags->addWidget(detailFlagChip(QStringLiteral("product.detail.shipping.physical"), product.isPhysical.value_or(true),
                                    QStringLiteral("productFlagPhysical")));
    flags->addStretch(1);
    card.body->addLayout(flags);
    return card.frame;
}

QWidget *detailAdditionalSection(const Product &product)
{
    DetailCard card = detailCard(QStringLiteral("additional"), QStringLiteral("🏷"), QStringLiteral("product.detail.sections.additional"), nullptr);
    bool first = true;
    const auto divide = [&] {
        if (!first)
            detailDivider(card.body);
        first = false;
    };
    const QStringList tags = product.tags.value_or(QStringList{});
    if (!tags.isEmpty()) {
        divide();
        card.body->addWidget(detailLabel(t("product.detail.additional.tags"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("productTags"));
        auto *flow = new DetailFlowLayout(chips, 8);
        const QColor outline = AppTheme::current().scheme().outlineVariant;
        for (const QString &tag : tags) {
            auto *chip = plainLabel(tag, chips);
            chip->setObjectName(QStringLiteral("productTagChip"));
            chip->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;border-radius:8px;padding:4px 10px;background:transparent;}")
                                    .arg(outline.name()));
            flow->addWidget(chip);
        }
        card.body->addWidget(chips);
    }
    const QStringList features = product.keyFeatures.value_or(QStringList{});
    if (!features.isEmpty()) {
        divide();
        card.body->addWidget(detailLabel(t("product.edit.additional.key_features_title"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        for (const QString &feature : features)
            card.body->addWidget(detailLabel(QStringLiteral("✔ ") + feature, QString(), nullptr));
    }
    if (product.seo) {
        divide();
        card.body->addWidget(detailLabel(t("product.edit.additional.seo_section_title"), QStringLiteral("productSeoHeading"), nullptr,
                                         QStringLiteral("font-weight:600;")));
        const SEOEmbed &seo = *product.seo;
        if (seo.title && !seo.title->isEmpty())
            detailInfoRow(card.body, QStringLiteral("product.create.seo.meta_title_label"), *seo.title, QStringLiteral("productSeoTitle"));
        if (seo.description && !seo.description->isEmpty())
            detailInfoRow(card.body, QStringLiteral("product.create.seo.meta_description_label"), *seo.description,
                          QStringLiteral("productSeoDescription"));
        if (seo.keywords && !seo.keywords->isEmpty())
            detailInfoRow(card.body, QStringLiteral("product.create.seo.keywords_label"), seo.keywords->join(QStringLiteral(", ")),
                          QStringLiteral("productSeoKeywords"));
    }
    return card.frame;
}

} // namespace

void ProductDetailPage::renderLoaded()
{
    const ProductDetailState &state = m_bloc->state();
    const Product &product = *state.product;
    const bool saving = state.status == ProductDetailStatus::saving;
    const bool wide = windowIsWide();
    m_renderedWide = wide;

    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("productDetailLoaded"));
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: the picture, a shade and the name, laid over the top of the scrolling sections
    // above a spacer of its expanded height, so it shrinks as they scroll and stretches when
    // they are pulled past the top.
    m_header = new QWidget(view);
    m_header->setObjectName(QStringLiteral("productHeader"));
    m_header->setFixedHeight(expandedHeaderHeight);
    m_header->setStyleSheet(QStringLiteral("#productHeader{background:#263238;}"));
    auto *headerStack = new QGridLayout(m_header);
    headerStack->setContentsMargins(0, 0, 0, 0);
    const QList<ImageEmbed> &images = product.images;
    if (images.isEmpty()) {
        auto *none = new NoImage(expandedHeaderHeight, 48, m_header);
        none->setObjectName(QStringLiteral("productHeaderNoImage"));
        none->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        headerStack->addWidget(none, 0, 0);
        m_headerPicture = none;
    } else if (images.size() == 1) {
        m_headerPicture = detailPicture(images.first().url, m_heroTag, m_header);
        headerStack->addWidget(m_headerPicture, 0, 0);
    } else {
        auto *pager = new DetailImagePager(m_header);
        for (qsizetype i = 0; i < images.size(); ++i)
            pager->addWidget(detailPicture(images.at(i).url, i == 0 ? m_heroTag : QString(), pager));
        m_headerPage = std::clamp(m_headerPage, 0, int(images.size()) - 1);
        pager->setCurrentIndex(m_headerPage);
        headerStack->addWidget(pager, 0, 0);
        m_headerPicture = pager;
        auto *dots = new QWidget(m_header);
        dots->setObjectName(QStringLiteral("productHeaderDots"));
        dots->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *dotRow = new QHBoxLayout(dots);
        dotRow->setSpacing(6);
        QList<DetailDot *> dotWidgets;
        for (qsizetype i = 0; i < images.size(); ++i) {
            auto *dot = new DetailDot(int(i), dots);
            dot->setCurrent(i == m_headerPage, false);
            dotRow->addWidget(dot);
            dotWidgets.append(dot);
        }
        headerStack->addWidget(dots, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
        pager->onTurned = [this, dotWidgets](int index) {
            m_headerPage = index;
            for (qsizetype i = 0; i < dotWidgets.size(); ++i)
                dotWidgets.at(i)->setCurrent(i == index, true);
        };
    }
    auto *overlay = new QWidget(m_header);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAttribute(Qt::WA_StyledBackground);
    overlay->setObjectName(QStringLiteral("productHeaderShade"));
    overlay->setStyleSheet(QStringLiteral("#productHeaderShade{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                          "stop:0 rgba(0,0,0,110),stop:0.4 rgba(0,0,0,0),stop:1 rgba(0,0,0,170));}"));
    auto *texts = new QVBoxLayout(overlay);
    texts->setContentsMargins(16, 56, 16, 22);
    texts->addStretch(1);
    texts->addWidget(detailStatusBadge(product.status, QStringLiteral("productHeaderStatus")), 0, Qt::AlignLeft);
    if (product.ecommerceStatus && product.status != ProductStatus::draft)
        texts->addWidget(detailEcommerceBadge(*product.ecommerceStatus, QStringLiteral("productHeaderEcommerce")), 0, Qt::AlignLeft);
    QLabel *name = detailLabel(product.name, QStringLiteral("productHeaderName"), overlay,
                               QStringLiteral("color:white;font-size:22px;font-weight:700;"));
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 16);
    texts->addWidget(name);
    if (product.primaryCategory)
        texts->addWidget(detailLabel(product.primaryCategory->name, QStringLiteral("productHeaderCategory"), overlay,
                                     QStringLiteral("color:rgba(255,255,255,190);")));
    headerStack->addWidget(overlay, 0, 0);

    // The bar over the header: back at the start, the menu (or the saving indicator) at the end.
    auto *bar = new QWidget(m_header);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    QToolButton *back = detailRoundButton(QStringLiteral("←"), QStringLiteral("productDetailBack"));
    bindEscapeToBack(back);
    connect(back, &QToolButton::clicked, this, [this] { goBack(this); });
    barRow->addWidget(back);
    barRow->addStretch(1);
    if (saving) {
        barRow->addWidget(detailSavingIndicator(state.uploadProgress));
    } else {
        QToolButton *more = detailRoundButton(QStringLiteral("⋮"), QStringLiteral("productDetailMenuButton"));
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("productDetailMenu"));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            menu->clear();
            const auto granted = [this](const char *action) {
                return m_deps.hasPermission && m_deps.hasPermission(QStringLiteral("product"), QString::fromLatin1(action));
            };
            if (granted("publish")) {
                QAction *a = menu->addAction(QStringLiteral("⇄  ") + t("product.detail.actions.change_status"));
                a->setObjectName(QStringLiteral("status"));
                connect(a, &QAction::triggered, this, &ProductDetailPage::openStatusSheet);
            }
            if (granted("update")) {
                QAction *a = menu->addAction(QStringLiteral("✎  ") + t("product.detail.actions.edit"));
                a->setObjectName(QStringLiteral("edit"));
                connect(a, &QAction::triggered, this, [this] { m_bloc->add(ProductDetailEditToggled{}); });
            }
            if (granted("delete")) {
                QAction *a = menu->addAction(QStringLiteral("🗑  ") + t("product.detail.actions.delete"));
                a->setObjectName(QStringLiteral("delete"));
                connect(a, &QAction::triggered, this, &ProductDetailPage::confirmDelete);
            }
        });
        connect(more, &QToolButton::clicked, this, [more, menu] {
            // An empty menu shows nothing.
            Q_EMIT menu->aboutToShow();
            if (!menu->actions().isEmpty())
                menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        barRow->addWidget(more);
    }
    headerStack->addWidget(bar, 0, 0, Qt::AlignTop);

    // Sections.
    m_scroll = new QScrollArea(view);
    m_scroll->setObjectName(QStringLiteral("productDetailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    m_headerSpacer = new QWidget(page);
    m_headerSpacer->setObjectName(QStringLiteral("productHeaderSpacer"));
    m_headerSpacer->setFixedHeight(expandedHeaderHeight);
    pageColumn->addWidget(m_headerSpacer);
    auto *pageRow = new QHBoxLayout;
    pageColumn->addLayout(pageRow, 1);
    const int sideMargin = window()->width() >= 950 ? 24 : window()->width() >= 600 ? 16 : 10;
    pageRow->setContentsMargins(sideMargin, 12, sideMargin, 24);
    auto *content = new QWidget(page);
    content->setObjectName(QStringLiteral("productDetailContent"));
    if (wide)
        content->setMaximumWidth(kDetailMaxContentWidth);
    pageRow->addWidget(content, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    sections->addWidget(detailStatsRow(product));

    QWidget *marketplace = nullptr;
    if (product.status != ProductStatus::draft) {
        DetailCard card = detailCard(QStringLiteral("marketplace"), QStringLiteral("🏪"), QStringLiteral("product.marketplace.title"), nullptr);
        const std::optional<EcommerceStatus> ecommerce = product.ecommerceStatus;
        const bool listed = pd::isListed(ecommerce);
        const bool publishAllowed = m_deps.hasPermission && m_deps.hasPermission(QStringLiteral("product"), QStringLiteral("publish"));
        const bool switchable = product.canRequestMarketplaceListing() && !saving && publishAllowed;
        auto *top = new QHBoxLayout;
        top->addWidget(detailLabel(t(pd::marketplaceSubtitleKey(ecommerce)), QStringLiteral("productMarketplaceSubtitle"), nullptr), 1);
        if (ecommerce)
            top->addWidget(detailEcommerceBadge(*ecommerce, QStringLiteral("productMarketplaceBadge")));
        card.body->addLayout(top);
        if (product.ecommerceRejectionReason && !product.ecommerceRejectionReason->isEmpty())
            card.body->addWidget(detailLabel(*product.ecommerceRejectionReason, QStringLiteral("productMarketplaceReason"), nullptr,
                                             QStringLiteral("color:#C62828;background:#FFEBEE;border-radius:8px;padding:8px;")));
        auto *switchRow = new QHBoxLayout;
        switchRow->addWidget(detailLabel(saving ? QStringLiteral("◌") : QStringLiteral("🌐"), QStringLiteral("productMarketplaceIcon"), nullptr,
                                         listed ? QStringLiteral("color:#1565C0;") : QStringLiteral("color:#9E9E9E;")));
        auto *switchTexts = new QVBoxLayout;
        switchTexts->addWidget(detailLabel(t("product.marketplace.list_on_mall"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        switchTexts->addWidget(detailLabel(t(pd::marketplaceHelperKey(product.status, ecommerce)), QStringLiteral("productMarketplaceHelper"),
                                           nullptr, QStringLiteral("color:#757575;font-size:11px;")));
        switchRow->addLayout(switchTexts, 1);
        auto *toggle = new QCheckBox;
        toggle->setObjectName(QStringLiteral("productMarketplaceSwitch"));
        toggle->setChecked(listed);
        toggle->setEnabled(switchable);
        connect(toggle, &QCheckBox::toggled, this, [this, toggle](bool on) {
            if (!on) {
                // Turning the listing off is not offered; the switch follows the product.
                QSignalBlocker block(toggle);
                toggle->setChecked(pd::isListed(m_bloc->state().product ? m_bloc->state().product->ecommerceStatus : std::nullopt));
                return;
            }
            m_bloc->add(ProductDetailMarketplaceListingRequested{});
        });
        switchRow->addWidget(toggle);
        card.body->addLayout(switchRow);
        if (product.status != ProductStatus::active)
            card.body->addWidget(detailLabel(t("product.marketplace.requires_active"), QStringLiteral("productMarketplaceRequiresActive"),
                                             nullptr, QStringLiteral("color:#B00020;")));
        marketplace = card.frame;
        // The confirmation waits for the frame that shows the new status.
        if (m_marketplaceSeen && pd::confirmsListing(m_marketplaceLastSeen, ecommerce)) {
            QPointer<QWidget> shown(card.frame);
            QTimer::singleShot(0, this, [this, shown] {
                if (shown && isVisible())
                    AppMessage::success(this, t("product.marketplace.submit_success"));
            });
        }
        m_marketplaceSeen = true;
        m_marketplaceLastSeen = ecommerce;
    } else {
        m_marketplaceSeen = false;
    }

    QWidget *pricing = detailPricingSection(product, *m_currency);
    QWidget *overview = detailOverviewSection(product, this);
    QWidget *description = nullptr;
    if (product.description && !product.description->isEmpty()) {
        DetailCard card = detailCard(QStringLiteral("description"), QStringLiteral("📄"), QStringLiteral("product.detail.sections.description"), nullptr);
        if (product.shortDescription && !product.shortDescription->isEmpty()) {
            card.body->addWidget(detailLabel(*product.shortDescription, QStringLiteral("productShortDescription"), nullptr,
                                             QStringLiteral("font-style:italic;")));
            detailDivider(card.body);
        }
        const QString text = *product.description;
        QLabel *body = detailLabel(text, QStringLiteral("productDescription"), nullptr);
        // Collapsed, the text is cut below its first four lines; a label centres what does not
        // fit, which would show lines from the middle.
        body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (!m_descriptionExpanded)
            body->setMaximumHeight(body->fontMetrics().lineSpacing() * 4);
        card.body->addWidget(body);
        if (pd::descriptionNeedsToggle(text)) {
            auto *toggle = new QPushButton(m_descriptionExpanded ? t("product.detail.description.show_less")
                                                                 : t("product.detail.description.show_more"));
            toggle->setObjectName(QStringLiteral("productDescriptionToggle"));
            toggle->setFlat(true);
            connect(toggle, &QPushButton::clicked, this, &ProductDetailPage::toggleDescription);
            card.body->addWidget(toggle, 0, Qt::AlignLeft);
            auto *fade = new QVariantAnimation(card.frame);
            fade->setObjectName(QStringLiteral("productDescriptionFade"));
            fade->setDuration(kDetailDescriptionFadeMs);
        }
        description = card.frame;
    }
    QWidget *media = nullptr;
    const QString video = detailProductVideo(product);
    if (!images.isEmpty() || !video.isEmpty()) {
        DetailCard card = detailCard(QStringLiteral("media"), QStringLiteral("🖼"), QStringLiteral("product.detail.sections.media"), nullptr);
        if (!images.isEmpty()) {
            m_mediaSelected = std::clamp(m_mediaSelected, 0, int(images.size()) - 1);
            auto *selected = new AppNetworkImage(images.at(m_mediaSelected).url, std::nullopt, std::nullopt, ImageFit::cover);
            selected->setObjectName(QStringLiteral("productMediaSelected"));
            selected->setMinimumHeight(180);
            card.body->addWidget(selected);
            auto *thumbs = new QHBoxLayout;
            for (qsizetype i = 0; i < images.size(); ++i) {
                auto *thumb = new QPushButton;
                thumb->setObjectName(QStringLiteral("productMediaThumb%1").arg(i));
                thumb->setFixedSize(64, 64);
                thumb->setStyleSheet(i == m_mediaSelected ? QStringLiteral("border:2px solid #1565C0;border-radius:8px;")
                                                          : QStringLiteral("border:1px solid #E0E0E0;border-radius:8px;"));
                auto *thumbLayout = new QVBoxLayout(thumb);
                thumbLayout->setContentsMargins(2, 2, 2, 2);
                auto *picture = new AppNetworkImage(images.at(i).url, 60, 60, ImageFit::cover);
                picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                thumbLayout->addWidget(picture);
                if (images.at(i).isCover.value_or(false))
                    thumbLayout->addWidget(detailLabel(t("product.edit.media.cover_badge"), QStringLiteral("productMediaCover"), thumb,
                                                       QStringLiteral("color:white;background:rgba(0,0,0,140);font-size:9px;")));
                const int index = int(i);
                connect(thumb, &QPushButton::clicked, this, [this, index] {
                    m_mediaSelected = index;
                    renderView();
                });
                thumbs->addWidget(thumb);
            }
            thumbs->addStretch(1);
            card.body->addLayout(thumbs);
            card.body->addWidget(detailLabel(t("product.detail.media.images_count",
                                               {{"count", QString::number(images.size())},
                                                {"suffix", images.size() == 1 ? QString() : QStringLiteral("s")}}),
                                             QStringLiteral("productMediaCount"), nullptr));
        }
        if (!video.isEmpty()) {
            if (!images.isEmpty())
                detailDivider(card.body);
            const std::optional<QString> token = m_deps.accessToken ? m_deps.accessToken() : std::nullopt;
            QPointer<ProductDetailPage> self(this);
            const VideoTileDeps videoDeps = m_deps.video;
            auto *tile = new AppVideoTile(video, std::nullopt, 12, [self, video, token, videoDeps] {
                if (!self)
                    return;
                auto *full = new QDialog(self);
                full->setObjectName(QStringLiteral("productVideoFullScreen"));
                full->setAttribute(Qt::WA_DeleteOnClose);
                full->setStyleSheet(QStringLiteral("background:black;"));
                auto *col = new QVBoxLayout(full);
                auto *top = new QHBoxLayout;
                auto *close = new QToolButton(full);
                close->setText(QStringLiteral("←"));
                close->setStyleSheet(QStringLiteral("color:white;"));
                QObject::connect(close, &QToolButton::clicked, full, &QDialog::reject);
                top->addWidget(close);
                top->addWidget(detailLabel(t("product.detail.media.product_video"), QString(), full, QStringLiteral("color:white;")), 1);
                col->addLayout(top);
                auto *big = new AppVideoTile(video, std::nullopt, 0, {}, token, full, videoDeps);
                col->addWidget(big, 1);
                full->showFullScreen();
            }, token, nullptr, videoDeps);
            tile->setObjectName(QStringLiteral("productMediaVideo"));
            card.body->addWidget(tile);
        }
        media = card.frame;
    }
    QWidget *inventory = nullptr;
    if ((product.inventories && !product.inventories->isEmpty()) || product.hasVariants.value_or(false))
        inventory = detailInventorySection(product);
    QWidget *shipping = (product.weight || product.dimensions) ? detailShippingSection(product) : nullptr;
    QWidget *additional = nullptr;
    if ((product.tags && !product.tags->isEmpty()) || (product.keyFeatures && !product.keyFeatures->isEmpty()) || product.seo)
        additional = detailAdditionalSection(product);

    const QList<QWidget *> left{marketplace, pricing, overview, description, additional};
    const QList<QWidget *> right{media, inventory, shipping};
    const bool rightHolds = std::any_of(right.begin(), right.end(), [](QWidget *w) { return w != nullptr; });
    if (wide && rightHolds) {
        auto *columns = new QHBoxLayout;
        columns->setSpacing(16);
        auto *leftColumn = new QWidget;
        leftColumn->setObjectName(QStringLiteral("productDetailLeftColumn"));
        auto *leftLayout = new QVBoxLayout(leftColumn);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(12);
        auto *rightColumn = new QWidget;
        rightColumn->setObjectName(QStringLiteral("productDetailRightColumn"));
        auto *rightLayout = new QVBoxLayout(rightColumn);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->setSpacing(12);
        for (QWidget *w : left)
            if (w)
                leftLayout->addWidget(w);
        for (QWidget *w : right)
            if (w)
                rightLayout->addWidget(w);
        leftLayout->addStretch(1);
        rightLayout->addStretch(1);
        columns->addWidget(leftColumn, 7, Qt::AlignTop);
        columns->addWidget(rightColumn, 5, Qt::AlignTop);
        sections->addLayout(columns);
    } else {
        for (QWidget *w : {marketplace, pricing, overview, description, media, inventory, shipping, additional})
            if (w)
                sections->addWidget(w);
    }
    sections->addStretch(1);
    m_scroll->setWidget(page);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProductDetailPage::updateHeaderHeight);
    m_scroll->viewport()->installEventFilter(this);
    m_header->installEventFilter(this);
    auto *overPull = new DetailOverPull(m_scroll);
    QPointer<ProductDetailPage> self(this);
    overPull->onPull = [self](qreal pull, bool byWheel) {
        if (self)
            self->setOverPull(pull, byWheel);
    };
    outer->addWidget(m_scroll, 1);
    m_header->raise();
    m_pull = 0;
    m_wheelPull = 0;
    m_viewContent = view;
    updateHeaderHeight();
}

bool ProductDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        updateHeaderHeight();
    // The wheel over the header scrolls (or pulls) the sections below it.
    if (m_scroll && watched == m_header && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(m_scroll->viewport(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProductDetailPage::setOverPull(qreal pull, bool byWheel)
{
    m_pull = std::max<qreal>(0, pull);
    // A drag's overshoot moves the viewport itself; the wheel's pull moves the sections by
    // growing the spacer under the header.
    m_wheelPull = byWheel ? m_pull : 0;
    updateHeaderHeight();
}

void ProductDetailPage::updateHeaderHeight()
{
    if (!m_header || !m_scroll)
        return;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    const int stretch = scrolled <= 0 ? int(std::lround(m_pull)) : 0;
    const int height = std::clamp(expandedHeaderHeight - scrolled, collapsedHeaderHeight, expandedHeaderHeight) + stretch;
    m_header->setFixedHeight(height);
    m_header->setGeometry(0, 0, m_scroll->viewport()->width(), height);
    if (m_headerSpacer)
        m_headerSpacer->setFixedHeight(expandedHeaderHeight + (scrolled <= 0 ? int(std::lround(m_wheelPull)) : 0));
    // Stretched, the picture zooms (it covers a taller box) and blurs with the pull.
    if (m_headerPicture) {
        auto *blur = qobject_cast<QGraphicsBlurEffect *>(m_headerPicture->graphicsEffect());
        if (stretch > 0) {
            if (!blur) {
                blur = new QGraphicsBlurEffect(m_headerPicture);
                m_headerPicture->setGraphicsEffect(blur);
            }
            blur->setBlurRadius(stretch / 10.0);
        } else if (blur) {
            m_headerPicture->setGraphicsEffect(nullptr);
        }
    }
}

void ProductDetailPage::toggleDescription()
{
    m_descriptionExpanded = !m_descriptionExpanded;
    auto *body = findChild<QLabel *>(QStringLiteral("productDescription"));
    auto *toggle = findChild<QPushButton *>(QStringLiteral("productDescriptionToggle"));
    if (!body || !toggle)
        return renderView();
    QWidget *card = body->parentWidget();
    auto *fade = card->findChild<QVariantAnimation *>(QStringLiteral("productDescriptionFade"));
    delete card->findChild<QLabel *>(QStringLiteral("productDescriptionOutgoing"));
    QLabel *outgoing = detailSnapshot(body, card, QStringLiteral("productDescriptionOutgoing"));
    body->setMaximumHeight(m_descriptionExpanded ? QWIDGETSIZE_MAX : body->fontMetrics().lineSpacing() * 4);
    toggle->setText(m_descriptionExpanded ? t("product.detail.description.show_less") : t("product.detail.description.show_more"));
    if (fade)
        detailCrossFade(fade, body, outgoing);
    else
        delete outgoing;
}

void ProductDetailPage::openStatusSheet()
{
    if (!m_bloc->state().product)
        return;
    const ProductStatus current = m_bloc->state().product->status;
    auto *sheet = new BottomSheet(this, true, 560);
    sheet->setObjectName(QStringLiteral("productStatusSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setHeights(SheetHeights{0.55, 0.40, 0.75});
    QVBoxLayout *col = sheet->column();
    col->addWidget(detailLabel(QStringLiteral("⇄  ") + t("product.detail.actions.change_status"), QStringLiteral("productStatusSheetTitle"),
                               sheet, QStringLiteral("font-weight:600;font-size:16px;")));
    detailDivider(col);
    QPointer<ProductDetailPage> self(this);
    for (ProductStatus status : {ProductStatus::active, ProductStatus::outOfStock, ProductStatus::inactive, ProductStatus::archived}) {
        const bool isCurrent = status == current;
        const QColor color = pd::statusColor(status);
        auto *row = new QPushButton(t(pd::statusLabelKey(status)) + (isCurrent ? QStringLiteral("   ✔") : QString()), sheet);
        // The dot keeps the status colour on every row, not only the highlighted one.
        QPixmap dot(12, 12);
        dot.fill(Qt::transparent);
        {
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QRectF(1, 1, 10, 10));
        }
        row->setIcon(QIcon(dot));
        row->setProperty("dotColor", color);
        row->setObjectName(QStringLiteral("productStatusRow_") + identifierOf(status));
        row->setProperty("current", isCurrent);
        row->setFlat(true);
        row->setStyleSheet(isCurrent ? QStringLiteral("text-align:left;padding:10px;color:%1;background:%2;border-radius:8px;")
                                           .arg(detailCss(color), detailPale(color).name(QColor::HexArgb))
                                     : QStringLiteral("text-align:left;padding:10px;"));
        connect(row, &QPushButton::clicked, sheet, [sheet, self, status, isCurrent] {
            if (isCurrent)
                return;
            sheet->finish();
            if (self)
                self->m_bloc->add(ProductDetailStatusChanged{status});
        });
        col->addWidget(row);
    }
    col->addStretch(1);
    sheet->open();
}

void ProductDetailPage::confirmDelete()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("productDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(t("product.detail.delete.title"));
    auto *col = new QVBoxLayout(dialog);
    col->addWidget(detailLabel(QStringLiteral("⚠  ") + t("product.detail.delete.title"), QString(), dialog,
                               QStringLiteral("font-weight:600;color:#C62828;")));
    col->addWidget(detailLabel(t("product.detail.delete.message"), QString(), dialog));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("productDeleteCancel"));
    auto *confirm = new QPushButton(t("common.delete"), dialog);
    confirm->setObjectName(QStringLiteral("productDeleteConfirm"));
    confirm->setStyleSheet(QStringLiteral("color:white;background:#D32F2F;border-radius:6px;padding:6px 14px;"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<ProductDetailPage> self(this);
    connect(confirm, &QPushButton::clicked, dialog, [dialog, self] {
        if (self)
            self->m_bloc->add(ProductDetailDeleted{});
        dialog->accept();
    });
    dialog->open();
}

void ProductDetailPage::confirmDiscard(std::function<void()> onDiscard)
{
    askDiscardChanges(this, [onDiscard = std::move(onDiscard)](bool discard) {
        if (discard && onDiscard)
            onDiscard();
    });
}

} // namespace zv

#include "shared/widgets/loading_error.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/lottie_view.h"
#include "shared/widgets/svg_icon.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

const QString kNotFound = QStringLiteral(":/assets/lottie/not_found.json");
const QString kError = QStringLiteral(":/assets/lottie/error.json");
const QString kLoading = QStringLiteral(":/assets/lottie/loading.json");

// The animation, or the fallback icon when the file cannot be played.
QWidget *animationOr(const QString &file, int side, bool loop, const QColor &tint, const QString &icon, int iconSide,
                     const QColor &iconColor, QWidget *parent)
{
    // Loading is tried by building the view itself, so the file is read once and a good view is
    // used directly.
    auto *lottie = new LottieView(file, QSize(side, side), loop, tint, parent);
    if (lottie->isLoaded()) {
        lottie->setObjectName(QStringLiteral("statusAnimation"));
        return lottie;
    }
    // Deleted at once: it is already a child of the parent and would otherwise stay there, blank,
    // outside the layout.
    delete lottie;
    auto *fallback = plainLabel(parent);
    fallback->setObjectName(QStringLiteral("statusFallbackIcon"));
    fallback->setAlignment(Qt::AlignCenter);
    // Rendered at the parent's pixel ratio, so the icon stays sharp on dense screens.
    fallback->setPixmap(SvgIcon::pixmap(icon, iconColor, iconSide, parent->devicePixelRatioF()));
    fallback->setFixedSize(iconSide, iconSide);
    return fallback;
}

QLabel *messageLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("statusMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppTheme::current().font(role));
    // name() gives #rrggbb and drops any alpha, so the colours passed here have to be opaque.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QVBoxLayout *centredColumn(QWidget *owner, int inset)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    // This stretch only pushes down from the top. The caller must add another after its last
    // widget, or the content sinks to the bottom instead of being centred.
    column->addStretch(1);
    return column;
}

// A spinner drawn in the primary colour, when the loading animation is missing.
} // namespace

EmptyView::EmptyView(std::optional<QString> message, QWidget *parent) : EmptyView(std::move(message), kNotFound, parent) {}

EmptyView::EmptyView(std::optional<QString> message, const QString &animation, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyView"));
    const AppTheme &theme = AppTheme::current();
    QVBoxLayout *column = centredColumn(this, 24);
    column->addWidget(animationOr(animation, 120, false, theme.scheme().primary, QStringLiteral("inbox"), 60,
                                  QColor(0xBD, 0xBD, 0xBD), this),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel *label = messageLabel(message.value_or(QString()), TextRole::bodyLarge, QColor(0x75, 0x75, 0x75), this);
    // Only the default text is tied to the language. An empty string counts as a message and
    // leaves the label blank; leaving the message out is what brings the default.
    if (!message)
        applyTexts(label, [label] { label->setText(kitText("common.no_data_available", "No data available")); });
    column->addWidget(label);
    column->addStretch(1);
}

ErrorView::ErrorView(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : ErrorView(message, std::move(onRetry), kError, parent)
{
}

ErrorView::ErrorView(const QString &message, std::function<void()> onRetry, const QString &animation, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorView"));
    const AppTheme &theme = AppTheme::current();
    QVBoxLayout *column = centredColumn(this, 24);
    // An invalid colour means no tint, so the error animation keeps its own colours.
    column->addWidget(animationOr(animation, 80, false, QColor(), QStringLiteral("error_outline"), 40,
                                  QColor(0xE5, 0x73, 0x73), this),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(messageLabel(message, TextRole::titleMedium, QColor(0x42, 0x42, 0x42), this));
    // Without a handler there is no button, rather than one that does nothing.
    if (onRetry) {
        column->addSpacing(24);
        auto *button = CustomButtons::primaryElevatedButton(theme, kitText("common.retry", "Retry"), std::move(onRetry),
                                                            false, 150, this);
        button->setObjectName(QStringLiteral("errorViewRetry"));
        // The button is also the context object here, since the lambda holds a bare pointer to it.
        onLanguageChange(button, [button] { button->setText(kitText("common.retry", "Retry")); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

LoadingWidget::LoadingWidget(std::optional<QString> message, QWidget *parent)
    : LoadingWidget(std::move(message), kLoading, parent)
{
}

LoadingWidget::LoadingWidget(std::optional<QString> message, const QString &animation, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingWidget"));
    const AppTheme &theme = AppTheme::current();
    QVBoxLayout *column = centredColumn(this, 0);
    auto *lottie = new LottieView(animation, QSize(80, 80), true, theme.scheme().primary, this);
    if (lottie->isLoaded()) {
        lottie->setObjectName(QStringLiteral("statusAnimation"));
        column->addWidget(lottie, 0, Qt::AlignHCenter);
    } else {
        delete lottie;
        // A spinner in the primary colour, when the loading animation is missing.
        auto *spinner = new ArcSpinner(34, 4, 280, 1000, this);
        spinner->setObjectName(QStringLiteral("statusFallbackIcon"));
        spinner->setFixedSize(40, 40);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    // Unlike the empty view, no message means no label and no gap, only the animation.
    if (message) {
        column->addSpacing(16);
        column->addWidget(messageLabel(*message, TextRole::bodyLarge, QColor(0x75, 0x75, 0x75), this));
    }
    column->addStretch(1);
}

NoImage::NoImage(qreal size, qreal iconSize, QWidget *parent) : QWidget(parent), m_size(size), m_iconSize(iconSize)
{
    setObjectName(QStringLiteral("noImage"));
    // Rounded the same way as in sizeHint, so the fixed size and the hint agree.
    const int side = int(std::lround(size));
    setFixedSize(side, side);
}

QSize NoImage::sizeHint() const
{
    const int side = int(std::lround(m_size));
    return {side, side};
}

void NoImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    const int icon = int(std::lround(m_iconSize));
    // Drawn from its SVG once per size: a grid of empty pictures repaints many each frame.
    static QHash<QString, QPixmap> glyphs;
    const qreal ratio = devicePixelRatioF();
    // Size and pixel ratio together name a glyph, for example 24@2, so a window moved to a screen
    // with another ratio gets its own sharp copy. Entries stay for the life of the program, one
    // for each pair met.
    const QString key = QString::number(icon) + u'@' + QString::number(ratio);
    auto found = glyphs.constFind(key);
    if (found == glyphs.constEnd())
        found = glyphs.insert(key, SvgIcon::pixmap(QStringLiteral("picture"), QColor(0x9E, 0x9E, 0x9E), icon, ratio));
    // A reference into the shared hash, good only until the next insert, so it is used straight
    // away.
    const QPixmap &glyph = *found;
    // Centred: a square of 80 with an icon of 24 puts the glyph at 28, 28.
    p.drawPixmap(QPoint((width() - icon) / 2, (height() - icon) / 2), glyph);
}

QProgressBar *busyBar(const QString &objectName, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // An equal minimum and maximum of 0 is how Qt is told to show a busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    return bar;
}

} // namespace zv

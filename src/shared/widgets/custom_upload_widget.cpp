/*
 * Asks the user where media should come from, in a panel laid over the window, and starts a pick
 * or returns the choice. The width of the window decides the form: a centred card on desktop, a
 * bottom sheet below that. Both entry points are coroutines that build the panel, add one tile
 * with a callback and then wait for the dialog to end. The callbacks outlive the statement that
 * makes them, so they share state with the coroutine through shared pointers and reach the panel
 * through a guarded pointer.
 */
#include "shared/widgets/custom_upload_widget.h"

#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"


#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kDialogMaxWidth = 420;
constexpr int kDialogEdge = 24;

// Fills one named placeholder in a text: name "max_mb" and value "50" turn "Max {max_mb}MB" into
// "Max 50MB". The text is taken by value, so the caller's string is not changed.
QString kitArg(QString text, const QString &name, const QString &value)
{
    return text.replace(u'{' + name + u'}', value);
}

// What one tile shows and what it does when tapped. An empty onTap gives a tile that ignores taps.
struct TileData {
    QString icon;
    QString label;
    QString caption;
    std::function<void()> onTap;
};

// One large tappable source tile.
class SourceTile final : public QWidget {
public:
    SourceTile(const TileData &tile, QWidget *parent) : QWidget(parent), m_onTap(tile.onTap)
    {
        setObjectName(QStringLiteral("sourcePickerTile"));
        setCursor(Qt::PointingHandCursor);
        // Has the tile repainted when the pointer enters or leaves, which the hover fill in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        const ColorScheme &s = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(0);
        auto *icon = plainLabel(this);
        // Rendering at the device pixel ratio keeps the 32 pixel icon sharp on high density
        // screens.
        icon->setPixmap(SvgIcon::pixmap(tile.icon, s.primary, 32, devicePixelRatioF()));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        auto *label = plainLabel(tile.label, this);
        label->setObjectName(QStringLiteral("sourcePickerTileLabel"));
        QFont f = AppTheme::current().font(TextRole::bodyMedium);
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        label->setFont(f);
        column->addWidget(label, 0, Qt::AlignHCenter);
        column->addSpacing(2);
        auto *caption = plainLabel(tile.caption, this);
        caption->setObjectName(QStringLiteral("sourcePickerTileCaption"));
        QFont cf = AppTheme::current().font(TextRole::bodySmall);
        cf.setPixelSize(11);
        caption->setFont(cf);
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        column->addWidget(caption);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = withOpacity(s.surfaceContainerHighest, underMouse() ? 0.8 : 0.5);
        p.setBrush(fill);
        p.setPen(QPen(s.outlineVariant, 1));
        // The half pixel inset puts the centre of the 1 pixel outline on pixel centres, so the
        // line is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and only inside the tile, so the user can still back out by
        // dragging off it before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The panel over the whole window: a scrim and, by screen class, a centred dialog card or
// a bottom sheet. It is a child of the window, so the page behind takes no input.
class SourcePickerPanel final : public QDialog {
public:
    SourcePickerPanel(QWidget *window, const QString &title, const QString &subtitle, bool isDialog)
        : QDialog(window), m_window(window), m_isDialog(isDialog)
    {
        // QDialog makes itself a separate window by default. This flag turns it into an ordinary
        // child that lies inside the window and moves with it, and it must be set before the panel
        // is shown.
        setWindowFlags(Qt::Widget);
        setObjectName(QStringLiteral("sourcePickerPanel"));
        setProperty("isDialog", isDialog);
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &s = theme.scheme();

        m_card = new QWidget(this);
        m_card->setObjectName(QStringLiteral("sourcePickerCard"));
        auto *column = new QVBoxLayout(m_card);
        // The sheet has a smaller top margin because its handle and the space under it come first.
        column->setContentsMargins(16, isDialog ? 16 : 8, 16, 16);
        column->setSpacing(0);
        if (!isDialog) {
            auto *handle = new QWidget(m_card);
            handle->setObjectName(QStringLiteral("sourcePickerHandle"));
            handle->setFixedSize(36, 4);
            handle->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 2px;"));
            column->addWidget(handle, 0, Qt::AlignHCenter);
            column->addSpacing(16);
        }
        auto *titleLabel = plainLabel(title, m_card);
        titleLabel->setObjectName(QStringLiteral("sourcePickerTitle"));
        titleLabel->setFont(theme.text(TextRole::titleMedium).withWeight(700).font());
        titleLabel->setAlignment(Qt::AlignCenter);
        column->addWidget(titleLabel);
        column->addSpacing(4);
        auto *sub = plainLabel(subtitle, m_card);
        sub->setObjectName(QStringLiteral("sourcePickerSubtitle"));
        sub->setFont(theme.font(TextRole::bodySmall));
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        column->addWidget(sub);
        column->addSpacing(20);
        m_tiles = new QHBoxLayout;
        m_tiles->setSpacing(12);
        column->addLayout(m_tiles);
        column->addSpacing(8);

        // A child is not resized along with its parent unless a layout does it, so the panel
        // follows the window through this filter.
        window->installEventFilter(this);
        place();
    }

    // The equal stretch of 1 gives tiles in the same row the same share of its width.
    void addTile(const TileData &tile) { m_tiles->addWidget(new SourceTile(tile, m_card), 1); }
    // Sizes the panel to the window and the card to its content. For a 1200 by 800 window and a
    // card 300 high, the dialog card is 420 wide at (390, 250). A sheet 260 high in a 500 by 900
    // window spans the full width from y = 640.
    void place()
    {
        setGeometry(m_window->rect());
        const int w = m_window->width();
        const int h = m_window->height();
        if (m_isDialog) {
            const int cardW = std::min(kDialogMaxWidth, w - 2 * kDialogEdge);
            // The subtitle and captions wrap, so the height depends on the width. heightForWidth()
            // gives a negative number when the layout has no such dependence, and then the size
            // hint is used. The window height caps the result.
            const int cardH = std::min(m_card->heightForWidth(cardW) > 0 ? m_card->heightForWidth(cardW)
                                                                         : m_card->sizeHint().height(),
                                       h - 2 * kDialogEdge);
            m_card->setGeometry((w - cardW) / 2, (h - cardH) / 2, cardW, cardH);
        } else {
            const int cardH = std::min(m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w) : m_card->sizeHint().height(), h);
            m_card->setGeometry(0, h - cardH, w, cardH);
        }
        raise();
    }
    void open() override
    {
        // The constructor placed the card before it had any tiles, so its height is worked out
        // again now that they are in.
        place();
        QDialog::open();
        setFocus();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            place();
        return QDialog::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 0x70));
        // The card widget has no background of its own; the panel paints the card's shape under
        // it, using the geometry set by place().
        const QRectF card = m_card->geometry();
        QPainterPath path;
        if (m_isDialog) {
            path.addRoundedRect(card, 24, 24);
        } else {
            // Only the top corners are round.
            path.addRoundedRect(card, 24, 24);
            // The rectangle starts 24 below the top and squares off the two lower corners. It
            // overlaps the rounded shape, and the winding rule keeps that overlap filled where the
            // default odd-even rule would cut it out.
            path.addRect(card.adjusted(0, 24, 0, 0));
            path.setFillRule(Qt::WindingFill);
        }
        // If the theme gives no valid container colour, the plain surface colour is used.
        p.fillPath(path.simplified(), s.surfaceContainerLow.isValid() ? s.surfaceContainerLow : s.surface);
    }
    // A release on the card that none of its children accepts travels up to the panel, so the
    // position is compared with the card before closing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A tap on the scrim dismisses.
        if (!m_card->geometry().contains(event->position().toPoint()))
            reject();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            reject();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    QWidget *m_window;
    QWidget *m_card = nullptr;
    QHBoxLayout *m_tiles = nullptr;
    bool m_isDialog;
};

// Both parameters are taken by value, so the coroutine keeps its own action alive while the pick
// is suspended. A standard exception is logged here and does not reach the caller, who cannot tell
// a failed pick from a finished one.
QCoro::Task<> runPick(MediaPickAction pick, MediaSource source)
{
    try {
        co_await pick(source);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[UploadPicker] pick failed:" << e.what();
    }
}

} // namespace

// The limits are lower bounds tested from the widest down: 950 is desktop, 949 and 600 are tablet,
// 599 and 300 are mobile, and 299 is watch.
ScreenClass screenClassForWidth(int logicalWidth)
{
    if (logicalWidth >= 950)
        return ScreenClass::desktop;
    if (logicalWidth >= 600)
        return ScreenClass::tablet;
    if (logicalWidth < 300)
        return ScreenClass::watch;
    return ScreenClass::mobile;
}

// Judges the width of the whole window, not of the widget passed in, so a narrow column in a wide
// window is still desktop. A null context is not desktop.
bool isDesktopContext(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    return window && screenClassForWidth(window->width()) == ScreenClass::desktop;
}

// The two forms order their steps differently. The dialog stays open while the pick runs and is
// accepted afterwards; the sheet is accepted first and the pick starts then. Without a context
// nothing is shown and the action is not called.
QCoro::Task<> showImageSourceModal(QWidget *context, MediaPickAction pick)
{
    if (!context)
        co_return;
    const bool dialog = isDesktopContext(context);
    QPointer<SourcePickerPanel> panel =
        new SourcePickerPanel(context->window(), kitText("shared_widgets.upload.add_images", "Add Images"),
                              kitText("shared_widgets.upload.supported_images", "Supports JPEG, PNG, WebP formats"), dialog);
    // Set by the first tap and not cleared again, so one panel starts at most one pick however
    // often the tile is tapped.
    auto busy = std::make_shared<bool>(false);
    panel->addTile({QStringLiteral("photo_library"), kitText("shared_widgets.upload.gallery", "Gallery"),
                    kitText("shared_widgets.upload.up_to_images", "Up to 5 images"), [panel, pick, dialog, busy] {
                        if (*busy || !panel)
                            return;
                        *busy = true;
                        if (!dialog) {
                            panel->accept();
                            // The pick runs detached, so this function neither waits for it in the
                            // sheet form nor passes on its outcome.
                            detach(runPick(pick, MediaSource::gallery), QStringLiteral("UploadPicker"));
                            return;
                        }
                        // The panel and the action are parameters and not captures: a coroutine
                        // copies its parameters into its own frame, while captures stay in the
                        // lambda object, which is gone once this callback returns.
                        auto pickThenClose = [](QPointer<SourcePickerPanel> p, MediaPickAction action) -> Job<> {
                            co_await runPick(std::move(action), MediaSource::gallery);
                            if (p->isVisible())
                                p->accept();
                        };
                        (void)pickThenClose(panel, pick);
                    }});
    co_await openDialog(panel.data());
}

// Gives the chosen source, or nothing when the context is null or the panel closes without a tap
// on the tile. Unlike the image version it starts no pick; the caller acts on the answer.
QCoro::Task<std::optional<MediaSource>> showVideoSourceSheet(QWidget *context, int maxMb)
{
    if (!context)
        co_return std::nullopt;
    const bool dialog = isDesktopContext(context);
    const QString subtitle = kitArg(kitText("shared_widgets.upload.video_specs", "MP4, MOV, AVI • Max {max_mb}MB • Max 5 minutes"),
                                    QStringLiteral("max_mb"), QString::number(maxMb));
    QPointer<SourcePickerPanel> panel = new SourcePickerPanel(
        context->window(), kitText("shared_widgets.upload.replace_video", "Replace Video"), subtitle, dialog);
    // Shared by the callback that writes the answer and the coroutine that reads it. The callback
    // writes before it accepts, so the value is in place when the wait ends.
    auto chosen = std::make_shared<std::optional<MediaSource>>();
    panel->addTile({QStringLiteral("video_library"), kitText("shared_widgets.upload.gallery", "Gallery"),
                    kitText("shared_widgets.upload.pick_from_library", "Pick from library"), [panel, chosen] {
                        if (!panel)
                            return;
                        *chosen = MediaSource::gallery;
                        panel->accept();
                    }});
    co_await openDialog(panel.data());
    co_return *chosen;
}

} // namespace zv

/*
 * Lets the user give a product one video, as a typed URL or a picked file, and shows what the form
 * data holds. Data comes in through setInputs, which copies the URL, file and upload maps, starts
 * a preview load for a new file and calls render. Edits go out through m_onUpdate under the keys
 * video_url and video_file; m_url and m_file change only when setInputs brings the data back.
 * pickVideo chooses, picks, validates and hands over in one coroutine, with m_picking disabling
 * upload and replace meanwhile. Validation and preview both open the file through videoCardLoad.
 */
#include "feature/product/presentation/pages/create/create_video_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/create/create_rules.h"
#include "shared/widgets/video_source.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>
#include <exception>
#include <utility>

namespace zv::create_page {

namespace {

// The state shared by the loadFinished handler and the suspended coroutine. Both hold it through a
// shared_ptr, so it stays valid whichever of them goes first.
struct VideoCardLoadWait {
    bool done = false;
    bool ok = false;
    QString error;
    std::coroutine_handle<> waiting{};
};

// Skips suspension when the answer is already in; otherwise leaves the handle in the shared state
// for the handler to resume. The result is read from that state, so await_resume returns nothing.
struct VideoCardLoadAwaiter {
    std::shared_ptr<VideoCardLoadWait> wait;
    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> h) { wait->waiting = h; }
    void await_resume() const noexcept {}
};

// Opens `playback` on the local file and waits for its one answer, delivered from the loop.
Job<std::pair<bool, QString>> videoCardLoad(VideoPlayback *playback, QString path)
{
    // The connection is made before load so that no answer is missed. Being queued, it delivers
    // even an answer emitted inside load() later, from the event loop, when the coroutine has
    // already suspended.
    auto wait = std::make_shared<VideoCardLoadWait>();
    QObject::connect(
        playback, &VideoPlayback::loadFinished, playback,
        [wait](bool ok, const QString &error) {
            // Only the first answer counts; a repeated loadFinished must not overwrite the result
            // or resume the coroutine again.
            if (wait->done)
                return;
            wait->done = true;
            wait->ok = ok;
            wait->error = error;
            // The handle is taken out before resuming, because the resumed code may run far ahead
            // and must not find a stale handle here.
            if (auto h = std::exchange(wait->waiting, {}))
                h.resume();
        },
        Qt::QueuedConnection);
    playback->load(VideoSource{path, {}, {}});
    co_await VideoCardLoadAwaiter{wait};
    // Returns copies of the flag and the text, so the caller may release the player and still read
    // them.
    co_return std::make_pair(wait->ok, wait->error);
}

// Writes the colour as #AARRGGBB, so alpha survives into the style sheet: opaque red becomes
// #ffff0000. The default QColor::name() would drop the alpha.
QString videoCardRgb(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

QPushButton *videoCardButton(const QString &text, const QString &icon, bool danger, QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("outlined"));
    const QColor color = danger ? s.error : AppTheme::current().primaryText();
    button->setIcon(createIcon(icon, color, 18));
    // The icon is coloured directly, but the text needs a style sheet. Only the danger button gets
    // one, so the ordinary button keeps its inherited text colour.
    if (danger)
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(videoCardRgb(s.error)));
    return button;
}

// A frame that keeps its width over height at 1.6.
class VideoCardFrame final : public QFrame {
public:
    explicit VideoCardFrame(QWidget *parent) : QFrame(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(150);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // The height follows the width, truncated to whole pixels: 330 wide gives 206.25, hence
        // 206. Setting it causes another resize event, and the comparison ends that chain because
        // the second pass finds the height already right.
        const int h = int(width() / 1.6);
        if (h != height())
            setFixedHeight(h);
    }
};

} // namespace

Job<std::optional<QString>> validateVideo([[maybe_unused]] QObject *owner, PickedFile file, VideoPlaybackFactory playback)
{
    // The checks that need no player come first, so a refused file never has one opened for it.
    if (auto refusal = videoFileRefusal(file))
        co_return refusal;
    const QString unreadable = QStringLiteral("Unable to read video duration. Please select another video.");
    // A missing factory and a factory that returns null end alike: the file is refused as
    // unreadable, not accepted unchecked.
    std::unique_ptr<VideoPlayback> player = playback ? playback() : nullptr;
    if (!player)
        co_return unreadable;
    // The player is owned by this coroutine's frame, so it lives across the wait. Its own error
    // text is dropped in favour of the fixed message above.
    const auto [ok, error] = co_await videoCardLoad(player.get(), file.path);
    (void)error;
    player.reset();
    if (!ok)
        co_return unreadable;
    co_return std::nullopt;
}

// Builds the fixed parts from top to bottom: URL block, error box, body host. The body host starts
// empty; the closing render() fills it, and needs all three to exist. With no inputs yet, that
// first body is the upload button.
CreateVideoCard::CreateVideoCard(CreateVideoDeps deps, OnUpdate onUpdate,
                                 std::function<void(const PickedFile &)> onVideoPicked, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_onUpdate(std::move(onUpdate)), m_onVideoPicked(std::move(onVideoPicked))
{
    setObjectName(QStringLiteral("createVideoCard"));
    const AppTheme &theme = AppTheme::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new CreateCard(t("product.edit.media.video_title"), QStringLiteral("videocam"),
                            t("product.create.media.video_subtitle"), this);
    outer->addWidget(m_card);

    m_urlBlock = new QWidget(m_card);
    auto *urlColumn = new QVBoxLayout(m_urlBlock);
    urlColumn->setContentsMargins(0, 0, 0, 0);
    const QString label = t("product.edit.media.video_url_label") + QStringLiteral(" (") + t("common.optional")
                          + QLatin1Char(')');
    m_urlField = new CField(label, t("product.edit.media.video_url_hint"), QString(),
                            [this](const QString &text) {
                                const QString trimmed = text.trimmed();
                                // Read before m_onUpdate runs, since the handler may call
                                // setInputs and replace m_file.
                                const bool hadFile = m_file.has_value();
                                if (m_onUpdate)
                                    m_onUpdate(QStringLiteral("video_url"), trimmed);
                                // Typed text replaces a picked file: the preview player is
                                // released and video_file is cleared with an invalid QVariant.
                                // Blank text only empties video_url and leaves the file in place.
                                if (!trimmed.isEmpty() && hadFile) {
                                    m_preview.reset();
                                    if (m_onUpdate)
                                        m_onUpdate(QStringLiteral("video_file"), QVariant());
                                }
                            },
                            m_urlBlock);
    m_urlField->setObjectName(QStringLiteral("product_create_video_url_field"));
    // The URL is optional, so blank text passes; other text must be a reference the video source
    // can play. The validator only reports a message, while the change callback above passes the
    // text on without consulting it.
    m_urlField->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty() || video_source::isPlayableReference(text))
            return std::nullopt;
        return t("shared_widgets.video_tile.invalid_url");
    });
    m_urlField->setIcon(QStringLiteral("label"));
    urlColumn->addWidget(m_urlField);
    auto *orRow = new QHBoxLayout;
    auto *left = new QFrame(m_urlBlock);
    left->setFrameShape(QFrame::HLine);
    auto *right = new QFrame(m_urlBlock);
    right->setFrameShape(QFrame::HLine);
    auto *orLabel = plainLabel(t("product.edit.media.or"), m_urlBlock);
    orLabel->setFont(theme.font(TextRole::labelSmall));
    orRow->addWidget(left, 1);
    orRow->addWidget(orLabel);
    orRow->addWidget(right, 1);
    urlColumn->addLayout(orRow);
    m_card->addChild(m_urlBlock);

    m_errorBox = plainLabel(m_card);
    m_errorBox->setObjectName(QStringLiteral("createVideoError"));
    m_errorBox->setWordWrap(true);
    m_errorBox->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 8px 10px; }")
                                  .arg(videoCardRgb(theme.scheme().errorContainer), videoCardRgb(theme.scheme().onErrorContainer)));
    m_errorBox->hide();
    m_card->addChild(m_errorBox);

    m_bodyHost = new QWidget(m_card);
    auto *bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    m_card->addChild(m_bodyHost);
    render();
}

CreateVideoCard::~CreateVideoCard() = default;

QString CreateVideoCard::errorText() const
{
    return m_error.value_or(QString());
}

// None hides the box and empties its text. Visibility follows whether a value is present, not
// whether the text is empty.
void CreateVideoCard::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorBox->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

// Takes the form's current data and redraws only if something this card shows has changed. It may
// be called often, for instance on each progress step, so the comparison with the old state must
// come before the members are overwritten.
void CreateVideoCard::setInputs(const OrderedVariantMap &data, const QHash<QString, double> &progress,
                                const QHash<QString, bool> &uploading, const QHash<QString, bool> &failed)
{
    const QString url = data.value(QStringLiteral("video_url")).toString().trimmed();
    const std::optional<PickedFile> file = pickedFileFrom(data.value(QStringLiteral("video_file")));
    const QString oldPath = m_file ? m_file->path : QString();
    const QString newPath = file ? file->path : QString();
    // Only the entries of the shown path are compared, so progress on another file causes no
    // redraw. An absent progress entry reads as -1, which keeps it distinct from a real 0: going
    // from no entry to 0 does redraw.
    const bool sameMaps = m_file && file && m_progress.value(newPath, -1) == progress.value(newPath, -1)
                          && m_uploading.value(newPath) == uploading.value(newPath)
                          && m_failed.value(newPath) == failed.value(newPath);
    const bool unchanged = url == m_url && oldPath == newPath && (!file || sameMaps) && m_shownBody >= 0;
    m_url = url;
    m_file = file;
    if (file) {
        m_progress = progress;
        m_uploading = uploading;
        m_failed = failed;
    }
    // A different path makes the old player and any load still under way obsolete, so both are let
    // go before a new preview starts. initPreview comes before render() so that the spinner state
    // is already set when the file body is drawn.
    if (oldPath != newPath) {
        m_preview.reset();
        m_previews.drop();
        m_initialising = false;
        if (file)
            initPreview(*file);
    }
    if (!unchanged)
        render();
}

// Brings the widgets in line with the state in two stages. The body is rebuilt only when its kind
// or the tile's URL changes; enabled states, texts and overlay progress are refreshed on each
// call, so a progress step keeps the existing widgets.
void CreateVideoCard::render()
{
    const bool tileBody = !m_file && !m_url.isEmpty();
    m_urlBlock->setVisible(!tileBody);
    if (!tileBody)
        m_urlField->setValue(m_url);
    // 0 is the URL tile, 1 the upload button, 2 the picked file. A file wins over a URL when both
    // are present. m_shownBody starts at -1, which matches none of them and so forces the first
    // build.
    const int body = tileBody ? 0 : (m_file ? 2 : 1);
    auto *layout = static_cast<QVBoxLayout *>(m_bodyHost->layout());
    if (body != m_shownBody || (body == 0 && m_shownUrl != m_url)) {
        m_shownBody = body;
        m_shownUrl = m_url;
        // The body's own buttons (upload, replace, remove) may be what changed it.
        clearLayout(layout);
        // Old widgets may outlive clearLayout for a moment, so the pointers are cleared by hand.
        // The null checks further down then touch only widgets of the new body.
        m_tile.clear();
        m_fileFrame.clear();
        m_overlay.clear();
        m_upload.clear();
        m_replace.clear();
        m_remove.clear();
        const ColorScheme &s = AppTheme::current().scheme();
        if (body == 0) {
            // A copy for the click handler, which must open the URL this tile shows even after
            // m_url has changed.
            const QString url = m_url;
            auto *tile = new AppVideoTile(
                url, std::nullopt, 12,
                [this, url] {
                    (void)openFullScreenUrl(url);
                },
                m_deps.accessToken ? m_deps.accessToken() : std::nullopt, m_bodyHost, m_deps.tileDeps);
            tile->setObjectName(QStringLiteral("product_create_video_tile"));
            m_tile = tile;
            layout->addWidget(tile);
        } else if (body == 1) {
            auto *upload = new QPushButton(m_bodyHost);
            upload->setObjectName(QStringLiteral("createVideoUpload"));
            upload->setProperty("variant", QStringLiteral("filled"));
            upload->setFixedHeight(48);
            m_upload = upload;
            connect(upload, &QPushButton::clicked, this, [this] {
                (void)pickVideo();
            });
            layout->addWidget(upload);
        } else {
            auto *frame = new VideoCardFrame(m_bodyHost);
            frame->setObjectName(QStringLiteral("createVideoFileFrame"));
            frame->setStyleSheet(QStringLiteral("QFrame#createVideoFileFrame { background: %1; border-radius: 12px; }")
                                     .arg(videoCardRgb(s.surfaceContainerHigh)));
            auto *grid = new QGridLayout(frame);
            grid->setContentsMargins(0, 0, 0, 0);
            auto *middle = new QWidget(frame);
            auto *stack = new QVBoxLayout(middle);
            auto *icon = plainLabel(middle);
            icon->setAlignment(Qt::AlignCenter);
            icon->setPixmap(SvgIcon::pixmap(QStringLiteral("video_file"), s.onSurfaceVariant, 56, devicePixelRatioF()));
            auto *spinner = new ArcSpinner(28, 3, 270, 900, middle);
            spinner->setFixedSize(32, 32);
            stack->addWidget(icon, 1, Qt::AlignCenter);
            stack->addWidget(spinner, 0, Qt::AlignCenter);
            m_fileIcon = icon;
            m_fileSpinner = spinner;
            auto *overlay = new MediaTileOverlay(std::nullopt, false, [this] {
                (void)pickVideo();
            }, 12, frame);
            // Both go into the same grid cell, so the overlay, created later, lies on top of the
            // icon and spinner.
            grid->addWidget(middle, 0, 0);
            grid->addWidget(overlay, 0, 0);
            m_overlay = overlay;
            m_fileFrame = frame;
            layout->addWidget(frame);
        }
        if (body != 1) {
            auto *row = new QHBoxLayout;
            auto *replace = videoCardButton(t("product.edit.media.replace_video"), QStringLiteral("refresh"), false, m_bodyHost);
            replace->setObjectName(QStringLiteral("createVideoReplace"));
            auto *remove = videoCardButton(t("product.edit.media.remove"), QStringLiteral("delete"), true, m_bodyHost);
            remove->setObjectName(QStringLiteral("createVideoRemove"));
            connect(replace, &QPushButton::clicked, this, [this] {
                (void)pickVideo();
            });
            connect(remove, &QPushButton::clicked, this, [this] { removeVideo(); });
            row->addWidget(replace, 2);
            row->addWidget(remove, 1);
            layout->addLayout(row);
            m_replace = replace;
            m_remove = remove;
        }
    }
    if (m_upload) {
        m_upload->setEnabled(!m_picking);
        m_upload->setText(m_picking ? t("product.edit.media.loading") : t("product.edit.media.upload_video_file"));
        m_upload->setIcon(createIcon(QStringLiteral("upload"), AppTheme::current().scheme().onPrimary, 18));
    }
    if (m_replace)
        m_replace->setEnabled(!m_picking);
    if (m_file) {
        const QString path = m_file->path;
        // A file cannot be removed while it uploads. The overlay shows only during an upload or
        // after a failure, and a path with no progress entry passes none instead of 0.
        const bool running = m_uploading.value(path, false);
        const bool failed = m_failed.value(path, false);
        if (m_remove)
            m_remove->setEnabled(!running);
        if (m_overlay) {
            m_overlay->set(m_progress.contains(path) ? std::optional<double>(m_progress.value(path)) : std::nullopt, failed);
            m_overlay->setVisible(running || failed);
        }
        if (m_fileIcon)
            m_fileIcon->setVisible(!m_initialising);
        if (m_fileSpinner)
            m_fileSpinner->setVisible(m_initialising);
    } else if (m_remove) {
        m_remove->setEnabled(true);
    }
}

// Loads the file into a player that becomes m_preview on success. Without a playback factory
// nothing happens and m_initialising stays false. A failed load shows an error but leaves the
// picked file in place.
void CreateVideoCard::initPreview(const PickedFile &file)
{
    if (!m_deps.playback)
        return;
    m_initialising = true;
    // The lambda is a coroutine, so it takes what it needs as parameters, which are copied into
    // its frame. Captures would live in the lambda object, which is gone once initPreview returns.
    auto open = [](CreateVideoCard *card, VideoPlaybackFactory factory, QString path) -> Job<> {
        std::unique_ptr<VideoPlayback> player = factory();
        if (!player) {
            card->m_previews.drop();
            card->m_initialising = false;
            card->setError(QStringLiteral("Failed to load video preview: no player"));
            card->render();
            co_return;
        }
        // A newer file, or none, releases this player.
        const auto [ok, error] = co_await card->m_previews.start(videoCardLoad(player.get(), path));
        card->m_initialising = false;
        if (ok) {
            // Ownership passes to the card only now; until this point the player belongs to the
            // coroutine and ends with it.
            card->m_preview = std::move(player);
        } else {
            card->m_preview.reset();
            card->setError(QStringLiteral("Failed to load video preview: ") + error);
        }
        card->render();
    };
    (void)open(this, m_deps.playback, file.path);
}

// Leaves quietly when a pick is already running, no chooser is set, or the chooser throws or is
// cancelled. m_picking is set and the old error cleared only after a source is chosen, so backing
// out of the chooser changes nothing on the card.
Job<> CreateVideoCard::pickVideo()
{
    if (m_picking || !m_deps.chooseSource)
        co_return;
    std::optional<MediaSource> source;
    try {
        source = co_await m_deps.chooseSource(this);
    } catch (...) {
        co_return;
    }
    if (!source)
        co_return;
    m_picking = true;
    setError(std::nullopt);
    render();
    try {
        std::optional<PickedFile> file;
        if (m_deps.pickVideo)
            file = co_await m_deps.pickVideo(this, *source);
        if (!file) {
            m_picking = false;
            render();
            co_return;
        }
        const std::optional<QString> refusal = co_await validateVideo(this, *file, m_deps.playback);
        if (refusal) {
            m_picking = false;
            setError(refusal);
            render();
            co_return;
        }
        // Cleared before the handlers run, since they may lead to setInputs and a render that
        // reads it. The URL is emptied and the file written before m_onVideoPicked, so the form
        // has been told of the file when the upload handler gets it.
        m_picking = false;
        // The handlers run here and then: the form they update may take this card down.
        QPointer<CreateVideoCard> alive(this);
        if (m_onUpdate) {
            m_onUpdate(QStringLiteral("video_url"), QString());
            m_onUpdate(QStringLiteral("video_file"), QVariant::fromValue(*file));
        }
        if (m_onVideoPicked)
            m_onVideoPicked(*file);
        if (alive)
            render();
    } catch (const std::exception &e) {
        // Without this reset the pick buttons would stay disabled after an error. A failure in the
        // picker, the validation or a handler ends up here.
        m_picking = false;
        setError(t("product.edit.media.pick_video_failed", {{"error", QString::fromUtf8(e.what())}}));
        render();
    }
}

// Releases the player and any pending load before telling the form, then clears both keys, so it
// serves the URL tile and the file body alike. The error goes too, as it concerned the removed
// video.
void CreateVideoCard::removeVideo()
{
    m_preview.reset();
    m_previews.drop();
    m_initialising = false;
    if (m_onUpdate) {
        m_onUpdate(QStringLiteral("video_file"), QVariant());
        m_onUpdate(QStringLiteral("video_url"), QString());
    }
    setError(std::nullopt);
    render();
}

// Shows the URL in a full-screen dialog with its own tile. The dialog deletes itself on close. The
// URL is taken by value because the coroutine outlives the call that started it.
Job<> CreateVideoCard::openFullScreenUrl(QString url)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("createVideoFullScreen"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: black; } QLabel { color: white; }"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(dialog);
    back->setIcon(createIcon(QStringLiteral("arrow_back"), Qt::white, 22));
    back->setAutoRaise(true);
    auto *title = plainLabel(t("product.edit.media.video_title"), dialog);
    bar->addWidget(back);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    // The empty callback means this tile cannot open a further full-screen dialog from within this
    // one.
    auto *tile = new AppVideoTile(url, std::nullopt, 0, {}, m_deps.accessToken ? m_deps.accessToken() : std::nullopt,
                                  dialog, m_deps.tileDeps);
    auto *holder = new QVBoxLayout;
    holder->setContentsMargins(16, 16, 16, 16);
    holder->addWidget(tile);
    column->addLayout(holder, 1);
    connect(back, &QToolButton::clicked, dialog, &QDialog::reject);
    dialog->setWindowState(Qt::WindowFullScreen);
    co_await openDialog(dialog);
}

} // namespace zv::create_page

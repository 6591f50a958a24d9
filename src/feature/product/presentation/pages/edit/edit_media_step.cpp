/*
 * Builds the media step of the editing wizard: a card of pictures, a card for one video, and an
 * error banner above them. Pictures, the chosen video and their uploads are held by
 * EditMediaUploads; this class keeps a copy of the edit data, from which it reads video_url.
 * Presses go to the uploads object, and its changed signal leads back to render(), which brings
 * the cards in line with that state. Picking runs in coroutines that wait for a picker with a
 * callback, while m_pickingImages or m_pickingVideo is raised to hold the buttons.
 */
#include "feature/product/presentation/pages/edit/edit_media_step.h"

#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/edit/edit_media_grid.h"
#include "feature/product/presentation/pages/edit/edit_media_uploads.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/video_source.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCoro/QCoroTask>
#include <QDrag>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <coroutine>
#include <exception>
#include <utility>

namespace zv::edit_wizard {

namespace {

// The alpha comes first, as #AARRGGBB, which Qt style sheets understand; the plain name() would
// drop it. An alpha of 0.35 becomes 59.
QString editMediaRgba(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

QPushButton *editMediaButton(const QString &text, const QString &icon, bool danger, QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setMinimumHeight(40);
    const QColor color = danger ? s.error : AppTheme::current().primaryText();
    button->setIcon(SvgIcon::icon(icon, color, 18));
    if (danger)
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(editMediaRgba(s.error)));
    return button;
}

QLabel *editMediaLine(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(AppTheme::current().font(TextRole::bodySmall));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(editMediaRgba(AppTheme::current().scheme().onSurfaceVariant)));
    return label;
}

// Shared by the picker's callback and the waiting coroutine, so it lasts as long as either needs
// it. Nothing is locked: the answer has to come on the thread the coroutine waits on.
struct EditMediaPickWait {
    bool done = false;
    QStringList paths;
    std::coroutine_handle<> waiting{};
};

struct EditMediaPickAwaiter {
    std::shared_ptr<EditMediaPickWait> wait;
    // True when the picker answered before returning, as a blocking dialog would; the coroutine
    // then goes on without suspending and no handle is stored.
    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> h) { wait->waiting = h; }
    void await_resume() const noexcept {}
};

std::shared_ptr<EditMediaPickWait> editMediaPickWait()
{
    return std::make_shared<EditMediaPickWait>();
}

// Takes the first answer and ignores later ones. The paths are stored before resume(), because the
// coroutine runs on inside that call and reads them. The handle is taken out beforehand, as the
// coroutine may have finished and freed its frame by the time resume() returns.
void editMediaPickAnswer(const std::shared_ptr<EditMediaPickWait> &wait, QStringList paths)
{
    if (wait->done)
        return;
    wait->done = true;
    wait->paths = std::move(paths);
    if (auto h = std::exchange(wait->waiting, {}))
        h.resume();
}

PickedFile editMediaPicked(const QString &path)
{
    const QFileInfo info(path);
    // A file that is not there gets no size, which tells it apart from an empty one with size 0.
    return PickedFile{path, info.fileName(), info.exists() ? std::optional<qint64>(info.size()) : std::nullopt};
}

// The parameters are taken by value, so they live in the coroutine's frame across the wait, where
// references could dangle. The picker has to answer a cancelled choice too, with an empty list,
// since nothing else here resumes the coroutine.
Job<QList<PickedFile>> editMediaPickImages(std::shared_ptr<ImagePicker> picker, QPointer<QWidget> parent)
{
    auto wait = editMediaPickWait();
    picker->pickImages(parent, 85, INT_MAX, [wait](QStringList paths) { editMediaPickAnswer(wait, std::move(paths)); });
    co_await EditMediaPickAwaiter{wait};
    QList<PickedFile> files;
    for (const QString &path : std::as_const(wait->paths))
        files.append(editMediaPicked(path));
    co_return files;
}

Job<std::optional<PickedFile>> editMediaPickVideo(std::shared_ptr<ImagePicker> picker, QPointer<QWidget> parent,
                                                 MediaSource source)
{
    auto wait = editMediaPickWait();
    // The single path becomes a list of one or none, so both kinds of pick share the same waiting
    // state.
    picker->pickVideo(parent, source == MediaSource::camera ? PickSource::camera : PickSource::gallery,
                      [wait](std::optional<QString> path) { editMediaPickAnswer(wait, path ? QStringList{*path} : QStringList{}); });
    co_await EditMediaPickAwaiter{wait};
    if (wait->paths.isEmpty())
        co_return std::nullopt;
    co_return editMediaPicked(wait->paths.constFirst());
}

} // namespace

EditMediaDeps editMediaDeps()
{
    EditMediaDeps deps;
    auto picker = std::make_shared<FileDialogImagePicker>();
    // The lambda is not a coroutine itself: it passes its captured picker on as an argument, so a
    // running pick holds its own share even if these functions are gone.
    deps.pickImages = [picker](QWidget *parent) { return editMediaPickImages(picker, QPointer<QWidget>(parent)); };
    deps.chooseVideoSource = [](QWidget *context) { return showVideoSourceSheet(context); };
    deps.pickVideo = [picker](QWidget *parent, MediaSource source) {
        return editMediaPickVideo(picker, QPointer<QWidget>(parent), source);
    };
    // Asked anew on each call, so a token renewed during the editing counts; without a session
    // there is none.
    deps.accessToken = []() -> std::optional<QString> {
        const auto &session = AuthService::shared()->authResponse();
        return session ? session->accessToken : std::nullopt;
    };
    return deps;
}

EditMediaStep::EditMediaStep(const OrderedVariantMap &editData, std::shared_ptr<EditMediaUploads> uploads,
                             EditMediaDeps deps, QWidget *parent)
    : EditStepScrollView(parent), m_data(editData), m_uploads(std::move(uploads)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("step_1"));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    QWidget *host = column();
    if (auto *layout = host->layout())
        layout->setContentsMargins(16, 20, 16, 100);

    m_errorBanner = new QFrame(host);
    m_errorBanner->setObjectName(QStringLiteral("editMediaErrorBanner"));
    // The selector names the banner because QLabel is a QFrame too: a plain QFrame rule would also
    // fill and round the labels inside.
    m_errorBanner->setStyleSheet(QStringLiteral("QFrame#editMediaErrorBanner { background: %1; border-radius: 12px; } QLabel { color: %2; }")
                                     .arg(editMediaRgba(s.errorContainer), editMediaRgba(s.onErrorContainer)));
    auto *bannerRow = new QHBoxLayout(m_errorBanner);
    bannerRow->setContentsMargins(12, 10, 8, 10);
    auto *bannerIcon = plainLabel(m_errorBanner);
    bannerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error"), s.onErrorContainer, 20, devicePixelRatioF()));
    m_errorLabel = plainLabel(m_errorBanner);
    m_errorLabel->setObjectName(QStringLiteral("editMediaError"));
    m_errorLabel->setWordWrap(true);
    auto *bannerClose = new QToolButton(m_errorBanner);
    bannerClose->setObjectName(QStringLiteral("editMediaErrorClose"));
    bannerClose->setAutoRaise(true);
    bannerClose->setIcon(SvgIcon::icon(QStringLiteral("close"), s.onErrorContainer, 18));
    bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
    bannerRow->addWidget(m_errorLabel, 1);
    bannerRow->addWidget(bannerClose, 0, Qt::AlignTop);
    connect(bannerClose, &QToolButton::clicked, this, [this] { setError(std::nullopt); });
    m_errorBanner->hide();
    addChild(m_errorBanner);

    auto *images = new EditCard(t("product.edit.media.images_title"), QStringLiteral("camera"), host);
    auto *statsRow = new QWidget(images);
    auto *statsLayout = new QHBoxLayout(statsRow);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    auto *info = plainLabel(statsRow);
    info->setPixmap(SvgIcon::pixmap(QStringLiteral("info"), theme.primaryText(), 16, devicePixelRatioF()));
    m_stats = plainLabel(statsRow);
    m_stats->setObjectName(QStringLiteral("editMediaStats"));
    m_stats->setFont(theme.font(TextRole::bodyMedium));
    statsLayout->addWidget(info);
    statsLayout->addWidget(m_stats, 1);
    images->addChild(statsRow);
    images->addChild(editMediaLine(t("product.edit.media.images_rules"), images));

    // The first three callbacks carry positions in the full image list, the last two carry indexes
    // among the visible tiles. The two can differ when the list holds images that are not shown,
    // so they must not be mixed.
    auto actions = std::make_shared<EditMediaTileActions>();
    actions->cover = [this](int position) { m_uploads->setCover(position); };
    actions->remove = [this](int position) { m_uploads->remove(position); };
    actions->retry = [this](int position) { m_uploads->retry(position); };
    actions->drop = [this](int from, int to) { dropTile(from, to); };
    actions->dragRequested = [this](int index) { startDrag(index); };
    m_grid = new EditMediaGrid(actions, images);
    images->addChild(m_grid);

    m_empty = new QPushButton(images);
    m_empty->setObjectName(QStringLiteral("editMediaEmpty"));
    m_empty->setMinimumHeight(170);
    m_empty->setCursor(Qt::PointingHandCursor);
    QColor lightPrimary = s.primary;
    lightPrimary.setAlphaF(0.35);
    m_empty->setStyleSheet(QStringLiteral("QPushButton#editMediaEmpty { border: 1.5px solid %1; border-radius: 14px; background: %2; }")
                               .arg(editMediaRgba(lightPrimary), editMediaRgba(s.surfaceContainerLow)));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(6);
    auto *badge = plainLabel(m_empty);
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), theme.primaryText(), 28, devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 28px;").arg(editMediaRgba(s.primaryContainer)));
    auto *emptyTitle = plainLabel(t("product.edit.media.empty_title"), m_empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setFont(theme.text(TextRole::titleSmall).withWeight(700).font());
    emptyTitle->setStyleSheet(QStringLiteral("color: %1;").arg(editMediaRgba(theme.primaryText())));
    auto *emptySubtitle = editMediaLine(t("product.edit.media.empty_subtitle"), m_empty);
    emptySubtitle->setAlignment(Qt::AlignCenter);
    // These lie on top of the button, so they let the mouse through and the whole area works as
    // one button.
    for (QWidget *w : {static_cast<QWidget *>(badge), static_cast<QWidget *>(emptyTitle), static_cast<QWidget *>(emptySubtitle)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(badge, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addWidget(emptySubtitle);
    emptyColumn->addStretch(1);
    // Nobody waits for the returned Job, so pickImages() has to catch and show its own errors.
    connect(m_empty, &QPushButton::clicked, this, [this] {
        (void)pickImages();
    });
    images->addChild(m_empty);

    m_addMore = editMediaButton(t("product.edit.media.add_more_images"), QStringLiteral("add_photo"), false, images);
    m_addMore->setObjectName(QStringLiteral("editMediaAddMore"));
    connect(m_addMore, &QPushButton::clicked, this, [this] {
        (void)pickImages();
    });
    images->addChild(m_addMore);
    addChild(images);

    auto *video = new EditCard(t("product.edit.media.video_title"), QStringLiteral("videocam"), host);
    video->addChild(editMediaLine(t("product.edit.media.video_rules"), video));
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("editMediaUrlClear"));
    clear->setAutoRaise(true);
    clear->setIcon(SvgIcon::icon(QStringLiteral("close"), s.onSurfaceVariant, 16));
    clear->setToolTip(t("product.edit.media.clear_tooltip"));
    EFieldOptions options;
    options.hint = t("product.edit.media.video_url_hint");
    options.icon = QStringLiteral("link");
    options.suffix = clear;
    // The card says the same once it tries the link; the field says it as it is typed.
    options.validator = [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty() || video_source::isPlayableReference(text))
            return std::nullopt;
        return t("shared_widgets.video_tile.invalid_url");
    };
    m_url = new EField(t("product.edit.media.video_url_label"), m_data.value(QStringLiteral("video_url")).toString(),
                       [this](const QString &text) {
                           // m_data is written first because renderVideo() reads the link from it,
                           // also when it is reached through the changed signal of m_uploads.
                           m_data.insert(QStringLiteral("video_url"), text);
                           m_uploads->typeVideoUrl(text);
                           renderVideo();
                       },
                       options, video);
    m_url->setObjectName(QStringLiteral("editMediaUrl"));
    connect(clear, &QToolButton::clicked, this, [this] {
        m_url->setText(QString());
        m_data.insert(QStringLiteral("video_url"), QString());
        m_uploads->typeVideoUrl(QString());
        renderVideo();
    });
    video->addChild(m_url);
    auto *orRow = new QWidget(video);
    auto *orLayout = new QHBoxLayout(orRow);
    orLayout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QFrame(orRow);
    left->setFrameShape(QFrame::HLine);
    auto *right = new QFrame(orRow);
    right->setFrameShape(QFrame::HLine);
    auto *orLabel = plainLabel(t("product.edit.media.or"), orRow);
    orLabel->setFont(theme.font(TextRole::labelSmall));
    orLayout->addWidget(left, 1);
    orLayout->addWidget(orLabel);
    orLayout->addWidget(right, 1);
    video->addChild(orRow);
    m_videoHost = new QWidget(video);
    // renderVideo() casts this layout to QVBoxLayout without a check, so its type has to stay. The
    // host remains while its contents are replaced.
    auto *videoLayout = new QVBoxLayout(m_videoHost);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->setSpacing(10);
    video->addChild(m_videoHost);
    addChild(video);

    // With this as the context, Qt drops the connection when the step is destroyed, though the
    // shared uploads object may live on.
    connect(m_uploads.get(), &EditMediaUploads::changed, this, [this] { render(); });
    connect(m_uploads.get(), &EditMediaUploads::savedOnService, this,
            [this] { AppMessage::success(this, t("product.edit.variants.saved_now")); });
    // Comes last, as it writes to the labels, the grid and the video host created above.
    render();
}

EditMediaStep::~EditMediaStep() = default;

// Only the link is compared and shown: pictures come from m_uploads, so other changes in the data
// need no drawing here.
void EditMediaStep::setEditData(const OrderedVariantMap &editData)
{
    const QString before = m_data.value(QStringLiteral("video_url")).toString();
    m_data = editData;
    const QString url = m_data.value(QStringLiteral("video_url")).toString();
    if (url != before) {
        // A field being typed in keeps its text, or the user's latest letters would be
        // overwritten; the video block follows the new link in any case.
        if (!m_url->editor()->hasFocus())
            m_url->setText(url);
        renderVideo();
    }
}

void EditMediaStep::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorBanner->setVisible(m_error.has_value());
}

void EditMediaStep::render()
{
    renderImages();
    renderVideo();
}

void EditMediaStep::renderImages()
{
    const QList<EditableImage> &images = m_uploads->images();
    const QList<int> visible = m_uploads->visiblePositions();
    QList<EditMediaTileSpec> specs;
    for (int i = 0; i < visible.size(); ++i) {
        const EditableImage &image = images.at(visible.at(i));
        EditMediaTileSpec spec;
        // The key decides which tile is kept: the id, else the path of the picked file, else the
        // place. When a picked image gains an id its key changes, and the grid builds a new tile
        // for it.
        spec.key = image.id ? *image.id : (image.file ? image.file->path : QString::number(i));
        spec.image = image;
        spec.position = visible.at(i);
        spec.index = i;
        // Upload states are looked up by file path, so an image without a picked file stays at the
        // defaults, with no failure and no progress.
        if (image.file) {
            spec.failed = m_uploads->isFailed(image.file->path);
            spec.uploading = m_uploads->isUploading(image.file->path);
            spec.progress = m_uploads->progressOf(image.file->path);
        }
        spec.dragging = m_draggingIndex == i;
        specs.append(spec);
    }
    const int count = int(visible.size());
    m_stats->setText(t("product.edit.media.images_stats",
                       {{"count", QString::number(count)}, {"suffix", count == 1 ? QString() : QStringLiteral("s")}}));
    m_grid->setTiles(specs);
    m_grid->setVisible(count > 0);
    m_empty->setVisible(count == 0);
    m_addMore->setEnabled(!m_pickingImages);
    m_addMore->setText(m_pickingImages ? t("product.edit.media.loading") : t("product.edit.media.add_more_images"));
}

// Works in two stages. The block of widgets is rebuilt only when its kind or source changes, while
// the states of its buttons and overlay are set on every call. Since render() comes here on each
// change of the uploads, rebuilding every time would keep throwing away the video tile.
void EditMediaStep::renderVideo()
{
    const std::optional<PickedFile> &local = m_uploads->localVideo();
    const QString url = m_data.value(QStringLiteral("video_url")).toString().trimmed();
    // 0 is a picked file, 1 a link, 2 nothing. A picked file wins, so with both present the file
    // is shown.
    const int block = local ? 0 : (url.isEmpty() ? 2 : 1);
    auto *layout = static_cast<QVBoxLayout *>(m_videoHost->layout());
    const QString shownSource = local ? local->path : url;
    if (block != m_videoBlock || shownSource != m_videoShownUrl) {
        m_videoBlock = block;
        m_videoShownUrl = shownSource;
        // The block's own buttons (upload, replace, remove) may be what changed it.
        clearLayout(layout);
        const std::optional<QString> token = m_deps.accessToken ? m_deps.accessToken() : std::nullopt;
        if (block == 2) {
            auto *upload = editMediaButton(t("product.edit.media.upload_video_file"), QStringLiteral("upload"), false, m_videoHost);
            upload->setObjectName(QStringLiteral("editMediaUploadVideo"));
            upload->setMinimumHeight(46);
            connect(upload, &QPushButton::clicked, this, [this] {
                (void)pickVideo();
            });
            layout->addWidget(upload);
            m_videoUpload = upload;
        } else {
            auto *frame = new QWidget(m_videoHost);
            auto *stack = new QGridLayout(frame);
            stack->setContentsMargins(0, 0, 0, 0);
            auto *tile = local ? new AppVideoTile(std::nullopt, local->path, 12, {}, std::nullopt, frame, m_deps.tileDeps)
                               : new AppVideoTile(url, std::nullopt, 12, {}, token, frame, m_deps.tileDeps);
            tile->setObjectName(QStringLiteral("editMediaVideoTile"));
            stack->addWidget(tile, 0, 0);
            if (local) {
                // Shares the grid cell with the tile and is created after it, so it lies on top.
                // Only a picked file has an upload to show or retry.
                auto *overlay = new create_page::MediaTileOverlay(std::nullopt, false, [this] { m_uploads->retryVideo(); }, 12, frame);
                overlay->setObjectName(QStringLiteral("editMediaVideoOverlay"));
                stack->addWidget(overlay, 0, 0);
                m_videoOverlay = overlay;
            }
            m_videoTile = tile;
            layout->addWidget(frame);
            auto *row = new QWidget(m_videoHost);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto *replace = editMediaButton(t("product.edit.media.replace_video"), QStringLiteral("swap_horiz"), false, row);
            replace->setObjectName(QStringLiteral("editMediaReplaceVideo"));
            auto *remove = editMediaButton(t("product.edit.media.remove"), QStringLiteral("delete"), true, row);
            remove->setObjectName(QStringLiteral("editMediaRemoveVideo"));
            connect(replace, &QPushButton::clicked, this, [this] {
                (void)pickVideo();
            });
            connect(remove, &QPushButton::clicked, this, [this] {
                // Looked up at the press, not taken from the time the button was built. A local
                // video leaves the redraw to the changed signal; a link is emptied here, in m_data
                // before renderVideo() reads it.
                if (m_uploads->localVideo()) {
                    m_uploads->removeLocalVideo();
                } else {
                    m_data.insert(QStringLiteral("video_url"), QString());
                    m_url->setText(QString());
                    m_uploads->typeVideoUrl(QString());
                    renderVideo();
                }
            });
            rowLayout->addWidget(replace, 2);
            rowLayout->addWidget(remove, 1);
            layout->addWidget(row);
            m_videoReplace = replace;
            m_videoRemove = remove;
        }
    }
    // Stands outside the rebuild, because picking starts and ends without a change of block. The
    // pointers are tested as each block has only some of these widgets.
    if (m_videoUpload) {
        m_videoUpload->setEnabled(!m_pickingVideo);
        m_videoUpload->setText(m_pickingVideo ? t("product.edit.media.loading") : t("product.edit.media.upload_video_file"));
    }
    if (m_videoReplace)
        m_videoReplace->setEnabled(!m_pickingVideo);
    // A link can be removed at any time; a picked file has to wait while it is uploading.
    if (m_videoRemove)
        m_videoRemove->setEnabled(!local || !m_uploads->chosenVideoUploading());
    if (m_videoOverlay && local) {
        const bool failed = m_uploads->videoUploadFailed();
        const bool running = m_uploads->videoUploading();
        // A failure takes the place of the progress. With neither a failure nor a running upload
        // the overlay is hidden and the video tile is uncovered.
        m_videoOverlay->set(failed ? std::nullopt : m_uploads->videoUploadProgress(), failed);
        m_videoOverlay->setVisible(failed || running);
    }
}

Job<> EditMediaStep::pickImages()
{
    // The large empty button is not disabled during a pick, so this guard is what stops a second
    // one started from there.
    if (m_pickingImages)
        co_return;
    // Raised before the wait and lowered on success and on failure, each time ahead of
    // renderImages(), which reads it; otherwise the button would stay disabled with its loading
    // text.
    m_pickingImages = true;
    setError(std::nullopt);
    renderImages();
    try {
        QList<PickedFile> picked;
        if (m_deps.pickImages)
            picked = co_await m_deps.pickImages(this);
        QList<PickedFile> accepted;
        QStringList refused;
        // Each file is judged alone: of three with one refused, two go on to the uploads and the
        // banner gets one line.
        for (const PickedFile &file : std::as_const(picked)) {
            if (const std::optional<QString> message = editValidateImage(file))
                refused.append(editRefusalLine(file, *message));
            else
                accepted.append(file);
        }
        m_pickingImages = false;
        if (!refused.isEmpty())
            setError(refused.join(QLatin1Char('\n')));
        renderImages();
        m_uploads->addPicked(accepted);
    } catch (const std::exception &e) {
        m_pickingImages = false;
        setError(t("product.edit.media.pick_images_failed", {{"error", QString::fromUtf8(e.what())}}));
        renderImages();
    }
}

Job<> EditMediaStep::pickVideo()
{
    if (m_pickingVideo || !m_deps.chooseVideoSource)
        co_return;
    try {
        const std::optional<MediaSource> source = co_await m_deps.chooseVideoSource(this);
        // The flag is not raised yet while the source is being chosen, so giving up here leaves
        // the buttons, the banner and the video as they were.
        if (!source)
            co_return;
        m_pickingVideo = true;
        setError(std::nullopt);
        renderVideo();
        std::optional<PickedFile> file;
        if (m_deps.pickVideo)
            file = co_await m_deps.pickVideo(this, *source);
        m_pickingVideo = false;
        // Without a file, or with a refused one, the earlier video or link stays; only the buttons
        // come back, and a refusal fills the banner.
        if (!file) {
            renderVideo();
            co_return;
        }
        if (const std::optional<QString> message = editValidateVideo(*file)) {
            setError(message);
            renderVideo();
            co_return;
        }
        // A picked file replaces the link, which is emptied before chooseVideo() so that no redraw
        // in between reads the old one.
        m_data.insert(QStringLiteral("video_url"), QString());
        m_url->setText(QString());
        m_uploads->chooseVideo(*file);
        renderVideo();
    } catch (const std::exception &e) {
        m_pickingVideo = false;
        setError(t("product.edit.media.pick_video_failed", {{"error", QString::fromUtf8(e.what())}}));
        renderVideo();
    }
}

// Takes indexes among the visible tiles, not positions. It runs while startDrag() is still inside
// exec(), so a redraw caused from here goes on fading the tile at the old index until the drag
// ends.
void EditMediaStep::dropTile(int from, int to)
{
    m_uploads->reorder(from, to);
}

// Called from the handle's timer with the button still down. The tile is grabbed before
// m_draggingIndex is set, so the copy under the cursor shows without the veil.
void EditMediaStep::startDrag(int index)
{
    QWidget *tile = m_grid->tileAt(index);
    if (!tile)
        return;
    // The dragged copy: the tile's look over a soft shadow.
    const QPixmap look = tile->grab();
    QPixmap copy(look.size() + QSize(16, 16));
    copy.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the pixmap is handed to the drag.
        QPainter p(&copy);
        p.setRenderHint(QPainter::Antialiasing);
        // Four faint boxes pile up, so the shadow thins towards its edge: for i = 8 the box
        // reaches 4 pixels past the picture on either side, for i = 2 it stays 2 inside. The boxes
        // sit 2 pixels low.
        for (int i = 8; i > 0; i -= 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 14));
            p.drawRoundedRect(QRectF(8 - i + 4, 8 - i + 6, look.width() + 2 * i - 8, look.height() + 2 * i - 8), 14, 14);
        }
        p.drawPixmap(8, 8, look);
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kEditMediaMime), QByteArray::number(index));
    // exec() runs an event loop of its own, in which the step may be destroyed; the pointer then
    // turns null and no member may be touched.
    QPointer<EditMediaStep> self(this);
    // Qt deletes the drag once it is over, and the drag owns the mime data, so neither is freed
    // here.
    auto *drag = new QDrag(tile);
    drag->setMimeData(mime);
    drag->setPixmap(copy);
    drag->setHotSpot(QPoint(21, 21));
    // Set ahead of the redraw, which fades the tile in the grid before exec() holds up this
    // method.
    m_draggingIndex = index;
    renderImages();
    // The result is not needed: a drop on another tile has already gone through dropTile(), and a
    // cancelled drag changes no order.
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    m_draggingIndex.reset();
    renderImages();
}

} // namespace zv::edit_wizard

#pragma once

#include "core/utils/job.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/app_video_tile.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/video_playback.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zv::create_page {

class CField;
class CreateCard;
class MediaTileOverlay;

// What the video card reaches outside itself; tests swap the chooser, the picker and the player.
struct CreateVideoDeps {
    std::function<QCoro::Task<std::optional<MediaSource>>(QWidget *)> chooseSource;
    // Bound to the widget it is given.
    std::function<Job<std::optional<PickedFile>>(QWidget *, MediaSource)> pickVideo;
    // Opens the picked file to check that it plays, and for the preview.
    VideoPlaybackFactory playback;
    VideoTileDeps tileDeps;
    std::function<std::optional<QString>()> accessToken;
};

// The extension, size and header checks, then whether a player can open the file; none when
// the file is accepted. The check serves `owner` and ends with it.
Job<std::optional<QString>> validateVideo(QObject *owner, PickedFile file, VideoPlaybackFactory playback);

// The product's one video: a typed URL shown in a playable tile, or a picked file that is
// checked, written to the data and handed on for upload.
class CreateVideoCard final : public QWidget {
    Q_OBJECT
public:
    using OnUpdate = std::function<void(const QString &, const QVariant &)>;

    CreateVideoCard(CreateVideoDeps deps, OnUpdate onUpdate, std::function<void(const PickedFile &)> onVideoPicked,
                    QWidget *parent = nullptr);
    ~CreateVideoCard() override;

    void setInputs(const OrderedVariantMap &data, const QHash<QString, double> &progress,
                   const QHash<QString, bool> &uploading, const QHash<QString, bool> &failed);

    Job<> pickVideo();
    void removeVideo();
    QString errorText() const;
    bool isPicking() const { return m_picking; }
    bool isInitialising() const { return m_initialising; }
    bool hasPreview() const { return bool(m_preview); }

private:
    void render();
    void initPreview(const PickedFile &file);
    void setError(std::optional<QString> error);
    Job<> openFullScreenUrl(QString url);

    CreateVideoDeps m_deps;
    OnUpdate m_onUpdate;
    std::function<void(const PickedFile &)> m_onVideoPicked;
    QString m_url;
    std::optional<PickedFile> m_file;
    QHash<QString, double> m_progress;
    QHash<QString, bool> m_uploading;
    QHash<QString, bool> m_failed;
    bool m_picking = false;
    bool m_initialising = false;
    Newest m_previews;
    std::unique_ptr<VideoPlayback> m_preview;
    std::optional<QString> m_error;
    int m_shownBody = -1;
    QString m_shownUrl;

    CreateCard *m_card;
    QWidget *m_urlBlock;
    CField *m_urlField;
    QLabel *m_errorBox;
    QWidget *m_bodyHost;
    QPointer<AppVideoTile> m_tile;
    QPointer<QWidget> m_fileFrame;
    QPointer<QLabel> m_fileIcon;
    QPointer<QWidget> m_fileSpinner;
    QPointer<MediaTileOverlay> m_overlay;
    QPointer<QPushButton> m_upload;
    QPointer<QPushButton> m_replace;
    QPointer<QPushButton> m_remove;
};

} // namespace zv::create_page

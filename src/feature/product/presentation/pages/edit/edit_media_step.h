#pragma once

#include "core/utils/job.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"
#include "shared/widgets/app_video_tile.h"
#include "shared/widgets/custom_upload_widget.h"

#include <QCoro/QCoroFwd>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zv::create_page {
class MediaTileOverlay;
}

namespace zv::edit_wizard {

class EditMediaGrid;
class EditMediaUploads;

// What the media step reaches outside itself; tests swap the pickers and the player.
struct EditMediaDeps {
    // Several pictures at quality 85, as many as the user takes; empty when cancelled. The
    // pickers are bound to the widget they are given.
    std::function<Job<QList<PickedFile>>(QWidget *)> pickImages;
    std::function<QCoro::Task<std::optional<MediaSource>>(QWidget *)> chooseVideoSource;
    std::function<Job<std::optional<PickedFile>>(QWidget *, MediaSource)> pickVideo;
    std::function<std::optional<QString>()> accessToken;
    VideoTileDeps tileDeps;
};

// The registry's pickers: the file dialogs, the video source sheet and the signed-in token.
EditMediaDeps editMediaDeps();

// Step 1 of the editing wizard: the product's pictures (add, delete, reorder, cover) and its
// video, drawn from the uploads object the wizard holds.
class EditMediaStep final : public EditStepScrollView {
    Q_OBJECT
public:
    EditMediaStep(const OrderedVariantMap &editData, std::shared_ptr<EditMediaUploads> uploads, EditMediaDeps deps,
                  QWidget *parent = nullptr);
    ~EditMediaStep() override;

    void setEditData(const OrderedVariantMap &editData);

    Job<> pickImages();
    Job<> pickVideo();
    // A drop of the tile at visible index `from` on the one at `to`.
    void dropTile(int from, int to);

    QString errorText() const { return m_error.value_or(QString()); }
    bool isPickingImages() const { return m_pickingImages; }
    bool isPickingVideo() const { return m_pickingVideo; }
    std::optional<int> draggingIndex() const { return m_draggingIndex; }
    EditMediaGrid *grid() const { return m_grid; }
    EditMediaUploads *uploads() const { return m_uploads.get(); }

private:
    void render();
    void renderImages();
    void renderVideo();
    void setError(std::optional<QString> error);
    void startDrag(int index);

    OrderedVariantMap m_data;
    std::shared_ptr<EditMediaUploads> m_uploads;
    EditMediaDeps m_deps;
    bool m_pickingImages = false;
    bool m_pickingVideo = false;
    std::optional<QString> m_error;
    std::optional<int> m_draggingIndex;

    QWidget *m_errorBanner;
    QLabel *m_errorLabel;
    QLabel *m_stats;
    EditMediaGrid *m_grid;
    QPushButton *m_empty;
    QPushButton *m_addMore;
    EField *m_url;
    QWidget *m_videoHost;
    int m_videoBlock = -1;
    QString m_videoShownUrl;
    QPointer<AppVideoTile> m_videoTile;
    QPointer<create_page::MediaTileOverlay> m_videoOverlay;
    QPointer<QPushButton> m_videoUpload;
    QPointer<QPushButton> m_videoReplace;
    QPointer<QPushButton> m_videoRemove;
};

} // namespace zv::edit_wizard

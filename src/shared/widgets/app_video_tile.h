#pragma once

#include "core/utils/job_fwd.h"
#include "shared/widgets/video_playback.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;

namespace zv {

enum class VideoTileErrorType { missingSource, invalidUrl, loadFailed };

struct VideoTileError {
    VideoTileErrorType type;
    QString text;
    bool operator==(const VideoTileError &) const = default;
};

// What a tile needs from outside; tests swap the player and the network.
struct VideoTileDeps {
    VideoPlaybackFactory playback;       // default: the platform's player
    QNetworkAccessManager *network = nullptr; // default: the tile's own
    std::optional<QString> videoApiBaseUrl; // default: the setting
};

// One product video in a card-like tile: a placeholder while it loads, then the picture
// with a play badge, or an error panel with "Retry". Server paths get the signed-in
// user's token and the signed address the endpoint hands out.
class AppVideoTile final : public QWidget {
    Q_OBJECT
public:
    AppVideoTile(std::optional<QString> url, std::optional<QString> localFile = std::nullopt, qreal radius = 12,
                 std::function<void()> onFullScreen = {}, std::optional<QString> accessToken = std::nullopt,
                 QWidget *parent = nullptr, VideoTileDeps deps = {});
    ~AppVideoTile() override;

    // A different URL or file releases the player and loads again; the same one does nothing.
    void setSource(std::optional<QString> url, std::optional<QString> localFile);
    void setAccessToken(std::optional<QString> token) { m_token = std::move(token); }
    void retry();

    bool isLoading() const { return m_loading; }
    bool isReady() const;
    std::optional<VideoTileError> error() const { return m_error; }
    QString errorText() const;
    QString labelText() const;
    VideoPlayback *playback() const { return m_playback.get(); }

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startLoad();
    Job<> load(int loadId);
    void fail(VideoTileErrorType type, const QString &text = {});
    void release();
    void refreshView();
    qreal aspect() const;

    std::optional<QString> m_url;
    std::optional<QString> m_file;
    qreal m_radius;
    std::function<void()> m_onFullScreen;
    std::optional<QString> m_token;
    VideoPlaybackFactory m_factory;
    QNetworkAccessManager *m_network;
    QString m_base;

    std::unique_ptr<VideoPlayback> m_playback;
    QPointer<QWidget> m_view;
    bool m_loading = false;
    std::optional<VideoTileError> m_error;
    int m_loadId = 0;

    QWidget *m_errorPanel;
    QLabel *m_errorLabel;
    QPushButton *m_retry;
    QWidget *m_tapArea;
    QPushButton *m_fullScreen;
};

} // namespace zv

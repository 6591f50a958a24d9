#include "shared/widgets/bearer_stream_device.h"
#include "shared/widgets/media_backend.h"
#include "shared/widgets/video_playback.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QVideoSink>
#include <QVideoWidget>

namespace zv {

namespace {

class MediaPlayback final : public VideoPlayback {
public:
    MediaPlayback() : m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)), m_view(new QVideoWidget)
    {
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_view.data());
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (m_settled)
                return;
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                m_settled = true;
                m_loaded = true;
                Q_EMIT loadFinished(true, QString());
            } else if (status == QMediaPlayer::InvalidMedia) {
                settleFailed(m_player->errorString().isEmpty() ? QStringLiteral("invalid media") : m_player->errorString());
            }
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
            settleFailed(text);
        });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayback::changed);
        connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayback::changed);
        connect(m_player, &QMediaPlayer::metaDataChanged, this, &VideoPlayback::changed);
    }

    ~MediaPlayback() override
    {
        m_player->stop();
        delete m_view.data();
    }

    void load(const VideoSource &source) override
    {
        if (!source.localFile.isEmpty()) {
            m_player->setSource(QUrl::fromLocalFile(source.localFile));
        } else if (source.headers.isEmpty()) {
            m_player->setSource(source.url);
        } else {
            auto *device = new BearerStreamDevice(&m_network, source.url, source.headers, this);
            connect(device, &BearerStreamDevice::failed, this, [this](const QString &error) { settleFailed(error); });
            m_player->setSourceDevice(device, source.url);
        }
    }

    bool isLoaded() const override { return m_loaded; }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    qint64 durationMs() const override { return m_player->duration(); }
    qreal aspectRatio() const override
    {
        QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
        if (size.isEmpty() && m_player->videoSink())
            size = m_player->videoSink()->videoSize();
        return size.isEmpty() ? 0.0 : qreal(size.width()) / size.height();
    }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    QWidget *takeView() override { return m_view.data(); }

private:
    void settleFailed(const QString &error)
    {
        if (m_settled)
            return;
        m_settled = true;
        Q_EMIT loadFinished(false, error);
    }

    QNetworkAccessManager m_network;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QPointer<QVideoWidget> m_view;
    bool m_settled = false;
    bool m_loaded = false;
};

} // namespace

std::unique_ptr<VideoPlayback> makeMediaPlayback()
{
    preferFfmpegMediaBackend();
    return std::make_unique<MediaPlayback>();
}

} // namespace zv

#include "shared/widgets/bearer_stream_device.h"
#include "shared/widgets/media_module.h"
#include "shared/widgets/video_playback.h"

#include <QNetworkAccessManager>

#include <memory>

namespace zv {

namespace {

class MediaPlayback final : public VideoPlayback {
public:
    MediaPlayback()
    {
        if (const MediaModuleApi *api = mediaModule()) {
            m_backend.reset(api->player(MediaPlayerCallbacks{
                [this] {
                    if (m_settled)
                        return;
                    m_settled = true;
                    m_loaded = true;
                    Q_EMIT loadFinished(true, QString());
                },
                [this](const QString &error) { settleFailed(error); },
                [this] { Q_EMIT changed(); },
            }));
        }
    }

    void load(const VideoSource &source) override
    {
        if (!m_backend) {
            settleFailed(QStringLiteral("video playback is not available"));
            return;
        }
        if (!source.localFile.isEmpty()) {
            m_backend->setSource(QUrl::fromLocalFile(source.localFile));
        } else if (source.headers.isEmpty()) {
            m_backend->setSource(source.url);
        } else {
            auto *device = new BearerStreamDevice(&m_network, source.url, source.headers, this);
            connect(device, &BearerStreamDevice::failed, this, [this](const QString &error) { settleFailed(error); });
            m_backend->setSourceDevice(device, source.url);
        }
    }

    bool isLoaded() const override { return m_loaded; }
    bool isPlaying() const override { return m_backend && m_backend->isPlaying(); }
    qint64 durationMs() const override { return m_backend ? m_backend->durationMs() : 0; }
    qreal aspectRatio() const override { return m_backend ? m_backend->aspectRatio() : 0.0; }
    void play() override
    {
        if (m_backend)
            m_backend->play();
    }
    void pause() override
    {
        if (m_backend)
            m_backend->pause();
    }
    QWidget *takeView() override { return m_backend ? m_backend->view() : nullptr; }

private:
    void settleFailed(const QString &error)
    {
        if (m_settled)
            return;
        m_settled = true;
        Q_EMIT loadFinished(false, error);
    }

    QNetworkAccessManager m_network;
    // Goes first, before the stream devices it reads, which are children of this object.
    std::unique_ptr<MediaPlayerBackend> m_backend;
    bool m_settled = false;
    bool m_loaded = false;
};

} // namespace

std::unique_ptr<VideoPlayback> makeMediaPlayback()
{
    return std::make_unique<MediaPlayback>();
}

} // namespace zv

/*
 * Plays a video through the player that the media module supplies. A local file goes straight to
 * the player; any other source is first copied by a VideoSpool, which opens its stream through the
 * factory, and the player gets the copy's path once the spool reports success. The first outcome,
 * from the spool or from the player, settles the load and is emitted as loadFinished; later ones
 * are dropped.
 */
#include "shared/widgets/bearer_stream_device.h"
#include "shared/widgets/media_module.h"
#include "shared/widgets/video_playback.h"
#include "shared/widgets/video_spool.h"

#include <QFileInfo>
#include <QNetworkAccessManager>

#include <algorithm>
#include <memory>

namespace zv {

namespace {

QIODevice *networkStream(const VideoSource &source, QObject *owner)
{
    auto *network = new QNetworkAccessManager(owner);
    return new BearerStreamDevice(network, source.url, source.headers, owner);
}

// ".mp4" from the address's last segment, when it looks like an extension.
QString suffixOf(const QUrl &url)
{
    // Only the path is read, so a query does not disturb the result: "/clips/a.mp4" gives ".mp4",
    // while an ending of six characters or one with a dash gives an empty string.
    const QString suffix = QFileInfo(url.path()).suffix();
    const bool plain = !suffix.isEmpty() && suffix.size() <= 5
                       && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return plain ? QStringLiteral(".") + suffix : QString();
}

class MediaPlayback final : public VideoPlayback {
public:
    // An empty factory selects networkStream, which is how makeMediaPlayback gets the default.
    explicit MediaPlayback(VideoStreamFactory streams) : m_streams(streams ? std::move(streams) : networkStream)
    {
        if (const MediaModuleApi *api = mediaModule()) {
            m_backend.reset(api->player(MediaPlayerCallbacks{
                [this] {
                    if (m_settled)
                        return;
                    // Both flags are set before the signal, so a slot that asks isLoaded() already
                    // sees true.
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
        // This failure is emitted from within load(), so a listener must be connected before
        // load() is called.
        if (!m_backend) {
            settleFailed(QStringLiteral("video playback is not available"));
            return;
        }
        if (!source.localFile.isEmpty()) {
            m_backend->setSource(QUrl::fromLocalFile(source.localFile));
            return;
        }
        // The stream lambda holds its own copies of the factory and the source, so it does not
        // depend on the caller's `source` after load() returns.
        m_spool = std::make_unique<VideoSpool>(
            [streams = m_streams, source](QObject *owner) { return streams(source, owner); }, suffixOf(source.url),
            [this](bool ok, const QString &error) {
                if (!ok)
                    settleFailed(error);
                else if (m_backend)
                    m_backend->setSource(QUrl::fromLocalFile(m_spool->filePath()));
            });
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
    // The view still belongs to the backend, which deletes it unless it was deleted earlier; it is
    // null without the module.
    QWidget *takeView() override { return m_backend ? m_backend->view() : nullptr; }

private:
    // An error that arrives after a successful load, or a second error, emits nothing.
    void settleFailed(const QString &error)
    {
        if (m_settled)
            return;
        m_settled = true;
        Q_EMIT loadFinished(false, error);
    }

    VideoStreamFactory m_streams;
    // The copy the player reads; it outlives the player, which goes first.
    std::unique_ptr<VideoSpool> m_spool;
    // Members are destroyed in reverse order of declaration, so this one must stay below m_spool.
    std::unique_ptr<MediaPlayerBackend> m_backend;
    bool m_settled = false;
    bool m_loaded = false;
};

} // namespace

std::unique_ptr<VideoPlayback> makeMediaPlayback()
{
    return std::make_unique<MediaPlayback>(VideoStreamFactory());
}

std::unique_ptr<VideoPlayback> makeMediaPlaybackWith(VideoStreamFactory streams)
{
    return std::make_unique<MediaPlayback>(std::move(streams));
}

} // namespace zv

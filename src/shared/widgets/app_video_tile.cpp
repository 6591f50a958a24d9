/*
 * Loads one video from a local file or a URL, lays controls over it, and falls back to an error
 * panel that offers another try. startLoad() numbers each attempt in m_loadId; load() then drops
 * the old player, resolves the address, makes a new player and waits for its loadFinished. That
 * number tells late answers from current ones. m_loading, m_error and m_playback together hold the
 * state, from which refreshView() derives what is visible and paintEvent() what is drawn, so a
 * change to them needs a refreshView() afterwards.
 */
#include "shared/widgets/app_video_tile.h"

#include "core/network/application_network.h"
#include "core/services/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace zv {

namespace {

// Draws itself through a function that runs at each paint, so it shows the tile's state as it is
// then. It has no Q_OBJECT, so the tile looks it up as a plain QWidget by object name.
class Painted final : public QWidget {
public:
    using Paint = std::function<void(QPainter &, const QRect &)>;
    Painted(const QString &name, Paint paint, QWidget *parent) : QWidget(parent), m_paint(std::move(paint))
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, rect());
    }

private:
    Paint m_paint;
};

// The transparent layer that toggles playing and paused.
class TapArea final : public QWidget {
public:
    TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("video_tile_tap_area"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Used both to paint the badge and to measure it in refreshView(); with different fonts the
// badge's width would not fit its text.
QFont badgeFont()
{
    QFont f = AppTheme::current().font(TextRole::labelSmall);
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

AppVideoTile::AppVideoTile(std::optional<QString> url, std::optional<QString> localFile, qreal radius,
                           std::function<void()> onFullScreen, std::optional<QString> accessToken, QWidget *parent,
                           VideoTileDeps deps)
    : QWidget(parent), m_url(std::move(url)), m_file(std::move(localFile)), m_radius(radius),
      m_onFullScreen(std::move(onFullScreen)), m_token(std::move(accessToken)),
      m_factory(deps.playback ? std::move(deps.playback) : VideoPlaybackFactory(makeMediaPlayback)),
      // Lookups finish even when their tile has gone (the answer is then dropped).
      m_network(deps.network ? deps.network : applicationNetwork()),
      m_base(deps.videoApiBaseUrl ? *deps.videoApiBaseUrl : AppSettings::current().videoApiBaseUrl)
{
    setObjectName(QStringLiteral("appVideoTile"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const ColorScheme &s = AppTheme::current().scheme();

    m_errorPanel = new QWidget(this);
    m_errorPanel->setObjectName(QStringLiteral("videoTileErrorPanel"));
    auto *column = new QVBoxLayout(m_errorPanel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addStretch(1);
    auto *icon = plainLabel(m_errorPanel);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), s.error, 24, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_errorLabel = plainLabel(m_errorPanel);
    m_errorLabel->setObjectName(QStringLiteral("videoTileErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    QFont ef = AppTheme::current().font(TextRole::bodySmall);
    ef.setPixelSize(12);
    ef.setWeight(QFont::DemiBold);
    m_errorLabel->setFont(ef);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(s.onErrorContainer.name()));
    m_errorLabel->setMaximumHeight(QFontMetrics(ef).lineSpacing() * 4 + 2);
    column->addWidget(m_errorLabel);
    column->addSpacing(12);
    m_retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), AppTheme::current().filledButton().foreground, 18), QString(),
                              m_errorPanel);
    m_retry->setObjectName(QStringLiteral("video_tile_retry"));
    m_retry->setProperty("variant", QStringLiteral("filled"));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, &AppVideoTile::retry);
    applyTexts(this, [this] {
        m_retry->setText(kitText("common.retry", "Retry"));
        m_errorLabel->setText(errorText());
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);

    new Painted(
        QStringLiteral("video_tile_badge"),
        [this](QPainter &p, const QRect &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 115));
            p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
            const bool playing = m_playback && m_playback->isPlaying();
            p.drawPixmap(10, (r.height() - 16) / 2,
                         SvgIcon::pixmap(playing ? QStringLiteral("pause") : QStringLiteral("play"), Qt::white, 16,
                                         devicePixelRatioF()));
            p.setFont(badgeFont());
            p.setPen(Qt::white);
            const QFontMetrics fm(badgeFont());
            const QString duration = video_source::formatDuration(m_playback ? m_playback->durationMs() : 0);
            // The text starts at 32: 10 for the margin, 16 for the icon, 6 for the gap.
            // refreshView() adds up the same numbers for the badge's width, so change both
            // together.
            int x = 10 + 16 + 6;
            p.drawText(QRect(x, 0, fm.horizontalAdvance(duration) + 1, r.height()), Qt::AlignVCenter, duration);
            x += fm.horizontalAdvance(duration) + 8;
            const QString name = labelText();
            if (!name.isEmpty())
                p.drawText(QRect(x, 0, 180, r.height()), Qt::AlignVCenter, fm.elidedText(name, Qt::ElideRight, 180));
        },
        this);
    auto *play = new Painted(
        QStringLiteral("video_tile_play"),
        [this](QPainter &p, const QRect &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 90));
            p.drawEllipse(r);
            // In a 54 px box center() is 26, so the icon starts at 10 and its 34 px leave 10 on
            // the far side too.
            p.drawPixmap(r.center().x() - 16, r.center().y() - 16,
                         SvgIcon::pixmap(QStringLiteral("play"), Qt::white, 34, devicePixelRatioF()));
        },
        this);
    play->setFixedSize(54, 54);
    m_tapArea = new TapArea(
        [this] {
            // isReady() also proves that m_playback is set, which the toggle below relies on.
            if (!isReady())
                return;
            m_playback->isPlaying() ? m_playback->pause() : m_playback->play();
        },
        this);
    m_fullScreen = new QPushButton(SvgIcon::icon(QStringLiteral("fullscreen"), Qt::white, 20), QString(), this);
    m_fullScreen->setObjectName(QStringLiteral("video_tile_fullscreen"));
    m_fullScreen->setCursor(Qt::PointingHandCursor);
    m_fullScreen->setFixedSize(34, 34);
    m_fullScreen->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,89); border: none; border-radius: 17px; }"));
    connect(m_fullScreen, &QPushButton::clicked, this, [this] {
        if (m_onFullScreen)
            m_onFullScreen();
    });
    // Must come last: load() calls refreshView(), which uses the badge, the play mark, the tap
    // area and the buttons made above.
    startLoad();
}

AppVideoTile::~AppVideoTile()
{
    release();
}

// After a failure the same source still counts as unchanged, so retry() is the way to load it
// again. A new token alone starts nothing; the next load uses it.
void AppVideoTile::setSource(std::optional<QString> url, std::optional<QString> localFile)
{
    if (url == m_url && localFile == m_file)
        return;
    m_url = std::move(url);
    m_file = std::move(localFile);
    startLoad();
}

void AppVideoTile::retry()
{
    if (!m_loading)
        startLoad();
}

bool AppVideoTile::isReady() const
{
    // Ready once the tile has taken the player's answer, not when the player alone says so.
    return m_playback && !m_loading && m_playback->isLoaded();
}

QString AppVideoTile::errorText() const
{
    if (!m_error)
        return {};
    switch (m_error->type) {
    case VideoTileErrorType::missingSource:
        return kitText("shared_widgets.video_tile.missing_source", "Missing video source");
    case VideoTileErrorType::invalidUrl:
        return kitText("shared_widgets.video_tile.invalid_url", "Invalid video URL");
    case VideoTileErrorType::loadFailed:
        break;
    }
    return kitText("shared_widgets.video_tile.load_failed", "Failed to load video: {error}")
        .replace(QStringLiteral("{error}"), m_error->text);
}

QString AppVideoTile::labelText() const
{
    return video_source::labelText(m_file, m_url);
}

void AppVideoTile::startLoad()
{
    // Raising the number makes an earlier attempt stale, even one still waiting for its address.
    // Source A loads as 1, setSource() with B makes it 2, and when A's lookup ends it finds 1 != 2
    // and returns without touching B's state.
    const int id = ++m_loadId;
    (void)load(id);
}

Job<> AppVideoTile::load(int loadId)
{
    release();
    m_loading = true;
    m_error.reset();
    refreshView();
    // A non-empty local file wins over the URL. An empty file name counts as none and a URL of
    // blanks as missing, so the two together end in missingSource.
    const bool hasFile = m_file && !m_file->isEmpty();
    if (!hasFile && (!m_url || m_url->trimmed().isEmpty())) {
        fail(VideoTileErrorType::missingSource);
        co_return;
    }
    VideoSource source;
    if (hasFile) {
        source.localFile = *m_file;
    } else {
        // The only point where load() suspends; a local file goes straight on to the player. Other
        // calls can run during the wait, so the number is checked before anything is written.
        const std::optional<QUrl> address =
            co_await video_source::resolvePlayableUri(*m_network, *m_url, m_token, m_base);
        if (loadId != m_loadId)
            co_return;
        if (!address) {
            fail(VideoTileErrorType::invalidUrl);
            co_return;
        }
        source.url = *address;
        source.headers = video_source::httpHeaders(*address, m_token, m_base);
    }
    m_playback = m_factory();
    if (!m_playback) {
        // No player on this machine (no media module): the tile says so instead of connecting to nothing.
        fail(VideoTileErrorType::loadFailed, QStringLiteral("no video player"));
        co_return;
    }
    VideoPlayback *playback = m_playback.get();
    // Queued: a player may answer from inside load(), and the answer may release it.
    connect(
        playback, &VideoPlayback::loadFinished, this,
        [this, playback, loadId](bool ok, const QString &error) {
            // A queued answer can still arrive after its player has been destroyed, so the pointer
            // is only compared until this check has passed. The number is needed as well, since a
            // new player could be given the address of a freed one.
            if (loadId != m_loadId || m_playback.get() != playback)
                return;
            if (!ok) {
                release();
                fail(VideoTileErrorType::loadFailed, video_source::failureText(error));
                return;
            }
            // isReady() stays false until this is cleared, so it must precede the calls below that
            // depend on it.
            m_loading = false;
            m_view = playback->takeView();
            if (m_view) {
                // The new child lands hidden and above its siblings; refreshView() shows it and,
                // through resizeEvent(), raises the overlays over it again.
                m_view->setParent(this);
                m_view->setObjectName(QStringLiteral("video_tile_view"));
            }
            updateGeometry();
            refreshView();
        },
        Qt::QueuedConnection);
    // While the tile is loading isReady() is false, so this changes nothing visible; later it
    // picks up a new aspect ratio, duration or playing state.
    connect(playback, &VideoPlayback::changed, this, [this] {
        updateGeometry();
        refreshView();
    });
    // Called after both connections are made, so that an answer given inside load() is not lost.
    playback->load(source);
}

void AppVideoTile::fail(VideoTileErrorType type, const QString &text)
{
    // Cleared so that retry() will act and refreshView() enables its button again.
    m_loading = false;
    m_error = VideoTileError{type, text};
    refreshView();
}

void AppVideoTile::release()
{
    // The picture disappears before its player does. m_view is a QPointer, so a view deleted
    // elsewhere reads as null here.
    if (m_view)
        m_view->hide();
    m_playback.reset();
}

qreal AppVideoTile::aspect() const
{
    // Only a ready player is asked. Until then, or for a ratio of 0 or less, the tile takes 16:9:
    // 320 wide gives 180 high, where a 4:3 video would give 240.
    const qreal ratio = isReady() ? m_playback->aspectRatio() : 0;
    return ratio > 0 ? ratio : 16.0 / 9.0;
}

int AppVideoTile::heightForWidth(int width) const
{
    return int(std::lround(width / aspect()));
}

QSize AppVideoTile::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void AppVideoTile::refreshView()
{
    const bool ready = isReady();
    const bool error = m_error.has_value();
    m_errorPanel->setVisible(error);
    if (error)
        m_errorLabel->setText(errorText());
    m_retry->setEnabled(!m_loading);
    if (m_view)
        m_view->setVisible(ready && !error);
    auto *badge = findChild<QWidget *>(QStringLiteral("video_tile_badge"));
    auto *play = findChild<QWidget *>(QStringLiteral("video_tile_play"));
    badge->setVisible(!error && ready);
    play->setVisible(!error && ready && !m_playback->isPlaying());
    m_tapArea->setVisible(!error && ready);
    m_fullScreen->setVisible(!error && m_onFullScreen);
    if (badge->isVisible()) {
        const QFontMetrics fm(badgeFont());
        // A 30 px duration and a 50 px name give 10 + 16 + 6 + 30 + 10 = 72, then 8 + 51 more, 131
        // in all. The name's share stops at 180, the width at which the painter elides it.
        int w = 10 + 16 + 6 + fm.horizontalAdvance(video_source::formatDuration(m_playback->durationMs())) + 10;
        if (const QString name = labelText(); !name.isEmpty())
            w += 8 + std::min(180, fm.horizontalAdvance(name) + 1);
        badge->setProperty("durationText", video_source::formatDuration(m_playback->durationMs()));
        badge->setProperty("nameText", labelText());
        badge->resize(w, std::max(16, fm.height()) + 12);
    }
    // The badge may have a new size and the view may be new, so positions and stacking are redone
    // without a real resize; the null event makes resizeEvent() skip the base class.
    resizeEvent(nullptr);
    update();
}

void AppVideoTile::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    m_errorPanel->setGeometry(rect());
    if (m_view)
        m_view->setGeometry(rect());
    auto *badge = findChild<QWidget *>(QStringLiteral("video_tile_badge"));
    auto *play = findChild<QWidget *>(QStringLiteral("video_tile_play"));
    badge->move(10, height() - 10 - badge->height());
    play->move((width() - play->width()) / 2, (height() - play->height()) / 2);
    m_tapArea->setGeometry(rect());
    m_fullScreen->move(width() - 6 - m_fullScreen->width(), 6);
    // Each raise() goes above the one before. The full-screen button ends up over the tap area, so
    // its clicks are not taken as play or pause.
    badge->raise();
    play->raise();
    m_tapArea->raise();
    m_fullScreen->raise();
}

void AppVideoTile::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    if (m_error) {
        p.fillRect(rect(), withOpacity(s.errorContainer, 0.55));
        return;
    }
    if (isReady())
        return;
    p.fillRect(rect(), withOpacity(s.surfaceContainerHighest, 0.35));
    const QPoint c = rect().center();
    if (m_loading) {
        p.setPen(QPen(s.primary, 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: from the top, 270 degrees clockwise, which makes a
        // three-quarter ring.
        p.drawArc(QRect(c.x() - 11, c.y() - 11, 22, 22), 90 * 16, -270 * 16);
    } else {
        p.drawPixmap(c.x() - 17, c.y() - 17,
                     SvgIcon::pixmap(QStringLiteral("video_file"), s.onSurfaceVariant, 34, devicePixelRatioF()));
    }
}

} // namespace zv

/*
 * Draws a clickable settings tile that shows whether a store's Telegram chat is linked and opens
 * the Telegram page. The constructor builds the labels once, and refresh() then repaints them from
 * two members, the linked flag and the chat type. checkStatus() sets those members from the
 * service's answer and calls refresh() again. A left click goes through openPage(), which waits
 * for the page's job to finish and then asks for the status once more.
 */
#include "feature/store/presentation/widgets/telegram_nav_tile.h"

#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "feature/store/presentation/widgets/telegram_page_widgets.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zv {

// Labels and layouts are made once here, and whatever depends on the link status is left to
// refresh(). Colours for the frame, divider and arrow are read from the theme at this point only.
TelegramNavTile::TelegramNavTile(TelegramServices services, std::function<Job<>()> open, QWidget *parent)
    : QFrame(parent), m_services(std::move(services)), m_open(std::move(open))
{
    // A caller may leave the client empty; the shared one from the service locator is then used,
    // so checkStatus() can call it without a test of its own.
    if (!m_services.client)
        m_services.client = sl().get<ApiClient>();
    setObjectName(QStringLiteral("telegramNavTile"));
    setCursor(Qt::PointingHandCursor);
    const ColorScheme &scheme = AppTheme::current().scheme();
    // The #telegramNavTile selector keeps the border and radius on this frame. Without it the
    // child labels and frames, which inherit style sheets, would be drawn with them too.
    setStyleSheet(QStringLiteral("QFrame#telegramNavTile { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *mark = plainLabel(this);
    mark->setPixmap(SvgIcon::pixmap(QStringLiteral("telegram/send"), telegram_ui::kBlue, 18, devicePixelRatioF()));
    heading->addWidget(mark);
    heading->addWidget(telegram_ui::title(QStringLiteral("Telegram Notifications"), this), 1);
    column->addLayout(heading);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(scheme.outlineVariant.name()));
    column->addWidget(divider);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_icon = plainLabel(this);
    m_icon->setObjectName(QStringLiteral("telegramTileIcon"));
    m_icon->setFixedSize(40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = telegram_ui::title(QString(), this);
    m_title->setObjectName(QStringLiteral("telegramTileTitle"));
    m_subtitle = telegram_ui::note(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("telegramTileSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto *arrow = plainLabel(this);
    arrow->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 20, devicePixelRatioF()));
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(arrow);
    column->addLayout(row);

    m_hint = new QFrame(this);
    m_hint->setObjectName(QStringLiteral("telegramTileHint"));
    m_hint->setStyleSheet(QStringLiteral("QFrame#telegramTileHint { background: #E3F2FD; border-radius: 10px; }"));
    auto *hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(10, 8, 10, 8);
    auto *flash = plainLabel(m_hint);
    flash->setPixmap(SvgIcon::pixmap(QStringLiteral("flash_on"), telegram_ui::kBlue, 16, devicePixelRatioF()));
    auto *hintText = telegram_ui::note(QStringLiteral("Link a Telegram group for instant order alerts with Accept/Reject buttons"), m_hint);
    hintText->setStyleSheet(QStringLiteral("color: #1565C0; background: transparent;"));
    hintRow->addWidget(flash, 0, Qt::AlignTop);
    hintRow->addWidget(hintText, 1);
    column->addWidget(m_hint);

    // Must come after every label and the hint exist, because refresh() writes to them all.
    // m_linked still holds false, so the tile starts with the invitation to link until an answer
    // arrives.
    refresh();
    (void)checkStatus();
}

// Reads the answer into locals first and copies them to the members only when all of it has been
// read. A failed request therefore cannot leave a new linked flag beside an old chat type.
Job<> TelegramNavTile::checkStatus()
{
    // The local shared pointer keeps the client alive while the coroutine is suspended on the
    // request.
    std::shared_ptr<ApiClient> client = m_services.client;
    bool linked = false;
    std::optional<QString> chatType;
    try {
        const ApiResponse<QJsonValue> answer = co_await client->get<QJsonValue>(QStringLiteral("my/telegram/store-status"));
        const QJsonObject data = telegramDataObject(answer.data.value_or(QJsonValue()));
        // Only the JSON boolean true counts as linked; a number 1, the text "true" or a missing
        // key all give false.
        linked = data.value(QLatin1String("linked")) == QJsonValue(true);
        chatType = telegramText(data, "chat_type");
    } catch (const std::exception &) {
        // The tile keeps what it showed.
        co_return;
    }
    m_linked = linked;
    m_chatType = chatType;
    refresh();
}

// Uses nothing but m_linked, m_chatType and the theme, so it can be called again at any time after
// construction.
void TelegramNavTile::refresh()
{
    const bool group = TgStoreState::telegramIsGroup(m_chatType);
    const QColor colour = m_linked ? telegram_ui::kGreen : telegram_ui::kBlue;
    // The condition groups as (not linked, or group). An unlinked tile shows "people" in blue, a
    // linked group "people" in green, and any other linked chat "telegram/send" in green.
    const QString icon = !m_linked || group ? QStringLiteral("people") : QStringLiteral("telegram/send");
    m_icon->setProperty("icon", icon);
    m_icon->setPixmap(SvgIcon::pixmap(icon, colour, 22, devicePixelRatioF()));
    // HexArgb keeps the alpha that a plain name() would drop: green at alpha 36 becomes #242e7d32,
    // a pale wash behind the solid icon.
    m_icon->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 10px;")
                              .arg(telegram_ui::tint(colour, 36).name(QColor::HexArgb)));
    m_title->setText(m_linked ? QStringLiteral("Telegram Connected") : QStringLiteral("Connect Store Group"));
    if (m_linked)
        m_subtitle->setText(group ? QStringLiteral("Store Group Connected") : QStringLiteral("Telegram Connected"));
    else
        m_subtitle->setText(QStringLiteral("Link a store group"));
    m_subtitle->setStyleSheet(m_linked ? QStringLiteral("color: %1; border: none; background: transparent;").arg(telegram_ui::kGreen.name())
                                       : QStringLiteral("color: %1; border: none; background: transparent;")
                                             .arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    m_hint->setVisible(!m_linked);
}

// The release must fall inside the tile, so dragging off it before letting go cancels the click.
void TelegramNavTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPage();
}

// Without an open function a click does nothing. Otherwise the page's job is awaited before the
// status is read again, so a link made or removed on the page can show on the tile.
void TelegramNavTile::openPage()
{
    if (!m_open)
        return;
    // The tile and the function are passed as parameters, which are copied into the coroutine's
    // frame. Captures would live in the lambda object, which is gone once openPage() returns while
    // the page is still open.
    auto run = [](QPointer<TelegramNavTile> tile, std::function<Job<>()> open) -> Job<> {
        co_await open();
        co_await tile->checkStatus();
    };
    (void)run(QPointer<TelegramNavTile>(this), m_open);
}

} // namespace zv

/*
 * Shows the settings of a store whose Telegram chat is linked: the chat, alert routing, a sample
 * alert, alert switches, language, quick actions and disconnecting. The constructor builds the
 * cards once and keeps pointers to the parts that change; refresh() then copies the state's record
 * into them. Clicks do not alter the record here: they call an operation on the state object, or a
 * callback in the actions for unlinking, the command list and disconnecting. The rows for separate
 * groups are the exception to the build-once scheme, as they are rebuilt on each refresh in
 * separate mode.
 */
#include "feature/store/presentation/widgets/telegram_linked_section.h"

#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/store/presentation/cubit/telegram_store_body_state.h"
#include "feature/store/presentation/widgets/telegram_alert_preview.h"
#include "feature/store/presentation/widgets/telegram_page_widgets.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace zv {

namespace {

// Selection is drawn purely by swapping the whole style sheet, so a chip needs a new style each
// time its state changes.
QString linkedChipStyle(bool selected)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; border-radius: 12px; padding: 10px; text-align: center; }")
            .arg(telegram_ui::kBlue.name());
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 10px; text-align: center; }")
        .arg(scheme.surface.name(), scheme.onSurface.name(), scheme.outlineVariant.name());
}

// The chip gets no style here; refresh() sets it from the record. The minimum height leaves room
// for the two-line texts the callers pass.
QPushButton *linkedChip(const char *name, const QString &text, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(QLatin1String(name));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(56);
    return chip;
}

QWidget *linkedDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::current().scheme().outlineVariant.name()));
    return line;
}

// Puts both languages in one rich text label, so that they wrap together as a single paragraph
// instead of as two columns.
QLabel *linkedTitleWithKhmer(const QString &title, const QString &khmer, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Both texts are escaped because the label parses them as HTML. The three-argument arg() fills
    // the places in one pass, so a percent sign inside a title is not taken for a place marker.
    label->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;<span style=\"color:%3; font-size:11px;\">%2</span>")
                       .arg(title.toHtmlEscaped(), khmer.toHtmlEscaped(), AppTheme::current().scheme().onSurfaceVariant.name()));
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return label;
}

} // namespace

// The state must not be null here, as its services are read while building. Later code tests
// m_state before use, because the section can outlive the state.
TelegramLinkedSection::TelegramLinkedSection(TelegramStoreBodyState *state, TelegramLinkedActions actions, QWidget *parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("telegramLinkedSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildChannelCard());
    column->addWidget(telegram_ui::sectionLabel(QStringLiteral("telegram/route"), QStringLiteral("Notification Routing"), this));
    column->addWidget(buildRouting());
    // The card starts without rows. refresh() shows it and fills it through m_separateRows when
    // the record asks for separate routing.
    m_separateCard = telegram_ui::card("telegramSeparateCard", this);
    m_separateRows = new QVBoxLayout(m_separateCard);
    m_separateRows->setContentsMargins(12, 6, 12, 6);
    m_separateRows->setSpacing(0);
    column->addWidget(m_separateCard);
    column->addWidget(telegram_ui::sectionLabel(QStringLiteral("telegram/robot"), QStringLiteral("How Order Alerts Work"), this));
    // The preview shares the state's clock and feedback length, so its timing follows the same
    // services as the rest of the page.
    m_preview = new TelegramAlertPreviewCard(state->services().clock, state->services().feedbackMs, this);
    column->addWidget(m_preview);
    column->addWidget(telegram_ui::sectionLabel(QStringLiteral("telegram/bell"), QStringLiteral("Notification Settings"), this));
    column->addWidget(buildToggles());
    column->addWidget(telegram_ui::sectionLabel(QStringLiteral("telegram/translate"), QStringLiteral("Notification Language"), this));
    column->addWidget(buildLanguage());
    column->addWidget(telegram_ui::sectionLabel(QStringLiteral("flash_on"), QStringLiteral("Quick Actions"), this));
    column->addWidget(buildQuickActions());
    column->addWidget(telegram_ui::sectionLabel(QStringLiteral("telegram/danger"), QStringLiteral("Danger Zone"), this));
    column->addWidget(buildDisconnect());
    // Must come last: it writes to labels, chips and switches that the build methods above create.
    refresh();
}

// Lays out the fixed parts and leaves the icon, the name line and the chat id line blank; their
// content depends on the record and is set in refresh().
QWidget *TelegramLinkedSection::buildChannelCard()
{
    QFrame *card = telegram_ui::card("telegramChannelCard", this);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto *check = plainLabel(card);
    // The side of 44 and the radius of 22 make the green background a circle.
    check->setFixedSize(44, 44);
    check->setAlignment(Qt::AlignCenter);
    check->setPixmap(SvgIcon::pixmap(QStringLiteral("check_circle"), telegram_ui::kGreen, 26, devicePixelRatioF()));
    check->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 22px;")
                             .arg(telegram_ui::tint(telegram_ui::kGreen, 36).name(QColor::HexArgb)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(telegram_ui::title(QStringLiteral("Telegram Connected ✅"), card));
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    m_channelIcon = plainLabel(card);
    m_channelIcon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_channelLine = telegram_ui::note(QString(), card);
    m_channelLine->setObjectName(QStringLiteral("telegramChannelLine"));
    line->addWidget(m_channelIcon);
    line->addWidget(m_channelLine, 1);
    texts->addLayout(line);
    m_chatIdLine = telegram_ui::note(QString(), card);
    m_chatIdLine->setObjectName(QStringLiteral("telegramChannelChatId"));
    // Lets the user select the id with the mouse in order to copy it.
    m_chatIdLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_chatIdLine);
    row->addWidget(check, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    return card;
}

// The two chips behave as a choice of one, but neither is checkable: refresh() decides which looks
// selected from the record's routing mode.
QWidget *TelegramLinkedSection::buildRouting()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_allInOne = linkedChip("telegramRoutingAllInOne", QStringLiteral("All-in-One\nSingle group"), box);
    m_separate = linkedChip("telegramRoutingSeparate", QStringLiteral("Separate\n3 groups"), box);
    // The click just asks the state for the new mode and discards the returned job. The chip's
    // look is left alone, so it keeps showing what the record holds until the next refresh().
    connect(m_allInOne, &QPushButton::clicked, this, [this] {
        if (m_state)
            (void)m_state->setRoutingMode(TgRoutingMode::allInOne);
    });
    connect(m_separate, &QPushButton::clicked, this, [this] {
        if (m_state)
            (void)m_state->setRoutingMode(TgRoutingMode::separate);
    });
    row->addWidget(m_allInOne, 1);
    row->addWidget(m_separate, 1);
    return box;
}

// Builds the three rows from the current record. It uses m_state without a test, so it may be
// called only after the caller has checked it, as refresh() does.
void TelegramLinkedSection::fillSeparateCard()
{
    // The old rows go first; without this each refresh in separate mode would add three more.
    clearLayout(m_separateRows);
    const TgStoreState &record = m_state->record();
    // One table entry per row. An empty category marks the primary chat, which has no buttons; the
    // other categories are the keys passed to the state and to the unlink callback.
    struct RowSpec {
        const char *name;
        QString icon;
        QColor colour;
        QString title;
        QString khmer;
        std::optional<QString> chatId;
        QString category;
    };
    const RowSpec rows[] = {
        {"telegramChannelRowPos", QStringLiteral("home_point_of_sale"), telegram_ui::kGreen, QStringLiteral("POS Sale Group"),
         QStringLiteral("ក្រុមការលក់ POS"), record.chatId, QString()},
        {"telegramChannelRowOrder", QStringLiteral("home_shopping_bag"), telegram_ui::kBlue, QStringLiteral("Order Notifications"),
         QStringLiteral("ការបញ្ជាទិញ"), record.orderChat.chatId, QStringLiteral("order")},
        {"telegramChannelRowLowStock", QStringLiteral("home_inventory"), telegram_ui::kOrange, QStringLiteral("Low Stock Alerts"),
         QStringLiteral("ស្តុកទំនិញទាប"), record.lowStockChat.chatId, QStringLiteral("low_stock")},
    };
    // Puts a divider before each row but the first, so three rows get two dividers and none at the
    // edges.
    bool first = true;
    for (const RowSpec &spec : rows) {
        if (!first)
            m_separateRows->addWidget(linkedDivider(m_separateCard));
        first = false;
        auto *row = new QWidget(m_separateCard);
        row->setObjectName(QLatin1String(spec.name));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->setSpacing(12);
        layout->addWidget(telegram_ui::iconSquare(spec.icon, spec.colour, 36, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(linkedTitleWithKhmer(spec.title, spec.khmer, row));
        // A missing id and an empty id both count as not linked. Testing the optional first also
        // makes it valid to read the value further down.
        const bool linked = spec.chatId && !spec.chatId->isEmpty();
        const bool primary = spec.category.isEmpty();
        auto *status = telegram_ui::note(QString(), row);
        status->setObjectName(QStringLiteral("telegramChannelStatus"));
        status->setTextFormat(Qt::RichText);
        const QString dot = linked ? telegram_ui::kGreen.name() : QStringLiteral("#9E9E9E");
        // The unlinked case is tested first, so a primary row without a chat reads "Not linked".
        // With a chat it reads "Primary chat (auto)", while a linked category with id "-1001"
        // shows "-1001".
        const QString text = !linked ? QStringLiteral("Not linked") : primary ? QStringLiteral("Primary chat (auto)") : *spec.chatId;
        // The label is rich text for the coloured dot, so the status is escaped before it is
        // inserted.
        status->setText(QStringLiteral("<span style=\"color:%1;\">●</span> %2").arg(dot, text.toHtmlEscaped()));
        // Keeps the bare status, without the dot and markup, readable from outside the label.
        status->setProperty("statusText", text);
        texts->addWidget(status);
        layout->addLayout(texts, 1);
        // The order of these cases matters. The primary row is settled first, so its empty
        // category is never compared with the one being linked. A link in progress comes before
        // the linked test, so a category being replaced shows the spinner and not its buttons.
        if (primary) {
            auto *lock = plainLabel(row);
            lock->setPixmap(SvgIcon::pixmap(QStringLiteral("telegram/lock"), QColor(0x9E, 0x9E, 0x9E), 18, devicePixelRatioF()));
            layout->addWidget(lock);
        } else if (spec.category == m_state->linkingCategory()) {
            auto *spinner = new ArcSpinner(20, 2, 270, 900, row);
            spinner->setObjectName(QStringLiteral("telegramChannelSpinner"));
            layout->addWidget(spinner);
        } else if (linked) {
            // The handlers need their own copy of the category, since the table is gone once this
            // method returns.
            const QString category = spec.category;
            auto *replace = new QToolButton(row);
            replace->setObjectName(QStringLiteral("telegramChannelReplace"));
            replace->setToolTip(QStringLiteral("Replace"));
            replace->setAutoRaise(true);
            replace->setIcon(SvgIcon::icon(QStringLiteral("refresh"), telegram_ui::kBlue, 20));
            // Replacing uses the same operation as a first link; the difference lies only in
            // whether the category already has a chat.
            connect(replace, &QToolButton::clicked, this, [this, category] {
                if (m_state)
                    (void)m_state->linkCategoryChat(category);
            });
            auto *unlink = new QToolButton(row);
            unlink->setObjectName(QStringLiteral("telegramChannelUnlink"));
            unlink->setToolTip(QStringLiteral("Unlink"));
            unlink->setAutoRaise(true);
            unlink->setIcon(SvgIcon::icon(QStringLiteral("telegram/link_off"), telegram_ui::kRed, 20));
            // Unlinking goes to the callback and not straight to the state, which leaves it to the
            // section's owner how to carry it out. Nothing happens if no callback was given.
            connect(unlink, &QToolButton::clicked, this, [this, category] {
                if (m_actions.unlinkCategory)
                    m_actions.unlinkCategory(category);
            });
            layout->addWidget(replace);
            layout->addWidget(unlink);
        } else {
            const QString category = spec.category;
            auto *generate = new QPushButton(QStringLiteral("Generate Link"), row);
            generate->setObjectName(QStringLiteral("telegramChannelGenerate"));
            // The button takes its row's colour: the full colour for the text and a tint of it,
            // with alpha, for the background.
            generate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; padding: 6px 12px; }")
                                        .arg(telegram_ui::tint(spec.colour, 36).name(QColor::HexArgb), spec.colour.name()));
            connect(generate, &QPushButton::clicked, this, [this, category] {
                if (m_state)
                    (void)m_state->linkCategoryChat(category);
            });
            layout->addWidget(generate);
        }
        m_separateRows->addWidget(row);
    }
}

// The three rows differ in their texts and in the state method they call, so one local function
// builds them and takes that method as a member pointer. It returns the check box for refresh() to
// update later.
QWidget *TelegramLinkedSection::buildToggles()
{
    QFrame *card = telegram_ui::card("telegramTogglesCard", this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 6, 14, 6);
    column->setSpacing(0);
    auto toggle = [&](const char *name, const QString &icon, const QColor &colour, const QString &title, const QString &khmer,
                      const QString &description, Job<> (TelegramStoreBodyState::*operation)(bool)) {
        auto *row = new QWidget(card);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 10, 0, 10);
        layout->setSpacing(12);
        layout->addWidget(telegram_ui::iconSquare(icon, colour, 36, row), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(linkedTitleWithKhmer(title, khmer, row));
        texts->addWidget(telegram_ui::note(description, row));
        layout->addLayout(texts, 1);
        auto *box = new QCheckBox(row);
        box->setObjectName(QLatin1String(name));
        // clicked is sent for user actions and not for setChecked(), so writing the record into
        // the box does not start the operation again. The member pointer is captured by value
        // because the local function's arguments end with its call.
        connect(box, &QCheckBox::clicked, this, [this, operation](bool on) {
            if (m_state)
                (void)(m_state.data()->*operation)(on);
        });
        layout->addWidget(box);
        // The count is still zero for the first row, so a divider appears only between rows.
        if (column->count() > 0)
            column->addWidget(linkedDivider(card));
        column->addWidget(row);
        return box;
    };
    m_orderSwitch = toggle("telegramOrderSwitch", QStringLiteral("home_shopping_bag"), telegram_ui::kBlue, QStringLiteral("New Orders"),
                           QStringLiteral("ការបញ្ជាទិញថ្មី"), QStringLiteral("Get alerted instantly when a customer places an order"),
                           &TelegramStoreBodyState::toggleOrderAlerts);
    m_lowStockSwitch = toggle("telegramLowStockSwitch", QStringLiteral("home_inventory"), telegram_ui::kOrange,
                              QStringLiteral("Low Stock Alerts"), QStringLiteral("ស្តុកទំនិញទាប"),
                              QStringLiteral("Alert when product stock falls below threshold"), &TelegramStoreBodyState::toggleLowStockAlerts);
    m_saleSwitch = toggle("telegramSaleSwitch", QStringLiteral("home_point_of_sale"), telegram_ui::kGreen, QStringLiteral("POS Sale Tracking"),
                          QStringLiteral("តាមដានការលក់ POS"), QStringLiteral("Notify Telegram on every completed POS sale"),
                          &TelegramStoreBodyState::toggleSaleTrackingAlerts);
    return card;
}

// Works like the routing chips: a click passes the language code to the state, and the selected
// look comes from the record. The codes "km" and "en" must match those compared in refresh().
QWidget *TelegramLinkedSection::buildLanguage()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_km = linkedChip("telegramLangKm", QStringLiteral("🇰🇭\nខ្មែរ"), box);
    m_en = linkedChip("telegramLangEn", QStringLiteral("🇬🇧\nEnglish"), box);
    connect(m_km, &QPushButton::clicked, this, [this] {
        if (m_state)
            (void)m_state->setLanguage(QStringLiteral("km"));
    });
    connect(m_en, &QPushButton::clicked, this, [this] {
        if (m_state)
            (void)m_state->setLanguage(QStringLiteral("en"));
    });
    row->addWidget(m_km, 1);
    row->addWidget(m_en, 1);
    return box;
}

QWidget *TelegramLinkedSection::buildQuickActions()
{
    QFrame *card = telegram_ui::card("telegramQuickActions", this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(0);
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Builds one clickable line and adds it to the card. The two out pointers hand back the
    // subtitle and arrow labels for a tile whose look changes later; tiles that stay fixed pass
    // null.
    auto tile = [&](const char *name, const QString &icon, const QColor &colour, const QString &title, const QString &subtitle,
                    std::function<void()> action, QLabel **subtitleOut, QLabel **arrowOut) {
        auto *clickable = new TelegramClickable(card);
        clickable->setObjectName(QLatin1String(name));
        clickable->setStyleSheet(QStringLiteral("TelegramClickable { border: none; background: transparent; }"));
        clickable->setOnClick(std::move(action));
        auto *layout = new QHBoxLayout(clickable);
        layout->setContentsMargins(8, 10, 8, 10);
        layout->setSpacing(12);
        layout->addWidget(telegram_ui::iconSquare(icon, colour, 36, clickable));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(telegram_ui::title(title, clickable));
        QLabel *sub = telegram_ui::note(subtitle, clickable);
        texts->addWidget(sub);
        layout->addLayout(texts, 1);
        auto *arrow = plainLabel(clickable);
        arrow->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        arrow->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 20, devicePixelRatioF()));
        layout->addWidget(arrow);
        // Null means the caller has no use for the label, so both are tested before writing.
        if (subtitleOut)
            *subtitleOut = sub;
        if (arrowOut)
            *arrowOut = arrow;
        if (column->count() > 0)
            column->addWidget(linkedDivider(card));
        column->addWidget(clickable);
        return clickable;
    };
    tile("telegramOpenBotTile", QStringLiteral("telegram/send"), telegram_ui::kBlue, QStringLiteral("Open ZV Shop Bot"),
         QStringLiteral("View orders, commands, chat history"), [this] {
             if (m_state)
                 m_state->openBot();
         }, nullptr, nullptr);
    // This is the one tile kept in members, since its subtitle, arrow and enabled state follow the
    // sending of a test message.
    m_testTile = tile("telegramTestTile", QStringLiteral("telegram/bell"), telegram_ui::kGreen, QStringLiteral("Send Test Notification"),
                      QStringLiteral("Check that your group receives messages"), [this] {
                          if (m_state)
                              (void)m_state->sendTestNotification();
                      }, &m_testSubtitle, &m_testArrow);
    // The spinner is appended after the arrow, in the tile's own layout. refresh() shows exactly
    // one of the two, so the spinner seems to take the arrow's place.
    auto *spinner = new ArcSpinner(18, 2, 270, 900, m_testTile);
    spinner->setObjectName(QStringLiteral("telegramTestSpinner"));
    // The cast holds because the tile function above gives each tile a QHBoxLayout; changing that
    // layout type means changing this line.
    static_cast<QHBoxLayout *>(m_testTile->layout())->addWidget(spinner);
    m_testSpinner = spinner;
    tile("telegramCommandsTile", QStringLiteral("telegram/robot"), telegram_ui::kOrange, QStringLiteral("Bot Commands"),
         QStringLiteral("/orders, /status, /language, /unlink"), [this] {
             if (m_actions.showCommands)
                 m_actions.showCommands();
         }, nullptr, nullptr);
    return card;
}

// The button only calls the disconnect callback; any question to the user or change to the record
// is up to whoever supplied it.
QWidget *TelegramLinkedSection::buildDisconnect()
{
    QFrame *card = telegram_ui::card("telegramDisconnectCard", this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(telegram_ui::note(
        QStringLiteral("Disconnect your Telegram integration. Your store will stop receiving order and stock notifications."), card));
    m_disconnect = new QPushButton(QStringLiteral("Disconnect Telegram"), card);
    m_disconnect->setObjectName(QStringLiteral("telegramDisconnectButton"));
    m_disconnect->setMinimumHeight(44);
    // The disabled colours are needed because refresh() disables the button while the record is
    // loading, and the red rule would otherwise still apply.
    m_disconnect->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 10px; background: transparent; }"
                                               "QPushButton:disabled { color: #BDBDBD; border-color: #E0E0E0; }")
                                    .arg(telegram_ui::kRed.name()));
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        if (m_actions.disconnect)
            m_actions.disconnect();
    });
    column->addWidget(m_disconnect);
    return card;
}

// Copies the whole record into the widgets, whatever has changed, so it can be called after any
// change of state and repeated without harm.
void TelegramLinkedSection::refresh()
{
    // With the state gone there is nothing to show, and the widgets keep their last content.
    if (!m_state)
        return;
    const TgStoreState &record = m_state->record();
    const bool group = record.isGroup();
    m_channelIcon->setPixmap(SvgIcon::pixmap(group ? QStringLiteral("people") : QStringLiteral("telegram/send"),
                                             telegram_ui::kBlue, 16, devicePixelRatioF()));
    // A group named "Shop" gives "Store Group • Shop"; a chat that is not a group and has no name
    // gives just "Telegram".
    QString line = group ? QStringLiteral("Store Group") : QStringLiteral("Telegram");
    if (record.groupName && !record.groupName->isEmpty())
        line += QStringLiteral(" • ") + *record.groupName;
    m_channelLine->setText(line);
    // A missing or empty id hides the line, so it leaves no gap in the card.
    const bool hasChat = record.chatId && !record.chatId->isEmpty();
    m_chatIdLine->setText(hasChat ? QStringLiteral("Chat ID: ") + *record.chatId : QString());
    m_chatIdLine->setVisible(hasChat);

    // Any mode other than separate is shown as All-in-One, so exactly one of the two chips is
    // selected.
    const bool separate = record.routingMode == TgRoutingMode::separate;
    m_allInOne->setStyleSheet(linkedChipStyle(!separate));
    m_separate->setStyleSheet(linkedChipStyle(separate));
    // The property repeats the selection in a form that can be read without parsing the style
    // sheet.
    m_allInOne->setProperty("selected", !separate);
    m_separate->setProperty("selected", separate);
    m_separateCard->setVisible(separate);
    // Rows are rebuilt only when they can be seen. In the other mode, old rows may stay in the
    // hidden card until the next fill clears them.
    if (separate)
        fillSeparateCard();

    // Signals are blocked while the value is written, so no listener takes it for a user's change.
    // A click flips the box at once, but the record has the last word: if it still holds the old
    // value, this sets the box back.
    const auto setSwitch = [](QCheckBox *box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    setSwitch(m_orderSwitch, record.orderAlerts);
    setSwitch(m_lowStockSwitch, record.lowStockAlerts);
    setSwitch(m_saleSwitch, record.saleTrackingAlerts);

    // Each chip is compared on its own, so a language code other than these two leaves both
    // unselected.
    m_km->setStyleSheet(linkedChipStyle(record.language == QLatin1String("km")));
    m_en->setStyleSheet(linkedChipStyle(record.language == QLatin1String("en")));
    m_km->setProperty("selected", record.language == QLatin1String("km"));
    m_en->setProperty("selected", record.language == QLatin1String("en"));

    // While a test is being sent the tile is disabled, which keeps a second click from starting
    // another one, and the subtitle and spinner show the progress. The usual subtitle is written
    // again afterwards, so its text must stay the same as in buildQuickActions().
    const bool sending = m_state->isSendingTest();
    m_testSubtitle->setText(sending ? QStringLiteral("Sending...") : QStringLiteral("Check that your group receives messages"));
    m_testTile->setEnabled(!sending);
    m_testArrow->setVisible(!sending);
    m_testSpinner->setVisible(sending);
    m_disconnect->setEnabled(!record.isLoading);
}

} // namespace zv

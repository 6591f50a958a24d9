/*
 * Builds a demo card that imitates an order message with its Accept, Reject and View Order
 * buttons, filled with fixed sample text. A tap on Accept or Reject stores the choice and starts
 * the timed feedback object; while that object is on, the matching button is filled and a result
 * line explains the effect. When the feedback reports that it has gone off, the choice is dropped
 * and the card returns to its neutral look. The constructor creates the widgets once, and later
 * changes go through refresh(), which derives the look from selected().
 */
#include "feature/store/presentation/widgets/telegram_alert_preview.h"

#include "core/theme/app_theme.h"
#include "feature/store/presentation/widgets/telegram_page_widgets.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace zv {

namespace {

// The selected form fills the button with the colour itself; the other form uses a tint of it
// behind coloured text. The tint is written as HexArgb because the plain name() would drop its
// alpha and give a solid background.
QString previewButtonStyle(const QColor &colour, bool selected)
{
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; border-radius: 8px; padding: 8px; font-weight: 600; }")
            .arg(colour.name());
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 8px; padding: 8px; font-weight: 600; }")
        .arg(telegram_ui::tint(colour, 30).name(QColor::HexArgb), colour.name());
}

QWidget *previewDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(30, 136, 229, 60); border: none;"));
    return line;
}

// The text label takes the stretch, so long lines wrap inside the bubble while the symbol keeps
// its own width and stays level with the first line.
QWidget *previewRow(const QString &symbol, const QString &text, bool bold, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    auto *mark = plainLabel(symbol, row);
    mark->setAlignment(Qt::AlignTop);
    auto *line = plainLabel(text, row);
    line->setWordWrap(true);
    if (bold) {
        // font() gives a read-only reference, so the bold flag is set on a copy that is then
        // handed back; family and size stay as they were.
        QFont font = line->font();
        font.setBold(true);
        line->setFont(font);
    }
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(line, 1);
    return row;
}

} // namespace

// The clock is moved into the feedback object, which is created in the initialiser list so that it
// exists before the buttons and the changed connection use it.
TelegramAlertPreviewCard::TelegramAlertPreviewCard(std::function<QDateTime()> clock, int feedbackMs, QWidget *parent)
    : QFrame(parent),
      m_feedback(new TelegramFeedback(std::move(clock), feedbackMs, QStringLiteral("telegramPreviewTimer"), this))
{
    setObjectName(QStringLiteral("telegramAlertPreview"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    // The selector names this object, so the border and background do not spread to the child
    // labels and dividers, which are QFrames too.
    setStyleSheet(QStringLiteral("QFrame#telegramAlertPreview { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *robot = plainLabel(this);
    robot->setPixmap(SvgIcon::pixmap(QStringLiteral("telegram/robot"), telegram_ui::kBlue, 18, devicePixelRatioF()));
    auto *title = plainLabel(QStringLiteral("Live Preview — New Order Notification"), this);
    title->setWordWrap(true);
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    auto *demo = plainLabel(QStringLiteral("DEMO"), this);
    demo->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 1px 6px; font-size: 10px; font-weight: 700;")
                            .arg(telegram_ui::kGreen.name()));
    header->addWidget(robot);
    header->addWidget(title, 1);
    header->addWidget(demo);
    column->addLayout(header);

    auto *bubble = new QFrame(this);
    bubble->setObjectName(QStringLiteral("telegramBubble"));
    bubble->setStyleSheet(QStringLiteral("QFrame#telegramBubble { background: #E3F2FD; border-radius: 12px; border-top-left-radius: 0px; }"));
    auto *bubbleColumn = new QVBoxLayout(bubble);
    bubbleColumn->setContentsMargins(12, 10, 12, 10);
    bubbleColumn->setSpacing(4);
    auto *bot = new QHBoxLayout;
    auto *botIcon = plainLabel(bubble);
    // A 22 pixel square with an 11 pixel radius is drawn as a circle.
    botIcon->setFixedSize(22, 22);
    botIcon->setAlignment(Qt::AlignCenter);
    botIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("telegram/send"), Qt::white, 12, devicePixelRatioF()));
    botIcon->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;").arg(telegram_ui::kBlue.name()));
    auto *botName = plainLabel(QStringLiteral("ZV Shop Bot"), bubble);
    botName->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(telegram_ui::kBlue.name()));
    // Read once while building, so the shown time does not move on as the card stays open.
    auto *time = plainLabel(QTime::currentTime().toString(QStringLiteral("HH:mm")), bubble);
    time->setObjectName(QStringLiteral("telegramPreviewTime"));
    time->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
    bot->addWidget(botIcon);
    bot->addWidget(botName);
    bot->addStretch();
    bot->addWidget(time);
    bubbleColumn->addLayout(bot);
    bubbleColumn->addWidget(previewDivider(bubble));
    bubbleColumn->addWidget(previewRow(QStringLiteral("🔔"), QStringLiteral("ការបញ្ជាទិញថ្មី / New Order"), true, bubble));
    bubbleColumn->addWidget(previewDivider(bubble));
    bubbleColumn->addWidget(previewRow(QStringLiteral("🆔"), QStringLiteral("លេខ: #ZV-00427"), false, bubble));
    bubbleColumn->addWidget(previewRow(QStringLiteral("👤"), QStringLiteral("អតិថិជន: Chea Sophea (012 345 678)"), false, bubble));
    bubbleColumn->addWidget(previewRow(QStringLiteral("💰"), QStringLiteral("សរុប: $45.00"), false, bubble));
    bubbleColumn->addWidget(previewRow(QStringLiteral("📦"), QStringLiteral("ទំនិញ:\n    • iPhone Case × 2\n    • Charger × 1"), false, bubble));
    bubbleColumn->addWidget(previewDivider(bubble));
    bubbleColumn->addWidget(previewRow(QStringLiteral("⚡"), QStringLiteral("សូមដំណើរការការបញ្ជាទិញនេះឱ្យបានឆាប់!"), false, bubble));
    column->addWidget(bubble);

    auto *keys = new QHBoxLayout;
    keys->setSpacing(8);
    m_accept = new QPushButton(QStringLiteral("✅ Accept"), this);
    m_accept->setObjectName(QStringLiteral("telegramPreviewAccept"));
    m_reject = new QPushButton(QStringLiteral("❌ Reject"), this);
    m_reject->setObjectName(QStringLiteral("telegramPreviewReject"));
    // The two strings passed here must match the ones refresh() compares with; another value would
    // show no result text and fill neither button.
    connect(m_accept, &QPushButton::clicked, this, [this] { tap(QStringLiteral("accept")); });
    connect(m_reject, &QPushButton::clicked, this, [this] { tap(QStringLiteral("reject")); });
    keys->addWidget(m_accept, 1);
    keys->addWidget(m_reject, 1);
    column->addLayout(keys);
    auto *view = new QPushButton(QStringLiteral("📋 View Order"), this);
    view->setObjectName(QStringLiteral("telegramPreviewView"));
    view->setStyleSheet(previewButtonStyle(telegram_ui::kBlue, false));
    column->addWidget(view);

    m_result = plainLabel(this);
    m_result->setObjectName(QStringLiteral("telegramPreviewResult"));
    m_result->setWordWrap(true);
    // The label takes ownership of the effect. refresh() fetches it back with graphicsEffect() and
    // casts it without a check, so this label must keep an opacity effect.
    auto *fade = new QGraphicsOpacityEffect(m_result);
    m_result->setGraphicsEffect(fade);
    column->addWidget(m_result);

    column->addWidget(previewDivider(this));
    column->addWidget(telegram_ui::note(
        QStringLiteral("When a customer places an order, your Telegram receives this message instantly. Tap ✅ Accept or ❌ Reject "
                       "directly in Telegram — no need to open the app!"),
        this));

    // Clearing the choice before refresh() keeps an old answer from coming back when the feedback
    // is next switched on.
    connect(m_feedback, &TelegramFeedback::changed, this, [this] {
        if (!m_feedback->isOn())
            m_choice.clear();
        refresh();
    });
    // The first call gives Accept and Reject their unselected style and hides the empty result
    // label.
    refresh();
}

// The feedback state wins over the stored choice: once it is off the answer is empty, even if
// m_choice still holds a value.
QString TelegramAlertPreviewCard::selected() const
{
    return m_feedback->isOn() ? m_choice : QString();
}

// The choice is stored before trigger(), so a refresh caused by the changed signal already sees
// the new value. The closing refresh() covers a switch from one button to the other while the
// feedback is already on, without relying on a signal for it.
void TelegramAlertPreviewCard::tap(const QString &choice)
{
    m_choice = choice;
    m_feedback->trigger();
    refresh();
}

// Safe to repeat with the same state: styles and text are simply set again, and the fade runs just
// when the visible text differs from before.
void TelegramAlertPreviewCard::refresh()
{
    const QString choice = selected();
    m_accept->setStyleSheet(previewButtonStyle(telegram_ui::kGreen, choice == QLatin1String("accept")));
    m_reject->setStyleSheet(previewButtonStyle(telegram_ui::kRed, choice == QLatin1String("reject")));
    // Kept before the text is replaced, as the test for the fade below needs the old value.
    const QString before = m_result->text();
    if (choice == QLatin1String("accept")) {
        m_result->setText(QStringLiteral("✅ In Telegram: Order will be Accepted and customer notified automatically!"));
        m_result->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                                    .arg(telegram_ui::tint(telegram_ui::kGreen).name(QColor::HexArgb), telegram_ui::kGreen.name()));
    } else if (choice == QLatin1String("reject")) {
        m_result->setText(QStringLiteral("❌ In Telegram: Order will be Rejected and customer notified automatically!"));
        m_result->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                                    .arg(telegram_ui::tint(telegram_ui::kRed).name(QColor::HexArgb), telegram_ui::kRed.name()));
    } else {
        m_result->clear();
    }
    m_result->setVisible(!choice.isEmpty());
    // Accept followed by Reject changes the text and fades in again; a second Accept while the
    // first still shows does not. After the feedback ends the text is empty, so the next tap
    // counts as a change.
    if (m_result->text() != before && !choice.isEmpty()) {
        auto *fade = static_cast<QGraphicsOpacityEffect *>(m_result->graphicsEffect());
        // The opacity runs from 0 to 1 in 250 ms. The animation deletes itself when it stops, and
        // as a child of the label it also goes if the label is destroyed first.
        auto *animation = new QPropertyAnimation(fade, "opacity", m_result);
        animation->setDuration(250);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace zv

/*
 * Shows one notification send in full and lets a scheduled one be cancelled. The constructor
 * builds the whole page once from its own copy of the send: preview, pills, a table of facts, a
 * card for each delivery result and, for a scheduled send, the cancel button. After that only the
 * button changes, following the state of the borrowed cubit. A click starts a coroutine that waits
 * for the cubit's answer and then either reports the failure or takes the page off its navigator.
 */
#include "feature/platform_notification/presentation/pages/history_detail_page.h"

#include "core/routing/navigator.h"
#include "core/utils/job.h"
#include "feature/platform_notification/presentation/cubit/history_cubit.h"
#include "feature/platform_notification/presentation/widgets/notification_form_fields.h"
#include "feature/platform_notification/presentation/widgets/notification_look.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

namespace {

// Builds the card for one delivery result; the parent must not be null, since its pixel ratio sets
// the sharpness of the icon.
QWidget *detailResultCard(const DeliveryResult &result, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("detailResultCard"));
    // The rule names the card because QLabel is a QFrame too: a plain QFrame rule would draw the
    // border around the icon and the texts inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#detailResultCard { background: #FFFFFF; border: 1px solid #EEEEEE; border-radius: 10px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *icon = plainLabel(card);
    icon->setPixmap(result.success
                        ? SvgIcon::pixmap(QStringLiteral("check_circle"), QColor(0x43, 0xA0, 0x47), 24, parent->devicePixelRatioF())
                        : SvgIcon::pixmap(QStringLiteral("error"), QColor(0xE5, 0x39, 0x35), 24, parent->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = plainLabel(result.isSellerApp() ? QStringLiteral("ZV Store (sellers)") : QStringLiteral("ZV Mall (customers)"), card);
    title->setObjectName(QStringLiteral("resultTitle"));
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    texts->addWidget(title);
    // With 120 recipients and 3 failed this reads "Delivered: 120 · Failed: 3"; with none failed
    // the second part is left out. An error goes on a line of its own, which the plain text format
    // keeps as a line break.
    QString subtitle = QStringLiteral("Delivered: %1").arg(result.recipients);
    if (result.failed >= 1)
        subtitle += QStringLiteral(" · Failed: %1").arg(result.failed);
    if (result.error)
        subtitle += u'\n' + *result.error;
    auto *sub = plainLabel(subtitle, card);
    sub->setObjectName(QStringLiteral("resultSubtitle"));
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: #616161;"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return card;
}

} // namespace

// The send is moved into m_send, so everything below must read the member and not the parameter.
// Nothing here is built again later: a change to the send in the cubit does not reach the pills or
// the rows.
HistoryDetailPage::HistoryDetailPage(PlatformNotification send, HistoryCubit *cubit, QWidget *parent)
    : QWidget(parent), m_send(std::move(send)), m_cubit(cubit)
{
    setObjectName(QStringLiteral("historyDetailPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new CustomAppBar(QStringLiteral("Notification detail"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *centre = new QWidget(scroll);
    auto *centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(centre);
    // Body is the only item in its row, so the layout centres it once the window is wider than
    // this limit: at 1200 pixels, 220 stay free on each side.
    body->setMaximumWidth(760);
    centring->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    m_preview = new NotificationPreviewCard(body);
    NotificationPreviewContent content;
    content.category = m_send.category;
    content.appName = notification::appName(m_send.targetType);
    content.title = m_send.title.primary();
    content.message = m_send.message.primary();
    content.imageUrl = m_send.imageUrl;
    // A button without a label in its primary text is left out of the preview, as on the compose
    // page.
    for (const ActionButton &b : m_send.actionButtons)
        if (const QString label = b.text.primary(); !label.isEmpty())
            content.buttonLabels.append(label);
    m_preview->setContent(content);
    column->addWidget(m_preview);
    column->addSpacing(20);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    PillLabel *status = notification::pill(notification::label(m_send.status), notification::colour(m_send.status), 0.14, 11, 800, body);
    status->setObjectName(QStringLiteral("detailStatus"));
    pills->addWidget(status);
    PillLabel *target = notification::pill(notification::label(m_send.targetType), QColor(0x1E, 0x88, 0xE5), 0.12, 11, 700, body);
    target->setObjectName(QStringLiteral("detailTarget"));
    pills->addWidget(target);
    if (m_send.isTest) {
        PillLabel *test = notification::pill(QStringLiteral("TEST"), QColor(0x8E, 0x24, 0xAA), 0.12, 11, 700, body);
        test->setObjectName(QStringLiteral("detailTest"));
        pills->addWidget(test);
    }
    pills->addStretch(1);
    column->addLayout(pills);
    column->addSpacing(16);

    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(0);
    rows->setVerticalSpacing(8);
    rows->setColumnMinimumWidth(0, 140);
    rows->setColumnStretch(1, 1);
    // Next free grid row. It moves on only when kv writes a pair, so facts that are skipped leave
    // no gaps between the others.
    int at = 0;
    // Captures by reference, the row counter among them, so it must not be kept beyond the
    // constructor.
    const auto kv = [&](const QString &key, const QString &value) {
        auto *k = plainLabel(key, body);
        k->setObjectName(QStringLiteral("detailKey"));
        k->setStyleSheet(QStringLiteral("color: #757575;"));
        auto *v = plainLabel(value, body);
        v->setObjectName(QStringLiteral("detailValue"));
        // Values such as the deep link come from the data; as plain text, any markup in them is
        // shown and not interpreted.
        v->setTextFormat(Qt::PlainText);
        v->setWordWrap(true);
        QFont f = v->font();
        f.setWeight(QFont::DemiBold);
        v->setFont(f);
        rows->addWidget(k, at, 0, Qt::AlignTop);
        rows->addWidget(v, at, 1, Qt::AlignTop);
        ++at;
    };
    kv(QStringLiteral("Category"), notification::label(m_send.category));
    if (m_send.scheduleAt)
        kv(QStringLiteral("Scheduled for"), notification::longDateTime(*m_send.scheduleAt));
    if (m_send.sentAt)
        kv(QStringLiteral("Sent at"), notification::longDateTime(*m_send.sentAt));
    if (m_send.createdAt)
        kv(QStringLiteral("Created"), notification::longDateTime(*m_send.createdAt));
    kv(QStringLiteral("Estimated audience"), QString::number(m_send.estimatedAudience));
    kv(QStringLiteral("Delivered"), QString::number(m_send.totalRecipients));
    if (m_send.totalFailed > 0)
        kv(QStringLiteral("Failed"), QString::number(m_send.totalFailed));
    if (m_send.deepLink && !m_send.deepLink->isEmpty())
        kv(QStringLiteral("Deep link"), *m_send.deepLink);
    column->addLayout(rows);
    column->addSpacing(16);

    auto *heading = notification::heading(QStringLiteral("Delivery by app"), 14, {}, body);
    column->addWidget(heading);
    column->addSpacing(8);
    // Without results the heading stands alone. The error of the send as a whole follows the cards
    // and is separate from the error each result may carry.
    for (const DeliveryResult &r : m_send.results) {
        column->addWidget(detailResultCard(r, body));
        column->addSpacing(8);
    }
    if (m_send.error && !m_send.error->isEmpty()) {
        column->addSpacing(4);
        auto *error = plainLabel(*m_send.error, body);
        error->setObjectName(QStringLiteral("detailError"));
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("QLabel { background: #FFEBEE; color: #D32F2F; border-radius: 10px; padding: 10px; font-size: 12px; }"));
        column->addWidget(error);
    }
    // In any other status no button is made, so m_cancel stays null and cancelButton() returns
    // null.
    if (m_send.status == PlatformNotificationStatus::scheduled) {
        column->addSpacing(20);
        m_cancel = new QPushButton(QStringLiteral("Cancel scheduled send"), body);
        m_cancel->setObjectName(QStringLiteral("detailCancel"));
        m_cancel->setMinimumHeight(48);
        m_cancel->setIcon(SvgIcon::icon(QStringLiteral("timer_off"), QColor(0xE5, 0x39, 0x35), 18));
        m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; border: 1px solid #E53935; border-radius: 8px; background: #FFFFFF; }"
                                               "QPushButton:disabled { color: #BDBDBD; border-color: #E0E0E0; }"));
        column->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
        if (m_cubit)
            connect(m_cubit, &HistoryCubit::stateChanged, this, [this] { syncCancel(); });
        // Run once by hand, because a cancel of this send may already be under way when the page
        // opens, and no state change would announce it.
        syncCancel();
    }
    column->addSpacing(32);
    column->addStretch(1);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);
}

// Compares ids, so cancelling another send leaves this button usable. When the cubit no longer
// names this send, the button gets its first text back and can be pressed again.
void HistoryDetailPage::syncCancel()
{
    if (!m_cancel || !m_cubit)
        return;
    const bool busy = m_cubit->state().cancelingId == m_send.id;
    m_cancel->setEnabled(!busy);
    m_cancel->setText(busy ? QStringLiteral("Cancelling…") : QStringLiteral("Cancel scheduled send"));
}

void HistoryDetailPage::cancel()
{
    // Asks the cubit itself and not the button, so a second call while the first cancel is running
    // does nothing.
    if (!m_cubit || m_cubit->state().cancelingId == m_send.id)
        return;
    // The state travels as parameters: a coroutine lambda's captures die with the lambda.
    auto run = [](QPointer<HistoryDetailPage> page, HistoryCubit *holder, QString id) -> Job<> {
        // An empty result means the cancel went through; otherwise it holds the text to show. The
        // page is passed as a QPointer because it can be closed while this waits.
        const std::optional<QString> failure = co_await holder->cancel(id);
        if (failure) {
            SnackBar::show(page, *failure);
            co_return;
        }
        // Receives the widget under which the navigator holds this page, and that is the one to
        // remove. If no navigator is found, the page simply stays open.
        QWidget *holding = nullptr;
        if (Navigator *navigator = Navigator::holding(page, &holding); navigator && holding)
            navigator->removePage(holding);
    };
    (void)run(this, m_cubit, m_send.id);
}

} // namespace zv

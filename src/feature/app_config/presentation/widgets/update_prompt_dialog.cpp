/*
 * Shows an update prompt as a sheet over its host window and lets a coroutine wait until it ends.
 * The sheet is not modal, so it blocks the host itself: an event filter on the application
 * swallows input meant for that window and also follows its activation and resizing. A forced
 * update offers only the update button and cannot be dismissed, while an optional one can also be
 * postponed, skipped, dragged down or closed by a tap outside. The buttons start asynchronous
 * calls on the shared service, and their outcome decides whether the sheet ends. fitToHost keeps
 * the sheet as large as the host and its card within the space available.
 */
#include "feature/app_config/presentation/widgets/update_prompt_dialog.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include <QCoro/QCoroSignal>

namespace zv {

namespace {

// Measured downwards from the press and compared with "greater than", so 80 does not close yet and
// 81 does.
constexpr int dragCloseDistance = 80;

// Word wrap lets long translations or version strings grow in height instead of widening the card.
QLabel *centred(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The band on top: a diagonal gradient of the primary colour with a pale round badge.
QWidget *header(bool forced, QWidget *parent)
{
    const QColor primary = AppTheme::current().scheme().primary;
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("updateHeader"));
    band->setFixedHeight(110);
    // The rule is tied to the object name, so the gradient does not also apply to the badge inside
    // the band.
    band->setStyleSheet(QStringLiteral("QFrame#updateHeader { border-radius: 20px; background: qlineargradient("
                                       "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                            .arg(primary.name(), blend(primary, Qt::black, 0.25).name()));
    auto *layout = new QVBoxLayout(band);
    auto *badge = plainLabel(forced ? QStringLiteral("!") : QStringLiteral("↑"), band);
    badge->setObjectName(QStringLiteral("updateBadge"));
    // The radius of 32 in the style below is half this size, which makes the badge a circle.
    // Change both together.
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.25); border-radius: 32px; color: white;"
                                        " font-size: 30px;"));
    layout->addWidget(badge, 0, Qt::AlignCenter);
    return band;
}

// The name is a stem: "latestVersion" yields latestVersionTile and latestVersionCaption, and the
// version label gets the bare name. The style rule is built from the same stem, so it must remain
// a valid selector name.
QWidget *versionTile(const QString &caption, const QString &version, bool latest, const QString &name, QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *tile = new QFrame(parent);
    tile->setObjectName(name + QStringLiteral("Tile"));
    tile->setStyleSheet(QStringLiteral("QFrame#%1Tile { background: %2; border-radius: 14px; }")
                            .arg(name, s.surfaceContainerHigh.name()));
    auto *column = new QVBoxLayout(tile);
    auto *top = centred(caption, name + QStringLiteral("Caption"), tile);
    top->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    auto *value = centred(version, name, tile);
    QFont f = value->font();
    f.setWeight(latest ? QFont::Bold : QFont::DemiBold);
    f = scaledFont(f, 1.2);
    value->setFont(f);
    // Only the latest version takes the primary colour. The current one keeps the default text
    // colour, so the eye goes to what is new.
    if (latest)
        value->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
    column->addWidget(top);
    column->addWidget(value);
    return tile;
}

QPushButton *textButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 8px; color: %1; }")
                              .arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return button;
}

// Lists the events held back from the host while the sheet is up. Painting, timers and resizing
// are not among them, so the window beneath goes on drawing and working.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Shortcuts need their own entries. Blocking key presses alone would still let the host's
    // shortcuts fire.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

// The base class is initialised before the members, so result.decision is read while result is
// still whole. The move into m_result comes after that.
UpdatePromptDialog::UpdatePromptDialog(QWidget *context, UpdateCheckResult result,
                                       std::shared_ptr<AppUpdateService> service)
    : BottomSheet(context, result.decision != UpdateDecision::force, 520), m_result(std::move(result)),
      m_service(std::move(service))
{
    setObjectName(QStringLiteral("updatePromptSheet"));
    const bool forced = isForced();
    const ColorScheme &s = AppTheme::current().scheme();

    // The sheet lies over the whole window: the part above the card takes the outside taps.
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout())) {
        // The stretch at index 0 takes the spare height and pushes the card to the bottom of the
        // sheet.
        outer->insertStretch(0, 1);
        if (QWidget *body = card()) {
            body->setMaximumWidth(520);
            outer->setAlignment(body, Qt::AlignHCenter);
        }
    }

    auto *cardFrame = new QFrame;
    cardFrame->setObjectName(QStringLiteral("updateCard"));
    cardFrame->setStyleSheet(QStringLiteral("QFrame#updateCard { background: %1; border-radius: 22px; }")
                                 .arg(s.surface.name()));
    // The effect is a child of the card and goes with it.
    auto *shadow = new QGraphicsDropShadowEffect(cardFrame);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 50));
    cardFrame->setGraphicsEffect(shadow);
    auto *content = new QVBoxLayout(cardFrame);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(12);
    content->addWidget(header(forced, cardFrame));

    auto *title = centred(forced ? QStringLiteral("Update Required") : QStringLiteral("Update Available"),
                          QStringLiteral("updateTitle"), cardFrame);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.35);
    title->setFont(titleFont);
    content->addWidget(title);
    auto *message = centred(forced ? QStringLiteral("Please update to keep using the Seller app.")
                                   : QStringLiteral("A new version of the Seller app is ready."),
                            QStringLiteral("updateMessage"), cardFrame);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    content->addWidget(message);

    auto *versions = new QHBoxLayout;
    versions->addWidget(versionTile(QStringLiteral("You have"), m_result.currentVersion, false,
                                    QStringLiteral("currentVersion"), cardFrame),
                        1);
    auto *arrow = plainLabel(QStringLiteral("→"), cardFrame);
    arrow->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(s.onSurfaceVariant.name()));
    versions->addWidget(arrow);
    // The latest version is optional in the result, and a dash keeps the tile from looking empty.
    versions->addWidget(versionTile(QStringLiteral("Latest"), m_result.latestVersion.value_or(QStringLiteral("-")), true,
                                    QStringLiteral("latestVersion"), cardFrame),
                        1);
    content->addLayout(versions);

    // Trimming first means that notes made only of blanks count as none, and the whole section is
    // left out.
    const QString notes = m_result.releaseNotes.value_or(QString()).trimmed();
    if (!notes.isEmpty()) {
        auto *section = new QWidget(cardFrame);
        section->setObjectName(QStringLiteral("releaseNotes"));
        auto *column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        auto *label = plainLabel(QStringLiteral("What's new"), section);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto *scroll = new QScrollArea(section);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Long notes scroll in their own area, so they do not push the buttons far down the card.
        scroll->setMaximumHeight(160);
        auto *text = plainLabel(notes);
        text->setObjectName(QStringLiteral("releaseNotesText"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        scroll->setWidget(text);
        column->addWidget(label);
        column->addWidget(scroll);
        content->addWidget(section);
    }

    auto *updateNowButton = new QPushButton(QStringLiteral("Update Now"), cardFrame);
    updateNowButton->setObjectName(QStringLiteral("updateNowButton"));
    updateNowButton->setMinimumHeight(50);
    updateNowButton->setCursor(Qt::PointingHandCursor);
    updateNowButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                  " border-radius: 14px; font-weight: 600; }")
                                       .arg(s.primary.name()));
    // The returned job is dropped, so nobody sees how it ends. Failures have to be handled inside
    // updateNow.
    connect(updateNowButton, &QPushButton::clicked, this,
            [this] { (void)updateNow(); });
    content->addWidget(updateNowButton);
    if (!forced) {
        auto *later = textButton(QStringLiteral("Remind me later"), QStringLiteral("remindLaterButton"), cardFrame);
        // Ends the sheet without touching the service, so nothing is remembered about this
        // version.
        connect(later, &QPushButton::clicked, this, &BottomSheet::finish);
        auto *skip = textButton(QStringLiteral("Don't show again for this version"), QStringLiteral("skipVersionButton"),
                                cardFrame);
        connect(skip, &QPushButton::clicked, this,
                [this] { (void)skipThisVersion(); });
        content->addWidget(later);
        content->addWidget(skip);
    }
    // A short window (a small screen, a large text scale) scrolls the card instead of pushing
    // its buttons past the window's foot.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("updateScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector also reaches the card, which is the viewport's child. The card still
    // shows its surface colour, because a widget's own style sheet takes precedence over an
    // inherited one.
    scroll->setStyleSheet(QStringLiteral("QScrollArea#updateScroll, QScrollArea#updateScroll > QWidget > QWidget"
                                         " { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(cardFrame);
    column()->addWidget(scroll);
    // Kept because fitToHost sets this area's height on each resize.
    m_scroll = scroll;

    // Not modal: a modal dialog would keep the window system's close request from the window.
    setModal(false);
    setWindowModality(Qt::NonModal);
    // The events to be held back go to other widgets, so a filter on the sheet alone would not see
    // them. Qt removes the filter when the sheet is destroyed.
    qApp->installEventFilter(this);
}

// The result and the service are taken by value because a coroutine outlives the call that started
// it. The context is a plain pointer and is used only before the first suspension. With no context
// or nothing to prompt for, the job ends at once.
Job<> UpdatePromptDialog::show(QWidget *context, UpdateCheckResult result,
                                       std::shared_ptr<AppUpdateService> service)
{
    if (!context || result.decision == UpdateDecision::none)
        co_return;
    QPointer<UpdatePromptDialog> sheet = new UpdatePromptDialog(context, std::move(result), std::move(service));
    // The static show of this class hides the inherited one, so the base has to be named.
    sheet->QWidget::show();
    sheet->raise();
    sheet->activateWindow();
    // The awaiter is resumed through a queued call on the object it watches, and the sheet
    // deletes itself on close: a relay that outlives it carries the end instead. A sheet
    // destroyed with its window, without finishing, ends the wait too.
    // The relay goes however the wait ends, the context's end included.
    auto *relay = new QObject;
    // Tied to the scope and not placed after the wait, so it also runs when the coroutine is torn
    // down while suspended.
    const auto dropRelay = qScopeGuard([relay] { relay->deleteLater(); });
    // The name change is used as a signal. Setting the same name twice emits only once, so a sheet
    // that finishes and is then destroyed does no harm.
    const auto end = [relay] { relay->setObjectName(QStringLiteral("closed")); };
    QObject::connect(sheet.data(), &QDialog::finished, relay, end);
    QObject::connect(sheet.data(), &QObject::destroyed, relay, end);
    // Both connections exist before this point and the event loop does not run in between, so the
    // end cannot slip past the wait.
    co_await qCoro(relay, &QObject::objectNameChanged);
}

// Looks only among direct children, so a widget of the same name deeper in the content is not
// picked up. The result can be null and callers test for it.
QWidget *UpdatePromptDialog::card() const
{
    return findChild<QWidget *>(QStringLiteral("sheetBody"), Qt::FindDirectChildrenOnly);
}

Job<> UpdatePromptDialog::updateNow()
{
    // The local copy keeps the service alive while the call is suspended, whatever happens to the
    // member.
    const std::shared_ptr<AppUpdateService> service = m_service;
    bool opened = false;
    try {
        // With no service, opened stays false and the code below treats it like a store that did
        // not open.
        if (service)
            opened = co_await service->launchStore();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[UpdatePromptDialog] opening the store failed: ") + QString::fromUtf8(e.what());
    }
    // The user may have closed the sheet during the wait, so finish runs only while it is visible.
    // A forced sheet stays whatever the outcome, because its update is still due.
    if (!opened && isVisible() && !isForced())
        finish();
}

// Stores the version first and ends the sheet only afterwards. With no known version or no service
// there is nothing to store, and the sheet just closes.
Job<> UpdatePromptDialog::skipThisVersion()
{
    const std::shared_ptr<AppUpdateService> service = m_service;
    // Copied before the wait, so the name handed to the service does not depend on m_result.
    const QString latest = m_result.latestVersion.value_or(QString());
    if (!latest.isEmpty() && service) {
        try {
            co_await service->skipVersion(latest);
        } catch (const std::exception &e) {
            // The sheet stays, so the user can choose again.
            qWarning().noquote() << QStringLiteral("[UpdatePromptDialog] storing the skipped version failed: ")
                    + QString::fromUtf8(e.what());
            co_return;
        }
    }
    if (isVisible())
        finish();
}

bool UpdatePromptDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Input meant for the window under the sheet goes nowhere, as under a modal dialog.
    if (isVisible() && isInputEvent(event->type())) {
        // The receiver may be a plain object such as a shortcut, so the search climbs its parents
        // to the nearest widget. If there is none, the event passes.
        QObject *o = watched;
        while (o && !o->isWidgetType())
            o = o->parent();
        auto *widget = static_cast<QWidget *>(o);
        // Only the host window is blocked. The sheet's own widgets have the sheet as their window,
        // and other top-level windows are left alone.
        if (widget && widget->window() != this && widget->window() == parentWidget()) {
            // Focus may still be in the host, where Escape would otherwise be swallowed without
            // effect. It closes an optional sheet from there too.
            if (event->type() == QEvent::KeyPress && !isForced()
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                reject();
            return true;
        }
    }
    // When the user brings the host forward, activation is passed on to the sheet so that the
    // keyboard reaches it.
    if (event->type() == QEvent::WindowActivate && watched == parentWidget() && isVisible())
        activateWindow();
    // The sheet is a window of its own and no layout resizes it with the host, so it has to follow
    // here.
    if (event->type() == QEvent::Resize && watched == parentWidget() && isVisible())
        fitToHost();
    return BottomSheet::eventFilter(watched, event);
}

// Runs on show and on each resize of the host. It sizes the card first and then lays the sheet
// over the whole host.
void UpdatePromptDialog::fitToHost()
{
    QWidget *host = parentWidget();
    QWidget *body = card();
    if (!host || !body || !m_scroll || !m_scroll->widget())
        return;
    body->setFixedWidth(std::min(520, host->width()));
    // The card's own height while it fits; otherwise what the window leaves around the body's
    // handle and margins, and the card scrolls.
    const int around = body->sizeHint().height() - m_scroll->sizeHint().height();
    // Take a host 600 high and 40 used around the scroll area: 552 remain. A card of 400 keeps its
    // height, while one of 700 is cut to 552 and scrolls. The floor of 80 keeps part of the card
    // in view in a very low window.
    const int room = std::max(80, host->height() - around - 8);
    m_scroll->setFixedHeight(std::min(m_scroll->widget()->sizeHint().height(), room));
    // A minimum left in place could stop the sheet from shrinking along with the host.
    setMinimumSize(0, 0);
    // A top-level window is placed in screen coordinates, so the host's corner has to be mapped
    // before use.
    setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
}

// The fit comes after the base handler so that its geometry is the one that stays.
void UpdatePromptDialog::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    fitToHost();
}

void UpdatePromptDialog::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Black at 82 of 255 dims the host to about two thirds of its brightness. It is painted before
    // the base class paints, so it lies beneath.
    p.fillRect(rect(), QColor(0, 0, 0, 82));
    BottomSheet::paintEvent(event);
}

void UpdatePromptDialog::mousePressEvent(QMouseEvent *event)
{
    const QWidget *body = card();
    // The card is a direct child, so its geometry and the event position share the same
    // coordinates. A press outside it asks to close and starts no drag.
    if (body && !body->geometry().contains(event->position().toPoint())) {
        reject(); // ignored by a forced sheet
        return;
    }
    // Presses taken by a button or another child do not arrive here, so a drag starts only from
    // the passive parts of the card.
    m_dragStart = event->position();
}

void UpdatePromptDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart && event->position().y() - m_dragStart->y() > dragCloseDistance) {
        // Cleared before reject, so further moves of the same drag do not ask again, even when the
        // sheet stays open.
        m_dragStart.reset();
        reject(); // ignored by a forced sheet
    }
}

void UpdatePromptDialog::mouseReleaseEvent(QMouseEvent *)
{
    // Each drag is measured from its own press. Without this, a later move could be compared with
    // an old starting point.
    m_dragStart.reset();
}

} // namespace zv

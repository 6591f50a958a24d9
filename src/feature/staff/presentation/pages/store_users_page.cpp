/*
 * Shows the staff accounts as a searchable list with a status filter, which turns into a grid of
 * cards in wider windows. Each state change of the cubit runs render(), which either copies the
 * accounts into shown and gives the list body their number, or puts a message in their place. The
 * body makes and reuses cards through two callbacks that look accounts up in shown by index, so
 * shown has to be set before the rows. Size changes go through relayout(), which chooses between
 * list and grid and fits the body to the viewport. Refreshing and paging are coroutines that await
 * the cubit, then report the outcome to the refresh controller.
 */
#include "feature/staff/presentation/pages/store_users_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/presentation/cubit/store_users_cubit.h"
#include "feature/staff/presentation/pages/store_user_detail_page.h"
#include "feature/staff/presentation/widgets/create_user_sheet.h"
#include "feature/staff/presentation/widgets/staff_avatar.h"
#include "shared/widgets/card_list_view.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zv {

using staff::StoreUsersCubit;
using staff::StoreUsersError;
using staff::StoreUsersInitial;
using staff::StoreUsersLoaded;
using staff::StoreUsersLoading;
using staff::StoreUsersState;

namespace {

constexpr int kStaffListMargin = 16;
constexpr int kStaffGridSpacing = 12;
// Serves list rows and grid tiles alike. A card with its e-mail or role hidden keeps this height,
// and the stretch under its texts takes up what is left.
constexpr int kStaffRowHeight = 92;
constexpr int kStaffListBottom = 96; // room under the add button

// A row of the list or a card of the grid: picture, name with the status badge, "@" and the
// user name, the e-mail, the role and a chevron. It paints its own frame and divider (style
// sheets cost too much for cards shown while the list scrolls), and once made it shows any
// account of the same layout.
class StaffUserCard final : public QFrame {
public:
    // Builds the parts that stay for the card's whole life and leaves them empty; showUser() fills
    // them. The layout and the window class are fixed here, so a card can't move from list to
    // grid: fits() tells whether it can be used again.
    StaffUserCard(bool grid, bool wideWindow, QWidget *parent) : QFrame(parent), m_grid(grid), m_wide(wideWindow)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        setObjectName(grid ? QStringLiteral("staffGridCard") : QStringLiteral("staffUserTile"));
        setCursor(Qt::PointingHandCursor);
        QPalette muted = palette();
        muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        m_row = new QHBoxLayout;
        m_row->setContentsMargins(16, 10, 12, 10);
        m_row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        m_name = new ElidedLabel(QString(), this);
        m_name->setObjectName(QStringLiteral("staffUserName"));
        QFont bold = m_name->font();
        bold.setBold(true);
        m_name->setFont(bold);
        top->addWidget(m_name, 1);
        // The active status is a placeholder until the first showUser().
        m_status = new UserStatusBadge(StoreUserStatus::active, this);
        top->addWidget(m_status);
        texts->addLayout(top);
        m_handle = new ElidedLabel(QString(), this);
        m_handle->setObjectName(QStringLiteral("staffUserHandle"));
        m_handle->setPalette(muted);
        texts->addWidget(m_handle);
        m_mail = new ElidedLabel(QString(), this);
        m_mail->setObjectName(QStringLiteral("staffUserEmail"));
        m_mail->setPalette(muted);
        texts->addWidget(m_mail);
        // The pill sits in a widget of its own so that the whole line can be hidden at once. The
        // stretch after it keeps a short role name from being drawn as wide as the card.
        m_roleRow = new QWidget(this);
        auto *chipRow = new QHBoxLayout(m_roleRow);
        chipRow->setContentsMargins(0, 0, 0, 0);
        m_role = new PillBadge(QString(), {scheme.secondaryContainer, scheme.onSecondaryContainer}, true, m_roleRow);
        m_role->setObjectName(QStringLiteral("staffUserRole"));
        chipRow->addWidget(m_role);
        chipRow->addStretch();
        texts->addWidget(m_roleRow);
        texts->addStretch();
        m_row->addLayout(texts, 1);
        auto *chevron = plainLabel(this);
        chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 20));
        m_row->addWidget(chevron);
        outer->addLayout(m_row, 1);
    }

    bool fits(bool grid, bool wideWindow) const { return grid == m_grid && wideWindow == m_wide; }

    // Puts an account on a new card or on one that showed another account before. Each part is
    // therefore set or hidden every time, since whatever is skipped would still show the previous
    // account.
    void showUser(const StoreUser &user, bool last)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        setProperty("userId", user.id);
        m_divided = !m_grid && !last;
        // The picture is the one part made per account: a photo or the initials.
        if (m_avatar)
            m_avatar->deleteLater();
        m_avatar = staffAvatar(user, m_wide ? 24 : 22, scheme.primaryContainer, scheme.onPrimaryContainer, this);
        // Goes in at index 0 because the texts and the chevron are already in the row from the
        // constructor.
        m_row->insertWidget(0, m_avatar, 0, m_grid ? Qt::AlignTop : Qt::AlignVCenter);
        m_name->setFullText(user.fullName());
        m_status->setStatus(user.status);
        m_handle->setFullText(QString(u'@' + user.userName));
        const QString email = user.email.value_or(QString());
        m_mail->setFullText(email);
        m_mail->setVisible(!email.isEmpty());
        // A role deleted since leaves its holder with an empty name: no empty pill then.
        const bool role = user.role && !user.role->name.trimmed().isEmpty();
        m_role->setText(role ? user.role->name : QString());
        m_roleRow->setVisible(role);
        // A changed divider shows up only in paintEvent(), and setting m_divided alone asks for no
        // repaint.
        update();
    }

    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        if (m_grid) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(scheme.outlineVariant, 1));
            painter.setBrush(Qt::white);
            // A pen one pixel wide is centred on its path, so the half pixel inset keeps the whole
            // frame line inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        } else if (m_divided) {
            // The divider starts at 72: the 16 left margin and the 12 spacing leave 44 for the
            // picture, so the line begins where the texts do.
            painter.fillRect(QRect(72, height() - 1, width() - 72, 1), scheme.outlineVariant);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the position test lets a user cancel a tap by dragging off the card.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    const bool m_grid;
    const bool m_wide;
    bool m_divided = false;
    QHBoxLayout *m_row = nullptr;
    QPointer<QWidget> m_avatar;
    ElidedLabel *m_name = nullptr;
    UserStatusBadge *m_status = nullptr;
    ElidedLabel *m_handle = nullptr;
    ElidedLabel *m_mail = nullptr;
    QWidget *m_roleRow = nullptr;
    PillBadge *m_role = nullptr;
};

// Stands in for one account row while the list loads: a disc where the picture goes and three bars
// of falling width for the texts.
QWidget *staffSkeletonTile(QWidget *parent)
{
    const QColor bar = AppTheme::current().scheme().surfaceContainerHighest;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("staffSkeleton"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    auto box = [&](int w, int h, int radius) {
        auto *b = plainLabel(row);
        b->setFixedSize(w, h);
        b->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(bar.name()).arg(radius));
        return b;
    };
    // A radius of 22, half the side, rounds the 44 by 44 box into a disc.
    line->addWidget(box(44, 44, 22));
    auto *bars = new QVBoxLayout;
    bars->addWidget(box(180, 12, 4));
    bars->addWidget(box(110, 10, 4));
    bars->addWidget(box(70, 10, 4));
    line->addLayout(bars, 1);
    return row;
}

// The scroll area's content, on the shared card list: the accounts as rows or grid cards,
// made only for what is in view (and half a screen beyond), or one message in their place.
// Every row of one layout has the same height, so the place of each is known without making it.
class StaffListBody final : public CardListBody {
public:
    using Factory = std::function<QWidget *(int index, bool grid, bool last)>;
    // Shows account `index` on a card made earlier; false where that card cannot show it.
    using Binder = std::function<bool(QWidget *card, int index, bool grid, bool last)>;

    // The base is built before m_factory and m_binder, and the lambdas given to it read both
    // through this. They must not be called until this constructor has finished. They also work
    // out whether a row is the last one, which is never so in the grid, as its cards have no
    // dividers.
    StaffListBody(Factory factory, Binder binder)
        : CardListBody(CardDelegate{[](int, int) { return kStaffRowHeight; },
                                    [this](int index, QWidget *) {
                                        return m_factory(index, m_grid, !m_grid && index == count() - 1);
                                    },
                                    [this](QWidget *card, int index) {
                                        return m_binder(card, index, m_grid, !m_grid && index == count() - 1);
                                    },
                                    {}}),
          m_factory(std::move(factory)), m_binder(std::move(binder))
    {
        setObjectName(QStringLiteral("staffListBody"));
    }

    // When the accounts only grew (a further page), the cards made stay.
    void setRows(int rows, bool grew, bool grid, int maxWidth)
    {
        // Clears a message without touching the cards: setMessage() resets the list only when it
        // gets a new message, so count() below still gives the number of rows from before.
        setMessage(nullptr);
        const int before = grew && grid == m_grid ? count() : 0;
        m_grid = grid;
        m_maxWidth = maxWidth;
        // The old last row gains its divider.
        const int kept = m_grid ? before : before - 1;
        // Growing a list from 20 to 40 rows gives kept = 19: rows 0 to 18 stay and row 19 is shown
        // again with its divider. In the grid all 20 stay. With before at 0 no index passes the
        // test, so everything is shown anew.
        list().updateRows(rows, [kept](int index) { return index < kept; });
    }
    // Replaces the current message, and the body becomes the parent of the new one. Showing a
    // message also empties the list, so count() is 0 and the next accounts to arrive are not taken
    // for a further page.
    void setMessage(QWidget *message)
    {
        retireWidget(m_message);
        m_message = message;
        if (m_message) {
            list().reset(0);
            m_message->setParent(this);
            // A widget given to a parent that is already visible stays hidden until it is shown
            // explicitly.
            m_message->show();
        }
    }
    QWidget *message() const { return m_message; }
    int count() const { return list().count(); }

    // Lays out the body for a viewport of this size. Call it after setRows() or setMessage(),
    // because it works from the grid flag, the width limit and the message they leave behind.
    void fit(int viewportWidth, int viewportHeight)
    {
        CardArrangement arrangement;
        // List rows come with a width limit of 0 and run from edge to edge, having margins of
        // their own inside; limited content is kept 16 away from both sides.
        const int side = m_maxWidth > 0 ? kStaffListMargin : 0;
        arrangement.margins = QMargins(side, 0, side, kStaffListBottom);
        arrangement.maxWidth = m_maxWidth;
        if (m_grid) {
            // Columns are counted from the width the cards really get. A 1000 wide viewport with a
            // limit of 960 has 968 available, so 960 are used and make two columns. The lower
            // bound of 1 keeps a viewport under 32 from giving a negative width.
            const int available = std::max(1, viewportWidth - 2 * kStaffListMargin);
            const int contentWidth = m_maxWidth > 0 ? std::min(available, m_maxWidth) : viewportWidth;
            const StaffGridShape shape = staffGridShape(contentWidth);
            arrangement.kind = CardArrangement::Kind::grid;
            arrangement.columns = shape.columns;
            arrangement.rowGap = kStaffGridSpacing;
            arrangement.columnGap = kStaffGridSpacing;
            // A grid card shows what a list row shows: as tall as that, not a fixed shape of
            // its width (which left half of every card empty).
            arrangement.tileHeight = kStaffRowHeight;
            arrangement.margins.setTop(kStaffListMargin);
            // 12 + 96 = 108 lets the last cards scroll clear of the add button, which is 52 high
            // and stands 24 above the page's lower edge.
            arrangement.margins.setBottom(kStaffGridSpacing + kStaffListBottom);
        }
        list().setArrangement(arrangement);
        if (m_message) {
            // A short message is stretched to the viewport, so its own stretches can centre it; a
            // taller one keeps its height and can be scrolled.
            const int height = std::max(viewportHeight, m_message->sizeHint().height());
            m_message->setGeometry(0, 0, viewportWidth, height);
            resize(viewportWidth, height);
            setFixedHeight(height);
            return;
        }
        // Sets just the width, keeping the present height, before the base lays the cards out.
        resize(viewportWidth, height());
        CardListBody::relayout();
    }

private:
    Factory m_factory;
    Binder m_binder;
    QPointer<QWidget> m_message;
    bool m_grid = false;
    int m_maxWidth = 0;
};

} // namespace

// Chooses list or grid from the width of the whole window, with the greatest content width as the
// second value. 599 gives the plain list with no limit, 600 a grid of at most 960, and 950 a grid
// of at most 1200.
StaffListArrangement staffListArrangement(int windowWidth)
{
    if (windowWidth >= 950)
        return {true, 1200};
    if (windowWidth >= 600)
        return {true, 960};
    return {false, 0};
}

// Picks the number of columns from the content width, after margins and limit, not from the
// window. If the viewport is as wide as the window, a window of 700 leaves 668 and one column, 752
// leaves 720 and two, and 1132 leaves 1100 and three.
StaffGridShape staffGridShape(int gridWidth)
{
    if (gridWidth >= 1100)
        return {3, 2.6};
    if (gridWidth >= 720)
        return {2, 2.6};
    return {1, 3.2};
}

struct StoreUsersPage::Parts {
    StoreUsersPage *page = nullptr;
    // Not owned, and may be null from the start; openDetail() then looks for the navigator that
    // holds the page.
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<StoreUsersRepository> repository;
    std::shared_ptr<RolesRepository> roles;
    std::unique_ptr<StoreUsersCubit> cubit;
    // Shared with the refresher widget; the page's destructor disposes of it.
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    // No value means all accounts.
    std::optional<QString> chosenStatus;
    // The accounts behind the cards, looked up by card index. It must hold as many as the body has
    // rows, and it is empty while a message is shown.
    QList<StoreUser> shown;
    StaffListArrangement arrangement;

    CollapsingHeader *header = nullptr;
    QLineEdit *search = nullptr;
    QToolButton *clear = nullptr;
    QList<QPushButton *> chips;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    StaffListBody *body = nullptr;
    PermissionGuard *fabGuard = nullptr;

    void render();
    void relayout();
    void styleChips();
    QWidget *buildMessage(const StoreUsersState &state);
    void placeFab();
    QObject *lifetimeOwner() const { return page; }
    Job<> onRefresh();
    Job<> onLoadMore();
    Job<> openDetail(QString id);
    Job<> openCreateSheet();
    QList<StoreRoleWithPermissions> loadedRoles() const;
};

// Builds the page from top to bottom, then starts loading. The cubit comes first because the
// search field and the chips call it from their handlers, and the first render() comes near the
// end because it touches the body, the refresher and the add button.
StoreUsersPage::StoreUsersPage(Navigator *navigator, PermissionCubit *permissions,
                               std::shared_ptr<StoreUsersRepository> repository, std::shared_ptr<RolesRepository> roles,
                               int searchDebounceMs, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeUsersPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    // The parameters may be moved from here on, so the rest of the constructor uses the members.
    m_d->repository = repository ? std::move(repository) : sl().get<StoreUsersRepository>();
    m_d->roles = roles ? std::move(roles) : sl().get<RolesRepository>();
    m_d->cubit = std::make_unique<StoreUsersCubit>(m_d->repository, searchDebounceMs);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    // The 50 taken off is the fixed height of the status bar below, so header and bar together
    // come to 240.
    m_d->header = new CollapsingHeader(240 - 50, 56, this);
    m_d->header->setBackground(scheme.primary);
    m_d->header->setTitle(t("store_users.list.title"));
    m_d->header->setBackVisible(navigator && navigator->canPop());
    auto *intro = new QHBoxLayout;
    auto *tile = plainLabel(QString());
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SvgIcon::pixmap(QStringLiteral("home_manage_accounts"), Qt::white, 28));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,40); border-radius: 12px; }"));
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(t("store_users.list.title"));
    title->setObjectName(QStringLiteral("staffListTitle"));
    title->setFont(theme.font(TextRole::headlineSmall));
    auto *subtitle = plainLabel(t("store_users.list.subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    intro->addWidget(tile);
    intro->addLayout(texts, 1);
    m_d->header->expandedLayout()->addStretch();
    m_d->header->expandedLayout()->addLayout(intro);

    auto *searchBox = new QFrame;
    searchBox->setObjectName(QStringLiteral("staffSearchBox"));
    searchBox->setStyleSheet(QStringLiteral("#staffSearchBox { background: white; border-radius: 12px; } QLineEdit { border: none; color: %1; background: transparent; }")
                                 .arg(scheme.onSurface.name()));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 4, 4, 4);
    auto *searchIcon = plainLabel(searchBox);
    searchIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("search"), scheme.onSurfaceVariant, 20));
    m_d->search = new QLineEdit(searchBox);
    m_d->search->setObjectName(QStringLiteral("staffSearch"));
    m_d->search->setPlaceholderText(t("store_users.list.search_hint"));
    m_d->clear = new QToolButton(searchBox);
    m_d->clear->setObjectName(QStringLiteral("staffSearchClear"));
    m_d->clear->setAutoRaise(true);
    m_d->clear->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 18));
    m_d->clear->hide();
    searchRow->addWidget(searchIcon);
    searchRow->addWidget(m_d->search, 1);
    searchRow->addWidget(m_d->clear);
    m_d->header->expandedLayout()->addWidget(searchBox);
    // Runs for each change of the text, typed or set by code, and keeps the clear button in step.
    // Enter and the clear button pass a further true that typing doesn't.
    connect(m_d->search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_d->clear->setVisible(!text.isEmpty());
        (void)m_d->cubit->search(text);
    });
    connect(m_d->search, &QLineEdit::returnPressed, this,
            [this] { (void)m_d->cubit->search(m_d->search->text(), true); });
    connect(m_d->clear, &QToolButton::clicked, this, [this] {
        {
            // Without the blocker, emptying the field would run the textChanged handler and ask
            // for a second search. As that handler is skipped, the clear button has to be hidden
            // by hand below.
            const QSignalBlocker blocker(m_d->search);
            m_d->search->clear();
        }
        m_d->clear->hide();
        (void)m_d->cubit->search(QString(), true);
    });

    auto *filterBar = new QFrame(this);
    filterBar->setObjectName(QStringLiteral("staffStatusBar"));
    filterBar->setFixedHeight(50);
    filterBar->setStyleSheet(QStringLiteral("#staffStatusBar { background: %1; }").arg(scheme.primary.name()));
    auto *filterRow = new QHBoxLayout(filterBar);
    filterRow->setContentsMargins(0, 0, 0, 0);
    // The chips scroll sideways rather than hold the page wider than a narrow window.
    auto *chipScroll = new QScrollArea(filterBar);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    // The viewport and the strip inside it would paint their own background over the bar's colour,
    // so all three layers are made transparent.
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *chipStrip = new QWidget;
    auto *chipRow = new QHBoxLayout(chipStrip);
    chipRow->setContentsMargins(16, 6, 16, 6);
    chipScroll->setWidget(chipStrip);
    filterRow->addWidget(chipScroll);
    const std::pair<std::optional<QString>, QString> choices[] = {
        {std::nullopt, t("common.status.all")},
        {QStringLiteral("active"), t("store_users.status.active")},
        {QStringLiteral("inactive"), t("store_users.status.inactive")},
        {QStringLiteral("suspended"), t("store_users.status.suspended")}};
    for (const auto &[value, label] : choices) {
        auto *chip = new QPushButton(label, chipStrip);
        chip->setObjectName(QStringLiteral("staffStatusChip"));
        // The chip for all accounts stores an empty string, which styleChips() matches against an
        // unset chosenStatus.
        chip->setProperty("status", value.value_or(QString()));
        chip->setCursor(Qt::PointingHandCursor);
        // As wide as its text in bold (the chosen look), so choosing one moves none.
        QFont bold = chip->font();
        bold.setBold(true);
        // The 36 covers the 14 of padding the style puts on each side, 28 together, and leaves 8
        // to spare.
        chip->setFixedSize(QFontMetrics(bold).horizontalAdvance(label) + 36, 34);
        // The click handler needs a copy of its own, since choices ends with the constructor.
        const std::optional<QString> chosen = value;
        connect(chip, &QPushButton::clicked, this, [this, chosen] {
            m_d->chosenStatus = chosen;
            // The chips follow chosenStatus and not the cubit's state, so the new choice is marked
            // before the filtered accounts arrive.
            m_d->styleChips();
            (void)m_d->cubit->filterByStatus(chosen);
        });
        m_d->chips.append(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    m_d->styleChips();

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("staffList"));
    // The body sets its own size in StaffListBody::fit(), so the scroll area must not stretch it
    // to the viewport.
    m_d->scroll->setWidgetResizable(false);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_d->scroll->verticalScrollBar()->setSingleStep(40);
    m_d->body = new StaffListBody(
        [this](int index, bool grid, bool last) {
            // 600 is also the width from which staffListArrangement() gives a grid. The card is
            // made without a parent and handed to the list body.
            auto *card = new StaffUserCard(grid, window()->width() >= 600, nullptr);
            // The id is read at the moment of the tap. Had the handler captured it, a card reused
            // for another account would open the one it was made for.
            card->onTap = [this, card] { (void)m_d->openDetail(card->property("userId").toString()); };
            card->showUser(m_d->shown.at(index), last);
            return card;
        },
        [this](QWidget *card, int index, bool grid, bool last) {
            auto *staffCard = dynamic_cast<StaffUserCard *>(card);
            // A card made for the other layout is refused, since its margins, divider and picture
            // size were settled for that layout.
            if (!staffCard || !staffCard->fits(grid, window()->width() >= 600))
                return false;
            staffCard->showUser(m_d->shown.at(index), last);
            return true;
        });
    m_d->scroll->setWidget(m_d->body);
    // The viewport can change size while the page doesn't, for instance when the vertical scroll
    // bar appears, and resizeEvent() would miss that.
    m_d->scroll->viewport()->installEventFilter(this);
    m_d->body->watchScrollArea(m_d->scroll);
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, this);
    m_d->refresher->setObjectName(QStringLiteral("staffRefresher"));
    m_d->refresher->setOnRefresh([this] { (void)m_d->onRefresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->onLoadMore(); });
    m_d->header->follow(m_d->scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->header);
    layout->addWidget(filterBar);
    layout->addWidget(m_d->refresher, 1);

    auto *fab = new QPushButton(SvgIcon::icon(QStringLiteral("add"), Qt::white, 22), t("store_users.list.add_staff"));
    fab->setObjectName(QStringLiteral("staffAdd"));
    fab->setFixedHeight(52);
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 0 18px; font-weight: 600; }")
                           .arg(scheme.primary.name()));
    connect(fab, &QPushButton::clicked, this, [this] { (void)m_d->openCreateSheet(); });
    // The guard is a child of the page but in no layout, so it floats over the list and placeFab()
    // has to position it.
    m_d->fabGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("manage"),
                                        permissions, this);
    m_d->fabGuard->setObjectName(QStringLiteral("staffAddGuard"));

    // Connected before load() so that no change is missed. The direct render() after it is needed
    // because the cubit's initial state was set before anyone listened.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->render(); });
    m_d->render();
    (void)m_d->cubit->load();
}

// Closes the cubit and disposes of the controller while Parts still exists. The child widgets go
// later, in QWidget's destructor, and the refresher among them still shares the controller.
StoreUsersPage::~StoreUsersPage()
{
    m_d->cubit->close();
    m_d->controller->dispose();
}

staff::StoreUsersCubit *StoreUsersPage::cubit() const
{
    return m_d->cubit.get();
}

void StoreUsersPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->relayout();
    m_d->placeFab();
}

// Before the page stands in its window, window() returns the page itself or a parent of another
// width, so the arrangement is worked out again once it is shown.
void StoreUsersPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_d->relayout();
    m_d->placeFab();
}

// Watches the viewport without consuming anything: the event goes on to its usual handling.
bool StoreUsersPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_d->scroll->viewport() && event->type() == QEvent::Resize)
        m_d->relayout();
    return QWidget::eventFilter(watched, event);
}

// Puts the add button 24 from the right and lower edges. The size is settled first because the
// position is worked out from it, and raise() keeps the button above the list.
void StoreUsersPage::Parts::placeFab()
{
    fabGuard->adjustSize();
    fabGuard->move(page->width() - fabGuard->width() - 24, page->height() - fabGuard->height() - 24);
    fabGuard->raise();
}

void StoreUsersPage::Parts::styleChips()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (QPushButton *chip : chips) {
        const QString value = chip->property("status").toString();
        const bool chosen = value == chosenStatus.value_or(QString());
        chip->setProperty("chosen", chosen);
        chip->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 700; border-radius: 16px; padding: 6px 14px; }")
                                         .arg(scheme.surface.name(), scheme.primary.name())
                                   : QStringLiteral("QPushButton { background: rgba(255,255,255,46); color: white; border-radius: 16px; padding: 6px 14px; }"));
    }
}

// Gives the roles that came with the loaded accounts; in any other state the list is empty, and
// the detail page and the create sheet start without known roles.
QList<StoreRoleWithPermissions> StoreUsersPage::Parts::loadedRoles() const
{
    if (const auto *loaded = std::get_if<StoreUsersLoaded>(&cubit->state()))
        return loaded->roles;
    return {};
}

// Serves the pull gesture, the retry button, and the reread after an account was created or
// deleted. The state is read after the await, since the refresh is what changes it.
Job<> StoreUsersPage::Parts::onRefresh()
{
    co_await cubit->refresh();
    const StoreUsersState &state = cubit->state();
    if (std::holds_alternative<StoreUsersError>(state))
        controller->refreshFailed();
    else
        controller->refreshCompleted(true);
    // The footer is set anew because a refresh can change whether further pages remain. After an
    // error there is no loaded state, so this branch ends in loadNoData().
    const auto *loaded = std::get_if<StoreUsersLoaded>(&state);
    if (loaded && loaded->hasMore())
        controller->loadComplete();
    else
        controller->loadNoData();
}

Job<> StoreUsersPage::Parts::onLoadMore()
{
    // This pointer leads into the state as it was before loading, which loadMore() may replace, so
    // it is not used past the await and the state is fetched again.
    const auto *before = std::get_if<StoreUsersLoaded>(&cubit->state());
    if (!before || !before->hasMore())
        co_return;
    co_await cubit->loadMore();
    const StoreUsersState &state = cubit->state();
    const auto *loaded = std::get_if<StoreUsersLoaded>(&state);
    if (std::holds_alternative<StoreUsersError>(state))
        controller->loadFailed();
    else if (loaded && loaded->hasMore())
        controller->loadComplete();
    else
        controller->loadNoData();
}

// The id is taken by value so that the coroutine keeps its own copy: the string made by the tap
// handler is gone while the detail page is still open.
Job<> StoreUsersPage::Parts::openDetail(QString id)
{
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    if (!nav)
        co_return;
    // Made only once a navigator is known, as the page has no parent until it is pushed. It shares
    // this page's repositories.
    auto *detail = new StoreUserDetailPage(id, loadedRoles(), permissions, repository, roles);
    // Resumes when the detail page closes. Closing with anything other than true leaves the list
    // as it is.
    const QVariant result = co_await nav->pushPage(detail, RouteSettings{QStringLiteral("/users/detail"), id});
    // A deleted account leaves the list.
    if (result == QVariant(true))
        co_await onRefresh();
}

Job<> StoreUsersPage::Parts::openCreateSheet()
{
    // The sheet stands over the window and may report a creation after the list went.
    QPointer<StoreUsersPage> listPage(page);
    // The callback also captures Parts, which dies with the page, so the QPointer has to be tested
    // before onRefresh() is called.
    co_await CreateUserSheet::show(page, loadedRoles(), [listPage, this] {
        if (listPage)
            (void)onRefresh();
    }, repository, roles);
}

// Builds what stands in place of the accounts: a spinner, skeleton rows, an error with retry, or
// the empty notice. The box has no parent when returned; StaffListBody::setMessage() gives it one.
// The final branch stands for a loaded state without accounts, because render() handles the others
// itself.
QWidget *StoreUsersPage::Parts::buildMessage(const StoreUsersState &state)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    if (std::holds_alternative<StoreUsersInitial>(state)) {
        box->setObjectName(QStringLiteral("staffInitial"));
        v->addWidget(new LoadingWidget(std::nullopt, box));
    } else if (std::holds_alternative<StoreUsersLoading>(state)) {
        box->setObjectName(QStringLiteral("staffLoading"));
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (int i = 0; i < 8; ++i) {
            // Lines go between the rows, so eight skeletons get seven.
            if (i > 0) {
                auto *line = new QFrame(box);
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
                v->addWidget(line);
            }
            v->addWidget(staffSkeletonTile(box));
        }
        v->addStretch();
    } else if (const auto *error = std::get_if<StoreUsersError>(&state)) {
        box->setObjectName(QStringLiteral("staffError"));
        v->setContentsMargins(24, 48, 24, 24);
        auto *icon = plainLabel(box);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 56));
        icon->setAlignment(Qt::AlignCenter);
        auto *title = plainLabel(t("store_users.list.error_title"), box);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleMedium));
        auto *message = plainLabel(error->message, box);
        message->setObjectName(QStringLiteral("staffErrorMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18), t("common.retry"), box);
        retry->setObjectName(QStringLiteral("staffRetry"));
        // With the page as context, the connection ends when the page does, and the handler can't
        // reach Parts after that.
        QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)onRefresh(); });
        v->addStretch();
        v->addWidget(icon);
        v->addWidget(title);
        v->addWidget(message);
        v->addWidget(retry, 0, Qt::AlignHCenter);
        v->addStretch();
    } else {
        box->setObjectName(QStringLiteral("staffEmpty"));
        v->setContentsMargins(24, 48, 24, 24);
        auto *icon = plainLabel(box);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_manage_accounts"), scheme.primary, 56));
        auto *title = plainLabel(t("store_users.list.empty_title"), box);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleMedium));
        auto *subtitle = plainLabel(t("store_users.list.empty_subtitle"), box);
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setWordWrap(true);
        v->addWidget(icon);
        v->addWidget(title);
        v->addWidget(subtitle);
        v->addStretch();
    }
    return box;
}

// Brings the list in line with the cubit's state. It runs on every state change, so it keeps cards
// and scroll position where the accounts allow it.
void StoreUsersPage::Parts::render()
{
    const StoreUsersState &state = cubit->state();
    const auto *loaded = std::get_if<StoreUsersLoaded>(&state);
    if (loaded && !loaded->users().isEmpty()) {
        // True when the accounts shown are the unchanged beginning of the new ones. With 20 shown
        // and 40 loaded, the first 20 must be equal; one edited account among them makes it false
        // and all cards are shown anew. The size is tested first because std::equal reads as many
        // new accounts as there are old ones.
        const bool grew = body->count() > 0 && loaded->users().size() >= shown.size()
            && std::equal(shown.cbegin(), shown.cend(), loaded->users().cbegin());
        // Taken before the rows change, since a new content height can move the scroll bar.
        const int offset = scroll->verticalScrollBar()->value();
        shown = loaded->users();
        body->setRows(int(shown.size()), grew, arrangement.grid, arrangement.maxContentWidth);
        relayout();
        // A further page or a quiet reread after a change elsewhere keeps the place in the list.
        keepScrollOffset(scroll->verticalScrollBar(), offset);
    } else {
        // With shown empty, relayout() can't call setRows() on a change of arrangement, which
        // would take the message away again.
        shown.clear();
        body->setMessage(buildMessage(state));
        relayout();
        scroll->verticalScrollBar()->setValue(0);
    }
    refresher->setHasMore(loaded && loaded->hasMore());
    placeFab();
}

// Goes back to the rows only when the window crosses a width limit, passing false for grew so that
// no card of the old arrangement is kept. The fit to the viewport runs each time, as the columns
// and the message height depend on it.
void StoreUsersPage::Parts::relayout()
{
    const StaffListArrangement now = staffListArrangement(page->window()->width());
    if (now != arrangement) {
        arrangement = now;
        if (!shown.isEmpty())
            body->setRows(int(shown.size()), false, arrangement.grid, arrangement.maxContentWidth);
    }
    QWidget *viewport = scroll->viewport();
    body->fit(viewport->width(), viewport->height());
    header->refit();
}

} // namespace zv

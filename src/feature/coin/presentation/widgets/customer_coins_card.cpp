/*
 * Fills a card with one customer's coin balance, its value and the latest movements. The
 * constructor builds the frame and header once, draws a spinner below them through render() and
 * starts load(). When the repository answers, load() either hides the card or calls render()
 * again, which swaps the spinner or old content for widgets built from m_view. The reward button
 * runs openReward(), which awaits the reward flow and goes back through load() if that gives true.
 * The constructor and load() set m_loading and m_hidden, which decide what render() draws and what
 * the size hints report.
 */
#include "feature/coin/presentation/widgets/customer_coins_card.h"

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "feature/coin/presentation/widgets/reward_coins_sheet.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

// A gold box with the balance and its value.
class CustomerCoinsBalanceBox final : public QFrame {
public:
    // Both figures are fixed at construction; a reload builds a new box rather than updating this
    // one.
    CustomerCoinsBalanceBox(const CustomerCoinView &view, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("customerCoinsBalance"));
        // The selector by object name keeps the gradient off the child labels, which set their own
        // styles.
        setStyleSheet(QStringLiteral("#customerCoinsBalance { border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                     " stop:0 #FFF3C4, stop:1 #FFD97A); }"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(new CoinIcon(34, this));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *coins = plainLabel(coinGrouped(view.coins), this);
        coins->setObjectName(QStringLiteral("customerCoinsCoins"));
        coins->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 800; color: #5D4200;"));
        auto *value = plainLabel(coinValueLine(view.usd, view.khr), this);
        value->setObjectName(QStringLiteral("customerCoinsValue"));
        value->setStyleSheet(QStringLiteral("color: #7A5A00;"));
        lines->addWidget(coins);
        lines->addWidget(value);
        row->addLayout(lines, 1);
    }
};

// Builds one line: arrow, note, date if there is one, and signed amount. Only an amount below zero
// counts as down: -50 gets the red down arrow, while 50 and also 0 get the green up arrow.
QWidget *customerCoinsMovementRow(const CoinTransaction &movement, QWidget *parent)
{
    const bool down = movement.amount < 0;
    const QColor colour = down ? QColor(0xFFD64545) : QColor(0xFF2E9E5B);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customerCoinsMovement"));
    row->setProperty("down", down);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    auto *arrow = plainLabel(row);
    arrow->setObjectName(QStringLiteral("customerCoinsArrow"));
    // HexArgb writes the alpha too, so red is kept as #ffd64545; the style sheet of the amount
    // below uses the plain #d64545.
    arrow->setProperty("colour", colour.name(QColor::HexArgb));
    arrow->setPixmap(SvgIcon::pixmap(down ? QStringLiteral("coin_arrow_down") : QStringLiteral("coin_arrow_up"), colour, 16));
    layout->addWidget(arrow);
    auto *note = plainLabel(QString(), row);
    note->setObjectName(QStringLiteral("customerCoinsNote"));
    note->setMinimumWidth(40);
    // Ignored stops the note's length from setting the row's width. It takes what the arrow, date
    // and amount leave, down to the 40 pixels above, and the tooltip carries the whole label when
    // it is cut.
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString label = coinMovementLabel(movement);
    note->setText(label);
    note->setToolTip(plainToolTip(label));
    layout->addWidget(note, 1);
    // The conversion to local time comes before the day is taken: 20:00 UTC is already the next
    // day at UTC+7. A movement without a time just has no date label.
    if (movement.createdAt) {
        auto *date = plainLabel(fmt::shortDate(movement.createdAt->toLocalTime().date()), row);
        date->setObjectName(QStringLiteral("customerCoinsDate"));
        date->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
        layout->addWidget(date);
    }
    auto *amount = plainLabel(coinSignedAmount(movement.amount), row);
    amount->setObjectName(QStringLiteral("customerCoinsAmount"));
    amount->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
    layout->addWidget(amount);
    return row;
}

} // namespace

// The reward flow may be left empty, in which case the reward sheet is used. Everything up to the
// header is built even for a card that then hides, so m_frame and m_body are set in either case.
CustomerCoinsCard::CustomerCoinsCard(std::optional<QString> customerId, std::optional<QString> customerName,
                                     std::shared_ptr<CoinRepository> repository, PermissionCubit *permissions,
                                     RewardFlow rewardFlow, QWidget *parent)
    : QWidget(parent), m_customerId(std::move(customerId)), m_customerName(std::move(customerName)),
      m_repository(std::move(repository)), m_permissions(permissions), m_rewardFlow(std::move(rewardFlow))
{
    setObjectName(QStringLiteral("customerCoinsCard"));
    // The default flow captures its own share of the repository and not the card, so it does not
    // reach back into members while the sheet is open.
    if (!m_rewardFlow) {
        const auto repo = m_repository;
        m_rewardFlow = [repo](QWidget *context, QString id, std::optional<QString> name) {
            return RewardCoinsSheet::show(context, repo, std::move(id), std::move(name));
        };
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("customerCoinsFrame"));
    m_frame->setStyleSheet(QStringLiteral("#customerCoinsFrame { background: white; border-radius: 14px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_frame);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 28));
    m_frame->setGraphicsEffect(shadow);
    outer->addWidget(m_frame);
    // The header stays first in this layout for the card's whole life; render() adds and replaces
    // only the widget below it.
    m_body = new QVBoxLayout(m_frame);
    m_body->setContentsMargins(16, 14, 16, 14);
    m_body->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new CoinIcon(20, m_frame));
    auto *title = plainLabel(t("coin.customer_coins.title"), m_frame);
    title->setObjectName(QStringLiteral("customerCoinsTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    header->addWidget(title, 1);
    m_body->addLayout(header);

    // An id of spaces counts as none. Past this check m_customerId holds a value, which load()
    // relies on when it dereferences it.
    const bool noCustomer = !m_customerId || m_customerId->trimmed().isEmpty();
    if (noCustomer) {
        // m_loading starts out true and otherwise only load() clears it. As no load starts here,
        // isLoading() would stay true for good without this.
        m_loading = false;
        m_hidden = true;
        hide();
        return;
    }
    // Goes before load(): m_loading is still true, so this call draws the spinner that the load's
    // own render() later replaces.
    render();
    (void)load();
}

// A hidden card asks for no room, even where a parent reads the hint directly. m_hidden is never
// set back to false, so the size stays zero.
QSize CustomerCoinsCard::sizeHint() const
{
    return m_hidden ? QSize(0, 0) : QWidget::sizeHint();
}

// Has to agree with sizeHint(), as a minimum above zero would still claim room for a hidden card.
QSize CustomerCoinsCard::minimumSizeHint() const
{
    return m_hidden ? QSize(0, 0) : QWidget::minimumSizeHint();
}

// Fetches the view and redraws. A failure other than FORBIDDEN is swallowed and leaves m_view as
// it was: after a failed reload the earlier figures are drawn again, after a failed first load
// only the header remains.
Job<> CustomerCoinsCard::load()
{
    // These copies live in the coroutine's frame, so the call under way has its own share of the
    // repository and its own id.
    const auto repository = m_repository;
    const QString id = *m_customerId;
    std::optional<CustomerCoinView> view;
    bool forbidden = false;
    try {
        view = co_await repository->viewCustomerCoins(id);
    } catch (const AppException &e) {
        forbidden = e.code() == QStringLiteral("FORBIDDEN");
    } catch (const std::exception &) {
    }
    // Cleared before render(), which would otherwise draw the spinner again. It is not set back to
    // true, so a reload leaves the old figures up until the answer is in. The counter rises for
    // failed and refused loads too.
    m_loading = false;
    ++m_loads;
    if (view)
        m_view = std::move(view);
    // m_hidden is set ahead of hide(), so a layout that asks for the hints as the card goes
    // already gets zero.
    if (forbidden) {
        m_hidden = true;
        hide();
        updateGeometry();
        co_return;
    }
    render();
}

// Rebuilds the part below the header from the current state: a spinner while loading, nothing
// without a view, otherwise the balance, movements and reward button.
void CustomerCoinsCard::render()
{
    retireWidget(m_content);
    // Cleared at once because the branch without a view returns without setting it, and the next
    // call would then retire the same widget twice.
    m_content = nullptr;
    if (m_loading) {
        auto *spinner = new ArcSpinner(20, 2, 270, 1000);
        spinner->setObjectName(QStringLiteral("customerCoinsLoading"));
        spinner->setColor(AppTheme::current().scheme().primary);
        auto *box = new QWidget(m_frame);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 4, 0, 4);
        row->addStretch();
        spinner->setParent(box);
        row->addWidget(spinner);
        row->addStretch();
        m_content = box;
        m_body->addWidget(box);
        return;
    }
    if (!m_view)
        return;
    const ColorScheme &s = AppTheme::current().scheme();
    auto *content = new QWidget(m_frame);
    content->setObjectName(QStringLiteral("customerCoinsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new CustomerCoinsBalanceBox(*m_view, content));
    if (!m_view->recent.isEmpty()) {
        auto *heading = plainLabel(t("coin.customer_coins.recent"), content);
        heading->setObjectName(QStringLiteral("customerCoinsRecent"));
        heading->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(s.onSurfaceVariant.name()));
        column->addWidget(heading);
        // Takes the first entries in the order the view holds them: eight movements give five
        // rows, two give two. The explicit type lets the int constant and the list's size meet in
        // one std::min.
        for (qsizetype i = 0; i < std::min<qsizetype>(shownMovements, m_view->recent.size()); ++i)
            column->addWidget(customerCoinsMovementRow(m_view->recent[i], content));
    }
    // The theme's outlined button: a sheet of its own left the theme's amber fill under an amber
    // label and icon (a blank bar).
    auto *reward = new QPushButton(SvgIcon::icon(QStringLiteral("coin_gift"), AppTheme::current().outlinedButton().foreground, 18),
                                   t("coin.customer_coins.reward"));
    reward->setObjectName(QStringLiteral("customerCoinsReward"));
    reward->setProperty("variant", QStringLiteral("outlined"));
    reward->setMinimumHeight(40);
    reward->setCursor(Qt::PointingHandCursor);
    connect(reward, &QPushButton::clicked, this, [this] { (void)openReward(); });
    // The button is made without a parent and handed to the guard, and it is the guard that goes
    // into the column.
    auto *guard = new PermissionGuard(reward, PermissionGuardMode::hide, QStringLiteral("coin"), QStringLiteral("manage"),
                                      m_permissions, content);
    guard->setObjectName(QStringLiteral("customerCoinsRewardGuard"));
    column->addWidget(guard);
    m_content = content;
    m_body->addWidget(content);
}

// Runs the reward flow and loads again only when it gives true; otherwise the figures stay as they
// are.
Job<> CustomerCoinsCard::openReward()
{
    if (!m_customerId)
        co_return;
    std::optional<QString> name = m_customerName;
    // A name given by the page wins. A missing or empty one is replaced by the name from the
    // loaded view, if a load has succeeded by now.
    if ((!name || name->isEmpty()) && m_view)
        name = m_view->name;
    // If the flow is a coroutine lambda, its captures live in the function object. The copy in
    // this frame keeps them alive while the flow is suspended, whatever happens to the member.
    const auto flow = m_rewardFlow;
    const bool rewarded = co_await flow(this, *m_customerId, name);
    if (rewarded)
        co_await load();
}

} // namespace zv

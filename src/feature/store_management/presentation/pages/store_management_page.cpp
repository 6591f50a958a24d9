/*
 * Shows a searchable list of stores that can be filtered by status, and lets a store's status be
 * changed from its card. The constructor builds the widgets once; after that the search field,
 * chips, refresh, retry and scrolling only call the cubit, whose stateChanged signal runs
 * render(). That method shows one of spinner, failure, empty text or list, and calls
 * rebuildCards() when the cubit's data differs from the snapshot in shownStores and shownBusy. The
 * scrolling view gets its cards through card() and bind(), which read that same snapshot, so it
 * has to be updated before the view is told of a change.
 */
#include "feature/store_management/presentation/pages/store_management_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/store_management/presentation/cubit/store_management_cubit.h"
#include "feature/store_management/presentation/widgets/store_cards_view.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <utility>

namespace zv::store_admin {

namespace {

// Goes through the palette instead of a style sheet, so nothing is parsed. The label's own palette
// is copied first, which keeps its other roles.
void storeListTextColour(QWidget *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QColor storeListStatusColour(StoreStatus status)
{
    // There is no default, so a compiler can warn when a new status is added. Active leaves the
    // switch and shares the final return with any value outside the three.
    switch (status) {
    case StoreStatus::inactive:
        return QColor(0x75, 0x75, 0x75);
    case StoreStatus::suspended:
        return QColor(0xD3, 0x2F, 0x2F);
    case StoreStatus::active:
        break;
    }
    return QColor(0x38, 0x8E, 0x3C);
}

// The status text as it stands, in the colours of the three known ones, grey otherwise.
void storeListShowStatus(PillLabel *badge, const QString &status)
{
    // Only two texts are tested below, so "inactive" keeps these greys just as an unknown text
    // does. The comparison is exact: "Active" with a capital would be grey too.
    QColor background(0xF5, 0xF5, 0xF5);
    QColor text(0x61, 0x61, 0x61);
    if (status == u"active") {
        background = QColor(0xE8, 0xF5, 0xE9);
        text = QColor(0x38, 0x8E, 0x3C);
    } else if (status == u"suspended") {
        background = QColor(0xFF, 0xEB, 0xEE);
        text = QColor(0xD3, 0x2F, 0x2F);
    }
    badge->setText(status);
    badge->setProperty("background", background);
    badge->setProperty("foreground", text);
    // The fill is a colour of its own, not a tint of the text's.
    badge->setColours(background, 1.0);
    storeListTextColour(badge, text);
}

// One store's card: icon, name and code, status badge, the contact and KYC lines it has, and
// the hub and status buttons. Its surface is painted: a style sheet per card would parse and
// polish again for every card that scrolls into view. Made once, it shows any store after.
class StoreListCard final : public QFrame {
public:
    struct Actions {
        std::function<void(const AdminStore &)> openHub; // none: no hub button
        // The card calls this without testing it, so it must be set; an empty std::function throws
        // when called.
        std::function<void(const AdminStore &store, StoreStatus status)> changeStatus;
    };

    // Builds the card without any store's data, which showStore() fills in afterwards. Whether
    // there is a hub button and whether the status button is busy are settled here for the card's
    // whole life, so a change of either needs a new card.
    StoreListCard(Actions actions, bool busy) : m_actions(std::move(actions)), m_busy(busy)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        setObjectName(QStringLiteral("storeCard"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        auto *head = new QHBoxLayout;
        auto *tile = new PillLabel(QString(), this);
        tile->setFixedSize(40, 40);
        tile->setPadding(0, 0);
        tile->setColours(scheme.primaryContainer, 1.0);
        tile->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), scheme.onPrimaryContainer, 22));
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        m_name = plainLabel(this);
        m_name->setObjectName(QStringLiteral("storeCardName"));
        m_name->setFont(AppTheme::current().font(TextRole::titleSmall));
        m_code = plainLabel(this);
        storeListTextColour(m_code, scheme.onSurfaceVariant);
        titles->addWidget(m_name);
        titles->addWidget(m_code);
        m_badge = new PillLabel(QString(), this);
        m_badge->setObjectName(QStringLiteral("storeStatusBadge"));
        QFont font = m_badge->font();
        font.setBold(true);
        font.setPointSize(9);
        m_badge->setFont(font);
        head->addWidget(tile);
        head->addLayout(titles, 1);
        head->addWidget(m_badge, 0, Qt::AlignTop);
        column->addLayout(head);
        // Each pair is an icon and an object name. The order must match the array in showStore(),
        // since the lines are found by position alone: 0 is the e-mail, 1 the phone, 2 the KYC
        // status.
        const std::pair<const char *, const char *> lines[] = {
            {"inbox", "storeCardEmail"}, {"payment", "storeCardPhone"}, {"verified", "storeCardKyc"}};
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            // Icon and text share one widget so that they hide together, and a hidden widget takes
            // no room in the column.
            auto *line = new QWidget(this);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto *glyph = plainLabel(line);
            glyph->setPixmap(SvgIcon::pixmap(QLatin1String(lines[i].first), scheme.onSurfaceVariant, 16));
            m_lineText[i] = plainLabel(line);
            m_lineText[i]->setObjectName(QLatin1String(lines[i].second));
            storeListTextColour(m_lineText[i], scheme.onSurfaceVariant);
            row->addWidget(glyph);
            row->addWidget(m_lineText[i], 1);
            column->addWidget(line);
            m_line[i] = line;
        }

        auto *buttons = new QHBoxLayout;
        if (m_actions.openHub) {
            auto *manage = new QPushButton(SvgIcon::icon(QStringLiteral("people"), scheme.primary, 18), t("store_management.manage"), this);
            manage->setObjectName(QStringLiteral("storeCardManage"));
            manage->setProperty("variant", QStringLiteral("outlined"));
            // Reads m_store at the moment of the click, so a card that was refilled opens the
            // store it shows now, not the one it was made for.
            QObject::connect(manage, &QPushButton::clicked, this, [this] { m_actions.openHub(m_store); });
            buttons->addWidget(manage, 1);
        }
        auto *status = new QToolButton(this);
        status->setObjectName(QStringLiteral("storeCardStatusMenu"));
        status->setText(QStringLiteral("Status"));
        status->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The button has no click action of its own; pressing it opens the menu at once.
        status->setPopupMode(QToolButton::InstantPopup);
        status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        status->setEnabled(!busy);
        if (!busy)
            status->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), scheme.primary, 18));
        m_menu = new QMenu(status);
        m_menu->setObjectName(QStringLiteral("storeCardStatusEntries"));
        status->setMenu(m_menu);
        if (busy) {
            // Takes the place of the icon left off above. The spinner is placed by hand because
            // the button has no layout to do it.
            auto *spinner = new ArcSpinner(16, 2, 270, 900, status);
            spinner->setGeometry(8, 8, 16, 16);
        }
        buttons->addWidget(status, 1);
        column->addLayout(buttons);
    }

    // Fixed at construction. bind() compares it with the current flag to decide whether the card
    // can be used again.
    bool busy() const { return m_busy; }

    // Fills the card for its first store or for a later one. Each part that depends on the store
    // is set again, and a line without a value gets an empty text as well as being hidden, so
    // nothing of the previous store stays behind.
    void showStore(const AdminStore &store)
    {
        m_store = store;
        setProperty("storeId", store.id);
        m_name->setText(store.name);
        m_code->setText(store.code);
        storeListShowStatus(m_badge, store.status);
        // An entry without a value hides its line, while a present but empty text would still show
        // it. The KYC prefix is added only when there is a status, so a bare "KYC: " never stands
        // for a missing one.
        const std::optional<QString> lines[] = {store.contactEmail, store.phone,
                                                store.kycStatus ? std::optional(QStringLiteral("KYC: ") + *store.kycStatus) : std::nullopt};
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            m_lineText[i]->setText(lines[i].value_or(QString()));
            m_line[i]->setVisible(lines[i].has_value());
        }
        // The entries offer the statuses other than the store's own.
        m_menu->clear();
        // The text is turned into the enum only to find the entry to leave out. With active as the
        // current status, the loop adds two entries, inactive and suspended.
        const StoreStatus current = storeStatusFromText(store.status);
        const std::pair<StoreStatus, const char *> entries[] = {
            {StoreStatus::active, "check_circle"}, {StoreStatus::inactive, "pause"}, {StoreStatus::suspended, "block"}};
        for (const auto &[value, icon] : entries) {
            if (value == current)
                continue;
            QAction *action = m_menu->addAction(SvgIcon::icon(QLatin1String(icon), storeListStatusColour(value), 18),
                                                QStringLiteral("Set ") + storeStatusWire(value));
            action->setObjectName(QStringLiteral("storeStatus_") + storeStatusWire(value));
            // A plain copy for the lambda below, as C++17 does not let a lambda capture a
            // structured binding.
            const StoreStatus chosen = value;
            // The entry holds its own copy of the store, so the request is about the store this
            // menu was filled for, whatever m_store holds later.
            QObject::connect(action, &QAction::triggered, this, [this, store, chosen] { m_actions.changeStatus(store, chosen); });
        }
        // Lines shown or hidden change the height the list measures at once.
        layout()->invalidate();
    }

protected:
    // The base class is not called, so this is all the surface there is. Outline and fill are read
    // from the theme at each paint, while the icons and label colours stay as the constructor set
    // them.
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(scheme.surface);
        // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel to
        // keep the line whole. On a card 300 wide the path runs from 0.5 to 299.5 and the line
        // covers 0 to 1 and 299 to 300.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    Actions m_actions;
    const bool m_busy;
    AdminStore m_store;
    QLabel *m_name = nullptr;
    QLabel *m_code = nullptr;
    PillLabel *m_badge = nullptr;
    std::array<QWidget *, 3> m_line{};
    std::array<QLabel *, 3> m_lineText{};
    // Belongs to the status button. Its entries are made anew by each showStore().
    QMenu *m_menu = nullptr;
};

// A status chip; its look eases between selected and not.
class StoreListChip final : public QPushButton {
public:
    // The chip starts out drawn as unselected. Checking it afterwards runs the animation, so even
    // the chip selected at the start eases in.
    StoreListChip(const QString &label, const QColor &colour, QWidget *parent) : QPushButton(label, parent), m_colour(colour)
    {
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setFlat(true);
        m_ease.setDuration(StoreManagementPage::chipAnimationMs);
        connect(&m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { paintLook(v.toReal()); });
        // The toggled signal also fires for setChecked(), so chips switched by choose() or by the
        // refresh button ease too. Setting a chip to the state it already has starts nothing.
        connect(this, &QPushButton::toggled, this, [this](bool on) {
            // Starting a running animation does nothing in Qt, so it is stopped first. The new run
            // begins at the look reached so far: a chip switched off at 0.6 goes from 0.6 to 0
            // without jumping to the full look first.
            m_ease.stop();
            m_ease.setStartValue(m_mix);
            m_ease.setEndValue(on ? 1.0 : 0.0);
            m_ease.start();
        });
        paintLook(0);
    }

private:
    // Draws the chip at a point between unselected (0) and selected (1), and keeps that point in
    // m_mix for the next toggle to start from.
    void paintLook(qreal mix)
    {
        m_mix = mix;
        const ColorScheme &scheme = AppTheme::current().scheme();
        // Mixes each channel in a straight line, alpha included. Between an alpha of 1 and the
        // tint's 0.12, a mix of 0.5 gives 1 + (0.12 - 1) * 0.5 = 0.56.
        auto blend = [mix](const QColor &a, const QColor &b) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * mix, a.greenF() + (b.greenF() - a.greenF()) * mix,
                                    a.blueF() + (b.blueF() - a.blueF()) * mix, a.alphaF() + (b.alphaF() - a.alphaF()) * mix);
        };
        QColor tint = m_colour;
        tint.setAlphaF(0.12);
        const QColor background = blend(scheme.surface, tint);
        const QColor border = blend(scheme.outlineVariant, m_colour);
        const QColor text = blend(scheme.onSurfaceVariant, m_colour);
        // Border width and font weight have just two values and switch once the mix is above 0.5;
        // at exactly 0.5 the chip is still thin. The colours are written with their alpha, because
        // the plain name would drop it and turn the faint tint into the full colour.
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: 16px; padding: 6px 14px; color: %4; font-weight: %5; }")
                          .arg(background.name(QColor::HexArgb), mix > 0.5 ? QStringLiteral("1.5") : QStringLiteral("1"),
                               border.name(QColor::HexArgb), text.name(QColor::HexArgb),
                               mix > 0.5 ? QStringLiteral("700") : QStringLiteral("400")));
    }

    QColor m_colour;
    qreal m_mix = 0;
    QVariantAnimation m_ease;
};

} // namespace

// The child widgets belong to the page through Qt's parent tree, while the cubit is owned here.
// Parts is destroyed before the QWidget base deletes those children, so nothing that runs during
// their deletion may call back into it.
struct StoreManagementPage::Parts {
    StoreManagementPage *page = nullptr;
    std::unique_ptr<StoreManagementCubit> cubit;
    std::function<void(const AdminStore &)> openHub;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    // Set while a pull to refresh waits for its result. Other loads pass through render() too, and
    // this tells it when the controller is owed an answer.
    bool pulling = false;

    AppSearchTextField *search = nullptr;
    QTimer *timer = nullptr;
    // The first half is the filter value; no value stands for the All chip.
    QList<std::pair<std::optional<QString>, StoreListChip *>> chips;
    std::optional<QString> chosenChip;
    QWidget *loading = nullptr;
    QWidget *failure = nullptr;
    QLabel *failureText = nullptr;
    QLabel *empty = nullptr;
    QWidget *body = nullptr;
    StoreCardsView *scroll = nullptr;
    // A copy of the cubit's list as the cards last saw it. The indexes that the view passes to
    // card() and bind() count into this list, not into the cubit's.
    QList<AdminStore> shownStores;
    bool shownBusy = false;

    QObject *lifetimeOwner() const { return page; }
    void render();
    void rebuildCards(const StoreManagementState &state);
    QWidget *card(const AdminStore &store, bool busy);
    bool bind(QWidget *card, int index);
    void choose(const std::optional<QString> &status);
    Job<> changeStatus(AdminStore store, StoreStatus status);
};

StoreManagementPage::StoreManagementPage(std::shared_ptr<StoreManagementRepository> repository,
                                         std::function<void(const AdminStore &)> openHub, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeManagementPage"));
    // The connections below capture this raw pointer. It stays valid as long as the page does,
    // since m_d is never replaced.
    Parts *d = m_d.get();
    d->page = this;
    d->openHub = std::move(openHub);
    d->cubit = std::make_unique<StoreManagementCubit>(repository ? std::move(repository) : sl().get<StoreManagementRepository>());
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *bar = new CustomAppBar(t("seller.sections.store_management"), this);
    auto *refresh = new QToolButton(bar);
    refresh->setObjectName(QStringLiteral("storeListRefresh"));
    refresh->setAutoRaise(true);
    refresh->setIcon(SvgIcon::icon(QStringLiteral("refresh"), scheme.onPrimary, 22));
    bar->setActions({refresh});
    // Puts the page back to its starting view. The timer is stopped first, or a search still
    // waiting would go out on top of the reload, and the loop checks only the chip that has no
    // value.
    connect(refresh, &QToolButton::clicked, this, [d] {
        d->timer->stop();
        d->search->setText(QString());
        d->chosenChip.reset();
        for (const auto &[value, chip] : d->chips)
            chip->setChecked(!value);
        (void)d->cubit->resetAndReload();
    });

    d->search = new AppSearchTextField(this);
    d->search->setObjectName(QStringLiteral("storeListSearch"));
    d->search->setHintText(QStringLiteral("Search stores…"));
    // The field passes on each change without waiting, because the wait is done by the timer
    // below. That way searchPending() can see it, fireSearchTimer() can end it, and two delays do
    // not add up.
    d->search->setDebounce(0);
    d->timer = new QTimer(this);
    d->timer->setSingleShot(true);
    d->timer->setInterval(searchDebounceMs);
    connect(d->timer, &QTimer::timeout, this, [this] { fireSearchTimer(); });
    connect(d->search, &AppSearchTextField::changed, this, [d](const QString &text) {
        // An emptied field (the clear button) reloads at once.
        if (text.isEmpty()) {
            // Without this, a search still waiting from earlier typing would run a second time on
            // the empty field.
            d->timer->stop();
            (void)d->cubit->search(QString());
            return;
        }
        // Starting a running timer begins its wait again, so only a pause lets the search go. Keys
        // at 0, 200 and 400 ms lead to one search, at 750 ms.
        d->timer->start();
    });

    auto *chipRow = new QWidget(this);
    auto *chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(16, 8, 16, 8);
    chipLayout->setSpacing(8);
    // Label, filter value and colour of each chip. The value is what goes to the cubit; the label
    // is only shown.
    const std::tuple<const char *, std::optional<QString>, QColor> chipSeeds[] = {
        {"All", std::nullopt, scheme.primary},
        {"Active", QStringLiteral("active"), QColor(0x4C, 0xAF, 0x50)},
        {"Inactive", QStringLiteral("inactive"), QColor(0x9E, 0x9E, 0x9E)},
        {"Suspended", QStringLiteral("suspended"), QColor(0xF4, 0x43, 0x36)},
    };
    for (const auto &[label, value, colour] : chipSeeds) {
        auto *chip = new StoreListChip(QLatin1String(label), colour, chipRow);
        chip->setObjectName(QStringLiteral("storeListChip_") + value.value_or(QStringLiteral("all")));
        // Checking a chip from code does not emit clicked, so marking All here starts no
        // filtering.
        chip->setChecked(!value);
        const std::optional<QString> status = value;
        connect(chip, &QPushButton::clicked, this, [d, status] { d->choose(status); });
        chipLayout->addWidget(chip);
        d->chips.append({value, chip});
    }
    chipLayout->addStretch();
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setWidget(chipRow);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the chips are added, as the hint would otherwise cover only the margins.
    // Chips too wide for the page scroll sideways.
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 4);

    d->loading = new LoadingWidget(std::nullopt, this);
    d->failure = new QWidget(this);
    d->failure->setObjectName(QStringLiteral("storeListError"));
    auto *failureColumn = new QVBoxLayout(d->failure);
    failureColumn->addStretch();
    auto *failureIcon = plainLabel(d->failure);
    failureIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 48));
    failureIcon->setAlignment(Qt::AlignCenter);
    d->failureText = plainLabel(d->failure);
    d->failureText->setObjectName(QStringLiteral("storeListErrorText"));
    d->failureText->setAlignment(Qt::AlignCenter);
    d->failureText->setWordWrap(true);
    auto *retry = new QPushButton(QStringLiteral("Retry"), d->failure);
    retry->setObjectName(QStringLiteral("storeListRetry"));
    retry->setProperty("variant", QStringLiteral("tonal"));
    connect(retry, &QPushButton::clicked, this, [d] { (void)d->cubit->load(true); });
    failureColumn->addWidget(failureIcon);
    failureColumn->addWidget(d->failureText);
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch();
    d->empty = plainLabel(QStringLiteral("No stores found"), this);
    d->empty->setObjectName(QStringLiteral("storeListEmpty"));
    d->empty->setAlignment(Qt::AlignCenter);

    // The first callback makes a new card for an index, the second refills a card that exists and
    // answers whether it could.
    d->scroll = new StoreCardsView([d](int index) { return d->card(d->shownStores.at(index), d->shownBusy); },
                                   [d](QWidget *card, int index) { return d->bind(card, index); });
    d->scroll->setObjectName(QStringLiteral("storeListScroll"));
    auto *more = new QWidget;
    more->setObjectName(QStringLiteral("storeListMore"));
    auto *moreRow = new QHBoxLayout(more);
    moreRow->addWidget(new ArcSpinner(24, 3, 270, 900, more), 0, Qt::AlignCenter);
    d->scroll->setFooter(more);
    d->scroll->setOnNearEnd([d] {
        // Scrolling can bring the list near its end many times over. These tests let one load
        // finish before the next is asked for, and stop the requests when nothing is left or the
        // list is empty.
        const StoreManagementState &state = d->cubit->state();
        if (!state.stores().isEmpty() && state.hasMore() && state.status != StoreManagementStatus::loading)
            (void)d->cubit->load(false);
    }, loadMoreWithin);
    auto *refresher = new EasyRefresher(d->controller, d->scroll, this);
    refresher->setObjectName(QStringLiteral("storeListRefresher"));
    refresher->setHasMore(false);
    refresher->setOnRefresh([d] {
        // Set before the load starts, because the load may change the state at once and render()
        // must already know that a pull is waiting.
        d->pulling = true;
        (void)d->cubit->load(true);
    });
    d->body = refresher;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(d->search);
    column->addWidget(chipScroll);
    // All four share the same place with equal stretch. Hidden ones take no room, so the single
    // part that render() shows fills the area. The cast gives the list one element type.
    for (QWidget *part : {d->loading, d->failure, static_cast<QWidget *>(d->empty), d->body})
        column->addWidget(part, 1);

    // Connected before the load so that no change is missed. The direct call to render() shows the
    // state the cubit already has, for which no signal will come.
    connect(d->cubit.get(), &StateHolder::stateChanged, this, [d] { d->render(); });
    d->render();
    (void)d->cubit->load(true);
}

// Runs while Parts and the child widgets still exist. The timer is stopped first so that no
// waiting search can reach a closed cubit.
StoreManagementPage::~StoreManagementPage()
{
    m_d->timer->stop();
    m_d->controller->dispose();
    m_d->cubit->close();
}

// The page keeps ownership, so the pointer must not be used after the page is gone.
StoreManagementCubit *StoreManagementPage::cubit() const
{
    return m_d->cubit.get();
}

// Searches for the text in the field now, not the text at the time the timer was started. Stopping
// matters when this is called before the timeout, since the timer would then search a second time.
void StoreManagementPage::fireSearchTimer()
{
    m_d->timer->stop();
    (void)m_d->cubit->search(m_d->search->text());
}

bool StoreManagementPage::searchPending() const
{
    return m_d->timer->isActive();
}

// A clicked chip has already toggled itself. Setting them all from the chosen value keeps exactly
// one checked, and clicking the selected chip again leaves it selected instead of clearing it.
void StoreManagementPage::Parts::choose(const std::optional<QString> &status)
{
    chosenChip = status;
    for (const auto &[value, chip] : chips)
        chip->setChecked(value == status);
    (void)cubit->filterByStatus(status);
}

// Runs on every state change, often with little that is new. Visibility and texts are simply set
// again, while the cards are touched only when the list or the busy flag differs from the
// snapshot.
void StoreManagementPage::Parts::render()
{
    const StoreManagementState &state = cubit->state();
    // Ends a pull once its load is over. The flag is cleared before the controller is told, so one
    // pull gets one answer.
    if (pulling && state.status != StoreManagementStatus::loading) {
        pulling = false;
        if (state.status == StoreManagementStatus::error)
            controller->refreshFailed();
        else
            controller->refreshCompleted(true);
    }
    const bool none = state.stores().isEmpty();
    // The spinner, failure and empty text are used only without stores, and exactly one of the
    // four parts is visible. If a further page fails while 20 stores are shown, the list therefore
    // stays and the failure part does not appear.
    const bool blank = none && (state.status == StoreManagementStatus::loading || state.status == StoreManagementStatus::initial);
    const bool failed = none && state.status == StoreManagementStatus::error;
    loading->setVisible(blank);
    failure->setVisible(failed);
    failureText->setText(state.error.value_or(QStringLiteral("Failed to load stores")));
    empty->setVisible(none && !blank && !failed);
    body->setVisible(!none);
    // The condition looks only at the state, so the footer spinner also shows during a refresh of
    // a filled list that has more to load.
    scroll->setFooterShown(state.hasMore() && state.status == StoreManagementStatus::loading && !none);
    if (state.stores() != shownStores || state.actionLoading != shownBusy)
        rebuildCards(state);
}

// Takes the new data into the snapshot and then asks the view for the least work that brings its
// cards up to date.
void StoreManagementPage::Parts::rebuildCards(const StoreManagementState &state)
{
    // Both exchanges come before any call to the view, whose callbacks read the new values. The
    // old ones are kept just for the comparisons.
    const QList<AdminStore> before = std::exchange(shownStores, state.stores());
    const bool busyChanged = std::exchange(shownBusy, state.actionLoading) != state.actionLoading;
    const int count = int(shownStores.size());
    // Only what changed is measured and made again: a page appended, a store's new status.
    QList<int> changed;
    // Compares only the positions both lists have. Going from 20 stores to 40 with the fourth one
    // altered gives the single index 3; the 20 added ones are left to setCount().
    for (qsizetype i = 0; i < std::min(before.size(), shownStores.size()); ++i)
        if (before.at(i) != shownStores.at(i))
            changed.append(int(i));
    // A shorter list, or more differences than one page holds, is treated as another list, as
    // after a new search: going from 40 stores to 5 resets the view to 5.
    if (count < before.size() || changed.size() > StoreManagementRepository::storesPageSize) {
        scroll->reset(count);
        return;
    }
    // The busy look is built into a card by its constructor, so a change of the flag needs new
    // cards even where the stores are the same.
    if (busyChanged)
        scroll->remakeCards();
    for (int index : std::as_const(changed))
        scroll->changed(index);
    scroll->setCount(count);
}

// Returns a card without a parent, already filled, for the view to place.
QWidget *StoreManagementPage::Parts::card(const AdminStore &store, bool busy)
{
    StoreListCard::Actions actions;
    // Wrapped only when there is a target. A lambda around an empty function would itself count as
    // set, and the card would offer a button whose click throws.
    if (openHub)
        actions.openHub = [this](const AdminStore &target) { openHub(target); };
    // The store here is the lambda's own parameter, handed over by the menu entry, and not the
    // store this card was first made for.
    actions.changeStatus = [this](const AdminStore &store, StoreStatus status) { (void)changeStatus(store, status); };
    auto *card = new StoreListCard(std::move(actions), busy);
    card->showStore(store);
    return card;
}

// Refills a card that scrolled into use for another index. It refuses a card built for the other
// busy state, because showStore() cannot change that. The card class has no Q_OBJECT, hence
// dynamic_cast and not qobject_cast.
bool StoreManagementPage::Parts::bind(QWidget *card, int index)
{
    auto *storeCard = dynamic_cast<StoreListCard *>(card);
    if (!storeCard || storeCard->busy() != shownBusy)
        return false;
    storeCard->showStore(shownStores.at(index));
    return true;
}

// The store is taken by value because the coroutine pauses while the dialog is open, and by then
// the card or menu entry that supplied it may have been remade.
Job<> StoreManagementPage::Parts::changeStatus(AdminStore store, StoreStatus status)
{
    // A change of status stops or restarts a store's selling: it asks first, and a suspension
    // needs its reason, which goes with the request.
    const bool suspending = status == StoreStatus::suspended;
    ConfirmRequest ask;
    ask.title = QStringLiteral("Set ") + storeStatusWire(status);
    ask.message = suspending ? QStringLiteral("The store is suspended: its staff can no longer sell until it is reactivated.")
                  : status == StoreStatus::active ? QStringLiteral("The store is active again: its staff can sell.")
                                                  : QStringLiteral("The store is set inactive.");
    // A store named Main with the code M1 is listed as "Main (M1)"; without a code the name stands
    // alone, with no empty brackets.
    ask.affects = {store.code.isEmpty() ? store.name : store.name + QStringLiteral(" (") + store.code + u')'};
    ask.reason = suspending ? ConfirmRequest::Reason::required : ConfirmRequest::Reason::optional;
    ask.confirmText = ask.title;
    // Setting a store inactive counts as destructive just like suspending it; only activation does
    // not.
    ask.destructive = status != StoreStatus::active;
    // The page can be closed while the question is open, and Parts goes with it. This pointer
    // lives in the coroutine itself, so it can be tested before any member is used.
    QPointer<QWidget> alive(page);
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    if (!alive || !answer.confirmed)
        co_return;
    const bool done = co_await cubit->updateStatus(store.id, status, answer.reason);
    if (!done)
        AppMessage::error(page, cubit->state().error.value_or(QStringLiteral("Failed")));
}

} // namespace zv::store_admin

/*
 * Shows locations as a searchable list of cards and hands the chosen or newly created one to a
 * callback. Fetches and deletes are events added to the bloc; state changes come back through
 * onState(), which ends the refresh and load-more indicators once a result is in, reports a
 * failure and calls render() to rebuild the cards or a message. Create, edit and delete are
 * coroutines that wait for a form or a dialog and then call the callback or add an event. Parts
 * holds the widgets and the bloc, and the constructor fills it before the first render and fetch.
 */
#include "feature/location/presentation/pages/location_list_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "feature/location/presentation/bloc/list/location_list_bloc.h"
#include "feature/location/presentation/pages/location_form_page.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/menu_actions.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// A frame that acts as a button. The menu button inside a card takes its own mouse events, so
// opening the menu does not also choose the location.
class LocationCard final : public QFrame {
public:
    explicit LocationCard(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts only inside the frame, so dragging off the card before letting go
        // cancels the tap. An unset onTap is skipped, since calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        // This runs after onTap, so the card must still exist when the callback returns; a
        // callback that deleted the card directly would break this call.
        QFrame::mouseReleaseEvent(event);
    }
};

// Makes a label whose text length does not affect the layout: the Ignored policy disregards the
// text's width, so a long name is cut at the label's edge instead of pushing the badge or menu
// button out. The tooltip is built from the whole text, and 40 keeps the label from shrinking to
// nothing.
QLabel *locationListElided(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setText(text);
    label->setToolTip(plainToolTip(text));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    return label;
}

// Line 1 and the city, the city left out when the line already names it (older saves held it there).
QString locationCardAddress(const LocationModel &location)
{
    const QString city = location.city.trimmed();
    QStringList parts;
    for (const QString &part : location.addressLine1.split(u','))
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    // The match is on a whole comma-separated part, ignoring case. With the line "12 Main St,
    // Springfield" the city "springfield" adds nothing, while the line "Springfield Road 5"
    // becomes "Springfield Road 5, springfield". An empty city counts as named, so that no
    // trailing comma appears.
    const bool named = city.isEmpty() || parts.contains(city, Qt::CaseInsensitive);
    if (!named)
        parts.append(city);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The page's state and working methods. The raw widget pointers do not own anything; Qt's parent
// tree does. The coroutines are members here so that they can reach the bloc, the opener and the
// page.
struct LocationListPage::Parts {
    LocationListPage *page = nullptr;
    std::function<void(const LocationModel &)> onSelected;
    std::shared_ptr<LocationListBloc> bloc;
    LocationFormOpener openForm;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();

    QLineEdit *search = nullptr;
    QToolButton *clear = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *message = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QToolButton *fab = nullptr;

    // Whitespace alone counts as no search: "  " gives nullopt, and " cafe " gives "cafe".
    std::optional<QString> searchText() const
    {
        const QString text = search->text().trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    void refresh() { bloc->add(FetchLocations{1, LocationListBloc::pageSize, searchText()}); }
    // Takes the search from the state, not from the box, so that the next page continues the list
    // on screen even if the user has since typed something else. With page 2 loaded for "cafe" it
    // asks for page 3 of "cafe".
    void loadMore()
    {
        const LocationListState &s = bloc->state();
        bloc->add(FetchLocations{s.currentPage() + 1, LocationListBloc::pageSize, s.activeSearch()});
    }
    QObject *lifetimeOwner() const { return page; }
    Job<> open(std::optional<LocationModel> location);
    Job<> confirmDelete(LocationModel location);
    Job<> edit(LocationModel location);
    void onState();
    void render();
    QWidget *buildCard(const LocationModel &location);
    // The button floats outside the page's layout, so its place must be worked out anew when the
    // page's size changes. On a 400 by 700 page the 56 by 56 button goes to x 400 - 56 - 24 = 320
    // and y 700 - 56 - 24 = 620; raise() keeps it over its siblings.
    void placeFab()
    {
        fab->move(page->width() - fab->width() - 24, page->height() - fab->height() - 24);
        fab->raise();
    }
};

LocationListPage::LocationListPage(std::function<void(const LocationModel &)> onLocationSelected,
                                   std::shared_ptr<LocationListBloc> bloc, LocationFormOpener openForm, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("locationListPage"));
    m_d->page = this;
    m_d->onSelected = std::move(onLocationSelected);
    // The service locator is asked only when no bloc was passed, so a caller with its own bloc
    // needs no registered repository.
    m_d->bloc = bloc ? std::move(bloc) : std::make_shared<LocationListBloc>(sl().get<LocationRepository>());
    m_d->openForm = openForm ? std::move(openForm) : LocationFormOpener(&LocationListPage::pushNewLocationForm);
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(t("location.list.title"), this);
    bar->setObjectName(QStringLiteral("locationListAppBar"));

    auto *band = new QWidget(this);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 10, 12, 6);
    auto *box = new QFrame(band);
    box->setObjectName(QStringLiteral("locationListSearchBox"));
    box->setStyleSheet(QStringLiteral("#locationListSearchBox { border: 1px solid #BDBDBD; border-radius: 10px; background: white; }"));
    box->setFixedHeight(44);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 0, 4, 0);
    auto *icon = plainLabel(box);
    icon->setPixmap(SvgIcon::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20).pixmap(20, 20));
    boxRow->addWidget(icon);
    m_d->search = new QLineEdit(box);
    m_d->search->setObjectName(QStringLiteral("locationListSearch"));
    m_d->search->setPlaceholderText(t("location.list.search_hint"));
    m_d->search->setFrame(false);
    m_d->search->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    boxRow->addWidget(m_d->search, 1);
    m_d->clear = new QToolButton(box);
    m_d->clear->setObjectName(QStringLiteral("locationListSearchClear"));
    m_d->clear->setIcon(SvgIcon::icon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75), 18));
    m_d->clear->setAutoRaise(true);
    m_d->clear->hide();
    boxRow->addWidget(m_d->clear);
    bandRow->addWidget(box);
    // Typing only shows or hides the clear button; submitting or clearing fetches.
    connect(m_d->search, &QLineEdit::textChanged, this, [this](const QString &text) { m_d->clear->setVisible(!text.isEmpty()); });
    connect(m_d->search, &QLineEdit::returnPressed, this, [this] { m_d->refresh(); });
    connect(m_d->clear, &QToolButton::clicked, this, [this] {
        m_d->search->clear();
        m_d->refresh();
    });

    m_d->body = new QStackedWidget(this);
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("locationListScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setWidget(new QWidget);
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, m_d->body);
    m_d->refresher->setObjectName(QStringLiteral("locationListRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    m_d->refresher->setOnRefresh([this] { m_d->refresh(); });
    m_d->refresher->setOnLoadMore([this] { m_d->loadMore(); });
    m_d->body->addWidget(m_d->refresher);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(band);
    layout->addWidget(m_d->body, 1);

    m_d->fab = new QToolButton(this);
    m_d->fab->setObjectName(QStringLiteral("locationListAdd"));
    m_d->fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 26));
    m_d->fab->setIconSize(QSize(26, 26));
    m_d->fab->setFixedSize(56, 56);
    m_d->fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }").arg(theme.scheme().primary.name()));
    connect(m_d->fab, &QToolButton::clicked, this, [this] { (void)m_d->open(std::nullopt); });

    // Connecting comes before the fetch so that no state it causes is missed. render() first draws
    // the bloc's present state, so a bloc that already holds locations shows them without waiting.
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    m_d->bloc->add(FetchLocations{1, LocationListBloc::pageSize, std::nullopt});
}

// The page closes its bloc even when the caller supplied it, so such a bloc should not be relied
// on after the page is gone.
LocationListPage::~LocationListPage()
{
    m_d->bloc->close();
    m_d->controller->dispose();
}

// The default opener. It waits on the navigator that holds `context` and turns the form's result
// into a location; nullopt means that the form gave none or that no navigator was found.
Job<std::optional<LocationModel>> LocationListPage::pushNewLocationForm(QWidget *context,
                                                                       std::optional<LocationModel> location)
{
    QPointer<Navigator> nav = Navigator::holding(context);
    if (!nav)
        co_return std::nullopt;
    // The form has no parent yet, so it is created only after a navigator to take it was found;
    // created earlier, it would leak on the early return.
    auto *form = new LocationFormPage(std::move(location));
    const QVariant result = co_await nav->pushPage(form, RouteSettings{QStringLiteral("/locations/form"), {}});
    if (!result.canConvert<LocationModel>())
        co_return std::nullopt;
    co_return result.value<LocationModel>();
}

void LocationListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->placeFab();
}

// One path for both ways of choosing: an existing location goes straight to the callback, while
// nullopt opens the form first and passes on what it saved. A cancelled form calls nothing.
Job<> LocationListPage::Parts::open(std::optional<LocationModel> location)
{
    if (location) {
        if (onSelected)
            onSelected(*location);
        co_return;
    }
    const std::optional<LocationModel> created = co_await openForm(page, std::nullopt);
    if (!created)
        co_return;
    if (onSelected)
        onSelected(*created);
}

// Edit opens the location's form; the list then shows what was saved. It does not choose the location.
Job<> LocationListPage::Parts::edit(LocationModel location)
{
    const std::optional<LocationModel> saved = co_await openForm(page, std::move(location));
    if (saved)
        refresh();
}

// The location is taken by value because the card that started this may be replaced while the
// dialog is open. Only its id goes into the delete event; the name is used for the question.
Job<> LocationListPage::Parts::confirmDelete(LocationModel location)
{
    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("locationDeleteDialog"));
    DeleteLaterGuard guard{dialog};
    dialog->setWindowTitle(t("location.list.delete_title"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = plainLabel(t("location.list.delete_title"), dialog);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *text = plainLabel(t("location.list.delete_message", {{"name", location.name}}), dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("locationDeleteCancel"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *remove = new QPushButton(t("common.delete"), dialog);
    remove->setObjectName(QStringLiteral("locationDeleteConfirm"));
    remove->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; border-radius: 8px; padding: 6px 14px; }"));
    connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    // open() makes the dialog window-modal and returns at once, so events go on being handled
    // while the coroutine waits. Any answer but Accepted, such as Cancel or Escape, leaves without
    // adding the delete event.
    dialog->open();
    const int answer = co_await dialogResult(dialog);
    if (answer != QDialog::Accepted)
        co_return;
    bloc->add(DeleteLocation{location.id});
}

void LocationListPage::Parts::onState()
{
    const LocationListState &s = bloc->state();
    // Loading and initial carry no outcome yet, so the indicators run on. Any other status ends
    // them, failure included, as a failed fetch is over too; hasReachedMax() then decides what the
    // load-more side is told.
    if (s.status != LocationListStatus::loading && s.status != LocationListStatus::initial) {
        controller->refreshCompleted();
        if (s.hasReachedMax())
            controller->loadNoData();
        else
            controller->loadComplete();
    }
    if (s.status == LocationListStatus::failure)
        AppMessage::error(page, s.errorMessage && !s.errorMessage->isEmpty() ? *s.errorMessage : t("location.list.load_failed"));
    render();
}

// Builds a card without a parent; the layout that render() adds it to gives it one. The handlers
// copy the location, because the reference points into the bloc's state, which a later fetch can
// replace while the card is still on screen.
QWidget *LocationListPage::Parts::buildCard(const LocationModel &location)
{
    auto *card = new LocationCard(nullptr);
    card->setObjectName(QStringLiteral("locationCard"));
    card->setProperty("locationId", location.id);
    card->setStyleSheet(QStringLiteral("#locationCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    card->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 6, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *first = new QHBoxLayout;
    QLabel *name = locationListElided(location.name, card);
    name->setObjectName(QStringLiteral("locationCardName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    first->addWidget(name, 1);
    if (location.status == Status::active) {
        auto *badge = plainLabel(t("common.status.active"), card);
        badge->setObjectName(QStringLiteral("locationCardActive"));
        badge->setStyleSheet(QStringLiteral("QLabel { color: #2E7D32; background: #E8F5E9; border-radius: 6px; padding: 1px 8px; font-size: 11px; }"));
        first->addWidget(badge);
    }
    texts->addLayout(first);
    QLabel *address = locationListElided(locationCardAddress(location), card);
    address->setObjectName(QStringLiteral("locationCardAddress"));
    address->setStyleSheet(QStringLiteral("color: #616161;"));
    texts->addWidget(address);
    // The check comes first because latitude and longitude are dereferenced below. Four decimals
    // are shown, rounded: 48.858370 and 2.294481 give "48.8584, 2.2945".
    if (location.hasCoordinates()) {
        auto *coords = new QHBoxLayout;
        auto *pin = plainLabel(card);
        pin->setPixmap(SvgIcon::icon(QStringLiteral("location_on"), QColor(0x9E, 0x9E, 0x9E), 14).pixmap(14, 14));
        coords->addWidget(pin);
        auto *value = plainLabel(QString::number(*location.latitude, 'f', 4) + QStringLiteral(", ")
                                     + QString::number(*location.longitude, 'f', 4),
                                 card);
        value->setObjectName(QStringLiteral("locationCardCoordinates"));
        value->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
        coords->addWidget(value, 1);
        texts->addLayout(coords);
    }
    row->addLayout(texts, 1);
    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("locationCardMenu"));
    menuButton->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), QColor(0x61, 0x61, 0x61), 20));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(menuButton);
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), AppTheme::current().scheme().onSurface, 18), t("common.edit"));
    edit->setData(QStringLiteral("edit"));
    QAction *remove = addDestructiveAction(menu, SvgIcon::icon(QStringLiteral("delete"), AppTheme::current().scheme().error, 18),
                                           t("common.delete"));
    remove->setData(QStringLiteral("delete"));
    menuButton->setMenu(menu);
    // `this->edit` is needed, since the local action named edit hides the method. The card is the
    // connection's context, so the handlers are disconnected when the card is destroyed.
    QObject::connect(edit, &QAction::triggered, card, [this, location] { (void)this->edit(location); });
    QObject::connect(remove, &QAction::triggered, card, [this, location] { (void)confirmDelete(location); });
    row->addWidget(menuButton, 0, Qt::AlignTop);
    card->onTap = [this, location] { (void)open(location); };
    return card;
}

// Redraws the body from the state alone: a message when there are no locations and the status is
// loading or success, otherwise the cards. A refresh with locations already loaded therefore keeps
// them on screen, and an empty list in another status, such as failure, gives an empty card area.
void LocationListPage::Parts::render()
{
    const LocationListState &s = bloc->state();
    if (message) {
        // The message may hold the button whose press brought this state.
        body->removeWidget(message);
        retireWidget(message);
        message = nullptr;
    }
    if (s.locations().isEmpty() && s.status == LocationListStatus::loading) {
        message = new LoadingWidget(t("location.list.loading"));
    } else if (s.locations().isEmpty() && s.status == LocationListStatus::success) {
        message = new QWidget;
        auto *column = new QVBoxLayout(message);
        column->setAlignment(Qt::AlignCenter);
        auto *icon = plainLabel(message);
        icon->setPixmap(SvgIcon::icon(QStringLiteral("add_location"), QColor(0xBD, 0xBD, 0xBD), 72).pixmap(72, 72));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *title = plainLabel(t("location.list.empty_title"), message);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *add = new QPushButton(SvgIcon::icon(QStringLiteral("add"), Qt::white, 18), t("location.list.add_button"), message);
        add->setObjectName(QStringLiteral("locationListEmptyAdd"));
        add->setProperty("variant", QStringLiteral("filled"));
        QObject::connect(add, &QPushButton::clicked, message, [this] { (void)open(std::nullopt); });
        column->addWidget(add, 0, Qt::AlignHCenter);
    }
    if (message) {
        message->setObjectName(QStringLiteral("locationListMessage"));
        body->addWidget(message);
        body->setCurrentWidget(message);
        placeFab();
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("locationListContent"));
    auto *column = new QVBoxLayout(content);
    // The bottom margin of 80 equals the floating button's height of 56 plus its gap of 24, so the
    // last card can be scrolled clear of the button.
    column->setContentsMargins(12, 8, 12, 80);
    column->setSpacing(8);
    for (const LocationModel &l : s.locations())
        column->addWidget(buildCard(l));
    column->addStretch();
    // A card's menu or tap may have caused this state: its card is retired, not deleted under it.
    replaceScrollContent(scroll, content);
    refresher->setHasMore(!s.hasReachedMax());
    body->setCurrentWidget(refresher);
    placeFab();
}

} // namespace zv

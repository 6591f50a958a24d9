/*
 * Shows the store's categories as a grid of cards with search, a filter sheet, paging and a way
 * into the form. Parts holds the query in force: a new search text, an applied filter, a pull to
 * refresh and a saved form all go through restart, which sends it from page 1, while loadMore
 * moves it on by a page. The bloc's states come back through onState and end in render, which
 * rebuilds the content from the current state. Creating and editing share one form and need the
 * same permission.
 */
#include "feature/category/presentation/pages/category_list_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "feature/category/presentation/pages/category_form_page.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Joins the wire text of the status to a prefix, so a status shown here needs a translation under
// common.status with exactly that ending.
QString categoryListStatusKey(Status status)
{
    return QStringLiteral("common.status.") + toWire(status);
}

QLabel *categoryListTag(Status status, QWidget *parent)
{
    const QColor colour = status == Status::active ? QColor(0xFF4CAF50) : QColor(0xFF9E9E9E);
    auto *tag = plainLabel(t(categoryListStatusKey(status)), parent);
    tag->setObjectName(QStringLiteral("categoryStatusTag"));
    // QColor::name gives the colour without its alpha, and the background repeats it at 12 percent
    // opacity through its components: the active green becomes #4caf50 on rgba(76,175,80,0.12).
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.12); border-radius: 6px; "
                                      "padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                           .arg(colour.name())
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue()));
    // Maximum keeps the tag from growing beyond the width of its text.
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return tag;
}

QWidget *categoryListThumb(const CategoryModel &category, int side, QWidget *parent)
{
    // A missing and an empty address both lead to the placeholder, which has the same fixed square
    // size as a picture, so the texts of all cards start at the same place.
    if (!category.iconUrl || category.iconUrl->isEmpty()) {
        auto *none = new NoImage(side, side / 3.0, parent);
        none->setFixedSize(side, side);
        return none;
    }
    auto *image = new AppNetworkImage(*category.iconUrl, side, side, ImageFit::cover, nullptr, nullptr, parent);
    image->setFixedSize(side, side);
    return image;
}

QPushButton *categoryFilterChip(const QString &text, const QString &name, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    // A checkable button flips itself on a click. The sheet's sync afterwards sets it to what the
    // query says.
    chip->setCheckable(true);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; }"
                                       "QPushButton:checked { background: #E3F2FD; border-color: #1976D2; }"));
    return chip;
}

// Works on a copy of the page's query made a store query; Apply hands the copy back.
class CategoryFilterSheet final : public BottomSheet {
public:
    CategoryFilterSheet(QWidget *anchor, const CategoryListQuery &query, std::function<void(CategoryListQuery)> onApply)
        : BottomSheet(anchor, true, 620), m_query(query.withCategoryType(CategoryType::store)),
          m_apply(std::move(onApply))
    {
        setObjectName(QStringLiteral("categoryFilterSheet"));
        auto *title = plainLabel(t("category.filter.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column()->setContentsMargins(20, 12, 20, 20);
        column()->setSpacing(12);
        column()->addWidget(title);

        column()->addWidget(plainLabel(t("category.filter.status_label"), this));
        auto *chips = new QHBoxLayout;
        for (Status s : {Status::active, Status::inactive, Status::pending}) {
            QPushButton *chip = categoryFilterChip(t(categoryListStatusKey(s)),
                                                   QStringLiteral("categoryFilterStatus_") + toWire(s), this);
            m_statusChips.append({s, chip});
            // on is the state after the click, so clicking the checked chip clears the status
            // filter. The query holds at most one status, and sync unchecks the other chips to
            // match.
            connect(chip, &QPushButton::clicked, this, [this, s](bool on) {
                m_query = m_query.withStatus(on ? std::optional<Status>(s) : std::nullopt);
                sync();
            });
            chips->addWidget(chip);
        }
        chips->addStretch();
        column()->addLayout(chips);

        column()->addWidget(plainLabel(t("category.filter.sort_by"), this));
        m_sortBy = new QComboBox(this);
        m_sortBy->setObjectName(QStringLiteral("categoryFilterSortBy"));
        // The label is translated, while the item data is the field name that goes into the query
        // and that sync searches for.
        m_sortBy->addItem(t("category.filter.created_at"), QStringLiteral("created_at"));
        m_sortBy->addItem(t("category.filter.name"), QStringLiteral("name"));
        m_sortBy->addItem(t("category.filter.sort_order_field"), QStringLiteral("sort_order"));
        // activated is emitted for a user's choice only, so the setCurrentIndex call in sync does
        // not write back into the query.
        connect(m_sortBy, &QComboBox::activated, this, [this](int) {
            m_query = m_query.withSort(m_sortBy->currentData().toString(), m_query.sortOrder);
        });
        column()->addWidget(m_sortBy);

        column()->addWidget(plainLabel(t("category.filter.sort_order"), this));
        auto *orders = new QHBoxLayout;
        m_ascending = categoryFilterChip(t("common.sort.ascending"), QStringLiteral("categoryFilterAscending"), this);
        m_descending = categoryFilterChip(t("common.sort.descending"), QStringLiteral("categoryFilterDescending"), this);
        for (auto [chip, order] : {std::pair{m_ascending, QStringLiteral("asc")}, std::pair{m_descending, QStringLiteral("desc")}}) {
            // The checked value of the click is ignored. Clicking the chosen order again unchecks
            // its chip for a moment, and sync checks it again, so the click cannot switch the
            // order off.
            connect(chip, &QPushButton::clicked, this, [this, order](bool) {
                m_query = m_query.withSort(m_query.sortBy, order);
                sync();
            });
            orders->addWidget(chip);
        }
        orders->addStretch();
        column()->addLayout(orders);

        auto *buttons = new QHBoxLayout;
        auto *reset = new QPushButton(t("common.reset"), this);
        reset->setObjectName(QStringLiteral("categoryFilterReset"));
        reset->setProperty("variant", QStringLiteral("outlined"));
        reset->setFixedHeight(44);
        connect(reset, &QPushButton::clicked, this, [this] {
            // Changes the sheet's copy only; the page keeps its query until Apply is clicked.
            m_query = CategoryListQuery{};
            sync();
        });
        auto *apply = new QPushButton(t("common.apply"), this);
        apply->setObjectName(QStringLiteral("categoryFilterApply"));
        apply->setProperty("variant", QStringLiteral("filled"));
        apply->setFixedHeight(44);
        connect(apply, &QPushButton::clicked, this, [this] {
            // Both are copied to locals before finish, because the sheet is deleted on close and
            // the callback must not depend on its members by then.
            const auto callback = m_apply;
            const CategoryListQuery chosen = m_query;
            finish();
            callback(chosen);
        });
        buttons->addWidget(reset, 1);
        buttons->addWidget(apply, 1);
        column()->addLayout(buttons);
        // Runs last because sync touches every chip and the sort box, which must all exist by now.
        sync();
    }

private:
    // Brings the controls in line with m_query, never the other way round. The handlers listen to
    // clicked and activated, which setting a value from code does not emit, so this cannot loop.
    void sync()
    {
        for (const auto &[status, chip] : m_statusChips)
            chip->setChecked(m_query.status == status);
        // findData gives -1 for a field the box does not offer, and setting -1 would leave the box
        // blank; max turns it into 0, the first entry. The query itself is not touched.
        m_sortBy->setCurrentIndex(std::max(0, m_sortBy->findData(m_query.sortBy)));
        m_ascending->setChecked(m_query.sortOrder == QLatin1String("asc"));
        m_descending->setChecked(m_query.sortOrder == QLatin1String("desc"));
    }

    CategoryListQuery m_query;
    std::function<void(CategoryListQuery)> m_apply;
    QList<std::pair<Status, QPushButton *>> m_statusChips;
    QComboBox *m_sortBy = nullptr;
    QPushButton *m_ascending = nullptr;
    QPushButton *m_descending = nullptr;
};

} // namespace

// The page's state and actions, kept out of the header. Handlers and cards capture a pointer to
// it, so it must live as long as they can fire.
struct CategoryListPage::Parts {
    QObject *lifetimeOwner() const { return page; }

    CategoryListPage *page = nullptr;
    // Both are owned elsewhere. A QPointer turns null when its object is destroyed, which openForm
    // and canManage test before use.
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<CategoryRepository> repository;
    std::shared_ptr<CategoryBloc> bloc;
    // The search, filter and page last asked for. The bloc's list has its own copy, but restart
    // and the retry button send this one.
    CategoryListQuery query;

    AppSearchTextField *search = nullptr;

    // Fails closed like the guard: without a holder nothing may be edited.
    bool canManage() const
    {
        return permissions && permissions->hasPermission(QStringLiteral("category"), QStringLiteral("manage"));
    }
    // The flag is false for every fetch of this page, so the platform's categories are not asked
    // for. Without a query the bloc falls back to a default one.
    void fetch(std::optional<CategoryListQuery> q) { bloc->add(FetchCategories{std::move(q), false}); }
    // The current search and filter from page 1: the footer starts over with them.
    void restart()
    {
        query = query.withPage(1);
        page->refresh().apply(LoadMoreCompleted{});
        fetch(query);
    }
    void loadMore()
    {
        const CategoryState &state = bloc->state();
        if (!page->mayLoadMore(state.list))
            return;
        // Counted from the list, not from the query. If page 3 fails, the query already says 3
        // while the list still ends at 2, so a retry asks for 3 again and not 4.
        query = query.withPage(state.list.page + 1);
        fetch(query);
    }
    void onSearchChanged(const QString &text)
    {
        // An emptied field removes the name filter instead of searching for an empty name.
        query = query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        restart();
    }
    void openFilterSheet()
    {
        // The callback can outlive the page, and this struct goes with the page. So self is tested
        // before any member is touched.
        QPointer<CategoryListPage> self(page);
        auto *sheet = new CategoryFilterSheet(page, query, [self, this](CategoryListQuery chosen) {
            if (!self)
                return;
            query = chosen;
            restart();
        });
        // A new sheet is built for each opening, so a closed one has no further use and would
        // otherwise stay until the page goes.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    }
    Job<> openForm(std::optional<CategoryModel> category);
    void onState();
    void render();
    QWidget *buildCard(const CategoryModel &category);
};

CategoryListPage::CategoryListPage(Navigator *navigator, PermissionCubit *permissions,
                                   std::shared_ptr<CategoryRepository> repository, QWidget *parent)
    : RecordListFrame(QStringLiteral("category"), t("category.list.title"), std::make_shared<RefreshBloc>(),
                      RefreshConfig{true, false, 68, 64, 180}, parent),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("categoryListPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    // Without a repository from the caller the registered one is used. The form page later gets
    // the same repository but builds its own bloc, so a save there does not show up in this bloc's
    // form status.
    m_d->repository = repository ? std::move(repository) : sl().get<CategoryRepository>();
    m_d->bloc = std::make_shared<CategoryBloc>(m_d->repository);

    QToolButton *filter = addFilterButton(t("category.filter.title"));
    connect(filter, &QToolButton::clicked, this, [this] { m_d->openFilterSheet(); });
    m_d->search = addSearchBand(t("category.list.search_hint"));
    connect(m_d->search, &AppSearchTextField::changed, this, [this](const QString &text) { m_d->onSearchChanged(text); });

    refresher()->setOnRefresh([this] { m_d->restart(); });
    refresher()->setOnLoadMore([this] { m_d->loadMore(); });
    // A failed further page is asked again: the list still ends where it did.
    refresher()->setOnRetryLoadMore([this] { m_d->loadMore(); });

    QToolButton *fab = createButton(QStringLiteral("categoryListCreate"));
    connect(fab, &QToolButton::clicked, this, [this] { (void)m_d->openForm(std::nullopt); });
    // Without the manage permission the create button is hidden, whereas the cards stay visible
    // and merely do not react to a tap.
    auto *fabGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("category"),
                                         QStringLiteral("manage"), permissions, this);
    fabGuard->setObjectName(QStringLiteral("categoryListCreateGuard"));
    fabGuard->setFixedSize(56, 56);
    setFloating(fabGuard);
    // The shape of a tile depends on the number of columns, so a change of columns needs a new
    // layout.
    setOnColumnsChanged([this] { m_d->render(); });

    // Connected before the first fetch, so that none of its states is missed.
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    // No query is passed: the bloc then takes a default one, which is also what the member query
    // still holds, so the two agree from the start.
    m_d->fetch(std::nullopt);
}

CategoryListPage::~CategoryListPage()
{
    // The bloc is closed while m_d still exists; the struct its handlers use is destroyed only
    // after this body.
    m_d->bloc->close();
}

Job<> CategoryListPage::Parts::openForm(std::optional<CategoryModel> category)
{
    // Falls back to the navigator that holds the page when none was given or the given one is
    // gone. With neither, the job ends before a form is built that nothing could show.
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    if (!nav)
        co_return;
    auto *form = new CategoryFormPage(std::move(category), repository, std::make_shared<FileDialogImagePicker>());
    // Suspends until the form page is popped. The form gives true after a successful save; any
    // other result, such as going back, leaves the list as it is.
    const QVariant result = co_await nav->pushPage(form, RouteSettings{QStringLiteral("/categories/form"), {}});
    if (result != QVariant(true))
        co_return;
    // The current search and filter again from page 1, so that the field and the list agree
    // and a load-more continues the same query.
    restart();
}

void CategoryListPage::Parts::onState()
{
    // follow stands first in the condition below so that it sees every state. Behind the test for
    // rows it would be skipped whenever the list is empty.
    const CategoryState &state = bloc->state();
    // Over rows a failure toasts once; without rows the error view says it.
    if (page->follow(state.list) && !state.categories().isEmpty())
        AppMessage::error(page, state.errorMessage.value_or(t("common.error_occurred")));
    render();
}

// Builds one card. The tap handler holds its own copy of the category, because the row it was
// built from goes away when the bloc's state is replaced.
QWidget *CategoryListPage::Parts::buildCard(const CategoryModel &category)
{
    auto *card = new RecordCard(QStringLiteral("categoryCard"));
    card->setProperty("categoryId", category.id);
    // The rule names the card's object, so the border and the background do not spread to the
    // labels inside it.
    card->setStyleSheet(QStringLiteral("#categoryCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    card->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(categoryListThumb(category, 48, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = plainLabel(QString(), card);
    name->setObjectName(QStringLiteral("categoryCardName"));
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    // Set only after the bold font, because elidedText measures with the label's current metrics
    // and bold text is wider. Longer names are cut at 260 pixels, and the tooltip holds the full
    // one.
    name->setText(name->fontMetrics().elidedText(category.name, Qt::ElideRight, 260));
    name->setToolTip(plainToolTip(category.name));
    texts->addWidget(name);
    // Without a description no label is added, so the tag moves up instead of leaving an empty
    // line.
    if (category.description && !category.description->isEmpty()) {
        auto *description = plainLabel(QString(), card);
        description->setObjectName(QStringLiteral("categoryCardDescription"));
        description->setStyleSheet(QStringLiteral("color: #757575;"));
        description->setText(description->fontMetrics().elidedText(*category.description, Qt::ElideRight, 260));
        texts->addWidget(description);
    }
    texts->addWidget(categoryListTag(category.status, card), 0, Qt::AlignLeft);
    // The stretch gives the texts all the spare width and so keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    auto *chevron = plainLabel(card);
    chevron->setPixmap(SvgIcon::icon(QStringLiteral("home_chevron_right"), QColor(0xFF9E9E9E), 20).pixmap(20, 20));
    row->addWidget(chevron);
    // Editing needs the same permission as creating: without it a tap opens nothing.
    card->onTap = [this, category] {
        if (canManage())
            (void)openForm(category);
    };
    return card;
}

// Rows take precedence over the status: while there are some, a loading or failed state still
// shows the cards. The loading, error and empty views appear only for a list without rows.
void CategoryListPage::Parts::render()
{
    const CategoryState &state = bloc->state();
    if (state.categories().isEmpty()) {
        if (state.status == CategoryStatus::loading) {
            page->showMessage(new LoadingWidget());
        } else if (state.status == CategoryStatus::failure) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addStretch();
            column->addWidget(new ErrorView(state.errorMessage.value_or(t("category.list.load_failed")), {}));
            auto *retry = new QPushButton(t("common.retry"));
            retry->setObjectName(QStringLiteral("categoryListRetry"));
            // box is the context object, so the connection ends together with the error view. The
            // retry sends the query in force again, search and filter included.
            QObject::connect(retry, &QPushButton::clicked, box, [this] { fetch(query); });
            column->addWidget(retry, 0, Qt::AlignHCenter);
            column->addStretch();
            page->showMessage(box);
        } else {
            // Also shown in the initial status, before the first fetch has reported anything.
            page->showMessage(new EmptyView(t("category.list.empty")));
        }
        return;
    }
    QList<QWidget *> cards;
    // All cards are built anew on each call; none is carried over from the previous state.
    for (const CategoryModel &category : state.categories())
        cards.append(buildCard(category));
    RecordGrid grid;
    // The height follows from the cell's width: at three columns a cell 250 wide is 104 high, at
    // other counts one of 300 is 107. The floor of 72 keeps room for the 48 pixel picture: 180
    // wide would give 64 and becomes 72.
    const qreal aspect = page->columns() == 3 ? 2.4 : 2.8;
    grid.tileHeight = [aspect](int cellWidth) { return std::max(72, int(cellWidth / aspect)); };
    page->showCards(cards, grid, state.list.hasMore);
}

} // namespace zv

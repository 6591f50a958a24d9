#include "feature/category/presentation/pages/category_list_page.h"

#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/color_shift.h"
#include "core/utils/job.h"
#include "feature/category/data/repositories/category_repository_impl.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "feature/category/presentation/pages/category_form_page.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/permission/presentation/widgets/permission_guard.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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

QString categoryListStatusKey(Status status)
{
    return QStringLiteral("common.status.") + toWire(status);
}

QLabel *categoryListTag(Status status, QWidget *parent)
{
    const QColor colour = status == Status::active ? QColor(0xFF4CAF50) : QColor(0xFF9E9E9E);
    auto *tag = new QLabel(t(categoryListStatusKey(status)), parent);
    tag->setObjectName(QStringLiteral("categoryStatusTag"));
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.12); border-radius: 6px; "
                                      "padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                           .arg(colour.name())
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue()));
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return tag;
}

QWidget *categoryListThumb(const CategoryModel &category, int side, QWidget *parent)
{
    if (!category.iconUrl || category.iconUrl->isEmpty()) {
        auto *none = new NoImage(side, side / 3.0, parent);
        none->setFixedSize(side, side);
        return none;
    }
    auto *image = new AppNetworkImage(*category.iconUrl, side, side, ImageFit::cover, nullptr, nullptr, parent);
    image->setFixedSize(side, side);
    return image;
}

class CategoryListCard final : public QFrame {
public:
    explicit CategoryListCard(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

QPushButton *categoryFilterChip(const QString &text, const QString &name, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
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
        auto *title = new QLabel(t("category.filter.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column()->setContentsMargins(20, 12, 20, 20);
        column()->setSpacing(12);
        column()->addWidget(title);

        column()->addWidget(new QLabel(t("category.filter.status_label"), this));
        auto *chips = new QHBoxLayout;
        for (Status s : {Status::active, Status::inactive, Status::pending}) {
            QPushButton *chip = categoryFilterChip(t(categoryListStatusKey(s)),
                                                   QStringLiteral("categoryFilterStatus_") + toWire(s), this);
            m_statusChips.append({s, chip});
            connect(chip, &QPushButton::clicked, this, [this, s](bool on) {
                m_query = m_query.withStatus(on ? std::optional<Status>(s) : std::nullopt);
                sync();
            });
            chips->addWidget(chip);
        }
        chips->addStretch();
        column()->addLayout(chips);

        column()->addWidget(new QLabel(t("category.filter.sort_by"), this));
        m_sortBy = new QComboBox(this);
        m_sortBy->setObjectName(QStringLiteral("categoryFilterSortBy"));
        m_sortBy->addItem(t("category.filter.created_at"), QStringLiteral("created_at"));
        m_sortBy->addItem(t("category.filter.name"), QStringLiteral("name"));
        m_sortBy->addItem(t("category.filter.sort_order_field"), QStringLiteral("sort_order"));
        connect(m_sortBy, &QComboBox::activated, this, [this](int) {
            m_query = m_query.withSort(m_sortBy->currentData().toString(), m_query.sortOrder);
        });
        column()->addWidget(m_sortBy);

        column()->addWidget(new QLabel(t("category.filter.sort_order"), this));
        auto *orders = new QHBoxLayout;
        m_ascending = categoryFilterChip(t("common.sort.ascending"), QStringLiteral("categoryFilterAscending"), this);
        m_descending = categoryFilterChip(t("common.sort.descending"), QStringLiteral("categoryFilterDescending"), this);
        for (auto [chip, order] : {std::pair{m_ascending, QStringLiteral("asc")}, std::pair{m_descending, QStringLiteral("desc")}}) {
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
            m_query = CategoryListQuery{};
            sync();
        });
        auto *apply = new QPushButton(t("common.apply"), this);
        apply->setObjectName(QStringLiteral("categoryFilterApply"));
        apply->setProperty("variant", QStringLiteral("filled"));
        apply->setFixedHeight(44);
        connect(apply, &QPushButton::clicked, this, [this] {
            const auto callback = m_apply;
            const CategoryListQuery chosen = m_query;
            finish();
            callback(chosen);
        });
        buttons->addWidget(reset, 1);
        buttons->addWidget(apply, 1);
        column()->addLayout(buttons);
        sync();
    }

private:
    void sync()
    {
        for (const auto &[status, chip] : m_statusChips)
            chip->setChecked(m_query.status == status);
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

struct CategoryListPage::Parts {
    QObject *lifetimeOwner() const { return page; }

    CategoryListPage *page = nullptr;
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<CategoryRepository> repository;
    std::shared_ptr<CategoryBloc> bloc;
    std::shared_ptr<EasyRefreshController> refreshController = std::make_shared<EasyRefreshController>();
    CategoryListQuery query;
    int columns = 1;
    bool refreshing = false;
    bool loadingMore = false;
    bool failureShown = false;

    AppSearchTextField *search = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *message = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QToolButton *fab = nullptr;
    PermissionGuard *fabGuard = nullptr;

    // Fails closed like the guard: without a holder nothing may be edited.
    bool canManage() const
    {
        return permissions && permissions->hasPermission(QStringLiteral("category"), QStringLiteral("manage"));
    }
    void fetch(std::optional<CategoryListQuery> q) { bloc->add(FetchCategories{std::move(q), false}); }
    void onSearchChanged(const QString &text)
    {
        query = query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text)).withPage(1);
        refreshController->loadComplete();
        fetch(query);
    }
    void openFilterSheet()
    {
        QPointer<CategoryListPage> self(page);
        auto *sheet = new CategoryFilterSheet(page, query, [self, this](CategoryListQuery chosen) {
            if (!self)
                return;
            query = chosen.withPage(1);
            refreshController->loadComplete();
            fetch(query);
        });
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    }
    Job<> openForm(std::optional<CategoryModel> category);
    void onState();
    void render();
    QWidget *buildCard(const CategoryModel &category);
    void placeFab();
};

CategoryListPage::CategoryListPage(Navigator *navigator, PermissionCubit *permissions,
                                   std::shared_ptr<CategoryRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("categoryListPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    m_d->repository = repository ? std::move(repository)
                                 : std::make_shared<CategoryRepositoryImpl>(sl().get<ApiClient>());
    m_d->bloc = std::make_shared<CategoryBloc>(m_d->repository);
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(t("category.list.title"), this);
    bar->setObjectName(QStringLiteral("categoryListAppBar"));
    auto *filter = new QToolButton;
    filter->setObjectName(QStringLiteral("categoryListFilter"));
    filter->setIcon(SvgIcon::icon(QStringLiteral("home_tune"), theme.appBar().foreground, 22));
    filter->setAutoRaise(true);
    filter->setToolTip(t("category.filter.title"));
    connect(filter, &QToolButton::clicked, this, [this] { m_d->openFilterSheet(); });
    bar->setActions({filter});

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("categorySearchBand"));
    band->setStyleSheet(QStringLiteral("#categorySearchBand { background: %1; }")
                            .arg(shiftColor(theme.scheme().primary, 0.06).name()));
    m_d->search = new AppSearchTextField(band);
    m_d->search->setObjectName(QStringLiteral("categoryListSearch"));
    m_d->search->setHintText(t("category.list.search_hint"));
    m_d->search->setDebounce(500);
    connect(m_d->search, &AppSearchTextField::changed, this, [this](const QString &text) { m_d->onSearchChanged(text); });
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(12, 8, 12, 8);
    bandLayout->addWidget(m_d->search);

    m_d->body = new QStackedWidget(this);
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("categoryListScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setWidget(new QWidget);
    m_d->refresher = new EasyRefresher(m_d->refreshController, m_d->scroll, m_d->body);
    m_d->refresher->setObjectName(QStringLiteral("categoryListRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, false, 68, 64, 180});
    m_d->refresher->setOnRefresh([this] {
        if (m_d->refreshing)
            return;
        m_d->refreshing = true;
        m_d->query = m_d->query.withPage(1);
        m_d->refreshController->loadComplete();
        m_d->fetch(m_d->query);
    });
    m_d->refresher->setOnLoadMore([this] {
        const CategoryState &state = m_d->bloc->state();
        if (state.hasReachedMax) {
            m_d->refreshController->loadNoData();
            return;
        }
        // A first page still on its way decides whether there is more: asking for the next
        // one now would append a page of the old query to the new one.
        if (m_d->loadingMore || state.isFetchingMore || state.status == CategoryStatus::loading)
            return;
        m_d->loadingMore = true;
        m_d->query = m_d->query.withPage(m_d->query.page + 1);
        m_d->fetch(m_d->query);
    });
    m_d->refresher->setOnRetryLoadMore([this] {
        if (m_d->loadingMore || m_d->bloc->state().isFetchingMore)
            return;
        m_d->loadingMore = true;
        m_d->fetch(m_d->query);
    });
    m_d->body->addWidget(m_d->refresher);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(band);
    layout->addWidget(m_d->body, 1);

    m_d->fab = new QToolButton;
    m_d->fab->setObjectName(QStringLiteral("categoryListCreate"));
    m_d->fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 26));
    m_d->fab->setIconSize(QSize(26, 26));
    m_d->fab->setFixedSize(56, 56);
    m_d->fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }")
                                .arg(theme.scheme().primary.name()));
    connect(m_d->fab, &QToolButton::clicked, this, [this] { (void)m_d->openForm(std::nullopt); });
    m_d->fabGuard = new PermissionGuard(m_d->fab, PermissionGuardMode::hide, QStringLiteral("category"),
                                        QStringLiteral("manage"), permissions, this);
    m_d->fabGuard->setObjectName(QStringLiteral("categoryListCreateGuard"));
    m_d->fabGuard->setFixedSize(56, 56);

    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->columns = columnsFor(width());
    m_d->render();
    m_d->fetch(std::nullopt);
}

CategoryListPage::~CategoryListPage()
{
    m_d->bloc->close();
    m_d->refreshController->dispose();
}

int CategoryListPage::columnsFor(int width)
{
    if (width >= desktopFrom)
        return 3;
    if (width >= tabletFrom)
        return 2;
    return 1;
}

void CategoryListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_d->columns) {
        m_d->columns = columns;
        m_d->render();
    }
    m_d->placeFab();
}

void CategoryListPage::Parts::placeFab()
{
    fabGuard->move(page->width() - fabGuard->width() - 24, page->height() - fabGuard->height() - 24);
    fabGuard->raise();
}

Job<> CategoryListPage::Parts::openForm(std::optional<CategoryModel> category)
{
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    if (!nav)
        co_return;
    auto *form = new CategoryFormPage(std::move(category), repository, std::make_shared<FileDialogImagePicker>());
    const QVariant result = co_await nav->pushPage(form, RouteSettings{QStringLiteral("/categories/form"), {}});
    if (result != QVariant(true))
        co_return;
    // The current search and filter again from page 1, so that the field and the list agree
    // and a load-more continues the same query.
    query = query.withPage(1);
    refreshController->loadComplete();
    fetch(query);
}

void CategoryListPage::Parts::onState()
{
    const CategoryState &state = bloc->state();
    if (state.status == CategoryStatus::success) {
        if (refreshing) {
            refreshController->refreshCompleted(true);
            refreshing = false;
            if (state.hasReachedMax)
                refreshController->loadNoData();
        }
        if (loadingMore) {
            if (state.hasReachedMax)
                refreshController->loadNoData();
            else
                refreshController->loadComplete();
            loadingMore = false;
        }
    } else if (state.status == CategoryStatus::failure) {
        if (refreshing) {
            refreshController->refreshFailed();
            refreshing = false;
        }
        if (loadingMore) {
            refreshController->loadFailed();
            loadingMore = false;
        }
    }
    if (state.status == CategoryStatus::failure && !state.isFetchingMore && !state.categories.isEmpty() && !failureShown) {
        failureShown = true;
        AppMessage::error(page, state.errorMessage.value_or(t("common.error_occurred")));
    }
    if (state.status != CategoryStatus::failure)
        failureShown = false;
    render();
}

QWidget *CategoryListPage::Parts::buildCard(const CategoryModel &category)
{
    auto *card = new CategoryListCard(nullptr);
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setProperty("categoryId", category.id);
    card->setStyleSheet(QStringLiteral("#categoryCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    card->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(categoryListThumb(category, 48, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(card);
    name->setObjectName(QStringLiteral("categoryCardName"));
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    name->setText(name->fontMetrics().elidedText(category.name, Qt::ElideRight, 260));
    name->setToolTip(category.name);
    texts->addWidget(name);
    if (category.description && !category.description->isEmpty()) {
        auto *description = new QLabel(card);
        description->setObjectName(QStringLiteral("categoryCardDescription"));
        description->setStyleSheet(QStringLiteral("color: #757575;"));
        description->setText(description->fontMetrics().elidedText(*category.description, Qt::ElideRight, 260));
        texts->addWidget(description);
    }
    texts->addWidget(categoryListTag(category.status, card), 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(card);
    chevron->setPixmap(SvgIcon::icon(QStringLiteral("home_chevron_right"), QColor(0xFF9E9E9E), 20).pixmap(20, 20));
    row->addWidget(chevron);
    // Editing needs the same permission as creating: without it a tap opens nothing.
    card->onTap = [this, category] {
        if (canManage())
            (void)openForm(category);
    };
    return card;
}

void CategoryListPage::Parts::render()
{
    const CategoryState &state = bloc->state();
    if (message) {
        body->removeWidget(message);
        message->deleteLater();
        message = nullptr;
    }
    if (state.categories.isEmpty()) {
        if (state.status == CategoryStatus::loading) {
            message = new LoadingWidget();
        } else if (state.status == CategoryStatus::failure) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addStretch();
            column->addWidget(new ErrorView(state.errorMessage.value_or(t("category.list.load_failed")), {}));
            auto *retry = new QPushButton(t("common.retry"));
            retry->setObjectName(QStringLiteral("categoryListRetry"));
            QObject::connect(retry, &QPushButton::clicked, box, [this] { fetch(query); });
            column->addWidget(retry, 0, Qt::AlignHCenter);
            column->addStretch();
            message = box;
        } else {
            message = new EmptyView(t("category.list.empty"));
        }
        message->setObjectName(QStringLiteral("categoryListMessage"));
        body->addWidget(message);
        body->setCurrentWidget(message);
        placeFab();
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("categoryListContent"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 96);
    grid->setSpacing(12);
    const qreal aspect = columns == 3 ? 2.4 : 2.8;
    const int available = std::max(200, scroll->viewport()->width() - 24 - (columns - 1) * 12);
    const int cellWidth = available / columns;
    for (int i = 0; i < state.categories.size(); ++i) {
        QWidget *card = buildCard(state.categories[i]);
        if (columns > 1)
            card->setFixedHeight(std::max(72, int(cellWidth / aspect)));
        grid->addWidget(card, i / columns, i % columns);
    }
    grid->setRowStretch(int((state.categories.size() + columns - 1) / columns), 1);
    replaceScrollContent(scroll, content);
    refresher->setHasMore(!state.hasReachedMax);
    body->setCurrentWidget(refresher);
    placeFab();
}

} // namespace zv

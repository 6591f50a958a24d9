#include "feature/brand/presentation/pages/brand_list_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/color_shift.h"
#include "core/utils/job.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "feature/brand/presentation/pages/brand_form_page.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/permission/presentation/widgets/permission_guard.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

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

QString brandStatusKey(Status status)
{
    return QStringLiteral("common.status.") + toWire(status);
}

// The status tag: green for an active brand, red for any other status.
QLabel *brandListTag(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *tag = plainLabel(text, parent);
    tag->setObjectName(QStringLiteral("brandStatusTag"));
    QColor tint = colour;
    tint.setAlphaF(0.12);
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,%5); border-radius: 6px; padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                           .arg(colour.name())
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue())
                           .arg(tint.alphaF()));
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return tag;
}

QWidget *brandListLogo(const Brand &brand, int side, QWidget *parent)
{
    if (!brand.logoUrl || brand.logoUrl->isEmpty()) {
        auto *none = new NoImage(side, side / 3.0, parent);
        none->setFixedSize(side, side);
        return none;
    }
    auto *image = new AppNetworkImage(*brand.logoUrl, side, side, ImageFit::contain, nullptr, nullptr, parent);
    image->setFixedSize(side, side);
    return image;
}

// A card that reacts to taps.
class BrandListCard final : public QFrame {
public:
    explicit BrandListCard(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

class BrandFilterSheet final : public BottomSheet {
public:
    BrandFilterSheet(QWidget *anchor, BrandListQuery query, std::function<void(BrandListQuery)> onApply)
        : BottomSheet(anchor, true, 560), m_query(std::move(query)), m_status(m_query.status), m_apply(std::move(onApply))
    {
        setObjectName(QStringLiteral("brandFilterSheet"));
        auto *title = plainLabel(t("brand.filter.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        auto *label = plainLabel(t("brand.filter.status"), this);
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("brandFilterStatus"));
        box->addItem(t("common.status.all"), -1);
        for (Status s : {Status::active, Status::inactive, Status::pending})
            box->addItem(t(brandStatusKey(s)), int(s));
        box->setCurrentIndex(m_status ? box->findData(int(*m_status)) : 0);
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int) {
            const int value = box->currentData().toInt();
            m_status = value < 0 ? std::nullopt : std::optional<Status>(Status(value));
        });
        auto *apply = new QPushButton(t("brand.filter.apply"), this);
        apply->setObjectName(QStringLiteral("brandFilterApply"));
        apply->setProperty("variant", QStringLiteral("filled"));
        apply->setFixedHeight(48);
        connect(apply, &QPushButton::clicked, this, [this] {
            const auto callback = m_apply;
            const BrandListQuery chosen = m_query.withStatus(m_status);
            finish();
            callback(chosen);
        });
        column()->setContentsMargins(20, 12, 20, 20);
        column()->setSpacing(12);
        column()->addWidget(title);
        column()->addWidget(label);
        column()->addWidget(box);
        column()->addWidget(apply);
    }

private:
    BrandListQuery m_query;
    std::optional<Status> m_status;
    std::function<void(BrandListQuery)> m_apply;
};

} // namespace

struct BrandListPage::Parts {
    BrandListPage *page = nullptr;
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<BrandBloc> bloc;
    std::shared_ptr<RefreshBloc> refresh;
    BrandListQuery query;
    int columns = 1;
    // A failure toasts once, on the state that records it.
    bool failureShown = false;

    AppSearchTextField *search = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *message = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QToolButton *fab = nullptr;
    PermissionGuard *fabGuard = nullptr;

    QObject *lifetimeOwner() const { return page; }
    bool canManage() const
    {
        return permissions && permissions->hasPermission(QStringLiteral("brand"), QStringLiteral("manage"));
    }
    void fetch() { bloc->add(FetchBrands{query}); }
    void onSearchChanged(const QString &text)
    {
        query = query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text)).withPage(1);
        fetch();
    }
    void openFilterSheet()
    {
        QPointer<BrandListPage> self(page);
        auto *sheet = new BrandFilterSheet(page, query, [self, this](BrandListQuery chosen) {
            if (!self)
                return;
            query = chosen.withPage(1);
            fetch();
        });
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    }
    Job<> openForm(std::optional<Brand> brand);
    void onState();
    void render();
    QWidget *buildCard(const Brand &brand, bool tile);
    void placeFab();
};

BrandListPage::BrandListPage(Navigator *navigator, PermissionCubit *permissions, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("brandListPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    m_d->bloc = sl().get<BrandBloc>();
    m_d->refresh = sl().get<RefreshBloc>();
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(t("brand.title"), this);
    bar->setObjectName(QStringLiteral("brandListAppBar"));
    auto *filter = new QToolButton;
    filter->setObjectName(QStringLiteral("brandListFilter"));
    filter->setIcon(SvgIcon::icon(QStringLiteral("home_tune"), theme.appBar().foreground, 22));
    filter->setAutoRaise(true);
    filter->setToolTip(t("brand.filter.title"));
    connect(filter, &QToolButton::clicked, this, [this] { m_d->openFilterSheet(); });
    bar->setActions({filter});

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("brandSearchBand"));
    band->setStyleSheet(QStringLiteral("#brandSearchBand { background: %1; }")
                            .arg(shiftColor(theme.scheme().primary, 0.06).name()));
    m_d->search = new AppSearchTextField(band);
    m_d->search->setObjectName(QStringLiteral("brandListSearch"));
    m_d->search->setHintText(t("brand.search.hint"));
    m_d->search->setDebounce(500);
    connect(m_d->search, &AppSearchTextField::changed, this, [this](const QString &text) { m_d->onSearchChanged(text); });
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(12, 8, 12, 8);
    bandLayout->addWidget(m_d->search);

    m_d->body = new QStackedWidget(this);
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("brandListScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setWidget(new QWidget);
    m_d->refresher = new EasyRefresher(m_d->refresh->state().controller, m_d->scroll, m_d->body);
    m_d->refresher->setObjectName(QStringLiteral("brandListRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    m_d->refresher->setOnRefresh([this] {
        m_d->refresh->add(RefreshStarted{});
        m_d->query = m_d->query.withPage(1);
        m_d->fetch();
    });
    m_d->refresher->setOnLoadMore([this] {
        const BrandState &state = m_d->bloc->state();
        // A first page still on its way decides whether there is more; nothing to add yet.
        if (state.status == BrandStatus::loading || state.status == BrandStatus::initial) {
            m_d->refresh->add(LoadMoreCompleted{});
            return;
        }
        if (!state.list.hasMore) {
            m_d->refresh->add(NoMoreData{});
            return;
        }
        m_d->query = m_d->query.withPage(state.list.page + 1);
        m_d->fetch();
    });
    m_d->body->addWidget(m_d->refresher);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(band);
    layout->addWidget(m_d->body, 1);

    m_d->fab = new QToolButton;
    m_d->fab->setObjectName(QStringLiteral("brandListCreate"));
    m_d->fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 26));
    m_d->fab->setIconSize(QSize(26, 26));
    m_d->fab->setFixedSize(56, 56);
    m_d->fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }")
                                .arg(theme.scheme().primary.name()));
    connect(m_d->fab, &QToolButton::clicked, this,
            [this] { (void)m_d->openForm(std::nullopt); });
    m_d->fabGuard = new PermissionGuard(m_d->fab, PermissionGuardMode::hide, QStringLiteral("brand"),
                                        QStringLiteral("manage"), permissions, this);
    m_d->fabGuard->setObjectName(QStringLiteral("brandListCreateGuard"));
    m_d->fabGuard->setFixedSize(56, 56);

    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->columns = columnsFor(width());
    m_d->render();
    m_d->bloc->add(FetchBrands{});
}

BrandListPage::~BrandListPage()
{
    m_d->bloc->close();
    m_d->refresh->close();
}

int BrandListPage::columnsFor(int width)
{
    if (width >= desktopFrom)
        return 3;
    if (width >= tabletFrom)
        return 2;
    return 1;
}

void BrandListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_d->columns) {
        m_d->columns = columns;
        m_d->render();
    }
    m_d->placeFab();
}

void BrandListPage::Parts::placeFab()
{
    fabGuard->move(page->width() - fabGuard->width() - 24, page->height() - fabGuard->height() - 24);
    fabGuard->raise();
}

Job<> BrandListPage::Parts::openForm(std::optional<Brand> brand)
{
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    if (!nav)
        co_return;
    auto *form = new BrandFormPage(std::move(brand), sl().get<BrandBloc>(), std::make_shared<FileDialogImagePicker>());
    const QVariant result = co_await nav->pushPage(form, RouteSettings{QStringLiteral("/brands/form"), {}});
    if (result != QVariant(true))
        co_return;
    // The list starts again from its first page with the same search and filter, so that a
    // saved brand shows where the service sorts it.
    query = query.withPage(1);
    fetch();
}

void BrandListPage::Parts::onState()
{
    const BrandState &state = bloc->state();
    if (state.status == BrandStatus::success) {
        if (state.list.page == 1) {
            refresh->add(RefreshCompleted{true});
            if (!state.list.hasMore)
                refresh->add(NoMoreData{});
        } else {
            refresh->add(state.list.hasMore ? RefreshEvent(LoadMoreCompleted{}) : RefreshEvent(NoMoreData{}));
        }
    } else if (state.status == BrandStatus::failure) {
        refresh->add(state.list.page == 1 ? RefreshEvent(RefreshFailed{}) : RefreshEvent(LoadFailed{}));
    }
    // Only the state that records a failure toasts; a later state still carrying the failure
    // status (a load-more starting) does not.
    if (state.status == BrandStatus::failure && !state.list.isLoadingMore() && state.errorMessage && !failureShown) {
        failureShown = true;
        AppMessage::error(page, state.errorMessage->isEmpty() ? t("common.error_occurred") : *state.errorMessage);
    }
    if (state.status != BrandStatus::failure || !state.errorMessage)
        failureShown = false;
    render();
}

QWidget *BrandListPage::Parts::buildCard(const Brand &brand, bool tile)
{
    auto *card = new BrandListCard(nullptr);
    card->setObjectName(QStringLiteral("brandCard"));
    card->setProperty("brandId", brand.id);
    card->setStyleSheet(QStringLiteral("#brandCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    card->setCursor(Qt::PointingHandCursor);
    const bool active = brand.status == Status::active;
    QLabel *tag = brandListTag(t(brandStatusKey(brand.status)), active ? QColor(0xFF4CAF50) : QColor(0xFFF44336), card);
    auto *name = plainLabel(brand.name, card);
    name->setObjectName(QStringLiteral("brandCardName"));
    name->setWordWrap(true);
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    if (tile) {
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        column->addStretch();
        column->addWidget(brandListLogo(brand, 72, card), 0, Qt::AlignHCenter);
        name->setAlignment(Qt::AlignCenter);
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(name);
        column->addWidget(tag, 0, Qt::AlignHCenter);
        column->addStretch();
    } else {
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(brandListLogo(brand, 48, card));
        auto *texts = new QVBoxLayout;
        texts->addWidget(name);
        texts->addWidget(tag, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
    }
    // Editing needs the same permission as creating: without it a tap opens nothing.
    card->onTap = [this, brand] {
        if (canManage())
            (void)openForm(brand);
    };
    return card;
}

void BrandListPage::Parts::render()
{
    const BrandState &state = bloc->state();
    if (message) {
        body->removeWidget(message);
        message->deleteLater();
        message = nullptr;
    }
    if (state.list.rows.isEmpty()) {
        if (state.status == BrandStatus::loading || state.status == BrandStatus::initial)
            message = new LoadingWidget(t("brand.list.loading"));
        else if (state.status == BrandStatus::failure)
            message = new ErrorView(state.errorMessage && !state.errorMessage->isEmpty() ? *state.errorMessage
                                                                                          : t("brand.list.load_failed"),
                                    [this] { fetch(); });
        else
            message = new EmptyView(t("brand.list.empty"));
        message->setObjectName(QStringLiteral("brandListMessage"));
        body->addWidget(message);
        body->setCurrentWidget(message);
        placeFab();
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("brandListContent"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 96);
    grid->setSpacing(12);
    const bool tiles = columns > 1;
    const int available = std::max(200, scroll->viewport()->width() - 24 - (columns - 1) * 12);
    const int tileWidth = available / columns;
    for (int i = 0; i < state.list.rows.size(); ++i) {
        QWidget *card = buildCard(state.list.rows[i], tiles);
        if (tiles)
            card->setFixedHeight(int(tileWidth / 1.05));
        grid->addWidget(card, i / columns, i % columns);
    }
    grid->setRowStretch(int((state.list.rows.size() + columns - 1) / columns), 1);
    replaceScrollContent(scroll, content);
    refresher->setHasMore(state.list.hasMore);
    body->setCurrentWidget(refresher);
    placeFab();
}

} // namespace zv

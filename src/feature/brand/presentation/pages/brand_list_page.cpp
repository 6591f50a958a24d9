/*
 * Shows brands as a paged list or tile grid and leads from there to the brand form and the status
 * filter. One query holds the search name, status and page; searching, filtering, refreshing and
 * loading more change that query and then call fetch(), which hands it to the bloc. Answers arrive
 * only as state changes: onState() reports a new failure, then render() rebuilds the view from the
 * bloc's state. The page connects to the bloc before its first request and closes it on
 * destruction.
 */
#include "feature/brand/presentation/pages/brand_list_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "feature/brand/presentation/pages/brand_form_page.h"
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

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Joins a fixed prefix and the status's wire word into a translation key, so a new status also
// needs a text under that prefix.
QString brandStatusKey(Status status)
{
    return QStringLiteral("common.status.") + toWire(status);
}

// The status tag: green for an active brand, red for any other status.
QLabel *brandListTag(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *tag = plainLabel(text, parent);
    tag->setObjectName(QStringLiteral("brandStatusTag"));
    // The tint is a separate copy so that the text keeps the full colour. 0xFF4CAF50 gives #4caf50
    // text on a background of 76, 175, 80 at about 0.12 alpha. Each arg() fills the lowest marker
    // left, so the calls must stay in the order %1 to %5.
    QColor tint = colour;
    tint.setAlphaF(0.12);
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,%5); border-radius: 6px; padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                           .arg(colour.name())
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue())
                           .arg(tint.alphaF()));
    // Maximum stops the layout from stretching the tag beyond its size hint, which keeps the tint
    // close around the text.
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return tag;
}

// A missing and an empty logo address are treated alike. Both branches fix the same square size,
// so cards line up with or without a logo. The placeholder's second argument is a third of the
// side: 24 for 72, 16 for 48.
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

// Edits a private copy of the query's status and hands the result over only when the apply button
// is clicked; closing the sheet in another way calls nothing and leaves the page's query as it
// was.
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
        // -1 stands for "no status filter", which works as long as no Status value is negative.
        box->addItem(t("common.status.all"), -1);
        for (Status s : {Status::active, Status::inactive, Status::pending})
            box->addItem(t(brandStatusKey(s)), int(s));
        // Index 0 is the "all" entry. The index is set before the signal is connected, so
        // preselecting does not run the handler.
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
            // Callback and query are copied to locals first, so nothing after finish() reads the
            // sheet's members.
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
    // Must stay declared before m_status: members are initialised in declaration order, and
    // m_status starts from m_query.status.
    BrandListQuery m_query;
    std::optional<Status> m_status;
    std::function<void(BrandListQuery)> m_apply;
};

} // namespace

// Working state behind the page, owned by it through m_d. The guarded pointers turn null if the
// navigator or the permission holder is destroyed first.
struct BrandListPage::Parts {
    BrandListPage *page = nullptr;
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<BrandBloc> bloc;
    BrandListQuery query;

    AppSearchTextField *search = nullptr;

    QObject *lifetimeOwner() const { return page; }
    // Without a permission holder the answer is no.
    bool canManage() const
    {
        return permissions && permissions->hasPermission(QStringLiteral("brand"), QStringLiteral("manage"));
    }
    void fetch() { bloc->add(FetchBrands{query}); }
    // Empty text removes the name filter instead of searching for an empty name. The page goes
    // back to 1 because a page number from the old result means nothing in the new one.
    void onSearchChanged(const QString &text)
    {
        query = query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text)).withPage(1);
        fetch();
    }
    void openFilterSheet()
    {
        QPointer<BrandListPage> self(page);
        // These Parts die with the page, so self is tested before anything is reached through
        // this. The chosen query started as a copy of the current one, which is how the search
        // name is carried along.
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
};

BrandListPage::BrandListPage(Navigator *navigator, PermissionCubit *permissions, QWidget *parent)
    : RecordListFrame(QStringLiteral("brand"), t("brand.title"), sl().get<RefreshBloc>(),
                      RefreshConfig{true, false, 72, 68, 160}, parent),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("brandListPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    m_d->bloc = sl().get<BrandBloc>();

    QToolButton *filter = addFilterButton(t("brand.filter.title"));
    connect(filter, &QToolButton::clicked, this, [this] { m_d->openFilterSheet(); });
    m_d->search = addSearchBand(t("brand.search.hint"));
    connect(m_d->search, &AppSearchTextField::changed, this, [this](const QString &text) { m_d->onSearchChanged(text); });

    // A refresh restarts at page 1 and keeps the name and status already set in the query.
    refresher()->setOnRefresh([this] {
        refresh().apply(RefreshStarted{});
        m_d->query = m_d->query.withPage(1);
        m_d->fetch();
    });
    refresher()->setOnLoadMore([this] {
        const BrandState &state = m_d->bloc->state();
        if (!mayLoadMore(state.list))
            return;
        // The next page is counted from the list in the bloc's state, not from the query: with
        // page 2 in the state, page 3 is requested.
        m_d->query = m_d->query.withPage(state.list.page + 1);
        m_d->fetch();
    });

    QToolButton *fab = createButton(QStringLiteral("brandListCreate"));
    // No permission test here: the guard around the button hides it from users who may not manage
    // brands.
    connect(fab, &QToolButton::clicked, this, [this] { (void)m_d->openForm(std::nullopt); });
    auto *fabGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("brand"),
                                         QStringLiteral("manage"), permissions, this);
    fabGuard->setObjectName(QStringLiteral("brandListCreateGuard"));
    fabGuard->setFixedSize(56, 56);
    setFloating(fabGuard);
    // The card layout depends on the column count, so a change of columns needs a full render and
    // not just a new arrangement.
    setOnColumnsChanged([this] { m_d->render(); });

    // Connected before the first request so that no state change is missed. The render() before
    // that request shows the loading view, since an initial state without rows counts as loading.
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    m_d->bloc->add(FetchBrands{});
}

// Runs while m_d still holds the bloc; the members are destroyed only after this body. It is
// defined here because unique_ptr needs the complete Parts type to delete it.
BrandListPage::~BrandListPage()
{
    m_d->bloc->close();
}

// Opens the form to create (no brand) or to edit, waits until it is popped and reloads only if it
// returned true. Leaving the form without a result gives a value that differs from true, so the
// list stays as it is.
Job<> BrandListPage::Parts::openForm(std::optional<Brand> brand)
{
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    // Checked before the form is built, because the form has no parent and would be left without
    // an owner.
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
    // Only the state that records a failure toasts; a later one still carrying it does not.
    if (page->follow(state.list) && state.errorMessage)
        AppMessage::error(page, state.errorMessage->isEmpty() ? t("common.error_occurred") : *state.errorMessage);
    render();
}

// Builds one card: a centred column with a 72 pixel logo for tiles, a row with a 48 pixel logo for
// a single column. The card gets no parent here; render() passes it on to showCards().
QWidget *BrandListPage::Parts::buildCard(const Brand &brand, bool tile)
{
    auto *card = new RecordCard(QStringLiteral("brandCard"));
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
        // Limits the name to two lines plus 2 pixels, so a line spacing of 16 gives 34. The bold
        // font must already be set, since the height comes from its metrics.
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

// Rows take precedence over status: while there are rows they stay visible during loading and
// after a failure. Only an empty list shows a loading, error or empty view, and the error view's
// retry repeats the current query.
void BrandListPage::Parts::render()
{
    const BrandState &state = bloc->state();
    if (state.list.rows.isEmpty()) {
        if (state.status == BrandStatus::loading || state.status == BrandStatus::initial)
            page->showMessage(new LoadingWidget(t("brand.list.loading")));
        else if (state.status == BrandStatus::failure)
            page->showMessage(new ErrorView(state.errorMessage && !state.errorMessage->isEmpty() ? *state.errorMessage
                                                                                                 : t("brand.list.load_failed"),
                                            [this] { fetch(); }));
        else
            page->showMessage(new EmptyView(t("brand.list.empty")));
        return;
    }
    const bool tiles = page->columns() > 1;
    QList<QWidget *> cards;
    for (const Brand &brand : state.list.rows)
        cards.append(buildCard(brand, tiles));
    RecordGrid grid;
    // Tiles are slightly wider than high: a cell 200 wide becomes 190 high, with the fraction cut
    // off.
    grid.tileHeight = [](int cellWidth) { return int(cellWidth / 1.05); };
    page->showCards(cards, grid, state.list.hasMore);
}

} // namespace zv

/*
 * Shows the stock rows and lets the user narrow them by product name, barcode or picture. Each
 * search first asks the product repository for matching products and then has the inventory cubit
 * load the rows of those product ids; the cubit's state change brings render(), which updates the
 * list or puts a loading, error or empty view in its place. All searches and reloads share
 * m_searches, so that an older answer does not replace a newer one. Since pickers, sheets and the
 * scanner answer later, their callbacks hold the panel through a QPointer and check it first.
 */
#include "feature/inventory/presentation/pages/stock_panel.h"


#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "feature/inventory/presentation/pages/stock_in_page.h"
#include "feature/inventory/presentation/pages/stock_out_page.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/inventory/presentation/pages/stock_tile.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// A photo searched by is compared, not shown: a modest size finds the same products faster.
constexpr PictureRules kPhotoSearchPicture{1024, 85};

// The flat icon button used throughout the panel. The icon takes the parent's text colour at the
// moment it is made.
QToolButton *dashboardIconButton(const QString &name, const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SvgIcon::icon(icon, parent->palette().color(QPalette::Text), 20));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

// How many pictures the chip row remembers; a further one pushes out the oldest.
constexpr int dashboardRecentImages = 8;

// The stock panel: search, image chips and banner, and the list of tiles.
class StockContent final : public QWidget {
public:
    // `moved` is told after each stock movement made from the panel.
    StockContent(InventoryCubit *cubit, StockDashboardServices services, std::function<void()> moved, QWidget *parent)
        : QWidget(parent), m_cubit(cubit), m_services(std::move(services)), m_moved(std::move(moved)),
          m_controller(std::make_shared<EasyRefreshController>())
    {
        setObjectName(QStringLiteral("stockContent"));
        // Without a debounce typing starts no name search, while emptying the field still reloads
        // the list.
        m_debounce = m_services.makeDebounce ? m_services.makeDebounce() : nullptr;

        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("stockSearchField"));
        m_field->setPlaceholderText(dashboardTr(QStringLiteral("search.hint")));
        m_field->addAction(SvgIcon::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
                           QLineEdit::LeadingPosition);
        m_clear = dashboardIconButton(QStringLiteral("stockSearchClear"), QStringLiteral("close"), t("common.clear"), this);
        m_clear->setVisible(false);
        auto *scan = dashboardIconButton(QStringLiteral("stockBarcodeButton"), QStringLiteral("scan"),
                                         t("shared_widgets.barcode_scanner.title"), this);
        m_imageButton = dashboardIconButton(QStringLiteral("stockImageButton"), QStringLiteral("camera"),
                                            t("product.list.search_by_image_tooltip"), this);
        // The checked look shows that a picture search is active; renderImages() sets it from
        // m_active.
        m_imageButton->setCheckable(true);
        auto *searchRow = new QHBoxLayout;
        searchRow->setSpacing(4);
        searchRow->addWidget(m_field, 1);
        searchRow->addWidget(m_clear);
        searchRow->addWidget(scan);
        searchRow->addWidget(m_imageButton);

        // Made without a parent because the scroll area takes it over in setWidget().
        m_chipsHost = new QWidget;
        m_chipsRow = new QHBoxLayout(m_chipsHost);
        m_chipsRow->setContentsMargins(0, 0, 0, 0);
        m_chipsRow->setSpacing(8);
        m_chips = new QScrollArea(this);
        m_chips->setObjectName(QStringLiteral("stockImageChips"));
        m_chips->setWidget(m_chipsHost);
        m_chips->setWidgetResizable(true);
        m_chips->setFrameShape(QFrame::NoFrame);
        m_chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_chips->setFixedHeight(40);
        m_chips->setVisible(false);

        m_banner = new QFrame(this);
        m_banner->setObjectName(QStringLiteral("stockImageBanner"));
        m_banner->setStyleSheet(QStringLiteral("#stockImageBanner { background: palette(alternate-base); border-radius: 8px; }"));
        auto *bannerRow = new QHBoxLayout(m_banner);
        bannerRow->setContentsMargins(10, 6, 6, 6);
        auto *bannerIcon = plainLabel(m_banner);
        bannerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("picture"), palette().color(QPalette::Highlight), 18,
                                              devicePixelRatioF()));
        auto *bannerText = plainLabel(dashboardTr(QStringLiteral("search.image_results_banner")), m_banner);
        bannerText->setWordWrap(true);
        auto *bannerClose = dashboardIconButton(QStringLiteral("stockImageBannerClose"), QStringLiteral("close"),
                                                t("common.clear"), m_banner);
        bannerRow->addWidget(bannerIcon);
        bannerRow->addWidget(bannerText, 1);
        bannerRow->addWidget(bannerClose);
        m_banner->setVisible(false);

        // The list gets a clock function and not a fixed time; the system clock stands in when the
        // services bring none.
        m_list = new StockTileList(m_services.now ? m_services.now : [] { return QDateTime::currentDateTime(); });
        m_refresher = new EasyRefresher(m_controller, m_list);
        m_refresher->setObjectName(QStringLiteral("stockRefresher"));
        m_refresher->setOnRefresh([this] { (void)refreshAction(); });
        m_refresher->setOnLoadMore([this] { (void)loadMoreAction(); });
        m_refresher->setOnRetryLoadMore([this] { (void)loadMoreAction(); });
        auto *listArea = new QWidget(this);
        // The refresher with the list stays in this stack for good; render() lays a state view
        // over it when there are no rows.
        m_stack = new QStackedLayout(listArea);
        m_stack->addWidget(m_refresher);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 0);
        column->setSpacing(8);
        column->addLayout(searchRow);
        column->addWidget(m_chips);
        column->addWidget(m_banner);
        column->addWidget(listArea, 1);

        connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { onTextChanged(text); });
        connect(m_clear, &QToolButton::clicked, this, [this] { m_field->clear(); });
        connect(scan, &QToolButton::clicked, this, [this] { scanBarcode(); });
        connect(m_imageButton, &QToolButton::clicked, this, [this] {
            // A click on a checkable button flips it by itself. The mark is put back to match
            // m_active, since opening the sheet has not chosen a picture yet.
            m_imageButton->setChecked(m_active.has_value());
            openImageSourceSheet();
        });
        // Ends the picture search but keeps the chip, so that the same picture can be chosen
        // again.
        connect(bannerClose, &QToolButton::clicked, this, [this] {
            m_active.reset();
            renderImages();
            reload();
        });
        connect(m_list, &StockTileList::tileActivated, this, [this](const InventoryItem &item) {
            // The action sheet and the page it opens can outlast the panel, so the callback must
            // not rely on `this`.
            QPointer<StockContent> self(this);
            showStockActionSheet(this, item, m_services, [self] {
                // The rows follow the move through the change notice, under the same search.
                if (!self)
                    return;
                if (self->m_moved)
                    self->m_moved();
            });
        });
        connect(m_cubit, &StateHolder::stateChanged, this, [this] { render(); });
        // The holder may have started loading before the connection above was made, so its present
        // state is drawn once by hand.
        render();
    }

    // Stops a waiting name search and disposes the controller, which the refresher shares. The
    // cubit is left alone because the panel does not own it.
    ~StockContent() override
    {
        if (m_debounce)
            m_debounce->stop();
        m_controller->dispose();
    }

private:
    // Every change of the text ends the running search and the picture search. A text that is
    // blank after trimming reloads the full list at once; any other text waits for the debounce
    // and then goes to productSearch().
    void onTextChanged(const QString &raw)
    {
        // Looks at the untrimmed text, so a field holding only spaces can still be cleared.
        m_clear->setVisible(!raw.isEmpty());
        // The product name filled in by a barcode search is not typed input; without this stop it
        // would start a name search over the barcode's result.
        if (m_fillingFromBarcode)
            return;
        if (m_debounce)
            m_debounce->stop();
        const QString text = raw.trimmed();
        // Typing overtakes every search before it, the one it waits to send too.
        m_searches.drop();
        // Taken after the drop, so it names this input. If another search or a reload has moved
        // the serial on by the time the debounce fires, productSearch() knows it is late.
        const quint64 typed = m_searches.serial();
        m_active.reset();
        renderImages();
        if (text.isEmpty()) {
            reload();
            return;
        }
        if (!m_debounce)
            return;
        QPointer<StockContent> self(this);
        // Starting again replaces the waiting search: two letters typed 100 ms apart send one
        // request, 350 ms after the second.
        m_debounce->start(350, [self, text, typed] {
            if (self)
                (void)self->productSearch(text, typed);
        });
    }

    // Finds products by name and loads their stock rows. Only the first five matches count, so a
    // broad text does not show the stock of every product that fits.
    Job<> productSearch(QString text, quint64 typed)
    {
        ProductListQuery query;
        query.page = 1;
        query.limit = 5;
        query.search = text;
        QCoro::Task<QList<Product>> request = m_services.products->listProducts(query);
        // A search begun after the typing has the list already: this answer is not wanted.
        if (typed != m_searches.serial())
            co_return;
        QStringList ids;
        std::optional<QString> failure;
        try {
            const QList<Product> found = co_await m_searches.join(std::move(request));
            for (const Product &product : found)
                ids << product.id;
        } catch (const std::exception &e) {
            failure = errorMessage(e);
        }
        if (failure) {
            AppMessage::error(this, dashboardTr(QStringLiteral("feedback.search_failed"), {{"error", *failure}}));
            co_return;
        }
        // An empty id list is passed on too, so a name without a match goes through the cubit as
        // well and does not bring back the full list as a picture search does.
        co_await loadByProducts(ids);
    }

    // A scan that was given up, or a code of spaces only, changes nothing.
    void scanBarcode()
    {
        if (!m_services.scanBarcode)
            return;
        QPointer<StockContent> self(this);
        m_services.scanBarcode(this, [self](std::optional<QString> code) {
            if (!self || !code || code->trimmed().isEmpty())
                return;
            (void)self->barcodeSearch(code->trimmed());
        });
    }

    // Looks up one product by its code, writes its name into the field and loads its rows. Until
    // the product is found the text, the chips and the list stay as they were, so a failed lookup
    // costs the user nothing but a message.
    Job<> barcodeSearch(QString code)
    {
        ProductDetailQuery query;
        query.barcode = code;
        std::optional<Product> product;
        std::optional<QString> failure;
        {
            CustomLoader::show(t("product.list.searching"));
            // The loader blocks the whole window: it goes with the answer, or with this work
            // when the panel goes first.
            const auto loader = qScopeGuard([] { CustomLoader::dismiss(); });
            try {
                product = co_await m_services.products->getProductById(query);
            } catch (const std::exception &e) {
                // Only noted here and shown after the block, when the loader no longer covers the
                // window.
                failure = errorMessage(e);
            }
        }
        if (failure) {
            AppMessage::error(this, dashboardTr(QStringLiteral("feedback.barcode_search_failed"), {{"error", *failure}}));
            co_return;
        }
        // From here on the barcode's result counts: a name search still waiting or running is
        // given up, and so is an active picture.
        if (m_debounce)
            m_debounce->stop();
        m_searches.drop();
        m_active.reset();
        renderImages();
        // The flag is set just around setText(), because textChanged is emitted within that call.
        m_fillingFromBarcode = true;
        m_field->setText(product->name);
        m_field->setCursorPosition(int(m_field->text().size()));
        m_fillingFromBarcode = false;
        // The product is set here, since the lookup either returned one or threw and left above.
        co_await loadByProducts({product->id});
    }

    // Offers the camera or the gallery as the source of the picture. The sheet deletes itself when
    // closed, and its buttons are its children.
    void openImageSourceSheet()
    {
        auto *sheet = new BottomSheet(this, true, 480);
        sheet->setObjectName(QStringLiteral("stockImageSourceSheet"));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto *title = plainLabel(t("product.image_search.sheet_title"), sheet);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setContentsMargins(16, 4, 16, 4);
        sheet->column()->addWidget(title);
        // Adds one full-width entry to the sheet and returns it, so that the caller can connect
        // it.
        auto entry = [sheet](const QString &name, const QString &icon, const QString &text) {
            auto *button = new QPushButton(SvgIcon::icon(icon, sheet->palette().color(QPalette::Text), 20), text, sheet);
            button->setObjectName(name);
            button->setFlat(true);
            button->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 16px;"));
            sheet->column()->addWidget(button);
            return button;
        };
        QPushButton *camera =
            entry(QStringLiteral("stockImageCamera"), QStringLiteral("camera"), t("product.image_search.take_photo"));
        QPushButton *gallery = entry(QStringLiteral("stockImageGallery"), QStringLiteral("photo_library"),
                                     t("product.image_search.upload_gallery"));
        QPointer<StockContent> self(this);
        // The sheet is finished first, so that the permission dialog or the camera does not open
        // on top of it.
        connect(camera, &QPushButton::clicked, sheet, [sheet, self] {
            sheet->finish();
            if (self)
                self->pickFromCamera();
        });
        connect(gallery, &QPushButton::clicked, sheet, [sheet, self] {
            sheet->finish();
            // Checked at the click and again when the path arrives, as the file dialog can stay
            // open for long.
            if (self && self->m_services.images)
                self->m_services.images->pickFromGallery(self, [self](std::optional<QString> path) {
                    if (self)
                        self->imagePicked(path);
                });
        });
        sheet->open();
    }

    // Asks for the permission first and takes the photo only when it is granted; a refusal leads
    // to the dialog with the way to the settings.
    void pickFromCamera()
    {
        if (!m_services.camera || !m_services.images)
            return;
        QPointer<StockContent> self(this);
        m_services.camera->request([self](bool granted) {
            if (!self)
                return;
            if (!granted) {
                self->showPermissionDialog();
                return;
            }
            self->m_services.images->takePhoto(self, [self](std::optional<QString> path) {
                if (self)
                    self->imagePicked(path);
            });
        });
    }

    // Explains why no photo can be taken. Opening the settings does not resume the photo, so the
    // user starts again from the camera button.
    void showPermissionDialog()
    {
        auto *dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("stockCameraPermissionDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(t("product.permission.camera_title"));
        auto *title = plainLabel(t("product.permission.camera_title"), dialog);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *message = plainLabel(t("product.permission.camera_message"), dialog);
        message->setWordWrap(true);
        auto *cancel = new QPushButton(t("common.cancel"), dialog);
        cancel->setObjectName(QStringLiteral("stockPermissionCancel"));
        auto *settings = new QPushButton(t("common.open_settings"), dialog);
        settings->setObjectName(QStringLiteral("stockPermissionSettings"));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(settings);
        auto *column = new QVBoxLayout(dialog);
        column->addWidget(title);
        column->addWidget(message);
        column->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        // A shared copy of its own, so that the button does not reach through the panel for it.
        auto camera = m_services.camera;
        connect(settings, &QPushButton::clicked, dialog, [dialog, camera] {
            dialog->accept();
            camera->openSettings();
        });
        // Returns at once, unlike exec(), so no nested event loop runs in which the panel could be
        // deleted.
        dialog->open();
    }

    void imagePicked(const std::optional<QString> &path)
    {
        // The user gave up or the photo could not be saved: the list and an active picture stay as
        // they are.
        if (!path || path->isEmpty())
            return;
        addRecentImage(*path);
        (void)runImageSearch(*path);
    }

    // Puts the picture in front and makes it the active one. A known path moves instead of
    // appearing twice: c added to a, b, c gives c, a, b. A ninth picture drops the last in the
    // row.
    void addRecentImage(const QString &path)
    {
        m_recent.removeAll(path);
        m_recent.prepend(path);
        while (m_recent.size() > dashboardRecentImages)
            m_recent.removeLast();
        m_active = path;
        renderImages();
    }

    // Removing the active picture passes the search on to the newest one left. With a and b in the
    // row and a active, removing a searches by b, while removing b leaves the list alone. When no
    // picture is active afterwards, the plain list is loaded.
    void removeRecentImage(const QString &path)
    {
        m_recent.removeAll(path);
        std::optional<QString> chosen;
        if (m_active == path) {
            m_active = m_recent.isEmpty() ? std::nullopt : std::optional<QString>(m_recent.first());
            chosen = m_active;
        }
        renderImages();
        if (chosen)
            (void)runImageSearch(*chosen);
        else if (!m_active)
            reload();
    }

    // Prepares a smaller copy of the picture, sends it to the product search and loads the rows of
    // up to five matches. The caller has already put the path into the chip row as the active
    // picture.
    Job<> runImageSearch(QString path)
    {
        QStringList ids;
        std::optional<QString> failure;
        {
            // The inner block ends before a message or the list load follows, so the loader covers
            // only the preparation and the search.
            CustomLoader::show(t("product.list.searching"));
            const auto loader = qScopeGuard([] { CustomLoader::dismiss(); });
            // The prepared copy is gone once the search ended either way.
            const QTemporaryDir prepared;
            try {
                // A later image, text or barcode search, or a plain reload, overtakes this one.
                const PreparedPicture picture =
                    co_await m_searches.start(preparePictureOffThread(path, kPhotoSearchPicture, prepared.path()));
                // This second wait goes through m_searches as well, so a newer search can overtake
                // this one during the request and not only during the preparation.
                const QList<Product> found = co_await m_searches.join(
                    m_services.products->searchByImage(PickedFile{picture.path, picture.fileName}, 1, 5));
                for (const Product &product : found)
                    ids << product.id;
            } catch (const std::exception &e) {
                failure = errorMessage(e);
            }
        }
        if (failure) {
            AppMessage::error(this, dashboardTr(QStringLiteral("feedback.image_search_failed"), {{"error", *failure}}));
            co_return;
        }
        // Without a match the mark is taken off and the full list returns; the picture keeps its
        // chip.
        if (ids.isEmpty()) {
            AppMessage::info(this, dashboardTr(QStringLiteral("feedback.no_matching_products")));
            m_active.reset();
            renderImages();
            reload();
            co_return;
        }
        co_await loadByProducts(ids);
    }

    // Rebuilds the whole chip row from m_recent and m_active, and with it the banner and the
    // button's mark. It has to be called after each change to either of them, or the three drift
    // apart.
    void renderImages()
    {
        clearLayout(m_chipsRow);
        for (const QString &path : m_recent) {
            auto *chip = new QFrame(m_chipsHost);
            chip->setObjectName(QStringLiteral("stockImageChip"));
            chip->setProperty("path", path);
            // With no active picture the comparison is false for every chip.
            const bool selected = m_active == path;
            chip->setProperty("selected", selected);
            chip->setStyleSheet(selected ? QStringLiteral("#stockImageChip { border: 2px solid palette(highlight); border-radius: 14px; }")
                                         : QStringLiteral("#stockImageChip { border: 1px solid palette(mid); border-radius: 14px; }"));
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(6, 2, 2, 2);
            row->setSpacing(4);
            auto *thumb = plainLabel(chip);
            thumb->setFixedSize(22, 22);
            // Scaling while reading avoids holding a full-size photo in memory for a 22 px
            // thumbnail. A file that cannot be read, for instance because it was deleted
            // meanwhile, gets the picture icon.
            QImageReader reader(path);
            reader.setScaledSize(QSize(22, 22));
            const QImage image = reader.read();
            thumb->setPixmap(image.isNull() ? SvgIcon::pixmap(QStringLiteral("picture"),
                                                              palette().color(QPalette::PlaceholderText), 18,
                                                              devicePixelRatioF())
                                            : QPixmap::fromImage(image));
            const QString name = QFileInfo(path).fileName();
            auto *select = new QToolButton(chip);
            select->setObjectName(QStringLiteral("stockImageChipSelect"));
            select->setAutoRaise(true);
            // The name is cut at 60 pixels, not characters, to keep the chips short; a path
            // without a file name shows a general word.
            select->setText(QFontMetrics(select->font())
                                .elidedText(name.isEmpty() ? t("product.list.image") : name, Qt::ElideRight, 60));
            auto *remove = dashboardIconButton(QStringLiteral("stockImageChipRemove"), QStringLiteral("close"),
                                               t("common.clear"), chip);
            row->addWidget(thumb);
            row->addWidget(select);
            row->addWidget(remove);
            // The path is copied into the handler, as the loop's reference does not last until the
            // click. Choosing a chip also moves it to the front.
            connect(select, &QToolButton::clicked, this, [this, path] {
                addRecentImage(path);
                (void)runImageSearch(path);
            });
            connect(remove, &QToolButton::clicked, this, [this, path] { removeRecentImage(path); });
            m_chipsRow->addWidget(chip);
        }
        // Takes up the free width, so that a few chips stay on the left instead of spreading out.
        m_chipsRow->addStretch(1);
        m_chips->setVisible(!m_recent.isEmpty());
        m_banner->setVisible(m_active.has_value());
        m_imageButton->setChecked(m_active.has_value());
    }

    // The common end of the name, barcode and picture searches. The load-more state is reset
    // first, so that a "no more" or failed mark from the former list does not stay under the new
    // one.
    Job<> loadByProducts(QStringList ids)
    {
        m_controller->loadComplete();
        co_await m_cubit->loadInventoryByProductIds(ids);
    }

    // Goes back from any search to the plain list, keeping the warehouse the holder is set to.
    // Dropping the searches first keeps a late answer from replacing the list again.
    void reload()
    {
        m_searches.drop();
        m_controller->loadComplete();
        (void)m_cubit->loadInventory(true, m_cubit->state().warehouseId());
    }

    // Repeats what the list shows now: the same product ids after a search, otherwise the rows of
    // the current warehouse. It serves both the pull to refresh and the retry button of the error
    // view.
    Job<> refreshAction()
    {
        if (const auto ids = m_cubit->state().productIds())
            co_await m_cubit->loadInventoryByProductIds(*ids);
        else
            co_await m_cubit->loadInventory(false, m_cubit->state().warehouseId());
        // The outcome is read from the holder's state, and the refresher has to be told of failure
        // and success alike to end its refresh.
        if (m_cubit->state().status == InventoryLoadStatus::failure) {
            m_controller->refreshFailed();
            co_return;
        }
        m_controller->refreshCompleted(true);
        if (m_cubit->state().hasReachedMax())
            m_controller->loadNoData();
        else
            m_controller->loadComplete();
    }

    // Loads the next page, also as the retry after a failed one. At the last page it only tells
    // the refresher that there is no more.
    Job<> loadMoreAction()
    {
        const InventoryState &state = m_cubit->state();
        if (state.hasReachedMax()) {
            m_controller->loadNoData();
            co_return;
        }
        // One load at a time: a second request during a running one could fetch the same page
        // twice.
        if (state.status == InventoryLoadStatus::loading || state.status == InventoryLoadStatus::loadingMore)
            co_return;
        co_await m_cubit->loadMore();
        // The state is asked for again, because it has changed during the wait.
        if (m_cubit->state().status == InventoryLoadStatus::failure)
            m_controller->loadFailed();
        else if (m_cubit->state().hasReachedMax())
            m_controller->loadNoData();
        else
            m_controller->loadComplete();
    }

    // Brings list, state view and refresher in line with the holder's state. It runs on every
    // state change and can be repeated without harm, since it works from the state and the mark of
    // the rows shown last.
    void render()
    {
        const InventoryState &state = m_cubit->state();
        // A further page is appended below the tiles, which are neither set nor compared again.
        if (const std::optional<qsizetype> from = state.list.appendedSince(m_shown))
            m_list->appendItems(visibleInventoryItems(state.list.rows.mid(*from)));
        else
            m_list->setItems(state.items());
        // Must follow the update of the list: the next call compares with this mark to tell
        // appended rows from a new list. With 20 rows shown and 20 more behind them, only the rows
        // from index 20 are added.
        m_shown = state.list.mark();
        QWidget *next = nullptr;
        // A state view is wanted only when there are no rows. While rows are shown, a reload or a
        // failure leaves them in place.
        if (m_list->items().isEmpty()) {
            if (state.status == InventoryLoadStatus::loading)
                next = new LoadingWidget();
            else if (state.status == InventoryLoadStatus::failure)
                next = new ErrorView(state.errorMessage.value_or(dashboardTr(QStringLiteral("states.load_failed"))),
                                     [this] { (void)refreshAction(); });
            else if (state.status == InventoryLoadStatus::success)
                next = new EmptyView(dashboardTr(QStringLiteral("states.empty")));
        }
        // The old view is replaced even by one of the same kind, so a new error text is never
        // missed. It leaves through retireWidget(), as this call may come from its own retry
        // button.
        if (m_stateView) {
            m_stack->removeWidget(m_stateView);
            retireWidget(m_stateView);
            m_stateView = nullptr;
        }
        m_refresher->setHasMore(!state.hasReachedMax());
        // Searches and reloads do not go through the refresher's own actions, so it learns here
        // whether another page can follow.
        if (state.status == InventoryLoadStatus::success) {
            if (state.hasReachedMax())
                m_controller->loadNoData();
            else
                m_controller->loadComplete();
        }
        if (next) {
            next->setObjectName(QStringLiteral("stockStateView"));
            m_stateView = next;
            m_stack->addWidget(next);
            m_stack->setCurrentWidget(next);
        } else {
            m_stack->setCurrentWidget(m_refresher);
        }
    }

    // Borrowed from the page, which deletes the panel before the holder.
    InventoryCubit *m_cubit;
    StockDashboardServices m_services;
    std::function<void()> m_moved;
    // Shared with the refresher; the panel reports through it how each load ended.
    std::shared_ptr<EasyRefreshController> m_controller;
    std::unique_ptr<SearchDebounce> m_debounce;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QToolButton *m_imageButton;
    QScrollArea *m_chips;
    QWidget *m_chipsHost;
    QHBoxLayout *m_chipsRow;
    QFrame *m_banner;
    StockTileList *m_list;
    PagedRowsMark m_shown; // the holder's rows the list shows
    EasyRefresher *m_refresher;
    QStackedLayout *m_stack;
    // Null while the list itself is shown.
    QWidget *m_stateView = nullptr;
    // Paths of the pictures searched by, newest first and without repeats; they last as long as
    // the panel.
    QStringList m_recent;
    // The picture the present search belongs to, or none. When set it is one of m_recent, which
    // both methods that change the row keep true.
    std::optional<QString> m_active;
    // Text, barcode and image searches and plain reloads overtake one another.
    Newest m_searches;
    // True only while barcodeSearch() writes the product name into the field.
    bool m_fillingFromBarcode = false;
};

} // namespace

// Puts the inventory page's prefix before a short key: "title" is looked up as
// "inventory_page.title".
QString dashboardTr(const QString &key, std::initializer_list<TrArg> args)
{
    return t(QStringLiteral("inventory_page.") + key, args);
}

// Returns a plain QWidget, so the panel's class stays private to this unit. `cubit` has to outlive
// the panel, and `moved` may be empty.
QWidget *createStockPanel(InventoryCubit *cubit, StockDashboardServices services, std::function<void()> moved, QWidget *parent)
{
    return new StockContent(cubit, std::move(services), std::move(moved), parent);
}

} // namespace zv

/*
 * Gathers everything the product creation page needs from the service locator, the session and the
 * shared pickers and sheets. productCreatePageDeps fills one struct in a single pass: the draft
 * box, its key and the optional repositories are settled at the time of the call, while the store
 * id and the access token are lambdas that read the session again whenever they are called.
 * Services therefore have to be registered before the call to be picked up. The video picker
 * answers through a callback, so a small wait state and awaiter turn that answer into a job the
 * page can co_await.
 */
#include "feature/product/presentation/pages/product_create_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/storage/box_store.h"
#include "core/utils/job.h"
#include "feature/brand/presentation/widgets/brand_selection_sheet.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_create/product_create_drafts.h"
#include "feature/uom/domain/repositories/uom_repository.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/image_picker.h"

#include <QFileInfo>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace zv {

namespace {

// Shared by the picker's callback and the waiting coroutine through a shared_ptr, so it outlives
// whichever side ends first. `waiting` stays null until the coroutine really suspends.
struct CreateDepsPickWait {
    bool done = false;
    std::optional<QString> path;
    std::coroutine_handle<> waiting{};
};

// Nothing here is locked, so the callback has to arrive on the thread that runs the coroutine.
struct CreateDepsPickAwaiter {
    std::shared_ptr<CreateDepsPickWait> wait;
    // A picker that answered before the co_await must not suspend the job, since no later callback
    // would resume it.
    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> h) { wait->waiting = h; }
    void await_resume() const noexcept {}
};

// Bound to `parent`, the widget that asked.
Job<std::optional<PickedFile>> createDepsPickVideo(std::shared_ptr<ImagePicker> picker, QPointer<QWidget> parent,
                                                   MediaSource source)
{
    // Made before the picker is called, because the answer may come while pickVideo is still
    // running.
    auto wait = std::make_shared<CreateDepsPickWait>();
    picker->pickVideo(parent, source == MediaSource::camera ? PickSource::camera : PickSource::gallery,
                      [wait](std::optional<QString> path) {
                          // A second answer is dropped; resuming a coroutine that has already
                          // moved on is undefined behaviour.
                          if (wait->done)
                              return;
                          wait->done = true;
                          // The path has to be stored before the resume below, which runs the rest
                          // of the job at once and reads it.
                          wait->path = std::move(path);
                          // Takes the handle out before using it; it is null when the answer came
                          // before the co_await.
                          if (auto h = std::exchange(wait->waiting, {}))
                              h.resume();
                      });
    co_await CreateDepsPickAwaiter{wait};
    if (!wait->path)
        co_return std::nullopt;
    // QFileInfo gives size 0 for a missing file, so the size is left empty then instead of looking
    // like an empty file.
    const QFileInfo info(*wait->path);
    co_return PickedFile{*wait->path, info.fileName(), info.exists() ? std::optional<qint64>(info.size()) : std::nullopt};
}

// Returns a copy, so the caller's user does not change with the session. None without a session or
// without a user in it.
std::optional<User> createDepsUser()
{
    const auto &session = AuthService::shared()->authResponse();
    if (!session || !session->user)
        return std::nullopt;
    return *session->user;
}

} // namespace

ProductCreatePageDeps productCreatePageDeps(Navigator *navigator)
{
    ProductCreatePageDeps deps;
    deps.repository = sl().get<ProductRepository>();
    // One picker instance serves both the photo services and the video callback below.
    auto picker = std::make_shared<FileDialogImagePicker>();
    deps.services.picker = picker;
    const std::optional<User> user = createDepsUser();
    const QString boxName = QString::fromLatin1(BoxProductCreateDrafts::boxName);
    // Typed work is kept only for a user with a non-empty store id and a registered box; otherwise
    // both draft fields keep their defaults.
    if (user && user->storeId && !user->storeId->isEmpty() && sl().isRegistered<StringBox>(boxName)) {
        deps.services.drafts = std::make_shared<BoxProductCreateDrafts>(sl().get<StringBox>(boxName));
        deps.services.draftsKey = ProductCreateDrafts::keyFor(user->id, *user->storeId);
    }
    deps.storeId = []() -> std::optional<QString> {
        const std::optional<User> current = createDepsUser();
        return current ? current->storeId : std::nullopt;
    };
    deps.chooseImageSource = [](QWidget *context) -> QCoro::Task<std::optional<MediaSource>> {
        // Shared with the modal's callback so the choice is still there once the modal has closed;
        // it stays empty when nothing was chosen.
        auto chosen = std::make_shared<std::optional<MediaSource>>();
        co_await showImageSourceModal(context, [chosen](MediaSource source) -> QCoro::Task<> {
            *chosen = source;
            co_return;
        });
        co_return *chosen;
    };
    // Becomes null if the navigator is destroyed first, and a scan then yields no barcode.
    QPointer<Navigator> nav(navigator);
    deps.basic.scanBarcode = [nav](QWidget *) -> QCoro::Task<std::optional<QString>> {
        if (!nav)
            co_return std::nullopt;
        const QVariant result =
            co_await nav->pushPage(new BarcodeScannerPage(), RouteSettings{QStringLiteral("/barcode-scanner"), {}});
        // Leaving the scanner without a string result counts as no scan; toString() alone would
        // turn it into an empty or converted code.
        if (result.metaType().id() != QMetaType::QString)
            co_return std::nullopt;
        co_return result.toString();
    };
    deps.basic.pickBrand = [](QWidget *context, std::optional<Brand> current) -> QCoro::Task<std::optional<Brand>> {
        co_return co_await BrandSelectionSheet::show(context, std::move(current));
    };
    // Without a registered unit repository loadUnits stays unset.
    if (sl().isRegistered<UomRepository>()) {
        std::shared_ptr<UomRepository> units = sl().get<UomRepository>();
        deps.basic.loadUnits = [units]() -> QCoro::Task<QList<std::pair<QString, QString>>> {
            QList<std::pair<QString, QString>> out;
            // Inactive units are left out. Each pair is the id and its label: name "Kilogram" with
            // symbol "kg" reads "Kilogram (kg)", and without a symbol just "Kilogram".
            for (const Unit &unit : co_await units->getUnits())
                if (unit.isActive)
                    out.append({unit.id, unit.symbol.isEmpty() ? unit.name : unit.name + QStringLiteral(" (") + unit.symbol + u')'});
            co_return out;
        };
    }
    // Read at each call, so a token renewed while the page is open is used.
    const auto token = []() -> std::optional<QString> {
        const auto &session = AuthService::shared()->authResponse();
        return session ? session->accessToken : std::nullopt;
    };
    deps.basic.video.chooseSource = [](QWidget *context) { return showVideoSourceSheet(context, 100); };
    deps.basic.video.pickVideo = [picker](QWidget *parent, MediaSource source) {
        return createDepsPickVideo(picker, QPointer<QWidget>(parent), source);
    };
    deps.basic.video.playback = [] { return makeMediaPlayback(); };
    deps.basic.video.accessToken = token;
    if (sl().isRegistered<CurrencyRepository>())
        deps.basic.pricing.currency = sl().get<CurrencyRepository>();
    if (sl().isRegistered<ProductRepository>())
        deps.basic.pricing.variants.repository = sl().get<ProductRepository>();
    // Has to follow the currency assignment above, so that prices and variants work with the same
    // repository.
    deps.basic.pricing.variants.currency = deps.basic.pricing.currency;
    return deps;
}

} // namespace zv

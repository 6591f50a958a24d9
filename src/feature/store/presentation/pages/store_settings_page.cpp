/*
 * Loads, shows and saves the store's profile. The constructor connects the store cubit's state
 * changes to render and starts the load; render then switches the stack between the loading, error
 * and form pages. submit collects the form into a payload, writes the terminal settings first and
 * calls updateStore, whose outcome comes back through render. Work that waits checks afterwards
 * whether the form is still there, since render may have dropped it, and other pages are opened
 * through the navigator.
 */
#include "feature/store/presentation/pages/store_settings_page.h"
#include "feature/store/presentation/pages/store_settings_form.h"

#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/auth/domain/repositories/auth_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/permission_guard.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/printer_settings_page.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/pages/label/product_label_page.h"
#include "core/storage/preferences.h"
#include "feature/product/presentation/widgets/label/product_label_widget.h"
#include "feature/store/domain/repositories/store_bakong_repository.h"
#include "feature/store/domain/repositories/store_repository.h"
#include "feature/store/data/services/pos_terminal_settings.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/cubit/store_cubit.h"
#include "feature/store/presentation/pages/telegram_store_page.h"
#include "feature/store/presentation/widgets/bakong_accounts_card.h"
#include "feature/store/presentation/widgets/store_settings_sections.h"
#include "feature/store/presentation/widgets/telegram_nav_tile.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"

#include <QCheckBox>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace zv {

namespace {

const QString kStoreSettingsTag = QStringLiteral("StoreSettings");

// The widest limit is tested first, as a width of 950 would also pass the second test. So 599
// gives 16, 600 and 949 give 48, and 950 gives 80.
int storeSettingsMargin(int width)
{
    if (width >= 950)
        return 80;
    if (width >= 600)
        return 48;
    return 16;
}

// A subscription page stands in until one is registered for "/subscription".
QWidget *storeSubscriptionStandIn()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("sellerRoutePlaceholder"));
    page->setProperty("route", QStringLiteral("/subscription"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new CustomAppBar(t("subscription.title"), page));
    auto *label = plainLabel(QStringLiteral("ZV Inventory"), page);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 1);
    return page;
}

// Has three outcomes: typed text comes back trimmed, an emptied field gives an empty string, and a
// field that was blank before and still is gives none. For example, " 012 " gives "012", and ""
// gives an empty string if the store had "012" but none if it had nothing.
std::optional<QString> storeClearedOrNone(const QString &typed, const std::optional<QString> &had)
{
    const QString trimmed = typed.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // A value the store had and the user emptied is cleared, not left as it was.
    if (had && !had->trimmed().isEmpty())
        return QString();
    return std::nullopt;
}

} // namespace

// Both the preview on the card and the designer opened from it get this data, so they show the
// same content; just the store name is real.
ProductLabelData storeSettingsSampleLabel(const QString &storeName)
{
    ProductLabelData data;
    data.name = QStringLiteral("Sample Product");
    data.price = 12.5;
    data.currencySymbol = QStringLiteral("$");
    data.barcode = QStringLiteral("123456789012");
    data.sku = QStringLiteral("SKU-001");
    data.storeName = storeName;
    return data;
}

// The design used when no readable one is saved: a QR code with name, store name and dollar price,
// and without the riel price, SKU, weight, expiry or origin.
ProductLabelConfig storeSettingsPreviewConfig()
{
    ProductLabelConfig config;
    config.size = LabelSize::size50x80;
    config.barcodeType = BarcodeLabelType::qrCode;
    config.layout = LabelLayout::standard;
    config.showBarcode = true;
    config.showBarcodeText = false;
    config.showPrice = true;
    config.showUsdPrice = true;
    config.showKhrPrice = false;
    config.usdToKhrRate = 4100.0;
    config.showSku = false;
    config.showWeight = false;
    config.showStoreName = true;
    config.showExpiry = false;
    config.showOrigin = false;
    config.showAlignmentGuides = false;
    config.marginMm = 2.0;
    config.barcodeHeightDots = 80;
    config.showProductName = true;
    config.priceFontWeight = LabelFontWeight::bold;
    config.priceTextAlign = LabelTextAlign::right;
    config.nameFontWeight = LabelFontWeight::normal;
    config.nameTextAlign = LabelTextAlign::left;
    config.nameMaxLines = 2;
    config.globalHorizontalAlign = LabelTextAlign::center;
    config.globalVerticalAlign = LabelVerticalAlign::center;
    // With manual alignment off, the two global alignments above are the ones meant to place the
    // content, and the offsets below stay at zero.
    config.useManualAlignment = false;
    config.manualHorizontalOffsetMm = 0.0;
    config.manualVerticalOffsetMm = 0.0;
    return config;
}

// Gives the saved design when the stored text parses to a JSON object. A missing key, broken JSON
// or a JSON array gives the built-in sample.
ProductLabelConfig storeSettingsPreviewConfig(const Preferences &saved)
{
    if (!saved.contains(ProductLabelCubit::configKey))
        return storeSettingsPreviewConfig();
    const QJsonDocument document = QJsonDocument::fromJson(saved.string(ProductLabelCubit::configKey).toUtf8());
    // An unreadable saved design is the designer's to mend; the sample stands in for it.
    if (!document.isObject())
        return storeSettingsPreviewConfig();
    return ProductLabelConfig::fromJson(document.object());
}

// A service passed in wins, and the locator is asked only for those left empty, so a caller can
// replace single services. The navigator and the permission cubit are not owned and are held as
// guarded pointers.
StoreSettingsPage::StoreSettingsPage(Navigator *navigator, PermissionCubit *permissions, StoreSettingsServices services,
                                     QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("storeSettingsPage"));
    // Set before anything can call render, because Parts uses page as the parent of messages, the
    // context of connections and the source of the width.
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    ServiceLocator &locator = sl();
    auto stores = services.stores ? services.stores : locator.get<StoreRepository>();
    auto bakong = services.bakong ? services.bakong : locator.get<StoreBakongRepository>();
    auto auth = services.auth ? services.auth : locator.get<AuthRepository>();
    m_d->session = services.session ? services.session : locator.get<AuthService>();
    m_d->picker = services.picker ? services.picker : std::make_shared<FileDialogImagePicker>();
    m_d->subscriptionPage = std::move(services.subscriptionPage);
    m_d->telegram = std::move(services.telegram);
    m_d->store = std::make_unique<StoreCubit>(stores);
    m_d->bakong = std::make_unique<BakongAccountsCubit>(bakong, auth, services.clock);

    m_d->stack = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_d->stack);

    // Connected before loadStore is called, so that a state set during that call already reaches
    // render.
    connect(m_d->store.get(), &StateHolder::stateChanged, this, [this] { m_d->render(); });
    const std::optional<QString> storeId = m_d->storeId();
    if (storeId) {
        // Shown directly, so the stack has a page before the cubit reports its first state.
        m_d->showLoading();
        (void)m_d->store->loadStore(*storeId);
    } else {
        // No retry is offered, as a retry needs a store id too. The Bakong accounts are loaded in
        // either case.
        m_d->showError(t("store.no_store"), false);
    }
    (void)m_d->bakong->load();
}

// The cubits are closed here while m_d is still whole. The members go after this body, and the
// child widgets last, in the base class.
StoreSettingsPage::~StoreSettingsPage()
{
    m_d->store->close();
    m_d->bakong->close();
}

StoreCubit *StoreSettingsPage::storeCubit() const
{
    return m_d->store.get();
}

BakongAccountsCubit *StoreSettingsPage::bakongCubit() const
{
    return m_d->bakong.get();
}

// The side margins depend on the page's width and the banner chip is placed by hand, so both are
// redone on each resize. Before a form exists, placeMargins returns at once.
void StoreSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->placeMargins();
}

void StoreSettingsPage::Parts::showLoading()
{
    // Built on first use and kept for later loads, since nothing on it changes.
    if (!loadingPage) {
        loadingPage = new QWidget(stack);
        loadingPage->setObjectName(QStringLiteral("storeSettingsLoading"));
        auto *column = new QVBoxLayout(loadingPage);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new CustomAppBar(t("store.settings_title"), loadingPage));
        column->addWidget(new LoadingWidget(std::nullopt, loadingPage), 1);
        stack->addWidget(loadingPage);
    }
    stack->setCurrentWidget(loadingPage);
}

void StoreSettingsPage::Parts::showError(const QString &message, bool retry)
{
    // Rebuilt for each failure, because the message and the retry action are fixed when the view
    // is created.
    if (errorPage) {
        stack->removeWidget(errorPage);
        // Deleted later rather than at once: this may run from a click on the old view's own retry
        // button.
        errorPage->deleteLater();
    }
    errorPage = new QWidget(stack);
    errorPage->setObjectName(QStringLiteral("storeSettingsError"));
    auto *column = new QVBoxLayout(errorPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new CustomAppBar(t("store.settings_title"), errorPage));
    // Stays empty when there is no retry, and the view receives it that way.
    std::function<void()> onRetry;
    if (retry) {
        onRetry = [this] {
            // The id is read again at the time of the click, so a session that has ended since
            // makes the retry do nothing.
            if (const std::optional<QString> id = storeId())
                (void)store->loadStore(*id);
        };
    }
    auto *view = new ErrorView(message, onRetry, errorPage);
    view->setObjectName(QStringLiteral("storeSettingsErrorView"));
    view->setProperty("message", message);
    column->addWidget(view, 1);
    stack->addWidget(errorPage);
    stack->setCurrentWidget(errorPage);
}

// Maps the cubit's state to the page. saveRunning separates the two meanings of loading and error:
// during a save the form and what was typed in it stay, otherwise the form is dropped.
void StoreSettingsPage::Parts::render()
{
    const StoreState &state = store->state();
    if (std::holds_alternative<StoreInitial>(state) || std::holds_alternative<StoreLoading>(state)) {
        if (saveRunning && form) {
            // A save after a failed one starts from the error state, so it passes through loading.
            setFormStore(form->store, true);
            return;
        }
        // An ordinary load discards the form with its typed text and chosen pictures. The old form
        // page stays hidden in the stack until buildForm replaces it.
        form.reset();
        showLoading();
        return;
    }
    if (const auto *loaded = std::get_if<StoreLoaded>(&state)) {
        // A form already shown is updated in place, so its text fields keep what was typed.
        if (!form)
            buildForm(loaded->store);
        else
            setFormStore(loaded->store, false);
        return;
    }
    if (const auto *updating = std::get_if<StoreUpdating>(&state)) {
        if (!form)
            buildForm(updating->store);
        // Runs for a form just built as well, because buildForm does not mark it as saving.
        setFormStore(updating->store, true);
        return;
    }
    if (const auto *updated = std::get_if<StoreUpdated>(&state)) {
        // Cleared before anything below can bring on another state change, which would otherwise
        // be taken for part of this save.
        saveRunning = false;
        if (!form)
            buildForm(updated->store);
        else
            setFormStore(updated->store, false);
        // Tells the guard against unsaved edits that the typed values are now the saved ones, so
        // leaving does not ask.
        markInputSaved(page);
        AppMessage::success(page, t("store.update_success"));
        // Comes last, because the call may change the state and `updated` points into it.
        store->acknowledgeUpdate();
        return;
    }
    // StoreError is the one alternative left here. A new state needs its own branch above, or
    // std::get throws std::bad_variant_access. The message is copied, as the state may change
    // while it is still in use.
    const QString message = std::get<StoreError>(state).message;
    AppMessage::error(page, message);
    // Both conditions are needed: an error outside a save, or with no form to keep, goes to the
    // error page with a retry.
    if (saveRunning && form) {
        // The form keeps what was typed and chosen, for another try.
        saveRunning = false;
        setFormStore(form->store, false);
        return;
    }
    saveRunning = false;
    form.reset();
    showError(message, true);
}

// Replaces any earlier form page with a new one for this profile. The form is created first, since
// the builders write into it, and the sizes, images and subtitle are refreshed last, when all the
// widgets exist.
void StoreSettingsPage::Parts::buildForm(const StoreModel &storeModel)
{
    if (formPage) {
        stack->removeWidget(formPage);
        formPage->deleteLater();
    }
    // This also clears the earlier form's chosen pictures, its saving flag and the terminal
    // settings it had read.
    form.emplace();
    Form &f = *form;
    f.store = storeModel;
    // Set here, as the switch is checked before its handler is connected and so does not record
    // the first status.
    f.chosenStatus = storeModel.status;
    const AppTheme &theme = AppTheme::current();

    formPage = new QWidget(stack);
    formPage->setObjectName(QStringLiteral("storeSettingsForm"));
    f.header = new CollapsingHeader(headerExpanded, headerToolbar, formPage);
    f.header->setBackground(theme.scheme().primary);
    f.header->setTitle(t("store.settings_title"));
    // Asked once while building; a page that is the first on its navigator gets no back arrow.
    f.header->setBackVisible(navigator && navigator->canPop());
    // Keeps the back arrow at the start while the title waits for the header to collapse.
    auto *barSpacer = new QWidget;
    barSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    f.header->setActions({barSpacer});
    f.header->expandedLayout()->setContentsMargins(0, 0, 0, 0);
    f.header->expandedLayout()->addWidget(buildHeaderContent(), 1);

    f.scroll = new QScrollArea(formPage);
    f.scroll->setObjectName(QStringLiteral("storeSettingsScroll"));
    f.scroll->setWidgetResizable(true);
    f.scroll->setFrameShape(QFrame::NoFrame);
    f.content = new QWidget;
    f.content->setObjectName(QStringLiteral("storeSettingsContent"));
    auto *column = new QVBoxLayout(f.content);
    column->setSpacing(16);
    column->addWidget(storeSettingsGroup(QStringLiteral("photo_library"), t("store.banner_label"), buildBannerCard(), f.content));
    column->addWidget(storeSettingsGroup(QStringLiteral("home_store"), t("store.info_section"), buildInfoFields(), f.content));
    column->addWidget(storeSettingsGroup(QStringLiteral("home_point_of_sale"), t("store.pos_section"), buildPosCard(), f.content));
    column->addWidget(storeSettingsGroup(QStringLiteral("account_balance"), t("store.bakong_section"),
                                         new BakongAccountsCard(bakong.get()), f.content));
    auto *telegramSlot = new QWidget(f.content);
    telegramSlot->setObjectName(QStringLiteral("storeTelegramSlot"));
    auto *telegramLayout = new QVBoxLayout(telegramSlot);
    telegramLayout->setContentsMargins(0, 0, 0, 0);
    telegramLayout->addWidget(new TelegramNavTile(telegram, [this] { return openTelegram(); }, telegramSlot));
    column->addWidget(telegramSlot);
    // Amber, darkened as far as it needs to read on the row, also under the pointer; thin strokes
    // paint lighter than their colour, so the icon keeps a margin over the text minimum.
    const QColor premium = readableOn(QColor(0xFF, 0xB3, 0x00), theme.scheme().surfaceContainerLow, 6.0);
    column->addWidget(storeNavRow("storeSubscriptionTile", QStringLiteral("home_premium"), premium,
                                  t("subscription.title"), t("subscription.choose_plan"), [this] { openSubscription(); },
                                  f.content));
    // The button is kept in the form for its loading state, while the guard wrapped around it
    // decides by the "store" and "update" permission whether it is shown.
    f.save = CustomButtons::primaryElevatedButton(theme, t("store.save_button"), [this] { submit(); }, false,
                                                  PrimaryElevatedButton::fullWidth);
    f.save->setObjectName(QStringLiteral("storeSaveButton"));
    auto *guard = new PermissionGuard(f.save, PermissionGuardMode::hide, QStringLiteral("store"), QStringLiteral("update"),
                                      permissions, f.content);
    guard->setObjectName(QStringLiteral("storeSaveGuard"));
    column->addWidget(guard);
    column->addStretch();
    // The content gets its layout and sections before it is handed over; the scroll area owns it
    // from here on.
    f.scroll->setWidget(f.content);
    f.header->follow(f.scroll);

    auto *pageColumn = new QVBoxLayout(formPage);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(f.header);
    pageColumn->addWidget(f.scroll, 1);
    stack->addWidget(formPage);
    stack->setCurrentWidget(formPage);
    // This call and the two after it use pointers set by several builders, so they cannot move
    // above the sections.
    placeMargins();
    refreshImages();
    updateStatusSubtitle();

    // The point-of-sale preferences are read once per form.
    auto read = [](QPointer<StoreSettingsPage> owner) -> Job<> {
        const PosTerminalSettings settings = co_await loadPosTerminalSettings();
        // render may have dropped the form during the read. If a newer form has taken its place,
        // that one is filled, which is right because the settings do not depend on the form.
        if (!owner->m_d->form)
            co_return;
        Form &shown = *owner->m_d->form;
        shown.terminalId = settings.terminalId;
        shown.idleTimeoutMinutes = settings.idleTimeoutMinutes;
        // From now on submit may write the terminal settings, as the form holds the saved values
        // instead of defaults.
        shown.posRead = true;
        shown.posBusy->hide();
    };
    (void)read(QPointer<StoreSettingsPage>(page));
}

// Brings the form in line with the cubit without touching the text fields, so typing survives. The
// name and the status chip change only with a different profile, but the button and the images are
// refreshed on each call.
void StoreSettingsPage::Parts::setFormStore(const StoreModel &storeModel, bool saving)
{
    Form &f = *form;
    // Worked out before f.saving is overwritten: it is true when a save ends with a profile that
    // differs from the one shown. A failed save passes the form's own store, so it is false and
    // the chosen pictures stay for another try.
    const bool saved = f.saving && !saving && storeModel != f.store;
    f.saving = saving;
    if (saved || storeModel != f.store) {
        // The new profile now supplies the pictures. Kept local ones would go on covering them and
        // be sent again with the next save.
        if (saved) {
            f.logoFile.reset();
            f.bannerFile.reset();
        }
        f.store = storeModel;
        f.nameLabel->setText(storeModel.name);
        // The parent is taken from the old chip, which must still exist at this point.
        QLabel *chip = storeStatusChip(storeModel.status, f.statusChip->parentWidget());
        // replaceWidget hands back the old layout item, which the caller has to delete. The item
        // does not own the old chip, so that is removed separately below.
        delete f.chipRow->replaceWidget(f.statusChip, chip);
        f.statusChip->deleteLater();
        f.statusChip = chip;
    }
    f.save->setLoading(saving);
    refreshImages();
}

// Passes each image area the chosen picture, null if there is none, along with the saved address.
// The banner appears twice, in the header and on its card, so both are updated together.
void StoreSettingsPage::Parts::refreshImages()
{
    Form &f = *form;
    const QImage logo = f.logoFile ? f.logoFile->image : QImage();
    const QImage banner = f.bannerFile ? f.bannerFile->image : QImage();
    f.logo->display(logo, f.store.logo.value_or(QString()));
    const QString bannerUrl = f.store.bannerUrl.value_or(QString());
    f.headerBanner->display(banner, bannerUrl);
    f.bannerFrame->display(banner, bannerUrl);
    // A banner that is chosen but not yet saved counts as one, so the header chip offers to change
    // it rather than add it.
    const bool hasBanner = !banner.isNull() || !bannerUrl.isEmpty();
    f.headerChip->setText(hasBanner ? t("store.banner_change") : t("store.banner_add"));
    f.bannerChip->setVisible(hasBanner);
    // The chip has no layout, so its size must be settled before the position is computed from it.
    f.bannerChip->adjustSize();
    // Leaves 10 pixels to the right and below. In a frame of 520 by 292, a chip of 100 by 30 lands
    // at 410, 252.
    f.bannerChip->move(f.bannerFrame->width() - f.bannerChip->width() - 10, f.bannerFrame->height() - f.bannerChip->height() - 10);
    f.bannerChip->raise();
}

// Reads the switch and not the saved status, so the text follows a choice that has not been saved
// yet.
void StoreSettingsPage::Parts::updateStatusSubtitle()
{
    Form &f = *form;
    const bool on = f.statusSwitch->isChecked();
    f.statusSubtitle->setText(on ? t("common.status.active") : t("common.status.inactive"));
    f.statusSubtitle->setStyleSheet(on ? QStringLiteral("color: #2E7D32;") : QStringLiteral("color: #757575;"));
}

void StoreSettingsPage::Parts::placeMargins()
{
    if (!form)
        return;
    const int side = storeSettingsMargin(page->width());
    form->content->layout()->setContentsMargins(side, 20, side, 32);
    // The chip's position depends on the size of the frame, so it is computed again along with the
    // margins.
    refreshImages();
}

// Lets the user choose a picture, prepares it in the page's temporary directory and keeps it in
// the form. It is shown right away but uploaded only by submit.
void StoreSettingsPage::Parts::pick(bool logo)
{
    // Ignored during a save, whose payload has already been put together.
    if (!form || form->saving)
        return;
    QPointer<StoreSettingsPage> self(page);
    // Copied now, so the callback can pass it on without reaching into the page's parts.
    const QString directory = images.path();
    // The widest a chosen logo and banner are kept before upload.
    const PictureRules rules{logo ? 1024 : 1920, 85};
    picker->pickImage(page, PickSource::gallery, rules.quality, [self, logo, rules, directory](std::optional<QString> path) {
        // The page may have been closed while the picker was open, and an empty path means that
        // nothing was chosen.
        if (!self || !path)
            return;
        // The coroutine takes everything as parameters and captures nothing: parameters are copied
        // into its frame, while captures would live in this local lambda, which is gone once the
        // callback returns. The other local coroutines here follow the same pattern.
        auto prepare = [](QPointer<StoreSettingsPage> owner, bool forLogo, QString source, PictureRules wanted,
                          QString into) -> Job<> {
            try {
                PreparedPicture prepared = co_await preparePictureOffThread(source, wanted, into);
                // The preparation takes time, and a reload or a failed load may have dropped the
                // form meanwhile; the picture is then discarded.
                if (!owner->m_d->form)
                    co_return;
                if (forLogo)
                    owner->m_d->form->logoFile = std::move(prepared);
                else
                    owner->m_d->form->bannerFile = std::move(prepared);
                owner->m_d->refreshImages();
            } catch (const std::exception &error) {
                // The form is not touched on failure, so a picture chosen earlier stays in place.
                AppMessage::error(owner, errorMessage(error));
            }
        };
        (void)prepare(self, logo, *path, rules, directory);
    });
}

// Checks the name, gathers the payload and starts the save. Nothing is reported from here on
// success: the cubit's states reach render, which shows the progress and the result.
void StoreSettingsPage::Parts::submit()
{
    // Two flags, because form->saving is set only once the cubit reports that it is updating.
    // saveRunning already covers the time before that, while the terminal settings are written,
    // and stops a second submit.
    if (!form || form->saving || saveRunning)
        return;
    // The refused name is brought to the user, wherever the page was scrolled to.
    if (!form->name->validate()) {
        focusFormProblem(form->name->editor());
        return;
    }
    const std::optional<QString> id = storeId();
    // Without a store id there is nothing to update, so the request ends before any flag is set.
    if (!id)
        return;
    Form &f = *form;
    UpdateStorePayload payload;
    payload.name = f.name->text().trimmed();
    // Compared with the last received profile: a description that was there and has been emptied
    // is sent as an empty string, and one that never existed is left out.
    payload.description = storeClearedOrNone(f.description->text(), f.store.description);
    payload.address = storeClearedOrNone(f.address->text(), f.store.address);
    payload.phone = storeClearedOrNone(f.phone->text(), f.store.phone);
    payload.contactEmail = storeClearedOrNone(f.email->text(), f.store.contactEmail);
    payload.status = f.chosenStatus;
    // The path is set just for a newly chosen picture; otherwise the payload carries none for it.
    // The banner below works the same way.
    if (f.logoFile)
        payload.logoPath = f.logoFile->path;
    if (f.bannerFile)
        payload.bannerPath = f.bannerFile->path;
    // Set before the coroutine starts, as render needs it from the first state change. render
    // clears it when the save succeeds or fails.
    saveRunning = true;
    auto run = [](QPointer<StoreSettingsPage> owner, QString storeId, UpdateStorePayload body, bool writePos, int idle,
                  QString terminalId) -> Job<> {
        // False until the settings have been read, so saving early does not replace them with the
        // form's defaults.
        if (writePos) {
            try {
                // Written before the store is updated, so a failure here leaves the store's
                // profile as it was.
                co_await savePosTerminalSettings(idle, terminalId.trimmed());
            } catch (const std::exception &error) {
                // The cubit was never called, so no state change will clear the flag; left set, it
                // would block each later save.
                owner->m_d->saveRunning = false;
                AppMessage::error(owner, QString::fromUtf8(error.what()));
                co_return;
            }
        }
        co_await owner->m_d->store->updateStore(storeId, std::move(body));
    };
    (void)run(QPointer<StoreSettingsPage>(page), *id, payload, f.posRead, f.idleTimeoutMinutes, f.terminalId);
}

// Takes over the widget: it goes to the navigator, or is deleted here when the navigator has gone,
// so callers must not use it after a refusal.
void StoreSettingsPage::Parts::pushPage(QWidget *widget, const QString &route)
{
    Navigator *nav = navigator;
    if (!nav) {
        delete widget;
        return;
    }
    // Waits on its own, so the caller goes on at once. The route name is passed by value and
    // outlives the call.
    auto push = [](QPointer<Navigator> on, QWidget *shown, QString name) -> Job<> {
        co_await on->pushPage(shown, RouteSettings{name, {}});
    };
    (void)push(QPointer<Navigator>(nav), widget, route);
}

void StoreSettingsPage::Parts::openPrinterSettings()
{
    // Checked before anything is created, so no printer holder is set up for a page that cannot be
    // shown.
    if (!navigator)
        return;
    // The receipt printer's holder, new for this visit; its configuration loads as the page opens.
    std::shared_ptr<PrinterCubit> printer = sl().get<PrinterCubit>();
    (void)printer->initialize();
    // The page shares ownership of the printer holder, which therefore lasts beyond this method.
    auto *settingsPage = new PrinterSettingsPage(sl().get<PrinterProfileCubit>(), printer, navigator);
    // The receipt designer's riel sample at the store's own rate and step, once they are read.
    if (sl().isRegistered<CurrencyRepository>()) {
        // The repository comes as a shared pointer by value, which keeps it alive until the answer
        // arrives.
        auto read = [](std::shared_ptr<CurrencyRepository> currency, QPointer<PrinterSettingsPage> shown) -> Job<> {
            const CurrencySettingsEntity settings = co_await currency->getSettings();
            // The user may have left the printer page before the rate was read.
            if (shown)
                shown->setRielRate(settings.usdToKhrRate, settings.khrRoundingStep);
        };
        (void)read(sl().get<CurrencyRepository>(), QPointer<PrinterSettingsPage>(settingsPage));
    }
    // Pushed without waiting for the currency settings; the rate is set on the open page when it
    // comes.
    pushPage(settingsPage, QStringLiteral("/settings/printer"));
}

void StoreSettingsPage::Parts::openCurrencySettings()
{
    if (!navigator)
        return;
    pushPage(new CurrencySettingsPage(navigator), QStringLiteral("/settings/currency"));
}

// Opens the designer with the sample label, waits for it and then redraws the preview, which reads
// the saved design again.
Job<> StoreSettingsPage::Parts::openLabelSettings()
{
    // The name is copied before the wait, and without a form the sample simply has an empty store
    // name.
    const QString name = form ? form->store.name : QString();
    // Guards the step after the wait: if the page was closed under the designer, these parts are
    // gone with it.
    QPointer<QWidget> alive = page;
    co_await ProductLabelPage::showData(page, storeSettingsSampleLabel(name));
    // The preview shows the design as the designer left it.
    if (alive)
        drawLabelPreview();
}

// Hands its job back to the Telegram tile, which can so await the visit. It touches no member
// after the wait, since the page may have gone by then.
Job<> StoreSettingsPage::Parts::openTelegram()
{
    QPointer<Navigator> nav = navigator;
    // The Telegram page is built from the form's store, so there is nothing to open while no
    // profile is shown.
    if (!nav || !form)
        co_return;
    auto *telegramPage = new TelegramStorePage(form->store, telegram);
    co_await nav->pushPage(telegramPage, RouteSettings{QStringLiteral("/settings/telegram"), {}});
}

void StoreSettingsPage::Parts::openSubscription()
{
    if (!navigator)
        return;
    QWidget *subscription = subscriptionPage ? subscriptionPage(navigator) : nullptr;
    pushPage(subscription ? subscription : storeSubscriptionStandIn(), QStringLiteral("/subscription"));
}

} // namespace zv

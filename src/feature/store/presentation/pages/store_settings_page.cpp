#include "feature/store/presentation/pages/store_settings_page.h"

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
#include "shared/widgets/permission_guard.h"
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/printer_settings_page.h"
#include "feature/product/presentation/pages/label/product_label_page.h"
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

#include <QCheckBox>
#include <QEvent>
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

// Runs `tap` for a left click on the watched widget itself or on a child that leaves it to
// the widget; the press is kept, so that the release comes back here.
class StoreTapFilter final : public QObject {
public:
    StoreTapFilter(QWidget *watched, std::function<void()> tap) : QObject(watched), m_tap(std::move(tap))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint()) && m_tap)
            m_tap();
        return true;
    }

private:
    std::function<void()> m_tap;
};

const QString kStoreSettingsTag = QStringLiteral("StoreSettings");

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

// The form's widgets and values, while a profile is shown.
struct StoreSettingsForm {
    StoreModel store;
    bool saving = false;
    CollapsingHeader *header = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    StoreImageArea *headerBanner = nullptr;
    QLabel *headerChip = nullptr;
    StoreImageArea *logo = nullptr;
    QLabel *nameLabel = nullptr;
    QHBoxLayout *chipRow = nullptr;
    QLabel *statusChip = nullptr;
    StoreImageArea *bannerFrame = nullptr;
    QLabel *bannerChip = nullptr;
    CustomTextField *name = nullptr;
    CustomTextField *description = nullptr;
    CustomTextField *address = nullptr;
    CustomTextField *phone = nullptr;
    CustomTextField *email = nullptr;
    QCheckBox *statusSwitch = nullptr;
    QLabel *statusSubtitle = nullptr;
    QProgressBar *posBusy = nullptr;
    PrimaryElevatedButton *save = nullptr;
    Status chosenStatus = Status::active;
    QString terminalId;
    int idleTimeoutMinutes = 10;
    bool posRead = false;
    std::optional<PreparedPicture> logoFile;
    std::optional<PreparedPicture> bannerFile;
};

} // namespace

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
    config.useManualAlignment = false;
    config.manualHorizontalOffsetMm = 0.0;
    config.manualVerticalOffsetMm = 0.0;
    return config;
}

struct StoreSettingsPage::Parts {
    StoreSettingsPage *page = nullptr;
    QObject *lifetimeOwner() const { return page; }
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<AuthService> session;
    std::shared_ptr<ImagePicker> picker;
    std::function<QWidget *(Navigator *)> subscriptionPage;
    TelegramServices telegram;
    std::unique_ptr<StoreCubit> store;
    std::unique_ptr<BakongAccountsCubit> bakong;
    QTemporaryDir images;

    QStackedWidget *stack = nullptr;
    QWidget *loadingPage = nullptr;
    QWidget *errorPage = nullptr;
    QWidget *formPage = nullptr;

    using Form = StoreSettingsForm;
    std::optional<Form> form;
    // A save started from the form: its failure keeps the form.
    bool saveRunning = false;

    std::optional<QString> storeId() const
    {
        if (!session || !session->authResponse() || !session->authResponse()->user)
            return std::nullopt;
        const std::optional<QString> id = session->authResponse()->user->storeId;
        if (!id || id->trimmed().isEmpty())
            return std::nullopt;
        return id;
    }

    void render();
    void showLoading();
    void showError(const QString &message, bool retry);
    void buildForm(const StoreModel &store);
    void setFormStore(const StoreModel &store, bool saving);
    void refreshImages();
    void updateStatusSubtitle();
    void placeMargins();
    void submit();
    void pick(bool logo);
    QWidget *buildHeaderContent();
    QWidget *buildBannerCard();
    QWidget *buildInfoFields();
    QWidget *buildPosCard();
    void openPrinterSettings();
    void openCurrencySettings();
    void openLabelSettings();
    void openSubscription();
    Job<> openTelegram();
    void pushPage(QWidget *widget, const QString &route);
};

StoreSettingsPage::StoreSettingsPage(Navigator *navigator, PermissionCubit *permissions, StoreSettingsServices services,
                                     QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeSettingsPage"));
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

    connect(m_d->store.get(), &StateHolder::stateChanged, this, [this] { m_d->render(); });
    const std::optional<QString> storeId = m_d->storeId();
    if (storeId) {
        m_d->showLoading();
        (void)m_d->store->loadStore(*storeId);
    } else {
        m_d->showError(t("store.no_store"), false);
    }
    (void)m_d->bakong->load();
}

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

void StoreSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->placeMargins();
}

void StoreSettingsPage::Parts::showLoading()
{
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
    if (errorPage) {
        stack->removeWidget(errorPage);
        errorPage->deleteLater();
    }
    errorPage = new QWidget(stack);
    errorPage->setObjectName(QStringLiteral("storeSettingsError"));
    auto *column = new QVBoxLayout(errorPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new CustomAppBar(t("store.settings_title"), errorPage));
    std::function<void()> onRetry;
    if (retry) {
        onRetry = [this] {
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

void StoreSettingsPage::Parts::render()
{
    const StoreState &state = store->state();
    if (std::holds_alternative<StoreInitial>(state) || std::holds_alternative<StoreLoading>(state)) {
        if (saveRunning && form) {
            // A save after a failed one starts from the error state, so it passes through loading.
            setFormStore(form->store, true);
            return;
        }
        form.reset();
        showLoading();
        return;
    }
    if (const auto *loaded = std::get_if<StoreLoaded>(&state)) {
        if (!form)
            buildForm(loaded->store);
        else
            setFormStore(loaded->store, false);
        return;
    }
    if (const auto *updating = std::get_if<StoreUpdating>(&state)) {
        if (!form)
            buildForm(updating->store);
        setFormStore(updating->store, true);
        return;
    }
    if (const auto *updated = std::get_if<StoreUpdated>(&state)) {
        saveRunning = false;
        if (!form)
            buildForm(updated->store);
        else
            setFormStore(updated->store, false);
        AppMessage::success(page, t("store.update_success"));
        store->acknowledgeUpdate();
        return;
    }
    const QString message = std::get<StoreError>(state).message;
    AppMessage::error(page, message);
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

void StoreSettingsPage::Parts::buildForm(const StoreModel &storeModel)
{
    if (formPage) {
        stack->removeWidget(formPage);
        formPage->deleteLater();
    }
    form.emplace();
    Form &f = *form;
    f.store = storeModel;
    f.chosenStatus = storeModel.status;
    const AppTheme &theme = AppTheme::current();

    formPage = new QWidget(stack);
    formPage->setObjectName(QStringLiteral("storeSettingsForm"));
    f.header = new CollapsingHeader(headerExpanded, headerToolbar, formPage);
    f.header->setBackground(theme.scheme().primary);
    f.header->setTitle(t("store.settings_title"));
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
    f.save = CustomButtons::primaryElevatedButton(theme, t("store.save_button"), [this] { submit(); }, false,
                                                  PrimaryElevatedButton::fullWidth);
    f.save->setObjectName(QStringLiteral("storeSaveButton"));
    auto *guard = new PermissionGuard(f.save, PermissionGuardMode::hide, QStringLiteral("store"), QStringLiteral("update"),
                                      permissions, f.content);
    guard->setObjectName(QStringLiteral("storeSaveGuard"));
    column->addWidget(guard);
    column->addStretch();
    f.scroll->setWidget(f.content);
    f.header->follow(f.scroll);

    auto *pageColumn = new QVBoxLayout(formPage);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(f.header);
    pageColumn->addWidget(f.scroll, 1);
    stack->addWidget(formPage);
    stack->setCurrentWidget(formPage);
    placeMargins();
    refreshImages();
    updateStatusSubtitle();

    // The point-of-sale preferences are read once per form.
    auto read = [](QPointer<StoreSettingsPage> owner) -> Job<> {
        const PosTerminalSettings settings = co_await loadPosTerminalSettings();
        if (!owner->m_d->form)
            co_return;
        Form &shown = *owner->m_d->form;
        shown.terminalId = settings.terminalId;
        shown.idleTimeoutMinutes = settings.idleTimeoutMinutes;
        shown.posRead = true;
        shown.posBusy->hide();
    };
    (void)read(QPointer<StoreSettingsPage>(page));
}

QWidget *StoreSettingsPage::Parts::buildHeaderContent()
{
    Form &f = *form;
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("storeBrandingHeader"));
    auto *stackLayout = new QGridLayout(area);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    f.headerBanner = new StoreImageArea(new StoreBannerGradient, false, area);
    f.headerBanner->setObjectName(QStringLiteral("storeHeaderBanner"));
    f.headerBanner->setOnClick([this] { pick(false); });
    auto *shade = new StoreBannerShade(f.headerBanner);
    f.headerBanner->keepAbove(shade);
    stackLayout->addWidget(f.headerBanner, 0, 0);

    auto *over = new QWidget(area);
    over->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *overColumn = new QVBoxLayout(over);
    overColumn->setContentsMargins(16, 8, 16, 10);
    overColumn->setSpacing(4);
    auto *chipRow = new QHBoxLayout;
    chipRow->addStretch();
    f.headerChip = storeImageEditChip(QStringLiteral("camera"), QString(), over);
    f.headerChip->setObjectName(QStringLiteral("storeHeaderChip"));
    chipRow->addWidget(f.headerChip);
    overColumn->addLayout(chipRow);
    overColumn->addStretch();

    auto *ring = new QFrame(over);
    ring->setObjectName(QStringLiteral("storeLogoRing"));
    ring->setFixedSize(88, 88);
    ring->setStyleSheet(QStringLiteral("#storeLogoRing { background: white; border-radius: 44px; }"));
    auto *storeIcon = plainLabel(QString());
    storeIcon->setAlignment(Qt::AlignCenter);
    storeIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_store"), AppTheme::current().scheme().primary, 36));
    storeIcon->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 40px;"));
    f.logo = new StoreImageArea(storeIcon, true, ring);
    f.logo->setObjectName(QStringLiteral("storeLogo"));
    f.logo->setGeometry(4, 4, 80, 80);
    f.logo->setOnClick([this] { pick(true); });
    auto *camera = plainLabel(ring);
    camera->setFixedSize(24, 24);
    camera->move(62, 62);
    camera->setAlignment(Qt::AlignCenter);
    camera->setPixmap(SvgIcon::pixmap(QStringLiteral("camera"), Qt::white, 14));
    camera->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; border: 2px solid white;")
                              .arg(AppTheme::current().scheme().primary.name()));
    camera->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch();
    logoRow->addWidget(ring);
    logoRow->addStretch();
    overColumn->addLayout(logoRow);

    f.nameLabel = plainLabel(f.store.name, over);
    f.nameLabel->setObjectName(QStringLiteral("storeHeaderName"));
    f.nameLabel->setAlignment(Qt::AlignCenter);
    QFont nameFont = AppTheme::current().font(TextRole::titleLarge);
    nameFont.setBold(true);
    f.nameLabel->setFont(nameFont);
    f.nameLabel->setStyleSheet(QStringLiteral("color: white;"));
    overColumn->addWidget(f.nameLabel);
    f.chipRow = new QHBoxLayout;
    f.chipRow->addStretch();
    f.statusChip = storeStatusChip(f.store.status, over);
    f.chipRow->addWidget(f.statusChip);
    f.chipRow->addStretch();
    overColumn->addLayout(f.chipRow);
    stackLayout->addWidget(over, 0, 0);
    // Taps on the empty parts of the overlay choose the banner; on the logo's ring and its camera
    // badge, the logo. (An overlay transparent to the mouse would hand the logo's taps to the
    // banner too, its children being as transparent as it.)
    new StoreTapFilter(over, [this] { pick(false); });
    new StoreTapFilter(ring, [this] { pick(true); });
    return area;
}

QWidget *StoreSettingsPage::Parts::buildBannerCard()
{
    Form &f = *form;
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    auto *hint = plainLabel(t("store.banner_hint"), card);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(hint);

    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("storeBannerEmpty"));
    empty->setStyleSheet(QStringLiteral("#storeBannerEmpty { background: %1; border-radius: 12px; }").arg(scheme.surfaceContainerLow.name()));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto *emptyIcon = plainLabel(empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), scheme.onSurfaceVariant, 40));
    auto *emptyText = plainLabel(t("store.banner_add"), empty);
    emptyText->setObjectName(QStringLiteral("storeBannerEmptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();

    // A 16:9 frame whose height follows its width.
    class StoreBannerFrameHost final : public QWidget {
    public:
        using QWidget::QWidget;
        bool hasHeightForWidth() const override { return true; }
        // The layout asks with the whole row's width; the frame is never wider than its maximum.
        int heightForWidth(int w) const override { return std::min(w, maximumWidth()) * 9 / 16; }
        QSize sizeHint() const override { return {520, 292}; }

    protected:
        void resizeEvent(QResizeEvent *event) override
        {
            QWidget::resizeEvent(event);
            for (QObject *child : children())
                if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && w->objectName() == QLatin1String("storeBannerFrame"))
                    w->setGeometry(rect());
        }
    };
    auto *host = new StoreBannerFrameHost(card);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    host->setSizePolicy(policy);
    host->setMaximumWidth(520);
    f.bannerFrame = new StoreImageArea(empty, false, host);
    f.bannerFrame->setObjectName(QStringLiteral("storeBannerFrame"));
    f.bannerFrame->setOnClick([this] { pick(false); });
    f.bannerChip = storeImageEditChip(QStringLiteral("edit"), t("store.banner_change"), f.bannerFrame);
    f.bannerChip->setObjectName(QStringLiteral("storeBannerChip"));
    f.bannerFrame->keepAbove(f.bannerChip);
    column->addWidget(host, 0, Qt::AlignLeft);
    return card;
}

QWidget *StoreSettingsPage::Parts::buildInfoFields()
{
    Form &f = *form;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto field = [&](const char *name, const QString &label, int lines, const std::optional<QString> &value) {
        auto *input = new CustomTextField(label, lines, box);
        input->setObjectName(QLatin1String(name));
        input->setText(value.value_or(QString()));
        if (auto *line = qobject_cast<QLineEdit *>(input->editor()))
            QObject::connect(line, &QLineEdit::returnPressed, page, [this] { submit(); });
        column->addWidget(input);
        return input;
    };
    f.name = field("storeNameField", t("store.name_label"), 1, f.store.name);
    f.name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("common.required");
        return std::nullopt;
    });
    f.description = field("storeDescriptionField", t("store.description_label"), 3, f.store.description);
    f.address = field("storeAddressField", t("store.address_label"), 1, f.store.address);
    f.phone = field("storePhoneField", t("store.phone_label"), 1, f.store.phone);
    f.phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    f.email = field("storeEmailField", t("store.email_label"), 1, f.store.contactEmail);
    f.email->setKeyboardType(Qt::ImhEmailCharactersOnly);

    auto *statusRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = plainLabel(t("common.status.active"), box);
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    f.statusSubtitle = plainLabel(box);
    f.statusSubtitle->setObjectName(QStringLiteral("storeStatusSubtitle"));
    texts->addWidget(title);
    texts->addWidget(f.statusSubtitle);
    f.statusSwitch = new QCheckBox(box);
    f.statusSwitch->setObjectName(QStringLiteral("storeStatusSwitch"));
    f.statusSwitch->setChecked(f.store.status == Status::active);
    QObject::connect(f.statusSwitch, &QCheckBox::toggled, page, [this](bool on) {
        if (!form)
            return;
        form->chosenStatus = on ? Status::active : Status::inactive;
        updateStatusSubtitle();
    });
    statusRow->addLayout(texts, 1);
    statusRow->addWidget(f.statusSwitch);
    column->addLayout(statusRow);
    return box;
}

QWidget *StoreSettingsPage::Parts::buildPosCard()
{
    Form &f = *form;
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(storeNavRow("storePrinterRow", QStringLiteral("order_print"), AppTheme::current().primaryText(), t("store.printer_title"),
                                  t("store.printer_subtitle"), [this] { openPrinterSettings(); }, card));
    column->addWidget(storeNavRow("storeCurrencyRow", QStringLiteral("home_monetization"), AppTheme::current().primaryText(), t("store.currency_title"),
                                  t("store.currency_subtitle"), [this] { openCurrencySettings(); }, card));

    auto *labelRow = new QHBoxLayout;
    auto *previewBox = new QFrame(card);
    previewBox->setObjectName(QStringLiteral("storeLabelPreviewBox"));
    previewBox->setFixedSize(140, 90);
    previewBox->setStyleSheet(QStringLiteral("#storeLabelPreviewBox { background: %1; border-radius: 8px; }").arg(scheme.surfaceContainerLow.name()));
    auto *label = new ProductLabelWidget(storeSettingsSampleLabel(f.store.name), storeSettingsPreviewConfig(), previewBox);
    label->setObjectName(QStringLiteral("storeLabelPreview"));
    // Drawn at real size, then scaled into the box through a rendered picture.
    label->adjustSize();
    const QSize natural = label->sizeHint().isValid() ? label->sizeHint() : label->size();
    QPixmap shot(natural * previewBox->devicePixelRatioF());
    shot.setDevicePixelRatio(previewBox->devicePixelRatioF());
    shot.fill(Qt::transparent);
    label->resize(natural);
    label->render(&shot);
    label->hide();
    auto *picture = plainLabel(previewBox);
    picture->setObjectName(QStringLiteral("storeLabelPreviewPicture"));
    picture->setGeometry(4, 4, 132, 82);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(shot.scaled(QSize(132, 82) * previewBox->devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(t("store.label_preview"), card);
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    auto *note = plainLabel(t("store.label_preview_note"), card);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    auto *open = new QPushButton(t("store.label_designer"), card);
    open->setObjectName(QStringLiteral("storeLabelDesigner"));
    QObject::connect(open, &QPushButton::clicked, page, [this] { openLabelSettings(); });
    texts->addWidget(title);
    texts->addWidget(note);
    texts->addWidget(open, 0, Qt::AlignLeft);
    labelRow->addWidget(previewBox);
    labelRow->addLayout(texts, 1);
    column->addLayout(labelRow);

    f.posBusy = new QProgressBar(card);
    f.posBusy->setObjectName(QStringLiteral("storePosBusy"));
    f.posBusy->setRange(0, 0);
    f.posBusy->setTextVisible(false);
    f.posBusy->setFixedHeight(3);
    auto *slot = new QWidget(card);
    slot->setFixedHeight(3);
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(f.posBusy);
    column->addWidget(slot);
    return card;
}

void StoreSettingsPage::Parts::setFormStore(const StoreModel &storeModel, bool saving)
{
    Form &f = *form;
    const bool saved = f.saving && !saving && storeModel != f.store;
    f.saving = saving;
    if (saved || storeModel != f.store) {
        if (saved) {
            f.logoFile.reset();
            f.bannerFile.reset();
        }
        f.store = storeModel;
        f.nameLabel->setText(storeModel.name);
        QLabel *chip = storeStatusChip(storeModel.status, f.statusChip->parentWidget());
        delete f.chipRow->replaceWidget(f.statusChip, chip);
        f.statusChip->deleteLater();
        f.statusChip = chip;
    }
    f.save->setLoading(saving);
    refreshImages();
}

void StoreSettingsPage::Parts::refreshImages()
{
    Form &f = *form;
    const QImage logo = f.logoFile ? f.logoFile->image : QImage();
    const QImage banner = f.bannerFile ? f.bannerFile->image : QImage();
    f.logo->display(logo, f.store.logo.value_or(QString()));
    const QString bannerUrl = f.store.bannerUrl.value_or(QString());
    f.headerBanner->display(banner, bannerUrl);
    f.bannerFrame->display(banner, bannerUrl);
    const bool hasBanner = !banner.isNull() || !bannerUrl.isEmpty();
    f.headerChip->setText(hasBanner ? t("store.banner_change") : t("store.banner_add"));
    f.bannerChip->setVisible(hasBanner);
    f.bannerChip->adjustSize();
    f.bannerChip->move(f.bannerFrame->width() - f.bannerChip->width() - 10, f.bannerFrame->height() - f.bannerChip->height() - 10);
    f.bannerChip->raise();
}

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
    refreshImages();
}

void StoreSettingsPage::Parts::pick(bool logo)
{
    if (!form || form->saving)
        return;
    QPointer<StoreSettingsPage> self(page);
    const QString directory = images.path();
    // The widest a chosen logo and banner are kept before upload.
    const PictureRules rules{logo ? 1024 : 1920, 85};
    picker->pickImage(page, PickSource::gallery, rules.quality, [self, logo, rules, directory](std::optional<QString> path) {
        if (!self || !path)
            return;
        auto prepare = [](QPointer<StoreSettingsPage> owner, bool forLogo, QString source, PictureRules wanted,
                          QString into) -> Job<> {
            try {
                PreparedPicture prepared = co_await preparePictureOffThread(source, wanted, into);
                if (!owner->m_d->form)
                    co_return;
                if (forLogo)
                    owner->m_d->form->logoFile = std::move(prepared);
                else
                    owner->m_d->form->bannerFile = std::move(prepared);
                owner->m_d->refreshImages();
            } catch (const std::exception &error) {
                AppMessage::error(owner, errorMessage(error));
            }
        };
        (void)prepare(self, logo, *path, rules, directory);
    });
}

void StoreSettingsPage::Parts::submit()
{
    if (!form || form->saving || saveRunning)
        return;
    if (!form->name->validate())
        return;
    const std::optional<QString> id = storeId();
    if (!id)
        return;
    Form &f = *form;
    UpdateStorePayload payload;
    payload.name = f.name->text().trimmed();
    payload.description = storeClearedOrNone(f.description->text(), f.store.description);
    payload.address = storeClearedOrNone(f.address->text(), f.store.address);
    payload.phone = storeClearedOrNone(f.phone->text(), f.store.phone);
    payload.contactEmail = storeClearedOrNone(f.email->text(), f.store.contactEmail);
    payload.status = f.chosenStatus;
    if (f.logoFile)
        payload.logoPath = f.logoFile->path;
    if (f.bannerFile)
        payload.bannerPath = f.bannerFile->path;
    saveRunning = true;
    auto run = [](QPointer<StoreSettingsPage> owner, QString storeId, UpdateStorePayload body, bool writePos, int idle,
                  QString terminalId) -> Job<> {
        if (writePos) {
            try {
                co_await savePosTerminalSettings(idle, terminalId.trimmed());
            } catch (const std::exception &error) {
                owner->m_d->saveRunning = false;
                AppMessage::error(owner, QString::fromUtf8(error.what()));
                co_return;
            }
        }
        co_await owner->m_d->store->updateStore(storeId, std::move(body));
    };
    (void)run(QPointer<StoreSettingsPage>(page), *id, payload, f.posRead, f.idleTimeoutMinutes, f.terminalId);
}

void StoreSettingsPage::Parts::pushPage(QWidget *widget, const QString &route)
{
    Navigator *nav = navigator;
    if (!nav) {
        delete widget;
        return;
    }
    auto push = [](QPointer<Navigator> on, QWidget *shown, QString name) -> Job<> {
        co_await on->pushPage(shown, RouteSettings{name, {}});
    };
    (void)push(QPointer<Navigator>(nav), widget, route);
}

void StoreSettingsPage::Parts::openPrinterSettings()
{
    if (!navigator)
        return;
    // The receipt printer's holder, new for this visit; its configuration loads as the page opens.
    std::shared_ptr<PrinterCubit> printer = sl().get<PrinterCubit>();
    (void)printer->initialize();
    pushPage(new PrinterSettingsPage(sl().get<PrinterProfileCubit>(), printer, navigator), QStringLiteral("/settings/printer"));
}

void StoreSettingsPage::Parts::openCurrencySettings()
{
    if (!navigator)
        return;
    pushPage(new CurrencySettingsPage(navigator), QStringLiteral("/settings/currency"));
}

void StoreSettingsPage::Parts::openLabelSettings()
{
    const QString name = form ? form->store.name : QString();
    (void)ProductLabelPage::showData(page, storeSettingsSampleLabel(name));
}

Job<> StoreSettingsPage::Parts::openTelegram()
{
    QPointer<Navigator> nav = navigator;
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

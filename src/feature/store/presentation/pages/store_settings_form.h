/*
 * Holds what the store settings page shares between its builders and its handlers. Parts lives as
 * long as the page and owns the cubits, the services and the stack of pages; the form inside it is
 * optional, created for a profile and dropped on reloading or a failed load. The builders fill the
 * form's pointers, and the handlers read them, after checking the form wherever it may have gone.
 */
#pragma once

#include "core/services/auth_service.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/cubit/store_cubit.h"
#include "feature/store/presentation/pages/store_settings_page.h"
#include "feature/store/presentation/pages/telegram_store_page.h"
#include "feature/store/presentation/widgets/store_settings_sections.h"

#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

// The store settings page's form and sections, shared by its two source files.
namespace zv {

class CollapsingHeader;
class CustomTextField;
class ImagePicker;
class Navigator;
class PermissionCubit;
class PrimaryElevatedButton;

// The form's widgets and values, while a profile is shown.
struct StoreSettingsForm {
    // The profile last received from the cubit, not what is typed. submit compares against it to
    // tell a cleared field from one that was never set.
    StoreModel store;
    // Set by setFormStore while the cubit is updating; picking images and submitting are refused
    // meanwhile.
    bool saving = false;
    // This pointer and the widget pointers below do not own anything: Qt parents delete the
    // widgets, and each is null until its builder has run.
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
    QLabel *labelPreview = nullptr;
    PrimaryElevatedButton *save = nullptr;
    // Follows the switch, so it can differ from store.status until a save.
    Status chosenStatus = Status::active;
    QString terminalId;
    int idleTimeoutMinutes = 10;
    // While false, the two values above are mere defaults, and submit does not write them over the
    // saved terminal settings.
    bool posRead = false;
    // Pictures chosen but not yet saved. setFormStore clears them when a save brings back a
    // changed profile.
    std::optional<PreparedPicture> logoFile;
    std::optional<PreparedPicture> bannerFile;
};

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
    // The directory given to picture preparation. Qt removes it with this object, so files in it
    // last no longer than the page.
    QTemporaryDir images;

    QStackedWidget *stack = nullptr;
    QWidget *loadingPage = nullptr;
    QWidget *errorPage = nullptr;
    QWidget *formPage = nullptr;

    using Form = StoreSettingsForm;
    // Empty while loading or after a failed load. Code resuming from a wait must check it again.
    std::optional<Form> form;
    // A save started from the form: its failure keeps the form.
    bool saveRunning = false;

    // Gives none without a session, a signed-in user or a non-blank id. Blanks matter for the test
    // alone; the id is returned as it is.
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
    Job<> openLabelSettings();
    void drawLabelPreview();
    void openSubscription();
    Job<> openTelegram();
    void pushPage(QWidget *widget, const QString &route);
};

} // namespace zv

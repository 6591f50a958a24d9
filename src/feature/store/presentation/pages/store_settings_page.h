#pragma once

#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/product_label_data.h"
#include "feature/store/presentation/cubit/telegram_store_body_state.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace zv {

class AuthRepository;
class AuthService;
class BakongAccountsCubit;
class ImagePicker;
class Navigator;
class PermissionCubit;
class Preferences;
class StoreBakongRepository;
class StoreCubit;
class StoreRepository;

// What the settings page works with; each one left empty comes from the service registry.
struct StoreSettingsServices {
    std::shared_ptr<StoreRepository> stores;
    std::shared_ptr<StoreBakongRepository> bakong;
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<AuthService> session;
    std::shared_ptr<ImagePicker> picker;
    std::function<QDateTime()> clock;
    // The subscription page, or nullptr while none is registered.
    std::function<QWidget *(Navigator *)> subscriptionPage;
    // What the Telegram tile and page reach the service and the system through.
    TelegramServices telegram;
};

// The sample the label preview and the label designer open with.
ProductLabelData storeSettingsSampleLabel(const QString &storeName);
ProductLabelConfig storeSettingsPreviewConfig();
// The design the label designer saved in `saved`, else the fixed sample design above.
ProductLabelConfig storeSettingsPreviewConfig(const Preferences &saved);

// "/settings": the store's banner, logo and profile, the point-of-sale settings, the Bakong
// accounts and the subscription, on one scrolling page. It needs the session's store id; the
// Bakong accounts load without one.
class StoreSettingsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerExpanded = 280;
    static constexpr int headerToolbar = 56;

    StoreSettingsPage(Navigator *navigator, PermissionCubit *permissions, StoreSettingsServices services = {},
                      QWidget *parent = nullptr);
    ~StoreSettingsPage() override;

    StoreCubit *storeCubit() const;
    BakongAccountsCubit *bakongCubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv

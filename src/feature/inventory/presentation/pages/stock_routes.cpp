/*
 * Builds the stock-in, adjustment and transfer pages and the selling screen's stock-in form,
 * handing each the inventory repository and form services from the service locator. Route
 * arguments arrive as an untyped QVariant, so the route builders check the stored type of an entry
 * before using it and otherwise open the page with nothing preset. Permission is checked here for
 * the stock-in route alone; the other builders make their page unconditionally.
 */
#include "feature/inventory/presentation/pages/stock_routes.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"
#include "feature/inventory/presentation/pages/stock_adjustment_page.h"
#include "feature/inventory/presentation/pages/stock_in_page.h"
#include "feature/inventory/presentation/pages/stock_transfer_page.h"
#include "feature/inventory/presentation/widgets/stock_in_form.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/app_message.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

// Gives a product id only for a non-empty QString: a number such as 42 is dropped, not turned into
// "42". Arguments that are no map read as an empty map and give nothing too.
std::optional<QString> stockRouteProductId(const QVariant &arguments)
{
    const QVariant value = arguments.toMap().value(QStringLiteral("productId"));
    if (value.metaType() != QMetaType::fromType<QString>() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// The form of the selling screen's dialog owns its holder, which closes with the form.
class PosStockInForm final : public QWidget {
public:
    PosStockInForm(const QString &productId, std::function<void()> onRecorded, QWidget *parent)
        : QWidget(parent), m_cubit(std::make_unique<StockInCubit>(sl().get<InventoryRepository>()))
    {
        setObjectName(QStringLiteral("posStockInForm"));
        StockInFormArgs args;
        args.productId = productId;
        args.autoSelectWarehouse = true;
        args.onSuccess = [onRecorded = std::move(onRecorded)](const InventoryItem &) {
            if (onRecorded)
                onRecorded();
        };
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 20);
        column->addWidget(new StockInForm(m_cubit.get(), std::move(args), StockFormServices::fromRegistry(), this));
    }
    // The destructor body runs before m_cubit is destroyed, so close() still reaches a live cubit.
    ~PosStockInForm() override { m_cubit->close(); }

private:
    std::unique_ptr<StockInCubit> m_cubit;
};

} // namespace

QWidget *buildStockInRoutePage(const QVariant &arguments, PermissionCubit *permissions)
{
    // A null permission holder counts as a refusal.
    if (!permissions || !permissions->hasPermission(QStringLiteral("inventory"), QStringLiteral("stock-in"))) {
        auto *denied = new QWidget;
        denied->setObjectName(QStringLiteral("stockInDenied"));
        QPointer<QWidget> page(denied);
        // The toast and the pop wait for the next turn of the event loop, because the page is not
        // yet inside a navigator while this function runs. With the page as context, the timer is
        // dropped if the page is deleted first.
        QTimer::singleShot(0, denied, [page] {
            if (!page)
                return;
            AppMessage::error(page, t("stock_forms.stock_in_not_permitted"));
            if (Navigator *navigator = Navigator::holding(page))
                navigator->pop();
        });
        return denied;
    }
    return new StockInPage(sl().get<InventoryRepository>(), StockFormServices::fromRegistry(), std::nullopt,
                           stockRouteProductId(arguments));
}

QWidget *buildStockAdjustmentPage(const InventoryItem &inventoryItem)
{
    QString userId;
    // The user id stays empty when there is no session or the session has no user.
    if (const auto &session = sl().get<AuthService>()->authResponse(); session && session->user)
        userId = session->user->id;
    return new StockAdjustmentPage(sl().get<InventoryRepository>(), StockFormServices::fromRegistry(), inventoryItem,
                                   userId);
}

QWidget *buildStockTransferPage(std::optional<InventoryItem> inventoryItem, std::optional<QString> sourceWarehouseId)
{
    StockTransferArgs args;
    args.inventoryItem = std::move(inventoryItem);
    args.sourceWarehouseId = std::move(sourceWarehouseId);
    return new StockTransferPage(sl().get<InventoryRepository>(), StockFormServices::fromRegistry(), std::move(args));
}

QWidget *buildStockTransferRoutePage(const QVariant &arguments)
{
    const QVariantMap map = arguments.toMap();
    const QVariant row = map.value(QStringLiteral("inventoryItem"));
    // A stock row wins when both entries are given, and its type must match exactly. A source
    // warehouse text is passed on as it is, even when empty.
    if (row.metaType() == QMetaType::fromType<InventoryItem>())
        return buildStockTransferPage(row.value<InventoryItem>());
    const QVariant source = map.value(QStringLiteral("sourceWarehouseId"));
    if (source.metaType() == QMetaType::fromType<QString>())
        return buildStockTransferPage(std::nullopt, source.toString());
    return buildStockTransferPage(std::nullopt);
}

QWidget *buildPosStockInForm(const QString &productId, std::function<void()> onRecorded, QWidget *parent)
{
    return new PosStockInForm(productId, std::move(onRecorded), parent);
}

} // namespace zv

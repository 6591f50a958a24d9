#include "feature/pos/presentation/widgets/pending_paid_sales.h"

#include "core/di/service_locator.h"
#include "core/storage/box_store.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "shared/widgets/app_message.h"

#include <QDebug>
#include <QWidget>

namespace zv {

namespace {

const QString kPendingPaidSalesTag = QStringLiteral("[PendingPaidSales]");

} // namespace

Job<> recordPendingPaidSales(QWidget *context)
{
    ServiceLocator &locator = sl();
    if (!locator.isRegistered<StringBox>(pendingPaidSalesBox) || !locator.isRegistered<PosRepository>())
        co_return;
    std::shared_ptr<StringBox> box;
    std::shared_ptr<PosRepository> repository;
    try {
        box = locator.get<StringBox>(pendingPaidSalesBox);
        repository = locator.get<PosRepository>();
    } catch (const std::exception &e) {
        qWarning().noquote() << kPendingPaidSalesTag + QStringLiteral(" not available: ") + QString::fromUtf8(e.what());
        co_return;
    }
    if (!box || box->isEmpty())
        co_return;
    const PendingPaidSalesOutcome outcome = co_await recordPendingPaidSales(box, repository);
    if (outcome.waiting > 0)
        AppMessage::warning(context, pendingPaidSalesWarning(outcome.waiting));
}

QString pendingPaidSalesWarning(int waiting)
{
    return QStringLiteral("%1 paid KHQR sale(s) waiting to be recorded").arg(waiting);
}

} // namespace zv

/*
 * Sends paid sales that are still kept for recording and warns on screen when some remain
 * unrecorded. With a PaidSaleRecorder in the service locator, the sales go through it and the
 * coroutine waits on its settled signal. Otherwise the stored box and the repository are handed to
 * the two-argument overload, which reports how many still wait. A service that is not registered
 * ends the run silently, and one that throws while being fetched ends it with a log line.
 */
#include "feature/pos/presentation/widgets/pending_paid_sales.h"

#include "core/di/service_locator.h"
#include "core/storage/box_store.h"
#include "feature/pos/data/services/paid_sale_recorder.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "shared/widgets/app_message.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QWidget>

#include <algorithm>

namespace zv {

namespace {

const QString kPendingPaidSalesTag = QStringLiteral("[PendingPaidSales]");

} // namespace

Job<> recordPendingPaidSales(QWidget *context)
{
    ServiceLocator &locator = sl();
    if (locator.isRegistered<PaidSaleRecorder>()) {
        // The till's owner sends each kept sale once, leaving alone those already on their way.
        std::shared_ptr<PaidSaleRecorder> recorder;
        try {
            recorder = locator.get<PaidSaleRecorder>();
        } catch (const std::exception &e) {
            qWarning().noquote() << kPendingPaidSalesTag + QStringLiteral(" not available: ") + QString::fromUtf8(e.what());
            co_return;
        }
        QStringList sent;
        // Sales already being recorded stay out of both the wait and the warning: with A, B and C
        // kept and A on its way, sent holds B and C, and if C is still kept afterwards the warning
        // says 1.
        for (const QString &md5 : recorder->keptMd5s())
            if (!recorder->isRecording(md5))
                sent.append(md5);
        if (sent.isEmpty())
            co_return;
        recorder->recordKept();
        const auto anyOnItsWay = [&] {
            return std::any_of(sent.cbegin(), sent.cend(), [&](const QString &md5) { return recorder->isRecording(md5); });
        };
        // One settled signal need not mean that the whole batch is done, so the condition is
        // tested again after each. If nothing is on its way by now, the loop ends without waiting.
        while (anyOnItsWay())
            co_await qCoro(recorder.get(), &PaidSaleRecorder::settled);
        const QStringList kept = recorder->keptMd5s();
        const auto waiting = std::count_if(sent.cbegin(), sent.cend(), [&](const QString &md5) { return kept.contains(md5); });
        if (waiting > 0)
            AppMessage::warning(context, pendingPaidSalesWarning(int(waiting)));
        co_return;
    }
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

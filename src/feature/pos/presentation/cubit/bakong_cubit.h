#pragma once

#include "feature/pos/presentation/cubit/bakong_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <memory>

class QTimer;

namespace zv {

class ApiClient;
class CustomerDisplayController;

// One KHQR payment at the till: the service generates the code, the customer display shows
// it and the service is asked every poll interval whether it was paid. Failed checks are
// ignored; the first final answer stops polling and every later answer, and any answer for
// an earlier code, is dropped, so `paid` is emitted once.
class BakongCubit final : public Cubit<BakongState> {
    Q_OBJECT
public:
    static constexpr int defaultPollIntervalMs = 3000;

    BakongCubit(std::shared_ptr<ApiClient> client, std::shared_ptr<CustomerDisplayController> display,
                int pollIntervalMs = defaultPollIntervalMs, QObject *parent = nullptr);

    // Completes once the code is shown or the failure emitted, not when the payment ends.
    Job<> generateQr(double amount);
    void reset();
    // One check at once, and the last: polling stops, checks still under way are dropped and
    // the code leaves the customer display, so only this answer can end the payment, as a
    // poll's would. Does nothing unless polling.
    Job<> lastCheck();

    static inline const QString amountTooSmallText = QStringLiteral("Amount must be at least 0.01");

private:
    void startPolling(const QString &md5);
    void stopPolling();
    // Asks about `md5` in the current round.
    Job<> checkStatus(QString md5);

    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<CustomerDisplayController> m_display;
    QTimer *m_pollTimer = nullptr;
    QString m_pollMd5;
    // Moved on by every generation, polling start, last check and reset; older answers are dropped.
    Newest m_rounds;
};

} // namespace zv

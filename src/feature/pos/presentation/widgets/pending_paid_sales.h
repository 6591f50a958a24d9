#pragma once

#include "core/utils/job.h"
#include "feature/pos/data/services/pending_paid_sales.h"

#include <QString>

class QWidget;

namespace zv {

// Records the registry's box of paid sales with the registry's repository, for the selling
// screen when it opens; warns over `context` when some are still waiting. Does nothing without
// the box. The recording goes on when `context` goes; only the warning goes with it.
Job<> recordPendingPaidSales(QWidget *context);

// "2 paid KHQR sale(s) waiting to be recorded"
QString pendingPaidSalesWarning(int waiting);

} // namespace zv

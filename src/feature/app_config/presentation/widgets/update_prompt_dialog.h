#pragma once

#include "feature/app_config/data/services/app_update_service.h"
#include "core/utils/job.h"
#include "shared/widgets/bottom_sheet.h"

#include <memory>

class QScrollArea;

namespace zv {

// The update prompt on the shared bottom sheet. An optional prompt closes by a tap outside
// it, a drag down or Esc; a forced one ignores all three and only the program's end
// removes it. The window under it takes no input meanwhile, but it is not blocked the way
// a modal dialog blocks it: the window system's close request still reaches it, so closing
// the main window quits the console even under a forced prompt.
class UpdatePromptDialog final : public BottomSheet {
    Q_OBJECT
public:
    UpdatePromptDialog(QWidget *context, UpdateCheckResult result, std::shared_ptr<AppUpdateService> service);

    // Shows the prompt for a result that is not `none` and completes when it closes.
    static Job<> show(QWidget *context, UpdateCheckResult result, std::shared_ptr<AppUpdateService> service);

    bool isForced() const { return m_result.decision == UpdateDecision::force; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Job<> updateNow();
    Job<> skipThisVersion();
    QWidget *card() const;
    void fitToHost();

    UpdateCheckResult m_result;
    std::shared_ptr<AppUpdateService> m_service;
    std::optional<QPointF> m_dragStart;
    QScrollArea *m_scroll = nullptr;
};

} // namespace zv

#pragma once

#include "core/utils/job.h"

#include <QDialog>

#include <optional>

namespace zv {

// Asks whether to log out: "common.cancel" answers false, "common.logout" true; closing the
// dialog any other way gives no answer.
class LogoutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LogoutDialog(QWidget *parent = nullptr);

    std::optional<bool> answer() const { return m_answer; }

    // Opens the dialog (never a nested event loop) and completes with its answer; it ends with
    // `parent`.
    static Job<std::optional<bool>> ask(QWidget *parent);

private:
    std::optional<bool> m_answer;
};

} // namespace zv

#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class AdminPlanEditorCubit;
class AdminSubscriptionRepository;
struct AdminPlanConfig;

// The plan catalogue: a card per plan with its figures, "New tier", edit and delete.
class AdminPlanEditorPage final : public QWidget {
    Q_OBJECT
public:
    explicit AdminPlanEditorPage(std::shared_ptr<AdminSubscriptionRepository> repository, QWidget *parent = nullptr);
    ~AdminPlanEditorPage() override;

    AdminPlanEditorCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

// One plan's form on the editor's own holder; `plan` null for a new tier.
class PlanFormPage final : public QWidget {
    Q_OBJECT
public:
    PlanFormPage(AdminPlanEditorCubit *cubit, const AdminPlanConfig *plan, QWidget *parent = nullptr);
    ~PlanFormPage() override;

    QString title() const;
    // Validates, then saves; closes the page when the save went through.
    void save();

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv

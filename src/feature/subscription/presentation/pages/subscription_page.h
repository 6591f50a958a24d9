#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class SubscriptionCubit;
class SubscriptionRepository;
struct PlanInvoice;
struct StorePlanDef;
struct SubscriptionState;

// The store's plan, usage, pending invoice and the plans on offer, with upgrade and the end of
// automatic renewal. It makes its own state holder over the repository and loads at once.
class SubscriptionPage final : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionPage(std::shared_ptr<SubscriptionRepository> repository, QWidget *parent = nullptr);
    ~SubscriptionPage() override;

    SubscriptionCubit *cubit() const;

    // The invoice's reference to quote when paying, on a sheet over `anchor`'s window.
    static void showInvoiceSheet(QWidget *anchor, const PlanInvoice &invoice);

private:
    void render();
    QWidget *buildContent(const SubscriptionState &state);
    QWidget *buildCurrentPlanCard(const SubscriptionState &state, QWidget *parent);
    QWidget *buildPlanCard(const StorePlanDef &plan, const SubscriptionState &state, QWidget *parent);
    void confirmUpgrade(const StorePlanDef &plan);
    void confirmCancel();

    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv

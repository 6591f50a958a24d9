#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class AdminSubscriptionDetailCubit;
class AdminSubscriptionRepository;

// One store's subscription for administrators: owner, plan, usage, manual controls, payment
// records and the history of manual changes. The title is the name the dashboard gave.
class AdminSubscriptionDetailPage final : public QWidget {
    Q_OBJECT
public:
    AdminSubscriptionDetailPage(std::shared_ptr<AdminSubscriptionRepository> repository, const QString &storeId,
                                const QString &storeName, QWidget *parent = nullptr);
    ~AdminSubscriptionDetailPage() override;

    AdminSubscriptionDetailCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv

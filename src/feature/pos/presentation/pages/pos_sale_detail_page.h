#pragma once

#include "core/utils/job.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QJsonObject;
class QStackedWidget;

namespace zv {

class PosRepository;

// One recorded sale in full, read straight from the service; notification taps open it.
class PosSaleDetailPage final : public QWidget {
    Q_OBJECT
public:
    // The repository is the registered one unless one is given.
    explicit PosSaleDetailPage(QString saleId, std::optional<QString> receiptNumber = std::nullopt,
                               QWidget *parent = nullptr, std::shared_ptr<PosRepository> repository = nullptr);
    ~PosSaleDetailPage() override;

    QString saleId() const { return m_saleId; }
    std::optional<QString> receiptNumber() const { return m_receiptNumber; }

    // Asks for the sale again and shows the answer.
    void reload();

private:
    void showError();
    void showDetail(const QJsonObject &detail);

    QString m_saleId;
    std::optional<QString> m_receiptNumber;
    std::shared_ptr<PosRepository> m_repository;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_current = nullptr;
    // Only the newest load is shown.
    Newest m_loads;
};

class AppRouter;
class PermissionCubit;

// Lets the "/pos-sale-detail" route (notification taps) build this page from its
// {"saleId", "receiptNumber"} arguments, behind the page gate of ("sale", "view") over the
// signed-in user's holder: without the pair the gate's refusal shows and nothing is asked.
void registerPosSaleDetailRoute(AppRouter &router, std::function<PermissionCubit *()> permissions);

} // namespace zv

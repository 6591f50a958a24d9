/*
 * Declares how one page of stores is asked for, narrowed by an optional search text and status, as
 * an interface and an implementation that holds a shared ApiClient. Callers await a QCoro task
 * that yields the stores together with a total.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// The forward declaration is enough because this header only holds the client through a
// shared_ptr, which does not need the complete type here.
class ApiClient;

// A store of the platform, as the store picker reads it.
struct AdminStore {
    QString id;
    QString name;
    QString code;
    QString status = QStringLiteral("active");
    std::optional<QString> logo{};
    bool operator==(const AdminStore &) const = default;
};

struct AdminStorePage {
    QList<AdminStore> stores;
    int total = 0;
};

// The platform's stores under "super-admin/stores"; failures leave as AppException members.
class StoreManagementRepository {
public:
    virtual ~StoreManagementRepository() = default;
    virtual QCoro::Task<AdminStorePage> getStores(int page, int limit, std::optional<QString> search,
                                                  std::optional<QString> status = std::nullopt) = 0;
};

class StoreManagementRepositoryImpl final : public StoreManagementRepository {
public:
    explicit StoreManagementRepositoryImpl(std::shared_ptr<ApiClient> client);
    QCoro::Task<AdminStorePage> getStores(int page, int limit, std::optional<QString> search,
                                          std::optional<QString> status = std::nullopt) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv

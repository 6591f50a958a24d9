#pragma once

#include "feature/app_config/presentation/cubit/app_config_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class AppConfigRepository;

namespace json {
class OrderedObject;
}

class AppConfigCubit final : public Cubit<AppConfigState> {
    Q_OBJECT
public:
    explicit AppConfigCubit(std::shared_ptr<AppConfigRepository> repository, QObject *parent = nullptr);

    // Loads `appType`, or the selected target. Never throws.
    QCoro::Task<> load(std::optional<QString> appType = std::nullopt);
    // Writes the body and reads the record back; false on any failure, and without a request
    // while the state cannot save. Never throws.
    QCoro::Task<bool> save(json::OrderedObject body);

private:
    std::shared_ptr<AppConfigRepository> m_repository;
    int m_request = 0;
};

} // namespace zv

#pragma once

#include "feature/app_config/presentation/cubit/app_config_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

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
    Job<> load(std::optional<QString> appType = std::nullopt);
    // Writes the body and reads the record back; false on any failure, and without a request
    // while the state cannot save. Never throws.
    Job<bool> save(json::OrderedObject body);

private:
    std::shared_ptr<AppConfigRepository> m_repository;
    // A load and a save replace each other: only the newest one's answer is kept.
    Newest m_requests;
};

} // namespace zv

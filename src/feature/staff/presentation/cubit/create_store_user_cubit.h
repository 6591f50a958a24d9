/*
 * Defines the states of creating a staff account and the cubit that moves through them. It starts
 * at Initial, and a call of create() leads through Loading to either Success or Error; a further
 * call starts again at Loading.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/staff/domain/entities/staff_entities.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "shared/bloc/cubit.h"

#include <memory>
#include <variant>

namespace zv {

struct CreateStoreUserInitial {
    bool operator==(const CreateStoreUserInitial &) const = default;
};
struct CreateStoreUserLoading {
    bool operator==(const CreateStoreUserLoading &) const = default;
};
// Carries the account as the repository answered it, not the input that was sent.
struct CreateStoreUserSuccess {
    StoreUser user;
    bool operator==(const CreateStoreUserSuccess &) const = default;
};
// The message is already made for display; the exception itself is not kept.
struct CreateStoreUserError {
    QString message;
    bool operator==(const CreateStoreUserError &) const = default;
};

using CreateStoreUserState =
    std::variant<CreateStoreUserInitial, CreateStoreUserLoading, CreateStoreUserSuccess, CreateStoreUserError>;

class CreateStoreUserCubit final : public Cubit<CreateStoreUserState> {
    Q_OBJECT
public:
    explicit CreateStoreUserCubit(std::shared_ptr<StoreUsersRepository> repository, QObject *parent = nullptr);

    // The account is created active.
    Job<> create(StoreUserCreateInput input);

private:
    std::shared_ptr<StoreUsersRepository> m_repository;
};

} // namespace zv

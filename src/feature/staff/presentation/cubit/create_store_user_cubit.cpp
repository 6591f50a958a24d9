/*
 * Runs the creation of a staff account and reports it as states: Loading first, then Success with
 * the account answered or Error with a readable message. A closed cubit sends nothing.
 */
#include "feature/staff/presentation/cubit/create_store_user_cubit.h"

#include "core/errors/error_message.h"

#include <exception>

namespace zv {

CreateStoreUserCubit::CreateStoreUserCubit(std::shared_ptr<StoreUsersRepository> repository, QObject *parent)
    : Cubit(CreateStoreUserInitial{}, parent), m_repository(std::move(repository))
{
}

Job<> CreateStoreUserCubit::create(StoreUserCreateInput input)
{
    if (isClosed())
        co_return;
    emit(CreateStoreUserLoading{});
    // Held by the coroutine itself, so the repository stays alive while the call is suspended.
    std::shared_ptr<StoreUsersRepository> repository = m_repository;
    StoreUser created;
    std::exception_ptr failure;
    try {
        created = co_await repository->createStoreUser(std::move(input));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        emit(CreateStoreUserError{errorMessage(failure)});
    else
        emit(CreateStoreUserSuccess{created});
}

} // namespace zv

/*
 * Looks up customers in the repository and keeps the one chosen for the cart. A lookup goes from
 * searching to found or error, and linking or clearing then sets the status anew. Each step edits
 * a copy of the current state, so fields it does not name carry over.
 */
#include "feature/pos/presentation/cubit/customer_cubit.h"

#include "core/errors/error_message.h"
#include "feature/pos/domain/repositories/pos_repository.h"

#include <QDebug>

namespace zv {

CustomerCubit::CustomerCubit(std::shared_ptr<PosRepository> repository, QObject *parent)
    : Cubit(CustomerState{}, parent), m_repository(std::move(repository))
{
}

Job<> CustomerCubit::lookupCustomer(QString name, QString phone)
{
    // One of the two is enough; with both empty the state, earlier results included, stays as it
    // is.
    if (name.isEmpty() && phone.isEmpty())
        co_return;
    CustomerState searching = state();
    searching.status = CustomerStatus::searching;
    searching.results.clear();
    searching.errorMessage = std::nullopt;
    emit(searching);
    try {
        QList<PosCustomerEntity> results = co_await m_repository->lookupCustomer(name, phone);
        // Read afresh after the wait, so a customer linked during the search is not lost.
        CustomerState found = state();
        found.status = CustomerStatus::found;
        found.results = std::move(results);
        emit(found);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CustomerCubit] lookupCustomer error: ") + QString::fromUtf8(e.what());
        CustomerState failed = state();
        failed.status = CustomerStatus::error;
        failed.errorMessage = errorMessage(e);
        emit(failed);
    }
}

void CustomerCubit::linkCustomer(const PosCustomerEntity &customer)
{
    CustomerState linked = state();
    linked.status = CustomerStatus::linked;
    linked.linkedCustomer = customer;
    emit(linked);
}

void CustomerCubit::clearResults()
{
    CustomerState cleared = state();
    // The linked customer is kept; only the search is undone.
    cleared.status = CustomerStatus::initial;
    cleared.results.clear();
    cleared.errorMessage = std::nullopt;
    emit(cleared);
}

} // namespace zv

#pragma once

#include "feature/brand/domain/repositories/brand_repository.h"
#include "feature/brand/presentation/bloc/brand_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

// The paged brand list and the outcome of the last create or update. Handlers run side by
// side; a further page is refused while one is in flight or the end was reached.
class BrandBloc final : public Bloc<BrandEvent, BrandState> {
    Q_OBJECT
public:
    explicit BrandBloc(std::shared_ptr<BrandRepository> repository, QObject *parent = nullptr);

protected:
    Job<> onEvent(BrandEvent event) override;

private:
    Job<> fetch(FetchBrands event);
    Job<> save(BrandEvent event);

    std::shared_ptr<BrandRepository> m_repository;
};

} // namespace zv

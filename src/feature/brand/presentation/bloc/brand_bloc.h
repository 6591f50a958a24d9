#pragma once

#include "feature/brand/domain/repositories/brand_repository.h"
#include "feature/brand/presentation/bloc/brand_state.h"
#include "shared/bloc/bloc.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;

// The paged brand list and the outcome of the last create or update. Page 1 of a new query starts
// the list anew (the newest query wins), page 1 of the query shown refreshes it in place, and a
// later page asks the next page of the current query.
class BrandBloc final : public Bloc<BrandEvent, BrandState> {
    Q_OBJECT
public:
    explicit BrandBloc(std::shared_ptr<BrandRepository> repository, QObject *parent = nullptr);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    Job<> onEvent(BrandEvent event) override;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    Job<> fetch(FetchBrands event);
    Job<> save(BrandEvent event);
    struct ListAccess;

    std::shared_ptr<BrandRepository> m_repository;
    PagedLoader<Brand, BrandListQuery> m_pages{BrandListQuery{}.limit, "[BrandBloc]"};
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv

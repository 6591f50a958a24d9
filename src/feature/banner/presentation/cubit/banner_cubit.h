#pragma once

#include "core/utils/job.h"
#include "feature/banner/data/models/banner_requests.h"
#include "feature/banner/presentation/cubit/banner_state.h"
#include "shared/bloc/cubit.h"


#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ChangeFollower;
struct RecordChange;

class BannerRepository;

// What the banner screens show. No call lets a failure out; saves answer true or false. A
// save reloads the list without a filter before it answers. Overlapping calls are not
// ordered: the answer that arrives last is what the state shows.
class BannerCubit final : public Cubit<BannerState> {
    Q_OBJECT
public:
    explicit BannerCubit(std::shared_ptr<BannerRepository> repository, QObject *parent = nullptr);

    Job<> loadBanners(std::optional<BannerListQuery> query = std::nullopt);
    Job<bool> createBanner(BannerCreateRequest request);
    Job<bool> updateBanner(QString id, BannerUpdateRequest request);
    Job<> deleteBanner(QString id);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    Job<bool> save(std::function<QCoro::Task<>()> send);

    std::shared_ptr<BannerRepository> m_repository;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv

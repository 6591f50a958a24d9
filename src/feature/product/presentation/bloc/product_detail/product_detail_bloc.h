#pragma once

#include "feature/product/presentation/bloc/product_detail/product_detail_event.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;
class ProductRepository;

// One product's detail page: load, edit with a working copy, save, status, delete and the
// marketplace listing request. Every emit copies the state current at that moment. A change made
// elsewhere (the edit wizard's save, a stock move) shows without the loading view.
class ProductDetailBloc final : public Bloc<ProductDetailEvent, ProductDetailState> {
    Q_OBJECT
public:
    explicit ProductDetailBloc(std::shared_ptr<ProductRepository> repository, QObject *parent = nullptr);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    Job<> onEvent(ProductDetailEvent event) override;

private:
    Job<> onLoad(ProductDetailQuery query);
    Job<> takeChanges(QList<RecordChange> changes);
    void onEditToggled();
    void onStepChanged(int step);
    void onFieldUpdated(const QString &key, const QVariant &value);
    Job<> onSaved();
    Job<> onDiscarded();
    Job<> onStatusChanged(ProductStatus status);
    Job<> onDeleted();
    Job<> onMarketplaceListingRequested();

    std::shared_ptr<ProductRepository> m_repository;
    ChangeFollower *m_changes;
};

} // namespace zv

#pragma once

#include "feature/product/presentation/bloc/product_detail/product_detail_event.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class ProductRepository;

// One product's detail page: load, edit with a working copy, save, status, delete and the
// marketplace listing request. Every emit copies the state current at that moment.
class ProductDetailBloc final : public Bloc<ProductDetailEvent, ProductDetailState> {
    Q_OBJECT
public:
    explicit ProductDetailBloc(std::shared_ptr<ProductRepository> repository, QObject *parent = nullptr);

protected:
    Job<> onEvent(ProductDetailEvent event) override;

private:
    Job<> onLoad(ProductDetailQuery query);
    void onEditToggled();
    void onStepChanged(int step);
    void onFieldUpdated(const QString &key, const QVariant &value);
    Job<> onSaved();
    Job<> onDiscarded();
    Job<> onStatusChanged(ProductStatus status);
    Job<> onDeleted();
    Job<> onMarketplaceListingRequested();

    std::shared_ptr<ProductRepository> m_repository;
};

} // namespace zv

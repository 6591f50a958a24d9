#include "feature/brand/presentation/bloc/brand_bloc.h"

#include "core/errors/error_message.h"

#include <exception>

namespace zv {

namespace {

QString brandStatusName(BrandStatus status)
{
    switch (status) {
    case BrandStatus::initial:
        return QStringLiteral("initial");
    case BrandStatus::loading:
        return QStringLiteral("loading");
    case BrandStatus::success:
        return QStringLiteral("success");
    case BrandStatus::failure:
        return QStringLiteral("failure");
    }
    return {};
}

} // namespace

QString BrandState::toString() const
{
    QStringList names;
    for (const Brand &b : brands)
        names.append(b.toString());
    return QStringLiteral("BrandState(status: %1, formStatus: %2, brands: [%3], totalCount: %4, currentPage: %5, "
                          "limit: %6, hasReachedMax: %7, isFetchingMore: %8, errorMessage: %9)")
        .arg(brandStatusName(status), brandStatusName(formStatus), names.join(QStringLiteral(", ")),
             QString::number(totalCount), QString::number(currentPage), QString::number(limit),
             hasReachedMax ? QStringLiteral("true") : QStringLiteral("false"),
             isFetchingMore ? QStringLiteral("true") : QStringLiteral("false"),
             errorMessage.value_or(QStringLiteral("null")));
}

QString brandEventText(const BrandEvent &event)
{
    if (const auto *fetch = std::get_if<FetchBrands>(&event))
        return QStringLiteral("BrandEvent.fetchBrands(query: ")
            + (fetch->query ? fetch->query->toString() : QStringLiteral("null")) + u')';
    if (const auto *create = std::get_if<CreateBrand>(&event))
        return QStringLiteral("BrandEvent.createBrand(payload: ") + create->payload.toString() + u')';
    const auto &update = std::get<UpdateBrand>(event);
    return QStringLiteral("BrandEvent.updateBrand(id: ") + update.id + QStringLiteral(", payload: ")
        + update.payload.toString() + u')';
}

BrandBloc::BrandBloc(std::shared_ptr<BrandRepository> repository, QObject *parent)
    : Bloc(BrandState{}, parent), m_repository(std::move(repository))
{
}

Job<> BrandBloc::onEvent(BrandEvent event)
{
    if (auto *fetchEvent = std::get_if<FetchBrands>(&event))
        co_await fetch(std::move(*fetchEvent));
    else
        co_await save(std::move(event));
}

Job<> BrandBloc::fetch(FetchBrands event)
{
    const BrandListQuery query = event.query.value_or(BrandListQuery{});
    const bool firstPage = query.page == 1;
    BrandState start = state();
    if (firstPage) {
        start.status = BrandStatus::loading;
        start.currentPage = 1;
        start.hasReachedMax = false;
        start.isFetchingMore = false;
    } else {
        if (start.hasReachedMax || start.isFetchingMore)
            co_return;
        start.isFetchingMore = true;
    }
    start.errorMessage.reset();
    emit(start);

    std::optional<BrandPage> page;
    QString failure;
    try {
        page = co_await m_repository->getBrands(query);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    BrandState next = state();
    next.isFetchingMore = false;
    if (!page) {
        next.status = BrandStatus::failure;
        next.errorMessage = failure;
        emit(next);
        co_return;
    }
    if (firstPage)
        next.brands = page->brands;
    else
        next.brands.append(page->brands);
    next.hasReachedMax = next.brands.size() >= page->total || page->brands.isEmpty();
    next.status = BrandStatus::success;
    next.totalCount = page->total;
    next.currentPage = query.page;
    emit(next);
}

Job<> BrandBloc::save(BrandEvent event)
{
    BrandState start = state();
    start.formStatus = BrandStatus::loading;
    emit(start);

    bool saved = false;
    QString failure;
    try {
        if (auto *create = std::get_if<CreateBrand>(&event))
            co_await m_repository->createBrand(create->payload);
        else {
            auto &update = std::get<UpdateBrand>(event);
            co_await m_repository->updateBrand(update.id, update.payload);
        }
        saved = true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    BrandState next = state();
    if (saved) {
        next.formStatus = BrandStatus::success;
        emit(next);
        add(FetchBrands{});
    } else {
        next.formStatus = BrandStatus::failure;
        next.errorMessage = failure;
        emit(next);
    }
}

} // namespace zv

#pragma once

#include <type_traits>
#include <variant>

namespace zv {

namespace promotion_match_detail {
template <class R, class Case, class OrElse> R apply(const Case &, OrElse &orElse)
{
    return orElse();
}
template <class R, class Case, class OrElse, class Handler, class... Rest>
R apply(const Case &current, OrElse &orElse, Handler &handler, Rest &...rest)
{
    if constexpr (std::is_invocable_v<Handler &, const Case &>)
        return handler(current);
    else
        return apply<R>(current, orElse, rest...);
}
} // namespace promotion_match_detail

// Partial matching over a state union: the first handler that takes the current case (by its
// struct, `[](const coupon_state::Loaded &s) {...}`) runs; any other case runs `orElse()`.
template <class State, class OrElse, class... Handlers>
std::invoke_result_t<OrElse &> maybeWhen(const State &state, OrElse orElse, Handlers... handlers)
{
    using R = std::invoke_result_t<OrElse &>;
    return std::visit(
        [&](const auto &current) -> R { return promotion_match_detail::apply<R>(current, orElse, handlers...); }, state);
}

} // namespace zv

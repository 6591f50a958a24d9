#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace zv {

// A copyWith argument for a field that may hold no value. Left out, it keeps the field;
// given a value it replaces it; given std::nullopt it clears the field.
template <typename T>
class ClearableArg {
public:
    ClearableArg() = default;
    ClearableArg(std::nullopt_t) : m_given(true) {}
    ClearableArg(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}
    template <typename U>
        requires std::is_constructible_v<T, U &&>
    ClearableArg(U &&value) : m_given(true), m_value(T(std::forward<U>(value)))
    {
    }

    bool isGiven() const { return m_given; }
    void applyTo(std::optional<T> &field) const
    {
        if (m_given)
            field = m_value;
    }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

} // namespace zv

#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace vantrel {

template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

// A value or an error. The project's own small stand-in for std::expected.
template <class T, class E = QString>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    template <class F>
    Result(Failure<F> failure) : m_data(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    const E& error() const { return std::get<1>(m_data); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, E> m_data;
};

struct Done {};

// Success with no value, or an error.
template <class E = QString>
using Status = Result<Done, E>;

inline Done done() { return {}; }

} // namespace vantrel

#pragma once
// The result of a stage that can fail: its value, or an Error that says why in
// one line (what the stage was given and what it needs). Every core stage
// that can fail returns one; the caller decides what the failure means (a
// usage error, an unreadable input).
#include <string>
#include <utility>
#include <variant>

namespace bitloom {

struct Error {
    std::string message;
    bool usage = false;  // the options ask for what cannot be (a usage error), not the input's fault
};

// The value of a stage that gives nothing but success.
struct Done {};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    // The value; only when has_value().
    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    // The error; only when !has_value().
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

}  // namespace bitloom

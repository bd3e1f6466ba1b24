/*
 * Defines an error-as-value result type. Result<T, E> holds either a value or an error in one
 * std::variant, while Result<void, E> holds only an error and a flag. Err wraps a failure so it
 * can be returned directly. Its converting constructor lets an Err of one error type build a
 * Result of another, provided E can be constructed from that type.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace corvane {

// A failure carried as a value; `Err{"text"}` converts into any Result<T, std::string>.
template <class E>
struct Err {
    Err(E e) : error(std::move(e)) {}
    E error;
};
template <class E>
Err(E) -> Err<E>;
// A string literal deduces Err<std::string> rather than Err<const char*>, so the stored message
// owns its characters.
Err(const char*)->Err<std::string>;

// The core's error-as-value result: either a value or an error, never both.
template <class T, class E = std::string>
class [[nodiscard]] Result {
  public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    template <class F>
    Result(Err<F> err) : data_(std::in_place_index<1>, E(std::move(err.error))) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // value() and error() go through std::get, which throws std::bad_variant_access when the other
    // alternative is held, so test ok() first.
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    E& error() & { return std::get<1>(data_); }
    const E& error() const& { return std::get<1>(data_); }
    E&& error() && { return std::get<1>(std::move(data_)); }

  private:
    std::variant<T, E> data_;
};

struct Unit {};

template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    template <class F>
    Result(Err<F> err) : error_(E(std::move(err.error))), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

  private:
    E error_{};
    bool failed_ = false;
};

}  // namespace corvane

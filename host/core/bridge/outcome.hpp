// The answer of work that can fail: a value, or why it failed. Most often the
// failure is a text that the caller passes on (in the end, as a command's
// failure answer); where the caller needs more than text to decide what to
// say (the stage a file command failed at, an errno), E carries that. The one
// way the host core reports a failure it does not throw.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillane {

struct Failure {
  std::string text;
};

template <class T = void, class E = Failure>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // Only when !ok().
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }
  const std::string& failure() const& requires std::same_as<E, Failure> { return error().text; }
  std::string&& failure() && requires std::same_as<E, Failure> { return std::move(std::get<1>(state_).text); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Outcome<void, E> {
 public:
  Outcome() = default;
  Outcome(E failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }

  // Only when !ok().
  const E& error() const& { return *failure_; }
  E&& error() && { return std::move(*failure_); }
  const std::string& failure() const& requires std::same_as<E, Failure> { return failure_->text; }
  std::string&& failure() && requires std::same_as<E, Failure> { return std::move(failure_->text); }

 private:
  std::optional<E> failure_;
};

}  // namespace quillane

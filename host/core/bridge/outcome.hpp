// The answer of work that can fail: a value, or the failure text that the
// caller passes on (in the end, most often, as a command's failure answer).
// The one way the host core reports a failure it does not throw.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quillane {

struct Failure {
  std::string text;
};

template <class T = void>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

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
  const std::string& failure() const& { return std::get<1>(state_).text; }
  std::string&& failure() && { return std::move(std::get<1>(state_).text); }

 private:
  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Failure failure) : failed_(true), failure_(std::move(failure.text)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // Only when !ok().
  const std::string& failure() const& { return failure_; }
  std::string&& failure() && { return std::move(failure_); }

 private:
  bool failed_ = false;
  std::string failure_;
};

}  // namespace quillane

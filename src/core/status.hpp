#pragma once

#include <optional>
#include <string>
#include <utility>

namespace nimbara {

// A value or an error text. Failures cross module edges as values so that nothing throws
// across a thread or out of a command body.
template <typename T>
class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    static Outcome failure(std::string error) { return Outcome(std::nullopt, std::move(error)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

  private:
    Outcome(std::nullopt_t, std::string error) : error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

// Success or an error text.
class Status {
  public:
    Status() = default;
    static Status failure(std::string error) {
        Status s;
        s.failed_ = true;
        s.error_ = std::move(error);
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

  private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace nimbara

// Failures as values: a domain, a code, a message for people and extra detail.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "foundation/Value.h"

namespace kv {

struct Error {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
    Value userInfo;  // a dictionary or nil

    Error() = default;
    Error(std::string d, long c, std::string message, Value info = Value())
        : domain(std::move(d)),
          code(c),
          localizedDescription(std::move(message)),
          userInfo(std::move(info)) {}

    bool operator==(const Error& other) const {
        return domain == other.domain && code == other.code &&
               localizedDescription == other.localizedDescription;
    }
};

// Domains of the stand-in's own errors.
inline constexpr const char* kFoundationErrorDomain = "KVFoundationErrorDomain";
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

// A value or the error that prevented it.
template <class T>
class Result {
  public:
    Result(T value) : data_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : data_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(data_); }
    T& value() & { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const Error& error() const { return std::get<1>(data_); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

  private:
    std::variant<T, Error> data_;
};

// For operations that produce nothing but can fail.
class Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

  private:
    std::optional<Error> error_;
};

}  // namespace kv

/*
 * Return types that callers test before use. In result the presence of the optional value alone
 * means success, while outcome has no value to look for and keeps a flag.
 */
#pragma once
// A value or a Hungarian error text, for operations whose failure the caller shows.

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace qaltin {

template <class T>
class [[nodiscard]] result {
public:
    // The constraint leaves copies and moves of result to the ordinary constructors. In
    // result<QString> a plain string becomes the value; an error is made only through failure().
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, result>)
    result(U&& value) : value_(T(std::forward<U>(value)))  // NOLINT: implicit by design
    {
    }
    static result failure(QString error) { result r; r.error_ = std::move(error); return r; }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Precondition for all the accessors below: ok() is true, since dereferencing an empty
    // optional is undefined.
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const QString& error() const { return error_; }

private:
    result() = default;
    std::optional<T> value_;
    QString error_;
};

// Success or a Hungarian error text.
class [[nodiscard]] outcome {
public:
    outcome() = default;
    static outcome failure(QString error) { outcome s; s.error_ = std::move(error); s.ok_ = false; return s; }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const QString& error() const { return error_; }

private:
    // Success does not depend on error_, so a failure with an empty text is still a failure.
    bool ok_ = true;
    QString error_;
};

}  // namespace qaltin

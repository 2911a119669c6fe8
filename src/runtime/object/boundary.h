#pragma once

#include <type_traits>
#include <utility>

#include "cux/result.h"
#include "runtime/types.h"

// Code inside the library reports a failure by throwing; each interface operation wraps its body in
// a boundary that turns the exception into its result. A throw costs microseconds, so an everyday
// answer, such as a path that is not there, is returned instead.

namespace cux {

/// A result code on its way to a boundary.
struct Failure {
  Result code;
};

[[noreturn, gnu::cold]] void Fail(Result code);

/// Fails with whatever code the boundary has for a null argument.
[[noreturn, gnu::cold]] void FailNullArgument();

/// Passes the failure of a called operation on.
inline void Check(Result result) {
  if (Failed(result)) Fail(result);
}

inline void Require(bool condition, Result otherwise) {
  if (!condition) Fail(otherwise);
}

/// What a pointer argument that may not be null points to.
template <class T>
T& Required(T* argument) {
  if (argument == nullptr) FailNullArgument();
  return *argument;
}

/// Marks a result that deliberately changes nothing.
inline void Ignore(Result /*result*/) {}

/// `value` as the narrower type of a field, which it must fit.
template <class Field>
Field Narrow(u64 value, Result otherwise = ParseResultTooLarge) {
  Require(std::in_range<Field>(value), otherwise);
  return static_cast<Field>(value);
}

/// The codes that a boundary gives to failures that carry none.
struct FailureCodes {
  Result null_argument;
  Result out_of_memory;
  Result unexpected;
};

inline constexpr FailureCodes kRuntimeCodes = {ResultNullArgument, ResultOutOfMemory,
                                               ResultUnexpectedException};
inline constexpr FailureCodes kParserCodes = {ParseResultNullArgument, ParseResultOutOfMemory,
                                              ParseResultFailed};

/// The code of the exception being handled, when it is not a Failure.
Result CodeOfCurrentException(const FailureCodes& codes) noexcept;

/// Runs `body`, which returns a Result or nothing, and lets no exception out.
template <class Body>
Result Boundary(const FailureCodes& codes, Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return ResultOk;
    } else {
      return body();
    }
  } catch (const Failure& failure) {
    return failure.code;
  } catch (...) {
    return CodeOfCurrentException(codes);
  }
}

template <class Body>
Result RuntimeBoundary(Body&& body) noexcept {
  return Boundary(kRuntimeCodes, std::forward<Body>(body));
}

template <class Body>
Result ParserBoundary(Body&& body) noexcept {
  return Boundary(kParserCodes, std::forward<Body>(body));
}

/// Whether a failure tells of what a file holds or lacks. Any other, such as a failed read or
/// allocation, says nothing about the file and may never be taken for "absent".
constexpr bool IsContentFailure(Result result) {
  constexpr u32 kFacilityMask = 0xFFFF0000;
  const bool from_parser = (result & kFacilityMask) == (ParseResultFailed & kFacilityMask);
  // A position outside a memory stream, or a getter's answer to a value of another type.
  if (!from_parser) return result == ResultOutOfRange || result == ResultNullArgument;
  return result != ParseResultOutOfMemory && result != ParseResultFailed;
}

/// Turns the successes that say "nothing was done" into ResultOk.
constexpr Result PlainSuccess(Result result) { return Failed(result) ? result : ResultOk; }

}  // namespace cux

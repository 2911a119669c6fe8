/*
 * Throws failures and, within a handler, sorts the exception in flight into a boundary's own
 * codes.
 */
#include "runtime/object/boundary.h"

#include <new>
#include <stdexcept>

namespace cux {
namespace {

struct NullArgument {};

}  // namespace

void Fail(Result code) { throw Failure{code}; }

void FailNullArgument() { throw NullArgument{}; }

Result CodeOfCurrentException(const FailureCodes& codes) noexcept {
  try {
    // Rethrowing lets the handlers pick by type; with no exception being handled, it would
    // terminate the process.
    throw;
  } catch (const NullArgument&) {
    return codes.null_argument;
  } catch (const std::bad_alloc&) {
    return codes.out_of_memory;
  } catch (const std::length_error&) {
    return codes.out_of_memory;
  } catch (...) {
    return codes.unexpected;
  }
}

}  // namespace cux

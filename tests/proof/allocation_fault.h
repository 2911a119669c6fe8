#pragma once

#include <cstdint>

// This program replaces operator new, so that a test can fail one allocation of the library.

namespace cux::test {

/// While it lives, one allocation that this thread makes inside a LibraryCall fails: the one with
/// the given number or, if that is the XMP toolkit's, the library's own next one.
class AllocationFault {
 public:
  explicit AllocationFault(std::uint64_t number);
  AllocationFault(const AllocationFault&) = delete;
  AllocationFault& operator=(const AllocationFault&) = delete;
  ~AllocationFault();

  bool HasStruck() const { return struck_; }
  /// The number of the allocation behind the failed one.
  std::uint64_t Next() const { return count_; }

  /// Counts an allocation and tells whether it is the one to fail.
  bool Strikes();

 private:
  std::uint64_t number_;
  std::uint64_t count_ = 0;
  bool struck_ = false;
};

/// Marks the time in which allocations are the library's and not the test's.
class LibraryCall {
 public:
  LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
  ~LibraryCall();
};

}  // namespace cux::test

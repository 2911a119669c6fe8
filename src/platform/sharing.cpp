#include "platform/sharing.h"

#include <fcntl.h>

#include <array>
#include <bit>
#include <chrono>
#include <thread>

#include "platform/system_call.h"

// A user of a file holds read locks on marker bytes, far beyond any data, that say what it does and
// what it denies to others, and then looks for others' locks on the opposing markers.

namespace cux::platform {
namespace {

constexpr off_t kFirstMarker = off_t{1} << 62;

/// Sets of markers: bit n is the byte kFirstMarker + n. In this order, those of a user who shares
/// only reading are adjacent, and so are their opposites.
enum Markers : unsigned {
  kReads = 1,
  kDeniesWrite = 2,
  kWrites = 4,
  kDeniesRead = 8,
  kAllMarkers = 15,
  /// Not a claim on sharing: held by a writer for the time that it saves.
  kSaves = 16,
};

constexpr unsigned Opposing(unsigned markers) {
  const auto swap = [markers](unsigned a, unsigned b) {
    return ((markers & a) != 0 ? b : 0) | ((markers & b) != 0 ? a : 0);
  };
  return swap(kReads, kDeniesRead) | swap(kWrites, kDeniesWrite);
}

/// A lock of an open of the file that was closed a moment ago may stay a little longer: until some
/// other task that holds a reference to the open lets go of it, such as one that reads the
/// descriptors of processes. So a conflict counts only once it has lasted through these waits,
/// which a user that holds the file outlasts by far.
constexpr std::array<std::chrono::microseconds, 8> kConflictWaits = {
    std::chrono::microseconds(25),   std::chrono::microseconds(50),  std::chrono::microseconds(100),
    std::chrono::microseconds(200),  std::chrono::microseconds(400), std::chrono::microseconds(800),
    std::chrono::microseconds(1600), std::chrono::microseconds(3200)};

/// Makes the lock call for `count` markers from `first`; false at a conflict. Where the file system
/// has no locks, there is none.
bool LockRun(int descriptor, int command, short type, int first, int count) {
  for (std::size_t waited = 0;; ++waited) {
    struct flock range = {};
    range.l_type = type;
    range.l_start = kFirstMarker + first;
    range.l_len = count;
    if (Retrying(::fcntl, descriptor, command, &range) != 0) {
      if (errno != EAGAIN && errno != EACCES) return true;
    } else if (command != F_OFD_GETLK || range.l_type == F_UNLCK) {
      return true;
    }
    if (waited == kConflictWaits.size()) return false;
    std::this_thread::sleep_for(kConflictWaits[waited]);
  }
}

/// Makes one lock call for each run of adjacent markers; false at the first conflict.
bool LockRuns(int descriptor, int command, short type, unsigned markers) {
  while (markers != 0) {
    const int first = std::countr_zero(markers);
    const int count = std::countr_one(markers >> first);
    markers &= ~0U << (first + count);
    if (!LockRun(descriptor, command, type, first, count)) return false;
  }
  return true;
}

}  // namespace

bool ClaimShare(int descriptor, const FileAccess& access) {
  unsigned markers = 0;
  if (access.read) markers |= kReads;
  if (access.write) markers |= kWrites;
  if (!access.share_read) markers |= kDeniesRead;
  if (!access.share_write) markers |= kDeniesWrite;

  // Who shares nothing conflicts with everyone, so one range serves; and a write lock, which only a
  // writer can take, claims and looks in the same call.
  if (!access.share_read && !access.share_write) {
    if (access.write) return LockRuns(descriptor, F_OFD_SETLK, F_WRLCK, kAllMarkers);
    markers = kAllMarkers;
  }
  return LockRuns(descriptor, F_OFD_SETLK, F_RDLCK, markers) &&
         LockRuns(descriptor, F_OFD_GETLK, F_WRLCK, Opposing(markers));
}

bool IsHeldByOthers(int descriptor) {
  return !LockRuns(descriptor, F_OFD_GETLK, F_WRLCK, kAllMarkers | kSaves);
}

bool ClaimSave(int descriptor) { return LockRuns(descriptor, F_OFD_SETLK, F_WRLCK, kSaves); }

void ReleaseSave(int descriptor) { LockRuns(descriptor, F_OFD_SETLK, F_UNLCK, kSaves); }

}  // namespace cux::platform

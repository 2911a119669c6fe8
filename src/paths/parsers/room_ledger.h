#pragma once

#include <algorithm>

#include "paths/interfaces/parser_interfaces.h"

namespace cux {

/// What the newest saves of ours released in TIFF data that hosts open anew, by the data it lies
/// in. A root without a host keeps it for all that it holds.
class RoomLedger {
 public:
  void Note(const ReleasedRoom& room) {
    std::erase_if(notes_, [&](const ReleasedRoom& note) { return SameData(note, room); });
    if (room.runs.empty()) return;
    if (notes_.size() == kMaxNotes) notes_.erase(notes_.begin());
    notes_.push_back(room);
  }

  void Find(ReleasedRoom& room) const {
    room.fingerprint_wanted = false;
    room.runs.clear();
    if (!room.fingerprint) {
      room.fingerprint_wanted = std::ranges::any_of(
          notes_, [&](const ReleasedRoom& noted) { return noted.data_length == room.data_length; });
      return;
    }
    const auto note = std::ranges::find_if(
        notes_, [&](const ReleasedRoom& noted) { return SameData(noted, room); });
    if (note != notes_.end()) room.runs = note->runs;
  }

 private:
  /// More than the TIFF structures that one file holds in the usual case.
  static constexpr std::size_t kMaxNotes = 16;

  static bool SameData(const ReleasedRoom& a, const ReleasedRoom& b) {
    return a.data_length == b.data_length && a.fingerprint == b.fingerprint;
  }

  /// Oldest first.
  std::vector<ReleasedRoom> notes_;
};

}  // namespace cux

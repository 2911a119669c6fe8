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
    const auto note = std::ranges::find_if(
        notes_, [&](const ReleasedRoom& noted) { return SameData(noted, room); });
    room.runs = note != notes_.end() ? note->runs : std::vector<Extent>();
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

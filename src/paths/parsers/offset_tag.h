#pragma once

#include <concepts>
#include <optional>

#include "paths/interfaces/parser_interfaces.h"

namespace cux {

/// A tag of the maker note that holds an offset in the file. A save keeps it up to date, but only
/// where the file makes use of it: where it is one Long other than 0, and part of no other value.
class OffsetTag {
 public:
  explicit constexpr OffsetTag(const char16_t* path) : path_(path) {}

  const char16_t* Path() const { return path_; }

  /// Stores what `offset_of` gives in the root's latest write, a rebuilt or a staged file, which
  /// starts at `start` of `written`; the position stays. `offset_of` is asked only where the file
  /// makes use of the tag. The root sees the new value once it is re-based.
  template <std::invocable OffsetOf>
  void Patch(HostedRoot& root, CuxStream_i& written, u64 start, OffsetOf&& offset_of) const {
    if (const std::optional<u32> present = Read(root)) {
      Store(root, written, start, *present, offset_of());
    }
  }

  void Patch(HostedRoot& root, CuxStream_i& written, u64 start, u64 offset) const {
    Patch(root, written, start, [offset] { return offset; });
  }

 private:
  /// Empty when the file makes no use of the tag.
  std::optional<u32> Read(HostedRoot& root) const;
  void Store(HostedRoot& root, CuxStream_i& written, u64 start, u32 present, u64 offset) const;

  const char16_t* path_;
};

/// Where the optional-data trailer starts; a save sets it to 0 when there is none.
inline constexpr OffsetTag kTrailerOffsetTag(u"/$(MAKERNOTE)/{ushort=0xD0}");

}  // namespace cux

#pragma once

#include <optional>

#include "paths/interfaces/parser_interfaces.h"

namespace cux {

/// A tag of the maker note that holds an offset in the file. A save keeps it up to date, but only
/// where the file makes use of it: where it is one Long other than 0.
class OffsetTag {
 public:
  explicit constexpr OffsetTag(const char16_t* path) : path_(path) {}

  /// Empty when the file makes no use of the tag.
  std::optional<u32> Read(HostedRoot& root) const;

  /// Stores `offset` in the root's latest write, a rebuilt or a staged file, which starts at
  /// `start` of `written`. The position stays, and so does the root's own value.
  void Patch(HostedRoot& root, CuxStream_i& written, u64 start, u64 offset) const;

  /// Stores `offset` in the root. Once a patched file has become the source, this comes before
  /// the root's Rebase.
  void Set(HostedRoot& root, u64 offset) const;

 private:
  bool NeedsUpdate(HostedRoot& root, u64 offset) const;

  const char16_t* path_;
};

/// Where the optional-data trailer starts; a save sets it to 0 when there is none.
inline constexpr OffsetTag kTrailerOffsetTag(u"/$(MAKERNOTE)/{ushort=0xD0}");

}  // namespace cux

#pragma once

#include <optional>
#include <vector>

#include "cux/formats.h"
#include "paths/changes/placement.h"

namespace cux::jpeg {

/// The low 24 bits of an MP entry's attribute, as CIPA DC-007 defines them.
enum class MpType : u32 { Vga = 0x010001, FullHd = 0x010002, Primary = 0x030000 };

constexpr u32 kMpTypeMask = 0xFFFFFF;

constexpr MpType MpTypeOf(u32 attribute) { return MpType{attribute & kMpTypeMask}; }

/// The entries of a multi-picture index where they lie in a stream. They are found without the
/// segment's parser, so that an index which is kept opaque can follow its images too.
class MpTable {
 public:
  struct Entry {
    MpType type;
    u32 size;
    u32 offset;  ///< From the origin; 0 for the image that holds the index.
  };

  /// Looks into the payload of an MPF segment. What cannot be read gives no entries.
  MpTable(CuxStream_i& stream, Extent payload);

  /// How far the origin of the offsets lies from the start of the payload.
  static u64 OriginOffset();

  const std::vector<Entry>& Entries() const { return entries_; }
  std::optional<u32> NumberOfImages() const { return number_of_images_; }

  // These two write to the stream and leave its position alone.
  void PatchSize(std::size_t entry, u64 size) const;
  void PatchOffset(std::size_t entry, u64 offset) const;

 private:
  void ReadDirectory(ByteView structure, u32 directory);
  void ReadEntries(ByteView structure, u64 offset, u64 length);
  void PatchMpEntryField(std::size_t entry, u32 field_offset, u64 value) const;

  CuxStream_i& stream_;
  u64 origin_;
  ByteOrder order_ = kLittleEndian;
  u64 entries_offset_ = 0;
  std::vector<Entry> entries_;
  std::optional<u32> number_of_images_;
};

}  // namespace cux::jpeg

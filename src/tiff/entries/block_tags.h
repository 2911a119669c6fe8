#pragma once

#include <algorithm>

#include "paths/interfaces/format_interfaces.h"
#include "runtime/object/class_table.h"
#include "tiff/directories/directory_interfaces.h"
#include "tiff/entries/entry_record.h"
#include "tiff/tags.h"

namespace cux::tiff {

/// The parser of the block behind a tag, and the interface that tells it from other parsers.
struct BlockTag {
  u16 tag;
  GUID class_id;
  GUID iid;
};

inline constexpr BlockTag kBlockTags[] = {
    {Tag::ExifIfd, ClassId::ExifBlockParser, CuxBaseExifBlockParsePrivate_i::kIid},
    {Tag::GpsIfd, ClassId::GPSBlockParser, CuxBaseGPSBlockParsePrivate_i::kIid},
    {Tag::InteropIfd, ClassId::InteropBlockParser, CuxBaseInteropBlockParsePrivate_i::kIid},
    {Tag::MakerNote, ClassId::MakerNoteBlockParser, CuxBaseMakerNoteBlockParsePrivate_i::kIid},
    {Tag::Xmp, ClassId::XMPParser, CuxBaseXMPBlockParsePrivate_i::kIid},
    {Tag::Iptc, ClassId::IPTCParser, CuxBaseIPTCBlockParsePrivate_i::kIid},
    {Tag::IptcResource, ClassId::IPTCParser, CuxBaseIPTCBlockParsePrivate_i::kIid},
    {Tag::ImageResources, ClassId::PSIRParser, CuxBasePSIRBlockParsePrivate_i::kIid},
};

constexpr bool MayHoldBlock(u16 tag) {
  // Read for every record of a directory, so asked of the few tags above the least of them.
  constexpr u16 kLeast = std::ranges::min(kBlockTags, {}, &BlockTag::tag).tag;
  static_assert(Tag::Heap >= kLeast);
  return tag >= kLeast &&
         (tag == Tag::Heap || std::ranges::count(kBlockTags, tag, &BlockTag::tag) != 0);
}

/// Whether the tag points at a directory of one of the kinds that have no successors.
inline bool IsDirectoryTag(u16 tag) {
  return tag == Tag::ExifIfd || tag == Tag::GpsIfd || tag == Tag::InteropIfd;
}

/// A block is bytes whatever its type says: editors store IPTC data as LONGs.
inline IFDEntryRecord AsBlockRecord(IFDEntryRecord record) {
  if (FieldByteSize(record.type, 1) == 0) record.type = TiffFieldType::Undefined;
  return record;
}

inline const GUID& ClassOfBlockTag(u16 tag) {
  for (const BlockTag& row : kBlockTags) {
    if (row.tag == tag) return row.class_id;
  }
  Fail(ParseResultInvalidRequest);
}

/// The first tag whose kind of parser this is.
inline u16 GetTagForParser(Block& parser) {
  for (const BlockTag& row : kBlockTags) {
    Ref<CuxUnknown_i> face;
    if (Succeeded(parser.QueryInterface(row.iid, face.PutVoid()))) return row.tag;
  }
  Fail(ParseResultUnexpectedClass);
}

}  // namespace cux::tiff

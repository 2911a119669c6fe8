#pragma once

#include "paths/interfaces/parser_interfaces.h"

namespace cux::jpeg {

/// A segment parser as the JPEG root sees it, beside the operations of a block. Its Init and sizes
/// are about payloads alone, while its WriteAt writes whole segments, marker and length included.
struct CuxBaseJPEGMarkerParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("A7F9A9A3-6BE4-6B4D-8196-CBC777A02B74");

  /// Offers the payload at the stream's position as a further part of the block. One that does not
  /// belong to it gives ParseResultBadFormat and changes nothing. The position is left anywhere.
  virtual Result AppendSegment(u32 length, CuxStream_i* stream) = 0;
  /// The number of segments that WriteAt writes. A parser without the operation writes one.
  virtual Result GetSegmentCount(u32* count) = 0;
  /// Copies the 32 characters, with no NUL, that tie extended XMP to its standard packet.
  virtual Result GetExtendedXmpGuid(char* guid) = 0;
  /// The payload of one of the segments, as an Undefined array; a negative index is the first.
  virtual Result GetSegmentData(i32 index, CuxVariant_i* out) = 0;
  /// HostedRoot::ReadNoteLongAt, for the path that stands at the segment's first element.
  virtual Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) = 0;
};

struct CuxBaseJPEGSOFParserPrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("B737CECA-C463-EC43-81CA-10B6B326F048");

  /// The marker that the frame header is written with.
  virtual Result SetMarker(u16 marker) = 0;
};

}  // namespace cux::jpeg

#pragma once

#include "paths/interfaces/parser_interfaces.h"
#include "runtime/object/component.h"

// What one format needs of another beyond the common parser interfaces.

namespace cux {

struct CuxBaseXMPBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("B3267169-AAE5-C94F-96AB-D4D24A83D62F");

  /// Writes the bare metadata element, without wrapper or padding, at the stream's position.
  virtual Result ExportPacket(CuxStream_i* out) = 0;
  /// The UTF-8 path below which this parser's own paths start.
  virtual Result SetBasePath(const char* path) = 0;
  /// The step by which the packet's space grows when an edit overflows it.
  virtual Result SetPaddingUnit(const u32* unit) = 0;
  /// The packet's length without padding.
  virtual Result GetSerializedSize(u32* size) = 0;

  // For extended XMP. Nodes travel whole, with their languages and qualifiers. Both operations are
  // edits like a set: they open a new packet, and a failure leaves this one as it was.

  /// Copies in all properties of `extended`. A struct that both have is joined field by field; any
  /// other property that both have is replaced.
  virtual Result MergeExtended(CuxBaseXMPBlockParsePrivate_i* extended) = 0;
  /// Moves properties to `extended`, in the order of the listing and structs field by field, until
  /// GetSerializedSize is below `limit` or only xmpNote:HasExtendedXMP, which stays, is left. This
  /// packet then has no padding.
  virtual Result MoveToExtended(CuxBaseXMPBlockParsePrivate_i* extended, u32 limit) = 0;
  /// Clears what GetModifiedFlags and the modification status report. The edits stay, and the
  /// packet is still written with them.
  virtual Result ForgetChanges() = 0;
};

constexpr u32 kXmpPaddingUnit = 2560;

template <class XmpParser>
void SetXmpPaddingUnit(XmpParser& parser, u32 unit = kXmpPaddingUnit) {
  Check(Query<CuxBaseXMPBlockParsePrivate_i>(parser)->SetPaddingUnit(&unit));
}

/// Marks the IPTC parser.
struct CuxBaseIPTCBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("D13A0959-411B-F647-A53A-0EC24DBFD939");
};

/// Marks the image-resource parser.
struct CuxBasePSIRBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("8A4A75AA-2BB5-5F4D-AB5E-0055F4E18476");
};

struct CuxBaseOptionalBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("A3BD6075-38AA-994A-B2B1-D10F7EA86D45");

  /// The number, written little-endian, with which the trailer and so the file ends.
  virtual Result SetFooterTail(u32 value) = 0;
};

struct CuxBaseJpegParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("3C9432EA-BF48-4F43-A22C-784B9AB91FD2");

  /// Opens the `length` bytes at the stream's position. Bytes that do not end as a JPEG does give
  /// ParseResultBadFormat and leave the position alone.
  virtual Result OpenEmbedded(CuxStream_i* stream, u32 length, u64 base,
                              CuxBaseParsePrivate_i* parent) = 0;
};

/// A TIFF structure as a host that bounds its size sees it.
struct CuxBaseTiffParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("36E51D70-C38D-43D3-80F3-77E1745650D5");

  /// How many of the bytes that a save would write now are zeros at the end of the data that a
  /// save which grows the structure fills first, as it keeps the layout: 0 where such a save would
  /// lay the structure out anew.
  virtual Result GetSpareRoom(u64* spare) = 0;
};

constexpr u32 kHeapContainerHeaderSize = 26;

struct CuxBaseOffsetTableParserPrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("F0A6C97C-BC54-BD4B-94A4-4B43575E15F0");

  virtual Result SetParserType(u32 type) = 0;
  /// Keeps a copy of the container header, to be written in front of the heap.
  virtual Result SetContainerHeader(const u8* header) = 0;
  /// Writes the changed records into a copy of the heap that lies `base` bytes earlier.
  virtual Result UpdateDirectory(CuxStream_i* stream, u32 base) = 0;
};

}  // namespace cux

#pragma once

#include "jpeg/segments/marker_parser.h"
#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {

/// The base of the parsers of a payload that is a signature and then a TIFF structure. A hosted
/// root reads and writes the structure; this class adds the framing and the segment's size limit.
class TiffSegmentParser : public CuxJPEGMarkerParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result LoadAll() override;
  u32 GetByteOrder() override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;
  Result SetByteOrder(u32 order) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

  Result GetSegmentCount(u32* count) override;
  Result GetSegmentData(i32 index, CuxVariant_i* out) override;
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) override;

 protected:
  struct Format {
    ParserType parser_type;
    u16 marker;
    std::string_view signature;
    /// The signature and the zeros that follow it, which are not examined.
    u32 header_size;
    GUID root_class_id;
    u32 key;  ///< Of the element that stands for the TIFF structure.
    /// Whether a path may go straight to "ifd".
    bool key_is_optional;
  };

  explicit TiffSegmentParser(const Format& format);

 private:
  ChangeFlags Changes() override;
  u64 PayloadSize() override;

  bool HasLiveRoot() const { return root_ && !WasRemoved(*root_); }
  /// Leaves the path at what the root is to see, or tells why it does not lead there.
  Result Route(const PathStep& step) const;
  /// The same, for an operation that needs the root to be there.
  Result RouteToLiveRoot(const PathStep& step) const;

  Ref<HostedRoot> CreateHostedRoot();
  Ref<HostedRoot> OpenHostedRoot(CuxStream_i& stream, u64 base, u32 size);
  void ReplaceRoot(Ref<HostedRoot> root);
  void SetTiffFromValue(CuxVariant_i& value);
  Result SetInRoot(CuxPathBlockList_i* path, CuxVariant_i* value);
  /// Refuses a set that, by an estimate, would make the payload outgrow a segment.
  void CheckSegmentSize(CuxPathBlockList_i& path, CuxVariant_i& value);
  /// The zeros at the end of the live root's data that a save which keeps the layout fills first.
  u64 SpareRoom();
  Bytes Header() const;

  const Format& format_;
  Ref<HostedRoot> root_;
  bool root_replaced_ = false;
  /// Whether the root may differ from what it read. Until then it writes as many bytes as that.
  bool root_edited_ = false;
};

}  // namespace cux::jpeg

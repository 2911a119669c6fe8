#pragma once

#include <optional>

#include "jpeg/root/image_writer.h"
#include "jpeg/root/segment_names.h"
#include "paths/interfaces/format_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/root_parser.h"
#include "paths/parsers/trailer_host.h"

namespace cux::jpeg {

/// The root of a JPEG, be it a file or a picture inside one. Its children are the marker segments,
/// the multi-picture images and the optional-data trailer. Scans are never decoded.
///
/// A save over the source leaves nothing of the old tree behind: the root reads the new file as it
/// read the old one, on first need. So what it reports is what the file holds.
class CuxJPEGParser : public Extended<HostableRootParser, CuxBaseJpegParsePrivate_i> {
 public:
  CuxJPEGParser() : Extended(kFormatJpeg) {}

  // Opening and identity: jpeg_parser.cpp.
  Result Open(CuxStream_i* stream, u64 base) override;
  Result OpenEmbedded(CuxStream_i* stream, u32 length, u64 base,
                      CuxBaseParsePrivate_i* parent) override;
  Result SetSize32(u32 size) override;
  Result SetFormatCode(u32 code) override;
  Result OpenOptionalData() override;
  Result LoadAll() override;
  Result DetermineFileKind() override;
  u32 GetFileKind() override;
  u32 GetParserType() override { return kJpegFileFormat; }
  u32 GetFileFormat() override { return kJpegFileFormat; }
  Result SetByteOrder(u32 /*order*/) override { return ResultNotSupported; }

  // Requests by path: jpeg_paths.cpp.
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;
  Result GetOffsetOfText(const char16_t* path, u32* offset, bool* found) override;

  // Changes, sizes and writing: jpeg_save.cpp.
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  /// Leaves out the multi-picture images.
  Result GetSize(u64* size) override;
  /// All that WriteAt writes.
  Result GetSize32(u32* size) override;
  Result Save(CuxStream_i* target) override;
  Result WriteTo(CuxStream_i* target) override;
  Result WriteAt(CuxStream_i* target, u64 base) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;

 private:
  /// A whole written JPEG: the first `length` bytes of `store`.
  struct Written {
    Ref<CuxStream_i> store;
    u64 length;
  };

  Result UpdateFileKind();
  SegmentList& Segments();
  MpImages& Images();
  /// The range of the source from the SOI up to the trailer.
  Extent Body();
  void LoadScanAndEndOfImage();
  SegmentHit FindSegment(SegmentAddress address);
  void ForgetTree() noexcept;
  void Close() noexcept;

  template <class Request>
  Result OnSegment(const PathStep& step, Request&& request);
  Result SetChild(const PathStep& step, CuxPathBlockList_i& path, CuxVariant_i* value);
  Result RemoveChild(const PathStep& step, CuxPathBlockList_i& path);
  void HeedIndexNotice(const PathStep& removed);
  Result ListChildren(CuxPathBlockList_i* path, CuxVariant_i* names, SharedAppNames style);
  std::vector<std::u16string> OwnChildNames(SharedAppNames style);
  Result GetRelativeOffsetOfAt(CuxPathBlockList_i* path, u32& offset, bool& found);

  /// The flags of all but the trailer.
  ChangeFlags ImageFlags() const;
  ChangeFlags Flags() const;
  bool CanBeCopied() const;
  u64 WrittenSize();
  ImageWriter NewImageWriter();
  void RequireEditsWithinFile();
  void WriteEditsInPlace(CuxStream_i& stream);
  Written WriteToStore();
  Written Rebuild();
  void WriteWhole(CuxStream_i& target, u64 base);
  void RequireResizable();
  void SaveInPlace(CuxStream_i* target);
  void SaveRebuilt(CuxStream_i* target);

  /// The length that a host has given; 0 when the JPEG ends with its stream.
  u32 given_length_ = 0;
  /// From the SOI to the end of the trailer.
  u64 length_ = 0;
  /// Empty until the header has been walked.
  std::optional<SegmentList> segments_;
  /// Empty until the multi-picture index has been read.
  std::optional<MpImages> images_;
  TrailerHost optional_data_{*this};
  WriteRecords<Extent> writes_;
  /// The status of another root has told of segments that are gone.
  bool structure_changed_ = false;
  /// The kind of a file is that of its content as opened. Few clients ask for it, so it is worked
  /// out when one does, or before an edit that would hide it.
  bool file_kind_due_ = false;
  /// The file was saved empty and is closed: nothing can be edited until it is opened again.
  bool emptied_ = false;
};

}  // namespace cux::jpeg

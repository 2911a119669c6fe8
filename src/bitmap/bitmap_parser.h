#pragma once

#include "bitmap/header_parser.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/root_parser.h"

namespace cux::bitmap {

/// The root of a Windows or OS/2 bitmap. Only the headers are addressable; all that follows them,
/// palette, masks and pixels, is carried through as one run of bytes.
class CuxBitmapParser : public CuxRootParser {
 public:
  CuxBitmapParser() : CuxRootParser(kFormatNone) {}

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  /// On a root that was never opened, it starts a new header.
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override { return header_ ? ResultOk : ParseResultNotOpened; }
  /// With the source as its target it is a save.
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override { return kNoByteOrder; }
  u32 GetParserType() override { return kBitmapFileFormat; }
  Result Save(CuxStream_i* target) override;
  u32 GetFileFormat() override { return kBitmapFileFormat; }
  /// Worked out once, from the sign of the height.
  u32 GetFileKind() override;
  u32 GetModelId() override { return 0; }
  Result SetByteOrder(u32 /*order*/) override { return ResultNotApplicable; }
  u32 GetDetectedFileType() override { return kDetectedType; }
  /// A bitmap always starts at position 0.
  Result Open(CuxStream_i* stream, u64 base) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;

 private:
  /// Not kDetectedBitmap: this root runs no detection, and clients know it by this answer.
  static constexpr u32 kDetectedType = 1;

  void Reset();
  Ref<CuxBitmapHeaderParser> NewHeader();
  /// The file header that a value holds, as an object or as the bytes of both headers.
  Ref<CuxBitmapHeaderParser> HeaderOf(CuxVariant_i& value);
  u64 HeaderSize() const { return header_ ? WrittenSizeOf(*header_) : 0; }
  /// Writes the file at the position of a stream other than the source.
  void Write(CuxStream_i& target) const;

  /// Null until the root is opened or set.
  Ref<CuxBitmapHeaderParser> header_;
  /// What follows the headers in the source, whatever their fields say.
  Extent body_;
  ChangeFlags flags_;
};

}  // namespace cux::bitmap

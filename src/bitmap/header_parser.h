#pragma once

#include "bitmap/field_header.h"

namespace cux::bitmap {

/// Marks a file header.
struct CuxBaseBitmapHeaderParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("E1C99558-F470-C84B-B15C-432A91FDD251");
};

/// The 14-byte file header, with the core or info header as its child. It never interprets its
/// fields: keeping the sizes and offsets true is the client's business.
class CuxBitmapHeaderParser : public Extended<FieldHeader, CuxBaseBitmapHeaderParsePrivate_i> {
 public:
  CuxBitmapHeaderParser();

  /// Null while a new file header has none.
  const FieldHeader* InfoHeader() const { return child_.Get(); }

 private:
  void DecodeFields(ByteView following) override;
  Result CheckFieldStep(const PathStep& step) const override;
  Result SetElement(const PathStep& step, CuxPathBlockList_i& path, CuxVariant_i& value) override;

  /// An empty core or info header.
  Ref<FieldHeader> CreateInfoParser(u32 key);
  /// The header of `size` bytes with which `bytes` start; another size than the two known fails
  /// with `otherwise`.
  Ref<FieldHeader> DecodeInfoHeader(u64 size, ByteView bytes, Result otherwise);
  /// The core or info header that a value holds, as an object or as bytes.
  Ref<FieldHeader> InfoHeaderOf(CuxVariant_i& value);
};

}  // namespace cux::bitmap

#pragma once

#include <array>
#include <bitset>

#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"
#include "paths/parsers/block_parser.h"
#include "paths/parsers/field_table.h"

namespace cux::bitmap {

constexpr u32 kFileHeaderSize = 14;
constexpr u32 kCoreHeaderSize = 12;
constexpr u32 kInfoHeaderSize = 40;

/// All that sets one of the three headers apart.
struct HeaderLayout {
  GUID class_id;
  u32 key;
  ParserType parser_type;
  u32 size;
  std::span<const Field> fields;
};

/// The bytes of a whole header: an array of Byte or Undefined.
Bytes HeaderBytesOf(CuxVariant_i& value);

/// Answers GetModifiedFlags, of whose outputs the caller may leave out all but one.
Result ReportFlags(const ChangeFlags& flags, bool* modified, bool* size_changed, bool* removed);

/// A header of fixed fields, which is read whole or built field by field. Until it has all of them
/// it is written as nothing. Values are never checked when they are set.
class FieldHeader : public CuxBlockParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result GetValue(const char16_t* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValue(const char16_t* path, CuxVariant_i* value) override;
  Result Remove(const char16_t* /*path*/) override { return ParseResultNotImplemented; }
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result Exists(const char16_t* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override { return parsed_ ? ResultOk : ParseResultNotOpened; }
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override { return kNoByteOrder; }
  u32 GetParserType() override { return layout_.parser_type; }
  /// Reads at the stream's position, and keeps nothing of the stream.
  Result OpenStream(CuxStream_i* stream) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result SetByteOrder(u32 /*order*/) override { return ResultNotApplicable; }

  /// Opens the parser on the header at the start of `bytes`, or fails with ParseResultBadFormat.
  void Decode(ByteView bytes);
  /// Appends what WriteTo writes.
  void Encode(Bytes& out) const;
  bool IsComplete() const { return present_.count() == layout_.fields.size(); }

  const HeaderLayout& Layout() const { return layout_; }
  /// The value of one of the layout's fields, with its sign.
  i64 NumberOf(u32 key) const;

 protected:
  static constexpr bool kRequiresNullOut = true;

  explicit FieldHeader(const HeaderLayout& layout) : layout_(layout) {}

  /// Checks the fields just read, and decodes what belongs to them of the bytes that follow.
  virtual void DecodeFields(ByteView following) = 0;
  /// The code for an element that is no field of any header: one with indexes or with children.
  virtual Result CheckFieldStep(const PathStep& step) const = 0;
  /// Sets a value at the element of `step`, which is a field unless a class knows more.
  virtual Result SetElement(const PathStep& step, CuxPathBlockList_i& path, CuxVariant_i& value);

  /// The header that follows this one in the file and stands below it in the tree, or null.
  Ref<FieldHeader> child_;

 private:
  static constexpr std::size_t kMaxFields = 11;

  FieldTable Table() const { return {layout_.fields, kLittleEndian}; }
  bool IsPresent(const Field* field) const;
  bool IsChild(const PathStep& step) const { return child_ && step.Is(child_->layout_.key); }
  std::vector<std::u16string> Names() const;
  Ref<Block> Clone();

  const HeaderLayout& layout_;
  std::array<u8, kInfoHeaderSize> record_{};
  /// Which of the layout's fields have a value.
  std::bitset<kMaxFields> present_;
};

}  // namespace cux::bitmap

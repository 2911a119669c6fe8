#pragma once

#include "zrw/heap/record_tag.h"
#include "zrw/records/record_node.h"

namespace cux::zrw {

/// A record that holds numbers, bytes or one text, as its tag says. A shorter value leaves the
/// record's later bytes as they are.
class CuxRecordEntryNode : public RecordNode {
 public:
  CuxRecordEntryNode(u16 tag, ByteSpan value, ByteOrder order)
      : CuxRecordEntryNode(tag, value, order, DataTypeOf(tag)) {}

  Result GetValueAt(const PathStep& step, CuxVariant_i& out) final;
  Result SetValueAt(const PathStep& step, CuxVariant_i& value) final;
  Result GetChildNamesAt(const PathStep& step, CuxVariant_i& names) final;
  bool ExistsAt(const PathStep& step) final;
  void LoadAll() final {}

  bool IsChanged() const final { return flags_.modified || flags_.removed; }
  bool IsRemoved() const final { return flags_.removed; }
  Ref<Status> GetModificationStatus() const final { return NewStatus(tag_, flags_); }
  void SetModificationStatus(Status& status) final { flags_ |= StatusFlags(status, tag_); }

  void WriteChanges(CuxStream_i& stream, u64 position) const final;
  void ForgetChanges() final { flags_ = {}; }

 protected:
  using Indexes = std::vector<u32>;

  CuxRecordEntryNode(u16 tag, ByteSpan value, ByteOrder order, DataType type);

  /// The indexes of a read: each must lie below `count`, and none are left when one is [*].
  static Indexes ReadIndexes(Indexes indexes, u64 count);

  virtual void GetValue(const Indexes& indexes, CuxVariant_i& out) const;
  /// Changes nothing when it fails.
  virtual void SetValue(const Indexes& indexes, CuxVariant_i& value);
  virtual bool IndexesInRange(const Indexes& indexes) const;
  virtual std::u16string DecodeText(std::string_view bytes) const;
  virtual Bytes VariantToFileBytes(CuxVariant_i& value) const;

  void RequireOwnType(CuxVariant_i& value) const;

  const ByteSpan value_;

 private:
  bool IsText() const { return type_ == VariantType::Text; }
  u64 Count() const;
  ByteSpan Element(u32 index) const;
  void SetElement(u32 index, CuxVariant_i& value);
  void SetElements(const Indexes& indexes, CuxVariant_i& value);

  const u16 tag_;
  const ByteOrder order_;
  /// Empty for a record that has no value form.
  const VariantType type_;
  ChangeFlags flags_;
};

/// The user comment, which is bytes although its tag says text.
class CuxRecordEntryUserCommnetNode final : public CuxRecordEntryNode {
 public:
  CuxRecordEntryUserCommnetNode(u16 tag, ByteSpan value, ByteOrder order)
      : CuxRecordEntryNode(tag, value, order, DataType::Bytes) {}
};

}  // namespace cux::zrw

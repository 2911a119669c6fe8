#pragma once

#include "movie/interfaces/box_node_interfaces.h"
#include "runtime/object/component.h"

namespace cux::movie {

/// The unused bytes of a list. It is nothing but a size, and is written as a 'free' box or, where
/// none fits, as zeros.
class CuxAtomFreeNode : public Component<CuxBaseAtomFreeNodePrivate_i> {
 public:
  explicit CuxAtomFreeNode(u64 size = 0) : size_(size) {}

  Result InitNew(u32 type) override { return Init(0, type, nullptr); }
  Result Init(u32 size_field, u32 type, CuxStream_i* stream) override;
  Result GetPayloadSize(u64* size) override;
  Result GetSize(u64* size) override;
  Result WriteAt(CuxStream_i* target, u64 base) override;
  Result IsRemoved(bool* removed) override;
  Result SetFormatCode(u32) override { return ResultOk; }
  Result SetParent(CuxBaseParsePrivate_i*) override { return ResultOk; }
  CuxBaseAtomBlockParsePrivate_i* GetChildParser() override { return nullptr; }
  Result Clone(CuxUnknown_i** out) override;

  Result SetSize(u64 size) override;
  Result SetFlags(u32 flags) override;
  u32 GetFlags() override { return flags_; }
  Result Grow(u64 count) override;
  Result Shrink(u64 count) override;
  bool CanHold(i64 growth) override { return std::cmp_less_equal(growth, size_); }

  // It holds no values and has no place of its own.
  Result GetValueAt(CuxPathBlockList_i*, CuxVariant_i*, const u32*, u32) override { return kNone; }
  Result SetValueAt(CuxPathBlockList_i*, CuxVariant_i*, const u32*, u32) override { return kNone; }
  Result RemoveAt(CuxPathBlockList_i*, const u32*, u32) override { return kNone; }
  Result GetChildNamesAt(CuxPathBlockList_i*, CuxVariant_i*, const u32*, u32) override {
    return kNone;
  }
  Result ExistsAt(CuxPathBlockList_i*, bool*, const u32*, u32) override { return kNone; }
  Result GetModifiedFlags(bool*, bool*, bool*) override { return kNone; }
  Result LoadAll() override { return kNone; }
  Result WriteTo(CuxStream_i*) override { return kNone; }
  Result WriteInPlace(CuxStream_i*) override { return kNone; }
  Result Rebase(CuxStream_i*) override { return kNone; }
  Result DropWriteRecords(Drop) override { return kNone; }
  Result GetOffsetOf(CuxPathBlockList_i*, u32*, bool*) override { return kNone; }
  Result GetModificationStatus(Status**) override { return kNone; }
  Result SetModificationStatus(Status*) override { return kNone; }

  u64 Size() const { return size_; }

 private:
  static constexpr Result kNone = ParseResultNotImplemented;

  bool IsResizable() const { return (flags_ & kPaddingResizable) != 0; }

  u64 size_;
  u32 flags_ = 0;
};

}  // namespace cux::movie

#pragma once

#include "paths/changes/placement.h"
#include "paths/changes/status.h"
#include "paths/parsers/parent_link.h"
#include "paths/parsers/text_paths.h"

namespace cux {

/// What GetByteOrder answers for data that has none.
constexpr u32 kNoByteOrder = 0xFFFFFFFF;

/// The base of every parser of one block: a range of a stream that its parent has located. An
/// operation that a class does not supply answers ParseResultNotImplemented.
class CuxBlockParser : public WithTextPaths<Component<Block, CuxBaseParsePrivate_i>> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override;
  Result OpenStream(CuxStream_i* stream) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result GetSize32(u32* size) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result GetLinkedBlock(i32 n, Block** out) override;
  Result SetMinimumLength(u32 length) override;
  Result SetLinkedBlock(Block* next) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result IsRemoved(bool* removed) override;
  Result SetByteOrder(u32 order) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

  // These have a body that serves most classes.
  u32 GetParserType() override { return 0; }
  Result DropWriteRecords(Drop how) override;
  Result SetFormatCode(u32 code) override;
  Result SetParent(CuxBaseParsePrivate_i* parent) override;
  Result CheckLeafIndex(BlockInfo_i* block) override;
  Result NotifyChange(u16 code, bool flag) override { return parent_.NotifyChange(code, flag); }
  Result NotifyValue(u32 value) override { return parent_.NotifyValue(value); }
  Result NoteReleasedRoom(const ReleasedRoom& room) override {
    return parent_.NoteReleasedRoom(room);
  }
  Result FindReleasedRoom(ReleasedRoom* room) override { return parent_.FindReleasedRoom(room); }

 protected:
  /// A block's own paths have no macros.
  Ref<CuxPathBlockList_i> ParseText(const char16_t* text) override;

  /// A new block of another class with this one as its parent.
  Ref<Block> NewChild(const GUID& class_id);

  /// An independent copy without a parent: a new block of `class_id`, initialised on what WriteTo
  /// gives, with this block's format code, byte order and modification status.
  Ref<Block> CloneAs(const GUID& class_id);

  /// The body of WriteAt: runs `write(stream)`, records the bytes it covered and reports where.
  template <class Write>
  Result RecordedWrite(CuxStream_i* stream, u64 base, u32* written_offset, Write&& write) {
    return ParserBoundary([&] {
      CuxStream_i& target = Required(stream);
      const u64 offset = placement_.Record(target, base, [&] { write(target); });
      if (written_offset) *written_offset = static_cast<u32>(offset);
    });
  }

  u32 format_code_ = kFormatNone;
  ByteOrder byte_order_ = kLittleEndian;
  Ref<CuxStream_i> stream_;
  Placement placement_;
  ParentLink parent_;
  ChangeFlags flags_;
  bool parsed_ = false;
};

/// The base of the blocks whose format fixes their byte order, with the bodies that they share.
class FixedOrderBlockParser : public CuxBlockParser {
 public:
  /// Loads nothing, but the block must be parsed.
  Result LoadAll() override { return parsed_ ? ResultOk : ParseResultNotOpened; }
  u32 GetByteOrder() override { return byte_order_; }
  /// The same as GetSize.
  Result GetSize32(u32* size) override;
  Result IsRemoved(bool* removed) override;
  Result SetByteOrder(u32 /*order*/) override { return ResultNotApplicable; }
};

}  // namespace cux

#pragma once

#include <string>

#include "metablocks/xmp/object_merge.h"
#include "metablocks/xmp/packet.h"
#include "metablocks/xmp/target.h"
#include "paths/interfaces/format_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/block_parser.h"

namespace cux::metablocks::xmp {

/// One XMP packet, read from a range of a stream or new. A struct, or an item that is no text,
/// reads as another such parser that holds a copy of the node and whose paths start at it.
class CuxXMPParser : public Extended<FixedOrderBlockParser, CuxBaseXMPBlockParsePrivate_i> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValue(const char16_t* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;

  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override { return parsed_ ? kNoByteOrder : ParseResultNotOpened; }
  u32 GetParserType() override { return kXmpParserType; }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result GetLinkedBlock(i32 n, Block** out) override;
  /// Reserves `length` bytes, which may be fewer than before, or what the packet needs.
  Result SetMinimumLength(u32 length) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

  Result ExportPacket(CuxStream_i* out) override;
  Result SetBasePath(const char* path) override;
  Result SetPaddingUnit(const u32* unit) override;
  Result GetSerializedSize(u32* size) override;
  Result MergeExtended(CuxBaseXMPBlockParsePrivate_i* extended) override;
  Result MoveToExtended(CuxBaseXMPBlockParsePrivate_i* extended, u32 limit) override;
  Result ForgetChanges() override;

 protected:
  static constexpr bool kRequiresNullOut = true;

  /// Reads the text as XMP elements, below the base path.
  Ref<CuxPathBlockList_i> ParseText(const char16_t* text) override;

 private:
  void Load();
  void Parse();
  /// Opens the parser on its first use; without a stream, as an empty packet.
  void EnsureMeta();
  /// The properties of an open parser.
  const Model& Properties();

  u32 WrittenSize() { return parsed_ ? packet_.WrittenSize() : packet_.ReservedSize(); }
  const ChangeFlags& CurrentFlags();
  void Write(CuxStream_i& target);

  template <class Change>
  void Edit(Change&& change) {
    packet_.Edit(padding_unit_, std::forward<Change>(change));
    flags_.modified = true;
  }

  Ref<CuxXMPParser> CreateSubtreeParser(const Target& target);
  /// Whether the steps lead to the node that a sub-tree parser holds, where that is a struct
  /// without fields: the packet then has no node for it.
  bool IsOwnEmptyNode(const Steps& steps);
  /// What an object brings to a node: the nodes of an XMP parser, or what any parser lists.
  struct ObjectMerge {
    CuxXMPParser* source;
    Steps from;
    ListedTexts texts;
  };
  /// Everything is read from the objects before the model changes, so that a refusal changes
  /// nothing.
  void SetFromObjectValue(const Target& target, CuxVariant_i& value);
  ObjectMerge ReadSubtreeObject(CuxUnknown_i& object, const Steps& to);

  Packet packet_;
  /// The size against which an edit counts as a change of size.
  u32 settled_size_ = 0;
  u32 padding_unit_ = 0;
  std::u16string base_path_;
  /// Something inside the packet was deleted since the last save.
  bool element_removed_ = false;
  /// Why the stored bytes could not be read, once they could not.
  Result refusal_ = ResultOk;
};

}  // namespace cux::metablocks::xmp

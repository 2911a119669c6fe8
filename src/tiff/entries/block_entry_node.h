#pragma once

#include "tiff/entries/entry_node.h"

namespace cux::tiff {

/// An entry whose value is a nested block. It owns the block's parser, hands it the rest of a path
/// and writes it as a value of single bytes. A subclass needs to supply no more than
/// CreateChildParser.
class CuxIFDEntryBlockNode : public CuxIFDEntryNode {
 public:
  using CuxIFDEntryNode::CuxIFDEntryNode;

  void InitFromStream(const IFDEntryRecord& record) override;

  Result GetValueAt(const EntryRequest& request, CuxVariant_i& out) override;
  Result SetValueAt(const EntryRequest& request, CuxVariant_i& value) override;
  Result RemoveAt(const EntryRequest& request) override;
  Result GetChildNamesAt(const EntryRequest& request, CuxVariant_i& names) override;
  Result ExistsAt(const EntryRequest& request, bool& exists) override;
  std::optional<u32> GetValueLocation(const EntryRequest& request) override;

  void LoadAll() override;
  void SetByteOrder(ByteOrder order) override;
  void SetFormatCode(u32 code) override;
  CuxMetaBlockParser* ChildDirectory() override;

  ChangeFlags GetModifiedFlags() override;
  Ref<Status> GetModificationStatus() override;
  void SetModificationStatus(Status& status) override;

  u64 GetSize() override;
  bool FitsRecord() override;
  void WriteValueData(const TiffTarget& target) override;
  void WriteInPlace(const TiffTarget& target) override;
  void DropWriteRecords(Drop how) override;

 protected:
  /// A parser for the block that is not opened yet: CreateChildParserByClsid of its class.
  virtual Ref<Block> CreateChildParser() = 0;
  /// A parser on the block at `extent` of `source`.
  virtual Ref<Block> OpenChild(const TiffSource& source, Extent extent);
  /// The parser that a set below a missing block starts from.
  virtual Ref<Block> NewEmptyChild();
  /// Replaces the whole block by bytes, or by a parser of the kind that belongs to the tag.
  virtual void SetValueFromParser(CuxVariant_i& value);
  /// Runs when an edit has made or replaced the block.
  virtual void OnChildReplaced() { flags_.MarkResized(); }
  /// Removes the entry and drops the block.
  virtual void MarkModified();

  /// What the record of the block is written as: the type that the file stored it with where that
  /// has units of single bytes, which validators judge by the tag, and else UNDEFINED.
  TiffFieldType BlockType() const;
  RecordBody NewRecord(ByteOrder order) override;
  /// The record of a block that stays where it lies and has `size` bytes.
  virtual RecordBody RecordInPlace(u64 size, ByteOrder order) const;

  /// A new block of that class, with the owner as its parent.
  Ref<Block> CreateChildParserByClsid(const GUID& class_id) const;
  /// Makes the bytes of `block` the new child.
  void ReplaceChild(CuxStream_i& block);

  /// Runs `open`, and keeps the block of the record as bytes when it finds the block unreadable.
  /// Such a block is read as bytes, can be removed or replaced, and is carried through a save.
  template <class Open>
  void OpenOrKeepAsBytes(Open&& open) {
    const Result result = ParserBoundary([&] { open(); });
    if (IsContentFailure(result)) return KeepAsBytes();
    Check(result);
  }

  /// Writes the block at the target's position, enters its offset and returns its size.
  u32 WriteChild(const TiffTarget& target);

  /// Null while the entry is new, removed or empty.
  Ref<Block> child_;

 private:
  void KeepAsBytes();

  bool kept_as_bytes_ = false;
};

}  // namespace cux::tiff

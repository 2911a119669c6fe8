#pragma once

#include "tiff/entries/block_entry_node.h"

// The block entries whose block is data of another format.

namespace cux::tiff {

/// An XMP packet, IPTC datasets or image resources. A block that has not grown stays in its place.
class CuxIFDEntryMassBlockNode : public CuxIFDEntryBlockNode {
 public:
  using CuxIFDEntryBlockNode::CuxIFDEntryBlockNode;

  void InitFromStream(const IFDEntryRecord& record) override;
  ChangeFlags GetModifiedFlags() override;
  void WriteInPlace(const TiffTarget& target) override;

 protected:
  Ref<Block> CreateChildParser() override;
  void OnChildReplaced() override { flags_.modified = replaced_ = true; }
  RecordBody NewRecord(ByteOrder order) override;
  virtual u32 XmpPaddingUnit() const;

 private:
  bool replaced_ = false;
};

/// The XMP packet of a raw file, which gets more room because such a file is costly to rebuild.
class CuxIFDEntryRawBlockNode : public CuxIFDEntryMassBlockNode {
 public:
  using CuxIFDEntryMassBlockNode::CuxIFDEntryMassBlockNode;

 protected:
  Ref<Block> NewEmptyChild() override;
  u32 XmpPaddingUnit() const override;
};

/// A heap of image properties behind the header of its container.
class CuxIFDEntryHeapBlockNode : public CuxIFDEntryBlockNode {
 public:
  using CuxIFDEntryBlockNode::CuxIFDEntryBlockNode;

 protected:
  Ref<Block> CreateChildParser() override;
  Ref<Block> OpenChild(const TiffSource& source, Extent extent) override;
  /// A heap cannot be built record by record.
  Ref<Block> NewEmptyChild() override { Fail(ParseResultNotImplemented); }
  void SetValueFromParser(CuxVariant_i& value) override;
};

}  // namespace cux::tiff

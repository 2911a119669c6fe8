#pragma once

#include "tiff/entries/block_entry_node.h"

// The block entries whose block is a directory.

namespace cux::tiff {

/// An entry that holds the offset of a directory, such as the GPS directory's.
class DirectoryPointerNode : public CuxIFDEntryBlockNode {
 public:
  using CuxIFDEntryBlockNode::CuxIFDEntryBlockNode;

  void InitFromStream(const IFDEntryRecord& record) override;
  void WriteValueData(const TiffTarget& target) override;
  void PlaceKept(KeptPlan& plan, ByteOrder order) override;

 protected:
  Ref<Block> CreateChildParser() override;
  Ref<Block> OpenChild(const TiffSource& source, Extent extent) override;
  RecordBody NewRecord(ByteOrder order) override;
  RecordBody RecordInPlace(u64 size, ByteOrder order) const override;
};

/// Whether a file has an Exif directory takes part in its kind.
class CuxIFDEntryExifBlockNode : public DirectoryPointerNode {
 public:
  using DirectoryPointerNode::DirectoryPointerNode;

 protected:
  void OnChildReplaced() override;
  void MarkModified() override;
};

/// The Interop directory takes part in the kind of a JPEG file.
class CuxIFDEntryInteropBlockNode : public DirectoryPointerNode {
 public:
  using DirectoryPointerNode::DirectoryPointerNode;

 protected:
  void OnChildReplaced() override;
  void MarkModified() override;
};

/// The note of the maker's own cameras. One that does not parse is kept as a run of bytes.
class CuxIFDEntryMakerNoteBlockNode : public CuxIFDEntryBlockNode {
 public:
  using CuxIFDEntryBlockNode::CuxIFDEntryBlockNode;

  void InitFromStream(const IFDEntryRecord& record) override;
  /// The value of the offset-schema tag, for the note's parser.
  void SetOffsetCorrection(u32 correction) { offset_correction_ = correction; }

 protected:
  Ref<Block> CreateChildParser() override;
  Ref<Block> OpenChild(const TiffSource& source, Extent extent) override;
  void OnChildReplaced() override;
  void MarkModified() override;

 private:
  u32 offset_correction_ = 0;
};

}  // namespace cux::tiff

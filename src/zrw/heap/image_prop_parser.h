#pragma once

#include <array>
#include <map>
#include <memory>

#include "paths/interfaces/parser_types.h"
#include "zrw/heap/offset_table_parser.h"
#include "zrw/heap/record_table.h"
#include "zrw/records/record_node.h"

namespace cux::zrw {

/// A heap of image properties. Its layout never changes: no record is added, removed or grown. The
/// outermost heap reads its bytes on first use, in one piece, and its records and nested heaps all
/// edit that copy; so it alone has a place in the stream.
class CuxImagePropBlockParser : public CuxOffsetTableBlockParser {
 public:
  CuxImagePropBlockParser() { parser_type_ = kPropertyHeapParserType; }

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  /// Counts the container header, which GetSize does not.
  Result GetSize32(u32* size) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override { return UpdateDirectory(stream, 0); }
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;

  Result SetContainerHeader(const u8* header) override;
  Result UpdateDirectory(CuxStream_i* stream, u32 base) override;

  /// Writes the changed records into a stream that has the heap at `position`.
  void WriteChanges(CuxStream_i& stream, u64 position) const;
  void ForgetChanges();

 protected:
  /// The node of a record that holds a value.
  virtual std::unique_ptr<RecordNode> CreateRecordEntryNode(u16 tag, ByteSpan value) const;

 private:
  struct Record {
    u64 offset;
    std::unique_ptr<RecordNode> node;
  };

  void Write(CuxStream_i& target) override;
  Ref<Block> Clone();
  u32 HeaderSize() const { return container_header_ ? kHeapContainerHeaderSize : 0; }
  ByteSpan Content(Result when_short = ParseResultBadData);
  const RecordTable& Table();
  /// Null for a record that is missing or cannot be trusted.
  RecordNode* GetRecordNode(u32 tag);
  RecordNode* NodeAt(const PathStep& step);
  std::unique_ptr<RecordNode> CreateSubHeapNode(u16 tag, ByteSpan bytes);
  std::vector<std::u16string> ChildNames();

  std::optional<std::array<u8, kHeapContainerHeaderSize>> container_header_;
  u32 depth_ = 0;
  /// Empty in a nested heap, whose content is a part of its parent's.
  Bytes storage_;
  std::optional<ByteSpan> content_;
  std::optional<RecordTable> table_;
  /// Those that have been asked for.
  std::map<u16, Record> records_;
};

/// The configuration heap, in which no tag has a special meaning.
class CuxDeConfigurationBlockParser : public CuxImagePropBlockParser {
 private:
  std::unique_ptr<RecordNode> CreateRecordEntryNode(u16 tag, ByteSpan value) const override;
};

}  // namespace cux::zrw

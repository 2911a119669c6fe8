#pragma once

#include <map>
#include <memory>

#include "paths/interfaces/parser_types.h"
#include "paths/model/path_step.h"
#include "paths/parsers/block_parser.h"
#include "trailer/records/record_node.h"

namespace cux::trailer {

/// The base of the trailer and of the app-data block: records that paths name by ids up to 255, and
/// that are written in the order of their ids. A removed record stays until the next Rebase.
class RecordBlockParser : public FixedOrderBlockParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override;
  u32 GetParserType() override { return traits_.parser_type; }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result DropWriteRecords(Drop how) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

 protected:
  struct Traits {
    ParserType parser_type;
    ByteOrder byte_order;
    u32 status_kind;
    /// The element among whose children the names of the records are looked up.
    u32 names_parent;
    /// Whether a path can go on below a record.
    bool nests;
    /// Whether a set that may create nothing still revives a removed record.
    bool update_revives;
  };

  using Records = std::map<u32, std::unique_ptr<RecordNode>>;

  explicit RecordBlockParser(const Traits& traits) : traits_(traits) {
    byte_order_ = traits.byte_order;
  }

  /// A record that a set has yet to fill.
  virtual std::unique_ptr<RecordNode> CreateRecordNode(u32 id) const = 0;
  virtual Ref<Block> Clone() = 0;
  /// Writes the block from the start of `store` on. With a base, the records note where they went.
  virtual void Build(CuxStream_i& store, std::optional<u64> base) = 0;
  /// What is added to the offset of a record to give the offset that GetOffsetOf answers.
  virtual u64 RecordOrigin() const { return 0; }

  /// Forgets the records and all that happened to them.
  void Reset();
  ChangeFlags Flags() const;
  /// The size of the records that are not removed.
  u64 RecordsSize() const;
  void WriteRecords(CuxStream_i& target, std::optional<u64> base);
  /// Builds the whole block before it touches `target`, which may be where the records lie.
  void WriteThroughStore(CuxStream_i& target, std::optional<u64> base);
  void RebaseRecords(CuxStream_i* stream, u64 base);

  Records records_;

 private:
  Result CheckStep(const PathStep& step) const;
  /// Null for a removed record too.
  RecordNode* FindRecordNode(u32 id) const;
  template <class Operation>
  Result OnRecord(CuxPathBlockList_i* path, const PathStep& step, Operation&& operation);
  Result AddRecord(u32 id, const RecordRequest& request, CuxVariant_i& value);
  std::vector<std::u16string> RecordNames() const;

  const Traits traits_;
  bool records_added_ = false;
};

}  // namespace cux::trailer

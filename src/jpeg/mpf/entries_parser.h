#pragma once

#include <array>

#include "jpeg/mpf/record_layout.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/path_step.h"
#include "paths/parsers/block_parser.h"
#include "paths/parsers/field_table.h"

namespace cux::jpeg {

/// The value of the MP Entry tag: one record, "[n]mpdata", for each image of the file, in the byte
/// order of the MP header. The JPEG root is told of every removal.
class CuxMPEntryDataBlockParser : public FixedOrderBlockParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  /// The number after the last appends a record.
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override {
    return GetChildNamesAt(path, names);
  }
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override { return ResultOk; }
  /// Leaves the stream behind the records.
  Result WriteTo(CuxStream_i* target) override;
  /// Adds to `*size`.
  Result GetSize(u64* size) override;
  u32 GetParserType() override { return kMpfParserType; }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  /// Ignores a last record that is incomplete.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;
  Result SetByteOrder(u32 order) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

 protected:
  static constexpr bool kRequiresNullOut = true;

 private:
  struct CuxMPEntry {
    std::array<u8, kMpRecordSize> record{};
    Placement placement;
    ChangeFlags flags;
  };

  FieldTable Fields() const;
  /// Whether the step names one of the first `count` records.
  static Result CheckEntry(const PathStep& step, std::size_t count);
  void SetInEntry(CuxMPEntry& entry, BlockInfo_i* field_element, CuxVariant_i& value) const;

  std::vector<CuxMPEntry> entries_;
};

}  // namespace cux::jpeg

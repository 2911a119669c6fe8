#pragma once

#include <optional>

#include "paths/interfaces/parser_types.h"
#include "paths/model/path_step.h"
#include "paths/parsers/block_parser.h"

namespace cux::metablocks {

/// The base of the blocks that are a flat run of numbered elements, decoded whole when they open:
/// IPTC datasets and image resources. Until its first edit a block is written as it was read.
class DecodedBlockParser : public FixedOrderBlockParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override;
  u32 GetParserType() override { return traits_.parser_type; }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result GetLinkedBlock(i32 n, Block** out) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

 protected:
  /// The indexes behind an element; none for [*].
  using Selectors = std::vector<u32>;

  /// What tells the classes apart, beyond their elements.
  struct Traits {
    GUID class_id;
    ParserType parser_type;
    u32 status_kind;
    /// What a get and a set answer to the path "/", which is not the block's own.
    Result get_at_file_root;
    Result set_at_file_root;
    /// Whether ExistsAt says no to [n]element.
    bool exists_checks_occurrence;
  };

  static constexpr bool kRequiresNullOut = true;

  explicit DecodedBlockParser(const Traits& traits) : traits_(traits) {}

  /// Replaces all elements; fails with ParseResultBadData.
  virtual void Decode(ByteView bytes) = 0;
  virtual Bytes Encode() const = 0;
  virtual u64 EncodedSize() const = 0;
  /// The bytes from which a block starts that is set without having been read.
  virtual ByteView NewBlock() const { return {}; }
  /// The number of bytes that a write takes.
  virtual u64 WrittenSize() const { return ContentSize(); }

  /// How many parts of an element an index can select; nothing when there is no such element.
  virtual std::optional<u64> PartCount(u32 key) const = 0;
  virtual std::vector<u32> ListedKeys() const = 0;
  /// These two are given an element that exists and selectors within it.
  virtual void GetElement(u32 key, const Selectors& selectors, CuxVariant_i& out) const = 0;
  virtual void RemoveElement(u32 key, const Selectors& selectors) = 0;
  virtual void CheckValueType(CuxVariant_i& value) const = 0;
  /// Changes nothing when it fails. In a removed block it first discards what the block held.
  virtual void SetElement(u32 key, const Selectors& selectors, CuxVariant_i& value) = 0;

  /// The size without the padding that a block may have been given since its first edit.
  u64 ContentSize() const { return as_read_ ? as_read_->size() : EncodedSize(); }
  /// Whether the block needs more bytes than it has where it lies.
  bool Outgrown() const;
  /// Whether the block, or ever anything in it, was removed.
  bool ReportsRemoval() const { return flags_.removed || element_removed_; }

  /// The length that the block claims: that of its place, unless SetMinimumLength has changed it.
  u64 reserved_ = 0;

 private:
  void Reset();
  void Load(Bytes bytes);
  void MarkEdited();
  Result Locate(const PathStep& step, const Selectors& selectors) const;
  bool Holds(CuxPathBlockList_i& path) const;
  void WritePadded(CuxStream_i& target, u64 length) const;

  const Traits traits_;
  std::optional<Bytes> as_read_{std::in_place};
  bool element_removed_ = false;
};

}  // namespace cux::metablocks

#pragma once

#include "jpeg/segments/payload_parser.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/field_table.h"

namespace cux::jpeg {

/// The base of the parsers of a payload that is a fixed header of numbers and then one run of bytes
/// of variable size. Whatever follows the run is carried along.
class FieldSegmentParser : public PayloadParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result WriteTo(CuxStream_i* target) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

 protected:
  struct Layout {
    GUID class_id;
    ParserType parser_type;
    u16 marker;
    u32 key;  ///< Of the segment's own path element, which is also the block id.
    u32 element_id;
    std::string_view signature;
    u32 header_size;
    FieldTable fields;
    u32 run_key;
    /// A run of items is addressed by occurrence, and has no offset of its own.
    bool run_has_items;
    /// The answer to a set of anything but a field or the run.
    Result unknown_target;
  };

  explicit FieldSegmentParser(const Layout& layout);

  /// Checks a payload and returns the size of its run.
  virtual std::size_t ParsePayload(ByteView payload) const = 0;

  virtual Result GetFromRun(const PathStep& step, CuxVariant_i& out) = 0;
  virtual void SetInRun(const PathStep& step, CuxVariant_i& value) = 0;
  virtual bool ExistsInRun(const PathStep& step) = 0;
  virtual void AddRunNames(std::vector<std::u16string>& names) = 0;

  ByteView Header() { return Payload().Load().first(layout_.header_size); }
  ByteView Run() { return Payload().Load().subspan(layout_.header_size, run_size_); }
  void ReplaceRun(ByteView run);

 private:
  std::span<SegmentPayload> Payloads() override { return {&payload_, 1}; }
  void UpdatePayloads() override;
  /// That of a new segment is the signature and zeros.
  SegmentPayload& Payload();
  bool AcceptsIndexes(const PathStep& step) const;
  std::optional<u64> OffsetInPayload(const PathStep& step) const;

  const Layout& layout_;
  SegmentPayload payload_;
  std::size_t run_size_ = 0;
};

}  // namespace cux::jpeg

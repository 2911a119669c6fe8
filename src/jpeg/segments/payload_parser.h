#pragma once

#include <span>

#include "jpeg/segments/marker_parser.h"
#include "jpeg/segments/segment_payload.h"
#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {

/// The base of the segment parsers that keep their content as the payloads themselves, and so are
/// all sized, written and re-based alike.
class PayloadParser : public CuxJPEGMarkerParser {
 public:
  Result LoadAll() override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;

 protected:
  /// An in-place write leaves the first `fixed_size` bytes of each payload alone.
  PayloadParser(ParserType parser_type, u32 block_id, u16 marker, std::size_t fixed_size)
      : CuxJPEGMarkerParser(parser_type, block_id), marker_(marker), fixed_size_(fixed_size) {}

  /// In the order in which they are written.
  virtual std::span<SegmentPayload> Payloads() = 0;
  /// Brings edits that are kept in another form into the payloads.
  virtual void UpdatePayloads() {}
  /// Makes the payloads fit to be written anew, or fails.
  virtual void PrepareRewrite() {}

  ChangeFlags Changes() override;
  u64 PayloadSize() override;

  /// Gives `payloads` these contents. Each one that stays keeps its place in the file.
  void ReplacePayloads(std::vector<SegmentPayload>& payloads, std::vector<Bytes> contents);

  u16 marker_;

 private:
  std::size_t fixed_size_;
};

}  // namespace cux::jpeg

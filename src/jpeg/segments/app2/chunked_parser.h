#pragma once

#include "jpeg/segments/payload_parser.h"
#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {

/// The base of the parsers of one run of bytes that is cut into APP2 segments. The run is the one
/// child of the block; an index behind its name picks the data of one chunk.
class CuxJPEGAPP2BaseParser : public PayloadParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

  Result AppendSegment(u32 length, CuxStream_i* stream) override;
  Result GetSegmentCount(u32* count) override;
  Result GetSegmentData(i32 index, CuxVariant_i* out) override;

 protected:
  struct Format {
    ParserType parser_type;
    u32 key;
    /// The bytes of a payload in front of the chunk's data.
    u32 header_size;
    /// The answer to a read or removal that does not name the child.
    Result without_element;
    bool exists_without_chunks;
  };

  /// An empty one is the place of a chunk that the file lacks.
  using CuxJPEGAPP2Chunk = SegmentPayload;

  explicit CuxJPEGAPP2BaseParser(const Format& format);

  /// The payloads that carry `data`.
  virtual std::vector<Bytes> Cut(ByteView data) = 0;
  /// Whether the chunks hold `data` as it is, so that a set of it changes nothing.
  virtual bool Holds(ByteView /*data*/) { return false; }
  /// Counts only the chunks that are there. Null beyond them.
  virtual CuxJPEGAPP2Chunk* FindChunk(u32 index) = 0;
  /// A chunk's payload as it is written.
  virtual ByteView Outgoing(CuxJPEGAPP2Chunk& chunk) { return chunk.Load(); }

  void RequireComplete() const;

  std::vector<CuxJPEGAPP2Chunk> chunks_;

 private:
  std::span<SegmentPayload> Payloads() override { return chunks_; }

  bool IsAbsent() const;
  Bytes JoinedData();

  const Format& format_;
};

}  // namespace cux::jpeg

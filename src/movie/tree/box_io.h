#pragma once

#include <optional>

#include "paths/changes/placement.h"
#include "paths/codecs/box_header.h"
#include "runtime/object/component.h"

// Walking over boxes and writing them.

namespace cux::movie {

/// Zeros in the place of a header: the rest of the range is unused.
inline bool IsEndMark(const BoxHeader& header) { return header.open_ended && header.type == 0; }

/// The answer by which a visitor ends a walk in front of the box that it was shown.
constexpr Result kStopWalk = ResultNotApplicable;

/// Shows `visit` one header after the other, whose size it may correct, until at most `slack` bytes
/// of the range are left. A box that does not end within the range is the last.
template <class Visit>
Result WalkBoxes(CuxStream_i& stream, Extent range, u64 slack, Visit&& visit) {
  for (u64 position = range.offset; range.End() - position > slack;) {
    std::optional<BoxHeader> header = ReadBoxHeader(stream, position);
    if (!header) return ParseResultBadData;
    if (const Result result = visit(*header); result != ResultOk) return PlainSuccess(result);
    if (!header->EndsBy(range.End())) break;
    position += header->size;
  }
  return ResultOk;
}

/// Where boxes are written.
struct Sink {
  CuxStream_i& stream;
  /// What turns a position of the stream into one of the new file. A mere copy has no base and
  /// leaves no write records.
  std::optional<u64> base;

  /// Notes that `length` bytes are about to be written.
  void Record(WriteRecords<Extent>& records, u64 length) const {
    if (base) records.Add({*base + PositionOf(stream), length});
  }
};

/// What a node or a parser writes, as a memory stream. Boxes are put together there because their
/// target may be the very stream that they still read from.
template <class Part>
Ref<CuxMemoryStream_i> Assemble(Part& part, std::optional<u64> base = std::nullopt) {
  Ref<CuxMemoryStream_i> work = NewMemoryStream();
  part.Write({*work, base});
  return work;
}

/// The body of WriteTo: the target's position stays.
template <class Part>
void WriteCopy(Part& part, CuxStream_i& target) {
  const CuxStreamPositionGuard start(target);
  const Ref<CuxMemoryStream_i> work = Assemble(part);
  WriteExactAt(target, start.Position(), BytesOf(*work));
}

/// The body of WriteAt.
template <class Part>
void WriteRecorded(Part& part, CuxStream_i& target, u64 base) {
  const u64 start = PositionOf(target);
  const Ref<CuxMemoryStream_i> work = Assemble(part, base + start);
  WriteExactAt(target, start, BytesOf(*work));
}

}  // namespace cux::movie

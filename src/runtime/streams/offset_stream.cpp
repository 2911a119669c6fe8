/*
 * Forwards calls to a borrowed stream and shifts positions by a base: ToInner subtracts it on the
 * way in, and GetPosition and GetSize add it on the way out. The forwarded calls run inside
 * ParserBoundary, where Inner reports a stream that has not been bound.
 */
#include "runtime/streams/offset_stream.h"

namespace cux {

CuxStream_i& CuxOffsetStream::Inner() const {
  Require(inner_ != nullptr, ParseResultNotBound);
  return *inner_;
}

u64 CuxOffsetStream::ToInner(u64 position) const {
  // With base 100, position 130 becomes 30, while 40 fails instead of wrapping to a huge offset.
  Require(static_cast<i64>(position) >= base_, ParseResultFailed);
  return position - base_;
}

Result CuxOffsetStream::Init(CuxStream_i* inner, i64 base_offset) {
  inner_ = inner;
  base_ = base_offset;
  return ResultOk;
}

Result CuxOffsetStream::Read(void* buffer, u64 count, u64* bytes_read) {
  return ParserBoundary([&] { return Inner().Read(buffer, count, bytes_read); });
}

Result CuxOffsetStream::Write(const void* buffer, u64 count, u64* bytes_written) {
  return ParserBoundary([&] { return Inner().Write(buffer, count, bytes_written); });
}

Result CuxOffsetStream::GetPosition(u64* position) {
  return ParserBoundary([&] {
    Check(Inner().GetPosition(position));
    *position += base_;
  });
}

Result CuxOffsetStream::SetPosition(u64 position) {
  return ParserBoundary([&] { return Inner().SetPosition(ToInner(position)); });
}

Result CuxOffsetStream::Seek(i64 offset, u32 origin) {
  return ParserBoundary([&] {
    // Only an offset from the start is an absolute position; the other origins are relative and
    // need no shift.
    return Inner().Seek(origin == kSeekStart ? static_cast<i64>(ToInner(offset)) : offset, origin);
  });
}

Result CuxOffsetStream::SetSize(u64 size) {
  return ParserBoundary([&] { return Inner().SetSize(ToInner(size)); });
}

Result CuxOffsetStream::GetSize(u64* size) {
  return ParserBoundary([&] {
    Check(Inner().GetSize(size));
    *size += base_;
  });
}

Result CuxOffsetStream::CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read,
                               u64* bytes_written) {
  // Copying to this object would make the inner stream both source and target.
  if (destination == this) return ResultInvalidArgument;
  return ParserBoundary(
      [&] { return Inner().CopyTo(destination, count, bytes_read, bytes_written); });
}

Result CuxOffsetStream::GetMode(u32* mode) {
  return ParserBoundary([&] { return Inner().GetMode(mode); });
}

}  // namespace cux

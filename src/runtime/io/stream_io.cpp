/*
 * Turns the result codes and counts of streams into checked calls that either do all that was
 * asked or fail. Reads come down to ReadSome, where the end of the data is an empty or short span
 * and not an error; the exact forms then turn a shortfall into `when_short`. Views skip the copy
 * where the stream holds the bytes itself. Copies pick between a small buffer, a direct read into
 * a memory stream and the source's own CopyTo. Most calls move the stream's position, so callers
 * that share a stream must put it back.
 */
#include "runtime/io/stream_io.h"

#include "runtime/object/scope_guard.h"
#include "runtime/streams/memory_stream.h"
#include "runtime/streams/stream_support.h"

namespace cux {
namespace {

/// A run up to this size is cheaper to allocate on trust than to check against the stream's size.
constexpr u64 kHarmlessAllocation = 64 << 10;

/// So few bytes are copied sooner than the streams are asked for a better way.
constexpr u64 kShortCopy = 512;

/// Moves to where data is to be read. False when the stream says that the data ends before that.
bool SeekToData(CuxStream_i& stream, u64 position) {
  const Result result = stream.SetPosition(position);
  if (Succeeded(result)) return true;
  // A refused seek counts as the end of the data only when the position really lies beyond the
  // size; otherwise the stream's own code is passed on.
  Require(position > SizeOf(stream), result);
  return false;
}

/// The `length` bytes from `position` on where the stream keeps them all, with the stream left
/// where a read of them would have left it.
std::optional<ByteView> KeptRun(CuxStream_i& stream, u64 position, u64 length) {
  FileBacked* const file = length != 0 ? AsFileBacked(stream) : nullptr;
  if (file == nullptr) return std::nullopt;
  const ByteView kept = file->Held(position);
  if (kept.size() < length) return std::nullopt;
  // Callers cannot tell whether the bytes were viewed or read, so the position must end up behind
  // them either way.
  SeekTo(stream, position + length);
  return kept.first(static_cast<std::size_t>(length));
}

}  // namespace

u64 PositionOf(CuxStream_i& stream) {
  u64 position = 0;
  Check(stream.GetPosition(&position));
  return position;
}

u64 SizeOf(CuxStream_i& stream) {
  u64 size = 0;
  Check(stream.GetSize(&size));
  return size;
}

void SeekTo(CuxStream_i& stream, u64 position) { Check(stream.SetPosition(position)); }

void ResizeTo(CuxStream_i& stream, u64 size) { Check(stream.SetSize(size)); }

void RequireRange(CuxStream_i& stream, u64 position, u64 length, Result when_short) {
  Require(Fits(position, length, SizeOf(stream)), when_short);
}

ByteSpan ReadSome(CuxStream_i& stream, ByteSpan buffer) {
  // An empty buffer succeeds without asking the stream, even at the end of the data.
  if (buffer.empty()) return {};
  u64 count = 0;
  const Result result = stream.Read(buffer.data(), buffer.size(), &count);
  // Some streams may report the end of the data with this code rather than with a count of 0; both
  // come out as an empty span.
  if (result == ResultOutOfRange) return {};
  Check(result);
  return buffer.first(count);
}

ByteSpan ReadSomeAt(CuxStream_i& stream, u64 position, ByteSpan buffer) {
  return SeekToData(stream, position) ? ReadSome(stream, buffer) : ByteSpan();
}

void ReadExact(CuxStream_i& stream, ByteSpan buffer, Result when_short) {
  Require(ReadSome(stream, buffer).size() == buffer.size(), when_short);
}

void ReadExactAt(CuxStream_i& stream, u64 position, ByteSpan buffer, Result when_short) {
  // An empty buffer passes even when the position lies beyond the end, since 0 bytes read equal 0
  // bytes wanted.
  Require(ReadSomeAt(stream, position, buffer).size() == buffer.size(), when_short);
}

ByteView ViewExactAt(CuxStream_i& stream, u64 position, ByteSpan buffer, Result when_short) {
  // In this case `buffer` stays unfilled, so callers must use the returned view and not their
  // buffer.
  if (const std::optional<ByteView> kept = KeptRun(stream, position, buffer.size())) {
    return *kept;
  }
  ReadExactAt(stream, position, buffer, when_short);
  return buffer;
}

ByteView ViewRange(CuxStream_i& stream, u64 position, u64 length, Bytes& room, Result when_short) {
  if (const std::optional<ByteView> kept = KeptRun(stream, position, length)) {
    return *kept;
  }
  // The returned view points into `room`, which must therefore outlive it and stay unchanged.
  room = ReadRange(stream, position, length, when_short);
  return room;
}

bool IsAllZeroAt(CuxStream_i& stream, u64 position, u64 length) {
  Bytes chunk(std::min(length, kHarmlessAllocation));
  for (u64 done = 0; done < length;) {
    const ByteSpan read = ReadSomeAt(stream, position + done,
                                     ByteSpan(chunk).first(std::min(length - done, chunk.size())));
    // Data that ends early counts as zeros from there on, so a range wholly beyond the end gives
    // true.
    if (read.empty()) return true;
    if (!IsAllZero(read)) return false;
    done += read.size();
  }
  return true;
}

u64 FingerprintAt(CuxStream_i& stream, u64 position, u64 length) {
  // 64-bit FNV-1a.
  constexpr u64 kOffsetBasis = 0xCBF29CE484222325;
  constexpr u64 kPrime = 0x100000001B3;
  u64 digest = kOffsetBasis;
  Bytes chunk(std::min(length, kHarmlessAllocation));
  for (u64 done = 0; done < length;) {
    const ByteSpan read = ByteSpan(chunk).first(std::min(length - done, chunk.size()));
    ReadExactAt(stream, position + done, read);
    // The digest runs on across chunks, so the chunk size does not affect it. The order of XOR and
    // multiplication does: swapping them would no longer match digests taken earlier.
    for (const u8 byte : read) digest = (digest ^ byte) * kPrime;
    done += read.size();
  }
  return digest;
}

Bytes ReadRange(CuxStream_i& stream, u64 position, u64 length, Result when_short) {
  // A damaged length of 4 GiB fails here, before memory is taken for it. A run of up to 64 KiB
  // skips the size query, and the read below finds out if the data is too short.
  if (length > kHarmlessAllocation) RequireRange(stream, position, length, when_short);
  Bytes bytes(length);
  ReadExactAt(stream, position, bytes, when_short);
  return bytes;
}

void WriteExact(CuxStream_i& stream, ByteView bytes) {
  u64 written = 0;
  Check(Deliver(bytes, stream, written));
}

void WriteExactAt(CuxStream_i& stream, u64 position, ByteView bytes) {
  SeekTo(stream, position);
  WriteExact(stream, bytes);
}

void WriteZeros(CuxStream_i& stream, u64 count) {
  const Bytes zeros(std::min(count, kHarmlessAllocation));
  // For 100000 bytes this writes 65536 and then 34464. `done` may step past `count`, which ends
  // the loop; a count of 0 never enters it, so the empty chunk cannot make it spin.
  for (u64 done = 0; done < count; done += zeros.size()) {
    WriteExact(stream, ByteView(zeros).first(std::min(count - done, zeros.size())));
  }
}

void PatchAt(CuxStream_i& stream, u64 position, ByteView bytes) {
  // Taken before the write, which moves the position. The way back is checked, unlike in
  // CuxStreamPositionGuard, so a caller does not go on appending at the wrong place.
  const u64 resume = PositionOf(stream);
  WriteExactAt(stream, position, bytes);
  SeekTo(stream, resume);
}

void CopyExact(CuxStream_i& source, u64 count, CuxStream_i& target, Result when_short) {
  if (count == 0) return;
  if (count <= kShortCopy && &source != &target) {
    std::array<u8, kShortCopy> buffer;
    const ByteSpan bytes = ByteSpan(buffer).first(count);
    // The whole run is read before anything is written, so a source that is too short leaves the
    // target untouched.
    ReadExact(source, bytes, when_short);
    return WriteExact(target, bytes);
  }
  Require(!IsSameObject(source, target), ResultInvalidArgument);
  // A memory stream of ours is read into directly, which saves a pass over the bytes.
  if (auto* memory = dynamic_cast<CuxMemoryStream*>(&target)) {
    // Making room for a large count is put off until the source is known to hold that much.
    if (count > kHarmlessAllocation) RequireRange(source, PositionOf(source), count, when_short);
    const u64 size = SizeOf(*memory);
    // If the read fails, the target gets its old size back and does not keep room that was never
    // filled.
    ScopeGuard unfilled([&] { Ignore(memory->SetSize(size)); });
    ReadExact(source, memory->RoomToFill(count), when_short);
    unfilled.Dismiss();
    // The bytes went straight into the memory, not through Write, so the position has to be moved
    // behind them here.
    return SeekTo(target, PositionOf(target) + count);
  }
  u64 read = 0;
  u64 written = 0;
  const Result result = source.CopyTo(&target, count, &read, &written);
  Check(result == ResultOutOfRange ? when_short : result);
  // The source's shortfall is tested first, because it makes the written count short as well. If
  // 600 of 1000 bytes are read and written, the result is `when_short`; if 1000 are read but 600
  // written, it is ResultFileOperationFailed.
  Require(read == count, when_short);
  Require(written == count, ResultFileOperationFailed);
}

void CopyRange(CuxStream_i& source, u64 position, u64 count, CuxStream_i& target,
               Result when_short) {
  // The seek stands first so that it is tried even for a count of 0, which may then fail to reach
  // a position beyond the end without harm.
  Require(SeekToData(source, position) || count == 0, when_short);
  CopyExact(source, count, target, when_short);
}

void CopyObjectToStream(CuxStream_i& destination, CuxUnknown_i& source, u64 count) {
  Check(Query<CuxStream_i>(source)->CopyTo(&destination, count, nullptr, nullptr));
}

Ref<CuxMemoryStream_i> NewMemoryStream(ByteView bytes) {
  Ref<CuxMemoryStream_i> stream = MakeObject<CuxMemoryStream>();
  WriteExact(*stream, bytes);
  // Writing leaves the position behind the bytes, where a reader would find nothing.
  SeekTo(*stream, 0);
  return stream;
}

ByteSpan BytesOf(CuxMemoryStream_i& stream) {
  void* first = nullptr;
  Check(stream.GetPointer(0, &first));
  return {static_cast<u8*>(first), SizeOf(stream)};
}

}  // namespace cux

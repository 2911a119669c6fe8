// The life of a packet: opening, sizes, writing and the state of its changes.

#include "metablocks/xmp/xmp_parser.h"

#include "metablocks/xmp/packet_scan.h"
#include "paths/model/path_step.h"
#include "paths/parsers/answers.h"

namespace cux::metablocks::xmp {

// Binds the range first, because Load reads through it, and clears refusal_, because Load starts
// by checking it. The state is reset before the reading, so after a failure the parser stays bound
// with parsed_ false, and EnsureMeta can come back to the same range.
Result CuxXMPParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    placement_.Bind(Required(stream), base, length);
    stream_ = stream;
    parsed_ = false;
    packet_ = Packet(length);
    settled_size_ = length;
    flags_ = {};
    element_removed_ = false;
    refusal_ = ResultOk;
    Load();
  });
}

void CuxXMPParser::Load() {
  // The toolkit prints each refusal, so what it refused once it is not given again.
  Check(refusal_);
  const Result result = ParserBoundary([&] { Parse(); });
  // Only a failure of the content is remembered. After any other failure refusal_ stays ResultOk,
  // so the next EnsureMeta reads the stream again.
  if (IsContentFailure(result)) refusal_ = result;
  Check(result);
}

void CuxXMPParser::Parse() {
  Require(placement_.length != 0, ParseResultNullArgument);
  // Bytes that the stream keeps already, as a file's head, are copied once, into the packet.
  Bytes room;
  const std::string_view stored = AsChars(
      ViewRange(*stream_, placement_.Start(), placement_.length, room, ParseResultBadFormat));
  std::optional<std::string> utf8 = WideAsUtf8(stored);
  packet_ = Packet(utf8 ? std::move(*utf8) : std::string(stored));
  if (!IsUtf8Packet(stored)) {
    // The next save turns it into UTF-8, in the room that it had.
    packet_.RewriteWhole();
    // A wide packet of 4000 bytes keeps 4000 reserved, so as long as its UTF-8 form fits, the size
    // need not change.
    packet_.Reserve(Narrow<u32>(stored.size()));
    flags_.modified = true;
  }
  // Set last, so that a throw on the way never leaves a half-read packet marked as open.
  parsed_ = true;
}

void CuxXMPParser::EnsureMeta() {
  // Bytes that could not be read must never be taken for an empty packet.
  if (!parsed_ && placement_.length != 0 && stream_) Load();
  // Reached without loading when there is no stream or no length: the packet as it stands then
  // counts as open.
  parsed_ = true;
}

const Model& CuxXMPParser::Properties() {
  // Refuses instead of opening, so methods that may start a new packet call EnsureMeta first.
  Require(parsed_, ParseResultNotOpened);
  return packet_.Properties();
}

Result CuxXMPParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = WrittenSize(); });
}

Result CuxXMPParser::GetSerializedSize(u32* size) {
  return ParserBoundary(
      [&] { Required(size) = parsed_ ? Narrow<u32>(packet_.Unpadded().size()) : 0; });
}

Result CuxXMPParser::SetMinimumLength(u32 length) {
  return ParserBoundary([&] {
    const u32 reserved = packet_.ReservedSize();
    if (length == reserved) return;
    if (!parsed_) {
      // An unopened packet has no text to keep, so a new one of that length replaces it. An open
      // packet without padding cannot shrink: with 3000 bytes of text in 3000 reserved, a request
      // for 2000 returns and marks nothing as modified.
      packet_ = Packet(length);
    } else if (length < reserved && packet_.Unpadded().size() == reserved) {
      return;
    } else {
      packet_.Reserve(length);
    }
    flags_.modified = true;
  });
}

Result CuxXMPParser::SetPaddingUnit(const u32* unit) {
  return ParserBoundary([&] { padding_unit_ = Required(unit); });
}

const ChangeFlags& CuxXMPParser::CurrentFlags() {
  // The size is compared only when someone asks, and the flag then stays up until ForgetChanges or
  // Init clears it. With a settled size of 4096, an edit that makes the packet 5000 bytes raises
  // it.
  if (flags_.modified && WrittenSize() != settled_size_) flags_.size_changed = true;
  return flags_;
}

Result CuxXMPParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    bool& any_removed = Required(removed);
    Required(modified) = flags_.modified;
    Required(size_changed) = CurrentFlags().size_changed;
    // This answer is only ever raised, so a true that the caller brought from another parser
    // survives.
    if (flags_.removed || element_removed_) any_removed = true;
  });
}

Result CuxXMPParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] { return NewStatus(Key::Xmp, CurrentFlags()); });
}

Result CuxXMPParser::SetModificationStatus(Status* status) {
  // Flags are added, not replaced; clearing them takes ForgetChanges.
  return ParserBoundary([&] { flags_ |= StatusFlags(Required(status), Key::Xmp); });
}

Result CuxXMPParser::ForgetChanges() {
  return ParserBoundary([&] {
    settled_size_ = WrittenSize();
    flags_ = {};
    element_removed_ = false;
  });
}

void CuxXMPParser::Write(CuxStream_i& target) { WriteExact(target, AsBytes(packet_.Written())); }

Result CuxXMPParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    // Opens a parser that was not used yet, unlike WriteInPlace and WriteAt, which refuse it. If
    // the stored bytes cannot be read, this throws before anything is written.
    EnsureMeta();
    Write(*target);
  });
}

Result CuxXMPParser::WriteInPlace(CuxStream_i* stream) {
  if (!parsed_) return ParseResultNotOpened;
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // The packet must fill its old range exactly: a longer one would run over the bytes behind it,
    // and a shorter one would leave old bytes at the end.
    Require(WrittenSize() == placement_.length, ParseResultNotOpened);
    if (!flags_.modified && stream_ && IsSameObject(target, *stream_)) return;
    SeekTo(target, placement_.Start());
    Write(target);
  });
}

Result CuxXMPParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  if (!parsed_) return ParseResultNotOpened;
  return RecordedWrite(stream, base, written_offset, [&](CuxStream_i& target) { Write(target); });
}

Result CuxXMPParser::ExportPacket(CuxStream_i* out) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(out);
    Require(parsed_, ParseResultNotOpened);
    WriteExact(target, AsBytes(packet_.Serialized(Layout::Bare)));
  });
}

Result CuxXMPParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    // ForgetChanges measures the packet as it was just written, and the placement takes that size
    // as its length. A later WriteInPlace compares against it, so this has to come first.
    Check(ForgetChanges());
    placement_.length = settled_size_;
    placement_.Rebase(base);
    stream_ = stream;
    if (parsed_) packet_.Settle();
  });
}

Result CuxXMPParser::GetLinkedBlock(i32 n, Block** out) {
  // Zero and negative numbers all answer this parser itself, with a reference that the caller
  // owns.
  if (n > 0) return ParseResultOutOfRange;
  if (out == nullptr || *out != nullptr) return ParseResultNullArgument;
  *out = Ref<Block>(this).Detach();
  return ResultOk;
}

Result CuxXMPParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  if (offset == nullptr || found == nullptr) return ParseResultNullArgument;
  *offset = 0;
  *found = false;
  // A removed packet is no error here: the call succeeds with found left false.
  if (flags_.removed) return ResultOk;
  if (PathStep(path)) return ParseResultNullArgument;
  *offset = static_cast<u32>(placement_.LatestOffset());
  *found = true;
  return ResultOk;
}

}  // namespace cux::metablocks::xmp

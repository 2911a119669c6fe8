#include <algorithm>

#include "paths/parsers/offset_tag.h"
#include "runtime/object/scope_guard.h"
#include "tiff/roots/tiff_parser.h"

// Writing a TIFF structure. A write to a client's target first makes a complete draft, so that
// whatever can be refused is refused before the target is touched. A host writes into a work store
// of its own, which it throws away when the write fails; a rebuild goes there directly.

namespace cux::tiff {

void CuxTIFFParser::ClaimBody(ByteClaims& claims) {
  claims.Add({0, TiffHeader::kSize}, byte_order_changed_);
  ifds_.Head()->ClaimChain(claims);
}

ByteClaims CuxTIFFParser::Claims() {
  // The trailer may also be the end of a value, such as a JPEG image that has one of its own, or
  // grow to where an offset points that now leads nowhere.
  const u64 stored = optional_data_.StoredLength();
  const bool edited = optional_data_.Flags().Any();
  const Extent trailer = {ifds_.Head()->Source().size - stored,
                          edited ? std::max(stored, optional_data_.InPlaceSize()) : stored};
  ByteClaims claims(trailer.End());
  ClaimBody(claims);
  claims.Add(trailer, edited);
  return claims;
}

bool CuxTIFFParser::EditsSharedBytes() {
  if (!edits_shared_bytes_) edits_shared_bytes_ = ifds_.Head() && Claims().Collide();
  return *edits_shared_bytes_;
}

bool CuxTIFFParser::NeedsRebuild() {
  if (!stream_ || BodyFlags().size_changed) return true;
  return optional_data_.Flags().Any() && EditsSharedBytes();
}

bool CuxTIFFParser::StaysShared(Extent bytes) {
  return ifds_.Head() && !NeedsRebuild() && Claims().AreShared(bytes);
}

u64 CuxTIFFParser::SavedSize() {
  return NeedsRebuild() ? RebuiltBodySize() + optional_data_.AppendedSize()
                        : StoredBody().length + optional_data_.InPlaceSize();
}

Result CuxTIFFParser::GetSize(u64* size) {
  return ParserBoundary([&] {
    Required(size) = 0;
    *size = SavedSize();
  });
}

Result CuxTIFFParser::GetSize32(u32* size) {
  return ParserBoundary([&] {
    Required(size) = 0;
    *size = Narrow<u32>(SavedSize());
  });
}

CuxTIFFParser::Draft CuxTIFFParser::Rebuilt() {
  // Offsets have 32 bits.
  return RebuiltInto(NewWorkStore(Narrow<u32>(SavedSize())), 0);
}

CuxTIFFParser::Draft CuxTIFFParser::RebuiltInto(Ref<CuxStream_i> store, u64 start) {
  Draft draft = {std::move(store), {start, 0}};
  CuxStream_i& written = *draft.stream;
  WriteZeros(written, TiffHeader::kSize);
  draft.ifd0_offset = RebuildBody(written, start);
  PatchAt(written, start, TiffHeader{header_.order, draft.ifd0_offset}.Encode());

  const u64 body_length = PositionOf(written) - start;
  optional_data_.Append(written, start);
  draft.data.length = PositionOf(written) - start;
  UpdateOptionalDataOffset(draft, RebuildPointsAtTrailer() ? body_length : 0);
  return draft;
}

CuxTIFFParser::Draft CuxTIFFParser::Staged(StagedStream& staged) {
  const Extent body = StoredBody();
  WriteBodyInPlace(staged);
  optional_data_.WriteInPlace(staged, body.End());
  Draft draft = {
      &staged, {body.offset, body.length + optional_data_.InPlaceSize()}, header_.ifd0_offset};
  UpdateOptionalDataOffset(draft, optional_data_.Live() ? body.length : 0);
  return draft;
}

void CuxTIFFParser::WriteBodyInPlace(CuxStream_i& stream) {
  if (byte_order_changed_) WriteExactAt(stream, Start(), header_.Encode());
  if (ifds_.Head()) Check(ifds_.Head()->WriteInPlace(&stream));
}

void CuxTIFFParser::UpdateOptionalDataOffset(const Draft& draft, u64 offset) {
  // Inside another file the tag tells of that file's trailer, and is the host's to keep.
  if (!optional_data_.Live() && (host_ || start_offset_ != 0)) return;
  kTrailerOffsetTag.Patch(*this, *draft.stream, draft.data.offset, offset);
}

void CuxTIFFParser::WriteAndRecord(CuxStream_i& target, u64 base, Target kind) {
  ScopeGuard failed([&] { Ignore(DropWriteRecords(Drop::All)); });
  const u64 position = PositionOf(target);
  const bool over_source = stream_ && IsSameObject(target, *stream_);
  const bool rebuilt_in_target = kind == Target::HostStore && !over_source && NeedsRebuild();
  Draft draft = rebuilt_in_target ? RebuiltInto(&target, position)
                : NeedsRebuild()  ? Rebuilt()
                                  : Staged(*MakeObject<StagedStream>(*stream_));
  const u64 length = draft.data.length;
  if (!rebuilt_in_target) {
    if (over_source) {
      // A staged draft reads from the source, which cannot be written meanwhile.
      Ref<CuxStream_i> store = NewWorkStore(length);
      CopyRange(*draft.stream, std::exchange(draft.data.offset, 0), length, *store);
      draft.stream = std::move(store);
    }
    SeekTo(target, position);
    CopyRange(*draft.stream, draft.data.offset, length, target);
  }
  if (position == 0) ResizeTo(target, length);
  writes_.Add({{position - base, length}, draft.ifd0_offset});
  failed.Dismiss();
}

void CuxTIFFParser::SaveOverSource() {
  ScopeGuard failed([&] { Ignore(DropWriteRecords(Drop::All)); });
  // Recorded ahead: once the source has changed, nothing may fail for want of memory.
  const auto record = [&](const Draft& draft) {
    writes_.Add({{start_offset_, draft.data.length}, draft.ifd0_offset});
  };
  if (NeedsRebuild()) {
    const Draft draft = Rebuilt();
    record(draft);
    source_writer_.Replace(*stream_, Start(), *draft.stream, draft.data.length);
  } else {
    const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
    record(Staged(*staged));
    source_writer_.Apply(*staged);
  }
  source_writer_.Adopt([&] { Check(Rebase(stream_.Get(), base_)); });
  failed.Dismiss();
}

void CuxTIFFParser::CutOffSource() {
  const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  ResizeTo(*staged, Start());
  source_writer_.Apply(*staged);
  ifds_ = {};
  optional_data_.Reset();
  explicit_size_ = 0;
}

Result CuxTIFFParser::Save(CuxStream_i* target) {
  return ParserBoundary([&] {
    if (CuxStream_i* const other = SaveTarget(target)) return removed_ ? ResultOk : WriteTo(other);
    if (!stream_) return ParseResultNullArgument;
    if (removed_) {
      CutOffSource();
    } else {
      SaveOverSource();
    }
    return ResultOk;
  });
}

Result CuxTIFFParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    source_writer_.RequireIntact();
    WriteAndRecord(*target, 0, Target::Client);
    return DropWriteRecords(Drop::Newest);
  });
}

Result CuxTIFFParser::WriteAt(CuxStream_i* target, u64 base) {
  return ParserBoundary([&] { WriteAndRecord(Required(target), base, Target::HostStore); });
}

Result CuxTIFFParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    Require(!NeedsRebuild(), ParseResultNotOpened);
    Check(DropWriteRecords(Drop::All));
    WriteBodyInPlace(target);
  });
}

Result CuxTIFFParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    stream_ = &Required(stream);
    base_ = base;
    if (const std::optional<Written> written = writes_.Adopt()) {
      start_offset_ = written->data.offset;
      explicit_size_ = written->data.length;
      header_.ifd0_offset = written->ifd0_offset;
    }
    removed_ = byte_order_changed_ = false;
    edits_shared_bytes_.reset();
    optional_data_.Reset();
    ifds_.Rebase(*stream_, StoredData());
  });
}

Result CuxTIFFParser::DropWriteRecords(Drop how) {
  return ParserBoundary([&] {
    writes_.Forget(how);
    optional_data_.DropWriteRecords(how);
    return ifds_.Head() ? ifds_.Head()->DropWriteRecords(how) : ResultOk;
  });
}

}  // namespace cux::tiff

#include <algorithm>

#include "paths/parsers/offset_tag.h"
#include "runtime/io/staged_stream.h"
#include "runtime/object/scope_guard.h"
#include "tiff/directories/exif_parsers.h"
#include "tiff/roots/tiff_parser.h"

// Writing a TIFF structure. A write to a client's target first makes a complete draft, so that
// whatever can be refused is refused before the target is touched. A host writes into a work store
// of its own, which it throws away when the write fails; a rebuild goes there directly.

namespace cux::tiff {

namespace {

/// The TIFF data that one JPEG segment holds behind the header of Exif.
constexpr u64 kJpegSegmentRoom = 0xFFFF - 2 - 6;
/// How many runs of room a root keeps in mind for later saves, the last ones by offset.
constexpr std::size_t kMaxReleasedKept = 256;
/// TIFF data inside another file is known again by all its bytes, as far as so many.
constexpr u64 kMaxRecognised = u64{4} << 20;

}  // namespace

void CuxTIFFParser::ClaimBody(ByteClaims& claims) {
  claims.Add({0, TiffHeader::kSize}, byte_order_changed_);
  if (ifds_.Head()) ifds_.Head()->ClaimChain(claims);
  for (const Ref<IfdChain::Ifd>& replaced : ifds_.Replaced()) replaced->ClaimReplaced(claims);
}

ByteClaims CuxTIFFParser::Claims(ByteClaims::Save save, u64* body_end) {
  // The trailer may also be the end of a value, such as a JPEG image that has one of its own, or
  // grow to where an offset points that now leads nowhere.
  const u64 stored = optional_data_.StoredLength();
  const bool edited = optional_data_.Flags().Any();
  const Extent trailer = {StoredData().length - stored,
                          edited ? std::max(stored, optional_data_.InPlaceSize()) : stored};
  ByteClaims claims(stream_.Get(), trailer.End(), save);
  ClaimBody(claims);
  if (body_end) *body_end = claims.ReachedEnd();
  claims.Add(trailer, edited);
  return claims;
}

bool CuxTIFFParser::EditsSharedBytes() {
  if (!edits_shared_bytes_) edits_shared_bytes_ = ifds_.Head() && Claims().Collide();
  return *edits_shared_bytes_;
}

bool CuxTIFFParser::IsInJpeg() {
  if (!host_ && start_offset_ == 0) return false;
  // The directories keep the code that the host has given.
  const u32 host_kind = ifds_.Head() ? ifds_.Head()->FormatCode() : file_kind_;
  return FormatFamily(host_kind) == kFormatJpeg;
}

CuxTIFFParser::Layout CuxTIFFParser::ChosenLayout() {
  if (!stream_) return Layout::Rebuilt;
  const bool in_place = !BodyFlags().size_changed &&
                        !(optional_data_.Flags().Any() && ifds_.Head() && EditsSharedBytes());
  const bool hosted = host_ || start_offset_ != 0;
  if (in_place) {
    // A process may die between two writes in place, so those of a file of its own that lie
    // apart become the file's at one write, where that can be.
    const bool keep = !hosted && SpreadsInPlace() && CanKeepLayout() && !Measured().switch_shared;
    return keep ? Layout::Kept : Layout::InPlace;
  }
  return GrowthKeepsLayout() ? Layout::Kept : Layout::Rebuilt;
}

bool CuxTIFFParser::GrowthKeepsLayout() {
  if (!stream_ || !CanKeepLayout()) return false;
  // Hosts size their room by what a rebuild writes, which is less. So inside another file the
  // layout is kept only where a rebuild would lose what others read, and it fits a JPEG segment.
  if ((host_ || start_offset_ != 0) && !RebuildLosesData()) return false;
  if (Measured().switch_shared) return false;
  return !IsInJpeg() || KeptLength() <= kJpegSegmentRoom;
}

bool CuxTIFFParser::MovesShrunkValues() {
  // Inside another file, zeros that a value leaves where it shrinks cannot be told from data at
  // the next open, which would then append all that grows. At the end of the data they go with
  // it, where the value moves; elsewhere it stays, which a host writes in one small write.
  if (!moves_shrunk_values_) {
    moves_shrunk_values_ =
        host_ && ifds_.Head() && ifds_.Head()->LeavesRoomAtTheEnd() && GrowthKeepsLayout();
  }
  return *moves_shrunk_values_;
}

Result CuxTIFFParser::GetSpareRoom(u64* spare) {
  return ParserBoundary([&] {
    Required(spare) = 0;
    if (GrowthKeepsLayout()) *spare = Measured().tail_room;
  });
}

CuxExifBlockParser* CuxTIFFParser::ExifWithForeignNote() {
  const std::vector<IfdChain::Ifd*> ifds = ifds_.Live();
  CuxIFDEntryNode* entry = ifds.empty() ? nullptr : ifds.front()->FindEntry(Tag::ExifIfd);
  auto* exif = dynamic_cast<CuxExifBlockParser*>(entry ? entry->ChildDirectory() : nullptr);
  return exif && exif->ForeignNotePlace() ? exif : nullptr;
}

u32 CuxTIFFParser::ForeignNoteGap() {
  if (note_gap_) return *note_gap_;
  CuxExifBlockParser* const exif = stream_ && IsInJpeg() ? ExifWithForeignNote() : nullptr;
  if (!exif) return *(note_gap_ = 0);
  // Where the note lands when all is laid out without a gap; that write asks for the gap too.
  note_gap_ = 0;
  ScopeGuard failed([&] { note_gap_.reset(); });
  WriteRebuilt(NewMemoryStream(), 0);
  const CuxExifBlockParser::NotePlace place = *exif->ForeignNotePlace();
  optional_data_.DropWriteRecords(Drop::Newest);
  Check(ifds_.Head()->DropWriteRecords(Drop::Newest));
  const u64 gap = u64{place.origin} - place.written;
  const bool fits = place.written != 0 && place.written <= place.origin &&
                    RebuiltBodySize() + gap + optional_data_.AppendedSize() <= kJpegSegmentRoom;
  failed.Dismiss();
  return *(note_gap_ = fits ? Narrow<u32>(gap) : 0);
}

template <class Job>
auto CuxTIFFParser::WithForeignNoteInPlace(Job&& job) {
  const u32 gap = ForeignNoteGap();
  CuxExifBlockParser* const exif = gap != 0 ? ExifWithForeignNote() : nullptr;
  if (!exif) return job();
  exif->SetNoteGap(gap);
  const ScopeGuard closed([&] { exif->SetNoteGap(0); });
  return job();
}

bool CuxTIFFParser::SpreadsInPlace() {
  if (!spreads_in_place_) {
    // Staging asks for the layout once more, as a save in place.
    spreads_in_place_ = false;
    ScopeGuard failed([&] { spreads_in_place_.reset(); });
    const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
    Staged(*staged);
    spreads_in_place_ = SourceWriter::CountChangedRuns(*staged, StoredBody().End()) > 1;
    failed.Dismiss();
  }
  return *spreads_in_place_;
}

bool CuxTIFFParser::StaysShared(Extent bytes) {
  return ifds_.Head() && ChosenLayout() != Layout::Rebuilt && Claims().AreShared(bytes);
}

u64 CuxTIFFParser::SavedSize() {
  switch (ChosenLayout()) {
    case Layout::InPlace:
      return StoredBody().length + optional_data_.InPlaceSize();
    case Layout::Kept: {
      const u64 length = KeptLength();
      return length + (length == StoredBody().length ? optional_data_.InPlaceSize()
                                                     : optional_data_.AppendedSize());
    }
    case Layout::Rebuilt:
      break;
  }
  return WithForeignNoteInPlace([&] { return RebuiltBodySize(); }) + optional_data_.AppendedSize();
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
  return WithForeignNoteInPlace([&] { return WriteRebuilt(std::move(store), start); });
}

CuxTIFFParser::Draft CuxTIFFParser::WriteRebuilt(Ref<CuxStream_i> store, u64 start) {
  Draft draft = {std::move(store), {start, 0}};
  CuxStream_i& written = *draft.stream;
  WriteZeros(written, TiffHeader::kSize);
  draft.ifd0_offset = RebuildBody(written, start);
  draft.room = RebuiltRoom();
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
  Draft draft = {&staged,
                 {body.offset, body.length + optional_data_.InPlaceSize()},
                 header_.ifd0_offset,
                 Released()};
  PatchKeptOffsets(staged, Start());
  UpdateOptionalDataOffset(draft, optional_data_.Live() ? body.length : 0);
  return draft;
}

void CuxTIFFParser::WriteBodyInPlace(CuxStream_i& stream) {
  if (byte_order_changed_) WriteExactAt(stream, Start(), header_.Encode());
  if (ifds_.Head()) Check(ifds_.Head()->WriteInPlace(&stream));
}

const CuxTIFFParser::KeptMeasure& CuxTIFFParser::Measured() {
  if (!kept_measure_) {
    WriteOrder unused;
    KeptMeasure measure;
    measure.length = PlaceKept(nullptr, unused, &measure).data.length;
    kept_measure_ = measure;
  }
  return *kept_measure_;
}

bool CuxTIFFParser::RebuildLosesData() {
  if (!rebuild_loses_data_) {
    u64 reached = 0;
    const ByteClaims claims = Claims(ByteClaims::Save::OnlyReach, &reached);
    const u64 end = std::max(StoredBody().length, reached);
    const FreeRoom room({stream_.Get(), Start(), end, header_.order}, claims, {}, end);
    rebuild_loses_data_ =
        room.HasUnreachedData() || (ifds_.Head() && ifds_.Head()->RebuildLosesData());
  }
  return *rebuild_loses_data_;
}

CuxTIFFParser::Written CuxTIFFParser::PlaceKept(StagedStream* staged, WriteOrder& order,
                                                KeptMeasure* measure) {
  const u64 body_length = StoredBody().length;
  KeptPlan plan = {FreeRoom(body_length), stream_.Get(), nullptr, Start()};
  ifds_.PlanKept(plan, header_.ifd0_offset);
  // A value may also reach into what looks like a trailer; then what is new goes behind it.
  u64 reached = 0;
  ByteClaims claims = Claims(ByteClaims::Save::KeepingLayout, &reached);
  // A link that another value shares cannot change where it lies.
  const std::optional<Extent> link = ifds_.RelinkedLink();
  if (link && (claims.AreShared(*link) || RepointsKept())) {
    ifds_.PlanKept(plan, header_.ifd0_offset, false);
    claims = Claims(ByteClaims::Save::KeepingLayout, &reached);
  }
  RequireHeadLinkKept(claims);
  const u64 old_end = std::max(body_length, reached);
  // A host writes a new file, which reads nothing of the old parts: what they leave is room at
  // once.
  const FreeRoom::Rewritten rewritten =
      host_ ? FreeRoom::Rewritten::Free : FreeRoom::Rewritten::InUse;
  plan.room = FreeRoom({stream_.Get(), Start(), old_end, header_.order}, claims, Released(),
                       old_end, rewritten);
  std::vector<Extent> zeroed;
  if (staged) {
    if (host_) zeroed = ZeroReleased(claims, body_length, body_length, *staged, order);
    // What is placed behind the old end, a trailer perhaps, comes on zeros.
    KeptPlan dry = plan;
    ifds_.PlaceKept(dry);
    SeekTo(*staged, Start() + old_end);
    WriteZeros(*staged, dry.room.End() - old_end);
    plan.stream = staged;
  }
  const IfdChain::Kept chain = ifds_.PlaceKept(plan);
  // The data ends with the last byte that is kept or new, where nothing else follows it: a file
  // saved again and again so keeps the size that its parts need.
  const bool ends_source = host_ || Start() + old_end == SizeOf(*stream_);
  const bool may_shrink =
      ends_source && optional_data_.StoredLength() == 0 && !optional_data_.Live();
  const u64 length = may_shrink ? plan.room.LeastEnd() : std::max(old_end, plan.room.End());
  Written written = {{start_offset_, length}, chain.ifd0_offset};

  const auto repoint = [&](u64 offset, u32 value) {
    if (staged) PatchAt(*staged, Start() + offset, ToBytes(value, header_.order));
    order.switches.push_back({Start() + offset, sizeof(value)});
  };
  if (chain.relinked) repoint(chain.relinked->StoredLinkOffset(), chain.relinked_to);
  if (chain.ifd0_offset != header_.ifd0_offset) {
    repoint(TiffHeader::kIfd0OffsetAt, chain.ifd0_offset);
  }
  RepointKept(staged, order);
  if (measure) {
    measure->tail_room = plan.room.TailRoom();
    measure->switch_shared = std::ranges::any_of(order.switches, [&](const StreamRange& range) {
      return claims.AreShared({range.position - Start(), range.length});
    });
  }
  if (staged) {
    // Of room that a save fills at once, what it takes is claimed the next time.
    std::vector<Extent> room =
        host_ ? std::move(zeroed) : ZeroReleased(claims, body_length, length, *staged, order);
    room.insert(room.end(), Released().begin(), Released().end());
    room = Union(std::move(room));
    std::erase_if(room, [&](const Extent& run) { return run.offset >= length; });
    if (room.size() > kMaxReleasedKept) room.erase(room.begin(), room.end() - kMaxReleasedKept);
    written.room = std::move(room);
  }
  return written;
}

std::vector<Extent> CuxTIFFParser::ZeroReleased(const ByteClaims& claims, u64 body_length, u64 end,
                                                StagedStream& staged, WriteOrder& order) {
  std::vector<Extent> zeroed;
  for (Extent released : claims.Released()) {
    // The header stays, and a trailer is the trailer's to rewrite, even where a release of the
    // body runs on into it. What lies behind the new end goes with the end.
    const u64 stop = std::min({released.End(), body_length, end});
    released.offset = std::max<u64>(released.offset, TiffHeader::kSize);
    if (released.offset >= stop) continue;
    released.length = stop - released.offset;
    SeekTo(staged, Start() + released.offset);
    WriteZeros(staged, released.length);
    order.releases.push_back({Start() + released.offset, released.length});
    zeroed.push_back(released);
  }
  return zeroed;
}

CuxTIFFParser::Draft CuxTIFFParser::KeptDraft(StagedStream& staged, WriteOrder& order) {
  const Extent body = StoredBody();
  const Written kept = PlaceKept(&staged, order);
  u64 length = kept.data.length;
  if (length == body.length) {
    optional_data_.WriteInPlace(staged, body.End());
    length += optional_data_.InPlaceSize();
  } else {
    SeekTo(staged, Start() + length);
    optional_data_.Append(staged, Start());
    order.tail = PositionOf(staged) - (Start() + length);
    length += order.tail;
    if (!host_ && start_offset_ == 0) ResizeTo(staged, Start() + length);
  }
  Draft draft = {&staged, {Start(), length}, kept.ifd0_offset, kept.room};
  PatchKeptOffsets(staged, Start());
  UpdateOptionalDataOffset(draft, RebuildPointsAtTrailer() ? kept.data.length : 0);
  return draft;
}

const std::vector<Extent>& CuxTIFFParser::Released() {
  if (!released_known_ && host_ && stream_) {
    const u64 length = StoredData().length;
    ReleasedRoom room = {.data_length = length};
    if (length <= kMaxRecognised && Fits(Start(), length, SizeOf(*stream_))) {
      Check(host_.FindReleasedRoom(&room));
      if (room.fingerprint_wanted) {
        room.fingerprint = FingerprintAt(*stream_, Start(), length);
        Check(host_.FindReleasedRoom(&room));
      }
    }
    released_ = std::move(room.runs);
  }
  released_known_ = true;
  return released_;
}

void CuxTIFFParser::NoteReleased(CuxStream_i& written, u64 position, u64 length,
                                 std::vector<Extent> room) {
  // Where nothing is released, what the root knows of the same bytes still holds.
  if (!host_ || length > kMaxRecognised || room.empty()) return;
  Check(
      host_.NoteReleasedRoom({length, FingerprintAt(written, position, length), std::move(room)}));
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
  const Layout layout = ChosenLayout();
  const bool rebuilt_in_target =
      kind == Target::HostStore && !over_source && layout == Layout::Rebuilt;
  WriteOrder unused;
  Draft draft = rebuilt_in_target           ? RebuiltInto(&target, position)
                : layout == Layout::Rebuilt ? Rebuilt()
                : layout == Layout::Kept    ? KeptDraft(*MakeObject<StagedStream>(*stream_), unused)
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
  NoteReleased(target, position, length, draft.room);
  writes_.Add({{position - base, length}, draft.ifd0_offset, std::move(draft.room)});
  failed.Dismiss();
}

void CuxTIFFParser::SaveOverSource() {
  ScopeGuard failed([&] { Ignore(DropWriteRecords(Drop::All)); });
  // Recorded ahead: once the source has changed, nothing may fail for want of memory.
  const auto record = [&](const Draft& draft) {
    writes_.Add({{start_offset_, draft.data.length}, draft.ifd0_offset, draft.room});
  };
  const Layout layout = ChosenLayout();
  if (layout == Layout::Rebuilt) {
    const Draft draft = Rebuilt();
    record(draft);
    source_writer_.Replace(*stream_, Start(), *draft.stream, draft.data.length);
  } else {
    const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
    WriteOrder order;
    record(layout == Layout::Kept ? KeptDraft(*staged, order) : Staged(*staged));
    source_writer_.Apply(*staged, order);
  }
  source_writer_.Adopt([&] { Check(Rebase(stream_.Get(), base_)); });
  failed.Dismiss();
}

void CuxTIFFParser::CutOffSource() {
  const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  ResizeTo(*staged, Start());
  source_writer_.Apply(*staged);
  ifds_ = {};
  chain_flags_.reset();
  optional_data_.Reset();
  explicit_size_ = 0;
}

Result CuxTIFFParser::Save(CuxStream_i* target) {
  return source_writer_.SaveBoundary(stream_, [&] {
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
    // A copy over the source is a save.
    if (!SaveTarget(&Required(target))) return Save(nullptr);
    const CuxStreamPositionGuard position(*target);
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
    Require(ChosenLayout() == Layout::InPlace, ParseResultNotOpened);
    // Each directory drops its own records as it is written in place.
    writes_.Forget(Drop::All);
    optional_data_.DropWriteRecords(Drop::All);
    WriteBodyInPlace(target);
    NoteReleased(target, Start(), StoredData().length, Released());
  });
}

Result CuxTIFFParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    stream_ = &Required(stream);
    base_ = base;
    if (std::optional<Written> written = writes_.Adopt()) {
      start_offset_ = written->data.offset;
      explicit_size_ = written->data.length;
      header_.ifd0_offset = written->ifd0_offset;
      released_ = std::move(written->room);
      released_known_ = true;
    }
    removed_ = byte_order_changed_ = false;
    ForgetKeptAnswers();
    head_link_.reset();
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

#include <algorithm>

#include "jpeg/root/jpeg_parser.h"
#include "paths/parsers/answers.h"
#include "paths/parsers/offset_tag.h"
#include "runtime/object/scope_guard.h"

namespace cux::jpeg {

ChangeFlags CuxJPEGParser::ImageFlags() const {
  ChangeFlags flags;
  if (segments_) flags |= segments_->GetModifiedFlags();
  if (images_) flags |= images_->GetModifiedFlags();
  if (structure_changed_) flags.MarkResized();
  return flags;
}

ChangeFlags CuxJPEGParser::Flags() const {
  ChangeFlags flags = ImageFlags();
  flags |= optional_data_.Flags();
  flags.removed |= removed_;
  return flags;
}

Result CuxJPEGParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] { Flags().AssignTo(modified, size_changed, removed); });
}

// A status has a child for each segment that a copy of the JPEG has, in their order.

Result CuxJPEGParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Images();
    const bool lost_segments = !std::ranges::all_of(Segments().All(), &Segment::IsLive);
    Ref<Status> status =
        NewStatus(Key::FileRoot, {false, structure_changed_ || lost_segments, removed_});
    Segments().ForEachWritten([&](const Segment& segment) {
      Check(status->AddChild(segment.node->GetModificationStatus().Get()));
    });
    optional_data_.AddStatusTo(*status);
    return status;
  });
}

Result CuxJPEGParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags flags = StatusFlags(Required(status), Key::FileRoot);
    structure_changed_ |= flags.size_changed;
    removed_ |= flags.removed;
    Images();
    if (FindStatus(*status, kSos)) LoadScanAndEndOfImage();
    u32 index = 0;
    Segments().ForEachWritten([&](const Segment& segment) {
      const Ref<Status> child = ChildStatus(*status, index++);
      if (child && child->GetKind() == segment.Marker()) {
        segment.node->SetModificationStatus(*child);
      }
    });
    Segments().ForgetPositions();
    optional_data_.TakeStatusFrom(*status);
  });
}

/// Whether the JPEG is its source's bytes with some of them changed.
bool CuxJPEGParser::CanBeCopied() const {
  const ChangeFlags flags = Flags();
  return stream_ && !flags.size_changed && !flags.removed;
}

ImageWriter CuxJPEGParser::NewImageWriter() {
  const MpImages& images = Images();
  return {Segments(), images, stream_.Get(), Body()};
}

u64 CuxJPEGParser::WrittenSize() {
  return CanBeCopied() ? length_ : NewImageWriter().Size() + optional_data_.AppendedSize();
}

Result CuxJPEGParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = WrittenSize() - Images().GetMpfImagesTotalSize(); });
}

Result CuxJPEGParser::GetSize32(u32* size) {
  return ParserBoundary([&] { Required(size) = Narrow<u32>(WrittenSize()); });
}

/// An edit of a segment that the file's end cuts short may not reach into what is missing.
void CuxJPEGParser::RequireEditsWithinFile() {
  if (!segments_ || segments_->TailOffset() <= length_) return;
  const Ref<StagedStream> trial = MakeObject<StagedStream>(*stream_);
  segments_->WriteInPlace(*trial);
  Require(SizeOf(*trial) == SizeOf(*stream_), ParseResultBadData);
}

void CuxJPEGParser::WriteEditsInPlace(CuxStream_i& stream) {
  RequireEditsWithinFile();
  if (segments_) segments_->WriteInPlace(stream);
  if (optional_data_.Flags().Any()) optional_data_.WriteInPlace(stream, Body().End());
}

CuxJPEGParser::Written CuxJPEGParser::Rebuild() {
  ImageWriter writer = NewImageWriter();
  const Ref<CuxStream_i> store = NewWorkStore(writer.Size() + optional_data_.StoredLength());
  writer.Write(*store);

  const u64 trailer_offset = PositionOf(*store);
  optional_data_.Append(*store, 0);
  const u64 length = PositionOf(*store);
  if (optional_data_.Live() || optional_data_.StoredLength() != 0) {
    kTrailerOffsetTag.Patch(*this, *store, 0, optional_data_.Live() ? trailer_offset : 0);
  }
  // An edit may have added or uncovered a segment with which the file would no longer open.
  if (stream_) SegmentList(Segments().Maker(), *store, {0, length}).RequireOpenable();
  return {store, length};
}

CuxJPEGParser::Written CuxJPEGParser::WriteToStore() {
  source_writer_.RequireIntact();
  // A host's length is not to be trusted with an allocation.
  if (stream_) RequireRange(*stream_, Start(), length_);
  if (!CanBeCopied()) return Rebuild();
  const Ref<CuxStream_i> store = NewWorkStore(length_);
  const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  WriteEditsInPlace(*staged);
  CopyRange(*staged, Start(), length_, *store);
  return {store, length_};
}

/// The target is not touched before the whole JPEG stands in a store.
void CuxJPEGParser::WriteWhole(CuxStream_i& target, u64 base) {
  const u64 position = PositionOf(target);
  const Written written = WriteToStore();
  SeekTo(target, position);
  CopyRange(*written.store, 0, written.length, target);
  if (position == 0) ResizeTo(target, written.length);
  writes_.Add({position - base, written.length});
}

Result CuxJPEGParser::WriteAt(CuxStream_i* target, u64 base) {
  return ParserBoundary([&] { WriteWhole(Required(target), base); });
}

Result CuxJPEGParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    // A copy over the source is a save.
    if (!SaveTarget(&Required(target))) return Save(nullptr);
    const CuxStreamPositionGuard position(*target);
    ScopeGuard on_failure([&] { Ignore(DropWriteRecords(Drop::All)); });
    const u64 old_size = SizeOf(*target);
    WriteWhole(*target, 0);
    // Unless the copy is all of the target, that grows by the copy's length wherever it went.
    const u64 grown_size = old_size + writes_.Newest()->length;
    if (position.Position() != 0 && SizeOf(*target) < grown_size) ResizeTo(*target, grown_size);
    Check(DropWriteRecords(Drop::Newest));
    on_failure.Dismiss();
    return ResultOk;
  });
}

Result CuxJPEGParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    Require(!Flags().size_changed, ParseResultNotOpened);
    Check(DropWriteRecords(Drop::All));
    WriteEditsInPlace(target);
  });
}

/// A save that rewrites the JPEG's end cuts the source there, so nothing may follow it.
void CuxJPEGParser::RequireResizable() {
  Require(SizeOf(*stream_) <= Start() + length_, ParseResultUnsupportedLayout);
}

void CuxJPEGParser::SaveInPlace(CuxStream_i* target) {
  // The tag is patched where the source has it, not where a host has had it written.
  Check(DropWriteRecords(Drop::All));
  const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  WriteEditsInPlace(*staged);
  // Where the tag is not in use and the trailer untouched, the end of the file need not be read.
  kTrailerOffsetTag.Patch(*this, *staged, Start(),
                          [&] { return optional_data_.Live() ? Body().length : 0; });
  const u64 length =
      optional_data_.Flags().Any() ? Body().length + optional_data_.InPlaceSize() : length_;
  if (target) {
    CopyRange(*staged, Start(), length, *target);
    ResizeTo(*target, length);
  } else {
    if (optional_data_.Flags().Any() && !CanBeCopied()) RequireResizable();
    source_writer_.Apply(*staged);
    length_ = length;
  }
}

void CuxJPEGParser::SaveRebuilt(CuxStream_i* target) {
  if (target) return WriteWhole(*target, 0);
  RequireResizable();
  const Written written = Rebuild();
  source_writer_.Replace(*stream_, Start(), *written.store, written.length);
  length_ = written.length;
}

Result CuxJPEGParser::Save(CuxStream_i* target) {
  return source_writer_.SaveBoundary(stream_, [&] {
    target = SaveTarget(target);
    if (removed_) {
      if (target) return;
      if (stream_) source_writer_.Replace(*stream_, 0, *NewMemoryStream(), 0);
      return Close();
    }
    if (!target && !stream_) FailNullArgument();

    const ScopeGuard drop_records([&] { Ignore(DropWriteRecords(Drop::All)); });
    std::optional<CuxStreamPositionGuard> position;
    if (target) position.emplace(*target);
    const bool keeps_layout =
        stream_ && !ImageFlags().size_changed && (!position || position->Position() == 0);
    if (keeps_layout) {
      SaveInPlace(target);
    } else {
      SaveRebuilt(target);
    }
    if (!target) ForgetTree();
  });
}

Result CuxJPEGParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    stream_ = &Required(stream);
    base_ = base;
    if (const std::optional<Extent> written = writes_.Adopt()) {
      start_offset_ = written->offset;
      length_ = written->length;
    }
    ForgetTree();
  });
}

Result CuxJPEGParser::DropWriteRecords(Drop how) {
  return ParserBoundary([&] {
    writes_.Forget(how);
    if (segments_) segments_->DropWriteRecords(how);
    optional_data_.DropWriteRecords(how);
  });
}

}  // namespace cux::jpeg

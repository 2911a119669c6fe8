// How a movie is written: by patching its stored bytes while no top-level box changes its size,
// otherwise box by box with the media data copied behind.

#include <algorithm>

#include "movie/lists/moov_parser.h"
#include "movie/roots/mov_parser.h"
#include "movie/tree/box_types.h"

namespace cux::movie {

// A removed movie header does not count, since none of its bytes are written.
bool CuxMovParser::MayHoldTracks() {
  return std::ranges::any_of(Boxes().All(), [](const Ref<BoxNode>& box) {
    auto* header = ParserOf<CuxAtomMoovBlockParser>(box.Get());
    return header && header->HoldsTail() && !box->Removed();
  });
}

u64 CuxMovParser::FileSize() {
  if (KeepsLayout()) return SizeOf(*stream_) - Start();
  // Comes before the test of cut_short_, because Boxes() may start the scan that sets it.
  // KeepsLayout() does not scan if size_changed_ is set.
  const u64 boxes = Boxes().Size();
  // Such a box cannot be copied, and no room must be set aside for what it claims.
  Require(!cut_short_, ParseResultBadData);
  return boxes + MediaSize();
}

Result CuxMovParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = FileSize(); });
}

Ref<StagedStream> CuxMovParser::Patched() {
  Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  Boxes().Patch(*staged);
  return staged;
}

void CuxMovParser::WriteFile(CuxStream_i& target) {
  // The patches go to a staged stream, so the source stays unchanged. The copied range includes
  // the media data.
  if (KeepsLayout()) return CopyRange(*Patched(), Start(), FileSize(), target);

  const BoxList& boxes = Boxes();
  // With a start of 0 and media at 1000, boxes of 1040 bytes would move the media by 40. That is
  // refused if there may be tracks.
  const bool media_moves = media_offset_ && *media_offset_ != Start() + boxes.Size();
  Require(!media_moves || !MayHoldTracks(), ParseResultTooLarge);
  boxes.Write({target});
  if (media_offset_) CopyRange(*stream_, *media_offset_, MediaSize(), target);
}

Ref<CuxStream_i> CuxMovParser::Rebuilt() {
  // FileSize() also refuses a last box that is cut short, before anything is written.
  Ref<CuxStream_i> store = NewWorkStore(FileSize());
  WriteFile(*store);
  return store;
}

Result CuxMovParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    Required(target);
    Require(SaveTarget(target) != nullptr, ParseResultInvalidRequest);
    const CuxStreamPositionGuard start(*target);
    WriteFile(*target);
  });
}

Result CuxMovParser::Save(CuxStream_i* target) {
  return source_writer_.SaveBoundary(stream_, [&] {
    if (CuxStream_i* other = SaveTarget(target)) return SaveTo(*other);
    Required(stream_.Get());
    SaveOverSource();
  });
}

void CuxMovParser::SaveTo(CuxStream_i& target) {
  if (removed_) return;
  const CuxStreamPositionGuard start(target);
  if (KeepsLayout()) {
    WriteFile(target);
    // Drops what a longer earlier content would leave behind the movie.
    ResizeTo(target, PositionOf(target));
  } else {
    Check(WriteAt(&target, 0));
    // Takes back the record that WriteAt just added. Otherwise a later Rebase could adopt a
    // position in this other target as the start of the source.
    writes_.Forget(Drop::Newest);
  }
}

void CuxMovParser::SaveOverSource() {
  // Returns before Rebase, so removed_ stays set.
  if (removed_) return source_writer_.Replace(*stream_, 0, *NewMemoryStream(), 0);
  if (!KeepsLayout()) {
    const Ref<CuxStream_i> store = Rebuilt();
    source_writer_.Replace(*stream_, Start(), *store, PositionOf(*store));
  } else if (Boxes().Changed()) {
    source_writer_.Apply(*Patched());
  } else {
    // Without changes the source is not written, and the boxes already read stay in use.
    return;
  }
  // Has to precede Rebase, which then finds no record to adopt and keeps start_offset_.
  writes_.Forget(Drop::All);
  Check(Rebase(stream_.Get(), base_));
}

Result CuxMovParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // Comes before the layout check, so a refused call has also dropped the records.
    writes_.Forget(Drop::All);
    Require(Boxes().KeepsLayout(), ParseResultNotOpened);
    Boxes().Patch(target);
  });
}

Result CuxMovParser::WriteAt(CuxStream_i* target, u64 base) {
  return ParserBoundary([&] {
    const u64 start = PositionOf(Required(target));
    // The movie is complete in the work store before the target is touched, because the target may
    // be the stream that the boxes are read from.
    const Ref<CuxStream_i> store = Rebuilt();
    const u64 size = PositionOf(*store);
    if (SaveTarget(target)) {
      CopyRange(*store, 0, size, *target);
      // Only a movie at position 0 sets the target's length; in front of one further on lie bytes
      // that are not its own.
      if (start == 0) ResizeTo(*target, size);
    } else {
      source_writer_.Replace(*stream_, start, *store, size);
    }
    // Kept relative to the base: a start of 500 with base 100 records 400, which Rebase can adopt
    // as start_offset_.
    writes_.Add(start - base);
  });
}

Result CuxMovParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    stream_ = &Required(stream);
    base_ = base;
    start_offset_ = writes_.Adopt().value_or(start_offset_);
    // Has to run before boxes_ is emptied. If the boxes were not read since the last Rebase, the
    // list has no header to ask and the earlier size stays.
    if (header_read_) saved_tail_size_ = MovieHeader() ? MovieHeader()->TailSize() : 0;
    removed_ = size_changed_ = header_read_ = false;
    boxes_ = {};
  });
}

Result CuxMovParser::DropWriteRecords(Drop how) {
  writes_.Forget(how);
  return ResultOk;
}

}  // namespace cux::movie

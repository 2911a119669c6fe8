#include <algorithm>
#include <limits>

#include "paths/parsers/answers.h"
#include "runtime/object/scope_guard.h"
#include "tiff/directories/maker_note_parser.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/directories/unread_directories.h"
#include "tiff/entries/block_tags.h"
#include "tiff/layout/foreign_note.h"
#include "tiff/tags.h"
#include "tiff/writing/directory_block.h"
#include "tiff/writing/in_place_writer.h"
#include "tiff/writing/rebuilt_writer.h"

// The write side of a directory: its changes, the bytes it claims, its sizes, what the writers of
// tiff/writing/ call to write it, and re-basing.

namespace cux::tiff {
namespace {

/// The directories below one that a save asks about, whether anybody has opened them or not.
constexpr u16 kTagsBelow[] = {Tag::ExifIfd, Tag::GpsIfd, Tag::MakerNote, Tag::InteropIfd};

/// How far another maker's note is taken to reach behind its count: some run a value on so far.
constexpr u64 kNoteOverrun = 16;

}  // namespace

ChangeFlags CuxMetaBlockParser::OwnFlags() {
  ChangeFlags flags = flags_;
  flags.size_changed |= entries_added_;
  for (const Slot& slot : slots_) {
    if (slot.entry) flags |= slot.entry->GetModifiedFlags();
  }
  return flags;
}

Result CuxMetaBlockParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags flags;
    // A follower that nobody has asked for has not changed.
    for (auto* directory = this; directory; directory = directory->MadeNext()) {
      flags |= directory->OwnFlags();
    }
    flags.RaiseIn(modified, size_changed, removed);
  });
}

bool CuxMetaBlockParser::LeavesRoomAtTheEnd() {
  for (auto* directory = this; directory; directory = directory->MadeNext()) {
    for (const Slot& slot : directory->slots_) {
      if (!slot.entry) continue;
      if (CuxMetaBlockParser* const below = slot.entry->ChildDirectory()) {
        if (below->LeavesRoomAtTheEnd()) return true;
      } else if (slot.entry->LeavesRoom() &&
                 AlignEven(Corrected(slot.record).Value().End()) >= directory->data_size_) {
        return true;
      }
    }
  }
  return false;
}

void CuxMetaBlockParser::ClaimChain(ByteClaims& claims) {
  for (auto* directory = this; directory; directory = directory->Next()) {
    if (!claims.Covers(directory->stream_.Get())) continue;
    if (directory->Removed()) {
      claims.Replacing([&] { directory->ClaimOwn(claims); });
    } else {
      directory->ClaimOwn(claims);
    }
    // A follower that nobody has made may tell its claims without a parser.
    if (directory->FollowerUnmade() && directory->ClaimUnmadeFollower(claims)) return;
  }
}

void CuxMetaBlockParser::ClaimOwn(ByteClaims& claims) {
  EnsureDirectory();
  const u32 read_below = ClaimDirectoriesBelow(claims);
  // A directory claimed from its records takes the place of its pointer, as an opened one does.
  const auto was_read = [&](u16 tag) {
    const auto* found = std::ranges::find(kTagsBelow, tag);
    return found != std::end(kTagsBelow) && (read_below >> (found - std::begin(kTagsBelow)) & 1);
  };

  const bool converted = byte_order_ != stored_order_;
  // What a plan for a save that keeps the layout decided counts for that save alone.
  const bool moves = OwnFlags().modified || (claims.KeepsLayout() && claims.TellsRewritten() &&
                                             (moving_ || DanglesBelow()));
  claims.Add({Offset(), LinkOffset() - Offset()}, moves);
  if (has_link_) claims.Add({LinkOffset(), kLinkSize}, converted || moves);
  // A link beyond the data ends the chain only while nothing new lands where it leads, be that a
  // trailer that a save in place appends: there a directory would be read.
  if (next_offset_ >= data_size_) claims.Shield({next_offset_, DirectorySize(0)});
  const auto claim_value = [&](const IFDEntryRecord& record, bool modified) {
    ClaimRecordValue(Corrected(record), Source(),
                     {.rewritten = modified,
                      .converted = converted,
                      .leads_to_unopened = LeadsToUnopenedData(record)},
                     claims);
  };
  for (const Slot& slot : slots_) {
    if (was_read(slot.record.tag)) continue;
    if (CuxMetaBlockParser* below = slot.entry ? slot.entry->ChildDirectory() : nullptr) {
      // A note that has not changed stays as the run of bytes it is, and so does all it holds.
      const bool note_stays = claims.KeepsLayout() && slot.record.tag == Tag::MakerNote &&
                              slot.record.position != 0 && !slot.entry->GetModifiedFlags().Any();
      if (note_stays) {
        claims.Keeping([&] { below->ClaimChain(claims); });
      } else {
        below->ClaimChain(claims);
      }
      // One that a value has replaced leaves the directory that the file held.
      if (!claims.Covers(below->Source().stream) && IsDirectoryTag(slot.record.tag) &&
          slot.record.position != 0) {
        claims.Replacing([&] { ClaimStoredDirectory(slot.record, claims); });
      }
      // A note is a run of bytes to other programs, whatever its directory leaves free.
      if (claims.KeepsLayout() && !slot.record.IsInline()) {
        claims.Add(Corrected(slot.record).Value(), slot.entry->GetModifiedFlags().Any());
      }
    } else if (slot.entry && slot.entry->IsRemoved() && IsDirectoryTag(slot.record.tag)) {
      // What the directory held goes with it, as a value does.
      claims.Replacing([&] { ClaimStoredDirectory(slot.record, claims); });
    } else if (!slot.entry && IsDirectoryTag(slot.record.tag) && claims.KeepsLayout()) {
      // A directory that cannot be read stays as the file has it, and all it may lead to; one
      // beyond the data keeps what a save appends from landing where it leads.
      claims.AddUnopened(Source(), Corrected(slot.record));
    } else {
      claim_value(slot.record, slot.entry && slot.entry->GetModifiedFlags().modified);
      // Another maker's note may run on a little behind its count: nothing new goes there. What
      // its directory leads to stays even where the note is set anew, since the new bytes may
      // hold the same offsets; it goes only with the directory that holds the note.
      if (claims.KeepsLayout() && slot.record.tag == Tag::MakerNote && !slot.record.IsInline()) {
        const Extent note = Corrected(slot.record).Value();
        claims.Shield({note.End(), kNoteOverrun});
        ClaimForeignNote(Source(), note, claims);
      }
    }
  }
  for (const IFDEntryRecord& record : duplicates_) claim_value(record, false);
}

u32 CuxMetaBlockParser::ClaimDirectoriesBelow(ByteClaims& claims) {
  // An edited value may be shared with a directory that nobody has asked for yet.
  std::optional<UnreadDirectories> unread;
  u32 read = 0;
  // The tags ascend, as the slots do, so one search finds them all.
  static_assert(std::ranges::is_sorted(kTagsBelow));
  auto slot = SlotAtOrAfter(kTagsBelow[0]);
  for (std::size_t i = 0; i < std::size(kTagsBelow); ++i) {
    const u16 tag = kTagsBelow[i];
    while (slot != slots_.end() && slot->record.tag < tag) ++slot;
    if (slot == slots_.end() || slot->record.tag != tag) continue;
    if (!slot->entry && OpensDirectory(tag) && !claims.KeepsLayout()) {
      if (!unread) {
        const u64 held = std::min(*bytes_held_, MaxBytesHeld());
        unread.emplace(Source(), format_code_, NestingStarts(), claims, MaxBytesHeld() - held,
                       stored_below_);
      }
      const bool makers_file = tag == Tag::ExifIfd && HasMakersMake();
      if (unread->ClaimBelow(Corrected(slot->record), makers_file)) {
        read |= 1U << i;
        continue;
      }
    }
    FindSoundEntry(tag);
  }
  return read;
}

DirectoryStarts CuxMetaBlockParser::NestingStarts() const {
  // A directory of another stream is never this one's, whatever its start.
  constexpr u64 kElsewhere = std::numeric_limits<u64>::max();
  DirectoryStarts starts;
  for (const auto* directory = this; directory; directory = directory->ParentDirectory()) {
    starts.PushBack(directory->stream_.Get() == stream_.Get() ? directory->placement_.Start()
                                                              : kElsewhere);
  }
  std::ranges::reverse(starts);
  return starts;
}

bool CuxMetaBlockParser::HasMakersMake() {
  // A make that cannot be read as a text is no maker's, as the Exif directory takes it.
  bool makers = false;
  const Result result = ParserBoundary([&] { makers = HoldsMakersMake(); });
  if (!IsContentFailure(result) && result != kWrongFieldType) Check(result);
  return makers;
}

void CuxMetaBlockParser::ClaimStoredDirectory(const IFDEntryRecord& record, ByteClaims& claims) {
  const std::unique_ptr<CuxIFDEntryNode> stored = CreateEntryNode(record.tag);
  const Result opened = ParserBoundary([&] { stored->InitFromStream(Corrected(record)); });
  // What cannot be read was not reached either.
  if (IsContentFailure(opened)) return;
  Check(opened);
  if (CuxMetaBlockParser* below = stored->ChildDirectory()) below->ClaimChain(claims);
}

Result CuxMetaBlockParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(GetBlockTag(), {false, entries_added_, Removed()});
    for (const Slot& slot : slots_) {
      if (slot.entry) Check(status->AddChild(slot.entry->GetModificationStatus().Get()));
    }
    return status;
  });
}

Result CuxMetaBlockParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags flags = StatusFlags(Required(status), GetBlockTag());
    entries_added_ |= flags.size_changed;
    flags_.removed |= flags.removed;
    for (u32 i = 0; const Ref<Status> child = ChildStatus(*status, i); ++i) {
      const u32 kind = child->GetKind();
      const auto slot = SlotAtOrAfter(static_cast<u16>(kind));
      if (slot != slots_.end() && slot->record.tag == kind && slot->entry) {
        slot->entry->SetModificationStatus(*child);
      }
    }
  });
}

bool CuxMetaBlockParser::HasUnmovableData() {
  // What cannot be read cannot be written elsewhere either.
  const auto unmovable = [&](Slot& slot) {
    const CuxIFDEntryNode* entry = SoundEntryOf(slot);
    return !entry || (!entry->IsRemoved() && entry->HoldsUnknownPointer());
  };
  return std::ranges::any_of(ListedSlots(), unmovable) ||
         AnyDirectoryBelow([](CuxMetaBlockParser& below) { return below.HasUnmovableData(); });
}

bool CuxMetaBlockParser::CanChangeByteOrder() {
  // A heap is read in the order of the file, but cannot be converted.
  return !HasUnmovableData() && !FindEntry(Tag::Heap) &&
         !AnyDirectoryBelow([](CuxMetaBlockParser& below) { return !below.CanChangeByteOrder(); });
}

Result CuxMetaBlockParser::SetByteOrder(u32 order) {
  if (order > kBigEndian) return ParseResultUnexpectedClass;
  return ParserBoundary([&] {
    std::vector<std::pair<CuxMetaBlockParser*, EntryList>> changing;
    for (auto* directory = this; directory; directory = directory->Next()) {
      if (directory->Removed()) continue;
      EntryList entries = directory->LiveEntries();
      if (directory->byte_order_ == order) continue;
      Require(directory->CanChangeByteOrder(), ParseResultNotImplemented);
      changing.emplace_back(directory, std::move(entries));
    }
    for (const auto& [directory, entries] : changing) {
      for (CuxIFDEntryNode* entry : entries) entry->SetByteOrder(static_cast<ByteOrder>(order));
      directory->byte_order_ = static_cast<ByteOrder>(order);
      directory->flags_.modified = true;
    }
  });
}

Result CuxMetaBlockParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = StandaloneSize(); });
}

Result CuxMetaBlockParser::GetSize32(u32* size) {
  return ParserBoundary([&] { Required(size) = Narrow<u32>(StandaloneSize()); });
}

u64 CuxMetaBlockParser::StandaloneSize() { return SizeWithValues(LiveEntries()); }

u64 CuxMetaBlockParser::RebuiltSize() { return SizeWithValues(InValueOrder(RebuiltEntries())); }

u64 CuxMetaBlockParser::RebuiltChainSize() {
  u64 size = 0;
  for (auto* directory = this; directory; directory = directory->Next()) {
    if (!directory->Removed()) size = AlignEven(size) + directory->RebuiltSize();
  }
  return size;
}

u32 CuxMetaBlockParser::WriteChain(DirectoryWriter& writer) {
  u32 first = 0;
  const CuxMetaBlockParser* last = nullptr;
  for (auto* directory = this; directory; directory = directory->Next()) {
    const std::optional<u32> offset = writer.Write(*directory);
    if (!offset) continue;
    if (last) {
      writer.Link(*last, *offset);
    } else {
      first = *offset;
    }
    last = directory;
  }
  if (last) writer.Link(*last, 0);
  return first;
}

void CuxMetaBlockParser::WriteDirectory(const TiffTarget& target, const EntryList& entries) {
  const DirectoryBlock block(target.Offset(), entries);
  placement_.writes.Add(block.Place());
  link_position_ = block.Write(target);
}

void CuxMetaBlockParser::PatchLink(CuxStream_i& stream, u32 next_offset) const {
  if (link_position_ != 0) PatchAt(stream, link_position_, ToBytes(next_offset, byte_order_));
}

void CuxMetaBlockParser::ReportWrittenOffset(u32* written_offset) const {
  const Extent* written = placement_.writes.Newest();
  if (written_offset) *written_offset = written ? static_cast<u32>(written->offset) : 0;
}

void CuxMetaBlockParser::WriteOwn(const TiffTarget& target) {
  EntryList entries = RebuiltEntries();
  WriteDirectory(target, entries);
  WriteValues(target, InValueOrder(std::move(entries)));
}

Result CuxMetaBlockParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  return ParserBoundary([&] {
    if (written_offset) *written_offset = 0;
    RebuiltWriter writer(Required(stream), base);
    const u32 first = WriteChain(writer);
    if (written_offset) *written_offset = first;
  });
}

void CuxMetaBlockParser::WriteStandalone(const TiffTarget& copy, const EntryList& entries) {
  WriteDirectory(copy, entries);
  WriteValues(copy, entries);
}

Ref<CuxMemoryStream_i> CuxMetaBlockParser::StandaloneCopy() {
  const EntryList entries = LiveEntries();
  Ref<CuxMemoryStream_i> copy = NewMemoryStream();
  ResizeTo(*copy, Narrow<u32>(StandaloneSize()));
  const ScopeGuard take_back([&, link_position = link_position_] {
    for (CuxIFDEntryNode* entry : entries) entry->DropWriteRecords(Drop::Newest);
    placement_.writes.Forget(Drop::Newest);
    link_position_ = link_position;
  });
  WriteStandalone({*copy, 0, byte_order_}, entries);
  return copy;
}

Result CuxMetaBlockParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    WriteExact(*target, BytesOf(*StandaloneCopy()));
  });
}

Ref<CuxMetaBlockParser> CuxMetaBlockParser::Clone() {
  const Ref<CuxMemoryStream_i> copy = StandaloneCopy();
  const u64 size = SizeOf(*copy);
  Ref<CuxMetaBlockParser> clone = NewSibling();
  clone->Open({copy.Get(), 0, size, byte_order_}, {0, size});
  clone->TakeOriginFrom(*this);
  ApplyStatus(*clone, StatusOf(*this));
  return clone;
}

Result CuxMetaBlockParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    // No directory moves, so no link changes, and one that nobody has made has not changed.
    InPlaceWriter writer(Required(stream));
    for (auto* directory = this; directory; directory = directory->MadeNext()) {
      writer.Write(*directory);
    }
  });
}

void CuxMetaBlockParser::WriteOwnInPlace(const TiffTarget& target) {
  for (const Slot& slot : slots_) {
    if (slot.entry) slot.entry->WriteInPlace(target);
  }
  if (target.order == stored_order_) return;

  for (const Slot& slot : slots_) {
    if (!slot.entry) ConvertRecordInPlace(slot.record, target);
  }
  for (const IFDEntryRecord& record : duplicates_) ConvertRecordInPlace(record, target);
  target.Patch(Offset(), ToBytes(record_count_, target.order));
  if (has_link_) target.PatchU32(LinkOffset(), next_offset_);
}

void CuxMetaBlockParser::ConvertRecordInPlace(const IFDEntryRecord& record,
                                              const TiffTarget& target) {
  CuxIFDEntryNode entry(*this, record.tag);
  entry.InitFromStream(Corrected(record));
  entry.WriteInPlace(target);
}

Result CuxMetaBlockParser::Rebase(CuxStream_i* stream, u64 base) {
  if (!stream) return ParseResultNullArgument;
  // A follower that nobody asked for is made later, from where the data now lies: a save that
  // leaves it unmade has not moved it within the data.
  for (auto* directory = this; directory; directory = directory->MadeNext()) {
    while (directory->next_ && directory->next_->Removed()) {
      directory->follower_due_ = directory->next_->follower_due_;
      directory->next_ = directory->next_->next_;
    }
    directory->RebaseOwn(*stream, base);
  }
  return ResultOk;
}

void CuxMetaBlockParser::RebaseOwn(CuxStream_i& stream, u64 base) noexcept {
  const bool moved = placement_.writes.Newest() != nullptr;
  // A directory that was made in memory and never written has nothing to be read back from.
  if (!moved && !stream_) return;
  if (moved) data_size_ = TiffSource::kWholeStream;
  ForgetEntries();
  if (bytes_held_) *bytes_held_ = 0;
  placement_.Rebase(base);
  stream_ = &stream;
  stored_order_ = byte_order_;
}

void CuxMetaBlockParser::ForgetEntries() noexcept {
  slots_.clear();
  stored_below_.Forget();
  stored_make_is_makers_.reset();
  duplicates_.clear();
  flags_ = {};
  parsed_ = entries_added_ = moving_ = false;
  link_position_ = 0;
  next_offset_ = 0;
}

void CuxMetaBlockParser::DropOwnRecords(Drop how) {
  placement_.writes.Forget(how);
  for (const Slot& slot : slots_) {
    if (slot.entry) slot.entry->DropWriteRecords(how);
  }
}

Result CuxMetaBlockParser::DropWriteRecords(Drop how) {
  // A follower that nobody has made has not been written either.
  for (auto* directory = this; directory; directory = directory->MadeNext()) {
    directory->DropOwnRecords(how);
  }
  return ResultOk;
}

}  // namespace cux::tiff

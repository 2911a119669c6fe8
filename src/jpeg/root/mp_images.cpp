/*
 * Holds the multi-picture images that lie behind the primary one and keeps them in step with their
 * index, a segment of the segment list. Loading checks the index against the source and takes the
 * images from it. Set and Remove edit a copy of the index, commit it and only then change the
 * image, so a failed edit of the index leaves both as they were. PruneMpfImages goes the other way
 * and makes the images follow an index that has been changed or removed.
 */
#include "jpeg/root/mp_images.h"

#include <algorithm>

#include "jpeg/root/mp_index_editor.h"
#include "paths/model/path_block_list.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

bool IsNamed(MpType type) {
  return type == MpType::Primary || type == MpType::Vga || type == MpType::FullHd;
}

struct ListedImages {
  /// Those that paths name.
  std::vector<MpImage> images;
  /// Where the first of all lies, and where the last ends.
  std::optional<u64> first_offset;
  std::optional<u64> last_end;
};

/// The images of a table whose offsets count from `origin`. All must lie within `room`, which like
/// the origin counts from `start`, one behind the other.
std::optional<ListedImages> ImagesOf(const MpTable& table, CuxStream_i& source, u64 start,
                                     u64 origin, Extent room) {
  const std::optional<u32> count = table.NumberOfImages();
  // The index may state fewer images than it has entries, and the rest are ignored; 3 images with
  // 2 entries reject the table.
  if (!count || *count > table.Entries().size()) return std::nullopt;

  ListedImages listed;
  std::vector<MpType> seen;
  u64 free_from = room.offset;
  for (const MpTable::Entry& entry : std::span(table.Entries()).first(*count)) {
    // A path names one image of each type; stereo pairs and gain maps may share theirs.
    if (IsNamed(entry.type) && std::ranges::count(seen, entry.type) != 0) return std::nullopt;
    seen.push_back(entry.type);
    // The image that holds the index, whatever its type: one of a stereo pair may be.
    if (entry.type == MpType::Primary || entry.offset == 0) continue;

    const Extent place = {origin + entry.offset, entry.size};
    // An image must begin at or after the end of the one before. If one takes 1000 to 1500, a next
    // one at 1400 rejects the whole table.
    if (place.offset < free_from || place.End() > room.End()) return std::nullopt;
    free_from = place.End();
    // Noted before the unnamed types are passed over, so their images count in the span too.
    if (!listed.first_offset) listed.first_offset = place.offset;
    listed.last_end = place.End();
    if (!IsNamed(entry.type)) continue;
    listed.images.push_back(
        {entry.type, {source, {start + place.offset, place.length}}, place, {}});
  }
  return listed;
}

// Edits through the editor land in the given segment itself, which is why Set and Remove hand it a
// copy.
MpIndexEditor EditorOf(const Segment& index) {
  return MpIndexEditor(index.BlockNode()->GetBlockParser());
}

}  // namespace

std::optional<MpType> MpTypeOfElement(u32 key) {
  if (key == Key::VgaImage) return MpType::Vga;
  if (key == Key::FullHdImage) return MpType::FullHd;
  return std::nullopt;
}

bool IsTrailerOfMpImage(u64 offset, SegmentList& segments, CuxStream_i& source, Extent jpeg) {
  const Segment* index = segments.FindSignedAs(kMpfKind);
  if (!index) return false;
  const MpTable table(source, {jpeg.offset + index->payload.offset, index->payload.length});
  const u64 origin = index->payload.offset + MpTable::OriginOffset();
  const auto marker_at = [&](u64 at) {
    return ReadIntAt<u16>(source, jpeg.offset + at, kBigEndian);
  };
  return std::ranges::any_of(table.Entries(), [&](const MpTable::Entry& entry) {
    const Extent image = {origin + entry.offset, entry.size};
    // The trailer is the image's own when the image begins before it, ends with the JPEG and has
    // an EOI right before the trailer. In a JPEG of 9000 bytes with a trailer at 8500, an image
    // from 5000 to 9000 needs its EOI at 8498. The markers are read only once the range fits.
    return entry.offset != 0 && image.offset < offset && image.End() == jpeg.length &&
           marker_at(image.offset) == kSoi && marker_at(offset - kMarkerSize) == kEoi;
  });
}

void MpImages::LoadMpfImages(CuxStream_i& source, Extent body) {
  Segment* index = segments_.FindSignedAs(kMpfKind);
  if (!index || index->kind != kMpfKind) return;

  const Extent payload = index->payload;
  const MpTable table(source, {body.offset + payload.offset, payload.length});
  // The primary image holds at least the marker of its scan.
  const u64 primary_end = std::min(segments_.TailOffset() + kMarkerSize, body.length);
  if (auto listed = ImagesOf(table, source, body.offset, payload.offset + MpTable::OriginOffset(),
                             {primary_end, body.length - primary_end})) {
    images_ = std::move(listed->images);
    first_offset_ = listed->first_offset;
    last_end_ = listed->last_end;
  } else {
    // One bad entry costs all the images: the index is kept as opaque content, and CopyOfIndex
    // then refuses to edit it.
    segments_.MakeOpaque(*index);
  }
}

MpImage* MpImages::Find(MpType type) {
  const auto found = std::ranges::find_if(
      images_, [&](const MpImage& image) { return image.type == type && !image.flags.removed; });
  return found == images_.end() ? nullptr : &*found;
}

std::vector<MpType> MpImages::LiveTypes() const {
  std::vector<MpType> types;
  for (const MpImage& image : images_) {
    if (!image.flags.removed) types.push_back(image.type);
  }
  return types;
}

void MpImages::AddNamesTo(std::vector<std::u16string>& names) const {
  for (const MpType type : LiveTypes()) {
    const u32 key = type == MpType::Vga ? Key::VgaImage : Key::FullHdImage;
    names.push_back(GetElementName(key, ElementId::None));
  }
}

std::optional<u64> MpImages::FirstOffset() const { return first_offset_; }

// Counts lengths as loaded, with removed and replaced images included and new ones as 0.
// GetMpfImagesTotalSize counts what is live now: 300 bytes replaced by 500 give 300 here and 500
// there.
u64 MpImages::StoredTotal() const {
  u64 total = 0;
  for (const MpImage& image : images_) total += image.origin ? image.origin->length : 0;
  return total;
}

u64 MpImages::GetMpfImagesTotalSize() const {
  u64 total = 0;
  for (const MpImage& image : images_) total += image.flags.removed ? 0 : image.bytes.Size();
  return total;
}

ChangeFlags MpImages::GetModifiedFlags() const {
  ChangeFlags flags;
  for (const MpImage& image : images_) flags |= image.flags;
  return flags;
}

void MpImages::LoadAll() {
  for (MpImage& image : images_) image.bytes.Load();
}

Segment* MpImages::LiveIndex() { return segments_.FindSegment({kMpfKind}).segment; }

Segment MpImages::CopyOfIndex() {
  const Segment* index = segments_.FindSignedAs(kMpfKind);
  if (!index) return segments_.Maker().Empty(kApp2, SegmentTypeOfElement(kApp2, Key::Mpf));
  // Readers take the first index of a file, so a second one beside an opaque one would be lost.
  Require(index->kind == kMpfKind, ParseResultUnsupportedContent);

  const Ref<CuxVariant_i> payload = NewVariant();
  Check(index->node->GetValueAt(EmptyPath().Get(), *payload, 0));
  Segment copy = segments_.Maker().FromValue(kApp2, *payload);
  // The value carries only the content, so the segment's range in the source is copied by hand.
  copy.payload = index->payload;
  return copy;
}

std::optional<Segment> MpImages::SetIndexAside() {
  if (!LiveIndex()) return std::nullopt;
  Segment copy = CopyOfIndex();
  return std::exchange(*LiveIndex(), std::move(copy));
}

void MpImages::CommitIndex(Segment index) {
  if (Segment* present = LiveIndex()) {
    *present = std::move(index);
  } else {
    segments_.InsertSegment(std::move(index), 0);
  }
}

void MpImages::Set(MpType type, Bytes bytes) {
  segments_.RequireEndedHeader();
  // Room for a new image is taken before the index is committed, so the list need not grow once
  // the index names the image.
  images_.reserve(images_.size() + 1);
  MpImage* image = Find(type);
  Segment index = CopyOfIndex();
  MpIndexEditor editor = EditorOf(index);

  const std::optional<u32> entry = editor.FindMpEntry(type);
  editor.SetSize(entry ? *entry : editor.AddEntry(type), Narrow<u32>(bytes.size()));
  // A new size alone changes no other entry. Only when an image or an entry is added must the
  // count and the dependent entries be worked out again.
  if (!entry || !image) {
    editor.UpdateNumberOfImages();
    std::vector<MpType> types = LiveTypes();
    // The new image is not in the list yet, so its type is added by hand.
    if (!image) types.push_back(type);
    editor.UpdateDependentImageEntries(types);
  }
  CommitIndex(std::move(index));

  if (!image) image = &images_.emplace_back(MpImage{type, StoredBytes(), std::nullopt, {}});
  image->bytes = StoredBytes(std::move(bytes));
  // Set even when the length stays the same, so the JPEG no longer passes for its source's bytes
  // with some of them changed.
  image->flags.MarkResized();
}

Result MpImages::Remove(MpType type) {
  MpImage* image = Find(type);
  if (!image) return ParseResultNotFound;
  if (LiveIndex()) {
    Segment index = CopyOfIndex();
    MpIndexEditor editor = EditorOf(index);
    // Entries that overrun their segment cannot be edited, and counting none would lose them all.
    Require(editor.EntryCount() != 0, ParseResultBadData);
    if (const std::optional<u32> entry = editor.FindMpEntry(type)) editor.RemoveEntry(*entry);
    editor.UpdateNumberOfImages();
    std::vector<MpType> types = LiveTypes();
    // The image is flagged only after the commit, so LiveTypes still has it and its type is taken
    // out by hand.
    std::erase(types, type);
    editor.UpdateDependentImageEntries(types);
    CommitIndex(std::move(index));
  }
  image->flags.MarkRemoved();
  return ResultOk;
}

void MpImages::PruneMpfImages() {
  std::vector<MpType> listed;
  if (const Segment* index = LiveIndex()) {
    MpIndexEditor editor = EditorOf(*index);
    listed = LiveTypes();
    std::erase_if(listed, [&](MpType type) { return !editor.FindMpEntry(type); });
    // An index that only comes first now that another has gone is left as it is.
    if (index->node->GetModifiedFlags().Any()) {
      editor.UpdateDependentImageEntries(listed);
      editor.UpdateNumberOfImages();
    }
  }
  // Without a live index nothing is listed, so all the images are marked as removed.
  for (MpImage& image : images_) {
    if (std::ranges::count(listed, image.type) == 0) image.flags.MarkRemoved();
  }
}

}  // namespace cux::jpeg

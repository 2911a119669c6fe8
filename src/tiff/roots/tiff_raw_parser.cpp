/*
 * Extends the TIFF root with a JPEG image that lies behind the directories and fills the rest of
 * the body. Parse reads the image's offset through the directories and refuses one that would cut
 * into them; the image's own root is then opened from that offset. An unedited image is copied
 * from the source in a rebuild, while an edited one is written by its root. RebuildBody records
 * where the image lands, for RebuiltRoom to report and Rebase to adopt.
 */
#include "tiff/roots/tiff_raw_parser.h"

#include "paths/parsers/block_source.h"
#include "paths/parsers/child_requests.h"
#include "runtime/object/class_table.h"

namespace cux::tiff {

Result CuxTIFFRawParser::Open(CuxStream_i* stream, u64 base) {
  return stream ? RawTiffRoot::Open(stream, base) : ParseResultNullArgument;
}

void CuxTIFFRawParser::Parse() {
  image_root_.Reset();
  image_replaced_ = false;
  // RebuildBody writes these bytes back unchanged right behind the header.
  lead_bytes_ = ReadArrayAt<kLeadSize>(*stream_, Start() + TiffHeader::kSize);
  // Must come before the offset is read, since the path to that tag leads through the directories
  // opened here.
  RawTiffRoot::Parse();
  image_offset_ = ReadRawImageOffset();
  Require(!ImageStartsInTiffData(), ParseResultBadFormat);
  // Opening the image now makes an offset behind the end of the body fail the open, and gives
  // ListChildren an image to list.
  OpenRawImage();
}

// Reads the tag as it stands now, edits included, and throws when it is missing; image_offset_
// keeps the value from the open.
u32 CuxTIFFRawParser::ReadRawImageOffset() {
  u32 offset = 0;
  Check(ValueOfPath(*this, kRawImageOffsetTag.Path())->GetLong(&offset));
  return offset;
}

// Walks the directories breadth first. The list grows during the walk, so it is read by index:
// push_back could invalidate an iterator.
bool CuxTIFFRawParser::ImageStartsInTiffData() {
  if (image_offset_ < kHeadSize) return true;
  // A value may well lie inside the image; a directory may not, nor begin behind it. Those below
  // the chain were checked for loops and depth when they were opened.
  const std::vector<IfdChain::Ifd*> chain = ifds_.Live();
  std::vector<CuxMetaBlockParser*> pending(chain.begin(), chain.end());
  const u64 body_end = StoredBody().length;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    // What runs on into the trailer is no directory of the TIFF data.
    const Extent records = pending[i]->Records();
    if (records.End() > body_end) continue;
    // Comparing with the end also catches an image in front of a directory: for records from 5000
    // to 5200, an offset of 4000 or 5100 is refused and 5200 is accepted.
    if (image_offset_ < records.End()) return true;
    for (const u16 tag : {Tag::ExifIfd, Tag::GpsIfd, Tag::InteropIfd, Tag::MakerNote}) {
      CuxIFDEntryNode* entry = nullptr;
      const Result found = ParserBoundary([&] { entry = pending[i]->FindEntry(tag); });
      // Damaged content counts as having no such directory, while other failures are passed on.
      if (!IsContentFailure(found)) Check(found);
      if (CuxMetaBlockParser* below = entry ? entry->ChildDirectory() : nullptr) {
        pending.push_back(below);
      }
    }
  }
  return false;
}

// Tells a tag that is missing, unreadable or 0, which gives ParseResultUnsupportedLayout, from
// failures that do not lie in the content and keep their own code.
void CuxTIFFRawParser::RequireRawImageOffset() {
  u32 offset = 0;
  const Result read = ParserBoundary([&] { offset = ReadRawImageOffset(); });
  if (!IsContentFailure(read)) Check(read);
  Require(Succeeded(read) && offset != 0, ParseResultUnsupportedLayout);
}

Result CuxTIFFRawParser::Save(CuxStream_i* target) {
  return source_writer_.SaveBoundary(stream_, [&] {
    if (stream_) RequireRawImageOffset();
    return RawTiffRoot::Save(target);
  });
}

Result CuxTIFFRawParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    if (stream_) RequireRawImageOffset();
    return RawTiffRoot::WriteTo(target);
  });
}

// For a body of 50000 bytes at 100 and an image offset of 8000, this is 42000 bytes at 8100. An
// offset equal to the body's length is allowed and means that there is no image.
Extent CuxTIFFRawParser::StoredImage() {
  if (!stream_) return {};
  const Extent body = StoredBody();
  Require(image_offset_ <= body.length, ParseResultBadFormat);
  return {body.offset + image_offset_, body.length - image_offset_};
}

HostedRoot* CuxTIFFRawParser::OpenRawImage() {
  if (!image_root_) {
    const Extent image = StoredImage();
    if (image.length == 0) return nullptr;
    image_root_ = NewImageRoot(stream_.Get(), image, base_);
  }
  // A removed root is kept, for its flags are what tells a save that the image was edited.
  return WasRemoved(*image_root_) ? nullptr : image_root_.Get();
}

Ref<HostedRoot> CuxTIFFRawParser::NewImageRoot(CuxStream_i* stream, Extent data, u64 base) {
  Ref<HostedRoot> root = NewInstance<HostedRoot>(ClassId::JPEGParser);
  // OpenRootAt is given the image's place from `base`, while `data` counts from the start of the
  // stream.
  if (stream) OpenRootAt(*root, *stream, base, {data.offset - base, data.length});
  AttachChild(*root, file_kind_, this);
  return root;
}

Result CuxTIFFRawParser::SetByteOrder(u32 order) {
  if (order > kBigEndian) return ParseResultUnexpectedClass;
  return order == GetByteOrder() ? ResultOk : ParseResultNotImplemented;
}

CuxBaseBlockParse_i* CuxTIFFRawParser::FindOtherChild(u32 key) {
  return key == Key::Image ? OpenRawImage() : nullptr;
}

Result CuxTIFFRawParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return path ? RawTiffRoot::SetValueAt(path, value) : ParseResultNullArgument;
}

Result CuxTIFFRawParser::SetOtherChild(const PathStep& step, CuxPathBlockList_i* path,
                                       CuxVariant_i& value) {
  // Any other name leads into an IFD, but is not allowed to replace one.
  if (!step.Is(Key::Image)) {
    return step.IsLast() ? ParseResultNotImplemented : SetInIfd(step, path, value);
  }
  if (step.Occurrence() != 0) return ParseResultOutOfRange;
  HostedRoot* const image = OpenRawImage();
  if (image && !step.IsLast()) return image->SetValueAt(path, &value);
  if (!image && ReadOptionFlag(path)) return ParseResultNotCreated;

  Ref<HostedRoot> created;
  if (step.IsLast()) {
    const Ref<CuxMemoryStream_i> bytes = BlockSourceOf<HostedRoot>(value);
    created = NewImageRoot(bytes.Get(), {0, SizeOf(*bytes)});
  } else {
    created = NewImageRoot();
    if (const Result result = created->SetValueAt(path, &value); result != ResultOk) return result;
  }
  // The old image is given up only here, after the new one was opened or took its value, so a
  // failed edit keeps it.
  image_root_ = std::move(created);
  // Needed besides the root's own flags, which need not show that a root just opened on new bytes
  // replaces another.
  image_replaced_ = true;
  return ResultOk;
}

std::vector<std::u16string> CuxTIFFRawParser::ListChildren() {
  std::vector<std::u16string> names = RawTiffRoot::ListChildren();
  if (image_root_ && !WasRemoved(*image_root_)) names.emplace_back(u"image");
  return names;
}

// When this is true, image_root_ is not null: the replaced mark is set together with a root and
// cleared whenever the root is dropped. Callers dereference it on that ground.
bool CuxTIFFRawParser::IsImageEdited() const {
  return image_replaced_ || (image_root_ && FlagsOf(*image_root_).Any());
}

bool CuxTIFFRawParser::CanKeepLayout() {
  // A body of 50000 bytes that would grow to 50012 cannot keep its layout, as the 12 bytes would
  // become part of the image.
  return RawTiffRoot::CanKeepLayout() && !IsImageEdited() && KeptLength() == StoredBody().length;
}

ChangeFlags CuxTIFFRawParser::BodyFlags() {
  ChangeFlags flags = RawTiffRoot::BodyFlags();
  if (IsImageEdited()) {
    flags |= FlagsOf(*image_root_);
    // Even an edit that keeps the image's size counts as a resize, which together with
    // CanKeepLayout leads to a rebuild.
    flags.MarkResized();
  }
  return flags;
}

void CuxTIFFRawParser::ClaimBody(ByteClaims& claims) {
  RawTiffRoot::ClaimBody(claims);
  // Claimed so that a save does not take the image's bytes for free room.
  claims.Add({image_offset_, StoredImage().length}, false);
}

// Must add up to what RebuildBody writes: a chain of 20000 bytes and an image of 500000 give
// kHeadSize + 524096.
u64 CuxTIFFRawParser::RebuiltBodySize() {
  const u64 size =
      kHeadSize + (ifds_.Head() ? ifds_.Head()->RebuiltChainSize() : 0) + kRoomBeforeImage;
  if (!IsImageEdited()) return size + StoredImage().length;
  return size + (WasRemoved(*image_root_) ? 0 : WrittenSize32Of(*image_root_));
}

u32 CuxTIFFRawParser::RebuildBody(CuxStream_i& store, u64 base) {
  WriteExact(store, lead_bytes_);
  u32 ifd0_offset = 0;
  if (ifds_.Head()) Check(ifds_.Head()->WriteAt(&store, base, &ifd0_offset));
  WriteZeros(store, kRoomBeforeImage);

  const u64 image_offset = PositionOf(store) - base;
  image_writes_.Add(image_offset);
  // Must follow the directories, because the tag to patch lies in what they have just written.
  kRawImageOffsetTag.Patch(*this, store, base, image_offset);
  if (!IsImageEdited()) {
    const Extent image = StoredImage();
    if (image.length != 0) CopyRange(*stream_, image.offset, image.length, store);
  } else if (!WasRemoved(*image_root_)) {
    Check(image_root_->WriteAt(&store, base));
  }
  return ifd0_offset;
}

std::vector<Extent> CuxTIFFRawParser::RebuiltRoom() {
  const u64* const image = image_writes_.Newest();
  if (!image) return {};
  // With the image at 60000, the room is the 4096 bytes from 55904 on.
  return {{*image - kRoomBeforeImage, kRoomBeforeImage}};
}

Result CuxTIFFRawParser::Rebase(CuxStream_i* stream, u64 base) {
  // Without a recorded rebuild the image has not moved, so the old offset holds.
  image_offset_ = image_writes_.Adopt().value_or(image_offset_);
  image_root_.Reset();
  image_replaced_ = false;
  return RawTiffRoot::Rebase(stream, base);
}

Result CuxTIFFRawParser::DropWriteRecords(Drop how) {
  image_writes_.Forget(how);
  // Both parts drop their records before either result is looked at, so a failure in one does not
  // leave stale records in the other.
  const Result of_image = image_root_ ? image_root_->DropWriteRecords(how) : ResultOk;
  const Result of_ifds = RawTiffRoot::DropWriteRecords(how);
  return Failed(of_ifds) ? of_ifds : of_image;
}

}  // namespace cux::tiff

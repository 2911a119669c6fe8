#include "tiff/roots/zr2_parser.h"

#include "runtime/value/values.h"

namespace cux::tiff {
namespace {

constexpr u8 kMarker[] = {'Z', 'R', 2, 0};
constexpr std::size_t kRawIfd = 3;
/// The maker note's tag that kRawImageOffsetTag names.
constexpr u16 kRawImageOffsetTagNumber = 0x0081;

}  // namespace

CuxIFDBlockParserZR2& CuxZR2Parser::Ifd0() const {
  Require(ifds_.Head() != nullptr, ParseResultUnsupportedLayout);
  return static_cast<CuxIFDBlockParserZR2&>(*ifds_.Head());
}

bool CuxZR2Parser::IsImageFirst() const {
  u16 layout = 0;
  Check(Ifd0().GetWriteLayout(&layout));
  return layout == kZr2ImageFirst;
}

u64 CuxZR2Parser::RebuiltBodySize() {
  if (IsImageFirst()) return kHeadSize + Ifd0().RebuiltChainSize();
  u64 size = kHeadSize + Ifd0().ChainFirstSize();
  for (IfdChain::Ifd* ifd : ifds_.Live()) {
    u64 image_size = 0;
    Check(ifd->GetImageDataSize(&image_size));
    size += image_size;
  }
  return size;
}

u32 CuxZR2Parser::RebuildBody(CuxStream_i& store, u64 base) {
  WriteZeros(store, kLeadSize);
  u32 ifd0_offset = 0;
  u64 raw_image_offset = 0;
  if (IsImageFirst()) {
    Check(Ifd0().WriteImageFirst(&store, base, &ifd0_offset));
    IfdChain::Ifd* const raw = ifds_.GetIfd(kRawIfd);
    raw_image_offset = raw ? raw->WrittenImageOffset() : 0;
  } else {
    Check(Ifd0().WriteChainFirst(&store, base, &ifd0_offset));
    raw_image_offset = WriteIfdImageData(store, base);
  }
  kRawImageOffsetTag.Patch(*this, store, base, raw_image_offset);

  Bytes lead;
  ByteWriter(lead, Ifd0().Order()).Append(kMarker).U32(GetRelativeOffsetOf(u"/[3]ifd"));
  PatchAt(store, base + TiffHeader::kSize, lead);
  return ifd0_offset;
}

bool CuxZR2Parser::CanKeepLayout() {
  IfdChain::Ifd* raw = ifds_.GetIfd(kRawIfd);
  return RawTiffRoot::CanKeepLayout() && !(raw && raw->ImageEdited());
}

IfdChain::Ifd* CuxZR2Parser::HeadLinkedIfd() { return ifds_.GetIfd(kRawIfd); }

template <class Edit>
Result CuxZR2Parser::FollowingRawIfd(Edit&& edit) {
  IfdChain::Ifd* const before = ifds_.GetIfd(kRawIfd);
  const Result result = edit();
  if (result != ResultOk || ifds_.GetIfd(kRawIfd) == before) return result;
  // The raw image goes with the IFD that held it, and a page set from a value brings none. As an
  // edit of the maker note, this is written with the chain, by the same switch.
  const Ref<CuxVariant_i> offset = NewVariant();
  const Result read = GetValue(kRawImageOffsetTag.Path(), offset.Get());
  if (Failed(read) || !ShapeOf(*offset).IsScalar(VariantType::Long) ||
      IntegerOf(*offset, VariantType::Long) == 0) {
    return result;
  }
  Ignore(offset->SetLong(0));
  // Where the note takes no edit, the save still patches the tag.
  Ignore(SetValue(kRawImageOffsetTag.Path(), offset.Get()));
  return result;
}

Result CuxZR2Parser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return FollowingRawIfd([&] { return RawTiffRoot::SetValueAt(path, value); });
}

Result CuxZR2Parser::RemoveAt(CuxPathBlockList_i* path) {
  return FollowingRawIfd([&] { return RawTiffRoot::RemoveAt(path); });
}

void CuxZR2Parser::RepointKept(CuxStream_i* staged, WriteOrder& order) {
  RawTiffRoot::RepointKept(staged, order);
  // The raw image of a removed IFD 3 is released with it.
  if (staged && !ifds_.GetIfd(kRawIfd)) kRawImageOffsetTag.Patch(*this, *staged, Start(), 0);
}

bool CuxZR2Parser::IsRawImageOffsetEdited() {
  const std::vector<IfdChain::Ifd*> ifds = ifds_.Live();
  CuxMetaBlockParser* directory = ifds.empty() ? nullptr : ifds.front();
  for (const u16 tag : {Tag::ExifIfd, Tag::MakerNote}) {
    CuxIFDEntryNode* const entry = directory ? directory->FindEntry(tag) : nullptr;
    directory = entry ? entry->ChildDirectory() : nullptr;
  }
  CuxIFDEntryNode* const offset =
      directory ? directory->FindEntry(kRawImageOffsetTagNumber) : nullptr;
  return offset && offset->GetModifiedFlags().Any();
}

void CuxZR2Parser::PatchKeptOffsets(CuxStream_i& written, u64 start) {
  // Where the tag is as the file has it, and so is the raw IFD, it stays so.
  IfdChain::Ifd* const raw = ifds_.GetIfd(kRawIfd);
  if (raw && (IsRawImageOffsetEdited() || raw->Source().stream != stream_.Get())) {
    kRawImageOffsetTag.Patch(*this, written, start, [raw] { return raw->WrittenImageOffset(); });
  }
}

bool CuxZR2Parser::RebuildPointsAtTrailer() {
  // A file that never had a trailer points at where one would begin.
  return optional_data_.Live() || !optional_data_.Flags().removed;
}

u64 CuxZR2Parser::WriteIfdImageData(CuxStream_i& store, u64 base) const {
  std::vector<IfdChain::Ifd*> ifds = ifds_.Live();
  // The thumbnail, in IFD 1, comes before the preview.
  if (ifds.size() > 1) std::swap(ifds[0], ifds[1]);
  u64 raw_image_offset = 0;
  for (std::size_t i = 0; i < ifds.size(); ++i) {
    if (i == kRawIfd) raw_image_offset = PositionOf(store) - base;
    Check(ifds[i]->WriteImageData(&store, base));
  }
  return raw_image_offset;
}

u32 CuxZR2Parser::GetRelativeOffsetOf(const char16_t* path) {
  u32 offset = 0;
  bool found = false;
  const Result result = GetRelativeOffsetOfAt(ParseText(path).Get(), offset, found);
  if (result != ParseResultNotFound) Check(result);
  return found ? offset : 0;
}

}  // namespace cux::tiff

/*
 * Answers path operations on the image of a directory, and hands every path that does not begin
 * with the image key to the base class. Reading, removing and listing go through one helper, which
 * decodes the path, asks for the image data and lets the caller say what its absence means.
 * Setting takes a route of its own, since it may have to make the data or bring back removed data.
 * After a set that may have moved or resized the pieces, the entries that describe them are
 * rewritten, so that tags and pieces agree.
 */
#include <algorithm>
#include <limits>

#include "paths/parsers/answers.h"
#include "tiff/directories/ifd_block_parser.h"

// The element "image" of an image directory. Every other path is that of any directory.

namespace cux::tiff {
namespace {

/// What a directory without BitsPerSample is taken to hold: three samples of one byte.
constexpr u64 kDefaultPixelSize = 3;

// The entries of both layouts, strips and a JPEG stream. UpdateImageDataTags fills one group and
// removes the other, so a set needs them all.
constexpr u16 kImageDataTags[] = {Tag::StripOffsets, Tag::StripByteCounts, Tag::RowsPerStrip,
                                  Tag::JpegOffset, Tag::JpegLength};

// A directory has one image, so an occurrence other than 0 is out of range.
EntryRequest RequestOf(CuxPathBlockList_i* path, const PathStep& step) {
  Require(step.Occurrence() == 0, ParseResultOutOfRange);
  return {path, step.Indexes()};
}

}  // namespace

// A removed directory has no image, so even an image path then gets the base class's answer.
bool CuxIFDBlockParser::LeadsToImage(CuxPathBlockList_i* path) const {
  return !Removed() && PathStep(path).Is(Key::Image);
}

// The path is decoded before the image is looked for, so a bad occurrence fails even where there
// is no image. Callers whose answer is a flag pass ResultOk for when_absent and clear the flag
// beforehand.
template <class Answer>
Result CuxIFDBlockParser::OnImage(CuxPathBlockList_i* path, Result when_absent, Answer&& answer) {
  return ParserBoundary([&] {
    const PathStep step(path);
    const EntryRequest request = RequestOf(path, step);
    CuxImageData* image = CreateImageData();
    return image ? answer(*image, request) : when_absent;
  });
}

Result CuxIFDBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (!value || !LeadsToImage(path)) return CuxMetaBlockParser::GetValueAt(path, value);
  return OnImage(path, ParseResultNotFound, [&](CuxImageData& image, const EntryRequest& request) {
    return image.GetValueAt(request, *value);
  });
}

Result CuxIFDBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  if (!LeadsToImage(path)) return CuxMetaBlockParser::RemoveAt(path);
  return OnImage(path, ParseResultNotFound, [&](CuxImageData& image, const EntryRequest& request) {
    // The result alone does not tell whether the whole image has gone, so the image itself is
    // asked before its pair of entries is removed.
    const Result result = image.RemoveAt(request);
    // Left behind, the tags would point at other data.
    if (image.IsRemoved()) RemoveEntries({image.Pair().offsets, image.Pair().byte_counts});
    return result;
  });
}

Result CuxIFDBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  if (names && LeadsToImage(path)) {
    return OnImage(path, ParseResultNotFound,
                   [&](CuxImageData& image, const EntryRequest& request) {
                     return image.GetChildNamesAt(request, *names);
                   });
  }
  return ParserBoundary([&] {
    // Only the directory itself, a path without a step, lists the image; the image data is not
    // asked for otherwise.
    const bool lists_image = !Removed() && !PathStep(path) && CreateImageData();
    if (!lists_image) return CuxMetaBlockParser::GetChildNamesAt(path, names);
    std::vector<std::u16string> listed = ListEntryNames(ElementId::None);
    listed.emplace_back(u"image");
    SetTexts(Required(names), listed);
    return ResultOk;
  });
}

Result CuxIFDBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  if (!exists || !LeadsToImage(path)) return CuxMetaBlockParser::ExistsAt(path, exists);
  *exists = false;
  return OnImage(path, ResultOk, [&](CuxImageData& image, const EntryRequest& request) {
    return image.ExistsAt(request, *exists);
  });
}

Result CuxIFDBlockParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  if (!found || !LeadsToImage(path)) return CuxMetaBlockParser::GetOffsetOf(path, offset, found);
  *found = false;
  return OnImage(path, ResultOk, [&](CuxImageData& image, const EntryRequest& request) {
    ReportOffset(image.GetOffsetOf(request), offset, found);
    return ResultOk;
  });
}

Result CuxIFDBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (!value || !LeadsToImage(path)) return CuxMetaBlockParser::SetValueAt(path, value);
  return ParserBoundary([&] {
    const PathStep step(path);
    return SetImage(RequestOf(path, step), *value);
  });
}

// Works on the image found, a removed one or a new one, in that order. If the image refuses the
// value, new data is dropped and the entries stay as they were.
Result CuxIFDBlockParser::SetImage(const EntryRequest& request, CuxVariant_i& value) {
  CuxImageData* image = CreateImageData();
  // Removed data is as missing as data that the file never held.
  if (!image && ReadOptionFlag(request.path)) return ParseResultNotCreated;
  if (!image && image_ && image_->IsRemoved()) image = image_.get();
  std::unique_ptr<CuxImageData> made;
  if (!image) {
    // New data starts as a JPEG stream without pieces; the pair is asked again after the set, when
    // the tags are written.
    made = std::make_unique<CuxImageData>(*this, parent_, kJpegPair, PieceLayout());
    image = made.get();
  }

  // An edit inside a JPEG stream leaves the stream where the tags say.
  if (request.Continues() && !made) return image->SetValueAt(request, value, RowSize());

  // An entry that cannot be read must fail the set before the image has changed.
  for (const u16 tag : kImageDataTags) LoadEntryByTag(tag);
  const Result result = image->SetValueAt(request, value, RowSize());
  if (result != ResultOk) return result;
  if (made) image_ = std::move(made);
  // The flag stays down while the entries are rewritten, and also if that fails halfway, as they
  // may then not match the pieces.
  image_->SetDescribed(false);
  UpdateImageDataTags();
  image_->SetDescribed(true);
  return ResultOk;
}

// The bytes in one row, or 0 without ImageWidth. A width of 160 with BitsPerSample 8, 8, 8 gives 3
// * (8 / 8) * 160 = 480. The first sample's depth stands for all.
u32 CuxIFDBlockParser::RowSize() {
  CuxIFDEntryNode* width_entry = FindEntry(Tag::ImageWidth);
  if (!width_entry) return 0;
  const std::vector<u32> width = width_entry->Integers();
  Require(width.size() == 1, ParseResultBadData);

  u64 pixel_size = kDefaultPixelSize;
  if (CuxIFDEntryNode* bits_entry = FindEntry(Tag::BitsPerSample)) {
    const std::vector<u32> bits = bits_entry->Integers();
    Require(bits_entry->Type() == TiffFieldType::Short && !bits.empty(), kWrongFieldType);
    pixel_size = bits.size() * (bits.front() / kBitsPerByte);
  }
  constexpr u64 kLargest = std::numeric_limits<u32>::max();
  // Limiting the pixel size first keeps the product of two 32-bit numbers within 64 bits; the
  // product is then limited to what the return type holds.
  return static_cast<u32>(std::min(std::min(pixel_size, kLargest) * width.front(), kLargest));
}

void CuxIFDBlockParser::UpdateImageDataTags() {
  // The real offsets are filled in when the data is written.
  const ImagePair pair = image_->Pair();
  const PieceLayout layout = image_->GetPieceLayout();
  ProvideEntry(pair.offsets).AssignIntegers(TiffFieldType::Long, layout.offsets);
  ProvideEntry(pair.byte_counts).AssignIntegers(TiffFieldType::Long, layout.byte_counts);
  if (pair == kJpegPair) {
    RemoveEntries({Tag::StripOffsets, Tag::StripByteCounts, Tag::RowsPerStrip});
    return;
  }
  CuxIFDEntryNode& rows = ProvideEntry(Tag::RowsPerStrip);
  // A live entry that is already Long keeps its type; otherwise the value is written as Short.
  const bool is_long = !rows.IsRemoved() && rows.Type() == TiffFieldType::Long;
  rows.AssignIntegers(is_long ? TiffFieldType::Long : TiffFieldType::Short, std::array{1U});
  RemoveEntries({Tag::JpegOffset, Tag::JpegLength});
}

void CuxIFDBlockParser::RemoveEntries(std::initializer_list<u16> tags) {
  // FindEntry gives null for absent and already removed entries, so naming them here does no harm.
  for (const u16 tag : tags) {
    if (CuxIFDEntryNode* entry = FindEntry(tag)) entry->Remove();
  }
}

}  // namespace cux::tiff

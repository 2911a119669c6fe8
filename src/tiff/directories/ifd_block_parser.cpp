/*
 * Finds the strips, tiles or JPEG stream that an image directory's tags locate, and takes them
 * along when the directory is measured, claimed and written. AllImageData is the hub: it puts the
 * data behind "image" first and adds what the other tag pairs locate, and sizes, substituted
 * entries and written pieces all come from that list. Data is located on need from tags that were
 * read from a file, then held in image_ and carried_ until the entries are forgotten. A full
 * rebuild writes the directory first and the pieces behind it, whereas a save that keeps the
 * layout gives new room to the moved data alone.
 */
#include "tiff/directories/ifd_block_parser.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "paths/parsers/answers.h"
#include "tiff/directories/unread_directories.h"
#include "tiff/layout/unopened_data.h"
#include "tiff/tags.h"

// An image directory's data: finding it and writing it. ifd_image_paths.cpp has the element
// "image".

namespace cux::tiff {
namespace {

/// Samples of this many bits are stored in the byte order of the file.
constexpr u32 kWideSampleBits = 16;

// A missing entry reads like one without values, so callers test for an empty list and not for
// null.
std::vector<u32> IntegersOf(CuxIFDEntryNode* entry) {
  return entry ? entry->Integers() : std::vector<u32>();
}

bool IsNonZero(u32 number) { return number != 0; }

/// `a` × `b`, or the most that a byte count can say where that is less.
u64 CountProduct(u64 a, u64 b) {
  // Both factors are cut to 32 bits first, so their product fits 64 bits before the last cut.
  // 70000 × 70000 would be 4900000000 and comes out as 4294967295.
  constexpr u64 kMost = std::numeric_limits<u32>::max();
  return std::min(std::min(a, kMost) * std::min(b, kMost), kMost);
}

}  // namespace

bool CuxIFDBlockParser::HasPair(const ImagePair& pair) {
  return FindEntry(pair.offsets) && FindEntry(pair.byte_counts);
}

// Null means that there is nothing to carry, which is no failure. The lists of offsets and byte
// counts are taken as the tags stand at this moment.
std::unique_ptr<CuxImageData> CuxIFDBlockParser::Locate(const ImagePair& pair) {
  if (!LiesInFile() || !HasPair(pair)) return nullptr;
  CuxIFDEntryNode* offsets_entry = FindEntry(pair.offsets);
  std::vector<u32> offsets = IntegersOf(offsets_entry);
  // An offsets entry that does not yield as many integers as it counts fails here, since a part of
  // the list would lose pieces unnoticed.
  Require(offsets.size() == offsets_entry->Count(), kWrongFieldType);
  // This also holds for an empty list, so data that is located has at least one offset other than
  // 0.
  if (std::ranges::none_of(offsets, IsNonZero)) return nullptr;
  // Byte counts of another type leave none, which the first use of the data reports.
  std::vector<u32> counts = IntegersOf(FindEntry(pair.byte_counts));
  return std::make_unique<CuxImageData>(*this, parent_, pair,
                                        PieceLayout{std::move(offsets), std::move(counts)});
}

CuxImageData* CuxIFDBlockParser::CreateImageData() {
  if (!image_ && LiesInFile()) {
    // Strips win over a JPEG stream when a directory has both; AllImageData then carries the
    // stream.
    std::unique_ptr<CuxImageData> found = Locate(HasPair(kStripPair) ? kStripPair : kJpegPair);
    // Data whose stored offset is 0 does not become "image", but AllImageData can still locate the
    // same pair and carry it.
    if (found && found->StoredOffset() != 0) image_ = std::move(found);
  }
  // Removed data is hidden from callers, yet image_ stays, because OwnFlags and ClaimOwn still
  // need its change flags and its stored pieces.
  return image_ && !image_->IsRemoved() && HasPair(image_->Pair()) ? image_.get() : nullptr;
}

// The pointers are borrowed from image_ and carried_, so they end with ForgetEntries.
std::vector<CuxImageData*> CuxIFDBlockParser::AllImageData() {
  std::vector<CuxImageData*> all;
  CuxImageData* image = CreateImageData();
  if (image) all.push_back(image);
  for (std::size_t i = 0; i < carried_.size(); ++i) {
    const ImagePair& pair = kImagePairs[i];
    // The pair that "image" already covers is skipped, or its bytes would be counted and written
    // twice.
    if ((image && image->Pair() == pair) || !HasPair(pair)) continue;
    if (!carried_[i]) carried_[i] = Locate(pair);
    if (carried_[i]) all.push_back(carried_[i].get());
  }
  return all;
}

bool CuxIFDBlockParser::PointsIntoFile(u16 tag) {
  // An offset at or past the end counts as leading nowhere: in a file of 1000 bytes, 999 points
  // into it and 1000 does not.
  return std::ranges::any_of(IntegersOf(FindEntry(tag)),
                             [&](u32 offset) { return offset != 0 && offset < Source().size; });
}

bool CuxIFDBlockParser::LacksByteCounts(const ImagePair& pair) {
  // Readers guess the size of strips that have none, whereas an empty thumbnail is just that.
  CuxIFDEntryNode* counts = FindEntry(pair.byte_counts);
  // Strip counts of {0, 0} count as missing, {0, 80} do not, and for the JPEG pair the entry's
  // presence is enough.
  const bool counted =
      counts && (pair == kJpegPair || std::ranges::any_of(IntegersOf(counts), IsNonZero));
  return !counted && PointsIntoFile(pair.offsets);
}

bool CuxIFDBlockParser::LeadsToUnopenedData(const IFDEntryRecord& record) const {
  return PointsAtUnopenedData(record);
}

bool CuxIFDBlockParser::HasUnmovableData() {
  if (CuxMetaBlockParser::HasUnmovableData()) return true;
  // A directory made in memory or copied is not asked, as its offsets say nothing about the bytes
  // of this file.
  return LiesInFile() &&
         (std::ranges::any_of(kUnopenedDataTags, [this](u16 tag) { return PointsIntoFile(tag); }) ||
          std::ranges::any_of(kImagePairs, [this](auto& pair) { return LacksByteCounts(pair); }));
}

CuxImageData* CuxIFDBlockParser::CutShortThumbnail() {
  CuxImageData* cut = nullptr;
  // A content failure or a wrong field type ends the search with what was found by then; any other
  // failure goes on to the caller.
  const Result result = ParserBoundary([&] {
    for (CuxImageData* data : AllImageData()) {
      if (data->IsCutShort()) cut = data;
    }
  });
  // Tags that cannot be read locate nothing.
  if (!IsContentFailure(result) && result != kWrongFieldType) Check(result);
  return cut;
}

bool CuxIFDBlockParser::RunsPastTheData() {
  // Where the layout is kept, such a thumbnail moves, and so the length that the directory
  // records becomes what the data holds before anything new lands behind it.
  return CutShortThumbnail() != nullptr;
}

void CuxIFDBlockParser::RequireMovable() {
  Require(!HasUnmovableData(), ParseResultUnsupportedLayout);
}

// An uncompressed strip 100 pixels wide with 8 rows and bits {8, 8, 8} has 2400 bits in a row, so
// 300 bytes, and 2400 bytes in all.
std::optional<u64> CuxIFDBlockParser::RawPieceSize(ImagePair pair) {
  constexpr u32 kUncompressed = 1;
  if (pair == kJpegPair) return std::nullopt;
  std::optional<u64> size;
  const Result result = ParserBoundary([&] {
    const std::vector<u32> compression = IntegersOf(FindEntry(Tag::Compression));
    // A missing compression tag counts as uncompressed. Leaving here keeps the size empty although
    // the result is a success.
    if (!compression.empty() && compression.front() != kUncompressed) return;
    const auto first = [this](u16 tag, u32 otherwise) {
      const std::vector<u32> values = IntegersOf(FindEntry(tag));
      return u64{values.empty() ? otherwise : values.front()};
    };
    // A pixel takes the bits of all its samples, where one width stands for each; a strip has no
    // more rows than the image.
    const bool tiled = pair == kTilePair;
    const u64 width = first(tiled ? Tag::TileWidth : Tag::ImageWidth, 0);
    const u64 length = first(tiled ? Tag::TileLength : Tag::ImageLength, 0);
    // A tile has its full length even where it juts out of the image. Without RowsPerStrip the
    // limit is the largest number, so one strip holds all rows.
    const u64 rows =
        tiled ? length
              : std::min(length, first(Tag::RowsPerStrip, std::numeric_limits<u32>::max()));
    const u64 samples = first(Tag::SamplesPerPixel, 1);
    const std::vector<u32> bits = IntegersOf(FindEntry(Tag::BitsPerSample));
    // Bits of {5, 6, 5} for three samples add up to 16, a lone {8} for three samples gives 24, and
    // no entry at all means one bit for each sample.
    const u64 pixel_bits = bits.size() == samples
                               ? std::accumulate(bits.begin(), bits.end(), u64{0})
                               : CountProduct(samples, bits.empty() ? 1 : bits.front());
    const u64 row_bits = CountProduct(width, pixel_bits);
    // Each row is filled up to whole bytes before the rows are multiplied: 10 pixels of one bit
    // take 2 bytes a row.
    size = CountProduct((row_bits + kBitsPerByte - 1) / kBitsPerByte, rows);
  });
  // Tags that cannot be read tell nothing.
  if (!IsContentFailure(result) && result != kWrongFieldType) Check(result);
  return Succeeded(result) ? size : std::nullopt;
}

bool CuxIFDBlockParser::HasWideSamples() {
  // A JPEG stream has a byte order of its own, so wide samples beside nothing but such a stream do
  // not stand in the way.
  const auto holds_samples = [](CuxImageData* data) { return data->Pair() != kJpegPair; };
  return std::ranges::any_of(IntegersOf(FindEntry(Tag::BitsPerSample)),
                             [](u32 bits) { return bits >= kWideSampleBits; }) &&
         std::ranges::any_of(AllImageData(), holds_samples);
}

bool CuxIFDBlockParser::CanChangeByteOrder() {
  return CuxMetaBlockParser::CanChangeByteOrder() && !HasWideSamples();
}

void CuxIFDBlockParser::LoadOwn() {
  CuxMetaBlockParser::LoadOwn();
  // Looking now, once the entries are loaded, records where the file has the image before an edit
  // can change its tags.
  CreateImageData();
}

ChangeFlags CuxIFDBlockParser::OwnFlags() {
  ChangeFlags flags = CuxMetaBlockParser::OwnFlags();
  if (image_) flags |= image_->GetModifiedFlags();
  return flags;
}

void CuxIFDBlockParser::ClaimOwn(ByteClaims& claims) {
  CuxMetaBlockParser::ClaimOwn(claims);
  // A thumbnail that is cut short is written anew by such a save, so its old bytes are claimed
  // below as replaced, like those of edited data.
  CuxImageData* const cut =
      claims.KeepsLayout() && claims.TellsRewritten() ? CutShortThumbnail() : nullptr;
  for (const ImagePair& pair : kImagePairs) {
    // What the tags of edited data say is the new data; what goes, or is written over, is what the
    // file has.
    if (image_ && image_->Pair() == pair && image_->GetModifiedFlags().modified) {
      const PieceLayout& stored = image_->StoredPieces();
      ClaimPieces(stored.offsets, stored.byte_counts, true, claims);
    } else if (cut && cut->Pair() == pair) {
      const PieceLayout& stored = cut->StoredPieces();
      ClaimPieces(stored.offsets, stored.byte_counts, true, claims);
    } else if (const SmallIntegers offsets = SoundIntegers(pair.offsets); !offsets.empty()) {
      // Without offsets there is no piece, whatever the counts say.
      ClaimPieces(offsets, SoundIntegers(pair.byte_counts), false, claims);
    }
  }
  // A strip is as large as its byte count says. Readers size an uncompressed strip that has none
  // by the image, which only a save that keeps the layout heeds.
  if (!claims.KeepsLayout() || (image_ && image_->GetModifiedFlags().Any())) return;
  // With three offsets and one byte count, the strips at index 1 and 2 are claimed here at the raw
  // size, or at size 0 when that cannot be told.
  const SmallIntegers offsets = SoundIntegers(Tag::StripOffsets);
  const std::size_t counted = SoundIntegers(Tag::StripByteCounts).size();
  if (offsets.size() > counted) {
    const u64 strip_size = RawPieceSize(kStripPair).value_or(0);
    for (std::size_t i = counted; i < offsets.size(); ++i) {
      if (offsets[i] != 0) claims.Add({offsets[i], strip_size}, false);
    }
  }
}

// True means that the follower's claims are entered and no parser is needed for it. Each refusal
// comes before the first claim, so false leaves the claims untouched.
bool CuxIFDBlockParser::ClaimUnmadeFollower(ByteClaims& claims) {
  // Only a save in place claims directories from their records.
  if (claims.KeepsLayout()) return false;
  const TiffSource source = Source();
  StoredRecords follower;
  bool read = false;
  const Result result =
      ParserBoundary([&] { read = ReadStoredRecords(source, NextOffset(), follower); });
  if (!IsContentFailure(result)) Check(result);
  // These records need a parser: nested directories, a maker note, and piece lists outside the
  // record. Two 32-bit strip offsets take 8 bytes, do not fit the record's four, and so lead to
  // false.
  const auto parser_tells = [](const IFDEntryRecord& record) {
    const auto locates = [&](const ImagePair& pair) {
      return record.tag == pair.offsets || record.tag == pair.byte_counts;
    };
    return IsDirectoryTag(record.tag) || record.tag == Tag::MakerNote ||
           (!record.IsInline() && std::ranges::any_of(kImagePairs, locates));
  };
  // A link past the end of the file counts as the end of the chain; one that leads into the file
  // means a further directory, which is not handled here.
  const u32 link = follower.link.value_or(0);
  if (!read || (link != 0 && link < source.size) ||
      std::ranges::any_of(follower.records, parser_tells)) {
    return false;
  }

  ClaimStoredFrame(NextOffset(), follower.records.size(), follower.link, source.size, claims);
  for (const IFDEntryRecord& record : follower.records) {
    ClaimRecordValue(record, source, {.leads_to_unopened = PointsAtUnopenedData(record)}, claims);
  }
  const auto integers = [&](u16 tag) {
    const IFDEntryRecord* record = FirstOfTag(follower.records, tag, follower.ascending);
    return record ? InlineIntegers(*record) : SmallIntegers();
  };
  for (const ImagePair& pair : kImagePairs) {
    if (const SmallIntegers offsets = integers(pair.offsets); !offsets.empty()) {
      ClaimPieces(offsets, integers(pair.byte_counts), false, claims);
    }
  }
  return true;
}

void CuxIFDBlockParser::ClaimPieces(std::span<const u32> offsets, std::span<const u32> byte_counts,
                                    bool edited, ByteClaims& claims) {
  // The sum is taken in 64 bits, and one answer for the total decides for all pieces, so they are
  // kept or given up together. Offsets without a byte count are passed over.
  const u64 size = std::accumulate(byte_counts.begin(), byte_counts.end(), u64{0});
  const bool keep = claims.KeepsLayout() && !claims.MayRelease(size, edited);
  // A byte count may say far more than the file holds. What lies beyond is no picture, but a
  // reader that takes such a piece at its count would read what a save appends there, so nothing
  // new lands there.
  for (std::size_t i = 0; i < std::min(offsets.size(), byte_counts.size()); ++i) {
    if (offsets[i] == 0) continue;
    const Extent piece = {offsets[i], byte_counts[i]};
    if (keep) {
      claims.Keep(piece);
    } else {
      claims.Add(piece, edited);
    }
  }
}

Result CuxIFDBlockParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status;
    Check(CuxMetaBlockParser::GetModificationStatus(status.Put()));
    if (image_) Check(status->AddChild(image_->GetModificationStatus().Get()));
    return status;
  });
}

// The image takes its part from the child status under its key. Without that child its own status
// stays as it is.
Result CuxIFDBlockParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    Check(CuxMetaBlockParser::SetModificationStatus(status));
    const Ref<Status> of_image = image_ ? FindStatus(*status, Key::Image) : nullptr;
    if (of_image) image_->SetModificationStatus(*of_image);
  });
}

u64 CuxIFDBlockParser::ImageDataSize() {
  u64 size = 0;
  for (CuxImageData* data : AllImageData()) size += data->GetSize();
  return size;
}

Result CuxIFDBlockParser::GetImageDataSize(u64* size) {
  return ParserBoundary([&] { Required(size) = ImageDataSize(); });
}

// This has to cover what WriteOwn puts out: the directory with its values, then the pieces of the
// same list.
u64 CuxIFDBlockParser::RebuiltSize() { return CuxMetaBlockParser::RebuiltSize() + ImageDataSize(); }

EntryList CuxIFDBlockParser::RebuiltEntries() {
  EntryList entries = LiveEntries();
  for (CuxImageData* data : AllImageData()) data->SubstituteEntries(entries);
  return entries;
}

std::vector<CuxImageData*> CuxIFDBlockParser::MovedImageData(const KeptPlan& plan) {
  std::vector<CuxImageData*> moved = AllImageData();
  // Where the plan keeps this source, data that is unedited and whole stays at its place;
  // otherwise all of it moves.
  if (plan.Keeps(Source())) {
    std::erase_if(moved, [](CuxImageData* data) {
      return !data->GetModifiedFlags().Any() && !data->IsCutShort();
    });
  }
  return moved;
}

// PlaceOwnData must pick the same data as this does, or entries would be substituted for pieces
// that get no new place.
EntryList CuxIFDBlockParser::KeptEntries(KeptPlan& plan) {
  EntryList entries = LiveEntries();
  for (CuxImageData* data : MovedImageData(plan)) data->SubstituteEntries(entries);
  return entries;
}

void CuxIFDBlockParser::PlaceOwnData(KeptPlan& plan) {
  for (CuxImageData* data : MovedImageData(plan)) {
    // Room is taken whether or not the plan has a writer, so passes with and without one hand out
    // the same offsets.
    const u32 offset = plan.room.Take(data->GetSize());
    if (const std::optional<TiffTarget> target = plan.WriterAt(offset, byte_order_)) {
      data->WritePieces(*target);
    }
  }
}

void CuxIFDBlockParser::WriteOwn(const TiffTarget& target) {
  // The check comes before the first write, so a directory that cannot be moved fails without
  // leaving a part of itself in the stream.
  RequireMovable();
  CuxMetaBlockParser::WriteOwn(target);
  // WriteImageData turns failures into a result, and Check raises them again for the boundary
  // around this call.
  Check(WriteImageData(&target.stream, target.base));
}

Result CuxIFDBlockParser::WriteIfd(CuxStream_i* stream, u64 base, u32* written_offset) {
  return ParserBoundary([&] {
    const TiffTarget target = {Required(stream), base, byte_order_};
    // A removed directory writes nothing, but its offset is still reported.
    if (!Removed()) WriteOwn(target);
    ReportWrittenOffset(written_offset);
  });
}

Result CuxIFDBlockParser::WriteImageData(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    const TiffTarget target = {Required(stream), base, byte_order_};
    for (CuxImageData* data : AllImageData()) data->WritePieces(target);
  });
}

Result CuxIFDBlockParser::PatchNextIfdLink(CuxStream_i* stream, u32 next_offset) {
  return ParserBoundary([&] { PatchLink(Required(stream), next_offset); });
}

u32 CuxIFDBlockParser::GetOriginalOffset() {
  return LiesInFile() ? static_cast<u32>(Offset()) : inherited_offset_;
}

Result CuxIFDBlockParser::SetOriginalOffset(u32 offset) {
  // An offset can be given once, and not to a directory that lies in a file. Giving 0 leaves it
  // open for a later call.
  if (GetOriginalOffset() != 0) return ParseResultNotOpened;
  inherited_offset_ = offset;
  return ResultOk;
}

void CuxIFDBlockParser::DropDataLocations() {
  const auto locates_image = [](u16 tag) {
    return std::ranges::any_of(kImagePairs, [tag](const ImagePair& pair) {
      return tag == pair.offsets || tag == pair.byte_counts;
    });
  };
  for (CuxIFDEntryNode* entry : LiveEntries()) {
    const IFDEntryRecord record = {.tag = entry->Tag(), .type = entry->Type()};
    if (locates_image(record.tag) || PointsAtUnopenedData(record)) entry->Remove();
  }
}

u32 CuxIFDBlockParser::WrittenImageOffset() {
  const std::vector<CuxImageData*> all = AllImageData();
  // The front is "image" when there is one, otherwise the first carried pair in the order of
  // kImagePairs.
  return all.empty() ? 0 : all.front()->GetOffsetOf({nullptr, {}}).value_or(0);
}

void CuxIFDBlockParser::WriteOwnInPlace(const TiffTarget& target) {
  CuxMetaBlockParser::WriteOwnInPlace(target);
  // Carried data is left out, so it stays where the file has it.
  if (image_) image_->WriteInPlace(target);
}

void CuxIFDBlockParser::DropOwnRecords(Drop how) {
  CuxMetaBlockParser::DropOwnRecords(how);
  // The members are used directly, so that nothing is located just to be dropped and a removed
  // image is reached too.
  if (image_) image_->DropWriteRecords(how);
  for (const auto& data : carried_) {
    if (data) data->DropWriteRecords(how);
  }
}

void CuxIFDBlockParser::ForgetEntries() noexcept {
  CuxMetaBlockParser::ForgetEntries();
  // Located data rests on the entries just forgotten, so it goes with them, along with any edit of
  // the image. The next need locates it afresh.
  image_.reset();
  carried_ = {};
}

}  // namespace cux::tiff

#include "tiff/directories/exif_parsers.h"

#include "tiff/directories/maker_note_parser.h"
#include "tiff/entries/directory_entries.h"

namespace cux::tiff {

bool CuxExifBlockParser::IsMakersFile() const {
  CuxMetaBlockParser* parent = ParentDirectory();
  // A copy that has outlived its file goes by what that file's make said.
  return parent ? parent->HoldsMakersMake() : makers_copy_;
}

std::unique_ptr<CuxIFDEntryNode> CuxExifBlockParser::CreateEntryNode(u16 tag) {
  // A heap of image properties belongs to an image directory. Here the tag holds a plain value.
  if (tag == Tag::Heap) return std::make_unique<CuxIFDEntryNode>(*this, tag);
  if (tag != Tag::MakerNote || !IsMakersFile()) return CuxMetaBlockParser::CreateEntryNode(tag);
  auto note = std::make_unique<CuxIFDEntryMakerNoteBlockNode>(*this, tag);
  if (CuxIFDEntryNode* schema = FindEntry(Tag::OffsetSchema)) {
    Require(schema->Type() == TiffFieldType::SLong && schema->Count() == 1, kWrongFieldType);
    note->SetOffsetCorrection(OffsetSchema());
  }
  return note;
}

CuxIFDEntryNode* CuxExifBlockParser::OpaqueNote() {
  CuxIFDEntryNode* note = FindEntry(Tag::MakerNote);
  return note && !note->ChildDirectory() ? note : nullptr;
}

u32 CuxExifBlockParser::OffsetSchema() {
  CuxIFDEntryNode* schema = FindEntry(Tag::OffsetSchema);
  const std::optional<u32> value = schema ? schema->Single32() : 0;
  if (!value) Fail(ParseResultBadValueType);
  return *value;
}

u32 CuxExifBlockParser::OriginOf(const CuxIFDEntryNode& note) const {
  return note_origin_.value_or(note.GetValueOffset());
}

void CuxExifBlockParser::TakeOriginFrom(Block& original) {
  auto* exif = dynamic_cast<CuxExifBlockParser*>(&original);
  if (!exif) return;
  CuxIFDEntryNode* note = exif->FindEntry(Tag::MakerNote);
  makers_copy_ = dynamic_cast<CuxIFDEntryMakerNoteBlockNode*>(note) != nullptr;
  if (note && !note->ChildDirectory()) note_origin_ = exif->OriginOf(*note);
}

void CuxExifBlockParser::ForgetEntries() noexcept {
  CuxMetaBlockParser::ForgetEntries();
  note_origin_.reset();
  makers_copy_ = false;
}

bool CuxExifBlockParser::CanChangeByteOrder() {
  // A note of a few bytes holds no offsets, nor numbers of its own.
  CuxIFDEntryNode* note = OpaqueNote();
  return (!note || note->GetSize() <= kFieldSize) && CuxMetaBlockParser::CanChangeByteOrder();
}

EntryList CuxExifBlockParser::RebuiltEntries() {
  EntryList entries = LiveEntries();
  // The maker's own note is written with true offsets, which leaves nothing to correct.
  if (OpaqueNote() || (FindEntry(Tag::MakerNote) && FindEntry(Tag::OffsetSchema))) {
    written_schema_.AssignIntegers(TiffFieldType::SLong, std::array{0U});
    Substitute(entries, written_schema_);
  }
  return entries;
}

void CuxExifBlockParser::PatchOffsetSchema(const TiffTarget& target) {
  if (const CuxIFDEntryNode* note = OpaqueNote()) {
    const u32 offset = note->WrittenValueOffset();
    const u32 schema = OffsetSchema() + (offset != 0 ? OriginOf(*note) - offset : 0);
    written_schema_.PatchWrittenValue(target, std::array{schema});
  }
  written_schema_.DropWriteRecords(Drop::All);
}

std::optional<CuxExifBlockParser::NotePlace> CuxExifBlockParser::ForeignNotePlace() {
  CuxIFDEntryNode* note = OpaqueNote();
  if (!note || note->FitsRecord()) return std::nullopt;
  return NotePlace{OriginOf(*note), note->WrittenValueOffset()};
}

CuxExifBlockParser::AroundNote CuxExifBlockParser::ValuesAroundNote() {
  EntryList values = InValueOrder(RebuiltEntries());
  const auto note = std::ranges::find(values, OpaqueNote());
  return {{values.begin(), note}, {std::next(note), values.end()}, values.size()};
}

u64 CuxExifBlockParser::RebuiltSize() {
  if (note_gap_ == 0) return CuxMetaBlockParser::RebuiltSize();
  const AroundNote values = ValuesAroundNote();
  const u64 before = EndOfValues(DirectorySize(values.count), values.before);
  return EndOfValues(AlignEven(before) + note_gap_ + OpaqueNote()->GetSize(), values.after);
}

void CuxExifBlockParser::WriteOwn(const TiffTarget& target) {
  if (note_gap_ == 0) {
    CuxMetaBlockParser::WriteOwn(target);
  } else {
    WriteDirectory(target, RebuiltEntries());
    const AroundNote values = ValuesAroundNote();
    WriteValues(target, values.before);
    // The note may lie at an odd offset; what follows it starts even again.
    WriteZeros(target.stream, EvenPadding(target.Offset()) + note_gap_);
    OpaqueNote()->WriteValueData(target);
    WriteValues(target, values.after);
  }
  PatchOffsetSchema(target);
}

EntryList CuxExifBlockParser::KeptEntries(KeptPlan& plan) {
  // The maker's own note that stays has the offsets that the tag corrects as they were.
  CuxIFDEntryNode* note = FindEntry(Tag::MakerNote);
  return note && (OpaqueNote() || !note->IsKeptBy(plan)) ? RebuiltEntries() : LiveEntries();
}

void CuxExifBlockParser::PlaceOwnData(KeptPlan& plan) {
  // The note has its place now.
  if (const std::optional<TiffTarget> target = plan.Writer(byte_order_)) {
    PatchOffsetSchema(*target);
  }
}

}  // namespace cux::tiff

/*
 * Opens, edits and writes the entries whose block is a directory: those that hold a directory's
 * offset, and the maker note, whose extent is the block itself. Init opens the child from the
 * record. Later edits end in OnChildReplaced or MarkModified, which tell the owner when the kind
 * of the file may have changed. On a save that keeps the layout, PlaceKept leaves the child where
 * it lies or writes its whole chain anew and links the new offset.
 */
#include "tiff/entries/directory_entries.h"

#include "paths/parsers/child_requests.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/entries/block_tags.h"
#include "tiff/writing/kept_writer.h"

namespace cux::tiff {
namespace {

bool IsIn(u32 family, const CuxMetaBlockParser& directory) {
  return FormatFamily(directory.FormatCode()) == family;
}

/// Opens a directory within the bounds of `source`, which Init could not tell it.
Ref<Block> Opened(Ref<Block> directory, const TiffSource& source, Extent extent) {
  Required(CuxMetaBlockParser::From(directory.Get())).Open(source, extent);
  return directory;
}

}  // namespace

void DirectoryPointerNode::InitFromStream(const IFDEntryRecord& record) {
  record_ = record;
  // The field tells where the directory starts and nothing of its length, so the extent gets a
  // length of zero.
  child_ = OpenChild(owner_.Source(), {record.FieldAsOffset(), 0});
}

Ref<Block> DirectoryPointerNode::CreateChildParser() {
  return CreateChildParserByClsid(ClassOfBlockTag(Tag()));
}

Ref<Block> DirectoryPointerNode::OpenChild(const TiffSource& source, Extent extent) {
  return Opened(CreateChildParser(), source, extent);
}

CuxIFDEntryNode::RecordBody DirectoryPointerNode::NewRecord(ByteOrder /*order*/) {
  // The field is still zero here; the offset is entered once the child has its place.
  return {TiffFieldType::Long, 1, {}};
}

CuxIFDEntryNode::RecordBody DirectoryPointerNode::RecordInPlace(u64 /*size*/,
                                                                ByteOrder order) const {
  return {record_.type, record_.count, ToBytes(record_.FieldAsOffset(), order)};
}

void DirectoryPointerNode::WriteValueData(const TiffTarget& target) {
  // The orders differ only inside a maker note that is converted as it is written.
  Require(child_->GetByteOrder() == target.order, ParseResultUnsupportedLayout);
  WriteChild(target);
}

void DirectoryPointerNode::PlaceKept(KeptPlan& plan, ByteOrder order) {
  CuxMetaBlockParser* const child = ChildDirectory();
  // Follows Next through the whole chain, since WriteChain below writes it as one: a single
  // directory that moves is enough to send the entry there, even if the entry itself is unchanged.
  const auto moves = [&] {
    for (auto* directory = child; directory; directory = directory->Next()) {
      if (!directory->Removed() && directory->MovesIn(plan)) return true;
    }
    return false;
  };
  if (!child || (IsKeptBy(plan) && !moves())) return CuxIFDEntryNode::PlaceKept(plan, order);
  Require(child->GetByteOrder() == order, ParseResultUnsupportedLayout);
  KeptWriter writer(plan);
  // Runs on a pass without a writer too. The offset is then dropped, and the record is patched
  // just when the plan gives a target.
  const u32 offset = child->WriteChain(writer);
  if (const std::optional<TiffTarget> target = plan.Writer(order)) LinkValue(*target, offset);
}

void CuxIFDEntryExifBlockNode::OnChildReplaced() {
  DirectoryPointerNode::OnChildReplaced();
  if (IsIn(kFormatJpeg, owner_) || IsIn(kFormatTiff, owner_)) {
    Check(owner_.NotifyChange(kFileKindMayChange, true));
  }
}

void CuxIFDEntryExifBlockNode::MarkModified() {
  DirectoryPointerNode::MarkModified();
  Check(owner_.NotifyChange(kFileKindMayChange, false));
}

void CuxIFDEntryInteropBlockNode::OnChildReplaced() {
  DirectoryPointerNode::OnChildReplaced();
  if (IsIn(kFormatJpeg, owner_)) Check(owner_.NotifyChange(kFileKindMayChange, true));
}

void CuxIFDEntryInteropBlockNode::MarkModified() {
  DirectoryPointerNode::MarkModified();
  if (IsIn(kFormatJpeg, owner_)) Check(owner_.NotifyChange(kFileKindMayChange, false));
}

void CuxIFDEntryMakerNoteBlockNode::InitFromStream(const IFDEntryRecord& record) {
  OpenOrKeepAsBytes([&] {
    CuxIFDEntryBlockNode::InitFromStream(record);
    // Before the note finds any value: the correction tells where its values lie.
    Check(Query<CuxBaseMakerNoteBlockParsePrivate_i>(*child_)->SetOffsetCorrection(
        offset_correction_));
    ChildDirectory()->RequireSoundEntries();
  });
}

Ref<Block> CuxIFDEntryMakerNoteBlockNode::CreateChildParser() {
  return CreateChildParserByClsid(ClassId::MakerNoteBlockParser);
}

Ref<Block> CuxIFDEntryMakerNoteBlockNode::OpenChild(const TiffSource& source, Extent extent) {
  // A value of up to kFieldSize bytes lies in the record itself, so there would be no block at an
  // offset to open.
  Require(extent.length > kFieldSize, ParseResultBadFormat);
  return Opened(CreateChildParser(), source, extent);
}

void CuxIFDEntryMakerNoteBlockNode::OnChildReplaced() {
  CuxIFDEntryBlockNode::OnChildReplaced();
  if (IsIn(kFormatJpeg, owner_)) Check(owner_.NotifyChange(kFileKindMayChange, true));
}

// Leaves out the base version, and with it the drop of child_.
void CuxIFDEntryMakerNoteBlockNode::MarkModified() {
  // The note is kept until the save: a set below it brings it back.
  flags_.MarkRemoved();
  if (IsIn(kFormatJpeg, owner_)) Check(owner_.NotifyChange(kMakerNoteChanged, false));
}

}  // namespace cux::tiff

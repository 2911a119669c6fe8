/*
 * Keeps the value of a directory record that is itself a block: a nested directory or another
 * parser, held in child_. Reads, edits and removals whose path goes on past this entry are handed
 * to that child, while a path that ends here replaces or drops the whole block. A block can also
 * be held as plain bytes, which kept_as_bytes_ marks and which reads and byte order changes treat
 * apart. On a save, NewRecord gives the record its first form, and WriteValueData then writes the
 * child and corrects the byte count; WriteInPlace leaves the block where it lies.
 */
#include "tiff/entries/block_entry_node.h"

#include "paths/parsers/child_requests.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/entries/block_tags.h"

namespace cux::tiff {

void CuxIFDEntryBlockNode::InitFromStream(const IFDEntryRecord& record) {
  record_ = AsBlockRecord(record);
  const Extent extent = record_.Value();
  // A block that starts where its own directory does would open that directory again inside
  // itself, without end.
  Require(extent.offset != owner_.Offset(), ParseResultBadFormat);
  owner_.Source().RequireInside(extent);
  child_ = OpenChild(owner_.Source(), extent);
  // Counted only once the child has opened, so a failed opening adds nothing before KeepAsBytes
  // counts the same length.
  owner_.Hold(extent.length);
}

Ref<Block> CuxIFDEntryBlockNode::CreateChildParserByClsid(const GUID& class_id) const {
  Ref<Block> child = NewInstance<Block>(class_id);
  AttachChild(*child, owner_.FormatCode(), &owner_);
  return child;
}

Ref<Block> CuxIFDEntryBlockNode::OpenChild(const TiffSource& source, Extent extent) {
  Ref<Block> child = CreateChildParser();
  Check(InitAt(*child, *source.stream, source.base, extent, source.order));
  return child;
}

Ref<Block> CuxIFDEntryBlockNode::NewEmptyChild() {
  Ref<Block> child = CreateChildParser();
  Check(child->SetByteOrder(owner_.Order()));
  return child;
}

// Reads the extent from record_, so InitFromStream must have set it first, even if it then failed
// to open the child.
void CuxIFDEntryBlockNode::KeepAsBytes() {
  const TiffSource source = owner_.Source();
  const Extent extent = record_.Value();
  source.RequireInside(extent);
  child_ = CreateChildParserByClsid(ClassId::BinaryBlockParser);
  Check(InitAt(*child_, *source.stream, source.base, extent, source.order));
  owner_.Hold(extent.length);
  kept_as_bytes_ = true;
}

Result CuxIFDEntryBlockNode::GetValueAt(const EntryRequest& request, CuxVariant_i& out) {
  if (!request.IsLeaf()) return ParseResultOutOfRange;
  if (!child_) return ParseResultNotFound;
  if (!kept_as_bytes_) return child_->GetValueAt(request.path, &out);
  // Plain bytes have no inner structure, so a path that goes on finds nothing; otherwise the whole
  // run is answered as a Byte array.
  if (PathStep(request.path)) return ParseResultNotFound;
  DecodeArray(VariantType::Byte, BytesOf(*ObjectToStream(*child_)), kHostOrder, out);
  return ResultOk;
}

Result CuxIFDEntryBlockNode::SetValueAt(const EntryRequest& request, CuxVariant_i& value) {
  if (!request.IsLeaf()) return ParseResultOutOfRange;
  if (!request.Continues()) {
    SetValueFromParser(value);
    return ResultOk;
  }
  // A new child stays local until the value is set in it, so a failed set leaves the entry as it
  // was.
  const Ref<Block> child = child_ ? child_ : NewEmptyChild();
  const Result result = child->SetValueAt(request.path, &value);
  if (result == ResultOk && (!child_ || IsRemoved())) {
    child_ = child;
    kept_as_bytes_ = false;
    // Assigns all the flags afresh, which also lifts the mark of an earlier removal.
    flags_ = {.modified = true, .size_changed = true};
    OnChildReplaced();
  }
  return result;
}

// The entry never adopts the caller's parser: it is switched to the owner's byte order, written to
// a stream and read back as a child of this entry. A value that is no object is parsed from its
// raw bytes.
void CuxIFDEntryBlockNode::SetValueFromParser(CuxVariant_i& value) {
  if (ShapeOf(value).type != VariantType::Object) {
    return ReplaceChild(*NewMemoryStream(OpaqueBytesOf(value)));
  }
  const Ref<Block> parser = ObjectOf<Block>(value);
  Require(GetTagForParser(*parser) == Tag(), ParseResultUnexpectedClass);
  Check(parser->SetByteOrder(owner_.Order()));
  ReplaceChild(*ObjectToStream(*parser));
  if (CuxMetaBlockParser* copy = ChildDirectory()) copy->TakeOriginFrom(*parser);
}

void CuxIFDEntryBlockNode::ReplaceChild(CuxStream_i& block) {
  const u64 size = SizeOf(block);
  // If the new block cannot be opened, child_ still holds the old one, and the flags are
  // untouched.
  child_ = OpenChild({&block, 0, size, owner_.Order()}, {0, size});
  kept_as_bytes_ = false;
  flags_.removed = false;
  OnChildReplaced();
}

Result CuxIFDEntryBlockNode::RemoveAt(const EntryRequest& request) {
  if (!request.IsLeaf()) return ParseResultOutOfRange;
  if (request.Continues()) return child_ ? child_->RemoveAt(request.path) : ParseResultNotOpened;
  MarkModified();
  return ResultOk;
}

// Removes the whole block: without child_, GetSize answers 0 and lookups find nothing until a
// value is set again.
void CuxIFDEntryBlockNode::MarkModified() {
  flags_.MarkRemoved();
  child_.Reset();
}

Result CuxIFDEntryBlockNode::GetChildNamesAt(const EntryRequest& request, CuxVariant_i& names) {
  if (!request.IsLeaf()) return ParseResultOutOfRange;
  return child_ ? child_->GetChildNamesAt(request.path, &names) : ParseResultNotFound;
}

Result CuxIFDEntryBlockNode::ExistsAt(const EntryRequest& request, bool& exists) {
  exists = false;
  return child_ && request.IsLeaf() ? child_->ExistsAt(request.path, &exists) : ResultOk;
}

std::optional<u32> CuxIFDEntryBlockNode::GetValueLocation(const EntryRequest& request) {
  return child_ ? OffsetIn(*child_, request.path) : std::nullopt;
}

void CuxIFDEntryBlockNode::LoadAll() {
  if (child_) Check(child_->LoadAll());
}

void CuxIFDEntryBlockNode::SetByteOrder(ByteOrder order) {
  // Bytes that were not understood stay as they are.
  if (child_ && !kept_as_bytes_) Check(child_->SetByteOrder(order));
}

void CuxIFDEntryBlockNode::SetFormatCode(u32 code) {
  if (child_) Check(child_->SetFormatCode(code));
}

CuxMetaBlockParser* CuxIFDEntryBlockNode::ChildDirectory() {
  return CuxMetaBlockParser::From(child_.Get());
}

// Edits made through a longer path may be marked in the child alone, so its flags are joined to
// the entry's own.
ChangeFlags CuxIFDEntryBlockNode::GetModifiedFlags() {
  ChangeFlags flags = flags_;
  if (child_) flags |= FlagsOf(*child_);
  return flags;
}

Ref<Status> CuxIFDEntryBlockNode::GetModificationStatus() {
  Ref<Status> status = CuxIFDEntryNode::GetModificationStatus();
  if (child_) AddStatusOf(*child_, *status);
  return status;
}

void CuxIFDEntryBlockNode::SetModificationStatus(Status& status) {
  CuxIFDEntryNode::SetModificationStatus(status);
  if (child_) ApplyStatus(*child_, ChildStatus(status, 0));
}

u64 CuxIFDEntryBlockNode::GetSize() {
  if (CuxMetaBlockParser* directory = ChildDirectory()) return directory->RebuiltChainSize();
  return child_ ? WrittenSize32Of(*child_) : 0;
}

bool CuxIFDEntryBlockNode::FitsRecord() {
  // Even an empty directory is larger, so its tree need not be measured.
  const CuxMetaBlockParser* directory = ChildDirectory();
  return (!directory || directory->Removed()) && CuxIFDEntryNode::FitsRecord();
}

TiffFieldType CuxIFDEntryBlockNode::BlockType() const {
  // Under a wider type, readers would swap the block's bytes and misjudge its length.
  return FieldByteSize(record_.type, 1) == 1 ? record_.type : TiffFieldType::Undefined;
}

CuxIFDEntryNode::RecordBody CuxIFDEntryBlockNode::NewRecord(ByteOrder /*order*/) {
  RecordBody body = {BlockType(), Narrow<u32>(GetSize()), {}};
  // A block of 3 bytes is copied into the field and leaves the fourth byte zero; one of 5 leaves
  // the field empty until WriteChild links it. A count above 0 implies a child.
  if (body.count != 0 && body.count <= kFieldSize) {
    const Ref<CuxMemoryStream_i> block = ObjectToStream(*child_);
    std::ranges::copy(Slice(BytesOf(*block), 0, body.count), body.field.begin());
  }
  return body;
}

// Answers the bytes written from the block's true start: if a directory begins at 101 with a pad
// byte, reports 102 and ends at 150, the size is 48, not 49.
u32 CuxIFDEntryBlockNode::WriteChild(const TiffTarget& target) {
  const u32 start = target.Offset();
  u32 reported = 0;
  Check(child_->WriteAt(&target.stream, target.base, &reported));
  // A directory may have begun with a pad byte.
  const u32 offset = ChildDirectory() ? reported : start;
  LinkValue(target, offset);
  return target.Offset() - offset;
}

void CuxIFDEntryBlockNode::WriteValueData(const TiffTarget& target) {
  const u32 size = WriteChild(target);
  // The count in the record came from GetSize before the write; the size really written replaces
  // it, so the record must already be in the target.
  target.PatchU32(u64{Required(writes_.Newest()).record} + kCountAt, size);
}

CuxIFDEntryNode::RecordBody CuxIFDEntryBlockNode::RecordInPlace(u64 size, ByteOrder order) const {
  return {BlockType(), Narrow<u32>(size),
          record_.IsInline() ? record_.field : ToBytes(record_.FieldAsOffset(), order)};
}

void CuxIFDEntryBlockNode::WriteInPlace(const TiffTarget& target) {
  if (FlagsOf(*child_).modified) Check(child_->WriteInPlace(&target.stream));
  // The block keeps its place and size, so only a change of byte order makes the record itself
  // differ.
  if (target.order != record_.order) {
    OverwriteRecord(target, RecordInPlace(record_.ValueSize(), target.order));
  }
}

void CuxIFDEntryBlockNode::DropWriteRecords(Drop how) {
  CuxIFDEntryNode::DropWriteRecords(how);
  if (child_) Ignore(child_->DropWriteRecords(how));
}

}  // namespace cux::tiff

#include "tiff/entries/embedded_entries.h"

#include "tiff/entries/block_tags.h"

namespace cux::tiff {
namespace {

/// The least room of a new XMP packet in a raw file, and the step by which a packet grows there.
constexpr u32 kRawXmpRoom = 8192;

}  // namespace

void CuxIFDEntryMassBlockNode::InitFromStream(const IFDEntryRecord& record) {
  // No bytes are no packet. The entry is carried through a save, and may be given one.
  if (Tag() == Tag::Xmp && record.count == 0) {
    record_ = record;
  } else {
    OpenOrKeepAsBytes([&] { CuxIFDEntryBlockNode::InitFromStream(record); });
  }
}

Ref<Block> CuxIFDEntryMassBlockNode::CreateChildParser() {
  Ref<Block> child = CreateChildParserByClsid(ClassOfBlockTag(Tag()));
  if (Tag() == Tag::Xmp) SetXmpPaddingUnit(*child, XmpPaddingUnit());
  return child;
}

u32 CuxIFDEntryMassBlockNode::XmpPaddingUnit() const { return kXmpPaddingUnit; }

CuxIFDEntryNode::RecordBody CuxIFDEntryMassBlockNode::NewRecord(ByteOrder order) {
  RecordBody body = CuxIFDEntryBlockNode::NewRecord(order);
  // Only a packet that is new to the file is written as BYTE.
  if (Tag() == Tag::Xmp && record_.position == 0) body.type = TiffFieldType::Byte;
  return body;
}

ChangeFlags CuxIFDEntryMassBlockNode::GetModifiedFlags() {
  ChangeFlags flags = CuxIFDEntryBlockNode::GetModifiedFlags();
  if (flags.modified && !flags.size_changed) {
    // A block of a few bytes moves into the record.
    const u64 size = GetSize();
    flags.size_changed = size > record_.ValueSize() || size <= kFieldSize;
  }
  return flags;
}

void CuxIFDEntryMassBlockNode::WriteInPlace(const TiffTarget& target) {
  u64 size = record_.ValueSize();
  if (replaced_) {
    SeekTo(target.stream, target.base + record_.FieldAsOffset());
    u32 offset = 0;
    Check(child_->WriteAt(&target.stream, target.base, &offset));
    size = target.Offset() - record_.FieldAsOffset();
  } else if (child_ && FlagsOf(*child_).modified) {
    Check(child_->WriteInPlace(&target.stream));
    size = GetSize();
  }
  Require(size <= record_.ValueSize(), ParseResultNotOpened);
  if (size != record_.ValueSize() || target.order != record_.order) {
    OverwriteRecord(target, RecordInPlace(size, target.order));
  }
}

Ref<Block> CuxIFDEntryRawBlockNode::NewEmptyChild() {
  Ref<Block> child = CuxIFDEntryMassBlockNode::NewEmptyChild();
  Check(child->SetMinimumLength(kRawXmpRoom));
  return child;
}

u32 CuxIFDEntryRawBlockNode::XmpPaddingUnit() const { return kRawXmpRoom; }

Ref<Block> CuxIFDEntryHeapBlockNode::CreateChildParser() {
  return CreateChildParserByClsid(ClassId::ImagePropBlockParser);
}

Ref<Block> CuxIFDEntryHeapBlockNode::OpenChild(const TiffSource& source, Extent extent) {
  Require(extent.length >= kHeapContainerHeaderSize, ParseResultBadData);
  const auto header =
      ReadArrayAt<kHeapContainerHeaderSize>(*source.stream, source.base + extent.offset);
  Ref<Block> child = CuxIFDEntryBlockNode::OpenChild(
      source, {extent.offset + header.size(), extent.length - header.size()});
  Check(Query<CuxBaseOffsetTableParserPrivate_i>(*child)->SetContainerHeader(header.data()));
  return child;
}

void CuxIFDEntryHeapBlockNode::SetValueFromParser(CuxVariant_i& value) {
  Require(ShapeOf(value).IsBytesOrObject(), ParseResultBadValueType);
  ReplaceChild(*VariantToStream(value));
}

}  // namespace cux::tiff

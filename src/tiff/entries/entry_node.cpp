/*
 * Keeps an entry's value as bytes and writes it back. The record stays in record_ as the file has
 * it, while type_, count_ and value_ describe the present value; value_ is unset until the bytes
 * are loaded or edited, and holds them in the record's byte order. When a directory is written,
 * WriteRecord comes first and notes where the record lies, and WriteValueData then enters the
 * value's offset there. WriteInPlace updates the stored bytes instead, and PlaceKept leaves an
 * unchanged value where it is or takes room for it from the plan.
 */
#include "tiff/entries/entry_node.h"

#include "tiff/directories/meta_block_parser.h"
#include "tiff/layout/kept_plan.h"

// An entry's value as bytes, and how it is written. entry_elements.cpp has the path operations.

namespace cux::tiff {
namespace {

/// Larger values count as bulk data, which stays in the file unless it is asked for.
constexpr u64 kMaxPreloadedSize = u64{64} * 1024;

Bytes EncodeIntegers(TiffFieldType type, std::span<const u32> numbers, ByteOrder order) {
  Bytes bytes;
  bytes.reserve(FieldByteSize(type, Narrow<u32>(numbers.size())));
  ByteWriter writer(bytes, order);
  for (const u32 number : numbers) {
    type == TiffFieldType::Short ? writer.U16(Narrow<u16>(number)) : writer.U32(number);
  }
  return bytes;
}

}  // namespace

// A new entry starts with a tag and the owner's byte order, which its values are encoded in from
// then on.
CuxIFDEntryNode::CuxIFDEntryNode(CuxMetaBlockParser& owner, u16 tag)
    : owner_(owner), record_{.tag = tag, .order = owner.Order()} {}

void CuxIFDEntryNode::InitFromStream(const IFDEntryRecord& record) {
  // Checked before anything is assigned, so a record whose value lies outside the source leaves
  // the entry unchanged.
  owner_.Source().RequireInside(record.Value());
  record_ = record;
  type_ = record.type;
  count_ = record.count;
}

ByteView CuxIFDEntryNode::Value() {
  // A value inside the record is viewed there without a copy. Any other is loaded into value_, so
  // the view lasts until the next edit.
  if (!value_ && record_.IsInline()) return ByteView(record_.field).first(record_.ValueSize());
  return EditableValue();
}

// Reads a value outside the record without keeping it in value_, so that reading bulk data does
// not hold it in memory. The view may lie in `room`, which has to live as long as the view.
ByteView CuxIFDEntryNode::ValueToRead(Bytes& room) {
  if (value_ || record_.IsInline()) return Value();
  const Extent stored = record_.Value();
  const TiffSource source = owner_.Source();
  return ViewRange(*source.stream, source.base + stored.offset, stored.length, room);
}

// Loads the value once and then returns the same bytes. It does not mark the entry as modified; a
// caller that edits them has to do so, and to keep count_ in step.
Bytes& CuxIFDEntryNode::EditableValue() {
  if (value_) return *value_;
  const Extent stored = record_.Value();
  if (record_.IsInline()) {
    return value_.emplace(record_.field.begin(), record_.field.begin() + stored.length);
  }
  const TiffSource source = owner_.Source();
  return value_.emplace(ReadRange(*source.stream, source.base + stored.offset, stored.length));
}

Bytes CuxIFDEntryNode::ValueIn(ByteOrder order) {
  const ByteView value = Value();
  Bytes bytes(value.begin(), value.end());
  if (order != record_.order) SwapUnits(bytes, SwapUnitSize(VariantTypeOf(type_)));
  return bytes;
}

// The bytes must be in the record's byte order, which every later read and write assumes. The type
// must have a size, as the count is found by division: 12 bytes of shorts give a count of 6. The
// flags are replaced, not added to, so a removed entry is live again.
void CuxIFDEntryNode::Assign(TiffFieldType type, Bytes value) {
  count_ = Narrow<u32>(value.size() / FieldByteSize(type, 1));
  type_ = type;
  value_ = std::move(value);
  flags_ = {.modified = true};
}

void CuxIFDEntryNode::AssignIntegers(TiffFieldType type, std::span<const u32> numbers) {
  Assign(type, EncodeIntegers(type, numbers, record_.order));
}

void CuxIFDEntryNode::Remove() {
  count_ = 0;
  // Set to no bytes rather than left unset, or Value would fall back to the stored bytes.
  value_.emplace();
  flags_.MarkRemoved();
}

std::vector<u32> CuxIFDEntryNode::Integers() {
  if (type_ != TiffFieldType::Short && type_ != TiffFieldType::Long) return {};
  // The size is announced to the owner before Value loads the bytes, and just when they are not in
  // memory yet.
  if (!value_ && !record_.IsInline()) owner_.Hold(GetSize());
  ByteReader reader(Value(), record_.order);
  std::vector<u32> numbers(count_);
  for (u32& number : numbers) number = type_ == TiffFieldType::Short ? reader.U16() : reader.U32();
  return numbers;
}

std::optional<std::string_view> CuxIFDEntryNode::Text() {
  if (type_ != TiffFieldType::Ascii && type_ != TiffFieldType::Utf8) return std::nullopt;
  return UpToNul(Value());
}

std::optional<u32> CuxIFDEntryNode::Single32() {
  const bool is_32_bit = type_ == TiffFieldType::Long || type_ == TiffFieldType::SLong;
  if (!is_32_bit || count_ != 1) return std::nullopt;
  return LoadInt<u32>(Value(), 0, record_.order);
}

void CuxIFDEntryNode::LoadAll() {
  if (value_ || record_.IsInline() || GetSize() > kMaxPreloadedSize) return;
  // Value is called for its side effect of filling value_.
  if (owner_.HoldIfSpare(GetSize())) Value();
}

// The bytes keep their order in memory and are swapped when they are written. The flag makes sure
// that the entry is written at all.
void CuxIFDEntryNode::SetByteOrder(ByteOrder order) { flags_.modified |= order != record_.order; }

bool CuxIFDEntryNode::HoldsUnknownPointer() const {
  const u32 offset = record_.FieldAsOffset();
  // An offset of zero or one past the end of the source cannot lead to a directory, so it is not
  // taken for a pointer.
  if (type_ == TiffFieldType::Ifd) return offset != 0 && offset < owner_.Source().size;
  // Elements of a type that the library does not know have no size, so the field may as well be
  // the offset of a value anywhere in the file.
  return FieldByteSize(type_, 1) == 0 && count_ != 0;
}

ChangeFlags CuxIFDEntryNode::GetModifiedFlags() {
  // A value that grows within the record, or shrinks, keeps its place. Where a save keeps the
  // layout anyway, one that shrinks moves as well, so that the room it had is free again.
  ChangeFlags flags = flags_;
  // Every directory asks each of its entries at every save; most have kept type and count.
  if (type_ == record_.type && count_ == record_.count) return flags;
  // The field has 4 bytes, so a stored value of 2 may grow to 4 in place, while one of 6 that
  // grows to 8 has outgrown its room.
  const bool outgrows = GetSize() > std::max<u64>(record_.ValueSize(), kFieldSize);
  flags.size_changed |= outgrows || (LeavesRoom() && owner_.MovesShrunkValues());
  return flags;
}

bool CuxIFDEntryNode::LeavesRoom() {
  if (type_ == record_.type && count_ == record_.count) return false;
  const u64 stored = record_.ValueSize();
  // Just a value stored outside the record has room to give back: one that shrinks from 10 bytes
  // to 6 does, one from 4 to 2 does not.
  return GetSize() < stored && stored > kFieldSize;
}

Ref<Status> CuxIFDEntryNode::GetModificationStatus() { return NewStatus(Tag(), flags_); }

void CuxIFDEntryNode::SetModificationStatus(Status& status) {
  flags_ |= StatusFlags(status, Tag());
}

u64 CuxIFDEntryNode::GetSize() { return FieldByteSize(type_, count_); }

CuxIFDEntryNode::RecordBody CuxIFDEntryNode::NewRecord(ByteOrder order) {
  // Nothing is known of the field of an unknown type, so it is kept.
  if (UnitSize() == 0) return {type_, count_, record_.field};
  // A value too large for the field leaves it zero until LinkValue enters the offset. A smaller
  // one stands at the front with zeros behind it, and only its own bytes are swapped.
  Field field = {};
  if (GetSize() <= kFieldSize) {
    const ByteView value = Value();
    std::ranges::copy(value, field.begin());
    if (order != record_.order) {
      SwapUnits(ByteSpan(field).first(value.size()), SwapUnitSize(VariantTypeOf(type_)));
    }
  }
  return {type_, count_, field};
}

void CuxIFDEntryNode::WriteRecord(Bytes& directory, u32 offset, ByteOrder order) {
  const RecordBody body = NewRecord(order);
  body.AppendTo(directory, Tag(), order);
  // Until LinkValue moves it, the value's place is the record's own field. WrittenValueOffset
  // relies on this to tell a value inside the record from one outside.
  writes_.Add({offset, offset + kFieldAt});
}

std::array<u8, kRecordSize> CuxIFDEntryNode::RecordBody::Encode(u16 tag, ByteOrder order) const {
  std::array<u8, kRecordSize> record;
  StoreInt<u16>(record, 0, tag, order);
  StoreInt<u16>(record, kTypeAt, static_cast<u16>(type), order);
  StoreInt<u32>(record, kCountAt, count, order);
  // The field is copied as it is, so the caller must have it in `order` already.
  std::ranges::copy(field, &record[kFieldAt]);
  return record;
}

void CuxIFDEntryNode::RecordBody::AppendTo(Bytes& out, u16 tag, ByteOrder order) const {
  ByteWriter(out, order).Append(Encode(tag, order));
}

// Needs an earlier WriteRecord, whose newest entry in writes_ tells which record to patch.
void CuxIFDEntryNode::LinkValue(const TiffTarget& target, u32 offset) {
  Written& written = Required(writes_.Newest());
  written.value = offset;
  target.PatchU32(u64{written.record} + kFieldAt, offset);
}

void CuxIFDEntryNode::WriteValueData(const TiffTarget& target) {
  // Comes before the bytes are written, since writing moves the target's position past the start
  // of the value.
  LinkValue(target, target.Offset());
  // Units of a single byte read the same in both orders and need no conversion.
  if (target.order != record_.order && SwapUnitSize(VariantTypeOf(type_)) > 1) {
    WriteExact(target.stream, ValueIn(target.order));
  } else if (value_) {
    WriteExact(target.stream, *value_);
  } else {
    const TiffSource source = owner_.Source();
    // A value that was not loaded is copied from stream to stream. Every edit fills value_, so
    // here the size is still that of the stored value.
    CopyRange(*source.stream, source.base + record_.Value().offset, GetSize(), target.stream);
  }
}

void CuxIFDEntryNode::PatchWrittenValue(const TiffTarget& target,
                                        std::span<const u32> numbers) const {
  const Written* written = writes_.Newest();
  // As many numbers as elements, so that the patch covers the written value exactly and nothing
  // beyond it.
  Require(written && numbers.size() == count_, ParseResultBadFormat);
  target.Patch(written->value, EncodeIntegers(type_, numbers, target.order));
}

// Zero stands both for an entry that was not written and for a value inside its record.
u32 CuxIFDEntryNode::WrittenValueOffset() const {
  const Written* written = writes_.Newest();
  return written && written->value != written->record + kFieldAt ? written->value : 0;
}

void CuxIFDEntryNode::OverwriteRecord(const TiffTarget& target, const RecordBody& body) const {
  const std::array<u8, kRecordSize> record = body.Encode(Tag(), target.order);
  ByteView bytes = record;
  // An offset stays as the file has it: that of a moved maker note is corrected on every read.
  if (target.order == record_.order && FieldByteSize(body.type, body.count) > kFieldSize) {
    // Leaves just tag, type and count to be written.
    bytes = bytes.first(kFieldAt);
  }
  WriteExactAt(target.stream, target.base + record_.position, bytes);
}

void CuxIFDEntryNode::WriteInPlace(const TiffTarget& target) {
  if (!flags_.modified && target.order == record_.order) return;
  const bool converts = target.order != record_.order;
  const Bytes converted = converts ? ValueIn(target.order) : Bytes();
  const ByteView value = converts ? ByteView(converted) : Value();
  Field field = record_.field;
  const bool inline_now = value.size() <= kFieldSize;
  if (inline_now) {
    std::ranges::copy(value, field.begin());
  } else {
    field = ToBytes(record_.FieldAsOffset(), target.order);
    // The value goes back to its old offset, so it must not have outgrown its stored room, which
    // GetModifiedFlags reports as size_changed.
    WriteExactAt(target.stream, target.base + record_.FieldAsOffset(), value);
  }
  // Nothing of a longer old value stays behind, where it would read as data that nothing reaches.
  if (const Extent stored = record_.Value(); !record_.IsInline()) {
    // If 10 stored bytes give way to 6, the last 4 are zeroed. If the new value has 4 and moves
    // into the record, all 10 are.
    const u64 taken = inline_now ? 0 : value.size();
    if (stored.length > taken) {
      SeekTo(target.stream, target.base + stored.offset + taken);
      WriteZeros(target.stream, stored.length - taken);
    }
  }
  OverwriteRecord(target, {type_, count_, field});
}

bool CuxIFDEntryNode::IsKeptBy(const KeptPlan& plan) {
  // A position of zero marks an entry that is new, with no stored record to keep.
  return record_.position != 0 && plan.Keeps(owner_.Source()) && !GetModifiedFlags().Any();
}

// Puts the stored field, and so the old offset, back over what WriteRecord wrote. The raw field
// fits the target's order because a change of order marks the entry as modified, and such an entry
// is not kept.
void CuxIFDEntryNode::RestoreStoredRecord(const TiffTarget& target) const {
  target.Patch(Required(writes_.Newest()).record,
               RecordBody{record_.type, record_.count, record_.field}.Encode(Tag(), target.order));
}

void CuxIFDEntryNode::PlaceKept(KeptPlan& plan, ByteOrder order) {
  if (IsKeptBy(plan)) {
    if (const std::optional<TiffTarget> target = plan.Writer(order)) RestoreStoredRecord(*target);
    return;
  }
  if (FitsRecord()) return;
  // Room is taken before the plan is asked for a writer, so a pass that writes nothing still
  // claims it.
  const u32 offset = plan.room.Take(GetSize());
  if (const std::optional<TiffTarget> target = plan.WriterAt(offset, order)) {
    WriteValueData(*target);
  }
}

}  // namespace cux::tiff

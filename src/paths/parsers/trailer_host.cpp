/*
 * Finds, edits and writes the optional trailer at the end of a file on behalf of its root.
 * Requests first see to it that the probe has run, through the root's OpenOptionalData, and then
 * go to the trailer if it is live. The length found by the probe is kept apart from the trailer
 * object, so a save still knows which source bytes to replace or cut after the trailer was
 * replaced or removed.
 */
#include "paths/parsers/trailer_host.h"

#include "paths/interfaces/format_interfaces.h"
#include "paths/parsers/block_source.h"
#include "paths/vocabulary/keys.h"
#include "runtime/object/class_table.h"
#include "runtime/value/values.h"

namespace cux {
namespace {

/// A header and a footer with nothing between them.
constexpr u64 kEmptyTrailerSize = 92;

/// A trailer is read backwards from its end.
Result OpenEndingAt(Block& trailer, CuxStream_i& stream, u64 end) {
  SeekTo(stream, end);
  return trailer.Init(&stream, kLittleEndian, 0, 0);
}

}  // namespace

void TrailerHost::Probe(CuxStream_i& source, Extent file,
                        const std::function<bool(u64)>& is_foreign) {
  if (probed_) return;
  if (file.length > kEmptyTrailerSize) {
    Ref<Block> found = NewTrailer();
    const Result opened = OpenEndingAt(*found, source, file.End());
    // A content failure means that the bytes are no trailer; any other failure leaves through
    // Check, before the probe counts as done.
    if (!IsContentFailure(opened)) {
      Check(opened);
      // One that reaches back beyond the file's first byte belongs to whatever carries the file.
      const u64 length = WrittenSizeOf(*found);
      // A trailer of 200 bytes in a file of 1000 passes the length test, and is_foreign is asked
      // about offset 800. One of 1000 bytes or more is turned down without asking.
      if (length < file.length && !(is_foreign && is_foreign(file.length - length))) {
        stored_length_ = length;
        trailer_ = std::move(found);
      }
    }
  }
  // Set last, so that a probe that failed is tried again by the next request.
  probed_ = true;
}

void TrailerHost::Reset() noexcept {
  trailer_.Reset();
  stored_length_ = 0;
  probed_ = replaced_ = false;
}

Block* TrailerHost::Live() {
  if (!probed_) Check(root_.OpenOptionalData());
  // A removed trailer stays in trailer_ for the sake of its status and is only hidden here.
  return trailer_ && !WasRemoved(*trailer_) ? trailer_.Get() : nullptr;
}

Result TrailerHost::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return Live() ? trailer_->GetValueAt(path, value) : ParseResultNotFound;
}

Result TrailerHost::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  const bool live = Live() != nullptr;
  // With the option flag on the path, a missing or removed trailer is reported instead of created.
  if (!live && ReadOptionFlag(path)) return ParseResultNotCreated;
  const bool whole = path == nullptr || path->Current() == nullptr;
  if (live && !whole) return trailer_->SetValueAt(path, value);

  Ref<Block> created = whole ? TrailerFromValue(Required(value)) : NewTrailer();
  if (!whole) {
    // Anything but ResultOk ends the set, even another success code, and the new trailer is
    // dropped before it replaces the old one.
    if (const Result result = created->SetValueAt(path, value); result != ResultOk) return result;
  }
  trailer_ = std::move(created);
  // Counting as probed keeps a later probe from putting the source's trailer back. The replaced
  // mark makes Flags report a resize, so a save writes the new trailer out even if the object
  // itself counts as unchanged.
  probed_ = replaced_ = true;
  return ResultOk;
}

Result TrailerHost::RemoveAt(CuxPathBlockList_i* path) {
  return Live() ? trailer_->RemoveAt(path) : ParseResultNotFound;
}

Result TrailerHost::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return Live() ? trailer_->GetChildNamesAt(path, names) : ParseResultNotFound;
}

Result TrailerHost::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  // Set first, so that a file without a live trailer answers false with ResultOk.
  Required(exists) = false;
  return Live() ? trailer_->ExistsAt(path, exists) : ResultOk;
}

Result TrailerHost::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  Required(found) = false;
  return Live() ? trailer_->GetOffsetOf(path, offset, found) : ResultOk;
}

ChangeFlags TrailerHost::Flags() const {
  ChangeFlags flags = trailer_ ? FlagsOf(*trailer_) : ChangeFlags{};
  if (replaced_) flags.MarkResized();
  return flags;
}

void TrailerHost::SetFormatCode(u32 code) {
  if (trailer_) Check(trailer_->SetFormatCode(code));
}

void TrailerHost::DropWriteRecords(Drop how) {
  if (trailer_) Check(trailer_->DropWriteRecords(how));
}

void TrailerHost::AddStatusTo(Status& root_status) {
  if (!probed_) Check(root_.OpenOptionalData());
  // A removed trailer's status is what tells of the removal.
  if (trailer_) AddStatusOf(*trailer_, root_status);
}

void TrailerHost::TakeStatusFrom(Status& root_status) {
  if (Live()) ApplyStatus(*trailer_, FindStatus(root_status, Key::OptionalData));
}

u64 TrailerHost::StoredLength() {
  if (!probed_) Check(root_.OpenOptionalData());
  return stored_length_;
}

void TrailerHost::WriteInPlace(CuxStream_i& staged, u64 start) {
  if (!Live()) {
    // Cuts off a removed trailer; where the source had none, there is nothing to cut.
    if (stored_length_ != 0) ResizeTo(staged, start);
  } else if (MustBeRewritten()) {
    SeekTo(staged, start);
    Append(staged, 0);
    // The new trailer may be shorter than the old one: with a start of 800, 150 new bytes over 200
    // old ones must end the file at 950.
    ResizeTo(staged, PositionOf(staged));
  } else if (Flags().modified) {
    Check(trailer_->WriteInPlace(&staged));
  }
}

u64 TrailerHost::InPlaceSize() {
  // A removed trailer takes the second branch as well, where AppendedSize gives 0.
  return Live() && !MustBeRewritten() ? stored_length_ : AppendedSize();
}

void TrailerHost::Append(CuxStream_i& store, u64 base) {
  if (Live()) Check(trailer_->WriteAt(&store, base, nullptr));
}

u64 TrailerHost::AppendedSize() {
  if (!Live()) return 0;
  // Until its size changes a trailer reports the length it was read with, but it writes less when
  // a record id is repeated.
  return FlagsOf(*trailer_).size_changed ? WrittenSizeOf(*trailer_)
                                         : SizeOf(*ObjectToStream(*trailer_));
}

Ref<Block> TrailerHost::NewTrailer() const {
  Ref<Block> trailer;
  Check(root_.CreateChildParser(ClassId::OptionalBlockParser, trailer.Put()));
  return trailer;
}

Ref<Block> TrailerHost::TrailerFromValue(CuxVariant_i& value) const {
  const Ref<CuxMemoryStream_i> bytes = BlockSourceOf<CuxBaseOptionalBlockParsePrivate_i>(value);
  Ref<Block> trailer = NewTrailer();
  // The trailer must end exactly where the given bytes end, as it is read from there backwards.
  Check(OpenEndingAt(*trailer, *bytes, SizeOf(*bytes)));
  return trailer;
}

bool TrailerHost::MustBeRewritten() const {
  const ChangeFlags flags = Flags();
  return flags.size_changed || flags.removed;
}

}  // namespace cux

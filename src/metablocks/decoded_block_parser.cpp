/*
 * Answers path queries and edits on a block of numbered elements, and writes the block back. Init
 * decodes the whole range at once and keeps the bytes as read; a derived class holds the elements
 * and does the decoding, encoding and element access. Gets and removals first look up the element,
 * then call the derived class, which may rely on that check. The first edit drops the kept bytes,
 * and from then on sizes and writes come from encoding the elements. Removing the whole block only
 * sets a flag, which the next successful set clears.
 */
#include "metablocks/decoded_block_parser.h"

#include <algorithm>

#include "paths/model/selection.h"
#include "paths/parsers/answers.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::metablocks {
namespace {

/// Whether all that is left of the path is the file root.
bool IsFileRoot(CuxPathBlockList_i& path) { return path.Current() != nullptr && !PathStep(&path); }

// An empty list stands for the whole element. One [*] among the indexes is enough to empty it, so
// [2][*] selects the same as no index.
std::vector<u32> SelectorsAt(const PathStep& step) {
  std::vector<u32> selectors = step.Indexes();
  if (std::ranges::count(selectors, kAllIndexes) != 0) selectors.clear();
  return selectors;
}

/// An element is a leaf, and there is one of each key.
Result CheckStep(const PathStep& step) {
  if (!step.IsLast()) return ParseResultNotFound;
  return step.Occurrence() == 0 ? ResultOk : ParseResultOutOfRange;
}

}  // namespace

Result DecodedBlockParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    CuxStream_i& source = Required(stream);
    // Clearing the state first means that a failed read or decode leaves the block unopened, not
    // open with its former elements.
    Reset();
    placement_.Bind(source, base, length);
    Load(ReadRange(source, placement_.Start(), length, ParseResultBadFormat));
  });
}

void DecodedBlockParser::Reset() {
  parsed_ = false;
  flags_ = {};
  placement_ = {};
  reserved_ = 0;
  as_read_.emplace();
}

void DecodedBlockParser::Load(Bytes bytes) {
  // Decoding comes first because it can fail, and parsed_ is set last. The size has to be taken
  // before the bytes are moved away.
  Decode(bytes);
  reserved_ = bytes.size();
  as_read_ = std::move(bytes);
  parsed_ = true;
}

void DecodedBlockParser::MarkEdited() {
  // Without the kept bytes, ContentSize and WritePadded turn to the encoder. If they stayed, a
  // write would bring back the content from before the edit.
  as_read_.reset();
  flags_.modified = true;
}

Result DecodedBlockParser::Locate(const PathStep& step, const Selectors& selectors) const {
  if (const Result result = CheckStep(step); Failed(result)) return result;
  const std::optional<u64> count = PartCount(step.KeyValue());
  if (!count) return ParseResultNotFound;
  // With three parts the valid indexes are 0 to 2, so [3] is out of range, while an absent element
  // is not found whatever the index.
  return AllBelow(selectors, *count) ? ResultOk : ParseResultOutOfRange;
}

bool DecodedBlockParser::Holds(CuxPathBlockList_i& path) const {
  if (!parsed_ || IsFileRoot(path)) return false;
  const PathStep step(&path);
  if (!step) return true;
  if (!step.IsLast() || (traits_.exists_checks_occurrence && step.Occurrence() != 0)) return false;
  const std::optional<u64> count = PartCount(step.KeyValue());
  return count && AllBelow(SelectorsAt(step), *count);
}

Result DecodedBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    if (!path || !value) return ParseResultNullArgument;
    if (!parsed_) return ParseResultNotOpened;
    if (IsFileRoot(*path)) return traits_.get_at_file_root;
    const PathStep step(path);
    if (!step) {
      SetObject(*value, *CloneAs(traits_.class_id));
      return ResultOk;
    }
    const Selectors selectors = SelectorsAt(step);
    const Result found = Locate(step, selectors);
    if (Succeeded(found)) GetElement(step.KeyValue(), selectors, *value);
    return found;
  });
}

Result DecodedBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    if (!path || !value) return ParseResultNullArgument;
    // This has to precede the check of the option flag, since Holds denies everything in a block
    // that is not parsed.
    if (!parsed_) {
      Decode(NewBlock());
      parsed_ = true;
    }
    if (ReadOptionFlag(path) && !Holds(*path)) return ParseResultNotCreated;
    CheckValueType(*value);
    if (IsFileRoot(*path)) return traits_.set_at_file_root;
    const PathStep step(path);
    if (!step) return ParseResultInvalidRequest;
    Check(CheckStep(step));
    // The element is set while the removed flag still stands, because the flag tells SetElement to
    // discard the old content. If it fails, neither flag has changed.
    SetElement(step.KeyValue(), SelectorsAt(step), *value);
    flags_.removed = false;
    MarkEdited();
    return ResultOk;
  });
}

Result DecodedBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (!parsed_) return ParseResultNotOpened;
    if (IsFileRoot(Required(path))) return ParseResultInvalidRequest;
    const PathStep step(path);
    if (!step) {
      // The elements stay in memory; only the flag marks them as gone.
      flags_.MarkRemoved();
      return ResultOk;
    }
    const Selectors selectors = SelectorsAt(step);
    if (const Result found = Locate(step, selectors); Failed(found)) return found;
    RemoveElement(step.KeyValue(), selectors);
    element_removed_ = true;
    MarkEdited();
    return ResultOk;
  });
}

Result DecodedBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    if (!path || !names) return ParseResultNullArgument;
    if (!parsed_) return ParseResultNotOpened;
    if (const PathStep step(path); step) {
      // An element that exists is a leaf without children, hence "not implemented"; a missing one
      // gives the error of the lookup.
      const Result found = Locate(step, {});
      return Failed(found) ? found : ParseResultNotImplemented;
    }
    if (flags_.removed) return ParseResultNotFound;
    std::vector<std::u16string> listed;
    // Key 25 is listed as {ushort=25}.
    for (const u32 key : ListedKeys()) listed.push_back(u"{ushort=" + DecimalText(key) + u'}');
    if (listed.empty()) return ParseResultNotImplemented;
    SetTexts(*names, listed);
    return ResultOk;
  });
}

Result DecodedBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] { Required(exists) = Holds(Required(path)); });
}

Result DecodedBlockParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  if (!offset || !found) return ParseResultNullArgument;
  // Only the block itself has an offset.
  if (!flags_.removed && path && path->Current()) return ParseResultNullArgument;
  *found = !flags_.removed;
  if (*found) *offset = static_cast<u32>(placement_.LatestOffset());
  return ResultOk;
}

u32 DecodedBlockParser::GetByteOrder() { return parsed_ ? kNoByteOrder : ParseResultNotOpened; }

Result DecodedBlockParser::GetLinkedBlock(i32 n, Block** out) {
  // The out pointer must be null on entry. The block hands out itself, with a reference that the
  // caller then owns.
  if (!out || *out) return ParseResultNullArgument;
  if (n > 0) return ParseResultInvalidRequest;
  *out = Ref<Block>(this).Detach();
  return ResultOk;
}

Result DecodedBlockParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] { return NewStatus(traits_.status_kind, flags_); });
}

Result DecodedBlockParser::SetModificationStatus(Status* status) {
  // Flags are merged into those already set, so a caller can add a change but not take one back;
  // Rebase clears them.
  return ParserBoundary([&] { flags_ |= StatusFlags(Required(status), traits_.status_kind); });
}

Result DecodedBlockParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = WrittenSize(); });
}

bool DecodedBlockParser::Outgrown() const {
  // Either the content exceeds the claimed length, or the claim exceeds the place. In a place of
  // 100 bytes, a claim raised to 150 counts as outgrown even when the content takes only 80.
  return WrittenSize() > reserved_ || reserved_ > placement_.length;
}

void DecodedBlockParser::WritePadded(CuxStream_i& target, u64 length) const {
  Bytes bytes = as_read_ ? *as_read_ : Encode();
  // Grows the bytes with zeros up to the length. A length below the content size would cut the
  // content off, so callers pass the written size or have checked Outgrown.
  bytes.resize(length);
  WriteExact(target, bytes);
}

Result DecodedBlockParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    WritePadded(*target, WrittenSize());
  });
}

Result DecodedBlockParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    Require(parsed_, ParseResultNotOpened);
    CuxStream_i& target = Required(stream);
    Require(!Outgrown(), ParseResultNotOpened);
    SeekTo(target, placement_.Start());
    // The whole place is filled, not just the content: 80 bytes in a place of 100 are followed by
    // 20 zeros, which cover what is left of the longer old block.
    WritePadded(target, placement_.length);
  });
}

Result DecodedBlockParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  if (!parsed_) return ParseResultNotOpened;
  return RecordedWrite(stream, base, written_offset,
                       [&](CuxStream_i& target) { WritePadded(target, WrittenSize()); });
}

Result DecodedBlockParser::Rebase(CuxStream_i* /*stream*/, u64 base) {
  placement_.Rebase(base);
  // The new place sets the claim again, and the change flags start afresh. The record that an
  // element was once removed is kept, as are the bytes as read, if there was no edit.
  reserved_ = placement_.length;
  flags_ = {};
  return ResultOk;
}

}  // namespace cux::metablocks

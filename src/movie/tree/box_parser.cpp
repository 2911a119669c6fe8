/*
 * Serves paths into the payload of a box and writes that payload back. The public operations run
 * inside ParserBoundary, turn away a removed parser where a path is read or edited, and pass the
 * first step to a virtual hook, which finds the child and hands it the rest. Edits carry a limit
 * that is narrowed for each child on the way down. Attach must come before any of this, and an
 * unchanged payload is later copied straight from its stream.
 */
#include "movie/tree/box_parser.h"

#include "paths/parsers/answers.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

/// Whatever its file, a box reads path texts with the macros of a MOV file.
constexpr u32 kBoxPathFormat = 0x613;

}  // namespace

Result BoxParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    return Removed() ? ParseResultNotFound : GetStep(Step(path), out);
  });
}

Result BoxParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] { return Set(path, Required(value), kNoLimit); });
}

Result BoxParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] { return Erase(path, kNoLimit); });
}

Result BoxParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    return Removed() ? ParseResultNotFound : ListStep(Step(path), out);
  });
}

Result BoxParser::GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return PlainSuccess(GetChildNamesAt(path, names));
}

Result BoxParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    // False is stored before the path is read, so a path that fails there still leaves a defined
    // answer.
    Required(exists) = false;
    *exists = !Removed() && HasStep(Step(path));
  });
}

Result BoxParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] { Flags().AssignToGiven(modified, size_changed, removed); });
}

Result BoxParser::LoadAll() {
  return ParserBoundary([&] { children_.Load(); });
}

Result BoxParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] { WriteCopy(*this, Required(target)); });
}

Result BoxParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = Size(); });
}

Result BoxParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    // Only the parser's own modified flag goes in here, not Changed(), because the children add
    // their statuses below it.
    Ref<Status> status = NewStatus(type_, {flags_.modified, Size() != payload_.length, Removed()});
    children_.AddStatusesTo(*status);
    return status;
  });
}

Result BoxParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags given = StatusFlags(Required(status), type_);
    // A size change is not taken over, since Flags works it out from the present size. Flags are
    // only added: a status without them clears nothing.
    flags_ |= {.modified = given.modified, .removed = given.removed};
    children_.TakeStatuses(*status);
  });
}

Result BoxParser::Init(CuxStream_i* stream, u32 box_type, u64 payload_size) {
  return ParserBoundary([&] {
    const u64 position = PositionOf(Required(stream));
    // The payload starts where the stream stands. The check keeps its end within the limit, so
    // later sums of offset and length cannot overflow.
    Require(Fits(position, payload_size, kNoLimit), ParseResultBadFormat);
    return Attach(*stream, box_type, {position, payload_size});
  });
}

Result BoxParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // Bytes behind the payload stay where they are, so a payload of any other size is refused
    // before anything is written or forgotten.
    Require(Size() == payload_.length, ParseResultNotOpened);
    Forget(Drop::All);
    if (Changed() && !Removed()) Patch(target);
  });
}

Result BoxParser::WriteAt(CuxStream_i* target, u64 base) {
  return ParserBoundary([&] { WriteRecorded(*this, Required(target), base); });
}

Result BoxParser::Rebase(CuxStream_i* stream) {
  // LatestPayload is taken by value before Attach drops the records that it comes from. Position
  // and length are thus those of the last write, or the stored ones if there was none.
  return ParserBoundary([&] { return Attach(Required(stream), type_, LatestPayload()); });
}

Result BoxParser::DropWriteRecords(Drop how) {
  Forget(how);
  return ResultOk;
}

Result BoxParser::IsRemoved(bool* removed) {
  return ParserBoundary([&] { Required(removed) = Removed(); });
}

Result BoxParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] { AnswerOffset(Locate(path), offset, found); });
}

Result BoxParser::SetFormatCode(u32 code) {
  context_.format_code = code;
  return ResultOk;
}

Result BoxParser::SetParent(CuxBaseParsePrivate_i* parent) {
  return ParserBoundary([&] { context_.parent = parent; });
}

Result BoxParser::SetPaddingFlags(u32 flags) {
  padding_flags_ = flags;
  return ResultOk;
}

Ref<CuxPathBlockList_i> BoxParser::ParseText(const char16_t* text) {
  return ParsedPath(text, kBoxPathFormat);
}

Result BoxParser::Attach(CuxStream_i& stream, u32 type, Extent payload) {
  stream_ = &stream;
  type_ = type;
  payload_ = payload;
  // A fresh list also ends the state that ExpectEdits brought about, so Parse fills it as a stored
  // one.
  children_ = {};
  flags_ = {};
  writes_.Forget(Drop::All);
  return Parse();
}

Result BoxParser::Set(CuxPathBlockList_i* path, CuxVariant_i& value, u64 limit) {
  // Has to come before SetStep looks up a child, as the edit may remove a box or change its type.
  ExpectEdits();
  return Removed() ? ParseResultNotFound : SetStep(Step(path), value, limit);
}

Result BoxParser::Erase(CuxPathBlockList_i* path, u64 limit) {
  ExpectEdits();
  return Removed() ? ParseResultNotFound : EraseStep(Step(path), limit);
}

std::optional<u64> BoxParser::Locate(CuxPathBlockList_i* path) {
  if (Removed()) return std::nullopt;
  const Step step(path);
  // An empty path means the payload itself; a longer one is answered by the child, which may have
  // been written elsewhere.
  if (!step) return LatestPayload().offset;
  BoxNode* child = children_.Find(step);
  return child ? child->Locate(path) : std::nullopt;
}

Result BoxParser::GetStep(const Step& step, CuxVariant_i& value) {
  if (step) {
    BoxNode* child = FindChild(step);
    return child ? child->Get(step.Inner(), value) : ParseResultNotFound;
  }
  const Ref<CuxMemoryStream_i> bytes = Assemble(*this);
  const Ref<BoxParser> copy = NewOfKind();
  // The value is an independent parser over a snapshot: with 24 assembled bytes its payload is {0,
  // 24}. Later edits on either side do not reach the other.
  Check(copy->Attach(*bytes, type_, {0, SizeOf(*bytes)}));
  SetObject(value, *copy);
  return ResultOk;
}

Result BoxParser::SetStep(const Step& step, CuxVariant_i& value, u64 limit) {
  if (!step) return ParseResultNotImplemented;
  BoxNode* child = FindChild(step);
  if (!child) return SetInNewChild(step, value, limit);
  // The child may use its present payload size plus all the room left here. With a limit of 100, a
  // payload of 80 and a child of 30, its limit is 30 + 20 = 50.
  return child->Set(step.Inner(), value, ChildLimit(*child, limit));
}

Result BoxParser::SetInNewChild(const Step& /*step*/, CuxVariant_i& /*value*/, u64 /*limit*/) {
  return ParseResultNotImplemented;
}

Result BoxParser::EraseStep(const Step& step, u64 limit) {
  if (!step) return ParseResultNotImplemented;
  BoxNode* child = FindChild(step);
  return child ? child->Erase(step.Inner(), ChildLimit(*child, limit)) : ParseResultNotFound;
}

Result BoxParser::ListStep(const Step& step, CuxVariant_i& names) {
  if (!step) return SetNames(names, GetChildNameList());
  BoxNode* child = FindChild(step);
  return child ? child->List(step.Inner(), names) : ParseResultNotFound;
}

bool BoxParser::HasStep(const Step& step) {
  if (!step) return true;
  BoxNode* child = FindChild(step);
  return child && child->Has(step.Inner());
}

void BoxParser::InsertChild(std::size_t position, Ref<BoxNode> node) {
  ExpectEdits();
  children_.Insert(position, std::move(node));
  // Makes Changed true. Otherwise the payload would still be copied as stored, without the new
  // child.
  flags_.modified = true;
}

// Wider than flags_: changes in children count as well, and removed is also set when just a child
// is gone, whereas Removed() speaks of this parser alone.
ChangeFlags BoxParser::Flags() {
  return {.modified = Changed(),
          .size_changed = flags_.size_changed || Size() != payload_.length,
          .removed = Removed() || children_.Flags().removed};
}

void BoxParser::Write(const Sink& sink) {
  // A size that the stream does not bear out would otherwise be written out as padding.
  if (stream_) RequireRange(*stream_, payload_.offset, payload_.length);
  // This extent covers the payload without the box header, unlike the one that a BoxNode records.
  sink.Record(writes_, Size());
  if (IsAsStored()) {
    CopyRange(*stream_, payload_.offset, payload_.length, sink.stream);
  } else {
    WritePayload(sink);
  }
}

void BoxParser::Patch(CuxStream_i& stream) {
  // Equal total size is not enough to patch box by box. If one child grew by 8 bytes and another
  // shrank by 8, the boxes between them have moved and the whole payload is rewritten.
  if (children_.KeepsLayout()) {
    children_.Patch(stream);
  } else {
    Rewrite(stream);
  }
}

void BoxParser::Rewrite(CuxStream_i& stream) {
  const Ref<CuxMemoryStream_i> payload = Assemble(*this);
  WriteExactAt(stream, payload_.offset, BytesOf(*payload));
}

void BoxParser::Forget(Drop how) {
  writes_.Forget(how);
  children_.Forget(how);
}

}  // namespace cux::movie

#include "paths/parsers/binary_block_parser.h"

#include "cux/class_ids.h"
#include "paths/model/path_step.h"
#include "paths/parsers/answers.h"
#include "runtime/value/values.h"

namespace cux {
namespace {

constexpr u32 kNoStatusKind = 0;

bool EndsHere(CuxPathBlockList_i* path) { return !PathStep(path); }

void CheckPathEndsHere(CuxPathBlockList_i* path) {
  Require(EndsHere(&Required(path)), ParseResultNotFound);
}

}  // namespace

ByteView CuxBinaryBlockParser::Data() const {
  Require(data_.has_value(), ParseResultNotBound);
  return *data_;
}

Result CuxBinaryBlockParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    placement_.Bind(Required(stream), base, length);
    data_.emplace();
    // The length comes from a file, so only what is really there is allocated.
    const u64 start = placement_.Start();
    const u64 present = std::min<u64>(length, std::max(SizeOf(*stream), start) - start);
    data_ = ReadRange(*stream, start, present, ParseResultBadFormat);
    Require(present == length, ParseResultBadFormat);
  });
}

Result CuxBinaryBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    CheckPathEndsHere(path);
    SetObject(out, *CloneAs(ClassId::BinaryBlockParser));
  });
}

Result CuxBinaryBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& bytes = Required(value);
    CheckPathEndsHere(path);
    data_ = OpaqueBytesOf(bytes);
    flags_ = {.modified = true, .size_changed = true};
  });
}

Result CuxBinaryBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    CheckPathEndsHere(path);
    flags_.MarkRemoved();
  });
}

Result CuxBinaryBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  if (exists) *exists = path && EndsHere(path) && !flags_.removed;
  return ResultOk;
}

Result CuxBinaryBlockParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  if (!found) return ResultOk;
  *found = path && offset && EndsHere(path);
  const Extent* written = placement_.writes.Newest();
  if (*found) *offset = static_cast<u32>(written ? written->offset : placement_.Start());
  return ResultOk;
}

Result CuxBinaryBlockParser::GetSize(u64* size) {
  if (!size) return ParseResultNullArgument;
  return ParserBoundary([&] { *size = Data().size(); });
}

Result CuxBinaryBlockParser::GetSize32(u32* size) {
  if (!size) return ParseResultNullArgument;
  return ParserBoundary([&] { *size = static_cast<u32>(Data().size()); });
}

Result CuxBinaryBlockParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const u64 position = PositionOf(Required(target));
    PatchAt(*target, position, Data());
  });
}

Result CuxBinaryBlockParser::WriteInPlace(CuxStream_i* stream) {
  if (!stream) return ParseResultNullArgument;
  return ParserBoundary([&] { PatchAt(*stream, placement_.Start(), Data()); });
}

Result CuxBinaryBlockParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  return RecordedWrite(stream, base, written_offset,
                       [&](CuxStream_i& target) { WriteExact(target, Data()); });
}

Result CuxBinaryBlockParser::Rebase(CuxStream_i* /*stream*/, u64 base) {
  placement_.Rebase(base);
  flags_ = {};
  return ResultOk;
}

Result CuxBinaryBlockParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] { flags_.AssignTo(modified, size_changed, removed); });
}

Result CuxBinaryBlockParser::IsRemoved(bool* removed) {
  return ParserBoundary([&] { Required(removed) = flags_.removed; });
}

Result CuxBinaryBlockParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] { return NewStatus(kNoStatusKind, flags_); });
}

Result CuxBinaryBlockParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] { flags_ = StatusFlags(Required(status)); });
}

}  // namespace cux

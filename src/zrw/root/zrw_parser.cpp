/*
 * Opens a ZRW stream and routes each path request by its step to the optional-data trailer or to
 * the parser of a record. Open checks only the byte-order mark itself and leaves the directory to
 * the first request that needs it; the scan is then kept until Reset. The ImageProp parser is kept
 * as well, since edits live in it, while other records get a new parser for each request. Requests
 * run inside ParserBoundary, so that a failed Require or Check ends them with a Result.
 */
#include "zrw/root/zrw_parser.h"

#include "cux/class_ids.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"
#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"
#include "zrw/heap/heap_directory.h"

namespace cux::zrw {
namespace {

ParserType ParserTypeOf(u32 tag) {
  switch (tag) {
    case Key::ZRWImage:
      return kImageRecordParserType;
    case Key::ZRWPreview:
      return kPreviewRecordParserType;
    case Key::ZRWThumbnail:
      return kThumbnailRecordParserType;
    default:
      return kOtherRecordParserType;
  }
}

// A tag that is in range but not in the file passes here, and becomes ParseResultNotFound in
// OnChild.
void CheckStep(const PathStep& step) {
  const bool names_child = step.Is(Key::OptionalData) || step.KeyValue() <= kMaxTag;
  Require(NamesSoleElement(step) && names_child, ParseResultOutOfRange);
}

}  // namespace

// properties_entangled_ can stay as it is: with directory_ and properties_ gone, the next
// ImageProp request must scan again, and the scan sets it.
void CuxZRWParser::Reset() {
  header_read_ = removed_ = false;
  model_id_ = 0;
  detected_file_type_ = kDetectedNone;
  stream_.Reset();
  source_writer_ = {};
  directory_.reset();
  properties_.Reset();
  optional_data_.Reset();
}

Result CuxZRWParser::Open(CuxStream_i* stream, u64 /*base*/) {
  return ParserBoundary([&] {
    // Held before Reset drops stream_: if the caller passes that same stream, its last reference
    // could otherwise go there.
    const Ref<CuxStream_i> source = stream;
    Reset();
    const auto mark = ReadArrayAt<2>(Required(stream), 0, ParseResultBadFormat);
    Require(AsChars(mark) == "II" || AsChars(mark) == "MM", ParseResultBadFormat);
    // Both bytes were checked above, so the first is enough to tell "II" from "MM".
    byte_order_ = mark[0] == 'I' ? kLittleEndian : kBigEndian;
    stream_ = source;
    source_writer_ = SourceWriter(*stream);
    DetectFileType();
    // Set last, so that an Open that fails on the way leaves a parser that refuses requests, not
    // one that still answers for the previous file.
    header_read_ = true;
  });
}

// One number carries either the byte order or, before a successful Open, the error code.
u32 CuxZRWParser::GetByteOrder() {
  return header_read_ ? u32{byte_order_} : u32{ParseResultNotOpened};
}

Result CuxZRWParser::OpenOptionalData() {
  return ParserBoundary([&] {
    RequireOpen();
    optional_data_.Probe(*stream_, {0, SizeOf(*stream_)});
  });
}

// A trailer ends with the directory's offset as the heap does, so it can be taken for a part of it.
// But the directory lies in front of the trailer: one that reached into it would read bytes that
// the next save of the trailer changes.
const CuxZRWParser::Directory& CuxZRWParser::ScanDirectory() {
  RequireOpen();
  if (directory_) return *directory_;
  const u64 size = SizeOf(*stream_);
  // Must come before the subtraction, which is unsigned: a stream shorter than the header would
  // give a huge heap_length.
  Require(size >= kHeapContainerHeaderSize, ParseResultBadFormat);
  const u64 heap_length = size - kHeapContainerHeaderSize;
  const auto entries = ReadHeapDirectory(heap_length, byte_order_, [&](Extent extent) {
    return ReadRange(*stream_, kHeapContainerHeaderSize + extent.offset, extent.length,
                     ParseResultBadFormat);
  });
  if (!entries) Fail(ParseResultBadFormat);
  const u64 body_end = BodyLength();
  Require(
      entries->empty() || kHeapContainerHeaderSize + DirectoryExtent(*entries).End() <= body_end,
      ParseResultBadFormat);
  // Needs the full list of entries with their heap offsets; the map built below drops repeated
  // tags and holds stream offsets.
  properties_entangled_ = EntangledTags(*entries, heap_length).contains(Key::ImageProp);
  Directory directory;
  for (const HeapDirectoryEntry& entry : *entries) {
    const Extent data{kHeapContainerHeaderSize + entry.data.offset, entry.data.length};
    // try_emplace leaves an existing key alone, so of two entries with one tag the first in the
    // directory wins.
    directory.try_emplace(entry.tag, data);
  }
  // Stored only once every check has passed: a failed scan leaves nothing behind, and the next
  // request scans again.
  return directory_.emplace(std::move(directory));
}

Ref<Block> CuxZRWParser::GetRecordParser(u32 tag) {
  // A second parser would read the stored bytes afresh and know nothing of the edits held in the
  // first.
  if (tag == Key::ImageProp && properties_) return properties_;
  const Directory& directory = ScanDirectory();
  const auto entry = directory.find(tag);
  if (entry == directory.end()) return nullptr;
  const Extent data = entry->second;
  const auto bind = [&](CuxOffsetTableBlockParser& parser) {
    parser.Bind(*stream_, byte_order_, data);
    Check(AttachChildParser(&parser));
  };

  if (tag == Key::ImageProp) {
    // A record that reaches into the trailer is treated as missing, although ChildNames still
    // lists its tag.
    if (data.End() > BodyLength()) return nullptr;
    const Ref<CuxImagePropBlockParser> properties = MakeObject<CuxImagePropBlockParser>();
    bind(*properties);
    // Kept only after bind has succeeded, so a parser that could not be bound is not found here by
    // the next request.
    return properties_ = properties;
  }
  const Ref<CuxOffsetTableBlockParser> block = MakeObject<CuxOffsetTableBlockParser>();
  Check(block->SetParserType(ParserTypeOf(tag)));
  bind(*block);
  return block;
}

// The request is a generic callable because the trailer host and a record's Block are different
// types that share only the names of their methods.
template <class Request>
Result CuxZRWParser::OnChild(const PathStep& step, Request&& request) {
  CheckStep(step);
  if (step.Is(Key::OptionalData)) return request(optional_data_);
  const Ref<Block> record = GetRecordParser(step.KeyValue());
  return record ? request(*record) : ParseResultNotFound;
}

Result CuxZRWParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    RequireOpen();
    if (const PathStep step(path); step) {
      return OnChild(step, [&](auto& child) { return child.GetValueAt(path, value); });
    }
    SetObject(out, *CloneAs(ClassId::ZRWParser));
    return ResultOk;
  });
}

Result CuxZRWParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    if (!value) return ParseResultNullArgument;
    RequireOpen();
    const PathStep step(path);
    if (step) CheckStep(step);
    // CheckStep comes first, so a bad index or tag gives ParseResultOutOfRange, while a
    // well-formed step to another record, or a path to the root, ends here.
    if (!step.Is(Key::OptionalData) && !step.Is(Key::ImageProp)) return ParseResultNotImplemented;
    return OnChild(step, [&](auto& child) {
      // Tested inside the request because OnChild has by then called GetRecordParser, whose scan
      // sets the flag; before OnChild it could still be unset.
      Require(!step.Is(Key::ImageProp) || !properties_entangled_, ParseResultBadFormat);
      return child.SetValueAt(path, value);
    });
  });
}

Result CuxZRWParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    RequireOpen();
    const PathStep step(path);
    if (step) CheckStep(step);
    return step.Is(Key::OptionalData) ? optional_data_.RemoveAt(path) : ParseResultNotImplemented;
  });
}

Result CuxZRWParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    RequireOpen();
    if (const PathStep step(path); step) {
      return OnChild(step, [&](auto& child) { return child.GetChildNamesAt(path, names); });
    }
    return SetNames(out, ChildNames());
  });
}

std::vector<std::u16string> CuxZRWParser::ChildNames() {
  std::vector<std::u16string> listed;
  // The map is sorted, so names come in ascending order of tag, not in file order, and a repeated
  // tag is listed once.
  for (const auto& [tag, data] : ScanDirectory()) {
    listed.push_back(GetElementName(tag, ElementId::None));
  }
  if (optional_data_.Live()) listed.push_back(GetElementName(Key::OptionalData, ElementId::None));
  return listed;
}

Result CuxZRWParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    bool& answer = Required(exists);
    RequireOpen();
    const PathStep step(path);
    answer = !step;
    // An index that CheckStep would refuse is answered with false and ResultOk here; a tag above
    // kMaxTag still gives ParseResultOutOfRange through OnChild.
    if (!step || !NamesSoleElement(step)) return ResultOk;
    return OnChild(step, [&](auto& child) { return child.ExistsAt(path, exists); });
  });
}

Result CuxZRWParser::LoadAll() {
  return ParserBoundary([&] {
    // A file without ImageProp has nothing to load. One whose directory names it, but whose record
    // runs into the trailer, gets null below and fails.
    if (!ScanDirectory().contains(Key::ImageProp)) return ResultOk;
    const Ref<Block> properties = GetRecordParser(Key::ImageProp);
    return properties ? properties->LoadAll() : ParseResultBadFormat;
  });
}

Result CuxZRWParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags flags = optional_data_.Flags();
    // No parser yet means no edit yet, so the flags are told without a scan of the directory.
    if (properties_) flags |= FlagsOf(*properties_);
    flags.removed |= removed_;
    flags.AssignTo(modified, size_changed, removed);
  });
}

Result CuxZRWParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    RequireOpen();
    Ref<Status> status = NewStatus(Key::FileRoot, {.removed = removed_});
    if (properties_) AddStatusOf(*properties_, *status);
    optional_data_.AddStatusTo(*status);
    return status;
  });
}

// The trailer's status names no record, and is passed over.
Result CuxZRWParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    // Flags are only ever added: a later status without the removal does not bring the file back,
    // but Reset does.
    removed_ |= StatusFlags(Required(status), Key::FileRoot).removed;
    for (u32 i = 0; const Ref<Status> child = ChildStatus(*status, i); ++i) {
      if (child->GetKind() > kMaxTag) continue;
      if (const Ref<Block> record = GetRecordParser(child->GetKind())) ApplyStatus(*record, child);
    }
  });
}

}  // namespace cux::zrw

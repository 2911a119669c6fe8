/*
 * Gives a root parser its default answers and the state its operations share: the bound source
 * stream, the file kind, the settings and the link to a host. An Open binds the source as its
 * first step and detects the file type as its last, and an edit ends by refreshing the file kind.
 * Children get the file kind and this root as their parent, so their notices arrive here and climb
 * on to the host. Where there is no host, the root acts on them itself.
 */
#include "paths/parsers/root_parser.h"

#include <utility>

#include "paths/factory/detection.h"
#include "paths/model/path_step.h"
#include "runtime/io/work_stream.h"
#include "runtime/object/class_table.h"
#include "runtime/value/values.h"

namespace cux {
namespace {

constexpr Result kAbsent = ParseResultNotImplemented;

template <class Body>
Result ConfigBoundary(Body&& body) {
  return Boundary({ParseResultInvalidRequest, ParseResultOutOfMemory, ParseResultFailed}, body);
}

}  // namespace

std::optional<u32> ReadLong(CuxBaseBlockParse_i& parser, const char16_t* path) noexcept {
  u32 number = 0;
  // The boundary turns a failure thrown inside, such as one from creating the variant, into a
  // result, which the noexcept promise relies on.
  const Result result = ParserBoundary([&] {
    const Ref<CuxVariant_i> value = NewVariant();
    const Result found = parser.GetValue(path, value.Get());
    // A value that is found but cannot be read as a Long fails here too, so the caller cannot tell
    // it from an absent one.
    return Failed(found) ? found : value->GetLong(&number);
  });
  return Succeeded(result) ? std::optional(number) : std::nullopt;
}

u32 ReadModelId(CuxRootBlockParse_i& root) noexcept {
  return ReadLong(root, u"/$(MODELID)").value_or(0);
}

// None of these refusals touches its output arguments, so a caller must look at the result before
// reading them.
Result CuxRootParser::GetValueAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxRootParser::SetValueAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxRootParser::RemoveAt(CuxPathBlockList_i*) { return kAbsent; }
Result CuxRootParser::GetChildNamesAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxRootParser::ExistsAt(CuxPathBlockList_i*, bool*) { return kAbsent; }
Result CuxRootParser::GetModifiedFlags(bool*, bool*, bool*) { return kAbsent; }
Result CuxRootParser::LoadAll() { return kAbsent; }
Result CuxRootParser::WriteTo(CuxStream_i*) { return kAbsent; }
Result CuxRootParser::GetSize(u64*) { return kAbsent; }
Result CuxRootParser::Save(CuxStream_i*) { return kAbsent; }
Result CuxRootParser::SetByteOrder(u32) { return kAbsent; }
Result CuxRootParser::Open(CuxStream_i*, u64) { return kAbsent; }
Result CuxRootParser::GetModificationStatus(Status**) { return kAbsent; }
Result CuxRootParser::SetModificationStatus(Status*) { return kAbsent; }
Result CuxRootParser::GetSize32(u32*) { return kAbsent; }
Result CuxRootParser::WriteInPlace(CuxStream_i*) { return kAbsent; }
Result CuxRootParser::WriteAt(CuxStream_i*, u64) { return kAbsent; }
Result CuxRootParser::SetSize32(u32) { return kAbsent; }
Result CuxRootParser::Rebase(CuxStream_i*, u64) { return kAbsent; }
Result CuxRootParser::DropWriteRecords(Drop) { return kAbsent; }
Result CuxRootParser::IsRemoved(bool*) { return kAbsent; }
Result CuxRootParser::GetOffsetOf(CuxPathBlockList_i*, u32*, bool*) { return kAbsent; }
Result CuxRootParser::GetOffsetOfText(const char16_t*, u32*, bool*) { return kAbsent; }
// Because of this refusal, AttachChild with a parent fails for a root whose class does not
// override it, as HostableRootParser does.
Result CuxRootParser::SetParent(CuxBaseParsePrivate_i*) { return kAbsent; }

// Goes through the virtual list form, so a class that overrides only GetChildNamesAt has its
// extended listing as well.
Result CuxRootParser::GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return GetChildNamesAt(path, names);
}

u32 CuxRootParser::GetModelId() {
  // Zero stands for "not read yet", so a file without a model id is looked up again at each call,
  // while any other number is kept until BindSource clears it.
  if (model_id_ == 0) model_id_ = ReadModelId(*this);
  return model_id_;
}

Result CuxRootParser::SetFormatCode(u32 code) {
  // Takes effect for path texts parsed and children attached from now on; children attached
  // earlier are not told here.
  file_kind_ = code;
  return ResultOk;
}

Result CuxRootParser::CreateChildParser(const GUID& class_id, Block** out) {
  if (!out) return ParseResultNullArgument;
  const Result result = CreateClassInstance(class_id, Block::kIid, reinterpret_cast<void**>(out));
  return Failed(result) ? result : AttachChildParser(*out);
}

Result CuxRootParser::AttachChildParser(Block* child) {
  return ParserBoundary([&] { AttachChild(Required(child), file_kind_, this); });
}

Result CuxRootParser::CollectBlockIndexes(BlockInfo_i* block, u32* occurrence,
                                          std::vector<u32>* indexes) {
  return GetBlockOccurrenceAndIndexes(block, occurrence, indexes);
}

Result CuxRootParser::ReadNoteLongAt(CuxPathBlockList_i* /*path*/, NoteLong* out) {
  if (out == nullptr) return ParseResultNullArgument;
  *out = {};
  return ResultOk;
}

// Clears the output before the text is parsed, since a text that fails to parse never reaches the
// list form, which would clear it.
Result CuxRootParser::ReadNoteLong(const char16_t* path, NoteLong* out) {
  if (out == nullptr) return ParseResultNullArgument;
  *out = {};
  return PlainSuccess(OnText(path, [&](auto* list) { return ReadNoteLongAt(list, out); }));
}

Result CuxRootParser::NotifyChange(u16 code, bool flag) {
  // Only marks the kind here, as the edit that sent the notice may still be under way;
  // RefreshFileKind does the work at its end. With a host, this root's own kind is left as it is.
  if (!host_) file_kind_stale_ = true;
  return host_.NotifyChange(code, flag);
}

Result CuxRootParser::NotifyValue(u32 value) {
  notify_value_ = value;
  return host_.NotifyValue(value);
}

Result CuxRootParser::NoteReleasedRoom(const ReleasedRoom& room) {
  // Hosted roots pass the room up, so that all roots below one outermost root share a single
  // ledger.
  if (host_) return host_.NoteReleasedRoom(room);
  return ParserBoundary([&] { released_room_.Note(room); });
}

Result CuxRootParser::FindReleasedRoom(ReleasedRoom* room) {
  if (host_) return host_.FindReleasedRoom(room);
  return ParserBoundary([&] { released_room_.Find(Required(room)); });
}

Result CuxRootParser::GetConfig(u32 key, CuxVariant_i* out) {
  if (!out) return ParseResultInvalidRequest;
  const auto setting = settings_.find(key);
  return setting == settings_.end() ? ParseResultNotFound : setting->second->CopyTo(out);
}

Result CuxRootParser::SetConfig(u32 key, CuxVariant_i* value) {
  return ConfigBoundary([&] {
    Ref<CuxVariant_i> copy;
    // The copy is made before the map is touched, so a failed clone leaves an earlier setting for
    // the key in place.
    Check(Required(value).Clone(copy.Put()));
    settings_.insert_or_assign(key, std::move(copy));
  });
}

Result CuxRootParser::RemoveConfig(u32 key) {
  return settings_.erase(key) != 0 ? ResultOk : ParseResultNotFound;
}

Result CuxRootParser::ClearConfig() {
  settings_.clear();
  return ResultOk;
}

Result CuxRootParser::GetConfigKeys(CuxVariant_i** out) {
  return ConfigBoundary([&] {
    CuxVariant_i*& result = Required(out);
    std::vector<u32> keys;
    keys.reserve(settings_.size());
    for (const auto& [key, setting] : settings_) keys.push_back(key);
    Ref<CuxVariant_i> value = NewVariant();
    // With no settings the caller gets the new variant as it is, without an array.
    if (!keys.empty()) Check(value->SetLongArray(keys.data(), static_cast<u32>(keys.size())));
    // Handed over last, so a failure above leaves the caller's pointer unchanged; the caller then
    // owns the reference.
    result = value.Detach();
  });
}

Ref<CuxPathBlockList_i> CuxRootParser::ParseText(const char16_t* text) {
  return ParsedPath(text, file_kind_);
}

void CuxRootParser::BindSource(CuxStream_i& stream, u64 base) {
  // Must run before anything moves the stream. With the stream at 500 and a base of 200 the offset
  // is 300, and Start() adds them up to 500 again.
  start_offset_ = PositionOf(stream) - base;
  base_ = base;
  stream_ = &stream;
  source_writer_ = SourceWriter(stream);
  model_id_ = 0;
}

void CuxRootParser::DetectFileType() {
  // Taken out even when it turns out not to fit, so that a stale answer cannot reach a later Open.
  const std::optional<HandedFileType> handed = std::exchange(handed_file_type_, std::nullopt);
  if (!handed || handed->stream != stream_.Get()) {
    detected_file_type_ = DetectFileTypeCheck(*stream_);
    return;
  }
  // The skipped detection would have left the stream at position 0, so it is moved there by hand.
  Ignore(stream_->SetPosition(0));
  detected_file_type_ = handed->detected;
}

void CuxRootParser::RefreshFileKind() {
  // A failure keeps the mark, so the next edit tries again.
  if (file_kind_stale_) file_kind_stale_ = Failed(DetermineFileKind());
}

Ref<Block> CuxRootParser::NewChild(const GUID& class_id) {
  Ref<Block> child;
  Check(CreateChildParser(class_id, child.Put()));
  return child;
}

Ref<CuxRootBlockParsePrivate_i> CuxRootParser::CloneAs(const GUID& class_id) {
  const Ref<CuxMemoryStream_i> bytes = ObjectToStream(*this);
  auto clone = NewInstance<CuxRootBlockParsePrivate_i>(class_id);
  Check(clone->Open(bytes.Get(), 0));
  // The copy is opened on finished bytes, which do not tell what was edited, so the status is
  // carried over separately.
  ApplyStatus(*clone, StatusOf(*this));
  return clone;
}

CuxStream_i* CuxRootParser::SaveTarget(CuxStream_i* target) const {
  return source_writer_.SaveTarget(stream_.Get(), target);
}

Ref<CuxStream_i> CuxRootParser::NewWorkStore(u64 size) const {
  const auto setting = settings_.find(kConfigWorkStoreThreshold);
  // Without a setting, a null threshold leaves the choice to ChooseWorkStreamKind.
  CuxVariant_i* threshold = setting == settings_.end() ? nullptr : setting->second.Get();
  return CreateWorkStream(ChooseWorkStreamKind(size, threshold), size);
}

Result HostableRootParser::IsRemoved(bool* removed) {
  return ParserBoundary([&] { Required(removed) = removed_; });
}

Result HostableRootParser::SetParent(CuxBaseParsePrivate_i* host) {
  return ParserBoundary([&] { host_ = host; });
}

}  // namespace cux

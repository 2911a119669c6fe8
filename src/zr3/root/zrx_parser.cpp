/*
 * Serves a whole ZR3 file as the root of its tree of boxes. Open has to succeed first; it ties the
 * tree to the stream and clears the edit flags. Reads and edits then become requests that the tree
 * answers, and edits stay in the tree until Save. Save patches the stored bytes if the boxes keep
 * their layout and otherwise builds a new image. When the source itself was saved, the tree is
 * made afresh over the new bytes.
 */
#include "zr3/root/zrx_parser.h"

#include <algorithm>

#include "paths/changes/change_flags.h"
#include "paths/factory/detection.h"
#include "paths/parsers/root_parser.h"
#include "runtime/io/work_stream.h"

namespace cux::zr3 {
namespace {

constexpr const char16_t* kShootingModePath = u"/moov/ZelnoMetadata/ZCTP/MainShootingMode";
// Indexed by the shooting mode: mode 1 gives 0x917.
constexpr u32 kFileKindOfShootingMode[] = {0x919, 0x917, 0x918};

/// Runs `write`. A write that is taken only in part fails as a copy that runs short does.
template <class Write>
void WriteCopy(Write&& write) {
  const Result result = ParserBoundary(write);
  Check(result == ResultFileOperationFailed ? ParseResultFailed : result);
}

/// Writes the first `size` bytes of `file` at the target's position, which it keeps. The bytes
/// around the copy stay, unless it starts the target: then it is all that the target holds.
void CopyOver(CuxStream_i& target, CuxStream_i& file, u64 size) {
  const CuxStreamPositionGuard start(target);
  WriteCopy([&] { Range{&file, 0, size}.CopyTo(target); });
  // From position 0, a copy of 80 bytes cuts a target of 100 bytes to 80. From position 10 it ends
  // at 90, and the last 10 bytes stay.
  if (start.Position() == 0) ResizeTo(target, size);
}

}  // namespace

Result CuxZRXParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ServeWithValue({Operation::Get, path, value});
}

Result CuxZRXParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  const Result result = ServeWithValue({Operation::Set, path, value});
  if (Succeeded(result)) modified_ = true;
  return result;
}

Result CuxZRXParser::RemoveAt(CuxPathBlockList_i* path) {
  const Result result = Serve({Operation::Remove, path, nullptr});
  // A removal counts as a modification too, so both flags are set.
  if (Succeeded(result)) modified_ = removed_ = true;
  return result;
}

Result CuxZRXParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ServeWithValue({Operation::Names, path, names});
}

Result CuxZRXParser::GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ServeWithValue({Operation::NamesEx, path, names});
}

Result CuxZRXParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  if (exists == nullptr) return ParseResultNullArgument;
  const Result result = Serve({Operation::Exists, path, nullptr});
  *exists = Succeeded(result);
  // Absence is a valid answer here, so it is returned as success with the flag false. Other
  // failures keep their code.
  return result == ParseResultNotFound ? ResultOk : result;
}

Result CuxZRXParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    // The size flag is worked out from the tree at each call, while the other two are remembered
    // from earlier edits.
    const ChangeFlags flags = {modified_, !Boxes().CanWriteInPlace(), removed_};
    flags.AssignTo(modified, size_changed, removed);
  });
}

Result CuxZRXParser::LoadAll() {
  return ParserBoundary([&] { Boxes().LoadAll(); });
}

Result CuxZRXParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = Boxes().GetSize(); });
}

Result CuxZRXParser::Save(CuxStream_i* target) {
  return source_writer_.SaveBoundary(stream_, [&] {
    // From here on a null target stands for the source itself.
    target = source_writer_.SaveTarget(stream_.Get(), target);
    if (Boxes().KeepsLayout()) {
      SaveInPlace(target);
    } else {
      // Nothing adjusts the file offsets that these boxes hold, so the raw image would be lost.
      Require(!Boxes().HoldsBox(Key::Trak) && !Boxes().HoldsBox(Zr3Key::ZTBO), ParseResultTooLarge);
      SaveAnew(target);
    }
  });
}

u32 CuxZRXParser::GetFileKind() {
  // A kind once found is kept until the next Open. A missing mode, or one of 3 or more, leaves the
  // general kind, and the next call reads the mode again.
  if (file_kind_ != kFormatZr3) return file_kind_;
  const std::optional<u32> mode = ReadLong(*this, kShootingModePath);
  if (mode && *mode < std::size(kFileKindOfShootingMode)) {
    file_kind_ = kFileKindOfShootingMode[*mode];
  }
  return file_kind_;
}

u32 CuxZRXParser::GetModelId() { return ReadModelId(*this); }

Result CuxZRXParser::Open(CuxStream_i* stream, u64 /*base*/) {
  return ParserBoundary([&] {
    // The stream is checked and its type detected before the parser's state is replaced, so a
    // failure in either leaves the previous file open.
    const u64 size = SizeOf(Required(stream));
    detected_file_type_ = DetectFileTypeCheck(*stream);
    // The tree goes first, since its range holds a plain pointer to the stream that the next line
    // releases.
    boxes_.reset();
    stream_ = stream;
    Rebase(size);
    source_writer_ = SourceWriter(*stream);
    file_kind_ = kFormatZr3;
    modified_ = removed_ = false;
  });
}

Ref<CuxPathBlockList_i> CuxZRXParser::ParseText(const char16_t* text) {
  return ParsedPath(text, kFormatZr3);
}

CuxZRXAtomParser& CuxZRXParser::Boxes() {
  if (!boxes_) Fail(ParseResultNotOpened);
  return *boxes_;
}

void CuxZRXParser::Rebase(u64 file_size) noexcept {
  // Replacing the tree discards its parsed nodes and the edits in them, so this may follow a save
  // only once the source holds the new bytes.
  boxes_.emplace(Range{stream_.Get(), 0, file_size}, Nesting{});
}

Result CuxZRXParser::Serve(const Request& request) {
  return PlainSuccess(ParserBoundary([&] { return Boxes().ServePath(request); }));
}

Result CuxZRXParser::ServeWithValue(const Request& request) {
  return request.value ? Serve(request) : ParseResultNullArgument;
}

void CuxZRXParser::SaveInPlace(CuxStream_i* target) {
  const Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  const u64 size = SizeOf(*staged);
  Require(size >= Boxes().Stored().length, ParseResultFailed);
  // The edits go to the staged stream, so a failure up to here leaves the source untouched.
  Boxes().WriteInPlace(*staged);

  // A copy to another target leaves source and tree as they are, edits included.
  if (target) return CopyOver(*target, *staged, size);
  source_writer_.Apply(*staged);
  Rebase(size);
}

void CuxZRXParser::SaveAnew(CuxStream_i* target) {
  // The file does not get shorter: if the boxes need 900 bytes of a stored 1000, the image is
  // padded to 1000.
  const u64 size = std::max(Boxes().GetSize(), Boxes().Stored().length);
  // The image is completed in a stream of its own, because unedited parts are still read from the
  // source while it is written.
  const Ref<CuxStream_i> store = CreateWorkStream(ChooseWorkStreamKind(size, nullptr), size);
  Boxes().WritePadded(*store);

  if (target) return CopyOver(*target, *store, size);
  source_writer_.Replace(*stream_, 0, *store, size);
  Rebase(size);
}

}  // namespace cux::zr3

/*
 * Answers path queries and edits on a movie from a list of its top-level boxes. Open scans the
 * boxes in front of the first 'mdat' and classifies a MOV by its compressor box. A query or edit
 * takes one step of the path here and leaves the rest to the box that this step finds. Boxes()
 * scans again while header_read_ is false, as it is after Rebase. Once removed_ is set, reading,
 * listing and editing answer ParseResultNotFound.
 */
#include "movie/roots/mov_parser.h"

#include <charconv>

#include "movie/lists/moov_parser.h"
#include "movie/nodes/container_node.h"
#include "movie/nodes/leaf_node.h"
#include "movie/tree/box_types.h"
#include "paths/parsers/answers.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

constexpr u32 kMakerMovKind = 0x614;
constexpr u32 kMakerMp4Kind = 0x816;

constexpr std::string_view kMakerCompressor = "ZelnoAVC";
constexpr std::size_t kVersionDigits = 4;
constexpr u32 kFirstKnownVersion = 4;
constexpr Result kBadVersion = ParseResultFailed;

/// Leading zeros do not make it octal.
u32 ParseUnsignedDecimal(std::string_view text) {
  u32 number = 0;
  const char* end = text.data() + text.size();
  // The whole text must be digits: "0004" gives 4, while an empty text and "4a" fail with
  // kBadVersion.
  const std::from_chars_result parsed = std::from_chars(text.data(), end, number);
  Require(parsed.ec == std::errc() && parsed.ptr == end, kBadVersion);
  return number;
}

// Needs at least 8 + 4 = 12 bytes. "ZelnoAVC0004" gives kMakerMovKind and "ZelnoAVC0003" gives
// kFormatNone; a version that is no number throws.
u32 KindOfCompressor(ByteView name) {
  if (name.size() < kMakerCompressor.size() + kVersionDigits) return kFormatNone;
  if (!AsChars(name).starts_with(kMakerCompressor)) return kFormatNone;
  const ByteView version = name.subspan(kMakerCompressor.size(), kVersionDigits);
  return ParseUnsignedDecimal(UpToNul(version)) >= kFirstKnownVersion ? kMakerMovKind : kFormatNone;
}

}  // namespace

CuxMp4Parser::CuxMp4Parser() : CuxMovParser(kMakerMp4Kind, Mp4EditablePaths()) {}

Result CuxMovParser::Open(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    BindSource(Required(stream), base);
    // Stays false if the scan throws, so that Boxes() tries again.
    header_read_ = false;
    saved_tail_size_ = 0;
    ScanTopLevelAtoms();
    // An odd compressor box makes the movie a foreign one for good. A failed read must not.
    const Result classified = file_kind_ == kFormatMov ? DetermineFileKind() : ResultOk;
    if (classified != kBadVersion && !IsContentFailure(classified)) Check(classified);
    DetectFileType();
  });
}

BoxList& CuxMovParser::Boxes() {
  if (!header_read_ && stream_) ScanTopLevelAtoms();
  return boxes_;
}

// A box that reaches beyond the end of the file is merely the last.
void CuxMovParser::ScanTopLevelAtoms() {
  boxes_ = {};
  media_offset_.reset();
  cut_short_ = false;
  BoxContext context = {box_format_};
  context.parent = this;
  const u64 size = SizeOf(*stream_);
  // The minimum keeps the length from wrapping: a start of 900 in a stream of 800 bytes gives 800
  // - 800 = 0.
  const Extent file = {Start(), size - std::min(Start(), size)};
  Check(WalkBoxes(*stream_, file, 0, [&](const BoxHeader& header) {
    if (header.type == Key::Mdat) {
      // The walk stops before a node is made, so the media box is not in the list. Its position is
      // all that is kept of it.
      media_offset_ = header.position;
      return kStopWalk;
    }
    cut_short_ = !header.EndsBy(file.End());
    if (header.type == Key::Moov) {
      return boxes_.Attach(NewNodeOf<CuxAtomBlockNode>(context), *stream_, header);
    }
    return boxes_.Attach(NewNodeOf<CuxAtomNode>(context), *stream_, header);
  }));
  // Has to follow the walk, which is what finds the movie header. The size is 0 after Open and
  // otherwise comes from Rebase.
  if (CuxAtomMoovBlockParser* header = MovieHeader()) header->EndTailAfter(saved_tail_size_);
  header_read_ = true;
}

CuxAtomMoovBlockParser* CuxMovParser::MovieHeader() const {
  return ParserOf<CuxAtomMoovBlockParser>(boxes_.Find(Key::Moov));
}

u32 CuxMovParser::GetFileKind() {
  if (file_kind_ == kFormatMov) Ignore(DetermineFileKind());
  return file_kind_;
}

Result CuxMovParser::DetermineFileKind() {
  return ParserBoundary([&] {
    // Stored before the lookup, so a movie without a compressor box keeps kFormatNone.
    file_kind_ = kFormatNone;
    const Ref<CuxVariant_i> compressor = NewVariant();
    const Result result = GetValue(u"/moov/udta/ZLCV", compressor.Get());
    if (result == ParseResultNotFound) return;
    Check(result);
    file_kind_ = KindOfCompressor(OpaqueBytesOf(*compressor));
  });
}

Result CuxMovParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (removed_) return ParseResultNotFound;
    if (const Step step(path); step) {
      BoxNode* box = FindChild(step);
      return box ? box->Get(step.Inner(), out) : ParseResultNotFound;
    }
    // A path without a step asks for the movie itself. The answer is a separate root, opened on a
    // stream made from this one; NewOfKind makes it an MP4 root where this is one.
    const Ref<CuxMovParser> copy = NewOfKind();
    Check(copy->Open(ObjectToStream(*this).Get(), 0));
    SetObject(out, *copy);
    return ResultOk;
  });
}

// No edit reaches the compressor box, so none changes the file kind.
Result CuxMovParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& given = Required(value);
    if (removed_) return ParseResultNotFound;
    // Comes before the search for the box, so a path outside the table gives
    // ParseResultNotImplemented whether or not its box exists.
    if (!CheckEditable(editable_, path, EditOperation::Set)) return ParseResultNotImplemented;
    const Step step(path);
    BoxNode* box = FindChild(step);
    // A missing top-level box is not created here.
    return box ? box->Set(step.Inner(), given, kNoLimit) : ParseResultNotImplemented;
  });
}

Result CuxMovParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (removed_) return ParseResultNotFound;
    Required(path);
    if (!CheckEditable(editable_, path, EditOperation::Remove)) return ParseResultNotImplemented;
    const Step step(path);
    BoxNode* box = FindChild(step);
    return box ? box->Erase(step.Inner(), kNoLimit) : ParseResultNotFound;
  });
}

Result CuxMovParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (removed_) return ParseResultNotFound;
    const Step step(path);
    if (!step) return SetNames(out, Boxes().Names());
    BoxNode* box = FindChild(step);
    return box ? box->List(step.Inner(), out) : ParseResultNotFound;
  });
}

Result CuxMovParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    // Set first, so the answer is already false if the root is removed or a later step throws. A
    // path without a step means the root, which exists.
    Required(exists) = false;
    if (removed_) return;
    const Step step(path);
    BoxNode* box = step ? FindChild(step) : nullptr;
    *exists = !step || (box && box->Has(step.Inner()));
  });
}

Result CuxMovParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags flags = {.size_changed = size_changed_, .removed = removed_};
    // Reads boxes_ directly, so asking for flags starts no scan. After a Rebase the list is empty
    // and adds nothing.
    flags |= boxes_.Flags();
    flags.AssignToGiven(modified, size_changed, removed);
  });
}

Result CuxMovParser::LoadAll() {
  return ParserBoundary([&] { Boxes().Load(); });
}

Result CuxMovParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(Key::FileRoot, {false, size_changed_, removed_});
    Boxes().AddStatusesTo(*status);
    return status;
  });
}

Result CuxMovParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags given = StatusFlags(Required(status), Key::FileRoot);
    // Flags are only added: a status that lacks one does not clear it here.
    size_changed_ |= given.size_changed;
    removed_ |= given.removed;
    Boxes().TakeStatuses(*status);
  });
}

}  // namespace cux::movie

/*
 * Hosts a whole TIFF structure inside one JPEG segment. The parser itself deals with the signature
 * header, the first path element and the segment's size limit, and passes the rest of each path to
 * the hosted root. A root may be missing or removed, so reads go through RouteToLiveRoot, while
 * SetValueAt can create one. `root_edited_` tells that the stored length no longer measures the
 * root, and `root_replaced_` that the root is not the one read from the segment.
 */
#include "jpeg/segments/tiff_segment_parser.h"

#include "jpeg/segments/segment_payload.h"
#include "jpeg/segments/segment_writer.h"
#include "paths/interfaces/format_interfaces.h"
#include "paths/model/selection.h"
#include "paths/parsers/answers.h"
#include "paths/parsers/block_source.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/object/class_table.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"
#include "tiff/tiff_header.h"

namespace cux::jpeg {
namespace {

/// What a new value is taken to cost beside its own bytes.
constexpr u64 kNewEntryOverhead = 20;
/// A value of so many bytes stands in its entry and takes no room of its own.
constexpr u64 kInlineSize = 4;

/// How many bytes the TIFF structure holds of a value: a text as UTF-8 with its NUL.
u64 StoredSizeOf(CuxVariant_i& value) {
  u64 size = 0;
  if (ShapeOf(value).type == VariantType::Text) {
    // Each text brings its own NUL: "é" is two bytes in UTF-8 and counts as 3.
    for (const std::u16string_view text : TextsOf(value)) size += ToUtf8Text(text).size() + 1;
  } else {
    size = VariantByteSize(value);
  }
  return size;
}

}  // namespace

// The block id is the same in both kinds of segment.
TiffSegmentParser::TiffSegmentParser(const Format& format)
    : CuxJPEGMarkerParser(format.parser_type, kApp1), format_(format) {}

Result TiffSegmentParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    placement_.Bind(Required(stream), base, length);
    std::array<u8, kMaxSignatureSize> buffer;
    // Checks the signature and leaves the stream just behind the header, where the root is then
    // opened.
    ReadPayloadHeader(*stream, length, format_.signature,
                      ByteSpan(buffer).first(format_.header_size));
    // A root that is given no size, or too little for its header, would read behind the segment.
    Require(length >= format_.header_size + tiff::TiffHeader::kSize, ParseResultBadFormat);
    // The root's size leaves out the header: a payload of 1000 bytes with a 6-byte header gives it
    // 994.
    root_ = OpenHostedRoot(*stream, base, length - format_.header_size);
  });
}

Result TiffSegmentParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    Required(value);
    const PathStep step(path);
    const Result routed = RouteToLiveRoot(step);
    return Failed(routed) ? routed : root_->GetValueAt(path, value);
  });
}

Result TiffSegmentParser::ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) {
  return ParserBoundary([&] {
    Required(out) = {};
    // As GetValueAt goes.
    const PathStep step(path);
    const Result routed = RouteToLiveRoot(step);
    return Failed(routed) ? routed : root_->ReadNoteLongAt(path, out);
  });
}

Result TiffSegmentParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    Require(!flags_.removed, ParseResultNotFound);
    // Comes before the step is taken, because the check may itself look up the whole path through
    // ExistsAt and GetValueAt.
    CheckSegmentSize(Required(path), new_value);
    // Set after the check, so that the first edit can still be measured by the stored length. It
    // stays set if the edit fails, which costs later checks the shortcut but does not make them
    // wrong.
    root_edited_ = true;
    const PathStep step(path);
    Require(static_cast<bool>(step), ParseResultNotImplemented);
    Require(HasLeafIndex(step.Element()), ParseResultOutOfRange);
    // With the path's option flag set, a missing root is reported instead of being created.
    if (!HasLiveRoot() && ReadOptionFlag(path)) return ParseResultNotCreated;

    const bool is_whole = step.Is(format_.key) && step.IsLast();
    const Result routed = Route(step);
    // An element that this segment does not know is unsupported when setting, while the reading
    // methods call it not found.
    if (Failed(routed)) return routed == ParseResultNotFound ? ParseResultNotImplemented : routed;
    if (!is_whole) return SetInRoot(path, value);
    SetTiffFromValue(new_value);
    return ResultOk;
  });
}

Result TiffSegmentParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    const PathStep step(path);
    const bool is_whole = step.Is(format_.key) && step.IsLast();
    const Result routed = RouteToLiveRoot(step);
    if (Failed(routed)) return routed;
    root_edited_ = true;
    const Result result = root_->RemoveAt(path);
    // Raised after the root has agreed. From then on RouteToLiveRoot finds nothing here.
    if (is_whole && Succeeded(result)) flags_.MarkRemoved();
    return result;
  });
}

Result TiffSegmentParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    const PathStep step(path);
    if (!step && !flags_.removed) {
      const std::u16string name = GetElementName(format_.key, ElementId::None);
      // The segment has one child, its key. Without a live root the call succeeds and leaves
      // `names` as it was.
      if (HasLiveRoot()) SetTexts(out, {&name, 1});
      return ResultOk;
    }
    const Result routed = RouteToLiveRoot(step);
    return Failed(routed) ? routed : root_->GetChildNamesAt(path, names);
  });
}

Result TiffSegmentParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    // The answer that stands when routing fails: an empty path means the segment itself, which
    // exists until it is removed. A failed route is thus an answer and not an error.
    Required(exists) = !step && !flags_.removed;
    return Failed(RouteToLiveRoot(step)) ? ResultOk : root_->ExistsAt(path, exists);
  });
}

Result TiffSegmentParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    const PathStep step(path);
    if (Succeeded(RouteToLiveRoot(step))) return root_->GetOffsetOf(path, offset, found);
    std::optional<u64> place;
    // An empty path asks for the payload's own place; other paths that lead to no live root have
    // none.
    if (!step && !flags_.removed) place = placement_.LatestOffset();
    ReportOffset(place, offset, found);
    return ResultOk;
  });
}

Result TiffSegmentParser::LoadAll() { return root_ ? root_->LoadAll() : ResultOk; }

u32 TiffSegmentParser::GetByteOrder() { return root_ ? root_->GetByteOrder() : kNoByteOrder; }

Result TiffSegmentParser::SetByteOrder(u32 order) {
  if (!root_) return ResultNotApplicable;
  root_edited_ = true;
  return root_->SetByteOrder(order);
}

Result TiffSegmentParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(GetBlockId(), {.size_changed = root_replaced_});
    if (root_) AddStatusOf(*root_, *status);
    return status;
  });
}

Result TiffSegmentParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    root_replaced_ |= StatusFlags(Required(status), GetBlockId()).size_changed;
    root_edited_ = true;
    // Child 0 is the root's status, which GetModificationStatus adds to a new status as its first
    // child.
    if (root_) ApplyStatus(*root_, ChildStatus(*status, 0));
  });
}

Result TiffSegmentParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    if (!root_) return;
    placement_.writes.Forget(Drop::All);
    Required(stream);
    const ChangeFlags changes = Changes();
    Require(!changes.size_changed, ParseResultNotOpened);
    // The header does not change, so an in-place write is left wholly to the root.
    if (changes.modified) Check(root_->WriteInPlace(stream));
  });
}

Result TiffSegmentParser::WriteAt(CuxStream_i* stream, u64 base, u32* /*written_offset*/) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // The old length serves as a guess, which saves measuring the root first. If the payload was
    // 500 bytes and is now 620, the length field is written as 502 and then patched to 622.
    WriteSegment(target, base, format_.marker, placement_.length, placement_, [&] {
      WriteExact(target, Header());
      if (HasLiveRoot()) Check(root_->WriteAt(&target, base));
    });
  });
}

Result TiffSegmentParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    placement_.Rebase(base);
    if (HasLiveRoot()) {
      Check(root_->Rebase(stream, base));
    } else {
      // A root that is not live has nothing to carry over, and a null root afterwards means an
      // empty segment.
      root_.Reset();
    }
    root_replaced_ = false;
    flags_ = {};
  });
}

Result TiffSegmentParser::DropWriteRecords(Drop how) {
  placement_.writes.Forget(how);
  return root_ ? root_->DropWriteRecords(how) : ResultOk;
}

Result TiffSegmentParser::GetSegmentCount(u32* count) {
  return ParserBoundary([&] { Required(count) = 1; });
}

Result TiffSegmentParser::GetSegmentData(i32 index, CuxVariant_i* out) {
  return ParserBoundary([&] {
    CuxVariant_i& value = Required(out);
    Require(!flags_.removed, ParseResultNotFound);
    // There is one segment, so index 0 and the negative ones mean the same payload.
    Require(index <= 0, ParseResultOutOfRange);
    Bytes payload = Header();
    if (HasLiveRoot()) ByteWriter(payload, kBigEndian).Append(BytesOf(*ObjectToStream(*root_)));
    DecodeArray(VariantType::Undefined, payload, kBigEndian, value);
  });
}

ChangeFlags TiffSegmentParser::Changes() {
  ChangeFlags changes = flags_;
  if (root_) changes |= FlagsOf(*root_);
  // A replaced root counts as a size change whatever it says of itself, which rules out writing it
  // in place over the old one.
  if (root_replaced_) changes.MarkResized();
  return changes;
}

u64 TiffSegmentParser::PayloadSize() {
  if (!root_) return 0;
  const ChangeFlags changes = Changes();
  // An unchanged size needs no measuring. Otherwise the header is added to what the root would
  // write, such as 6 + 620 = 626.
  if (!changes.size_changed && !changes.removed) return placement_.length;
  return format_.header_size + (HasLiveRoot() ? WrittenSizeOf(*root_) : 0);
}

// Decides whether the path's first element leads into the root. The segment's key is consumed, and
// may name no occurrence but the sole one. Where the key is optional, a leading "ifd" is accepted
// too, but is put back with Unread because the root has to read it itself.
Result TiffSegmentParser::Route(const PathStep& step) const {
  if (step.Is(format_.key)) return NamesSoleElement(step) ? ResultOk : ParseResultOutOfRange;
  if (!format_.key_is_optional || !step.Is(Key::Ifd)) return ParseResultNotFound;
  step.Unread();
  return ResultOk;
}

Result TiffSegmentParser::RouteToLiveRoot(const PathStep& step) const {
  return !flags_.removed && HasLiveRoot() ? Route(step) : ParseResultNotFound;
}

Ref<HostedRoot> TiffSegmentParser::CreateHostedRoot() {
  Ref<HostedRoot> root = NewInstance<HostedRoot>(format_.root_class_id);
  AttachChild(*root, format_code_, this);
  return root;
}

Ref<HostedRoot> TiffSegmentParser::OpenHostedRoot(CuxStream_i& stream, u64 base, u32 size) {
  Ref<HostedRoot> root = CreateHostedRoot();
  Check(root->SetSize32(size));
  Check(root->Open(&stream, base));
  return root;
}

void TiffSegmentParser::ReplaceRoot(Ref<HostedRoot> root) {
  root_ = std::move(root);
  root_replaced_ = root_edited_ = true;
}

void TiffSegmentParser::SetTiffFromValue(CuxVariant_i& value) {
  const Ref<CuxStream_i> bytes = BlockSourceOf<CuxBaseBlockParse_i>(value);
  // The new root is opened before ReplaceRoot is called, so a value that cannot be opened leaves
  // the old root in place.
  ReplaceRoot(OpenHostedRoot(*bytes, 0, Narrow<u32>(SizeOf(*bytes))));
}

Result TiffSegmentParser::SetInRoot(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (HasLiveRoot()) return root_->SetValueAt(path, value);
  Ref<HostedRoot> root = CreateHostedRoot();
  Check(root->SetByteOrder(kLittleEndian));
  const Result result = root->SetValueAt(path, value);
  // The new root is adopted once it has taken the value, so a refused value does not leave an
  // empty structure behind.
  if (result == ResultOk) ReplaceRoot(std::move(root));
  return result;
}

u64 TiffSegmentParser::SpareRoom() {
  u64 spare = 0;
  // Dereferences `root_`, so callers must make sure that there is one. A root that cannot tell its
  // spare room counts as having none.
  const Ref<CuxBaseTiffParsePrivate_i> tiff = TryQuery<CuxBaseTiffParsePrivate_i>(*root_);
  return tiff && Succeeded(tiff->GetSpareRoom(&spare)) ? spare : 0;
}

void TiffSegmentParser::CheckSegmentSize(CuxPathBlockList_i& path, CuxVariant_i& value) {
  const u64 value_size = StoredSizeOf(value);
  // A root as read fits its segment, and takes no time to measure.
  if (!root_edited_ && HasLiveRoot() &&
      placement_.length + value_size + kNewEntryOverhead <= kMaxPayloadSize) {
    return;
  }
  const u64 room = kMaxPayloadSize - format_.header_size;
  const u64 written = HasLiveRoot() ? WrittenSizeOf(*root_) : 0;
  // With a 6-byte header and a limit of 65533, the room is 65527. A root of 65000 bytes and a
  // value of 500 need 65520 with the overhead and pass here; a value of 510 needs 65530 and goes
  // on to the closer tests.
  u64 needed = written + value_size;
  if (needed + kNewEntryOverhead <= room) return;
  // Zeros at the end that a save which keeps the layout fills first do not grow the segment. It
  // takes all the claims to find them, so only a segment near its limit asks.
  needed -= std::min(written, HasLiveRoot() ? SpareRoom() : 0);
  if (needed + kNewEntryOverhead <= room) return;

  // So close to the limit, it matters whether the value takes the place of another, and how much
  // room that took.
  bool exists = false;
  Check(ExistsAt(&path, &exists));
  const Ref<CuxVariant_i> old = NewVariant();
  // A value that replaces nothing would need a new entry, for which the tests above found no room.
  Require(exists && Succeeded(GetValueAt(&path, old.Get())), ParseResultTooLarge);
  const u64 old_size = StoredSizeOf(*old);
  // The old value's bytes are credited if they lay outside its entry. With 65527 bytes of room and
  // 65600 needed, an old value of 80 bytes lifts the limit to 65607 and the new one fits; an old
  // value of 4 bytes lifts nothing and it fails.
  Require(needed <= room + (old_size > kInlineSize ? old_size : 0), ParseResultTooLarge);
}

Bytes TiffSegmentParser::Header() const {
  // Built anew from the signature rather than kept from the file; a header byte beyond the
  // signature is zero.
  Bytes header(format_.header_size);
  std::ranges::copy(format_.signature, header.begin());
  return header;
}

}  // namespace cux::jpeg

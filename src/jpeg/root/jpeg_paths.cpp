/*
 * Answers requests that name an element by its path: read, set, remove, list, test for presence
 * and locate. The first step picks who answers: the root itself for an empty path, the
 * optional-data trailer, a multi-picture image, or a marker segment reached through OnSegment.
 * Edits keep a fixed order, because the file kind comes from the content as opened: settle a kind
 * that is due, make the change, then renew a kind that has gone stale.
 */
#include "jpeg/root/file_kind.h"
#include "jpeg/root/jpeg_parser.h"
#include "jpeg/root/segment_edits.h"
#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/object/class_table.h"
#include "runtime/object/scope_guard.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

/// Whether a path names a part of the multi-picture index, and not the whole.
bool LeadsIntoIndex(const PathStep& step) {
  if (!step.Is(kApp2)) return false;
  // Looks at the step below APP2. A path that ends at the index gives false, since then the whole
  // segment goes; one step more, into the index, gives true.
  const PathStep index(step.Path());
  return index.Is(Key::Mpf) && !index.IsLast();
}

}  // namespace

/// Hands `request` what the step's element finds among the segments, which may be nothing.
template <class Request>
Result CuxJPEGParser::OnSegment(const PathStep& step, Request&& request) {
  // A step that names no kind of segment is out of range and does not reach the request. A kind
  // without a segment does reach it, with an empty hit: reads answer not found, ExistsAt keeps its
  // false, and SetChild creates the segment.
  const std::optional<SegmentAddress> address = SegmentKindFromPath(step);
  return address ? request(FindSegment(*address), *address) : ParseResultOutOfRange;
}

Result CuxJPEGParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) {
      SetObject(out, *CloneAs(ClassId::JPEGParser));
      return ResultOk;
    }
    if (step.HasIndexes()) return ParseResultOutOfRange;
    if (step.Is(Key::OptionalData)) return optional_data_.GetValueAt(path, value);
    if (const std::optional<MpType> type = MpTypeOfElement(step.KeyValue())) {
      const MpImage* image = Images().Find(*type);
      if (image) image->bytes.Get(VariantType::Byte, out);
      return image ? ResultOk : ParseResultNotFound;
    }
    return OnSegment(step, [&](SegmentHit hit, SegmentAddress /*address*/) {
      return hit ? hit.Node().GetValueAt(path, out, hit.part) : ParseResultNotFound;
    });
  });
}

Result CuxJPEGParser::ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) {
  return ParserBoundary([&] {
    Required(out) = {};
    // As GetValueAt goes, as far as a segment.
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (!step || step.Is(Key::OptionalData) || MpTypeOfElement(step.KeyValue())) return ResultOk;
    if (step.HasIndexes()) return ParseResultOutOfRange;
    return OnSegment(step, [&](SegmentHit hit, SegmentAddress /*address*/) {
      return hit ? hit.Node().ReadNoteLongAt(path, *out) : ParseResultNotFound;
    });
  });
}

Result CuxJPEGParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    if (emptied_) return ParseResultNotOpened;
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) return ParseResultNotImplemented;
    if (step.HasIndexes()) return ParseResultOutOfRange;
    const bool may_hide_kind = MayHideFileKind(*path, value);
    // A failure here stops the edit while nothing has changed yet. Waiting until after the edit
    // would take the kind from edited content.
    if (file_kind_due_ && may_hide_kind) Check(UpdateFileKind());
    const Result result = SetChild(step, *path, value);
    // A new Exif, or the Exif tree in place of another, may tell another kind. A host gives a
    // hosted JPEG its kind.
    if (result == ResultOk && may_hide_kind && step.Is(kApp1) && !host_) file_kind_stale_ = true;
    // An edit that has been made is not reported as failed.
    if (result == ResultOk && file_kind_stale_) Ignore(UpdateFileKind());
    return result;
  });
}

Result CuxJPEGParser::SetChild(const PathStep& step, CuxPathBlockList_i& path,
                               CuxVariant_i* value) {
  if (step.Is(Key::OptionalData)) {
    if (step.IsLast() && step.Occurrence() > 0) return ParseResultOutOfRange;
    Segments().RequireEndedHeader();
    return optional_data_.SetValueAt(&path, value);
  }
  if (const std::optional<MpType> type = MpTypeOfElement(step.KeyValue())) {
    CuxVariant_i& image = Required(value);
    if (!step.IsLast()) return ParseResultNotFound;
    // With the option flag on the path an absent image is not created; an image already there is
    // replaced either way.
    if (!Images().Find(*type) && ReadOptionFlag(&path)) return ParseResultNotCreated;
    Images().Set(*type, OpaqueBytesOf(image));
    return ResultOk;
  }
  return OnSegment(step, [&](SegmentHit hit, SegmentAddress address) {
    return hit ? SetInSegment(Segments(), hit, path, value)
               : CreateSegment(Segments(), address, path, value);
  });
}

Result CuxJPEGParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (emptied_) return ParseResultNotOpened;
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (step && step.HasIndexes()) return ParseResultOutOfRange;
    // Unlike SetValueAt, a removal does not ask whether it could hide the kind: a due kind is
    // settled first in any case, even when the root itself goes.
    if (file_kind_due_) Check(UpdateFileKind());
    if (!step) {
      // Only a mark: the children stay, later reads and edits answer not found, and Save empties
      // the source.
      removed_ = true;
      return ResultOk;
    }
    std::optional<Segment> old_index;
    // Leaves a copy in the list for the removal to work on and keeps the original here, so that it
    // can be put back when a later step fails.
    if (LeadsIntoIndex(step)) old_index = Images().SetIndexAside();
    // An index that no longer fits its images would lose them all.
    ScopeGuard undo([&] {
      if (old_index) Images().CommitIndex(std::move(*old_index));
    });
    if (const Result result = RemoveChild(step, *path); Failed(result)) return result;
    HeedIndexNotice(step);
    undo.Dismiss();
    // Also without the Exif, or a part of it, the kind may be another.
    if (step.Is(kApp1) && !host_) file_kind_stale_ = true;
    if (file_kind_stale_) Ignore(UpdateFileKind());
    return ResultOk;
  });
}

Result CuxJPEGParser::RemoveChild(const PathStep& step, CuxPathBlockList_i& path) {
  if (step.Is(Key::OptionalData)) return optional_data_.RemoveAt(&path);
  if (const std::optional<MpType> type = MpTypeOfElement(step.KeyValue())) {
    return step.IsLast() ? Images().Remove(*type) : ParseResultNotFound;
  }
  return OnSegment(step, [&](SegmentHit hit, SegmentAddress /*address*/) {
    if (!hit) return ParseResultNotFound;
    // Positions are dropped before the node changes, so none from the old layout is left even if
    // the removal fails.
    Segments().ForgetPositions();
    return hit.Node().RemoveAt(&path);
  });
}

void CuxJPEGParser::HeedIndexNotice(const PathStep& removed) {
  if ((notify_value_ & kMultiPictureChanged) == 0) return;
  // Other blocks, and the index of a nested JPEG, tell of their removal in the same way.
  if (removed.Is(kApp2)) Images().PruneMpfImages();
  // Takes all pending bits, clears them and passes them on without the multi-picture bit, which
  // this root has dealt with. When that bit is not set, the pending bits stay as they are.
  Check(host_.NotifyValue(std::exchange(notify_value_, 0) & ~kMultiPictureChanged));
}

Result CuxJPEGParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] { return ListChildren(path, names, SharedAppNames::Once); });
}

Result CuxJPEGParser::GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] { return ListChildren(path, names, SharedAppNames::PerSegment); });
}

Result CuxJPEGParser::ListChildren(CuxPathBlockList_i* path, CuxVariant_i* names,
                                   SharedAppNames style) {
  CuxVariant_i& out = Required(names);
  if (removed_) return ParseResultNotFound;
  const PathStep step(path);
  // The style counts only here, for the root's own names; below the root both listing methods
  // answer alike.
  if (!step) return SetNames(out, OwnChildNames(style));
  if (step.HasIndexes()) return ParseResultOutOfRange;
  if (step.Is(Key::OptionalData)) return optional_data_.GetChildNamesAt(path, names);
  if (const std::optional<MpType> type = MpTypeOfElement(step.KeyValue())) {
    return Images().Find(*type) ? ParseResultNotImplemented : ParseResultNotFound;
  }
  return OnSegment(step, [&](SegmentHit hit, SegmentAddress address) {
    if (!hit) return ParseResultNotFound;
    // A shared APP marker named without an index stands for all its segments, so their children
    // are listed together below. With an index, 0 included, one segment answers.
    if (!address.kind.IsAnySharedApp() || address.index >= 0) {
      return hit.Node().GetChildNamesAt(path, out);
    }
    SetTexts(out, ListAppSegmentChildNames(Segments(), address.kind.marker));
    return ResultOk;
  });
}

std::vector<std::u16string> CuxJPEGParser::OwnChildNames(SharedAppNames style) {
  LoadScanAndEndOfImage();
  // Fetched before the segment names are gathered: reading the index can turn its segment opaque,
  // and the names must tell of the segments as they are then.
  const MpImages& images = Images();
  std::vector<std::u16string> names = SegmentNames(Segments(), style);
  images.AddNamesTo(names);
  if (optional_data_.Live()) names.push_back(GetElementName(Key::OptionalData, ElementId::None));
  return names;
}

Result CuxJPEGParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    // The answer is set before the path is followed, so that a missing segment or a step with
    // indexes can return success with false. An empty path is true unless the root is removed.
    Required(exists) = !removed_ && !step;
    if (removed_ || !step || step.HasIndexes()) return ResultOk;
    if (step.Is(Key::OptionalData)) return optional_data_.ExistsAt(path, exists);
    if (const std::optional<MpType> type = MpTypeOfElement(step.KeyValue())) {
      *exists = Images().Find(*type) != nullptr;
      return ResultOk;
    }
    return OnSegment(step, [&](SegmentHit hit, SegmentAddress /*address*/) {
      return hit ? hit.Node().ExistsAt(path, *exists) : ResultOk;
    });
  });
}

Result CuxJPEGParser::GetRelativeOffsetOfAt(CuxPathBlockList_i* path, u32& offset, bool& found) {
  const PathStep step(path);
  offset = 0;
  found = !step;
  if (!step) return ResultOk;
  if (step.Is(Key::OptionalData)) return optional_data_.GetOffsetOf(path, &offset, &found);
  return OnSegment(step, [&](SegmentHit hit, SegmentAddress /*address*/) {
    return hit ? hit.Node().GetOffsetOf(path, offset, found) : ResultOk;
  });
}

Result CuxJPEGParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    u32& place = Required(offset);
    bool& is_found = Required(found);
    const Result result = GetRelativeOffsetOfAt(path, place, is_found);
    const Extent* written = writes_.Newest();
    // Until here the place counts from the start of the JPEG. It is moved by where the newest copy
    // was written, or else by the root's own start: 20 in a copy written at 1000 gives 1020.
    if (is_found) place += static_cast<u32>(written ? written->offset : start_offset_);
    return result;
  });
}

Result CuxJPEGParser::GetOffsetOfText(const char16_t* path, u32* offset, bool* found) {
  return OnText(path, [&](CuxPathBlockList_i* list) { return GetOffsetOf(list, offset, found); });
}

}  // namespace cux::jpeg

/*
 * Routes reads, edits, removals and questions about existence or offsets to the IFD chain, the
 * trailer or a child that a derived format adds. Reads and removals pass through OnChild, which
 * calls back with the child it finds; edits pass through SetChild instead, since a missing
 * directory may have to be created. GetRelativeOffsetOfAt yields positions from the header, which
 * GetOffsetOf turns into stream positions. Edits work out a due file kind first and call NoteEdit
 * afterwards, because the answers kept about the body no longer hold.
 */
#include "paths/parsers/answers.h"
#include "paths/parsers/block_source.h"
#include "paths/parsers/child_requests.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/object/scope_guard.h"
#include "tiff/roots/tiff_parser.h"

// The requests to a TIFF root: the first element of the path selects the child that answers.

namespace cux::tiff {

// The request is a generic callable because the children have different types. A missing IFD gives
// ParseResultNotFound, but a second trailer gives ParseResultOutOfRange, as there can be just one.
template <class Request>
Result CuxTIFFParser::OnChild(const PathStep& step, Request&& request) {
  if (!HasLeafIndex(step.Element())) return ParseResultOutOfRange;
  if (step.Is(Key::Ifd)) {
    IfdChain::Ifd* const ifd = ifds_.GetIfd(step.Occurrence());
    return ifd ? request(*ifd) : ParseResultNotFound;
  }
  if (step.Is(Key::OptionalData)) {
    return step.Occurrence() == 0 ? request(optional_data_) : ParseResultOutOfRange;
  }
  CuxBaseBlockParse_i* const other = FindOtherChild(step.KeyValue());
  if (other == nullptr) return ParseResultNotFound;
  return step.Occurrence() == 0 ? request(*other) : ParseResultOutOfRange;
}

// Null makes OnChild answer ParseResultNotFound for names that this format does not know.
CuxBaseBlockParse_i* CuxTIFFParser::FindOtherChild(u32 /*key*/) { return nullptr; }

Result CuxTIFFParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (step) return OnChild(step, [&](auto& child) { return child.GetValueAt(path, value); });
    // An empty path asks for the root itself; Clone is virtual, so a derived root answers with its
    // own class.
    SetObject(out, *Clone());
    return ResultOk;
  });
}

Result CuxTIFFParser::ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) {
  return ParserBoundary([&] {
    Required(out) = {};
    // As GetValueAt goes, as far as an image directory.
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    // A path that does not start at an IFD succeeds and leaves the cleared value in `out`.
    if (!step.Is(Key::Ifd)) return ResultOk;
    if (!HasLeafIndex(step.Element())) return ParseResultOutOfRange;
    IfdChain::Ifd* const ifd = ifds_.GetIfd(step.Occurrence());
    return ifd ? ifd->ReadNoteLongAt(path, *out) : ParseResultNotFound;
  });
}

Result CuxTIFFParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& given = Required(value);
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    // Must come before the edit, or the kind would be worked out from content that is no longer
    // what was opened.
    if (file_kind_due_) GetFileKind();
    // Runs on the way out even when SetChild fails or throws, since it may have changed part of
    // the body by then.
    const ScopeGuard edited([&] { NoteEdit(); });
    const Result result = step ? SetChild(step, path, given) : ParseResultNotImplemented;
    if (result == ResultOk) RefreshFileKind();
    return result;
  });
}

Result CuxTIFFParser::SetChild(const PathStep& step, CuxPathBlockList_i* path,
                               CuxVariant_i& value) {
  if (!HasLeafIndex(step.Element())) return ParseResultOutOfRange;
  if (step.Is(Key::Ifd)) return SetInIfd(step, path, value);
  if (!step.Is(Key::OptionalData)) return SetOtherChild(step, path, value);
  return step.Occurrence() == 0 ? optional_data_.SetValueAt(path, &value) : ParseResultOutOfRange;
}

Result CuxTIFFParser::SetOtherChild(const PathStep& /*step*/, CuxPathBlockList_i* /*path*/,
                                    CuxVariant_i& /*value*/) {
  return ParseResultNotImplemented;
}

// A path that goes on into a present directory edits it there. One that ends at the IFD carries a
// whole directory for that index. One that goes on into an absent directory creates it, unless the
// path's option flag forbids that.
Result CuxTIFFParser::SetInIfd(const PathStep& step, CuxPathBlockList_i* path,
                               CuxVariant_i& value) {
  const u32 index = step.Occurrence();
  IfdChain::Ifd* const present = ifds_.GetIfd(index);
  if (present && !step.IsLast()) return present->SetValueAt(path, &value);
  if (!present && ReadOptionFlag(path)) return ParseResultNotCreated;

  if (step.IsLast()) {
    if (index > 0 && !ifds_.Head()) return ParseResultOutOfRange;
    // The directory is built before InsertIfd runs, so a value that cannot be read leaves the
    // chain as it was.
    ifds_.InsertIfd(index, CreateIfdFromValue(value));
    return ResultOk;
  }

  // A new directory needs its predecessor: with two IFDs, index 2 may be created but index 3 gives
  // ParseResultNotFound. With no chain, index 1 gives ParseResultInvalidRequest.
  if (index > 0 && !ifds_.GetIfd(index - 1)) {
    return ifds_.Head() ? ParseResultNotFound : ParseResultInvalidRequest;
  }
  Ref<IfdChain::Ifd> created = NewIfd();
  Check(created->SetByteOrder(header_.order));
  const Result result = created->SetValueAt(path, &value);
  // Joins the chain only once it has taken the value, so a refused edit leaves no empty directory
  // behind.
  if (result == ResultOk) ifds_.InsertIfd(index, std::move(created));
  return result;
}

// Both an object and plain bytes end up as a stream that is parsed afresh into a directory of this
// root's own class. An object must take on the header's byte order first, because its bytes are
// then read in that order.
Ref<IfdChain::Ifd> CuxTIFFParser::CreateIfdFromValue(CuxVariant_i& value) {
  if (ShapeOf(value).type == VariantType::Object) {
    Check(
        Query<Block>(*ObjectOf<CuxBaseIFDBlockParsePrivate_i>(value))->SetByteOrder(header_.order));
  }
  const Ref<CuxMemoryStream_i> bytes = BlockSourceOf<CuxBaseIFDBlockParsePrivate_i>(value);
  Ref<IfdChain::Ifd> ifd = NewIfd();
  Check(InitOnWhole(*ifd, *bytes, header_.order));
  // The directory was read from a stream of its own, so where its data lay there says nothing
  // about this file.
  ifd->DropDataLocations();
  return ifd;
}

Result CuxTIFFParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (file_kind_due_) GetFileKind();
    if (!step) {
      // Only a mark: the chain and the trailer stay in memory, while later reads and edits test
      // the flag before they look at the path.
      removed_ = true;
      return ResultOk;
    }
    const Result result = OnChild(step, [&](auto& child) { return child.RemoveAt(path); });
    NoteEdit();
    if (Succeeded(result)) RefreshFileKind();
    return result;
  });
}

Result CuxTIFFParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (removed_) return ParseResultNotFound;
    const PathStep step(path);
    if (step) return OnChild(step, [&](auto& child) { return child.GetChildNamesAt(path, names); });
    return SetNames(out, ListChildren());
  });
}

std::vector<std::u16string> CuxTIFFParser::ListChildren() {
  std::vector<std::u16string> names = NumberedNames(ifds_.Live().size(), u"ifd");
  if (optional_data_.Live()) names.emplace_back(u"optionaldata");
  return names;
}

Result CuxTIFFParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    // Set before the child is asked, so "[7]ifd" in a file with one IFD gives ResultOk and false.
    Required(exists) = !removed_ && !step;
    if (removed_ || !step) return ResultOk;
    // Only the child's own failures count: one that is missing just does not exist.
    Result answer = ResultOk;
    Ignore(OnChild(step, [&](auto& child) { return answer = child.ExistsAt(path, exists); }));
    return answer;
  });
}

Result CuxTIFFParser::GetRelativeOffsetOfAt(CuxPathBlockList_i* path, u32& offset, bool& found) {
  const PathStep step(path);
  offset = 0;
  found = !step;
  if (!step) return ResultOk;
  if (step.Is(Key::OptionalData)) {
    return step.Occurrence() == 0 ? optional_data_.GetOffsetOf(path, &offset, &found) : ResultOk;
  }
  if (!step.Is(Key::Ifd)) return ParseResultNotFound;
  // With no chain at all the answer is success with `found` false; only a chain that lacks this
  // index gives ParseResultNotFound.
  if (!ifds_.Head()) return ResultOk;
  IfdChain::Ifd* const ifd = ifds_.GetIfd(step.Occurrence());
  return ifd ? ifd->GetOffsetOf(path, &offset, &found) : ParseResultNotFound;
}

Result CuxTIFFParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    const Result result = GetRelativeOffsetOfAt(path, Required(offset), Required(found));
    if (Failed(result) || !*found) return result;
    // The empty path is exempt, as it asks for the start of the structure and not for a field.
    if (PathStep(path) && StaysShared({*offset, kFieldSize})) *found = false;
    // Once a write is on record, its position counts instead of the source's: a field 200 bytes
    // from the header, in a structure written at 1000, is found at 1200.
    const Written* const written = writes_.Newest();
    *offset = Narrow<u32>(*offset + (written ? written->data.offset : start_offset_));
    return result;
  });
}

Result CuxTIFFParser::GetOffsetOfText(const char16_t* path, u32* offset, bool* found) {
  if (path == nullptr) return ResultNullArgument;
  return OnText(path, [&](auto* list) { return GetOffsetOf(list, offset, found); });
}

}  // namespace cux::tiff

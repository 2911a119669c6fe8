#include <algorithm>
#include <limits>

#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "tiff/directories/exif_parsers.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/directories/stored_directories.h"
#include "tiff/directories/unopened_note.h"

// The path operations of a directory: an element names a tag, and its entry answers.

namespace cux::tiff {
namespace {

u16 TagOf(const PathStep& step) { return Narrow<u16>(step.KeyValue(), ParseResultOutOfRange); }

/// A directory holds each tag once.
u16 SoleTagOf(const PathStep& step) {
  Require(step.Occurrence() == 0, ParseResultOutOfRange);
  return TagOf(step);
}

/// The element in front of the directory's own, whose table has the names of its tags.
u32 NamingContext(CuxPathBlockList_i* path) {
  const u64 cursor = path ? path->GetCurrentIndex() : 0;
  BlockInfo_i* element = cursor >= 2 ? path->GetAt(cursor - 2) : nullptr;
  return element ? element->GetId() : u32{ElementId::None};
}

/// Whether the step names the entry of `tag` alone, with neither occurrence nor indexes.
bool NamesPlainly(const PathStep& step, u32 tag) {
  return step.Is(tag) && !step.HasOccurrence() && !step.HasIndexes();
}

}  // namespace

Result CuxMetaBlockParser::ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong& out) {
  return ParserBoundary([&] {
    out = {};
    // As GetValueAt goes, through the Exif directory and the note, while nobody has opened them.
    if (Removed()) return ParseResultNotFound;
    const PathStep exif_step(path);
    if (!NamesPlainly(exif_step, Tag::ExifIfd)) return ResultOk;
    const auto slot = SlotAtOrAfter(Tag::ExifIfd);
    if (slot == slots_.end() || slot->record.tag != Tag::ExifIfd) return ParseResultNotFound;
    // Where the Exif directory is open, so is its note as a rule, since claiming the bytes that the
    // directory takes opens it: the path tells.
    if (slot->entry) return slot->entry->IsRemoved() ? ParseResultNotFound : ResultOk;
    const PathStep note_step(path);
    const PathStep tag_step(path);
    const u32 tag = tag_step ? tag_step.KeyValue() : 0;
    if (!NamesPlainly(note_step, Tag::MakerNote) || !NamesPlainly(tag_step, tag) ||
        !tag_step.IsLast() || tag == Tag::NotePadding || tag > std::numeric_limits<u16>::max()) {
      return ResultOk;
    }

    const u64 held = std::min(*bytes_held_, MaxBytesHeld());
    UnopenedNote unopened(Source(), format_code_, NestingStarts(), MaxBytesHeld() - held,
                          stored_below_);
    const std::optional<UnopenedNote::Exif> exif = unopened.ReadExif(Corrected(slot->record));
    if (!exif) return ResultOk;
    // Only the maker's note is opened; another is a value, which has no entries.
    const IFDEntryRecord* note = FirstOfTag(exif->records, Tag::MakerNote, exif->ascending);
    if (!note || !HoldsMakersMake()) return ParseResultNotFound;
    const IFDEntryRecord* schema = FirstOfTag(exif->records, Tag::OffsetSchema, exif->ascending);
    if (schema && (schema->type != TiffFieldType::SLong || schema->count != 1)) {
      return kWrongFieldType;
    }
    out = unopened.ReadLong(*exif, *note, static_cast<u16>(tag),
                            schema ? schema->FieldAsOffset() : 0);
    return ResultOk;
  });
}

Result CuxMetaBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (Removed()) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) {
      SetObject(out, *Clone());
      return ResultOk;
    }
    CuxIFDEntryNode* entry = FindEntry(SoleTagOf(step));
    return entry ? entry->GetValueAt({path, step.Indexes()}, out) : ParseResultNotFound;
  });
}

Result CuxMetaBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& in = Required(value);
    if (Removed()) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) return ParseResultNotImplemented;
    const u16 tag = SoleTagOf(step);
    const EntryRequest request = {path, step.Indexes()};
    // A removed entry is as missing as one that the file never held.
    CuxIFDEntryNode* const present = LoadEntryByTag(tag);
    if ((!present || present->IsRemoved()) && ReadOptionFlag(path)) return ParseResultNotCreated;
    if (present) return present->SetValueAt(request, in);

    std::unique_ptr<CuxIFDEntryNode> entry = CreateEntryNode(tag);
    const Result result = entry->SetValueAt(request, in);
    if (result == ResultOk) AddEntry(std::move(entry));
    return result;
  });
}

Result CuxMetaBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (Removed()) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) {
      flags_.MarkRemoved();
      return ResultOk;
    }
    CuxIFDEntryNode* entry = FindEntry(SoleTagOf(step));
    return entry ? entry->RemoveAt({path, step.Indexes()}) : ParseResultNotFound;
  });
}

Result CuxMetaBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (Removed()) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) return SetNames(out, ListEntryNames(NamingContext(path)));
    CuxIFDEntryNode* entry = FindEntry(SoleTagOf(step));
    return entry ? entry->GetChildNamesAt({path, step.Indexes()}, out) : ParseResultNotFound;
  });
}

std::vector<std::u16string> CuxMetaBlockParser::ListEntryNames(u32 naming_context) {
  std::vector<std::u16string> names;
  for (const Slot& slot : ListedSlots()) {
    if (slot.entry && slot.entry->IsRemoved()) continue;
    names.push_back(GetElementName(slot.record.tag, naming_context));
  }
  return names;
}

Result CuxMetaBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    Required(exists) = !Removed() && !step;
    if (Removed() || !step) return ResultOk;
    CuxIFDEntryNode* entry = FindEntry(TagOf(step));
    return entry ? entry->ExistsAt({path, step.Indexes()}, *exists) : ResultOk;
  });
}

Result CuxMetaBlockParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    Required(found) = false;
    if (Removed()) return;
    const PathStep step(path);
    std::optional<u32> location;
    if (!step) {
      location = Narrow<u32>(placement_.LatestOffset());
    } else if (CuxIFDEntryNode* entry = FindEntry(TagOf(step))) {
      const EntryRequest request = {path, step.Indexes()};
      Require(request.indexes.size() <= 1, ParseResultOutOfRange);
      location = entry->GetValueLocation(request);
    }
    ReportOffset(location, offset, found);
  });
}

}  // namespace cux::tiff

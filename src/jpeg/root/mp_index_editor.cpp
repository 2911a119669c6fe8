/*
 * Carries out edits of the multi-picture index as path requests to the MPF segment's parser. It
 * keeps no copy of the index: entry counts and positions are asked of the parser each time, so
 * they follow earlier edits. Entries are numbered from 0 in the paths. AddEntry first completes
 * the index and then appends, while the two Update methods bring the dependent fields in line
 * after entries have come or gone.
 */
#include "jpeg/root/mp_index_editor.h"

#include "paths/parsers/child_requests.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

constexpr char16_t kVersionPath[] = u"/mpf/ifd/{uint=0xB000}";
constexpr char16_t kNumberOfImagesPath[] = u"/mpf/ifd/{uint=0xB001}";
constexpr char16_t kEntriesPath[] = u"/mpf/ifd/mpentry";
constexpr std::string_view kVersion = "0100";

// Both flags lie above the 24 bits of kMpTypeMask, so MpTypeOf drops them: 0x80030000 is still
// found as MpType::Primary, 0x030000.
constexpr u32 kDependentParentFlag = 0x80000000;
constexpr u32 kDependentChildFlag = 0x40000000;

// Without a field the path ends behind the entry's slash and names the whole entry, as RemoveEntry
// needs it.
std::u16string BuildMpEntryPath(u32 entry, std::u16string_view field = {}) {
  return (std::u16string(kEntriesPath) + u"/" + WithOccurrence(entry, u"mpdata") + u"/")
      .append(field);
}

}  // namespace

u32 MpIndexEditor::EntryCount() const {
  const Ref<CuxVariant_i> names = NewVariant();
  const Result result = parser_.GetChildNames(kEntriesPath, names.Get());
  // Entries that the parser could not make sense of count as none; any other failure is passed on.
  if (IsContentFailure(result)) return 0;
  Check(result);
  return ShapeOf(*names).count;
}

std::optional<u32> MpIndexEditor::FindMpEntry(MpType type) const {
  const Ref<CuxVariant_i> attribute = NewVariant();
  for (u32 entry = 0, count = EntryCount(); entry < count; ++entry) {
    Check(parser_.GetValue(BuildMpEntryPath(entry, u"type").c_str(), attribute.Get()));
    if (MpTypeOf(static_cast<u32>(IntegerOf(*attribute, VariantType::Long))) == type) return entry;
  }
  return std::nullopt;
}

std::optional<u32> MpIndexEditor::FindPrimaryEntry() const {
  if (const std::optional<u32> entry = FindMpEntry(MpType::Primary)) return entry;
  if (EntryCount() == 0) return std::nullopt;
  // Only entry 0 is tried here, because an offset of 0 marks the image that holds the index.
  const Ref<CuxVariant_i> offset = NewVariant();
  Check(parser_.GetValue(BuildMpEntryPath(0, u"offset").c_str(), offset.Get()));
  return IntegerOf(*offset, VariantType::Long) == 0 ? std::optional<u32>(0) : std::nullopt;
}

void MpIndexEditor::EnsureMpfIndex() {
  if (!ExistsIn(parser_, kVersionPath)) {
    const Ref<CuxVariant_i> version = NewVariant();
    DecodeArray(VariantType::Undefined, AsBytes(kVersion), kBigEndian, *version);
    Check(parser_.SetValue(kVersionPath, version.Get()));
  }
  // Setting the type at the position just past the last entry appends an entry. In an empty index
  // the primary one thus becomes entry 0, ahead of the dependent image that AddEntry is about to
  // append.
  if (!FindPrimaryEntry()) {
    SetNumber(BuildMpEntryPath(EntryCount(), u"type"), VariantType::Long,
              kDependentParentFlag | static_cast<u32>(MpType::Primary));
  }
}

u32 MpIndexEditor::AddEntry(MpType type) {
  EnsureMpfIndex();
  // Counted only now, since EnsureMpfIndex may have appended an entry. From an empty index, the
  // primary is entry 0, the new one is entry 1, and the number of images becomes 2.
  const u32 entry = EntryCount();
  SetNumber(BuildMpEntryPath(entry, u"type"), VariantType::Long,
            kDependentChildFlag | static_cast<u32>(type));
  SetNumber(kNumberOfImagesPath, VariantType::Long, entry + 1);
  return entry;
}

void MpIndexEditor::SetSize(u32 entry, u32 size) {
  SetNumber(BuildMpEntryPath(entry, u"size"), VariantType::Long, size);
}

// Leaves the number of images and the primary's entry1 and entry2 as they were;
// UpdateNumberOfImages and UpdateDependentImageEntries adjust those.
void MpIndexEditor::RemoveEntry(u32 entry) {
  Check(parser_.Remove(BuildMpEntryPath(entry).c_str()));
}

void MpIndexEditor::UpdateDependentImageEntries(std::span<const MpType> images) {
  const std::optional<u32> primary = FindPrimaryEntry();
  if (!primary) return;
  // Entry numbers count from 1, and 0 stands for none.
  const auto number_of = [&](std::size_t image) {
    const std::optional<u32> entry =
        image < images.size() ? FindMpEntry(images[image]) : std::nullopt;
    return entry ? *entry + 1 : 0;
  };
  // With the primary at 0 and the given types at 1 and 2, entry1 becomes 2 and entry2 becomes 3. A
  // type that is missing from the span or from the index gives 0, which clears an older link.
  SetNumber(BuildMpEntryPath(*primary, u"entry1"), VariantType::Short, number_of(0));
  SetNumber(BuildMpEntryPath(*primary, u"entry2"), VariantType::Short, number_of(1));
}

void MpIndexEditor::UpdateNumberOfImages() {
  if (ExistsIn(parser_, kNumberOfImagesPath)) {
    SetNumber(kNumberOfImagesPath, VariantType::Long, EntryCount());
  }
}

void MpIndexEditor::SetNumber(const std::u16string& path, VariantType type, u32 number) {
  const Ref<CuxVariant_i> value = NewVariant();
  SetInteger(*value, type, number);
  Check(parser_.SetValue(path.c_str(), value.Get()));
}

}  // namespace cux::jpeg

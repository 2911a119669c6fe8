#pragma once

#include <optional>
#include <span>
#include <string>

#include "jpeg/root/mp_table.h"
#include "paths/interfaces/parser_interfaces.h"

namespace cux::jpeg {

/// The edits by which a multi-picture index follows its images, made through an MPF segment parser.
class MpIndexEditor {
 public:
  explicit MpIndexEditor(Block& parser) : parser_(parser) {}

  /// 0 also when the entries are not parsed.
  u32 EntryCount() const;
  /// The first entry of a type.
  std::optional<u32> FindMpEntry(MpType type) const;
  /// The entry of the image that holds the index: one of the primary type, else a first one
  /// without an offset, as stereo cameras write it.
  std::optional<u32> FindPrimaryEntry() const;

  /// Appends the entry of a dependent image, and whatever the index lacks to be complete.
  u32 AddEntry(MpType type);
  void SetSize(u32 entry, u32 size);
  void RemoveEntry(u32 entry);

  /// Makes the primary image's entry name the entries of the first two of these types.
  void UpdateDependentImageEntries(std::span<const MpType> images);
  /// Sets NumberOfImages, if there is one, to the number of entries.
  void UpdateNumberOfImages();

 private:
  void EnsureMpfIndex();
  void SetNumber(const std::u16string& path, VariantType type, u32 number);

  Block& parser_;
};

}  // namespace cux::jpeg

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "bitmap/classes.h"
#include "jpeg/classes.h"
#include "metablocks/classes.h"
#include "movie/classes.h"
#include "paths/classes.h"
#include "runtime/classes.h"
#include "runtime/object/managed_global.h"
#include "tiff/classes.h"
#include "trailer/classes.h"
#include "zr3/classes.h"
#include "zrw/classes.h"

namespace cux {
namespace {

/// The most asked for come first.
constexpr ClassTable (*kFolders[])() = {
    RuntimeClasses, FrameworkClasses, JpegClasses, TiffClasses, MetablockClasses,
    TrailerClasses, MovieClasses,     Zr3Classes,  ZrwClasses,  BitmapClasses,
};

/// Every folder's rows in a table searched by id, built once: a program creates a few classes for
/// every file.
class ClassIndex final : public ManagedGlobalObject {
 public:
  ClassIndex() {
    std::size_t count = 0;
    for (const auto rows_of_folder : kFolders) count += rows_of_folder().size();
    // At most half full, so that a search seldom looks at more than one slot.
    slot_bits_ = std::bit_width(2 * count);
    slots_.resize(std::size_t{1} << slot_bits_);
    for (const auto rows_of_folder : kFolders) {
      for (const ClassRow& row : rows_of_folder()) Insert(row);
    }
  }

  const ClassRow* Find(const GUID& class_id) const {
    for (std::size_t slot = SlotOf(class_id);; slot = Next(slot)) {
      const ClassRow* row = slots_[slot];
      if (!row || row->class_id == class_id) return row;
    }
  }

  void Destroy() noexcept override {
    ManagedGlobal<ClassIndex>::Forget();
    delete this;
  }

 private:
  /// Of two rows with one id, that of the folder listed first is found.
  void Insert(const ClassRow& row) {
    std::size_t slot = SlotOf(row.class_id);
    while (slots_[slot] && slots_[slot]->class_id != row.class_id) slot = Next(slot);
    if (!slots_[slot]) slots_[slot] = &row;
  }

  std::size_t SlotOf(const GUID& id) const {
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
    const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(id);
    return ((halves[0] * kGolden ^ halves[1]) * kGolden) >> (64 - slot_bits_);
  }

  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

  std::size_t slot_bits_;
  std::vector<const ClassRow*> slots_;
};

const ClassRow* FindClass(const GUID& class_id) {
  return ManagedGlobal<ClassIndex>::Get().Find(class_id);
}

Result CreateFromRow(const ClassRow* row, const GUID& iid, void** out) {
  if (out == nullptr) return ResultNullArgument;
  return row ? row->create(iid, out) : ResultClassNotAvailable;
}

}  // namespace

Result CreatePublicClassInstance(const GUID& class_id, const GUID& iid, void** out) {
  const ClassRow* row = FindClass(class_id);
  return CreateFromRow(row && row->visibility == Visibility::Public ? row : nullptr, iid, out);
}

Result CreateClassInstance(const GUID& class_id, const GUID& iid, void** out) {
  return CreateFromRow(FindClass(class_id), iid, out);
}

}  // namespace cux

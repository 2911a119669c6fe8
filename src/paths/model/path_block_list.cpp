#include "paths/model/path_block_list.h"

#include <map>
#include <string>

#include "paths/model/block_info.h"
#include "paths/model/path_cursor.h"
#include "paths/model/path_view.h"
#include "paths/vocabulary/keys.h"

namespace cux {
namespace {

enum class PathCategory : u32 {
  None = 0,
  Ifd = 0x101,
  Exif = 0x102,
  MakerNote = 0x103,
  Gps = 0x104,
  Xmp = 0x201,
  Iptc = 0x301,
  ImageResources = 0x401,
  Jfif = 0x501,
  Bitmap = 0x601,
  Frame = 0x701,
  Movie = 0x801,
  Heap = 0x901,
};

struct CategoryRow {
  u32 first_id;
  u32 last_id;
  PathCategory category;
};

constexpr CategoryRow kCategories[] = {
    {ElementId::Ifd, ElementId::Ifd, PathCategory::Ifd},
    {ElementId::Exif, ElementId::Exif, PathCategory::Exif},
    {ElementId::MakerNote, ElementId::MakerNote, PathCategory::MakerNote},
    {ElementId::Gps, ElementId::Gps, PathCategory::Gps},
    {ElementId::Xmp, ElementId::Xmp, PathCategory::Xmp},
    {ElementId::XmpAlternative, ElementId::XmpItem, PathCategory::Xmp},
    {ElementId::Iptc, ElementId::Iptc, PathCategory::Iptc},
    {ElementId::Iim, ElementId::Iim, PathCategory::Iptc},
    {ElementId::Psir, ElementId::Psir, PathCategory::ImageResources},
    {ElementId::JfifVersion, ElementId::ThumbHeight, PathCategory::Jfif},
    {ElementId::BmpHeader, ElementId::ClrImportant, PathCategory::Bitmap},
    {ElementId::Sof, ElementId::Subsampling, PathCategory::Frame},
    {ElementId::ImageProp, ElementId::ZRWPreview, PathCategory::Heap},
    {ElementId::Moov, ElementId::ItemStruct, PathCategory::Movie},
};

/// The category once an element is appended. Only that of a container can still change.
PathCategory CategoryAfter(PathCategory category, u32 id) {
  using enum PathCategory;
  if (category > MakerNote && category != Movie) return category;
  for (const CategoryRow& row : kCategories) {
    if (id >= row.first_id && id <= row.last_id) return row.category;
  }
  return category;
}

class CuxPathBlockList : public WithPathCursor<Component<CuxPathBlockListInternal_i>> {
 public:
  Result Reserve(u64 count) override {
    return RuntimeBoundary([&] { elements_.reserve(count); });
  }

  Result ShrinkToFit() override {
    return RuntimeBoundary([&] { elements_.shrink_to_fit(); });
  }

  Result Clear() override {
    elements_.clear();
    if (options_) options_->clear();
    text_.clear();
    format_code_ = 0;
    category_ = PathCategory::None;
    MoveFirst();
    return ResultOk;
  }

  Result CopyFrom(CuxPathBlockList_i* source) override {
    if (!source) return ResultNullArgument;
    MoveFirst();
    if (source == this) return ResultOk;
    Ignore(Clear());
    const Result result = RuntimeBoundary([&] { Fill(*source); });
    if (Failed(result)) Ignore(Clear());
    return result;
  }

  Result Clone(CuxPathBlockList_i** out, bool empty) override {
    return RuntimeBoundary([&] {
      CuxPathBlockList_i*& result = Required(out);
      Ref<CuxPathBlockList> copy = MakeObject<CuxPathBlockList>();
      if (!empty) copy->Fill(*this);
      result = copy.Detach();
    });
  }

  Result CreateView(CuxPathBlockList_i** out) override {
    return CreatePathBlockListWrapper(*this, out);
  }

  u64 GetCount() override { return elements_.size(); }
  u32 GetCategory() override { return static_cast<u32>(category_); }
  const char16_t* GetPathText() override { return text_.c_str(); }
  u32 GetFormatCode() override { return format_code_; }

  BlockInfo_i* GetAt(u64 index) override {
    return index < elements_.size() ? elements_[index].get() : nullptr;
  }

  Result AppendBlock(BlockInfo_i* block) override {
    return RuntimeBoundary([&] {
      const u32 id = Required(block).GetId();
      elements_.emplace_back(block);
      category_ = CategoryAfter(category_, id);
    });
  }

  BlockInfo_i* CreateBlockInfo(BlockKind kind) override {
    BlockInfo_i* block = nullptr;
    Ignore(RuntimeBoundary([&] { block = NewBlockInfo(kind).release(); }));
    return block;
  }

  Result SetPathText(const char16_t* text) override {
    return RuntimeBoundary([&] { text_ = &Required(text); });
  }

  Result SetFormatCode(u32 code) override {
    format_code_ = code;
    return ResultOk;
  }

  Result GetPathOption(u32 key, u32* value) override {
    if (!value) return ResultNullArgument;
    if (!HasOptions() || (key != kOptionCount && !options_->contains(key))) {
      return ResultPathNoEntry;
    }
    *value = key == kOptionCount ? static_cast<u32>(options_->size()) : options_->at(key);
    return ResultOk;
  }

  Result SetPathOption(u32 key, u32 value) override {
    if (key == kOptionCount) return ResultPathEmptyArgument;
    return RuntimeBoundary([&] {
      if (!options_) options_ = std::make_unique<PathOptionMap>();
      options_->emplace(key, value);
    });
  }

  Result RemovePathOption(u32 key) override {
    if (!HasOptions()) return ResultPathNoEntry;
    if (key == kOptionCount) return ResultNotSupported;
    return options_->erase(key) != 0 ? ResultOk : ResultPathNoEntry;
  }

  Result ClearPathOptions() override {
    if (!options_) return ResultPathNoEntry;
    options_->clear();
    return ResultOk;
  }

  Result CopyPathOptionsTo(CuxPathBlockListInternal_i* other) override {
    if (!other) return ResultNullArgument;
    if (!HasOptions()) return ResultPathNoOptions;
    return RuntimeBoundary([&] {
      for (const auto& [key, value] : *options_) Check(other->SetPathOption(key, value));
    });
  }

 private:
  using PathOptionMap = std::map<u32, u32>;

  /// The key that asks how many options there are.
  static constexpr u32 kOptionCount = 0;

  bool HasOptions() const { return options_ && !options_->empty(); }

  void Fill(CuxPathBlockList_i& source) {
    elements_.reserve(source.GetCount());
    for (u64 i = 0; i < source.GetCount(); ++i) {
      BlockInfo_i* original = source.GetAt(i);
      Require(original != nullptr, ResultFailed);
      elements_.push_back(CopyOfBlockInfo(*original));
    }
    category_ = static_cast<PathCategory>(source.GetCategory());
    format_code_ = source.GetFormatCode();
    Check(SetPathText(source.GetPathText()));
    Check(Query<CuxPathBlockListInternal_i>(source)->CopyPathOptionsTo(this));
  }

  std::vector<std::unique_ptr<BlockInfo_i>> elements_;
  std::unique_ptr<PathOptionMap> options_;
  std::u16string text_;
  PathCategory category_ = PathCategory::None;
  u32 format_code_ = 0;
};

}  // namespace

Ref<CuxPathBlockListInternal_i> CreatePathBlockList() { return MakeObject<CuxPathBlockList>(); }

}  // namespace cux

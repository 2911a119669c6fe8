#include "paths/model/path_block_list.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "paths/model/block_info.h"
#include "paths/model/path_cursor.h"
#include "paths/model/path_view.h"
#include "paths/vocabulary/keys.h"
#include "runtime/pod_array.h"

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

}  // namespace

/// What a parsed path holds. Once it is parsed, requests share it and only read it.
struct PathContents {
  using OptionMap = std::map<u32, u32>;

  /// Paths of more elements or characters than these have storage of their own.
  static constexpr std::size_t kInlineElements = 8;
  static constexpr std::size_t kInlineText = 64;

  PathContents() = default;
  PathContents(PathContents&&) noexcept = default;
  PathContents& operator=(PathContents&&) = delete;
  ~PathContents() { DestroyElements(); }

  bool HasOptions() const { return options && !options->empty(); }

  void DestroyElements() {
    for (BlockInfo_i* element : elements) element->Destroy();
    elements.Resize(0);
  }

  /// Owned, and destroyed with the contents.
  uxContainer::pod_array<BlockInfo_i*, kInlineElements> elements;
  std::unique_ptr<OptionMap> options;
  /// Ends in a NUL once set.
  uxContainer::pod_array<char16_t, kInlineText> text;
  PathCategory category = PathCategory::None;
  u32 format_code = 0;
};

namespace {

/// The key that asks how many options there are.
constexpr u32 kOptionCount = 0;

/// What reads a path's contents, which `Self::Held()` gives.
template <class Self, class Base>
class PathReader : public WithPathCursor<PathReader<Self, Base>, Base> {
 public:
  Result CreateView(CuxPathBlockList_i** out) override {
    return CreatePathBlockListWrapper(*this, out);
  }

  Result Clone(CuxPathBlockList_i** out, bool empty) override;

  u64 GetCount() override { return Count(); }
  u32 GetCategory() override { return static_cast<u32>(Contents().category); }
  u32 GetFormatCode() override { return Contents().format_code; }

  const char16_t* GetPathText() override {
    return Contents().text.empty() ? u"" : Contents().text.data();
  }

  BlockInfo_i* GetAt(u64 index) override { return ElementAt(index); }

  Result GetPathOption(u32 key, u32* value) override {
    if (!value) return ResultNullArgument;
    const PathContents& contents = Contents();
    if (!contents.HasOptions() || (key != kOptionCount && !contents.options->contains(key))) {
      return ResultPathNoEntry;
    }
    *value = key == kOptionCount ? static_cast<u32>(contents.options->size())
                                 : contents.options->at(key);
    return ResultOk;
  }

  BlockInfo_i* CreateBlockInfo(BlockKind kind) override {
    BlockInfo_i* block = nullptr;
    Ignore(RuntimeBoundary([&] { block = NewBlockInfo(kind).release(); }));
    return block;
  }

  Result CopyPathOptionsTo(CuxPathBlockListInternal_i* other) override {
    if (!other) return ResultNullArgument;
    if (!Contents().HasOptions()) return ResultPathNoOptions;
    return RuntimeBoundary([&] {
      for (const auto& [key, value] : *Contents().options) Check(other->SetPathOption(key, value));
    });
  }

  // What the cursor reads.
  u64 Count() const { return Contents().elements.size(); }
  BlockInfo_i* ElementAt(u64 index) const {
    return index < Count() ? Contents().elements[index] : nullptr;
  }

 protected:
  const PathContents& Contents() const { return static_cast<const Self&>(*this).Held(); }
};

// Every request that names its path by a text parses it anew or shares it, so the usual path is
// held without an allocation of its own.
class CuxPathBlockList
    : public PathReader<CuxPathBlockList, Component<CuxPathBlockListInternal_i>> {
 public:
  Result Reserve(u64 count) override {
    return RuntimeBoundary([&] { contents_.elements.Reserve(count); });
  }

  /// The storage is kept; it is small, and the list is seldom long.
  Result ShrinkToFit() override { return ResultOk; }

  Result Clear() override {
    contents_.DestroyElements();
    if (contents_.options) contents_.options->clear();
    contents_.text.Resize(0);
    contents_.format_code = 0;
    contents_.category = PathCategory::None;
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

  Result AppendBlock(BlockInfo_i* block) override {
    return RuntimeBoundary([&] {
      const u32 id = Required(block).GetId();
      contents_.elements.PushBack(block);
      contents_.category = CategoryAfter(contents_.category, id);
    });
  }

  Result SetPathText(const char16_t* text) override {
    return RuntimeBoundary([&] {
      const std::u16string_view given = &Required(text);
      contents_.text.Resize(given.size() + 1);
      std::ranges::copy(given, contents_.text.begin());
      contents_.text[given.size()] = 0;
    });
  }

  Result SetFormatCode(u32 code) override {
    contents_.format_code = code;
    return ResultOk;
  }

  Result SetPathOption(u32 key, u32 value) override {
    if (key == kOptionCount) return ResultPathEmptyArgument;
    return RuntimeBoundary([&] {
      if (!contents_.options) contents_.options = std::make_unique<PathContents::OptionMap>();
      contents_.options->emplace(key, value);
    });
  }

  Result RemovePathOption(u32 key) override {
    if (!contents_.HasOptions()) return ResultPathNoEntry;
    if (key == kOptionCount) return ResultNotSupported;
    return contents_.options->erase(key) != 0 ? ResultOk : ResultPathNoEntry;
  }

  Result ClearPathOptions() override {
    if (!contents_.options) return ResultPathNoEntry;
    contents_.options->clear();
    return ResultOk;
  }

  void Fill(CuxPathBlockList_i& source) {
    contents_.elements.Reserve(source.GetCount());
    for (u64 i = 0; i < source.GetCount(); ++i) {
      BlockInfo_i* original = source.GetAt(i);
      Require(original != nullptr, ResultFailed);
      std::unique_ptr<BlockInfo_i> copy = CopyOfBlockInfo(*original);
      contents_.elements.PushBack(copy.get());
      static_cast<void>(copy.release());  // The list has taken it over.
    }
    contents_.category = static_cast<PathCategory>(source.GetCategory());
    contents_.format_code = source.GetFormatCode();
    Check(SetPathText(source.GetPathText()));
    Check(Query<CuxPathBlockListInternal_i>(source)->CopyPathOptionsTo(this));
  }

  /// Leaves the list empty.
  PathContents TakeContents() {
    PathContents taken = std::move(contents_);
    Ignore(Clear());
    return taken;
  }

  const PathContents& Held() const { return contents_; }

 private:
  PathContents contents_;
};

template <class Self, class Base>
Result PathReader<Self, Base>::Clone(CuxPathBlockList_i** out, bool empty) {
  return RuntimeBoundary([&] {
    CuxPathBlockList_i*& result = Required(out);
    Ref<CuxPathBlockList> copy = MakeObject<CuxPathBlockList>();
    if (!empty) copy->Fill(*this);
    result = copy.Detach();
  });
}

/// A cursor of one request over a path that others may read at the same time; nothing changes it.
class SharedPathCursor
    : public PathReader<SharedPathCursor, Component<CuxPathBlockListInternal_i>> {
 public:
  explicit SharedPathCursor(std::shared_ptr<const PathContents> path) : path_(std::move(path)) {}

  Result Reserve(u64 /*count*/) override { return ResultNotSupported; }
  Result ShrinkToFit() override { return ResultNotSupported; }
  Result Clear() override { return ResultNotSupported; }
  Result CopyFrom(CuxPathBlockList_i* /*source*/) override { return ResultNotSupported; }
  Result AppendBlock(BlockInfo_i* /*block*/) override { return ResultNotSupported; }
  Result SetPathText(const char16_t* /*text*/) override { return ResultNotSupported; }
  Result SetFormatCode(u32 /*code*/) override { return ResultNotSupported; }
  Result SetPathOption(u32 /*key*/, u32 /*value*/) override { return ResultNotSupported; }
  Result RemovePathOption(u32 /*key*/) override { return ResultNotSupported; }
  Result ClearPathOptions() override { return ResultNotSupported; }

  const PathContents& Held() const { return *path_; }

 private:
  std::shared_ptr<const PathContents> path_;
};

}  // namespace

Ref<CuxPathBlockListInternal_i> CreatePathBlockList() { return MakeObject<CuxPathBlockList>(); }

Ref<CuxPathBlockList_i> EmptyPath() { return CreatePathBlockList(); }

SharedPath ShareParsedPath(CuxPathBlockListInternal_i& list) {
  auto* own = dynamic_cast<CuxPathBlockList*>(&list);
  Require(own != nullptr, ResultUnexpectedException);
  return std::make_shared<const PathContents>(own->TakeContents());
}

Ref<CuxPathBlockList_i> CursorOver(SharedPath path) {
  Require(path != nullptr, ResultNullArgument);
  return MakeObject<SharedPathCursor>(std::move(path));
}

}  // namespace cux

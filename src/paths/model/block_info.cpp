#include "paths/model/block_info.h"

#include <algorithm>
#include <map>
#include <string>

#include "paths/model/path_block_list.h"
#include "paths/vocabulary/keys.h"
#include "runtime/pod_array.h"
#include "runtime/text/portable_string.h"

// A path that is not cached is parsed for its request, so an ordinary element is a single
// allocation.

namespace cux {
namespace {

std::u16string_view OrEmpty(const char16_t* text) { return text ? text : u""; }

/// An element with an id and a name, and the answers of a kind that has nothing else.
class BlockInfo : public BlockInfo_i {
 public:
  u32 GetId() override { return id_; }
  void SetId(u32 id) override { id_ = id; }
  const char16_t* GetName() override { return name_.empty() ? u"" : name_.data(); }
  void SetName(const char16_t* name) override { Name(OrEmpty(name)); }
  void Destroy() override { delete this; }

  u32 GetIndexCount() override { return 0; }
  u32 GetIndex(u32 /*i*/) override { return 0; }
  u32 GetOccurrence() override { return 0; }
  u32 GetKeyValue() override { return 0; }
  const char16_t* GetText1() override { return u""; }
  const char16_t* GetText2() override { return u""; }
  const char16_t* GetText3() override { return u""; }
  const void* GetExtension(u32 which) override { return GetExtensionMutable(which); }
  void* GetExtensionMutable(u32 /*which*/) override { return nullptr; }
  void AddIndex(u32 /*index*/) override {}
  void SetOccurrence(u32 /*occurrence*/) override {}
  void SetKeyValue(u32 /*value*/) override {}
  void SetText1(const char16_t* /*text*/) override {}
  void SetText2(const char16_t* /*text*/) override {}
  void SetText3(const char16_t* /*text*/) override {}
  BlockValidity Validate() override { return BlockValidity::Valid; }

  void Name(std::u16string_view name) {
    name_.Resize(name.size() + 1);
    std::char_traits<char16_t>::move(name_.data(), name.data(), name.size());
    name_[name.size()] = 0;
  }

 protected:
  u32 id_ = ElementId::None;

 private:
  uxContainer::pod_array<char16_t, 24> name_;
};

/// An element that takes indexes.
class BlockInfoEx : public BlockInfo {
 public:
  u32 GetIndexCount() override { return static_cast<u32>(indexes_.size()); }
  u32 GetIndex(u32 i) override { return i < indexes_.size() ? indexes_[i] : kAllIndexes; }
  void AddIndex(u32 index) override { indexes_.PushBack(index); }

  BlockValidity Validate() override {
    if (indexes_.size() < 2) return BlockValidity::Valid;
    std::vector<u32> sorted;
    if (Failed(RuntimeBoundary([&] { sorted.assign(indexes_.begin(), indexes_.end()); }))) {
      return BlockValidity::OutOfMemory;
    }
    std::ranges::sort(sorted);
    return std::ranges::adjacent_find(sorted) == sorted.end() ? BlockValidity::Valid
                                                              : BlockValidity::DuplicateIndex;
  }

 protected:
  uxContainer::pod_array<u32, 2> indexes_;
};

class IfdTypeBlockInfo : public BlockInfoEx {
 public:
  BlockKind GetKind() override { return BlockKind::Key; }
  u32 GetOccurrence() override { return occurrence_; }
  void SetOccurrence(u32 occurrence) override { occurrence_ = occurrence; }
  u32 GetKeyValue() override { return key_value_; }
  void SetKeyValue(u32 value) override { key_value_ = value; }

 private:
  u32 occurrence_ = kNoOccurrence;
  u32 key_value_ = 0;
};

class XmpTypeBlockInfo : public BlockInfoEx {
 public:
  BlockKind GetKind() override { return BlockKind::Xmp; }
  const char16_t* GetText1() override { return property_.c_str(); }
  const char16_t* GetText2() override { return prefix_.c_str(); }
  const char16_t* GetText3() override { return language_.c_str(); }
  void SetText1(const char16_t* text) override { property_ = OrEmpty(text); }
  void SetText2(const char16_t* text) override { prefix_ = OrEmpty(text); }
  void SetText3(const char16_t* text) override { language_ = OrEmpty(text); }
  u32 GetKeyValue() override { return GetIndex(0); }

  void SetKeyValue(u32 value) override {
    id_ = value == Key::FileRoot ? ElementId::FileRoot : ElementId::XmpItem;
    indexes_.Resize(1);
    indexes_[0] = value;
  }

  BlockValidity Validate() override {
    using enum BlockValidity;
    if (id_ == ElementId::XmpItem) return indexes_.empty() ? NoIndex : Valid;
    if (id_ == ElementId::XmpLanguage) return language_.empty() ? NoLanguage : Valid;
    return property_.empty() ? NoName : BlockInfoEx::Validate();
  }

 private:
  std::u16string property_;
  std::u16string prefix_;
  std::u16string language_;
};

class MacroTypeBlockInfo : public BlockInfo {
 public:
  BlockKind GetKind() override { return BlockKind::Macro; }
  const char16_t* GetText1() override { return macro_.c_str(); }
  void SetText1(const char16_t* text) override { macro_ = OrEmpty(text); }

 private:
  std::u16string macro_;
};

class MetaILstTypeBlockInfo : public IfdTypeBlockInfo, public MetaILstBlockInfo_i {
 public:
  BlockKind GetKind() override { return BlockKind::ItemList; }
  BlockValidity Validate() override { return BlockValidity::Valid; }

  void* GetExtensionMutable(u32 which) override {
    return which == kItemListExtension ? static_cast<MetaILstBlockInfo_i*>(this) : nullptr;
  }

  bool HasSelectors() const override { return !selectors_.empty(); }

  const char16_t* GetSelector(const char16_t* key) const override {
    const auto found = selectors_.find(OrEmpty(key));
    return found == selectors_.end() ? nullptr : found->second.c_str();
  }

  Result GetSelectorKeys(CuxStringVector_i* keys) const override {
    return keys ? List(*keys, nullptr) : ResultNullArgument;
  }

  Result GetSelectors(CuxStringVector_i* keys, CuxStringVector_i* values) const override {
    return keys && values ? List(*keys, values) : ResultNullArgument;
  }

  Result CreateStringVector(CuxStringVector_i** out) const override {
    if (!out) return ResultNullArgument;
    return RuntimeBoundary([&] { *out = uxStringNs::CreatePortableStringCollection().Detach(); });
  }

  Result AddSelector(const char16_t* key, const char16_t* value) override {
    return RuntimeBoundary([&] {
      return selectors_.emplace(OrEmpty(key), OrEmpty(value)).second ? ResultOk : ResultFailed;
    });
  }

  Result AddSelectors(CuxStringVector_i* keys, CuxStringVector_i* values) override {
    return RuntimeBoundary([&] {
      const std::size_t count = Required(keys).GetCount();
      Require(count != 0 && count == Required(values).GetCount(), ResultInvalidArgument);
      for (std::size_t i = 0; i < count; ++i) {
        Check(AddSelector(keys->GetTextAt(i), values->GetTextAt(i)));
      }
    });
  }

 private:
  using ItemListSelectorMap = std::map<std::u16string, std::u16string, std::less<>>;

  Result List(CuxStringVector_i& keys, CuxStringVector_i* values) const {
    if (selectors_.empty()) return ResultFailed;
    return RuntimeBoundary([&] {
      for (const auto& [key, value] : selectors_) {
        Check(keys.Add(key.c_str()));
        if (values) Check(values->Add(value.c_str()));
      }
    });
  }

  ItemListSelectorMap selectors_;
};

void CopySelectors(const MetaILstBlockInfo_i& from, BlockInfo_i& to) {
  const Ref<CuxStringVector_i> keys = uxStringNs::CreatePortableStringCollection();
  const Ref<CuxStringVector_i> values = uxStringNs::CreatePortableStringCollection();
  Check(from.GetSelectors(keys.Get(), values.Get()));
  Check(static_cast<MetaILstTypeBlockInfo&>(to).AddSelectors(keys.Get(), values.Get()));
}

}  // namespace

std::unique_ptr<BlockInfo_i> NewBlockInfo(BlockKind kind) {
  switch (kind) {
    case BlockKind::Key:
      return std::make_unique<IfdTypeBlockInfo>();
    case BlockKind::Xmp:
      return std::make_unique<XmpTypeBlockInfo>();
    case BlockKind::Macro:
      return std::make_unique<MacroTypeBlockInfo>();
    case BlockKind::ItemList:
      return std::make_unique<MetaILstTypeBlockInfo>();
  }
  return nullptr;
}

std::unique_ptr<BlockInfo_i> CopyOfBlockInfo(BlockInfo_i& original) {
  const BlockKind kind = original.GetKind();
  std::unique_ptr<BlockInfo_i> copy = NewBlockInfo(kind);
  Require(copy != nullptr, ResultOutOfMemory);
  copy->SetId(original.GetId());
  copy->SetName(original.GetName());
  copy->SetOccurrence(original.GetOccurrence());
  for (u32 i = 0; i < original.GetIndexCount(); ++i) copy->AddIndex(original.GetIndex(i));
  copy->SetText1(original.GetText1());
  copy->SetText2(original.GetText2());
  copy->SetText3(original.GetText3());
  // An XMP element's key is its first index, and setting it would make the element an item.
  if (kind != BlockKind::Xmp) copy->SetKeyValue(original.GetKeyValue());
  const MetaILstBlockInfo_i* selectors = SelectorsOf(original);
  if (kind == BlockKind::ItemList && selectors && selectors->HasSelectors()) {
    CopySelectors(*selectors, *copy);
  }
  return copy;
}

BlockKind KindOfElement(u32 id) {
  if (id == ElementId::Macro) return BlockKind::Macro;
  if (id == ElementId::Ilst) return BlockKind::ItemList;
  if (id >= ElementId::XmpProperty && id <= ElementId::XmpLanguage) return BlockKind::Xmp;
  return BlockKind::Key;
}

void NameBlockInfo(BlockInfo_i& element, std::u16string_view name) {
  static_cast<BlockInfo&>(element).Name(name);
}

}  // namespace cux

#include "paths/model/path_view.h"

#include "paths/model/path_block_list.h"
#include "paths/model/path_cursor.h"

namespace cux {
namespace {

class CuxPathBlockListWrapper
    : public WithPathCursor<CuxPathBlockListWrapper,
                            Component<CuxPathBlockSafeIterater_i, CuxPathBlockList_i>> {
 public:
  explicit CuxPathBlockListWrapper(CuxPathBlockList_i& list) : list_(&list) {}

  Result GetList(CuxPathBlockList_i** out) override {
    return list_->QueryInterface(CuxPathBlockList_i::kIid, reinterpret_cast<void**>(out));
  }

  Result CreateView(CuxPathBlockList_i** out) override {
    return CreatePathBlockListWrapper(*list_, out);
  }

  bool MoveTo(u64 index) override { return index < GetCount() && WithPathCursor::MoveTo(index); }

  Result Reserve(u64 /*count*/) override { return ResultNotSupported; }
  Result ShrinkToFit() override { return ResultNotSupported; }
  Result Clear() override { return ResultNotSupported; }
  Result CopyFrom(CuxPathBlockList_i* /*source*/) override { return ResultNotSupported; }
  Result Clone(CuxPathBlockList_i** /*out*/, bool /*empty*/) override { return ResultNotSupported; }

  u64 GetCount() override { return list_->GetCount(); }
  BlockInfo_i* GetAt(u64 index) override { return list_->GetAt(index); }
  u32 GetCategory() override { return list_->GetCategory(); }
  Result GetPathOption(u32 key, u32* value) override { return list_->GetPathOption(key, value); }
  const char16_t* GetPathText() override { return list_->GetPathText(); }
  u32 GetFormatCode() override { return list_->GetFormatCode(); }

  // What the cursor reads.
  u64 Count() { return list_->GetCount(); }
  BlockInfo_i* ElementAt(u64 index) { return list_->GetAt(index); }

 private:
  Ref<CuxPathBlockList_i> list_;
};

}  // namespace

Result CreatePathBlockListWrapper(CuxPathBlockList_i& list, CuxPathBlockList_i** out) {
  if (!out) return ResultNullArgument;
  return RuntimeBoundary([&] { *out = MakeObject<CuxPathBlockListWrapper>(list).Detach(); });
}

}  // namespace cux

#include "paths/model/path_step.h"

#include "runtime/object/boundary.h"

namespace cux {

std::vector<u32> IndexesOf(BlockInfo_i& element) {
  std::vector<u32> indexes(element.GetIndexCount());
  for (u32 i = 0; i < indexes.size(); ++i) indexes[i] = element.GetIndex(i);
  return indexes;
}

bool HasLeafIndex(BlockInfo_i& element) {
  const u32 count = element.GetIndexCount();
  return count == 0 || (count == 1 && static_cast<i32>(element.GetIndex(0)) <= 0);
}

Result GetBlockOccurrenceAndIndexes(BlockInfo_i* block, u32* occurrence,
                                    std::vector<u32>* indexes) {
  if (!block || !occurrence || !indexes) return ParseResultNullArgument;
  *occurrence = block->GetOccurrence();
  return ParserBoundary([&] { *indexes = IndexesOf(*block); });
}

PathStep::PathStep(CuxPathBlockList_i* path) : cursor_(path) {
  if (Advance() && KeyValue() == Key::FileRoot) Advance();
}

bool PathStep::Advance() {
  element_ = cursor_.Path() ? cursor_.Path()->Next() : nullptr;
  return element_ != nullptr;
}

void PathStep::Unread() const {
  if (element_) cursor_.Path()->Prev();
}

}  // namespace cux

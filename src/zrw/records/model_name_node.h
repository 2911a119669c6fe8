#pragma once

#include <array>

#include "zrw/records/entry_node.h"

namespace cux::zrw {

/// The model name: always two texts, each ended by a NUL, and one more NUL behind them.
class CuxRecordEntryModelNameNode final : public CuxRecordEntryNode {
 public:
  using CuxRecordEntryNode::CuxRecordEntryNode;

 private:
  static constexpr std::size_t kStringCount = 2;
  using Strings = std::array<std::string, kStringCount>;

  void GetValue(const Indexes& indexes, CuxVariant_i& out) const override;
  void SetValue(const Indexes& indexes, CuxVariant_i& value) override;
  bool IndexesInRange(const Indexes& indexes) const override;

  /// A string that is missing, or that has no NUL, is empty. `used` receives how many bytes the two
  /// take with their NULs, all of them when a string has no NUL.
  Strings Split(std::size_t* used = nullptr) const;
  void Store(const Strings& strings);
};

}  // namespace cux::zrw

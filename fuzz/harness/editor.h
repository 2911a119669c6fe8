#pragma once

#include <vector>

#include "harness/chosen_path.h"
#include "runtime/value/values.h"

namespace cux::fuzz {

struct Edit {
  enum Kind { Set, SetObject, Remove };

  Kind kind;
  std::u16string path;
  Result result;
};

/// Makes the edits that a script chooses.
class Editor {
 public:
  Editor(Script script, KnownPaths known) : script_(script), known_(known) {}

  /// An editor that is to repeat the edits of this one, but for those that were refused.
  Editor Follower() const;

  /// Makes a few edits at or near the surveyed paths.
  void EditRound(CuxBaseBlockParse_i& tree, const Survey& survey);

  /// Edits the objects read so far, which a client may keep for longer than their root.
  void EditKeptObjects();

  bool AtEnd() const { return script_.AtEnd(); }
  const std::vector<Edit>& Edits() const { return edits_; }

 private:
  void EditOnce(CuxBaseBlockParse_i& tree, const Survey& survey);
  bool LeaderWasRefused() const;
  Ref<CuxVariant_i> Read(CuxBaseBlockParse_i& tree, const std::u16string& path);
  void Set(CuxBaseBlockParse_i& tree, const std::u16string& path, const Ref<CuxVariant_i>& value);
  void Remove(CuxBaseBlockParse_i& tree, const std::u16string& path);
  void SetByteOrder(CuxBaseBlockParse_i& tree);

  /// A value of the type of `model`, and of its size unless `resize`.
  Ref<CuxVariant_i> ValueLike(CuxVariant_i& model, bool resize);
  /// The value after edits inside it, if it is an object.
  Ref<CuxVariant_i> Edited(Ref<CuxVariant_i> value);
  /// The bytes of any value, perhaps cut and with one of them changed.
  Ref<CuxVariant_i> Damaged(CuxVariant_i& value);

  Script script_;
  KnownPaths known_;
  const Editor* leader_ = nullptr;
  std::vector<Edit> edits_;
  std::vector<Ref<CuxBaseBlockParse_i>> kept_;
  int depth_ = 0;
};

}  // namespace cux::fuzz

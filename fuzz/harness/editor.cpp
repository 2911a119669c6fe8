/*
 * Plays a script as edits on a tree and records each Set and Remove with its result. EditOnce
 * draws an action and a path, then makes the value, often from one it reads; objects met in
 * reading are kept for EditKeptObjects. A follower plays a copy of the script and finds the
 * matching edit of its leader by index. So the leader has to go first, and both must draw and
 * record in step.
 */
#include "harness/editor.h"

#include "harness/chosen_value.h"
#include "harness/finding.h"

namespace cux::fuzz {
namespace {

constexpr u8 kMaxEditsInRound = 5;
constexpr int kMaxObjectDepth = 2;

// The script's byte is taken modulo Count: 23 % 10 is 3, Remove. A new action therefore changes
// what existing scripts do.
enum class Action : u8 {
  SetSameSize,
  SetResized,
  SetAnyValue,
  Remove,
  SetBack,
  SetBackEdited,
  SetBackDamaged,
  SetFromElsewhere,
  SetByteOrder,
  Probe,
  Count,
};

bool IsObject(CuxVariant_i& value) { return ShapeOf(value).IsScalar(VariantType::Object); }

std::string Summary(CuxVariant_i& value) {
  if (IsObject(value)) return "object";
  const std::string print = Fingerprint(value);
  return Printable(Widened(print.substr(0, 10))) + " (" + std::to_string(print.size()) + ')';
}

}  // namespace

// The copy takes the script at its present position and the edits so far, so indexes agree from
// the start. It points to this editor, which must stay in place for as long as the follower is
// used.
Editor Editor::Follower() const {
  Editor follower = *this;
  follower.leader_ = this;
  return follower;
}

// Call this before recording the edit, as the number of edits so far is the index of the next.
// With one edit recorded, a follower looks at its leader's edits_[1].
bool Editor::LeaderWasRefused() const {
  const std::size_t next = edits_.size();
  return leader_ && next < leader_->edits_.size() && Failed(leader_->edits_[next].result);
}

void Editor::EditRound(CuxBaseBlockParse_i& tree, const Survey& survey) {
  for (int left = 1 + script_.Byte() % kMaxEditsInRound; left > 0 && !AtEnd(); --left) {
    EditOnce(tree, survey);
  }
}

void Editor::EditKeptObjects() {
  // The list is emptied first, because an edit may read further objects and append to kept_ during
  // the loop. Those wait for another call.
  for (const Ref<CuxBaseBlockParse_i>& object : std::exchange(kept_, {})) {
    if (!AtEnd()) EditRound(*object, Walk(*object));
    ProbeWhole(*object);
  }
}

// Action and path are drawn for every edit, even where the action has no use for the path, as with
// SetByteOrder.
void Editor::EditOnce(CuxBaseBlockParse_i& tree, const Survey& survey) {
  const auto action = static_cast<Action>(script_.Byte() % static_cast<u8>(Action::Count));
  const std::u16string path = ChoosePath(script_, survey, known_);
  switch (action) {
    case Action::SetSameSize:
    case Action::SetResized:
      return Set(tree, path, ValueLike(*Read(tree, path), action == Action::SetResized));
    case Action::SetAnyValue:
      return Set(tree, path, ChooseValue(script_, ChooseShape(script_)));
    case Action::Remove:
      return Remove(tree, path);
    case Action::SetBack:
      return Set(tree, path, Read(tree, path));
    case Action::SetBackEdited:
      return Set(tree, path, Edited(Read(tree, path)));
    case Action::SetBackDamaged:
      return Set(tree, path, Damaged(*Read(tree, path)));
    case Action::SetFromElsewhere:
      return Set(tree, path, Read(tree, ChoosePath(script_, survey, known_)));
    case Action::SetByteOrder:
      return SetByteOrder(tree);
    default:
      Trace("Probe", path, "");
      return Probe(tree, path);
  }
}

Ref<CuxVariant_i> Editor::Read(CuxBaseBlockParse_i& tree, const std::u16string& path) {
  Ref<CuxVariant_i> value = NewVariant();
  // The read takes place in an argument of Trace, so that argument must be evaluated even when
  // nothing is traced.
  Trace("GetValue", path, ResultName(tree.GetValue(path.c_str(), value.Get())));
  if (IsObject(*value)) kept_.push_back(ObjectOf<CuxBaseBlockParse_i>(*value));
  return value;
}

void Editor::Set(CuxBaseBlockParse_i& tree, const std::u16string& path,
                 const Ref<CuxVariant_i>& value) {
  // A follower leaves its tree alone where the leader was refused, but still records a failure, or
  // later indexes would slip.
  const Result result =
      LeaderWasRefused() ? ParseResultFailed : tree.SetValue(path.c_str(), value.Get());
  if (IsTracing()) Trace("SetValue " + Summary(*value), path, ResultName(result));
  edits_.push_back({IsObject(*value) ? Edit::SetObject : Edit::Set, path, result});
}

void Editor::Remove(CuxBaseBlockParse_i& tree, const std::u16string& path) {
  const Result result = LeaderWasRefused() ? ParseResultFailed : tree.Remove(path.c_str());
  Trace("Remove", path, ResultName(result));
  edits_.push_back({Edit::Remove, path, result});
}

// This is not recorded in edits_, so a follower repeats it even if it was refused. A block that is
// no root draws no byte.
void Editor::SetByteOrder(CuxBaseBlockParse_i& tree) {
  const auto root = TryQuery<CuxRootBlockParse_i>(tree);
  if (root) Trace("SetByteOrder", u"/", ResultName(root->SetByteOrder(script_.Byte() % 3)));
}

Ref<CuxVariant_i> Editor::ValueLike(CuxVariant_i& model, bool resize) {
  ValueShape shape = ShapeOf(model);
  // These types have no size to imitate, so the whole shape is drawn.
  if (shape.type == VariantType::Empty || shape.type == VariantType::Object) {
    shape = ChooseShape(script_);
  } else if (resize) {
    shape.count = ChooseCount(script_);
  } else if (shape.IsScalar(VariantType::Text)) {
    // ChooseValue takes the count of a text scalar as its length: for "Maker" it must be 5.
    shape.count = static_cast<u32>(TextsOf(model).front().size());
  }
  return ChooseValue(script_, shape);
}

Ref<CuxVariant_i> Editor::Edited(Ref<CuxVariant_i> value) {
  // The limit ends the descent through objects within objects. The value then goes back as it was
  // read.
  if (!IsObject(*value) || depth_ == kMaxObjectDepth) return value;
  const auto object = ObjectOf<CuxBaseBlockParse_i>(*value);
  ++depth_;
  Trace("Enter", u"object", "");
  // The object is edited in place, and these edits are recorded before the Set that puts it back.
  EditRound(*object, Walk(*object));
  Trace("Leave", u"object", "");
  --depth_;
  return value;
}

Ref<CuxVariant_i> Editor::Damaged(CuxVariant_i& value) {
  Bytes bytes;
  Ignore(ParserBoundary([&] { bytes = EncodeValue(value, kLittleEndian); }));
  // The + 1 lets the full length be drawn and keeps the modulus above 0 when there are no bytes.
  if (script_.OneIn(4)) bytes.resize(script_.Word() % (bytes.size() + 1));
  if (script_.OneIn(2) && !bytes.empty()) {
    // The place is drawn in a statement of its own, since in a single assignment the right side,
    // the new byte, would be drawn first.
    const std::size_t place = script_.Word() % bytes.size();
    bytes[place] = script_.Byte();
  }
  Ref<CuxVariant_i> damaged = NewVariant();
  const VariantType type = script_.OneIn(2) ? VariantType::Byte : VariantType::Undefined;
  DecodeArray(type, bytes, kLittleEndian, *damaged);
  return damaged;
}

}  // namespace cux::fuzz

/*
 * Reads a metadata tree through its public interface and records what it finds. Walk uses the
 * survey as its own queue: AddChildren appends the children of the entry at hand, and the loop
 * goes on until it has caught up, so the tree is listed level by level. Probe and ProbeWhole make
 * further requests and drop the results, as only the library's behaviour under them matters.
 */
#include "harness/survey.h"

#include "harness/input.h"
#include "runtime/value/values.h"
#include "support/faulty_stream.h"

namespace cux::fuzz {
namespace {

constexpr std::size_t kMaxPaths = 700;
constexpr std::size_t kMaxChildren = 48;
constexpr std::size_t kMaxPathLength = 400;
constexpr std::size_t kBoxTypeLength = 4;

/// A block may list a box by a name that it does not know; the box's type reaches it.
std::u16string WithLastStepAsKey(std::u16string_view path) {
  if (path.size() <= kBoxTypeLength) return std::u16string(path);
  const std::size_t name = path.size() - kBoxTypeLength;
  u32 type = 0;
  // Packs four characters with the first one highest: "moov" becomes 0x6D6F6F76, and the step
  // {uint=1836019574}.
  for (const char16_t c : path.substr(name)) type = type << 8 | c;
  return std::u16string(path.substr(0, name)) + KeyStep(type);
}

/// Whether the path has children, which are then added to the survey.
bool AddChildren(CuxBaseBlockParse_i& tree, std::u16string& path, Survey& survey) {
  const Ref<CuxVariant_i> names = NewVariant();
  // Only an unknown name is tried again. The path is rewritten in place, so Walk reads and records
  // the form that was last tried.
  if (tree.GetChildNames(path.c_str(), names.Get()) == ResultPathNameNotFound) {
    path = WithLastStepAsKey(path);
    Ignore(tree.GetChildNames(path.c_str(), names.Get()));
  }
  if (ShapeOf(*names).type != VariantType::Text) return false;
  // Still reports children, so that Walk does not read it as a leaf; merely the descent ends here.
  if (path.size() > kMaxPathLength) return true;

  const std::u16string parent = path == u"/" ? path : path + u'/';
  const std::vector<std::u16string_view> children = TextsOf(*names);
  for (std::size_t i = 0; i < children.size() && i < kMaxChildren; ++i) {
    if (survey.size() < kMaxPaths) survey.push_back({parent + std::u16string(children[i]), {}});
  }
  return true;
}

}  // namespace

Survey Walk(CuxBaseBlockParse_i& tree) {
  Survey survey = {{u"/", {}}};
  for (std::size_t i = 0; i < survey.size(); ++i) {
    // A copy, since AddChildren may grow the survey and so move its entries in memory.
    std::u16string path = survey[i].path;
    const bool is_leaf = !AddChildren(tree, path, survey);
    const Ref<CuxVariant_i> value = NewVariant();
    if (is_leaf && Succeeded(tree.GetValue(path.c_str(), value.Get()))) {
      survey[i].value = Fingerprint(*value);
    }
    survey[i].path = std::move(path);
  }
  return survey;
}

void Probe(CuxBaseBlockParse_i& tree, const std::u16string& path) {
  bool exists = false;
  Ignore(tree.Exists(path.c_str(), &exists));
  Ignore(tree.GetChildNamesEx(path.c_str(), NewVariant().Get()));
  const Ref<CuxVariant_i> value = NewVariant();
  if (Failed(tree.GetValue(path.c_str(), value.Get()))) return;
  if (ShapeOf(*value).IsScalar(VariantType::Object)) {
    ProbeWhole(*ObjectOf<CuxBaseBlockParse_i>(*value));
  }
}

void ProbeWhole(CuxBaseBlockParse_i& tree) {
  bool modified = false;
  bool size_changed = false;
  bool removed = false;
  u64 size = 0;
  test::FaultyStream target;
  Ignore(tree.GetModifiedFlags(&modified, &size_changed, &removed));
  Ignore(tree.GetSize(&size));
  Ignore(tree.WriteTo(&target));
  Ignore(tree.LoadAll());
  tree.GetByteOrder();
  tree.GetParserType();
}

std::string Fingerprint(CuxVariant_i& value) {
  const VariantType type = ShapeOf(value).type;
  if (type == VariantType::Empty || type == VariantType::Object) return {};
  // One fixed byte order makes equal values give equal text, and the type in front separates
  // values whose bytes happen to agree.
  const Bytes bytes = EncodeValue(value, kBigEndian);
  return std::to_string(static_cast<int>(type)) + ':' + std::string(bytes.begin(), bytes.end());
}

std::u16string KeyStep(u32 key) { return Widened("{uint=" + std::to_string(key) + '}'); }

std::u16string IndexStep(u32 index) { return Widened('[' + std::to_string(index) + ']'); }

}  // namespace cux::fuzz

/*
 * Resolves the part of a path that lies below a node with children. ServePath takes the next
 * element and hands it to WalkPath, or answers for the node itself when the path ends there. Nodes
 * with keyed children count them before one may serve.
 */
#include "zr3/tree/parse_object.h"

#include <unordered_map>

#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::zr3 {

Result CuxZRXParseImplBase::Serve(const Request& request, const PathStep& step) {
  return HasLeafIndex(step.Element()) ? ServePath(request) : ParseResultNotFound;
}

Result CuxZRXParseImplBase::ServePath(const Request& request) {
  const PathStep step(request.path);
  if (step) return WalkPath(request, step);
  if (request.IsListing()) return AnswerNames(request, GetChildNames());
  if (request.Is(Operation::Exists)) return ResultOk;
  return request.Is(Operation::Remove) ? ParseResultFailed : ParseResultNotImplemented;
}

std::vector<std::u16string> CuxZRXParseImplChild::GetChildNames() {
  struct Namesakes {
    std::u16string name;
    u32 count = 0;
    u32 listed = 0;
  };

  std::vector<u32> keys;
  ListKeys(keys);
  std::unordered_map<u32, Namesakes> by_key;
  for (const u32 key : keys) {
    Namesakes& same = by_key[key];
    if (same.count++ == 0) same.name = NameOf(key);
  }

  std::vector<std::u16string> names;
  names.reserve(keys.size());
  // A second pass, as the first name already depends on the full count: keys A, B, A give A with
  // occurrence 0, a bare B, and A with occurrence 1.
  for (const u32 key : keys) {
    Namesakes& same = by_key[key];
    names.push_back(same.count == 1 ? same.name : WithOccurrence(same.listed++, same.name));
  }
  return names;
}

Result CuxZRXParseImplChild::WalkPath(const Request& request, const PathStep& step) {
  const u32 occurrence = step.Occurrence();
  // The count may have stopped early, so it is good for this comparison only.
  if (CountChildren(step.KeyValue(), occurrence) <= occurrence) return ParseResultNotFound;
  return ServeChild(request, step, occurrence);
}

std::u16string NameOf(u32 key) { return GetElementName(key, ElementId::None); }

Result AnswerNames(const Request& request, std::span<const std::u16string> names) {
  if (names.empty()) return ResultNullArgument;
  SetTexts(*request.value, names);
  return ResultOk;
}

}  // namespace cux::zr3

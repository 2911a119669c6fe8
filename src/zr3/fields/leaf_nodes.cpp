#include "zr3/fields/leaf_nodes.h"

#include <algorithm>

#include "paths/model/selection.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::zr3 {

Result CuxZRXNodeImplLeaf::Serve(const Request& request, const PathStep& step) {
  if (request.IsEdit() || request.IsListing()) return ParseResultNotImplemented;
  if (!EndsHere(step)) return ParseResultNotFound;
  return request.Is(Operation::Get) ? GetValue(*request.value) : ResultOk;
}

bool CuxZRXNodeImplLeaf::EndsHere(const PathStep& step) {
  return step.IsLast() && HasLeafIndex(step.Element());
}

Result CuxZRXBinaryNode::GetValue(CuxVariant_i& out) {
  if (range_.length == 0) return out.Clear();
  const Bytes bytes = range_.Read();
  return out.SetUndefinedArray(bytes.data(), static_cast<u32>(bytes.size()));
}

Result CuxZRXMediaDataNode::Serve(const Request& request, const PathStep& step) {
  if (request.Is(Operation::Get)) return ParseResultNotImplemented;
  return CuxZRXBinaryNode::Serve(request, step);
}

Result CuxZRXPrimitiveNode::GetValue(CuxVariant_i& out) {
  SetInteger(out, type_, range_.ReadNumber());
  return ResultOk;
}

Result CuxZRXArrayNode::Serve(const Request& request, const PathStep& step) {
  if (request.Is(Operation::Exists) && step.IsLast()) {
    return HasElements(step.Indexes()) ? ResultOk : ParseResultNotFound;
  }
  return CuxZRXNodeImplLeaf::Serve(request, step);
}

Result CuxZRXArrayNode::GetValue(CuxVariant_i& out) {
  DecodeArray(type_, range_.Read(), kBigEndian, out);
  return ResultOk;
}

bool CuxZRXArrayNode::HasElements(const std::vector<u32>& indexes) const {
  return SelectsWhole(indexes) || AllBelow(indexes, range_.length / ElementSize(type_));
}

void CuxZRXLengthNode::WriteTo(CuxStream_i& target) {
  WriteExact(target, ToBytes(Narrow<u32>(measured_.GetSize()), kBigEndian));
}

Result CuxZRXStringNode::GetValue(CuxVariant_i& out) {
  return out.SetText(FromAnsiText(UpToNul(range_.Read())).c_str());
}

Result CuxZRXStringNodeEx::GetValue(CuxVariant_i& out) {
  return out.SetText(FromUtf8OrAnsiText(UpToNul(range_.Read())).c_str());
}

Result CuxZRXStringNodeEx::Serve(const Request& request, const PathStep& step) {
  if (!request.Is(Operation::Set)) return CuxZRXStringNode::Serve(request, step);
  if (!EndsHere(step)) return ParseResultNotFound;

  const char16_t* text = nullptr;
  Check(request.value->GetText(&text));
  std::string bytes = ToUtf8Text(text);
  if (bytes.size() >= range_.length) return ParseResultTooLarge;  // The NUL needs room too.
  bytes.resize(range_.length);
  replacement_ = std::move(bytes);
  return ResultOk;
}

void CuxZRXStringNodeEx::WriteInPlace(CuxStream_i& target) {
  if (replacement_) WriteExactAt(target, range_.offset, AsBytes(*replacement_));
}

void CuxZRXStringNodeEx::WriteTo(CuxStream_i& target) {
  if (replacement_) {
    WriteExact(target, AsBytes(*replacement_));
  } else {
    range_.CopyTo(target);
  }
}

}  // namespace cux::zr3

#include "zr3/fields/record_list.h"

#include "runtime/value/values.h"
#include "zr3/fields/struct_parser.h"

namespace cux::zr3 {

u64 SizeOfRecord(RecordRows rows) {
  u64 size = 0;
  for (const FieldRow& row : rows) size += row.size;
  return size;
}

Result CuxZRXEntryParser::ServeChild(const Request& request, const PathStep& /*step*/,
                                     u64 occurrence) {
  const u64 size = SizeOfRecord(rows_);
  const Layout layout = {Prefix::None, rows_};
  return CuxZRXStructParser(range_.Part(occurrence * size, size), layout, {}).ServePath(request);
}

Result CuxZRXValueTableParser::ServeChild(const Request& request, const PathStep& /*step*/,
                                          u64 occurrence) {
  if (request.IsEdit()) return ResultNotSupported;

  const PathStep below(request.path);
  if (!below) {
    if (request.IsListing()) return AnswerNames(request, std::array{NameOf(value_.key)});
    return request.Is(Operation::Exists) ? ResultOk : ParseResultNotImplemented;
  }
  if (request.IsListing() || !below.Is(value_.key) || !below.IsLast()) return ParseResultNotFound;
  if (request.Is(Operation::Get)) {
    LoadAll();
    const ByteView entry = Slice(ByteView(table_), occurrence * value_.size, value_.size);
    DecodeScalar(value_.type, entry, kBigEndian, *request.value);
  }
  return ResultOk;
}

void CuxZRXValueTableParser::LoadAll() {
  if (table_.size() != range_.length) table_ = range_.Read();
}

}  // namespace cux::zr3

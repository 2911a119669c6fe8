#include "runtime/io/byte_order.h"

namespace cux {

ByteWriter& ByteWriter::Append(ByteView bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::Zeros(std::size_t count) {
  out_.resize(out_.size() + count);
  return *this;
}

}  // namespace cux

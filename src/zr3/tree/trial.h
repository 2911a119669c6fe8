#pragma once

#include <memory>

#include "zr3/tree/range.h"

namespace cux::zr3 {

/// Guards a node of class T that must not outgrow its bytes, and whose edits cannot be taken back:
/// each edit is first made on a copy in memory. The copy collects the accepted edits, so that the
/// next one is measured together with them.
template <class T>
class Trial {
 public:
  /// Runs `set` on the copy and, if that still fits, on `original`; else ParseResultTooLarge. When
  /// there is no copy, one is made of what `write` puts into a stream, and of `args`.
  template <class Write, class Edit, class... Args>
  Result Set(T& original, Write&& write, Edit&& set, const Args&... args) {
    // Taken out, so that any failure drops it.
    std::unique_ptr<Copy> copy = std::move(copy_);
    if (!copy) {
      const Ref<CuxMemoryStream_i> stream = NewMemoryStream();
      write(*stream);
      copy = std::make_unique<Copy>(*stream, args...);
    }

    if (const Result tried = set(copy->node); Failed(tried)) return tried;
    if (!copy->node.CanWriteInPlace()) return ParseResultTooLarge;
    const Result result = set(original);
    if (Succeeded(result)) copy_ = std::move(copy);
    return result;
  }

  /// To be called when the original changes in any other way.
  void Drop() { copy_.reset(); }

 private:
  struct Copy {
    template <class... Args>
    explicit Copy(CuxStream_i& bytes, const Args&... args)
        : stream(&bytes), node(Range{&bytes, 0, SizeOf(bytes)}, args...) {}

    Ref<CuxStream_i> stream;
    T node;
  };

  std::unique_ptr<Copy> copy_;
};

}  // namespace cux::zr3

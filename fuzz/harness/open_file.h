#pragma once

#include <optional>

#include "cux/parser.h"
#include "cux/ref.h"
#include "support/faulty_stream.h"

namespace cux::fuzz {

/// A root on a copy of some bytes. Its saves check what every save promises.
class OpenFile {
 public:
  /// The library's memory stream and a file differ at and beyond the end of their data.
  enum class Medium { File, Memory };

  explicit OpenFile(std::string_view bytes, Medium medium = Medium::File);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  Result OpenResult() const { return open_result_; }
  /// What the source held after the last save over it.
  const test::Blob& Content() const { return content_; }
  CuxRootBlockParse_i& Root() const { return *root_; }

  /// These give the saved file, or nothing when the save is refused.
  std::optional<test::Blob> SaveToTarget();
  std::optional<test::Blob> SaveOverSource();

 private:
  void ExpectUntouched(std::string_view promise) const;

  test::Blob content_;
  test::FaultyStream file_;
  Ref<CuxStream_i> source_;
  Ref<CuxRootBlockParse_i> root_;
  Result open_result_;
};

}  // namespace cux::fuzz

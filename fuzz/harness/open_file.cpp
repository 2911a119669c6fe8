/*
 * Keeps the bytes that the source should hold beside the live source, and compares the two after
 * saves and at the end. Both saves dereference root_, so they need an open that gave a root.
 */
#include "harness/open_file.h"

#include "harness/finding.h"
#include "support/client.h"

namespace cux::fuzz {

OpenFile::OpenFile(std::string_view bytes, Medium medium) : content_(bytes), file_(content_) {
  source_ = medium == Medium::File ? Ref<CuxStream_i>(&file_) : test::MemoryStream(bytes);
  open_result_ = test::New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory)
                     ->ParseStream(source_.Get(), root_.Put());
}

OpenFile::~OpenFile() {
  // The root goes first, while source_ can still be read for the comparison. Once source_ has gone
  // too, a count above zero is a reference that the root has leaked.
  root_.Reset();
  ExpectUntouched("only a save changes the source");
  source_.Reset();
  Expect(file_.references == 0, "the source is released with its root");
}

std::optional<test::Blob> OpenFile::SaveToTarget() {
  test::FaultyStream target;
  const Result result = root_->Save(&target);
  Trace("Save", u"to a target", ResultName(result));
  Expect(target.references == 0, "a target is not kept");
  ExpectUntouched("only a save over the source changes it");
  if (Failed(result)) return std::nullopt;
  return std::move(target.content);
}

std::optional<test::Blob> OpenFile::SaveOverSource() {
  const Result result = root_->Save(nullptr);
  Trace("Save", u"over the source", ResultName(result));
  // The new bytes become the baseline for every later comparison.
  if (Succeeded(result)) return content_ = test::ContentOf(*source_);
  ExpectUntouched("a refused save leaves the source as it was");
  return std::nullopt;
}

void OpenFile::ExpectUntouched(std::string_view promise) const {
  Expect(test::ContentOf(*source_) == content_, promise);
}

}  // namespace cux::fuzz

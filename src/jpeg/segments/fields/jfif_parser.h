#pragma once

#include "jpeg/segments/fields/field_parser.h"

namespace cux::jpeg {

/// The JFIF header of an APP0 segment. Its run is the RGB thumbnail, "image", which is written as
/// it stands even when it does not agree with the width and height.
class CuxJPEGAPP0Parser : public FieldSegmentParser {
 protected:
  CuxJPEGAPP0Parser() : FieldSegmentParser(kLayout) {}

 private:
  static const Layout kLayout;

  std::size_t ParsePayload(ByteView payload) const override;
  Result GetFromRun(const PathStep& step, CuxVariant_i& out) override;
  void SetInRun(const PathStep& step, CuxVariant_i& value) override;
  bool ExistsInRun(const PathStep& /*step*/) override { return !Run().empty(); }
  void AddRunNames(std::vector<std::u16string>& names) override;
};

}  // namespace cux::jpeg

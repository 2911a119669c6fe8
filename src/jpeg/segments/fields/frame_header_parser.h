#pragma once

#include "jpeg/segments/fields/field_parser.h"

namespace cux::jpeg {

/// The frame header of a SOFn segment. Its run is the components, "[n]subsampling", each of them an
/// id, the sampling factors and a table selector.
class CuxJPEGSOFParser : public Extended<FieldSegmentParser, CuxBaseJPEGSOFParserPrivate_i> {
 public:
  Result SetMarker(u16 marker) override;

 protected:
  CuxJPEGSOFParser() : Extended(kLayout) {}

 private:
  static const Layout kLayout;

  std::size_t ParsePayload(ByteView payload) const override;
  Result GetFromRun(const PathStep& step, CuxVariant_i& out) override;
  void SetInRun(const PathStep& step, CuxVariant_i& value) override;
  bool ExistsInRun(const PathStep& step) override;
  void AddRunNames(std::vector<std::u16string>& names) override;

  /// As the header declares it. A client that raises it adds the components afterwards.
  u32 ComponentCount();
};

}  // namespace cux::jpeg

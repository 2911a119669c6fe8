#pragma once

#include "movie/lists/list_parser.h"

namespace cux::movie {

/// The 'uuid' box in which an MP4 file has the maker's boxes: the extended type, which reads as
/// UuidData, and then a list. The 'uuid' box of anyone else is refused as malformed.
class CuxAtomUuidBlockParser : public CuxAtomBlockParser {
 protected:
  Result Parse() override;
  void WritePayload(const Sink& sink) override;
  Ref<BoxParser> NewOfKind() override { return MakeObject<CuxAtomUuidBlockParser>(); }

  Result GetStep(const Step& step, CuxVariant_i& value) override;
  Result SetStep(const Step& step, CuxVariant_i& value, u64 limit) override;
  Result EraseStep(const Step& step, u64 limit) override;
  Result ListStep(const Step& step, CuxVariant_i& names) override;
  bool HasStep(const Step& step) override;
  std::vector<std::u16string> GetChildNameList() override;
  bool TakesNewBoxes() override { return false; }

 private:
  bool IsMakerUuidBox();
  bool PicksFromExtendedType(const Address& address) const;

  /// Empty in a new box.
  Bytes extended_type_;
};

}  // namespace cux::movie

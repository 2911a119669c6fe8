#pragma once

#include "movie/lists/list_parser.h"

namespace cux::movie {

/// The ZLTH box around the thumbnail. It never changes its size: zeros follow its last child.
class CuxAtomPaddingBlockParser : public CuxAtomBlockParser {
 public:
  CuxAtomPaddingBlockParser() { FixSize(); }

  void Patch(CuxStream_i& stream) override { Rewrite(stream); }

 protected:
  Result CreateChildNode(BoxHeader& header, const BoxContext& context) override;
  void WritePayload(const Sink& sink) override;
  Ref<BoxParser> NewOfKind() override { return MakeObject<CuxAtomPaddingBlockParser>(); }
  bool TakesNewBoxes() override { return false; }
};

}  // namespace cux::movie

/*
 * Converts the payload of a key entry between UTF-8 bytes and UTF-16 text, and ends the text at
 * the first NUL when it reads.
 */
#include "movie/items/key_node.h"

#include "runtime/text/conversions.h"

namespace cux::movie {

Result CuxAtomMdtaNode::GetKey(CuxVariant_i* text) {
  return OnBound([&] { return text->SetText(KeyText().c_str()); }, text);
}

std::u16string CuxAtomMdtaNode::KeyText() {
  Require(PayloadSize() != 0, ParseResultInvalidRequest);
  return FromUtf8Text(UpToNul(LoadPayload()));
}

Result CuxAtomMdtaNode::Decode(CuxVariant_i& value) {
  // An empty entry is answered as not found here, whereas KeyText would fail with an invalid
  // request.
  return PayloadSize() == 0 ? ParseResultNotFound : value.SetText(KeyText().c_str());
}

Bytes CuxAtomMdtaNode::Encode(CuxVariant_i& value) {
  const char16_t* text = nullptr;
  Check(value.GetText(&text));
  const std::string key = ToUtf8Text(text);
  return {key.begin(), key.end()};
}

}  // namespace cux::movie

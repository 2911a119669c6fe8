/*
 * Puts together XMP packets as plain text: XmpPacketOf supplies the wrapper and the namespace
 * declarations, and RichXmpPacket passes it a fixed set of properties.
 */
#include "support/xmp_builder.h"

namespace cux::test {

// Both texts are inserted as they are, so the caller must escape them and use declared prefixes
// only. A blank already precedes `attributes`. The padding lies before the closing instruction,
// where an edited packet can grow into it without changing its total size.
Blob XmpPacketOf(std::string_view elements, std::string_view attributes, std::size_t padding) {
  return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
         " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/'"
         " xmlns:stEvt='http://ns.adobe.com/xap/1.0/sType/ResourceEvent#'"
         " xmlns:stRef='http://ns.adobe.com/xap/1.0/sType/ResourceRef#'"
         " xmlns:t='http://example.com/test/' " +
         Blob(attributes) + ">" + Blob(elements) + "</rdf:Description></rdf:RDF></x:xmpmeta>" +
         Blob(padding, ' ') + "<?xpacket end='w'?>";
}

Blob RichXmpPacket(std::size_t padding) {
  // The raw string keeps its line breaks, so white space stands between the elements. It also
  // keeps "&#252;" as a character reference, which an XML parser turns into one letter.
  constexpr std::string_view kElements = R"(
<dc:format>image/jpeg</dc:format>
<dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator>
<dc:subject><rdf:Bag><rdf:li>sea</rdf:li></rdf:Bag></dc:subject>
<dc:title><rdf:Alt>
  <rdf:li xml:lang='x-default'>Coast</rdf:li>
  <rdf:li xml:lang='de-DE'>K&#252;ste</rdf:li>
  <rdf:li xml:lang='fr-FR'>Rivage</rdf:li>
</rdf:Alt></dc:title>
<xmpMM:History><rdf:Seq>
  <rdf:li stEvt:action='created' stEvt:when='2020'/>
  <rdf:li stEvt:action='saved'/>
</rdf:Seq></xmpMM:History>
<t:All rdf:parseType='Resource'>
  <t:Text xml:lang='en'>plain</t:Text>
  <t:Link rdf:resource='http://example.com/a'/>
  <t:Names><rdf:Alt>
    <rdf:li xml:lang='x-default'>one</rdf:li>
    <rdf:li xml:lang='de'>eins</rdf:li>
    <rdf:li xml:lang='fr'>un</rdf:li>
  </rdf:Alt></t:Names>
  <t:Choice><rdf:Alt><rdf:li t:Width='1'/><rdf:li t:Width='2'/></rdf:Alt></t:Choice>
  <t:Grid><rdf:Seq><rdf:li><rdf:Bag><rdf:li>cell</rdf:li></rdf:Bag></rdf:li></rdf:Seq></t:Grid>
  <t:None><rdf:Bag/></t:None>
  <t:Hollow rdf:parseType='Resource'/>
  <t:Noted rdf:parseType='Resource'><rdf:value t:Inner='in'/><t:Note>by hand</t:Note></t:Noted>
</t:All>
)";
  // The rating is an attribute of the rdf:Description, so the packet has a property in that short
  // form beside the child elements.
  return XmpPacketOf(kElements, "xmp:Rating='3'", padding);
}

}  // namespace cux::test

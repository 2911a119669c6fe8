#include "metablocks/xmp/toolkit.h"

#include <exempi/xmp.h>
#include <exempi/xmperrors.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <type_traits>

#include "metablocks/xmp/kept_apart.h"
#include "metablocks/xmp/packet_repair.h"
#include "runtime/object/boundary.h"

namespace cux::metablocks::xmp {
namespace {

constinit std::atomic<bool> toolkit_started{false};

/// The C interface reports an error's id negated.
Result LastError() { return MapToolkitError(-xmp_get_error()); }

void Done(bool succeeded) {
  if (!succeeded) Fail(LastError());
}

/// The answer of a lookup, where false stands both for "not there" and for an error.
bool Found(bool found) {
  if (!found && xmp_get_error() != 0) Done(LastError() == ParseResultNotFound);
  return found;
}

/// A start that has failed is not tried again.
void EnsureXmpToolkitInitialized() {
  static const Result start = ParserBoundary([] {
    Done(xmp_init());
    toolkit_started = true;
  });
  Check(start);
}

template <auto kFree, class Pointer>
auto Owned(Pointer handle) {
  Done(handle != nullptr);
  const auto free = [](Pointer owned) { kFree(owned); };
  return std::unique_ptr<std::remove_pointer_t<Pointer>, decltype(free)>(handle, free);
}

/// Receives a text from the toolkit.
class TextOut {
 public:
  operator XmpStringPtr() const { return text_.get(); }
  std::string Text() const { return {xmp_string_cstr(*this), xmp_string_len(*this)}; }

 private:
  decltype(Owned<xmp_string_free>(XmpStringPtr{})) text_ = Owned<xmp_string_free>(xmp_string_new());
};

template <class Handle>
XmpPtr Raw(const Handle& handle) {
  return static_cast<XmpPtr>(handle.get());
}

/// Calls `visit(uri, last step, node)` for each child. The children of the empty address are the
/// namespaces, and those of an empty path the top-level properties of its namespace.
template <class Visit>
void ForEachChild(XmpPtr model, const Address& parent, Visit&& visit) {
  const auto options = static_cast<XmpIterOptions>(XMP_ITER_JUSTCHILDREN | XMP_ITER_JUSTLEAFNAME);
  const auto iterator = Owned<xmp_iterator_free>(
      xmp_iterator_new(model, parent.uri.c_str(), parent.path.c_str(), options));
  const TextOut uri, step, value;
  u32 bits = 0;
  while (xmp_iterator_next(iterator.get(), uri, step, value, &bits)) {
    visit(uri.Text(), step.Text(), Node{value.Text(), bits});
  }
  Done(xmp_get_error() == 0);
}

/// The prefixes that the toolkit knows by itself, as against those that it learns from the packets
/// that it parses, when it does not know their namespaces.
class OwnPrefixes {
 public:
  /// Of the declarations of a packet about to be parsed, those that paths follow: all but those
  /// that bind a prefix of the toolkit's own to another namespace.
  Namespaces Followed(Namespaces declared) {
    const std::scoped_lock lock(mutex_);
    std::erase_if(declared, [&](const auto& binding) {
      const std::optional<std::string>& own = UriOf(binding.first);
      return own && *own != binding.second;
    });
    return declared;
  }

 private:
  /// Nothing for a prefix that the toolkit did not know when this first asked, which was before
  /// any packet that declares it was parsed.
  const std::optional<std::string>& UriOf(const std::string& prefix) {
    auto known = uris_.find(prefix);
    if (known == uris_.end()) known = uris_.emplace(prefix, GetNamespaceURI(prefix)).first;
    return known->second;
  }

  std::mutex mutex_;
  std::map<std::string, std::optional<std::string>, std::less<>> uris_;
};

OwnPrefixes& Own() {
  static OwnPrefixes prefixes;
  return prefixes;
}

/// The top-level property that holds a node.
PropertyKey KeyOf(const Address& address) {
  std::string_view local = address.path;
  local = local.substr(0, local.find_first_of("/["));
  if (const std::size_t colon = local.find(':'); colon != std::string_view::npos) {
    local.remove_prefix(colon + 1);
  }
  return {address.uri, std::string(local)};
}

}  // namespace

void TerminateXmpToolkitAtExit() noexcept {
  if (toolkit_started.exchange(false)) xmp_terminate();
}

Result MapToolkitError(i32 error_id) {
  switch (-error_id) {
    case XMPErr_BadParam:
    case XMPErr_BadValue:
    case XMPErr_BadOptions:
      return ParseResultInvalidRequest;
    case XMPErr_Unimplemented:
      return ParseResultNotImplemented;
    case XMPErr_NoMemory:
      return ParseResultOutOfMemory;
    case XMPErr_BadSchema:
    case XMPErr_BadXPath:
      return ParseResultNotFound;
    case XMPErr_BadIndex:
      return ParseResultOutOfRange;
    case XMPErr_BadParse:
    case XMPErr_BadSerialize:
    case XMPErr_BadFileFormat:
    case XMPErr_BadXML:
    case XMPErr_BadRDF:
    case XMPErr_BadXMP:
    case XMPErr_BadUnicode:
    case XMPErr_BadPSIR:
    case XMPErr_BadIPTC:
      return ParseResultBadData;
    case XMPErr_NoFileHandler:
    case XMPErr_TooLargeForJPEG:
    case XMPErr_BadTIFF:
    case XMPErr_BadJPEG:
    case XMPErr_BadPSD:
    case XMPErr_BadMPEG:
      return ParseResultUnsupportedContent;
    default:
      return ParseResultFailed;
  }
}

Address Address::Field(std::string_view qualified_name) const {
  return {uri, (path + '/').append(qualified_name)};
}

Address Address::Qualifier(std::string_view qualified_name) const {
  return {uri, (path + "/?").append(qualified_name)};
}

Address Address::Item(u32 number) const { return {uri, path + '[' + std::to_string(number) + ']'}; }

Address Address::Language(std::string_view language) const {
  std::string selected = path + "[?xml:lang=\"";
  // A quote is doubled, so that no tag can end the selector and go on as a path.
  for (const char c : language) selected.append(c == '"' ? 2 : 1, c);
  return {uri, selected + "\"]"};
}

std::optional<std::string> GetNamespaceURI(const std::string& prefix) {
  if (prefix.empty()) return std::nullopt;
  EnsureXmpToolkitInitialized();
  const TextOut uri;
  if (!Found(xmp_prefix_namespace_uri(prefix.c_str(), uri))) return std::nullopt;
  return uri.Text();
}

void Model::Free::operator()(void* handle) const { xmp_free(static_cast<XmpPtr>(handle)); }

Model::Model(std::string_view packet) {
  EnsureXmpToolkitInitialized();
  handle_.reset(xmp_new_empty());
  Done(handle_ != nullptr);
  // Each read of the text below walks its colons, found anew only where the text changes.
  std::optional<ColonPlaces> places(std::in_place, packet);
  multilingual_ = MayNameOtherLanguages(*places);
  const std::optional<std::string> repaired = Repaired(packet);
  repaired_ = repaired.has_value();
  if (repaired) places.emplace(packet = *repaired);
  declared_ = Own().Followed(DeclaredNamespaces(*places));
  KeptApart kept;
  if (IsUtf8Packet(packet)) kept = KeepApart(*places);
  if (kept.packet) places.emplace(packet = *kept.packet);
  kept_apart_ = std::move(kept.names);
  if (!packet.empty()) Done(xmp_parse(Raw(handle_), packet.data(), packet.size()));
  tree_name_ = AboutAttributeValue(*places);
}

Model Model::Hollow() const {
  Model hollow;
  if (!tree_name_.empty()) {
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=" +
        tree_name_ + "/></rdf:RDF></x:xmpmeta>";
    Done(xmp_parse(Raw(hollow.handle_), packet.data(), packet.size()));
  }
  hollow.tree_name_ = tree_name_;
  hollow.declared_ = declared_;
  hollow.kept_apart_ = kept_apart_;
  hollow.counts_touches_ = false;
  hollow.revision_ = revision_;
  hollow.multilingual_ = multilingual_;
  hollow.repaired_ = repaired_;
  return hollow;
}

std::optional<std::string> Model::NamespaceOf(std::string_view prefix) const {
  if (const auto declared = declared_.find(prefix); declared != declared_.end()) {
    return declared->second;
  }
  return GetNamespaceURI(std::string(prefix));
}

std::string Model::PropertyUri(std::string uri, std::string_view local_name) const {
  // An alias that the packet does not hold stands for what it names, as other readers take it.
  const bool is_kept = std::ranges::any_of(kept_apart_, [&](const KeptName& kept) {
    return kept.uri == uri && kept.local == local_name;
  });
  return is_kept ? MaskedUri(uri) : uri;
}

std::string Model::ToolkitName(const std::string& uri, std::string_view local_name) const {
  const TextOut prefix;
  // The toolkit's prefix ends with the colon.
  if (!Found(xmp_namespace_prefix(uri.c_str(), prefix))) Fail(ParseResultNotFound);
  return prefix.Text().append(local_name);
}

std::string Model::PacketName(const std::string& toolkit_name) const {
  const std::size_t colon = toolkit_name.find(':');
  if (colon == std::string::npos) return toolkit_name;
  std::optional<std::string> uri = GetNamespaceURI(toolkit_name.substr(0, colon));
  const auto kept = std::ranges::find_if(
      kept_apart_, [&](const KeptName& name) { return uri == MaskedUri(name.uri); });
  if (kept != kept_apart_.end()) uri = kept->uri;
  for (const auto& [prefix, declared_uri] : declared_) {
    if (declared_uri == uri) return prefix + toolkit_name.substr(colon);
  }
  // An alias that the packet gained under a prefix that the toolkit knows.
  if (kept != kept_apart_.end()) return ToolkitName(kept->uri, toolkit_name.substr(colon + 1));
  return toolkit_name;
}

void Model::Declare(const Namespaces& namespaces) {
  for (const auto& [prefix, uri] : namespaces) declared_.insert_or_assign(prefix, uri);
}

void Model::DeclareMissing(const Namespaces& namespaces) {
  for (const auto& [prefix, uri] : namespaces) declared_.try_emplace(prefix, uri);
}

void Model::KeepNamesApart(const std::vector<KeptName>& names) {
  for (const KeptName& name : names) {
    const bool is_kept = std::ranges::any_of(kept_apart_, [&](const KeptName& kept) {
      return kept.uri == name.uri && kept.local == name.local;
    });
    if (is_kept) continue;
    // A packet that holds such a name has made it known, but a model may hold a copy alone. The
    // answer is false for a namespace that is known already.
    const TextOut prefix;
    Found(xmp_register_namespace(MaskedUri(name.uri).c_str(), std::string(kMaskedPrefix).c_str(),
                                 prefix));
    kept_apart_.push_back(name);
  }
}

bool Model::StandsBesideAnotherName(const Address& property) const {
  // The toolkit names a top-level property with its prefix.
  const std::string local = property.path.substr(property.path.find(':') + 1);
  const auto alias = std::ranges::find_if(kept_apart_, [&](const KeptName& kept) {
    return property.uri == MaskedUri(kept.uri) && local == kept.local;
  });
  const bool is_alias = alias != kept_apart_.end();
  const std::string& base_uri = is_alias ? alias->base_uri : property.uri;
  const std::string& base_local = is_alias ? alias->base_local : local;
  // The aliases of the property that the model holds, this one among them.
  u32 held = 0;
  for (const KeptName& kept : kept_apart_) {
    if (kept.base_uri == base_uri && kept.base_local == base_local) {
      held += Has({MaskedUri(kept.uri), kept.local}) ? 1 : 0;
    }
  }
  // What an alias stands for is there, or another alias; or an alias of this property.
  return held > 1 || (held == 1 && (!is_alias || Has({base_uri, base_local})));
}

std::string Model::SerializeToBuffer(Layout layout) const {
  const TextOut packet;
  Done(xmp_serialize(Raw(handle_), packet, static_cast<u32>(layout), 0));
  return WithNamesUnmasked(WithDeclaredPrefixes(packet.Text()), kept_apart_);
}

std::string Model::WithDeclaredPrefixes(std::string text) const {
  // The packet's own prefixes, so that its paths mean the same once it has been written. Those of
  // the markup stay.
  constexpr std::string_view kMarkupUris[] = {"adobe:ns:meta/",
                                              "http://www.w3.org/1999/02/22-rdf-syntax-ns#"};
  const auto is_markup = [&](std::string_view uri) { return std::ranges::count(kMarkupUris, uri); };
  Namespaces written = DeclaredNamespaces(text);
  const auto prefix_of = [&](const std::string& uri) {
    return std::ranges::find(written, uri, [](const auto& binding) { return binding.second; });
  };
  const auto rename = [&](Namespaces::iterator from, const std::string& to) {
    text = WithPrefixRenamed(std::move(text), from->first, to);
    const std::string uri = std::move(from->second);
    written.erase(from);
    written.emplace(to, uri);
  };
  for (const auto& [prefix, uri] : declared_) {
    auto current = prefix_of(uri);
    if (is_markup(uri) || current == written.end() || current->first == prefix) continue;
    // Where two packets of one file bind the prefix apart, another namespace of the text has it.
    if (const auto taken = written.find(prefix); taken != written.end()) {
      if (is_markup(taken->second)) continue;
      std::string free;
      for (u32 n = 1; written.contains(free = prefix + '_' + std::to_string(n) + '_');) ++n;
      rename(taken, free);
      current = prefix_of(uri);
    }
    rename(current, prefix);
  }
  return text;
}

void Model::Touch(const Address& address) {
  if (!counts_touches_) return;
  PropertyKey key = KeyOf(address);
  // The toolkit takes an alias that is not held apart for what it stands for.
  if (const std::optional<KeptName> alias = AsKeptAlias(key.uri, key.local, {})) {
    key = {alias->base_uri, alias->base_local};
  }
  if (std::ranges::find(touched_, key) == touched_.end()) touched_.push_back(std::move(key));
}

std::optional<Node> Model::Get(const Address& address) const {
  const TextOut value;
  u32 bits = 0;
  const bool found =
      xmp_get_property(Raw(handle_), address.uri.c_str(), address.path.c_str(), value, &bits);
  if (!Found(found)) return std::nullopt;
  return Node{value.Text(), bits};
}

bool Model::Has(const Address& address) const {
  return Found(xmp_has_property(Raw(handle_), address.uri.c_str(), address.path.c_str()));
}

u32 Model::CountArrayItems(const Address& array) const {
  u32 count = 0;
  while (Has(array.Item(count + 1))) ++count;
  return count;
}

std::optional<std::string> Model::GetLocalizedText(const Address& array,
                                                   const std::string& language) const {
  const TextOut chosen, text;
  u32 bits = 0;
  const bool found = xmp_get_localized_text(Raw(handle_), array.uri.c_str(), array.path.c_str(), "",
                                            language.c_str(), chosen, text, &bits);
  if (!Found(found)) return std::nullopt;
  return text.Text();
}

bool Model::IsEmpty() const {
  // The first step over the namespaces tells, and reads out nothing.
  const auto options = static_cast<XmpIterOptions>(XMP_ITER_JUSTCHILDREN | XMP_ITER_JUSTLEAFNAME);
  const auto iterator = Owned<xmp_iterator_free>(xmp_iterator_new(Raw(handle_), "", "", options));
  const bool has_namespace = xmp_iterator_next(iterator.get(), nullptr, nullptr, nullptr, nullptr);
  Done(xmp_get_error() == 0);
  return !has_namespace;
}

std::vector<Child> Model::Properties() const {
  std::vector<Child> properties;
  ForEachChild(Raw(handle_), {}, [&](const std::string& uri, const std::string&, const Node&) {
    ForEachChild(Raw(handle_), {uri}, [&](const std::string&, const std::string& name, Node node) {
      properties.push_back({name, {uri, name}, std::move(node)});
    });
  });
  return properties;
}

std::vector<Child> Model::Children(const Address& parent) const {
  std::vector<Child> children;
  u32 items = 0;
  ForEachChild(Raw(handle_), parent, [&](const std::string&, std::string step, Node node) {
    if (step.starts_with('[')) {
      children.push_back({{}, parent.Item(++items), std::move(node)});
      return;
    }
    if (step.starts_with('?')) step.erase(0, 1);
    Address address = node.Is(kQualifier) ? parent.Qualifier(step) : parent.Field(step);
    children.push_back({std::move(step), std::move(address), std::move(node)});
  });
  return children;
}

void Model::Set(const Address& address, const std::string& value, u32 options) {
  ++revision_;
  Touch(address);
  multilingual_ |= address.path.ends_with(kLanguageQualifier) && value != kDefaultLanguage;
  Done(xmp_set_property(Raw(handle_), address.uri.c_str(), address.path.c_str(), value.c_str(),
                        options));
}

void Model::InsertItemAfter(const Address& array, u32 number, const std::string& value) {
  ++revision_;
  Touch(array);
  Done(xmp_set_array_item(Raw(handle_), array.uri.c_str(), array.path.c_str(), Narrow<i32>(number),
                          value.c_str(), XMP_PROP_ARRAY_INSERT_AFTER));
}

void Model::SetLocalizedText(const Address& array, const std::string& language,
                             const std::string& text) {
  ++revision_;
  Touch(array);
  multilingual_ |= language != kDefaultLanguage;
  Done(xmp_set_localized_text(Raw(handle_), array.uri.c_str(), array.path.c_str(), "",
                              language.c_str(), text.c_str(), kSimple));
}

void Model::Delete(const Address& address) {
  ++revision_;
  Touch(address);
  Done(xmp_delete_property(Raw(handle_), address.uri.c_str(), address.path.c_str()));
}

}  // namespace cux::metablocks::xmp

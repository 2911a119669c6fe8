#pragma once

#include "cux/parser.h"
#include "paths/language/query_parser.h"

namespace cux {

/// The layer over every parser class: a request with a null path list is refused before the class
/// sees it, since a class takes a path that ends at it for itself, and a root would remove the
/// whole file. The empty list, which "/" gives, still addresses the parser itself.
template <class Parser>
class RefusingNullPaths : public Parser {
 public:
  using Parser::Parser;

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override {
    return path ? Parser::GetValueAt(path, value) : ParseResultNullArgument;
  }

  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override {
    return path ? Parser::SetValueAt(path, value) : ParseResultNullArgument;
  }

  Result RemoveAt(CuxPathBlockList_i* path) override {
    return path ? Parser::RemoveAt(path) : ParseResultNullArgument;
  }

  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override {
    return path ? Parser::GetChildNamesAt(path, names) : ParseResultNullArgument;
  }

  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override {
    return path ? Parser::GetChildNamesExAt(path, names) : ParseResultNullArgument;
  }

  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override {
    if (path) return Parser::ExistsAt(path, exists);
    if (exists) *exists = false;
    return ParseResultNullArgument;
  }
};

/// Gives a parser the text form of each request: the text is parsed and handed to the list form.
/// Only SetValue passes on a success other than ResultOk.
template <class Base>
class WithTextPaths : public Base {
 public:
  using Base::Base;
  template <class Self>
  using Outermost = RefusingNullPaths<Self>;

  Result GetValue(const char16_t* path, CuxVariant_i* value) override {
    return PlainSuccess(OnText(path, [&](auto* list) { return this->GetValueAt(list, value); }));
  }

  Result SetValue(const char16_t* path, CuxVariant_i* value) override {
    return OnText(path, [&](auto* list) { return this->SetValueAt(list, value); });
  }

  Result Remove(const char16_t* path) override {
    return PlainSuccess(OnText(path, [&](auto* list) { return this->RemoveAt(list); }));
  }

  Result GetChildNames(const char16_t* path, CuxVariant_i* names) override {
    return PlainSuccess(
        OnText(path, [&](auto* list) { return this->GetChildNamesAt(list, names); }));
  }

  Result GetChildNamesEx(const char16_t* path, CuxVariant_i* names) override {
    return this->GetChildNames(path, names);
  }

  Result Exists(const char16_t* path, bool* exists) override {
    const Result result = OnText(path, [&](auto* list) { return this->ExistsAt(list, exists); });
    if (Failed(result) && exists) *exists = false;
    return PlainSuccess(result);
  }

 protected:
  /// How this parser reads a path text: ParsedPath with its format code.
  virtual Ref<CuxPathBlockList_i> ParseText(const char16_t* text) = 0;

  template <class Request>
  Result OnText(const char16_t* text, Request&& request) {
    return RuntimeBoundary([&] { return request(ParseText(text).Get()); });
  }
};

/// The same for a root, whose extended listing has a list form of its own, and whose Exists starts
/// from false.
template <class Base>
class WithRootTextPaths : public WithTextPaths<Base> {
 public:
  Result GetChildNamesEx(const char16_t* path, CuxVariant_i* names) override {
    return PlainSuccess(
        this->OnText(path, [&](auto* list) { return this->GetChildNamesExAt(list, names); }));
  }

  Result Exists(const char16_t* path, bool* exists) override {
    if (exists) *exists = false;
    return WithTextPaths<Base>::Exists(path, exists);
  }
};

}  // namespace cux

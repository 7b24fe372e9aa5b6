#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "lib/json.h"

namespace wv {

// One method of a parsed class; the body keeps its braces (a function-try-block's runs from its
// "try" through its last handler) and is absent when none was found.
struct ParsedMethod {
  std::string name;
  std::string signature;
  std::optional<std::string> body;
  // The class that declares it, as "Outer::Inner", empty outside every class: the header parse
  // gives it, and the implementation parse takes bodies only from that class's definitions.
  // Absent from older callers.
  std::optional<std::string> owner;
  // Whether its class declares other methods of the name too: only then do the parameter types
  // alone tell which definition is its own. The header parse gives it; absent from older callers,
  // it is taken as unknown.
  std::optional<bool> overloaded;

  static constexpr std::string_view kName = "ParsedMethod";
  static constexpr auto fields() {
    return std::tuple{
        field("name", &ParsedMethod::name), field("signature", &ParsedMethod::signature),
        field("body", &ParsedMethod::body), trailing_field("owner", &ParsedMethod::owner),
        trailing_field("overloaded", &ParsedMethod::overloaded)};
  }
};

struct ParsedCppFile {
  std::string class_name;
  std::optional<std::string> parent;
  std::string header;
  std::optional<std::string> impl_content;
  std::vector<ParsedMethod> methods;

  static constexpr std::string_view kName = "ParsedCppFile";
  static constexpr auto fields() {
    return std::tuple{field("class_name", &ParsedCppFile::class_name),
                      field("parent", &ParsedCppFile::parent),
                      field("header", &ParsedCppFile::header),
                      field("impl_content", &ParsedCppFile::impl_content),
                      field("methods", &ParsedCppFile::methods)};
  }
};

// Reads the class name, the first public base and the methods of an Unreal header. Each
// declaration is read whole across lines, from its UFUNCTION(...) or first word to its ";" or the
// end of its body, and a method is named after the word before its own parameter list; comments,
// literals, preprocessor lines and code under "#if 0" count for nothing. A method its class
// declares without a body takes the body of its own definition later in the header. Never fails:
// text that is not C++ gives few or no methods. The path only names the class when the header
// does not.
ParsedCppFile parse_cpp_header(std::string_view content, std::optional<std::string_view> file_path);

// Gives each method the body of its definition in the implementation code: "Class::Name(...)"
// outside any function's body, followed by its own block; calls and declarations without a block
// give nothing. A method that names its owner takes, only when it has no body of its own, the
// definition of that class whose parameter types and const match its signature, or its class's
// only definition of a name the class declares once, whatever the spelling of its types; one
// without an owner takes the definition of the class that defines most of the methods. A method
// whose definition is not found keeps its body.
std::vector<ParsedMethod> parse_cpp_impl(std::vector<ParsedMethod> methods,
                                         std::string_view content);

ojson parsed_methods_json(std::span<const ParsedMethod> methods);
ojson parsed_cpp_file_json(const ParsedCppFile& file);

}  // namespace wv

#include "commands/cpp_parse.h"

#include <algorithm>
#include <unordered_map>

#include "commands/cpp_code.h"
#include "commands/cpp_declarations.h"
#include "commands/cpp_signature.h"
#include "lib/unicode.h"

namespace wv {
namespace {

// One run of white space of at least one character; nullopt when there is none at pos.
std::optional<std::size_t> required_spaces(std::string_view text, std::size_t pos) {
  const std::size_t end = skip_spaces(text, pos);
  if (end == pos) return std::nullopt;
  return end;
}

struct Word {
  std::string_view text;
  std::size_t end;
};

// A whole word starting at pos; nullopt when pos holds no word character.
std::optional<Word> required_word(std::string_view text, std::size_t pos) {
  const std::size_t end = word_end(text, pos);
  if (end == pos) return std::nullopt;
  return Word{text.substr(pos, end - pos), end};
}

// After "class": white space, a word ending in "_API" (with something before it), white space
// and the class's own word.
std::optional<Word> exported_class_name(std::string_view text, std::size_t after_class) {
  const auto api_at = required_spaces(text, after_class);
  if (!api_at) return std::nullopt;
  const auto api = required_word(text, *api_at);
  if (!api || api->text.size() <= 4 || !api->text.ends_with("_API")) return std::nullopt;
  const auto name_at = required_spaces(text, api->end);
  if (!name_at) return std::nullopt;
  return required_word(text, *name_at);
}

// After the class name: optional white space, ":", optional white space, "public", white space
// and the base's word.
std::optional<Word> public_base(std::string_view text, std::size_t after_name) {
  std::size_t pos = skip_spaces(text, after_name);
  if (pos >= text.size() || text[pos] != ':') return std::nullopt;
  pos = skip_spaces(text, pos + 1);
  if (!text.substr(pos).starts_with("public")) return std::nullopt;
  const auto base_at = required_spaces(text, pos + 6);
  if (!base_at) return std::nullopt;
  return required_word(text, *base_at);
}

// The first "class X_API Name" in the text; with_base also asks for ": public Base" after it and
// gives the base. "class" needs no word boundary before it.
std::optional<std::string_view> first_class_match(std::string_view text, bool with_base) {
  for (std::size_t at = text.find("class"); at != std::string_view::npos;
       at = text.find("class", at + 1)) {
    const auto name = exported_class_name(text, at + 5);
    if (!name) continue;
    if (!with_base) return name->text;
    if (const auto base = public_base(text, name->end)) return base->text;
  }
  return std::nullopt;
}

// The last path component without its last extension; "Unknown" when there is no component.
std::string file_stem(std::optional<std::string_view> path) {
  std::string_view rest = path.value_or("");
  const std::size_t kept = rest.find_last_not_of("/\\");
  rest = kept == std::string_view::npos ? std::string_view() : rest.substr(0, kept + 1);
  const std::size_t slash = rest.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  if (last.empty() || last == "..") return "Unknown";
  const std::size_t dot = last.rfind('.');
  return std::string(dot == 0 || dot == std::string_view::npos ? last : last.substr(0, dot));
}

// The text with each run of white space made one blank, and none at either end. The text only
// shrinks, so it is rewritten in place.
std::string single_spaced(std::string text) {
  std::size_t out = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = skip_spaces(text, pos);
    if (end > pos) {
      if (out > 0 && end < text.size()) text[out++] = ' ';
      pos = end;
      continue;
    }
    const std::size_t size = decode_utf8(text, pos).size;
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(pos), size,
                text.begin() + static_cast<std::ptrdiff_t>(out));
    out += size;
    pos += size;
  }
  text.resize(out);
  return text;
}

bool has_word(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !is_word_byte(text[at - 1])) &&
        (end == text.size() || !is_word_byte(text[end]))) {
      return true;
    }
  }
  return false;
}

// Marked UFUNCTION, virtual or an override, or written with its body: a method of its class, unless
// it is a friend.
bool is_marked_method(const Declaration& d) {
  return d.has_body || d.ufunction || has_word(d.head, "virtual") || has_word(d.head, "override");
}

// What the header does with a name: whether a method of it is listed, and how many times the
// listed method's class declares it in its body (before one is listed, the class of its first
// declaration); and, once listed, its definitions outside their class. A class is known by its
// hash: two classes' hashes alike are as rare as to matter nothing, and no class's name is copied.
struct NameUse {
  bool listed = false;
  std::size_t class_hash = 0;
  std::size_t declarations = 0;
  std::vector<Definition> definitions;
};

// What a body shows: an empty "{}" shows nothing worth keeping.
std::optional<std::string> shown_body(std::string_view body) {
  if (body.size() < 3) return std::nullopt;
  return std::string(body);
}

// Moves each item to its place, the one at order[k] to k, along the cycles of the order: no second
// list of them is built. The order is used up.
void put_in_order(std::vector<ParsedMethod>& methods, std::vector<std::size_t>& order) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    ParsedMethod held = std::move(methods[i]);
    std::size_t to = i;
    for (std::size_t from = order[to]; from != i; from = order[to]) {
      methods[to] = std::move(methods[from]);
      order[to] = to;
      to = from;
    }
    methods[to] = std::move(held);
    order[to] = to;
  }
}

// The methods in order of first appearance, one per name. Each is named and cut in the code;
// its signature is shown without comments, its body as written. A method its class declares
// without a body takes the body of its own definition after the class.
std::vector<ParsedMethod> header_methods(std::string_view content, const DeclarationCode& code) {
  // Every declaration has a parameter list of its own, so it stands before one of the "(": their
  // number bounds how many there are, and neither the names nor the list grow by copying.
  const auto declarations =
      static_cast<std::size_t>(std::count(code.code.begin(), code.code.end(), '(') +
                               std::count(code.later.begin(), code.later.end(), '('));
  std::unordered_map<std::string_view, NameUse> names;
  names.reserve(declarations);
  std::vector<ParsedMethod> methods;
  methods.reserve(declarations);
  // Where each starts: the later alternatives of #if groups are read last, then put in place.
  std::vector<std::size_t> starts;
  // Each listed method's entry in the names, so that no name is looked up again: the entries of
  // the table stay where they are.
  std::vector<const NameUse*> uses;
  const std::hash<std::string_view> hash;
  read_declarations(code, [&](const Declaration& d) {
    const std::string_view name = content.substr(code.offset(d.name), d.name.size());
    const auto at = static_cast<std::size_t>(d.name.data() - d.head.data());
    const bool outside = class_before(d.head, at).has_value();
    const bool friended = has_word(d.head, "friend");
    // Declared in its class's body, where its owner is the scope.
    const bool in_body = !outside && !friended;
    const bool method = !friended && is_marked_method(d);
    if (!in_body && !method) return;
    const auto [it, added] = names.try_emplace(name);
    NameUse& use = it->second;
    if (method && !use.listed) {
      std::string owner = declared_owner(d);
      if (const std::size_t owner_hash = hash(owner); added || use.class_hash != owner_hash) {
        use.class_hash = owner_hash;
        use.declarations = 0;
      }
      use.listed = true;
      use.declarations += in_body ? 1 : 0;
      std::optional<std::string> body;
      if (d.body) body = shown_body(content.substr(code.offset(*d.body), d.body->size()));
      methods.push_back({std::string(name), single_spaced(code.shown(content, d.head)),
                         std::move(body), std::move(owner), std::nullopt});
      starts.push_back(code.offset(d.head));
      uses.push_back(&use);
      return;
    }
    if (added) {
      use.class_hash = hash(d.scope);
    } else if (method && d.body && outside) {
      use.definitions.push_back({std::string(d.scope), d.head, d.name,
                                 content.substr(code.offset(*d.body), d.body->size())});
    }
    if (in_body && hash(d.scope) == use.class_hash) ++use.declarations;
  });
  for (std::size_t i = 0; i < methods.size(); ++i) {
    ParsedMethod& method = methods[i];
    method.overloaded = uses[i]->declarations > 1;
    if (method.body || uses[i]->definitions.empty()) continue;
    if (const Definition* own = own_definition(*method.owner, method.signature, method.overloaded,
                                               uses[i]->definitions)) {
      method.body = shown_body(own->body);
    }
  }
  if (code.later.empty()) return methods;
  std::vector<std::size_t> order(methods.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });
  put_in_order(methods, order);
  return methods;
}

}  // namespace

ParsedCppFile parse_cpp_header(std::string_view content,
                               std::optional<std::string_view> file_path) {
  ParsedCppFile file;
  const auto name = first_class_match(content, false);
  file.class_name = name ? std::string(*name) : file_stem(file_path);
  if (const auto parent = first_class_match(content, true)) file.parent.emplace(*parent);
  DeclarationCode code = declaration_code(content);
  file.methods = header_methods(content, code);
  // The code's buffer, already in memory and of the text's size, takes the text back: a second
  // buffer as large would be mapped anew page by page.
  file.header = std::move(code.code);
  file.header.assign(content);
  return file;
}

ojson parsed_methods_json(std::span<const ParsedMethod> methods) {
  ojson list = ojson::array();
  for (const ParsedMethod& method : methods) {
    list.push_back(ojson{{"name", method.name},
                         {"signature", method.signature},
                         {"body", method.body},
                         {"owner", method.owner},
                         {"overloaded", method.overloaded}});
  }
  return list;
}

ojson parsed_cpp_file_json(const ParsedCppFile& file) {
  return ojson{{"class_name", file.class_name},
               {"parent", file.parent},
               {"header", file.header},
               {"impl_content", file.impl_content},
               {"methods", parsed_methods_json(file.methods)}};
}

}  // namespace wv

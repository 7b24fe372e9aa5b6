#include <sodium.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "commands/dispatcher.h"
#include "lib/files.h"
#include "lib/paths.h"
#include "lib/protect.h"
#include "lib/utf8.h"

namespace wv {
namespace {

// The providers' keys, each protected and written as lower-case hex: {"keys": {provider: hex}}.
struct KeyStore {
  json keys = json::object();
  // The file is there but could not be read as a store: saving over it would lose its entries.
  bool damaged = false;
};

std::filesystem::path key_store_path() {
  try {
    return data_directory() / "api_keys.json";
  } catch (const Error&) {
    return "api_keys.json";
  }
}

// The "keys" object of a store's text, or nothing when the text is not a store.
std::optional<json> parse_key_store(std::string_view text) {
  // nlohmann skips a byte-order mark; a file that starts with one is not a store.
  if (!is_valid_utf8(text) || text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  int keys_members = 0;
  const json value = json::parse(
      text,
      [&keys_members](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed == "keys") ++keys_members;
        return true;
      },
      false);
  if (value.is_discarded() || !value.is_object() || keys_members != 1) return std::nullopt;
  const json& keys = value["keys"];
  if (!keys.is_object()) return std::nullopt;
  for (const auto& [provider, sealed] : keys.items()) {
    if (!sealed.is_string()) return std::nullopt;
  }
  return keys;
}

KeyStore load_key_store() {
  const auto path = key_store_path();
  KeyStore store;
  const auto text = read_file(path);
  if (!text) {
    std::error_code ec;
    store.damaged = std::filesystem::exists(path, ec) || ec;
    return store;
  }
  if (auto keys = parse_key_store(*text)) {
    store.keys = std::move(*keys);
  } else {
    store.damaged = text->find_first_not_of(" \t\r\n") != std::string::npos;
  }
  return store;
}

// Keeps an unreadable store's entries by moving the file aside before a new one is written.
void set_aside_damaged_store() {
  const auto path = key_store_path();
  std::error_code ec;
  std::filesystem::rename(path, std::filesystem::path(path) += ".bad", ec);
  if (ec) throw Error(os_error_text(ec.value()));
}

void save_key_store(const json& keys) {
  write_whole_file(key_store_path(), to_json_text(json{{"keys", keys}}), 0600,
                   WriteMode::replace_private);
}

std::string to_hex(std::string_view bytes) {
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                 bytes.size());
  hex.pop_back();
  return hex;
}

// A byte of the stored text as a quoted character, escaped the way the texts have always shown
// it: the byte read as the code point of the same value.
std::string quoted_character(unsigned char byte) {
  switch (byte) {
    case '\0':
      return "'\\0'";
    case '\t':
      return "'\\t'";
    case '\n':
      return "'\\n'";
    case '\r':
      return "'\\r'";
    case '\'':
      return "'\\''";
    case '\\':
      return "'\\\\'";
    default:
      break;
  }
  if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F) || byte == 0xAD) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%x", byte);
    return wv::format("'\\u{{{}}}'", hex);
  }
  if (byte < 0x80) return std::string{'\'', static_cast<char>(byte), '\''};
  return std::string{'\'', static_cast<char>(0xC0 | (byte >> 6)),
                     static_cast<char>(0x80 | (byte & 0x3F)), '\''};
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) throw Error("Odd number of digits");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int pair[2];
    for (std::size_t k = 0; k < 2; ++k) {
      const auto c = static_cast<unsigned char>(hex[i + k]);
      pair[k] = hex_digit(c);
      if (pair[k] < 0) {
        throw Error(wv::format("Invalid character {} at position {}", quoted_character(c), i + k));
      }
    }
    bytes.push_back(static_cast<char>(pair[0] * 16 + pair[1]));
  }
  return bytes;
}

ojson save_api_key(const Call& call) {
  const auto provider = call.arg<std::string>("provider");
  const auto key = call.arg<std::string>("key");
  // An empty key is protected too, so a broken protection shows before anything is written.
  const std::string sealed = to_hex(protect(key));
  KeyStore store = load_key_store();
  if (store.damaged) set_aside_damaged_store();
  if (key.empty()) {
    store.keys.erase(provider);
  } else {
    store.keys[provider] = sealed;
  }
  save_key_store(store.keys);
  return nullptr;
}

ojson load_api_key(const Call& call) {
  const auto provider = call.arg<std::string>("provider");
  const KeyStore store = load_key_store();
  const auto it = store.keys.find(provider);
  if (it == store.keys.end()) return nullptr;
  std::string clear = unprotect(from_hex(it->get<std::string>()));
  if (!is_valid_utf8(clear)) throw Error("invalid utf-8 sequence");
  return clear;
}

constexpr std::array kKeyCommands = {
    Command{"save_api_key", Run::sync, save_api_key},
    Command{"load_api_key", Run::sync, load_api_key},
};

}  // namespace

std::span<const Command> key_commands() { return kKeyCommands; }

}  // namespace wv

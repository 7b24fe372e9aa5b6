/*
 * Helpers for page calls made as requests: creating and comparing the key, reading the request
 * body according to its encoding, and turning a command's outcome into a status and a body.
 */
#include "platform/page_calls.h"

#include <sodium.h>

#include "lib/error.h"
#include "lib/json.h"
#include "platform/gzip.h"

namespace wv {

std::string random_key() {
  if (sodium_init() < 0) throw Error("libsodium could not start");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  // sodium_bin2hex writes 64 hex digits plus a terminating NUL into the 65-byte buffer, so the
  // string is 64 characters long.
  return hex;
}

bool key_matches(std::string_view presented, std::string_view key) {
  // An empty key matches nothing, not even an empty presentation. Sizes are compared first because
  // sodium_memcmp reads the same length from both.
  return !key.empty() && presented.size() == key.size() &&
         sodium_memcmp(presented.data(), key.data(), key.size()) == 0;
}

bool bearer_matches(std::string_view authorization, std::string_view key) {
  constexpr std::string_view kBearer = "Bearer ";
  return authorization.starts_with(kBearer) &&
         key_matches(authorization.substr(kBearer.size()), key);
}

std::variant<std::string, int> invoke_arguments(std::string_view encoding, std::string body) {
  if (encoding == "identity") {
    if (body.size() > kInvokeBodyLimit) return 413;
    return body;
  }
  // Only identity and gzip are read; any other encoding answers 415.
  if (encoding != "gzip") return 415;
  auto inflated = gunzip(body, kInvokeBodyLimit);
  if (const auto* failure = std::get_if<InflateFailure>(&inflated)) {
    // An inflated body past the limit answers 413; any other inflate failure answers 400.
    return *failure == InflateFailure::TooLarge ? 413 : 400;
  }
  return std::move(std::get<std::string>(inflated));
}

InvokeAnswer invoke_answer(Outcome outcome) {
  if (outcome.ok) return {200, std::move(outcome.body)};
  return {400, to_json_text(json(outcome.body))};
}

}  // namespace wv

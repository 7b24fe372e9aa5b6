#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "platform/invocation.h"

namespace wv {

// Page calls made as requests, to the browser host and to the window's own scheme alike:
// POST /ipc/<command> with the arguments' JSON as the body (gzip-compressed when large) and the
// host's key as a bearer token.

// Larger than any argument the page sends (a whole header and implementation text, an import
// folder's files), small enough that no call can take the memory of the machine.
inline constexpr std::size_t kInvokeBodyLimit = 64 * 1024 * 1024;
inline constexpr std::string_view kInvokePrefix = "/ipc/";

// A new key of 64 hex digits.
std::string random_key();

// Whether the presented key is the key, compared in constant time.
bool key_matches(std::string_view presented, std::string_view key);

// Whether an Authorization header presents the key as a bearer token.
bool bearer_matches(std::string_view authorization, std::string_view key);

// The arguments' text of a body sent with that Content-Encoding, or the status refusing it. The
// limit holds for the inflated size, so a small compressed body cannot grow past it.
std::variant<std::string, int> invoke_arguments(std::string_view encoding, std::string body);

struct InvokeAnswer {
  int status;
  std::string body;
};

// A result answers 200 with its JSON; a refusal 400 with its text as a JSON string.
InvokeAnswer invoke_answer(Outcome outcome);

}  // namespace wv

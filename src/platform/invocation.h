#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/json.h"

namespace wv {

// The answer to one page call: the result as JSON text, or an error text.
struct Outcome {
  bool ok;
  std::string body;
};

using Reply = std::function<void(Outcome)>;

struct Invocation {
  std::string name;
  json args;
  Reply reply;
  // Keys written twice in the arguments' text (the value keeps the last one).
  std::vector<KeyPath> repeated_keys = {};

  void resolve(const ojson& result) const { reply({true, to_json_text(result)}); }
  void reject(std::string error) const { reply({false, std::move(error)}); }
};

}  // namespace wv

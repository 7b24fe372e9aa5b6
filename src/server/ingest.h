#pragma once

#include <string>

#include "lib/sql.h"
#include "server/payload.h"

namespace wv {

// A graph that sends one node or pin id twice within a function. The body is at fault, not the
// database: the post is refused whole, naming the id.
struct RepeatedId : Error {
  using Error::Error;
};

// Writes a received Blueprint (project, Blueprint, asset data, variables, functions with their
// graphs and node signatures) inside the caller's transaction and answers the Blueprint's id.
// The first failing statement throws its Error, a repeated id a RepeatedId; nothing here begins,
// commits or rolls back.
// `body` is the text the payload was read from; it is let go before the widget tree and data
// table are stored, so the payload's texts must not be read after the call.
std::string save_blueprint_payload(const Db& db, const BlueprintPayload& payload,
                                   std::string& body);

}  // namespace wv

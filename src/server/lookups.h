#pragma once

#include <optional>
#include <string>

#include "lib/json.h"
#include "lib/sql.h"

namespace wv {

// The pin signature of a node by its function name, as a NodeInfo record: a stored signature
// first, then a node of any stored graph. Nothing when neither knows the name; throws Error
// only when the found node's pin statement cannot be prepared or bound.
std::optional<ojson> find_node_info(const Db& db, const std::string& name);

// The project's C++ classes with their method counts; throws Error on any failure, so that no
// partial list is sent.
ojson list_cpp_class_summaries(const Db& db, const std::string& project_id);

// One class with its header and methods. Nothing when the class cannot be read; throws Error
// when its methods cannot.
std::optional<ojson> find_cpp_class_detail(const Db& db, const std::string& id);

}  // namespace wv

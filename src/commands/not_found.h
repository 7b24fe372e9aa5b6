#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/error.h"
#include "lib/sql.h"

namespace wv {

// An item that commands act on by its id, and how to look it up.
struct ItemKind {
  std::string_view name;
  std::string_view lookup;
};

inline constexpr ItemKind kProjectItem{"Project", "SELECT 1 FROM projects WHERE id = ?1"};
inline constexpr ItemKind kBlueprintItem{"Blueprint", "SELECT 1 FROM blueprints WHERE id = ?1"};
inline constexpr ItemKind kGroupItem{"Group", "SELECT 1 FROM bp_groups WHERE id = ?1"};
inline constexpr ItemKind kFunctionItem{"Function", "SELECT 1 FROM functions WHERE id = ?1"};
inline constexpr ItemKind kCardItem{"Card", "SELECT 1 FROM cards WHERE id = ?1"};
inline constexpr ItemKind kDesignItem{"Design", "SELECT 1 FROM designs WHERE id = ?1"};
inline constexpr ItemKind kComponentItem{"Component",
                                         "SELECT 1 FROM design_components WHERE id = ?1"};
inline constexpr ItemKind kStepItem{"Step", "SELECT 1 FROM design_steps WHERE id = ?1"};
// A step of one design, ?2 = the design's id.
inline constexpr ItemKind kDesignStepItem{
    "Step", "SELECT 1 FROM design_steps WHERE id = ?1 AND design_id = ?2"};
inline constexpr ItemKind kCppClassItem{"C++ class", "SELECT 1 FROM cpp_classes WHERE id = ?1"};
inline constexpr ItemKind kPinItem{"Pin", "SELECT 1 FROM pins WHERE id = ?1"};

// The error of a command whose item is not there: "Function not found: " and the cause.
inline Error not_found(std::string_view kind, std::string_view cause = "Query returned no rows") {
  return Error(std::string(kind) + " not found: " + std::string(cause));
}

// Checked before a change, so a page acting on an item that is gone hears so and nothing is
// written. The values after the id bind ?2, ... of a lookup that also names the item's owner.
template <class... Owner>
void require_item(const Db& db, const ItemKind& kind, const std::string& id,
                  const Owner&... owner) {
  try {
    db.one(kind.lookup, id, owner...);
  } catch (const Error& e) {
    throw not_found(kind.name, e.message);
  }
}

// A link that may be left out: only an id that is given has to name an item.
template <class... Owner>
void require_item(const Db& db, const ItemKind& kind, const std::optional<std::string>& id,
                  const Owner&... owner) {
  if (id) require_item(db, kind, *id, owner...);
}

}  // namespace wv

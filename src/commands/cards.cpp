#include <array>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "commands/text_bases.h"
#include "lib/ids.h"

namespace wv {
namespace {

struct CreateCardInput {
  std::string project_id;
  std::string kind;
  std::string title;
  std::optional<std::string> body;
  std::optional<std::string> blueprint_id;
  std::optional<std::string> function_id;
  std::optional<std::string> created_by;

  static constexpr std::string_view kName = "CreateCardInput";
  static constexpr auto fields() {
    return std::tuple{field("project_id", &CreateCardInput::project_id),
                      field("kind", &CreateCardInput::kind),
                      field("title", &CreateCardInput::title),
                      field("body", &CreateCardInput::body),
                      field("blueprint_id", &CreateCardInput::blueprint_id),
                      field("function_id", &CreateCardInput::function_id),
                      field("created_by", &CreateCardInput::created_by)};
  }
};

// The description and the links tell an absent field (keep) from a null one (clear).
struct UpdateCardInput {
  std::optional<std::string> kind;
  std::optional<std::string> status;
  std::optional<std::string> title;
  std::optional<std::optional<std::string>> body;
  std::optional<std::optional<std::string>> blueprint_id;
  std::optional<std::optional<std::string>> function_id;

  static constexpr std::string_view kName = "UpdateCardInput";
  static constexpr auto fields() {
    return std::tuple{field("kind", &UpdateCardInput::kind),
                      field("status", &UpdateCardInput::status),
                      field("title", &UpdateCardInput::title),
                      field("body", &UpdateCardInput::body),
                      field("blueprint_id", &UpdateCardInput::blueprint_id),
                      field("function_id", &UpdateCardInput::function_id)};
  }
};

// The hash of each field as the caller read it (a link's id, the empty text for none); see
// require_texts. A pane that changed the title over a title since changed elsewhere is refused
// as a description is.
struct CardTextBases {
  std::optional<TextHash> kind;
  std::optional<TextHash> title;
  std::optional<TextHash> body;
  std::optional<TextHash> blueprint_id;
  std::optional<TextHash> function_id;

  static constexpr std::string_view kName = "CardTextBases";
  static constexpr bool kOnlyKnownFields = true;
  static constexpr auto fields() {
    return std::tuple{field("kind", &CardTextBases::kind), field("title", &CardTextBases::title),
                      field("body", &CardTextBases::body),
                      field("blueprint_id", &CardTextBases::blueprint_id),
                      field("function_id", &CardTextBases::function_id)};
  }
};

constexpr std::string_view kCardColumns =
    "id, project_id, kind, status, title, body, blueprint_id, function_id, created_by, "
    "order_index, created_at, updated_at";

// Members are set one by one, not from a list of pairs: a list is copied whole, and a
// description can be megabytes. Room for all is made first: the members' vector copies its
// pairs when it grows, since their const keys cannot move.
ojson card_record(const Statement& row) {
  ojson card = ojson::object();
  card.get_ref<ojson::object_t&>().reserve(12);
  card["id"] = row.text(0);
  card["project_id"] = row.text(1);
  card["kind"] = row.text(2);
  card["status"] = row.text(3);
  card["title"] = row.text(4);
  if (std::optional<std::string> body = row.optional_text(5)) {
    card["body"] = std::move(*body);
  } else {
    card["body"] = nullptr;
  }
  card["blueprint_id"] = row.optional_text(6);
  card["function_id"] = row.optional_text(7);
  card["created_by"] = row.text(8);
  card["order_index"] = row.integer(9);
  card["created_at"] = row.integer(10);
  card["updated_at"] = row.integer(11);
  return card;
}

// A description bound without a copy.
std::optional<Borrowed> borrowed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return Borrowed{*text};
}

ojson read_card_by_id(const Db& db, const std::string& id) {
  return card_record(db.one(wv::format("SELECT {} FROM cards WHERE id = ?1", kCardColumns), id));
}

ojson list_cards(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto db = call.db();
  Statement stmt = db->prepare(wv::format(
      "SELECT {} FROM cards WHERE project_id = ?1 ORDER BY order_index ASC, created_at ASC",
      kCardColumns));
  stmt.bind(project_id);
  ojson list = ojson::array();
  while (stmt.step()) list.push_back(card_record(stmt));
  return list;
}

ojson create_card(const Call& call) {
  const auto input = call.arg<CreateCardInput>("input");
  const auto db = call.db();
  require_item(*db, kProjectItem, input.project_id);
  require_item(*db, kBlueprintItem, input.blueprint_id);
  require_item(*db, kFunctionItem, input.function_id);
  const std::string id = new_uuid();
  // The position is taken inside the insert, after every card the project already has: a card
  // is stored with its place or not at all, never left behind an error. A largest position that
  // is not an integer places the card first.
  db->run(
      "INSERT INTO cards (id, project_id, kind, status, title, body, blueprint_id, function_id, "
      "created_by, order_index) VALUES (?1, ?2, ?3, 'open', ?4, ?5, ?6, ?7, ?8, "
      "(SELECT CASE typeof(m) WHEN 'integer' THEN MAX(m, 0) + 1 ELSE 1 END FROM "
      "(SELECT COALESCE(MAX(order_index), 0) AS m FROM cards WHERE project_id = ?2)))",
      id, input.project_id, input.kind, input.title, borrowed(input.body), input.blueprint_id,
      input.function_id, input.created_by.value_or("user"));
  return read_card_by_id(*db, id);
}

ojson update_card(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto input = call.arg<UpdateCardInput>("input");
  const auto bases = call.arg<std::optional<CardTextBases>>("baseHashes");
  const auto db = call.db();
  // Sent with bases, the update is checked and written whole or not at all.
  std::optional<Transaction> whole;
  if (bases) whole.emplace(*db);
  // Every id is checked before the first change, so a refused update writes nothing.
  require_item(*db, kCardItem, id);
  require_item(*db, kBlueprintItem, input.blueprint_id.value_or(std::nullopt));
  require_item(*db, kFunctionItem, input.function_id.value_or(std::nullopt));
  if (bases) require_texts(*db, "cards", id, *bases);
  if (input.kind) {
    db->run("UPDATE cards SET kind = ?1, updated_at = unixepoch() WHERE id = ?2", *input.kind, id);
  }
  if (input.status) {
    db->run("UPDATE cards SET status = ?1, updated_at = unixepoch() WHERE id = ?2", *input.status,
            id);
  }
  if (input.title) {
    db->run("UPDATE cards SET title = ?1, updated_at = unixepoch() WHERE id = ?2", *input.title,
            id);
  }
  if (input.body) {
    db->run("UPDATE cards SET body = ?1, updated_at = unixepoch() WHERE id = ?2",
            borrowed(*input.body), id);
  }
  if (input.blueprint_id) {
    db->run("UPDATE cards SET blueprint_id = ?1, updated_at = unixepoch() WHERE id = ?2",
            *input.blueprint_id, id);
  }
  if (input.function_id) {
    db->run("UPDATE cards SET function_id = ?1, updated_at = unixepoch() WHERE id = ?2",
            *input.function_id, id);
  }
  ojson card = read_card_by_id(*db, id);
  if (whole) whole->commit();
  return card;
}

ojson delete_card(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  db->run("DELETE FROM cards WHERE id = ?1", id);
  return nullptr;
}

ojson reorder_cards(const Call& call) {
  const auto ids = call.arg<std::vector<std::string>>("orderedIds");
  const auto db = call.db();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    db->run("UPDATE cards SET order_index = ?1 WHERE id = ?2", static_cast<std::int64_t>(i),
            ids[i]);
  }
  return nullptr;
}

constexpr std::array kCardCommands = {
    Command{"list_cards", Run::sync, list_cards},
    Command{"create_card", Run::sync, create_card},
    Command{"update_card", Run::sync, update_card},
    Command{"delete_card", Run::sync, delete_card},
    Command{"reorder_cards", Run::sync, reorder_cards},
};

}  // namespace

std::span<const Command> card_commands() { return kCardCommands; }

}  // namespace wv

/*
 * Writes the planning part of a project export: cards go out as Markdown files with front matter,
 * one folder per card kind, and each design goes out as a Markdown and JSON pair. card_file_stems
 * settles every card's file stem ahead of time. write_cards_section then uses those stems through
 * card_stem, which falls back to a stem made from title and id for a card missing from the map.
 * write_designs_section reads each design's components and top-level steps once, renders them both
 * ways from the same rows, and returns the designs to its caller.
 */
#include <filesystem>
#include <map>

#include "commands/export.h"
#include "commands/export_files.h"
#include "lib/format.h"
#include "lib/rows.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// One design_components row; the optional fields let design_markdown leave out the part for a
// missing value.
struct ComponentRow {
  std::string kind;
  std::string name;
  std::optional<std::string> type_info;
  std::optional<std::string> default_val;
  std::optional<std::string> description;
};

// One top-level design step; completed comes from a flag column and renders as "[x]" or "[ ]".
struct StepRow {
  std::string title;
  std::optional<std::string> pseudocode;
  std::optional<std::string> instructions;
  bool completed = false;
};

// A name looked up for a card's front matter; any failure leaves the line out.
std::optional<std::string> blueprint_name_by_id(const Db& db, const std::string& id) {
  return first_text(db, "SELECT name FROM blueprints WHERE id = ?1", id);
}

// Same lookup as blueprint_name_by_id, for the "function:" line of the front matter.
std::optional<std::string> function_name_by_id(const Db& db, const std::string& id) {
  return first_text(db, "SELECT name FROM functions WHERE id = ?1", id);
}

// A kind the table refuses can still not name a folder outside "cards".
std::string card_folder(std::string_view kind) {
  if (kind == "bug") return "Bugs";
  if (kind == "note") return "Notes";
  if (kind == "design") return "Designs";
  if (kind == "feature") return "Features";
  // Two unknown kinds that sanitize to the same text share a folder; card_file_stems groups by
  // this same result, so their stems still differ within it.
  return sanitize_file_name(kind);
}

std::vector<ComponentRow> read_components(const Db& db, const std::string& design_id) {
  // Rows come in order_index order, so the Markdown list and the JSON array keep the same order.
  return collect_rows(
      db,
      "SELECT kind, name, type_info, default_val, description FROM design_components WHERE "
      "design_id = ?1 ORDER BY order_index ASC",
      design_id, [](const Statement& row) {
        return ComponentRow{row.text(0), row.text(1), row.optional_text(2), row.optional_text(3),
                            row.optional_text(4)};
      });
}

// Only the top-level steps travel; sub-steps appear in no exported file.
std::vector<StepRow> read_steps(const Db& db, const std::string& design_id) {
  return collect_rows(
      db,
      "SELECT title, pseudocode, instructions, completed FROM design_steps WHERE design_id = ?1 "
      "AND parent_id IS NULL ORDER BY order_index ASC",
      design_id, [](const Statement& row) {
        return StepRow{row.text(0), row.optional_text(1), row.optional_text(2), row.flag(3)};
      });
}

// Each section appears only when it has content. A component named "speed" of kind "var" with
// type_info "float" and default "1.0" renders as "- **speed** (var) `float` = 1.0".
std::string design_markdown(const DesignRow& design, const std::vector<ComponentRow>& components,
                            const std::vector<StepRow>& steps) {
  std::string md = wv::format("# {}\n\n", design.title);
  if (design.overview) md += wv::format("{}\n\n", *design.overview);
  if (design.notes) md += wv::format("## Notes\n\n{}\n\n", *design.notes);
  if (!components.empty()) {
    md += "## Components\n\n";
    for (const ComponentRow& c : components) {
      md += wv::format("- **{}** ({})", c.name, c.kind);
      if (c.type_info) md += wv::format(" `{}`", *c.type_info);
      if (c.default_val) md += wv::format(" = {}", *c.default_val);
      if (c.description) md += wv::format(" — {}", *c.description);
      md += "\n";
    }
    md += "\n";
  }
  if (!steps.empty()) {
    md += "## Steps\n\n";
    for (const StepRow& s : steps) {
      // A completed step titled "Load" renders as "- [x] **Load**", followed by its instructions
      // as a quote and its pseudocode in a fence.
      md += wv::format("- {} **{}**\n", s.completed ? "[x]" : "[ ]", s.title);
      if (s.instructions) md += wv::format("  > {}\n", *s.instructions);
      if (s.pseudocode) md += wv::format("  ```\n  {}\n  ```\n", *s.pseudocode);
    }
    md += "\n";
  }
  return md;
}

// Carries the same rows as the Markdown, plus the design id and the export marker set to
// kExportFormatVersion.
json design_document(const DesignRow& design, const std::vector<ComponentRow>& components,
                     const std::vector<StepRow>& steps) {
  json component_list = json::array();
  for (const ComponentRow& c : components) {
    component_list.push_back(json{{"default_val", c.default_val},
                                  {"description", c.description},
                                  {"kind", c.kind},
                                  {"name", c.name},
                                  {"type_info", c.type_info}});
  }
  json step_list = json::array();
  for (const StepRow& s : steps) {
    step_list.push_back(json{{"completed", s.completed},
                             {"instructions", s.instructions},
                             {"pseudocode", s.pseudocode},
                             {"title", s.title}});
  }
  return json{{"components", std::move(component_list)},
              {"id", design.id},
              {"notes", design.notes},
              {"overview", design.overview},
              {"steps", std::move(step_list)},
              {"title", design.title},
              {kExportMarker, kExportFormatVersion}};
}

}  // namespace

// Reads the cards in the same order as write_cards_section and groups them by card_folder, so
// stems only need to be distinct within one folder.
CardStems card_file_stems(const Db& db, const std::string& project_id) {
  struct Card {
    std::string id;
    std::string folder;
    WantedName wanted;
  };
  const std::vector<Card> cards = collect_rows(
      db,
      "SELECT id, kind, title FROM cards WHERE project_id = ?1 ORDER BY order_index ASC, id ASC",
      project_id, [](const Statement& row) {
        return Card{row.text(0), card_folder(row.text(1)),
                    card_wanted_name(row.text(2), row.text(0))};
      });
  // Pointers into cards stay valid because cards is const and is never resized after this point.
  std::map<std::string, std::vector<const Card*>> by_folder;
  for (const Card& card : cards) by_folder[card.folder].push_back(&card);

  CardStems stems;
  for (const auto& [folder, folder_cards] : by_folder) {
    std::vector<WantedName> wanted;
    for (const Card* card : folder_cards) wanted.push_back(card->wanted);
    const std::vector<std::string> names =
        folder_file_stems(wanted, std::string_view(".md").size());
    // The stems line up with folder_cards by position, since wanted was filled in that same order.
    for (std::size_t i = 0; i < names.size(); ++i) stems[folder_cards[i]->id] = names[i];
  }
  return stems;
}

// An id missing from the map gets card_file_stem(title, id) instead of a settled stem.
std::string card_stem(const CardStems& stems, std::string_view title, const std::string& id) {
  const auto it = stems.find(id);
  return it == stems.end() ? card_file_stem(title, id) : it->second;
}

void write_cards_section(const Db& db, ExportOutput& out, const std::string& project_id,
                         const CardStems& card_stems) {
  // The order matches card_file_stems, though each file's name comes from the stem map by id.
  Statement stmt = db.prepare(
      "SELECT id, kind, status, title, body, blueprint_id, function_id, created_by, order_index, "
      "created_at, updated_at\n"
      "             FROM cards WHERE project_id = ?1 ORDER BY order_index ASC, id ASC");
  stmt.bind(project_id);
  while (stmt.step()) {
    const std::string id = stmt.text(0);
    const std::string kind = stmt.text(1);
    const std::string status = stmt.text(2);
    const std::string title = stmt.text(3);
    const std::optional<std::string> body = stmt.optional_text(4);
    const std::optional<std::string> blueprint_id = stmt.optional_text(5);
    const std::optional<std::string> function_id = stmt.optional_text(6);
    const std::string created_by = stmt.text(7);
    const std::int64_t order = stmt.integer(8);

    // Front matter goes between "---" lines; only the title is quoted.
    std::string md = "---\n";
    md += wv::format("id: {}\n", id);
    md += wv::format("kind: {}\n", kind);
    md += wv::format("status: {}\n", status);
    md += wv::format("title: \"{}\"\n", title);
    md += wv::format("created_by: {}\n", created_by);
    md += wv::format("order: {}\n", order);
    // A blueprint or function line is written only when the id is set and its name lookup returns
    // a value.
    if (blueprint_id) {
      if (const auto name = blueprint_name_by_id(db, *blueprint_id)) {
        md += wv::format("blueprint: {}\n", *name);
      }
    }
    if (function_id) {
      if (const auto name = function_name_by_id(db, *function_id)) {
        md += wv::format("function: {}\n", *name);
      }
    }
    md += "---\n\n";
    // A null body leaves a file that holds only the front matter.
    md += body.value_or("");

    // The folder comes from the same card_folder result the stems were grouped by, so each stem is
    // unique in the folder it lands in.
    const fs::path folder = out.create_folder(fs::path("cards") / card_folder(kind));
    out.write_text(folder / (card_stem(card_stems, title, id) + ".md"), md);
  }
}

std::vector<DesignRow> write_designs_section(const Db& db, ExportOutput& out,
                                             const std::string& project_id) {
  // The designs folder is created even for a project with no designs.
  const fs::path folder = out.create_folder("designs");
  std::vector<DesignRow> designs = collect_rows(
      db,
      "SELECT id, title, overview, notes FROM designs WHERE project_id = ?1 ORDER BY title ASC, "
      "id ASC",
      project_id, [](const Statement& row) {
        return DesignRow{row.text(0), row.text(1), row.optional_text(2), row.optional_text(3)};
      });
  // stems[i] belongs to designs[i]; names are made from titles in title-then-id order, with
  // kPairExtensionBytes reserved for the extensions.
  const std::vector<std::string> stems =
      stems_by_name(designs, &DesignRow::title, kPairExtensionBytes);
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const DesignRow& design = designs[i];
    // Two more queries run for each design; both renderings share their results.
    const std::vector<ComponentRow> components = read_components(db, design.id);
    const std::vector<StepRow> steps = read_steps(db, design.id);
    const std::string& file = stems[i];
    out.write_text(folder / (file + ".md"), design_markdown(design, components, steps));
    out.write_json(folder / (file + ".json"), design_document(design, components, steps));
  }
  return designs;
}

}  // namespace wv

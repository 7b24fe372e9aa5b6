/*
 * Writes each Blueprint of a project as a folder under "blueprints" holding a "_blueprint" JSON
 * document and Markdown summary, plus one Markdown note and one JSON document per function or
 * event, all read from the database. write_blueprints_section reads the Blueprints in name order
 * and derives distinct folder names from them. For each Blueprint it derives distinct stems from
 * its functions in event-first, name order. function_place repeats the same queries and
 * derivations, so for unchanged rows it yields the same folder and stem the export used. Notes
 * link to cards through the card stems the caller passes in.
 */
#include <filesystem>

#include "commands/export.h"
#include "commands/export_files.h"
#include "commands/graph_read.h"
#include "commands/not_found.h"
#include "lib/error.h"
#include "lib/format.h"
#include "lib/unicode.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// One row of the functions table; flags is filled from is_event, archived and completed in that
// order.
struct FunctionRow {
  std::string id;
  std::string name;
  FunctionFlags flags;
  std::optional<std::string> notes;
};

// One local variable; function stays empty when the variables were read for a single function.
struct LocalVariable {
  std::string function;  // filled only for the Blueprint's summary
  std::string name;
  std::string type;
  std::optional<std::string> default_value;
};

// True only for a present text with something besides spaces, so "   " or an absent value writes
// no section.
bool has_text(const std::optional<std::string>& text) {
  return text && !trim_spaces(*text).empty();
}

// An absent value shows as "-" in a table cell, while a present empty string stays an empty cell.
std::string_view or_dash(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view("-");
}

// Wraps the text in a code fence and ends with a blank line, so the next section starts apart.
std::string fenced(std::string_view text) { return wv::format("```\n{}\n```\n\n", text); }

// Name order matters: it decides which of two Blueprints whose names clash after sanitizing keeps
// the plain folder name and which gets " (2)".
std::vector<BlueprintRow> read_blueprints(const Db& db, const std::string& project_id) {
  return collect_rows(
      db,
      "SELECT id, name, bp_class, ue_path, archived, completed, group_id FROM blueprints WHERE "
      "project_id = ?1 ORDER BY name ASC",
      project_id, [](const Statement& row) {
        return BlueprintRow{row.text(0), row.text(1), row.optional_text(2), row.optional_text(3),
                            row.flag(4), row.flag(5), row.optional_text(6)};
      });
}

// Only non-local variables (is_local NULL or 0); the same array feeds both the JSON document and
// the summary table.
json read_variables(const Db& db, const std::string& blueprint_id) {
  return collect_rows(
      db,
      "SELECT name, var_type, default_value, category, is_replicated FROM variables WHERE "
      "blueprint_id = ?1 AND (is_local IS NULL OR is_local = 0) ORDER BY category ASC, name ASC",
      blueprint_id, [](const Statement& row) {
        return json{{"name", row.text(0)},
                    {"type", row.text(1)},
                    {"default", row.optional_text(2)},
                    {"category", row.optional_text(3)},
                    {"replicated", row.flag(4)}};
      });
}

// The inner join drops any local whose function_id matches no function row, and gives each kept
// local its function's name.
std::vector<LocalVariable> read_blueprint_locals(const Db& db, const std::string& blueprint_id) {
  return collect_rows(
      db,
      "SELECT v.name, v.var_type, v.default_value, f.name FROM variables v JOIN functions f ON "
      "f.id = v.function_id WHERE v.blueprint_id = ?1 AND v.is_local = 1 ORDER BY f.name ASC, "
      "v.name ASC",
      blueprint_id, [](const Statement& row) {
        return LocalVariable{row.text(3), row.text(0), row.text(1), row.optional_text(2)};
      });
}

std::vector<LocalVariable> read_function_locals(const Db& db, const std::string& function_id) {
  return collect_rows(
      db,
      "SELECT name, var_type, default_value FROM variables WHERE function_id = ?1 AND is_local = "
      "1 ORDER BY name ASC",
      function_id, [](const Statement& row) {
        return LocalVariable{"", row.text(0), row.text(1), row.optional_text(2)};
      });
}

// Events come first, then names; this order decides which of two clashing function names keeps the
// plain stem.
std::vector<FunctionRow> read_functions(const Db& db, const std::string& blueprint_id) {
  return collect_rows(
      db,
      "SELECT id, name, is_event, archived, completed, notes FROM functions WHERE blueprint_id = "
      "?1 ORDER BY is_event DESC, name ASC",
      blueprint_id, [](const Statement& row) {
        return FunctionRow{row.text(0),
                           row.text(1),
                           {row.flag(2), row.flag(3), row.flag(4)},
                           row.optional_text(5)};
      });
}

// The class and path lines appear only when present, and each table only when it has rows.
std::string blueprint_summary(const BlueprintRow& bp, const json& variables,
                              const std::vector<LocalVariable>& locals) {
  std::string md = wv::format("# {}\n\n", bp.name);
  if (bp.bp_class) md += wv::format("**Class:** {}\n\n", *bp.bp_class);
  if (bp.ue_path) md += wv::format("**UE Path:** {}\n\n", *bp.ue_path);
  if (!variables.empty()) {
    md += "## Variables\n\n";
    md += "| Name | Type | Default | Category | Replicated |\n";
    md += "|------|------|---------|----------|------------|\n";
    for (const json& v : variables) {
      // A null default or category shows "-"; any non-null value is read as a string.
      const auto text_or_dash = [&](const char* key) {
        return v[key].is_null() ? std::string("-") : v[key].get<std::string>();
      };
      md += markdown_row({v["name"].get<std::string>(), v["type"].get<std::string>(),
                          text_or_dash("default"), text_or_dash("category"),
                          v["replicated"].get<bool>() ? "✓" : ""});
    }
    md += "\n";
  }
  if (!locals.empty()) {
    md += "## Local Variables\n\n";
    md += "| Function | Name | Type | Default |\n";
    md += "|----------|------|------|---------|\n";
    for (const LocalVariable& v : locals) {
      md += markdown_row({v.function, v.name, v.type, or_dash(v.default_value)});
    }
    md += "\n";
  }
  return md;
}

// Lists the function's cards in order_index order as wiki links to their file stems; without cards
// it returns an empty string, so no empty heading is written.
std::string cards_block(const Db& db, const std::string& function_id, const CardStems& card_stems) {
  Statement stmt = db.prepare(
      "SELECT title, kind, id FROM cards WHERE function_id = ?1 ORDER BY order_index ASC");
  stmt.bind(function_id);
  std::string lines;
  while (stmt.step()) {
    // Kept in a named string because card_kind_label returns unknown kinds as a view into its
    // argument.
    const std::string kind = stmt.text(1);
    lines += wv::format("- [[{}]] ({})\n", card_stem(card_stems, stmt.text(0), stmt.text(2)),
                        card_kind_label(kind));
  }
  return lines.empty() ? lines : "## Cards\n\n" + lines + "\n";
}

// Sections come in a fixed order: header, local variables, BGL, pseudocode, notes, cards; each is
// left out when empty.
std::string function_note(const Db& db, const BlueprintRow& bp, const FunctionRow& fn,
                          const CardStems& card_stems) {
  // The cached texts are a convenience of the note: any failure reads as no cache.
  const std::optional<BglCache> cache = read_bgl_cache(db, fn.id);
  const std::vector<LocalVariable> locals = read_function_locals(db, fn.id);

  std::string md = wv::format("# {}\n\n", fn.name);
  md += wv::format("**Blueprint:** {}  \n", bp.name);
  md += wv::format("**Type:** {}\n\n", fn.flags.is_event ? "Event" : "Function");
  if (!locals.empty()) {
    md += "## Local Variables\n\n";
    md += "| Name | Type | Default |\n";
    md += "|------|------|---------|\n";
    for (const LocalVariable& v : locals)
      md += markdown_row({v.name, v.type, or_dash(v.default_value)});
    md += "\n";
  }
  // The BGL text is required in the cache but may be blank, so only non-space text gets a section.
  if (cache && !trim_spaces(cache->bgl_text).empty()) {
    md += "## BGL\n\n" + fenced(cache->bgl_text);
  }
  if (cache && has_text(cache->pseudo_text)) {
    md += "## Pseudocode\n\n" + fenced(*cache->pseudo_text);
  }
  if (has_text(fn.notes)) md += wv::format("## Notes\n\n{}\n", *fn.notes);
  md += cards_block(db, fn.id, card_stems);
  return md;
}

// Blueprint names are unique, but their sanitized or cut forms need not be.
std::vector<std::string> blueprint_folders(const std::vector<BlueprintRow>& blueprints) {
  return stems_by_name(blueprints, &BlueprintRow::name, 0);
}

// A function never takes the stem of the Blueprint's own two files.
std::vector<std::string> function_stems(const std::vector<FunctionRow>& functions) {
  // Each stem names both "x.md" and "x.json", so room for the longer ".json" is kept; reserving
  // "_blueprint" turns a function of that name into "_blueprint (2)".
  return stems_by_name(functions, &FunctionRow::name, kPairExtensionBytes, {"_blueprint"});
}

// Pairs a row with its stem by index and throws not_found("Function") when the id is absent, for a
// Blueprint id as well.
template <class Row>
std::string name_of(const std::vector<Row>& rows, const std::vector<std::string>& names,
                    const std::string& id) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == id) return names[i];
  }
  throw not_found("Function");
}

}  // namespace

// Every stem of the folder is recomputed, since a stem depends on the other names: "A/B" and "A:B"
// both sanitize to "A_B", and the later one in order gets "A_B (2)".
FunctionPlace function_place(const Db& db, const std::string& project_id,
                             const std::string& blueprint_id, const std::string& function_id) {
  const std::vector<BlueprintRow> blueprints = read_blueprints(db, project_id);
  const std::vector<FunctionRow> functions = read_functions(db, blueprint_id);
  return {name_of(blueprints, blueprint_folders(blueprints), blueprint_id),
          name_of(functions, function_stems(functions), function_id)};
}

json function_graph_json(const Db& db, const std::string& function_id) {
  return read_function_graph<json>(db, function_id, BadRow::fails);
}

// The JSON document of one function: its flags, graph and name, plus the export marker holding the
// format version.
json function_document(const std::string& id, const std::string& name, FunctionFlags flags,
                       json graph) {
  return json{{"archived", flags.archived},         {"completed", flags.completed},
              {"graph", std::move(graph)},          {"id", id},
              {"is_event", flags.is_event},         {"name", name},
              {kExportMarker, kExportFormatVersion}};
}

// Each cell is written as it is between pipes: {"a", "b"} gives "| a | b |" and a line feed.
std::string markdown_row(std::initializer_list<std::string_view> cells) {
  std::string row = "|";
  for (std::string_view cell : cells) row += wv::format(" {} |", cell);
  return row + "\n";
}

// The four known kinds are capitalized; any other kind comes back unchanged, as a view into the
// argument.
std::string_view card_kind_label(std::string_view kind) {
  if (kind == "bug") return "Bug";
  if (kind == "design") return "Design";
  if (kind == "note") return "Note";
  if (kind == "feature") return "Feature";
  return kind;
}

// Returns the Blueprint rows it exported, in name order.
std::vector<BlueprintRow> write_blueprints_section(const Db& db, ExportOutput& out,
                                                   const std::string& project_id,
                                                   const CardStems& card_stems) {
  const std::vector<BlueprintRow> blueprints = read_blueprints(db, project_id);
  const std::vector<std::string> folders = blueprint_folders(blueprints);
  for (std::size_t b = 0; b < blueprints.size(); ++b) {
    const BlueprintRow& bp = blueprints[b];
    const fs::path folder = out.create_folder(fs::path("blueprints") / folders[b]);
    const json variables = read_variables(db, bp.id);
    // Absent class, path and group are written as JSON null.
    out.write_json(folder / "_blueprint.json", json{{"archived", bp.archived},
                                                    {"bp_class", bp.bp_class},
                                                    {"completed", bp.completed},
                                                    {"group_id", bp.group_id},
                                                    {"id", bp.id},
                                                    {"name", bp.name},
                                                    {"ue_path", bp.ue_path},
                                                    {"variables", variables},
                                                    {kExportMarker, kExportFormatVersion}});
    out.write_text(folder / "_blueprint.md",
                   blueprint_summary(bp, variables, read_blueprint_locals(db, bp.id)));

    const std::vector<FunctionRow> functions = read_functions(db, bp.id);
    const std::vector<std::string> stems = function_stems(functions);
    for (std::size_t i = 0; i < functions.size(); ++i) {
      const FunctionRow& fn = functions[i];
      const std::string& file = stems[i];
      // The note and the document share one stem, differing only in extension.
      out.write_text(folder / (file + ".md"), function_note(db, bp, fn, card_stems));
      out.write_json(folder / (file + ".json"),
                     function_document(fn.id, fn.name, fn.flags, function_graph_json(db, fn.id)));
    }
  }
  return blueprints;
}

}  // namespace wv

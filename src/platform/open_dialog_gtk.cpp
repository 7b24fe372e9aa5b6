/*
 * Shows GTK's native file chooser for a page call and answers the call later, from the chooser's
 * response signal. The options are read first, so a mistyped one rejects the call before any
 * dialog exists. The response handler and this function share a heap Request that carries the call
 * and the multiple flag. The signal's destroy notify frees that Request, and the handler drops the
 * dialog's reference once it has resolved the call.
 */
#include "platform/open_dialog_gtk.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/json.h"
#include "platform/open_dialog_options.h"

namespace wv {

void show_open_dialog(GtkWindow* parent, const Invocation& call) {
  OpenDialogOptions options;
  try {
    options = read_dialog_options(call.args);
  } catch (const Error& e) {
    call.reject(e.message);
    return;
  }
  const bool folder = options.directory.value_or(false);
  const bool multiple = options.multiple.value_or(false);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      options.title ? options.title->c_str() : nullptr, parent,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // Filters apply only when picking files; a folder chooser adds none. Each extension becomes a
  // glob, so {"Text", ["txt", "md"]} gives one filter named "Text" with the patterns "*.txt" and
  // "*.md".
  if (!folder) {
    for (const auto& filter : options.filters.value_or(std::vector<DialogFilter>{})) {
      GtkFileFilter* file_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(file_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions) {
        gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
      }
      gtk_file_chooser_add_filter(chooser, file_filter);
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

  struct Request {
    Invocation call;
    bool multiple;
  };
  // The Request outlives this function: release hands it to the signal connection, whose destroy
  // notify below deletes it.
  auto request = std::make_unique<Request>(Request{call, multiple});
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
        const auto& request = *static_cast<Request*>(data);
        // A cancel or close leaves null. With `multiple` unset, the answer is the first path of
        // the list, and an empty list leaves null; with it set, the whole list is sent, even when
        // empty.
        ojson result = nullptr;
        if (response == GTK_RESPONSE_ACCEPT) {
          GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
          ojson paths = ojson::array();
          for (GSList* item = files; item; item = item->next) {
            paths.push_back(static_cast<const char*>(item->data));
          }
          g_slist_free_full(files, g_free);
          if (request.multiple) {
            result = std::move(paths);
          } else if (!paths.empty()) {
            result = paths.front();
          }
        }
        request.call.resolve(result);
        g_object_unref(native);
      }),
      request.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Request> owned(static_cast<Request*>(data)); },
      GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace wv

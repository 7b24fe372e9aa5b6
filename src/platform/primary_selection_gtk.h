#pragma once

#include <optional>
#include <string>

struct _GtkClipboard;
struct _GtkWidget;
struct _GtkSelectionData;

namespace wv {

// The display's primary selection as the page's long texts want it. WebKit fills it with the
// page's selection as drawn, and a long text draws only the lines in view: the page hands over the
// whole selected text, which our process serves in place of WebKit's part. WebKit's content stays
// the owner: replacing it would have WebKit collapse the page's selection.
class PrimarySelection {
 public:
  PrimarySelection();
  ~PrimarySelection();
  PrimarySelection(const PrimarySelection&) = delete;
  PrimarySelection& operator=(const PrimarySelection&) = delete;

  // The text the page's selection stands for; nullopt once the page's selection has left it, when
  // the text stays until the selection next changes hands (the user's last selection).
  void want(std::optional<std::string> text);

 private:
  static void on_owner_change(_GtkClipboard* clipboard, void* event, void* self);
  static void on_request(_GtkWidget* widget, _GtkSelectionData* data, unsigned info, unsigned time,
                         void* self);
  void watch_requests();

  _GtkClipboard* clipboard_;
  unsigned long owner_watch_ = 0;
  // The widget through which GTK serves our process's selections, once it exists.
  _GtkWidget* server_ = nullptr;
  unsigned long request_watch_ = 0;
  std::optional<std::string> text_;
  bool left_ = false;
};

}  // namespace wv

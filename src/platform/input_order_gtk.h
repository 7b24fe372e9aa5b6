#pragma once

#include <functional>
#include <memory>

struct _GtkWidget;
struct _WebKitWebView;
struct _WebKitUserContentManager;

namespace wv {

// Keeps the window's input in the order the user gave it. WebKit hands the page one key at a
// time, each once the page has taken the one before, but a click at once: a click right after a
// fast burst of keys would overtake the keys still waiting and move the focus away from the box
// they were typed into. So the page tells the host of each key it takes, and while keys sent to
// the web view are not all taken, pointer input for the window (and any input after it) waits,
// in order. The hold lasts while the page still answers; a key it answers for with no keydown
// (which none of its scripts saw) is given up on once the page is seen idle, and a page that
// stops answering holds nothing back.
class InputOrder {
 public:
  // Watches the display's events from now on; the content manager is the view's.
  InputOrder(_GtkWidget* window, _WebKitWebView* view, _WebKitUserContentManager* content);
  ~InputOrder();
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;

  // A new page: keys the old one never took are not waited for.
  void forget_keys();

  // Runs `then` once the page has taken every key given to the window so far (at once when it
  // has): what is asked of the page then comes after those keys.
  void after_keys(std::function<void()> then);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace wv

#include "platform/display/KeyboardRouter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/ChromeLayout.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/WebModule.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform::display {

namespace {

bool shows(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.004; }

bool within(const ui::View* view, const ui::View* scope) {
  for (; view; view = view->superview())
    if (view == scope) return true;
  return false;
}

// Whether the person can see `view`: it and everything it lies in show, in a window.
bool onScreen(const ui::View* view) {
  for (; view; view = view->superview()) {
    if (!shows(*view)) return false;
    if (dynamic_cast<const ui::Window*>(view)) return true;
  }
  return false;
}

std::shared_ptr<ui::Popover> popoverOf(const ui::View& panel) {
  for (const auto& popover : ui::Popover::visiblePopovers())
    if (popover->containerView().get() == &panel) return popover;
  return nullptr;
}

bool isPopoverPanel(const ui::View& view) { return popoverOf(view) != nullptr; }

// Whether `view` lies in a view the popover showing in `panel` lets the person use beside it (a search
// field whose suggestions it shows), and took the keyboard there after the popover opened.
bool passedThrough(const ui::View* view, const ui::View& panel) {
  auto popover = popoverOf(panel);
  if (!popover || popover->editedWhenPresented().get() == view) return false;
  for (const auto& passthrough : popover->passthroughViews())
    if (auto shown = passthrough.lock(); shown && within(view, shown.get())) return true;
  return false;
}

// The first responder, when keys may reach it: on screen, and inside what holds the keys while anything
// is presented, or in a view its popover lets through.
ui::Responder* responder() {
  ui::Responder* r = ui::Responder::firstResponder();
  auto* view = dynamic_cast<ui::View*>(r);
  if (!r || !view) return r;
  if (!onScreen(view)) return nullptr;
  ui::View* scope = KeyboardRouter::keyScope();
  return !scope || within(view, scope) || passedThrough(view, *scope) ? r : nullptr;
}

// The alert that holds the keys, if one is up.
std::shared_ptr<ui::AlertView> topAlert() {
  auto alerts = ui::AlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

// The button Return presses, as the desktop's dialogs do: the only one, or the last.
int defaultButton(const ui::AlertView& alert) { return alert.numberOfButtons() - 1; }

// When each alert on screen was first drawn.
std::vector<std::pair<std::weak_ptr<ui::AlertView>, double>>& alertsSeen() {
  static std::vector<std::pair<std::weak_ptr<ui::AlertView>, double>> seen;
  return seen;
}

// Whether `press` may answer `alert`: a fresh press made once the alert had been seen a while.
bool answers(const ui::AlertView& alert, PressedKey press) {
  if (press.repeated) return false;
  double time = press.time < 0 ? foundation::Clock::monotonic() : press.time;
  for (const auto& [seen, at] : alertsSeen())
    if (seen.lock().get() == &alert) return time - at >= KeyboardRouter::kAlertSeenSeconds;
  return false;
}

// The windows that show, highest level first.
std::vector<ui::Window*> shownWindows() {
  std::vector<ui::Window*> windows = ui::Window::allWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](ui::Window* a, ui::Window* b) { return a->windowLevel() > b->windowLevel(); });
  windows.erase(std::remove_if(windows.begin(), windows.end(), [](ui::Window* w) { return !shows(*w); }), windows.end());
  return windows;
}

// The topmost presented view of the windows that `presented` accepts.
ui::View* topPresented(const std::function<bool(const ui::View&)>& presented) {
  for (ui::Window* window : shownWindows()) {
    const auto& subs = window->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
      if (shows(**it) && presented(**it)) return it->get();
  }
  return nullptr;
}

bool isPresented(const ui::View& view) {
  auto* sheet = dynamic_cast<const ui::ActionSheet*>(&view);
  return (sheet && sheet->isVisible()) || isPopoverPanel(view) || ui::ViewController::isSheetView(view);
}

ui::View* topSheet() {
  return topPresented([](const ui::View& view) { return ui::ViewController::isSheetView(view); });
}

// The cancel items the screens showing in a presented controller declare, the controller's own first.
void collectCancelItems(ui::ViewController* controller, std::vector<ui::BarButtonItem*>& items) {
  if (!controller) return;
  if (auto item = controller->cancelItem()) items.push_back(item.get());
  for (const auto& child : controller->visibleChildViewControllers()) collectCancelItems(child.get(), items);
}

// The bar items a sheet shows on its navigation bars and toolbars, in view order.
void collectBarItems(ui::View& view, std::vector<ui::BarButtonItem*>& items) {
  if (!shows(view)) return;
  if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
    if (auto top = bar->topItem()) {
      if (auto& left = top->leftBarButtonItem()) items.push_back(left.get());
      if (auto& right = top->rightBarButtonItem()) items.push_back(right.get());
    }
  } else if (auto* toolbar = dynamic_cast<ui::Toolbar*>(&view)) {
    for (const auto& item : toolbar->items()) items.push_back(item.get());
  }
  for (const auto& sub : view.subviews()) collectBarItems(*sub, items);
}

// The cancel item the screens of a presented view declare, while one of its bars shows it.
ui::BarButtonItem* shownCancelItem(ui::View& presented) {
  std::vector<ui::BarButtonItem*> shown, declared;
  collectBarItems(presented, shown);
  collectCancelItems(dynamic_cast<ui::ViewController*>(presented.viewController()), declared);
  for (ui::BarButtonItem* item : shown)
    if (std::find(declared.begin(), declared.end(), item) != declared.end()) return item;
  return nullptr;
}

// The back button a bar of a presented view draws (a screen pushed in a sheet), in view order.
ui::NavigationBar* shownBackBar(ui::View& view) {
  if (!shows(view)) return nullptr;
  if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
    auto top = bar->topItem();
    if (top && !top->leftBarButtonItem() && !top->hidesBackButton() && bar->backItem()) return bar;
  }
  for (const auto& sub : view.subviews())
    if (auto* bar = shownBackBar(*sub)) return bar;
  return nullptr;
}

// What Esc does in a presented view: on a pushed screen, a tap on the back button its bar shows (Esc goes
// back one screen as that button does, even where the pushed screen also shows a Close); else on the cancel
// item its screens declare, while a bar shows it.
bool cancelOrGoBack(ui::View& presented) {
  if (ui::NavigationBar* bar = shownBackBar(presented)) return ChromeLayout::tapBackButton(*bar);
  ui::BarButtonItem* item = shownCancelItem(presented);
  return item && item->tap();
}

bool takesFocus(ui::View& view) {
  if (auto* field = dynamic_cast<ui::TextField*>(&view)) return field->canBecomeFirstResponder();
  if (auto* text = dynamic_cast<ui::TextView*>(&view)) return text->canBecomeFirstResponder();
  if (dynamic_cast<ui::SearchBar*>(&view)) return true;
  return dynamic_cast<ui::WebView*>(&view) != nullptr;
}

// Gives the focus to a page's first control in its Tab order (its last with `true`), as the page's own walk
// does entering it; tells whether it has one.
constexpr const char* kFocusEndControl = R"JS((function (last) {
  var order = Array.prototype.filter.call(document.querySelectorAll(
      'a[href], area[href], button, input, select, textarea, iframe, summary, [tabindex], [contenteditable]'),
    function (e) { return e.tabIndex >= 0 && !e.disabled && e.type !== 'hidden' && e.getClientRects().length > 0; });
  // Positive tab indices first, in their order; then the rest in document order (the sort keeps it).
  function rank(e) { return e.tabIndex > 0 ? e.tabIndex : Number.MAX_SAFE_INTEGER; }
  order.sort(function (a, b) { return rank(a) - rank(b); });
  var target = order[last ? order.length - 1 : 0];
  if (target) target.focus();
  return target ? 'focused' : '';
}))JS";

// The stops Tab goes through, in view order; a stop's own subviews are none (a search bar's field, a text
// view's lines).
void collectStops(ui::View& view, std::vector<ui::View*>& stops) {
  if (!shows(view) || !view.isUserInteractionEnabled()) return;
  if (takesFocus(view)) {
    stops.push_back(&view);
    return;
  }
  for (const auto& sub : view.subviews()) collectStops(*sub, stops);
}

// The responder typing goes to: the first responder where keys may reach it; else, while a popover holds
// the keys, its first field, which takes the first responder role as a tap on it would (a person who
// opens a picker types into its search).
ui::Responder* typingResponder() {
  if (ui::Responder* r = responder()) return r;
  ui::View* scope = KeyboardRouter::keyScope();
  if (!scope || !isPopoverPanel(*scope)) return nullptr;
  std::vector<ui::View*> stops;
  collectStops(*scope, stops);
  for (ui::View* stop : stops)
    if (!dynamic_cast<ui::WebView*>(stop) && stop->becomeFirstResponder()) return responder();
  return nullptr;
}

foundation::UndoManager* undoManagerOfResponder() {
  ui::Responder* r = responder();
  return r ? r->undoManager() : nullptr;
}

}  // namespace

ui::View* KeyboardRouter::keyScope() {
  if (auto alert = topAlert()) return alert.get();
  return topPresented(isPresented);
}

void KeyboardRouter::screenDrawn(double time) {
  auto& seen = alertsSeen();
  seen.erase(std::remove_if(seen.begin(), seen.end(), [](const auto& entry) {
    auto alert = entry.first.lock();
    return !alert || !alert->isVisible();
  }), seen.end());
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    bool known = std::any_of(seen.begin(), seen.end(), [&](const auto& entry) { return entry.first.lock() == alert; });
    if (!known && onScreen(alert.get())) seen.emplace_back(alert, time);
  }
}

GtkWidget* KeyboardRouter::focusNext(bool backwards, GtkWidget* fromPage, FocusLanded landed) {
  auto landedAt = [&landed](GtkWidget* page) {
    if (landed) landed(page);
    return nullptr;
  };
  ui::View* scope = keyScope();
  if (!scope) scope = ui::Window::keyWindow();
  if (!scope) return landedAt(nullptr);
  std::vector<ui::View*> stops;
  collectStops(*scope, stops);
  if (stops.empty()) return landedAt(nullptr);
  const ui::View* current = fromPage ? nullptr : dynamic_cast<ui::View*>(responder());
  auto at = fromPage ? std::find_if(stops.begin(), stops.end(), [fromPage](ui::View* stop) {
    auto* web = dynamic_cast<ui::WebView*>(stop);
    return web && WebModule::widgetOf(web->engine()) == fromPage;
  }) : std::find(stops.begin(), stops.end(), current);
  std::size_t count = stops.size();
  std::size_t start = at == stops.end() ? (backwards ? 0 : count - 1) : std::size_t(at - stops.begin());
  for (std::size_t step = 1; step <= count; ++step) {
    ui::View* next = stops[(start + (backwards ? count - step : step)) % count];
    if (auto* web = dynamic_cast<ui::WebView*>(next)) {
      GtkWidget* page = WebModule::widgetOf(web->engine());
      if (!page) continue;
      if (ui::Responder* r = ui::Responder::firstResponder()) r->resignFirstResponder();
      // A busy page may take a while to answer: nothing waits for it meanwhile.
      std::weak_ptr<ui::WebView> view = web->sharedAs<ui::WebView>();
      web->evaluateJavaScriptLater(std::string(kFocusEndControl) + "(" + (backwards ? "true" : "false") + ")",
                                   [view, landed = std::move(landed)](const std::string&) {
                                     auto shown = view.lock();
                                     GtkWidget* widget = shown ? WebModule::widgetOf(shown->engine()) : nullptr;
                                     if (landed) landed(widget);
                                   });
      return page;
    }
    if (next == current || next->becomeFirstResponder()) return landedAt(nullptr);
  }
  return landedAt(nullptr);
}

bool KeyboardRouter::closePresentedScreen() {
  ui::Window* window = ui::Window::keyWindow();
  if (!window || keyScope()) return false;
  const auto& subs = window->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto* controller = dynamic_cast<ui::ViewController*>((*it)->viewController());
    if (!shows(**it) || !controller || !controller->presentingViewController()) continue;
    return cancelOrGoBack(**it);
  }
  return false;
}

bool KeyboardRouter::cancel(PressedKey press) {
  auto* bar = dynamic_cast<ui::SearchBar*>(responder());
  if (bar && bar->showsCancelButton() && bar->tapCancelButton()) return true;
  if (auto alert = topAlert()) {
    if (alert->cancelButtonIndex() >= 0 && answers(*alert, press)) alert->tapButton(alert->cancelButtonIndex());
    return true;
  }
  return false;
}

bool KeyboardRouter::closeSheet() {
  ui::View* scope = keyScope();
  if (!scope || scope != topSheet()) return false;
  return cancelOrGoBack(*scope);
}

bool KeyboardRouter::goBackInPopover() {
  ui::View* scope = keyScope();
  if (!scope || !isPopoverPanel(*scope)) return false;
  ui::NavigationBar* bar = shownBackBar(*scope);
  return bar && ChromeLayout::tapBackButton(*bar);
}

bool KeyboardRouter::escape(PressedKey press, TouchTranslator& touches) {
  return cancel(press) || (!touches.isTracking() && goBackInPopover()) || touches.escape() || closeSheet() ||
         closePresentedScreen();
}

bool KeyboardRouter::insertText(const std::string& text) {
  if (text.empty()) return false;
  // Under an alert nothing takes typing: Space presses only a button the person moved the focus to, and
  // nothing moves it among an alert's buttons.
  ui::Responder* r = typingResponder();
  // A text field holds one line: line breaks become Return.
  if (auto* field = dynamic_cast<ui::TextField*>(r)) {
    if (text == "\n" || text == "\r") return field->pressReturn();
    return field->insertText(text);
  }
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->insertText(text);
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) {
    if (text == "\n" || text == "\r") {
      bar->tapSearchButton();
      return true;
    }
    return bar->insertText(text);
  }
  return false;
}

bool KeyboardRouter::deleteBackward() {
  ui::Responder* r = typingResponder();
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->deleteBackward();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->deleteBackward();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->deleteBackward();
  return false;
}

bool KeyboardRouter::deleteForward() {
  ui::Responder* r = typingResponder();
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->deleteForward();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->deleteForward();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->deleteForward();
  return false;
}

bool KeyboardRouter::pressReturn(PressedKey press) {
  ui::Responder* r = responder();
  if (auto alert = topAlert(); alert && !r) return answers(*alert, press) && alert->tapButton(defaultButton(*alert));
  if (dynamic_cast<ui::TextView*>(r)) return insertText("\n");
  return insertText("\r");
}

bool KeyboardRouter::selectAll() {
  ui::Responder* r = typingResponder();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) {
    view->userSelectRange({0, foundation::text::utf16Length(view->text())});
    return true;
  }
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->selectAll();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->selectAll();
  return false;
}

std::string KeyboardRouter::selectedText() {
  ui::Responder* r = responder();
  if (auto* field = dynamic_cast<ui::TextField*>(r))
    return field->isSecureTextEntry() ? std::string() : foundation::text::substring(field->text(), field->selection().range());
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return foundation::text::substring(bar->text(), bar->selection().range());
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return foundation::text::substring(view->text(), view->selectedRange());
  return {};
}

bool KeyboardRouter::copy() {
  std::string text = selectedText();
  if (text.empty()) return false;
  ui::Pasteboard::generalPasteboard().setString(text);
  return true;
}

bool KeyboardRouter::cut() {
  if (!copy()) return false;
  ui::Responder* r = responder();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->replaceRange(view->selectedRange(), "");
  // Deleting the selection asks the field's delegate, as a Backspace over it does.
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->deleteBackward();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->deleteBackward();
  return false;
}

bool KeyboardRouter::paste() {
  auto text = ui::Pasteboard::generalPasteboard().string();
  if (!text || text->empty()) return false;
  return insertText(*text);
}

bool KeyboardRouter::undo() {
  foundation::UndoManager* manager = undoManagerOfResponder();
  if (!manager || !manager->canUndo()) return false;
  manager->undo();
  return true;
}

bool KeyboardRouter::redo() {
  foundation::UndoManager* manager = undoManagerOfResponder();
  if (!manager || !manager->canRedo()) return false;
  manager->redo();
  return true;
}

bool KeyboardRouter::moveCaret(ui::CaretMove move, bool extend) {
  ui::Responder* r = typingResponder();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) view->userMoveCaret(move, extend);
  else if (auto* field = dynamic_cast<ui::TextField*>(r)) field->userMoveCaret(move, extend);
  else if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) bar->userMoveCaret(move, extend);
  else return false;
  return true;
}

bool KeyboardRouter::deleteWord(bool forward) {
  ui::Responder* r = typingResponder();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return forward ? view->deleteWordForward() : view->deleteWordBackward();
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return forward ? field->deleteWordForward() : field->deleteWordBackward();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return forward ? bar->deleteWordForward() : bar->deleteWordBackward();
  return false;
}

}  // namespace platform::display

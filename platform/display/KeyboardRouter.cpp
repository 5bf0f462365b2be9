#include "platform/display/KeyboardRouter.h"

#include <algorithm>
#include <vector>

#include "platform/display/WebModule.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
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

// The first responder, when keys may reach it: inside one of the key scopes while any is up.
ui::Responder* responder() {
  ui::Responder* r = ui::Responder::firstResponder();
  auto scopes = KeyboardRouter::keyScopes();
  if (!r || scopes.empty()) return r;
  auto* view = dynamic_cast<ui::View*>(r);
  for (ui::View* scope : scopes)
    if (within(view, scope)) return r;
  return nullptr;
}

// The alert that holds the keys, if one is up.
std::shared_ptr<ui::AlertView> topAlert() {
  auto alerts = ui::AlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

// The button Return presses, as the desktop's dialogs do: the only one, or the last.
int defaultButton(const ui::AlertView& alert) { return alert.numberOfButtons() - 1; }

// The topmost presented sheet of the windows, highest level first.
ui::View* topSheet() {
  std::vector<ui::Window*> windows = ui::Window::allWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](ui::Window* a, ui::Window* b) { return a->windowLevel() > b->windowLevel(); });
  for (ui::Window* window : windows) {
    if (!shows(*window)) continue;
    const auto& subs = window->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
      if (shows(**it) && ui::ViewController::isSheetView(**it)) return it->get();
  }
  return nullptr;
}

// A sheet's closing item: Done or Cancel as system items first, then one titled so (Close before Done,
// which an editing screen also uses for ending its edit mode).
ui::BarButtonItem* closingItem(const std::vector<ui::BarButtonItem*>& items) {
  using System = ui::BarButtonItem::SystemItem;
  for (ui::BarButtonItem* item : items)
    if (item->isSystemItem() && (item->systemItem() == System::Done || item->systemItem() == System::Cancel)) return item;
  for (const char* title : {"Close", "Cancel", "Done"})
    for (ui::BarButtonItem* item : items)
      if (!item->isSystemItem() && item->title() == title) return item;
  return nullptr;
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

std::string selectedOrAll(const std::string& text, const ui::TextSelection& selection) {
  return selection.isEmpty() ? text : foundation::text::substring(text, selection.range());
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

}  // namespace

std::vector<ui::View*> KeyboardRouter::keyScopes() {
  if (auto alert = topAlert()) return {alert.get()};
  ui::View* sheet = topSheet();
  if (!sheet) return {};
  std::vector<ui::View*> scopes{sheet};
  // Popovers lie in the sheet's window; those above the sheet were opened over it.
  ui::View* window = sheet->superview();
  const auto& subs = window->subviews();
  auto sheetAt = std::find_if(subs.begin(), subs.end(), [&](const auto& sub) { return sub.get() == sheet; });
  auto popovers = ui::Popover::visiblePopovers();
  for (auto it = sheetAt; it != subs.end(); ++it)
    for (const auto& popover : popovers)
      if (popover->containerView() == *it && shows(**it)) scopes.push_back(it->get());
  return scopes;
}

ui::View* KeyboardRouter::keyScope() {
  auto scopes = keyScopes();
  return scopes.empty() ? nullptr : scopes.back();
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
  if (!window || !keyScopes().empty()) return false;
  const auto& subs = window->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto* controller = dynamic_cast<ui::ViewController*>((*it)->viewController());
    if (!shows(**it) || !controller || !controller->presentingViewController()) continue;
    std::vector<ui::BarButtonItem*> items;
    collectBarItems(**it, items);
    ui::BarButtonItem* item = closingItem(items);
    return item && item->tap();
  }
  return false;
}

bool KeyboardRouter::cancel() {
  auto* bar = dynamic_cast<ui::SearchBar*>(responder());
  if (bar && bar->showsCancelButton() && bar->tapCancelButton()) return true;
  if (auto alert = topAlert()) {
    if (alert->cancelButtonIndex() >= 0) alert->tapButton(alert->cancelButtonIndex());
    return true;
  }
  return false;
}

bool KeyboardRouter::closeSheet() {
  ui::View* scope = keyScope();
  if (!scope || scope != topSheet()) return false;
  std::vector<ui::BarButtonItem*> items;
  collectBarItems(*scope, items);
  ui::BarButtonItem* item = closingItem(items);
  return item && item->tap();
}

bool KeyboardRouter::insertText(const std::string& text) {
  if (text.empty()) return false;
  ui::Responder* r = responder();
  // Space presses the alert's focused button, which is its default: no key moves the focus in an alert.
  if (auto alert = topAlert(); alert && !r) return text == " " && alert->tapButton(defaultButton(*alert));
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
  ui::Responder* r = responder();
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->deleteBackward();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->deleteBackward();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->deleteBackward();
  return false;
}

bool KeyboardRouter::pressReturn() {
  ui::Responder* r = responder();
  if (auto alert = topAlert(); alert && !r) return alert->tapButton(defaultButton(*alert));
  if (dynamic_cast<ui::TextView*>(r)) return insertText("\n");
  return insertText("\r");
}

bool KeyboardRouter::selectAll() {
  if (auto* view = dynamic_cast<ui::TextView*>(responder())) {
    view->userSelectRange({0, foundation::text::utf16Length(view->text())});
    return true;
  }
  if (auto* field = dynamic_cast<ui::TextField*>(responder())) return field->selectAll();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(responder())) return bar->selectAll();
  return false;
}

std::string KeyboardRouter::selectedText() {
  ui::Responder* r = responder();
  // A field's selection, or its whole text while nothing is selected.
  if (auto* field = dynamic_cast<ui::TextField*>(r))
    return field->isSecureTextEntry() ? std::string() : selectedOrAll(field->text(), field->selection());
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return selectedOrAll(bar->text(), bar->selection());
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
  // A field's selection goes; with none, its whole text, one asked deletion at a time.
  if (auto* field = dynamic_cast<ui::TextField*>(r)) {
    if (!field->selection().isEmpty()) return field->deleteBackward();
    field->userMoveCaret(ui::CaretMove::LineEnd, false);
    bool any = false;
    while (!field->text().empty() && field->deleteBackward()) any = true;
    return any;
  }
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->selection().isEmpty() ? bar->clearText() : bar->deleteBackward();
  return false;
}

bool KeyboardRouter::paste() {
  auto text = ui::Pasteboard::generalPasteboard().string();
  if (!text || text->empty()) return false;
  return insertText(*text);
}

bool KeyboardRouter::undo() {
  ui::Responder* r = responder();
  if (!r) return false;
  foundation::UndoManager* manager = r->undoManager();
  if (!manager || !manager->canUndo()) return false;
  manager->undo();
  return true;
}

bool KeyboardRouter::moveCaret(ui::CaretMove move, bool extend) {
  ui::Responder* r = responder();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) view->userMoveCaret(move, extend);
  else if (auto* field = dynamic_cast<ui::TextField*>(r)) field->userMoveCaret(move, extend);
  else if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) bar->userMoveCaret(move, extend);
  else return false;
  return true;
}

}  // namespace platform::display

/*
 * Turns a live view tree into a flat list of entries and picks the controls a query asks for from
 * it. A walk goes down from the root, skips what does not show, and records views along with the
 * parts that bars, alerts, sheets and segmented controls draw themselves, whose places come from
 * ChromeLayout. A query is then compared with each entry, and a match becomes a FoundControl that
 * carries the view, the rectangle within it and a describing line. The list is made afresh for
 * each search, so it shows the tree as it stands at that moment.
 */
#include "support/controls/ControlFinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

#include "platform/display/ChromeLayout.h"
#include "support/controls/ClassName.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

namespace veltrin::testing {

using platform::display::ChromeLayout;
using platform::graphics::Rect;
namespace ui = platform::ui;

namespace {

// A name with a dot anywhere is taken as complete: "reply2" becomes "reply2.png", while
// "reply2.png" stays. An empty name stays empty and matches no image.
std::string imageFileName(const std::string& name) {
  if (name.empty() || name.find('.') != std::string::npos) return name;
  return name + ".png";
}

std::string className(const ui::View& view) { return classNameOf(view); }

// Looks at the view's own state only; hidden ancestors are dealt with by the walk, which never
// goes below a view that fails here.
bool shows(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.01; }

// A control as the finder sees it: where it is and what it shows.
struct Entry {
  // Shared ownership, handed on to the FoundControl, keeps the view alive after the entries are
  // gone.
  std::shared_ptr<ui::View> view;
  // In the coordinates of `view`, not of the window or the superview.
  Rect frame;
  std::shared_ptr<ui::BarItem> item;
  int partIndex = -1;
  std::string path;
  std::string title;
  std::vector<std::string> images;
  int tag = 0;
  std::string label;

  // Writes only what is set, for example: Window/Toolbar[0]/item 2 "Save" tag=3. Tag 0 counts as
  // no tag and is left out.
  std::string line() const {
    std::ostringstream out;
    out << path;
    if (!title.empty()) out << " \"" << title << '"';
    for (const auto& image : images)
      if (!image.empty()) out << " image=" << image;
    if (tag) out << " tag=" << tag;
    if (!label.empty()) out << " label=\"" << label << '"';
    return out.str();
  }
  // The whole line goes in as the control's path, so a later failure message also tells its title,
  // images, tag and label.
  FoundControl control() const { return FoundControl(view, frame, item, partIndex, line()); }
};

// A title of its own wins; only a system item without one falls back to the system's word for it.
std::string barItemTitle(const ui::BarButtonItem& item) {
  if (!item.title().empty() || !item.isSystemItem()) return item.title();
  return ui::BarButtonItem::systemItemTitle(item.systemItem());
}

// The name a screen reader gives an item the display draws as a glyph (a system item with no word).
std::string glyphName(const ui::BarItem& item) {
  // Gives a name only to system items that have no word. One with a word is found by its title,
  // and a plain item gets no made-up label.
  auto* button = dynamic_cast<const ui::BarButtonItem*>(&item);
  if (!button || !button->isSystemItem() || !ui::BarButtonItem::systemItemTitle(button->systemItem()).empty()) return {};
  using System = ui::BarButtonItem::SystemItem;
  static const std::pair<System, const char*> names[] = {
      {System::Add, "Add"},           {System::Compose, "Compose"},   {System::Reply, "Reply"},
      {System::Action, "Action"},     {System::Organize, "Organize"}, {System::Bookmarks, "Bookmarks"},
      {System::Search, "Search"},     {System::Refresh, "Refresh"},   {System::Stop, "Stop"},
      {System::Camera, "Camera"},     {System::Trash, "Trash"},       {System::Play, "Play"},
      {System::Pause, "Pause"},       {System::Rewind, "Rewind"},     {System::FastForward, "Fast Forward"},
      {System::PageCurl, "Page Curl"},
  };
  for (const auto& [system, name] : names)
    if (system == button->systemItem()) return name;
  return {};
}

class TreeWalk {
 public:
  std::vector<Entry> entries;

  // Adds the parts a view draws itself, then the view, then its subviews in order, so entries come
  // out parent first. Matches and listings keep this order.
  void walk(ui::View& view, const std::string& path) {
    // Returning here drops the whole subtree, so a visible button inside a hidden panel is not
    // found.
    if (!shows(view)) return;
    std::set<const ui::View*> skip;
    // Both the current image and the background image are recorded, so either file name finds the
    // button. Stopping here keeps its inner label and image view from being listed as further
    // matches.
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
      // Its title label and image view are the button itself.
      add(view, view.bounds(), nullptr, -1, path, button->currentTitle(),
          {button->currentImage().bundleName(), button->currentBackgroundImage().bundleName()});
      return;
    }
    if (auto* toolbar = dynamic_cast<ui::Toolbar*>(&view)) {
      addToolbarItems(*toolbar, path, skip);
    } else if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
      addNavigationBarParts(*bar, path);
    } else if (auto* tabs = dynamic_cast<ui::TabBar*>(&view)) {
      // Items and rectangles are paired by index, and the loop ends with the shorter list, so an
      // item without a place is not listed.
      auto rects = ChromeLayout::tabBarItems(*tabs);
      for (std::size_t i = 0; i < tabs->items().size() && i < rects.size(); ++i) {
        auto& item = tabs->items()[i];
        // A null item is passed over but still uses up its index, so the later tabs keep their
        // numbers.
        if (!item) continue;
        addItem(view, rects[i], item, int(i), path + "/tab " + std::to_string(i), item->title());
      }
    } else if (auto* alert = dynamic_cast<ui::AlertView*>(&view)) {
      addButtons(view, ChromeLayout::alert(*alert).buttons, alert->buttonTitles(), path);
    } else if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view)) {
      addButtons(view, ChromeLayout::actionSheet(*sheet).buttons, sheet->buttonTitles(), path);
    } else if (auto* segmented = dynamic_cast<ui::SegmentedControl*>(&view)) {
      auto rects = ChromeLayout::segments(*segmented);
      // Segments get tag 0 and no label; the segmented control's own tag and label belong to the
      // entry for the view as a whole.
      for (int i = 0; i < segmented->numberOfSegments() && i < int(rects.size()); ++i)
        add(view, rects[std::size_t(i)], nullptr, i, path + "/segment " + std::to_string(i),
            segmented->titleForSegment(i), {segmented->imageForSegment(i).bundleName()}, 0, {});
    }
    addView(view, path);
    for (std::size_t i = 0; i < view.subviews().size(); ++i) {
      auto& sub = view.subviews()[i];
      // `i` counts skipped subviews as well, so the number in a path is the real position among
      // the subviews: "Window/View[0]/Button[2]" is the third subview of the first.
      if (skip.count(sub.get())) continue;
      walk(*sub, path + "/" + className(*sub) + "[" + std::to_string(i) + "]");
    }
  }

 private:
  // For a control that is a view: tag and accessibility label are the view's own. Parts drawn by a
  // view use the longer form, so that they do not inherit them.
  void add(ui::View& view, Rect frame, std::shared_ptr<ui::BarItem> item, int partIndex, std::string path,
           std::string title, std::vector<std::string> images) {
    add(view, frame, std::move(item), partIndex, std::move(path), std::move(title), std::move(images), view.tag(),
        view.accessibilityLabel());
  }
  void add(ui::View& view, Rect frame, std::shared_ptr<ui::BarItem> item, int partIndex, std::string path,
           std::string title, std::vector<std::string> images, int tag, std::string label) {
    entries.push_back(Entry{view.sharedAs<ui::View>(), frame, std::move(item), partIndex, std::move(path),
                            std::move(title), std::move(images), tag, std::move(label)});
  }
  // Takes tag and image from the item, not from the view that draws it. `item` must not be null. A
  // label passed in wins over the glyph's name.
  void addItem(ui::View& view, Rect frame, const std::shared_ptr<ui::BarItem>& item, int partIndex, std::string path,
               std::string title, std::string label = {}) {
    if (label.empty()) label = glyphName(*item);
    add(view, frame, item, partIndex, std::move(path), std::move(title), {item->image().bundleName()}, item->tag(),
        std::move(label));
  }

  // Views a test may reach for besides the drawn parts: controls, text views, bundle images, and any view
  // with a tag or a label.
  void addView(ui::View& view, const std::string& path) {
    // The title is left empty here, so text typed into a field or text view does not make it
    // answer to a title query.
    std::string image;
    if (auto* imageView = dynamic_cast<ui::ImageView*>(&view)) image = imageView->image().bundleName();
    bool reachable = dynamic_cast<ui::Control*>(&view) || dynamic_cast<ui::TextView*>(&view) ||
                     dynamic_cast<ui::SearchBar*>(&view) || !image.empty() || view.tag() != 0 ||
                     !view.accessibilityLabel().empty();
    if (reachable) add(view, view.bounds(), nullptr, -1, path, {}, {image});
  }

  void addToolbarItems(ui::Toolbar& toolbar, const std::string& path, std::set<const ui::View*>& skip) {
    for (std::size_t i = 0; i < toolbar.items().size(); ++i) {
      auto& item = toolbar.items()[i];
      // Flexible and fixed spaces draw nothing to touch, but they count in the index: with a space
      // at 0, the first button is "item 1".
      if (!item || item->isSpace()) continue;
      auto itemView = item->itemView();
      // An item's view counts only while it is in this very toolbar and shows; one not yet laid
      // out or moved elsewhere is left out.
      if (!itemView || itemView->superview() != &toolbar || !shows(*itemView)) continue;
      // The button made for the item shows the item; a custom view is walked as a view of its own too.
      if (!item->customView()) skip.insert(itemView.get());
      addItem(*itemView, itemView->bounds(), item, int(i), path + "/item " + std::to_string(i), barItemTitle(*item),
              itemView->accessibilityLabel());
    }
  }

  void addNavigationBarParts(ui::NavigationBar& bar, const std::string& path) {
    auto top = bar.topItem();
    if (!top) return;
    // An empty rectangle means that the layout gives the part no place, so an item can be set on
    // the navigation item and still not be listed.
    auto parts = ChromeLayout::navigationBar(bar);
    if (auto& left = top->leftBarButtonItem(); left && !parts.left.isEmpty())
      addItem(bar, parts.left, left, -1, path + "/left item", barItemTitle(*left));
    if (auto& right = top->rightBarButtonItem(); right && !parts.right.isEmpty())
      addItem(bar, parts.right, right, -1, path + "/right item", barItemTitle(*right));
    if (!parts.back.isEmpty()) {
      // The back item may be null while a back button is drawn. This is why the entry goes through
      // `add`, which accepts a null item, and not `addItem`, which dereferences it.
      auto back = bar.backItem() ? bar.backItem()->backBarButtonItem() : nullptr;
      add(bar, parts.back, back, -1, path + "/back button", bar.backButtonTitle(), {}, 0, {});
    }
  }

  void addButtons(ui::View& view, const std::vector<Rect>& rects, const std::vector<std::string>& titles,
                  const std::string& path) {
    for (std::size_t i = 0; i < rects.size() && i < titles.size(); ++i)
      add(view, rects[i], nullptr, int(i), path + "/button " + std::to_string(i), titles[i], {}, 0, {});
  }
};

// Paths start with the root's class name. A root that does not show gives an empty list.
std::vector<Entry> entriesUnder(ui::View& root) {
  TreeWalk walk;
  walk.walk(root, className(root));
  return walk.entries;
}

// Compares whole strings, case included: "Save" does not match "Save as Draft". Empty image names
// and labels are passed over, so an empty query text cannot match them.
bool matches(const Entry& entry, const ControlFinder::Query& query) {
  using Kind = ControlFinder::Query::Kind;
  switch (query.kind) {
    case Kind::Image:
      for (const auto& image : entry.images)
        if (!image.empty() && image == query.text) return true;
      return false;
    case Kind::Title: return entry.title == query.text;
    case Kind::Tag: return entry.tag == query.tag;
    case Kind::AccessibilityLabel: return !entry.label.empty() && entry.label == query.text;
  }
  return false;
}

// The result points into `entries`, which must therefore outlive it and stay unchanged.
std::vector<const Entry*> matching(const std::vector<Entry>& entries, const ControlFinder::Query& query) {
  std::vector<const Entry*> found;
  // A custom view of a bar item shows up as the item and as a view: one control.
  std::set<std::pair<const ui::View*, int>> seen;
  for (const auto& entry : entries)
    if (matches(entry, query) && seen.insert({entry.view.get(), entry.partIndex}).second) found.push_back(&entry);
  return found;
}

std::string lines(const std::vector<Entry>& entries) {
  std::string out;
  for (const auto& entry : entries) out += "  " + entry.line() + "\n";
  return out;
}

}  // namespace

// The extension is added here, so a query's text is already the file name that `matches` compares.
ControlFinder::Query ControlFinder::Query::image(std::string name) {
  return {Kind::Image, imageFileName(name), 0};
}
ControlFinder::Query ControlFinder::Query::title(std::string title) { return {Kind::Title, std::move(title), 0}; }
ControlFinder::Query ControlFinder::Query::withTag(int tag) { return {Kind::Tag, {}, tag}; }
ControlFinder::Query ControlFinder::Query::accessibilityLabel(std::string label) {
  return {Kind::AccessibilityLabel, std::move(label), 0};
}

std::string ControlFinder::Query::describe() const {
  switch (kind) {
    case Kind::Image: return "image " + text;
    case Kind::Title: return "title \"" + text + "\"";
    case Kind::Tag: return "tag " + std::to_string(tag);
    case Kind::AccessibilityLabel: return "accessibility label \"" + text + "\"";
  }
  return {};
}

FoundControl ControlFinder::byImage(ui::View& root, const std::string& imageName) {
  return find(root, Query::image(imageName));
}
FoundControl ControlFinder::byTitle(ui::View& root, const std::string& title) { return find(root, Query::title(title)); }
FoundControl ControlFinder::byTag(ui::View& root, int tag) { return find(root, Query::withTag(tag)); }
FoundControl ControlFinder::byAccessibilityLabel(ui::View& root, const std::string& label) {
  return find(root, Query::accessibilityLabel(label));
}

// A failure is recorded and an empty control returned, so the test runs on; the empty control's
// actions return false without touching anything.
FoundControl ControlFinder::find(ui::View& root, const Query& query) {
  // Refused before the walk, because a tag query compares plain numbers and 0 would match each
  // entry without a tag.
  if (query.kind == Query::Kind::Tag && query.tag == 0) {
    ADD_FAILURE() << "tag 0 is every untagged view's: look for a control by another tag";
    return {};
  }
  auto entries = entriesUnder(root);
  auto found = matching(entries, query);
  if (found.size() == 1) return found.front()->control();
  // With no match the message lists all that could have been found; with several it lists only
  // those that compete.
  if (found.empty()) {
    ADD_FAILURE() << "no visible control with " << query.describe() << " under " << className(root)
                   << "; the controls there:\n"
                   << lines(entries);
  } else {
    std::string which;
    for (const auto* entry : found) which += "  " + entry->line() + "\n";
    ADD_FAILURE() << found.size() << " visible controls with " << query.describe() << ":\n" << which;
  }
  return {};
}

// Unlike `find`, this records no failure and does not refuse tag 0.
std::vector<FoundControl> ControlFinder::all(ui::View& root, const Query& query) {
  auto entries = entriesUnder(root);
  std::vector<FoundControl> result;
  for (const auto* entry : matching(entries, query)) result.push_back(entry->control());
  return result;
}

std::string ControlFinder::listing(ui::View& root) { return lines(entriesUnder(root)); }

}  // namespace veltrin::testing

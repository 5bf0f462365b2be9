/*
 * Builds sample screens of the UI library's widgets from fixed data, with a light or a dark set of
 * colours chosen by the theme number. One entry point returns a whole page of widgets, another a
 * list of named builders that each return a single view, and a third a list of named builders that
 * work inside a window. The listed builders create nothing until they are called with a theme. A
 * window builder also hands back a function, to be run once the result has been used, which takes
 * down what it presented. Pictures are computed pixel by pixel, so no image files are needed.
 */
#include "Gallery.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Annotation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PinAnnotationView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace veltrin::gallery {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Image;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;
using platform::graphics::TextAlignment;

namespace {

// The colours that depend on the theme. Colours written out at their point of use, such as button
// titles, are the same in both sets.
struct Palette {
  Color background, text, secondary, panel;
};

// Reduces the theme number to two sets: a number that isLightTheme accepts gets black text on
// white, any other gets the dark set. The panel stands out from the background in both, a little
// darker in the light set (0.93 on white) and a little lighter in the dark one (0.2 on 0.12).
Palette palette(int theme) {
  if (Gallery::isLightTheme(theme))
    return {Color::white(), Color::black(), Color::fromWhite(0.45), Color::fromWhite(0.93)};
  return {Color::fromWhite(0.12), Color::fromWhite(0.95), Color::fromWhite(0.65), Color::fromWhite(0.2)};
}

// The clear background lets whatever lies behind the label show through, so the caller need not
// match the label to its surroundings.
std::shared_ptr<ui::Label> label(const std::string& text, const Rect& frame, int theme, const Font& font = Font::systemFont(15)) {
  auto view = std::make_shared<ui::Label>(frame);
  view->setText(text);
  view->setFont(font);
  view->setTextColor(palette(theme).text);
  view->setBackgroundColor(Color::clear());
  return view;
}

// A table of a few sections, each cell style and accessory, headers, footers and an index.
class SampleTable : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit SampleTable(int theme) : theme_(theme) {}
  int numberOfSections(ui::TableView&) override { return 2; }
  // Four rows let section 0 show each entry of the style and accessory arrays in cellForRow once.
  int numberOfRows(ui::TableView&, int section) override { return section == 0 ? 4 : 3; }
  // Fills a new or a recycled cell. Texts, colours, accessory and selection are set on each call,
  // because a recycled cell may still carry those of the row it served before.
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
    static const ui::TableViewCell::Style styles[] = {ui::TableViewCell::Style::Default, ui::TableViewCell::Style::Value1,
                                                      ui::TableViewCell::Style::Value2, ui::TableViewCell::Style::Subtitle};
    // Adding the section shifts the styles by one: rows 0 to 3 of section 0 take entries 0 to 3,
    // and rows 0 to 2 of section 1 take entries 1 to 3.
    auto style = styles[(path.row + path.section) % 4];
    // The style is part of the reuse id because it is chosen when the cell is made. With one id
    // for all, a Subtitle row could be handed a cell built as Value1.
    std::string id = "cell" + std::to_string(int(style));
    auto cell = table.dequeueReusableCell(id);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(style, id);
    Palette p = palette(theme_);
    cell->setBackgroundColor(table.style() == ui::TableView::Style::Grouped ? p.panel : p.background);
    cell->textLabel()->setText(path.section == 0 ? "Row " + std::to_string(path.row + 1) : "Setting " + std::to_string(path.row + 1));
    cell->textLabel()->setTextColor(p.text);
    cell->textLabel()->setBackgroundColor(Color::clear());
    // A style need not come with a detail label, so the pointer is tested before use.
    if (auto detail = cell->detailTextLabel()) {
      detail->setText("Detail");
      detail->setTextColor(p.secondary);
      detail->setBackgroundColor(Color::clear());
    }
    // This is the only row that uses styles[0], so the cell with the picture is not recycled for
    // another row. A fourth row in section 1 would change that, since (3 + 1) % 4 is also 0, and
    // the picture would then have to be cleared for it.
    if (path.section == 0 && path.row == 0) cell->imageView()->setImage(Gallery::avatar(32, 3));
    static const ui::TableViewCell::AccessoryType accessories[] = {
        ui::TableViewCell::AccessoryType::None, ui::TableViewCell::AccessoryType::DisclosureIndicator,
        ui::TableViewCell::AccessoryType::DetailDisclosureButton, ui::TableViewCell::AccessoryType::Checkmark};
    cell->setAccessoryType(accessories[path.row % 4]);
    // Passes false for the other rows instead of skipping them, so a recycled cell drops an old
    // selection.
    cell->setSelected(path.section == 1 && path.row == 1);
    return cell;
  }
  std::optional<std::string> titleForHeader(ui::TableView&, int section) override {
    return section == 0 ? "Timeline" : "Settings";
  }
  // Only the last section of the grouped table has a footer; nullopt stands for none.
  std::optional<std::string> titleForFooter(ui::TableView& table, int section) override {
    if (table.style() != ui::TableView::Style::Grouped || section != 1) return std::nullopt;
    return "Changes apply at once.";
  }
  // Only the plain table gets an index. The letters are sample text and do not match the two
  // sections.
  std::vector<std::string> sectionIndexTitles(ui::TableView& table) override {
    if (table.style() == ui::TableView::Style::Grouped) return {};
    return {"A", "B", "C", "D", "E"};
  }

 private:
  int theme_;
};

// Tables keep their data source weakly; the gallery's live as long as the table's view.
class TableHolder : public ui::View {
 public:
  // The table fills the holder and is placed in the holder's own coordinates, hence the origin of
  // 0, 0. One SampleTable serves as both data source and delegate.
  TableHolder(const Rect& frame, ui::TableView::Style style, int theme) : View(frame), source_(std::make_shared<SampleTable>(theme)) {
    table_ = std::make_shared<ui::TableView>(Rect(0, 0, frame.width(), frame.height()), style);
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    table_->setBackgroundColor(style == ui::TableView::Style::Grouped ? Color(0.78, 0.8, 0.84) : palette(theme).background);
    addSubview(table_);
  }
  // Lets page() change the table after construction, which it does to put the grouped one into
  // editing mode.
  const std::shared_ptr<ui::TableView>& table() const { return table_; }

 private:
  std::shared_ptr<SampleTable> source_;
  std::shared_ptr<ui::TableView> table_;
};

// Sample text for a map pin. Each instance reports the same coordinate; page() sets the pins'
// frames by hand, so the coordinate does not spread them out.
class Place : public ui::Annotation {
 public:
  Place(std::string title, std::string subtitle) : title_(std::move(title)), subtitle_(std::move(subtitle)) {}
  std::string title() const override { return title_; }
  std::string subtitle() const override { return subtitle_; }
  ui::Coordinate coordinate() const override { return {48.21, 16.37}; }

 private:
  std::string title_, subtitle_;
};

// An empty title leaves the title and its colours unset, as wanted for the types that are used
// here without words, such as InfoLight. A caller may replace the colours afterwards, as the
// Stretched button does.
std::shared_ptr<ui::Button> button(ui::Button::Type type, const std::string& title, const Rect& frame) {
  auto b = std::make_shared<ui::Button>(frame, type);
  if (!title.empty()) {
    b->setTitle(title, ui::Control::Normal);
    b->setTitleColor(Color(0.2, 0.3, 0.5), ui::Control::Normal);
    b->setTitleColor(Color::white(), ui::Control::Highlighted);
  }
  return b;
}

// A pixel is opaque when it lies within 10.5 of the vertical line from (10, 10) to (10, 19). The
// corners are therefore clear, (0, 0) being about 14.1 away, while column 10 is opaque in all 30
// rows. That is why this column can be widened without leaving a gap at the top or bottom.
Image stretchableBackground() {
  // A rounded green pill that stretches in its middle column.
  const int w = 21, h = 30;
  std::vector<std::uint8_t> rgba(std::size_t(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pill: the ends are half circles of the full height.
      double cx = std::clamp(double(x), 10.0, 10.0), cy = std::clamp(double(y), 10.0, 19.0);
      bool inside = std::hypot(x - cx, y - cy) <= 10.5;
      std::uint8_t* p = &rgba[std::size_t((y * w + x) * 4)];
      p[0] = 30;
      // Brightens downwards from 150 to 237 in row 29. A taller image or a steeper step must keep
      // the sum at 255 or below, or it wraps round to dark.
      p[1] = std::uint8_t(150 + y * 3);
      p[2] = 60;
      p[3] = inside ? 255 : 0;
    }
  // With a width of 21, ten columns on each side of the stretched one keep their shape, and these
  // hold the rounded corners.
  return Image::fromRGBA(w, h, rgba.data()).stretchable(10, 0);
}

// The numbers are cast to SystemItem without a check, so a caller must pass only values that the
// enumeration has. The bar receives the items in the order given, and a number may occur more than
// once.
std::shared_ptr<ui::Toolbar> toolbar(const Rect& frame, const std::vector<int>& items) {
  auto bar = std::make_shared<ui::Toolbar>(frame);
  std::vector<std::shared_ptr<ui::BarButtonItem>> list;
  for (int item : items) list.push_back(ui::BarButtonItem::withSystemItem(static_cast<ui::BarButtonItem::SystemItem>(item)));
  bar->setItems(list);
  return bar;
}

// Stacks the controls downwards from (x, y) in a column a little over 300 wide. Each block's top
// is derived from the block before it (by, sy, fy, py), so when a block grows, the next offset
// must grow too and the rest follow. With y at 142 the tops are 280, 366, 478 and 562, and the
// last view ends at 670, which page() must leave free.
void addControls(View& page, int theme, double x, double y) {
  Palette p = palette(theme);
  page.addSubview(label("Labels", Rect(x, y, 300, 22), theme, Font::boldSystemFont(17)));
  page.addSubview(label("A plain label in the system font", Rect(x, y + 24, 300, 20), theme));
  auto wrapped = label("A label of two lines that wraps its words and truncates what does not fit at the tail end",
                       Rect(x, y + 46, 300, 40), theme, Font::systemFont(14));
  wrapped->setNumberOfLines(2);
  page.addSubview(wrapped);
  // Text that is not valid UTF-8: C3 announces a second byte that 28 cannot be, and FF never
  // occurs in UTF-8. The label has to cope with both. The space after each escape matters, since a
  // hex digit there would be read as part of the escape.
  page.addSubview(label(std::string("Broken \xC3\x28 bytes \xFF shown"), Rect(x, y + 88, 300, 20), theme));
  auto lit = label("Highlighted", Rect(x, y + 110, 140, 20), theme);
  // The highlight colour takes effect only with the highlighted state, so both calls are needed to
  // show it.
  lit->setHighlightedTextColor(Color(0.2, 0.5, 1));
  lit->setHighlighted(true);
  page.addSubview(lit);

  double by = y + 138;
  page.addSubview(button(ui::Button::Type::RoundedRect, "Rounded", Rect(x, by, 100, 37)));
  auto pressed = button(ui::Button::Type::RoundedRect, "Pressed", Rect(x + 108, by, 100, 37));
  // Sets by hand the state a touch would cause, so the pressed look can be shown without input.
  pressed->setHighlighted(true);
  page.addSubview(pressed);
  auto disabled = button(ui::Button::Type::RoundedRect, "Disabled", Rect(x + 216, by, 90, 37));
  disabled->setTitleColor(Color::fromWhite(0.6), ui::Control::Disabled);
  disabled->setEnabled(false);
  page.addSubview(disabled);
  // The row of icon buttons starts 44 below the first row: 37 for that row's height and a gap of
  // 7.
  page.addSubview(button(ui::Button::Type::DetailDisclosure, "", Rect(x, by + 44, 29, 31)));
  page.addSubview(button(ui::Button::Type::InfoLight, "", Rect(x + 40, by + 44, 30, 30)));
  page.addSubview(button(ui::Button::Type::InfoDark, "", Rect(x + 80, by + 44, 30, 30)));
  page.addSubview(button(ui::Button::Type::ContactAdd, "", Rect(x + 120, by + 44, 29, 29)));
  // The height equals the background image's 30 rows, so the image is only widened, from 21 to
  // 140.
  auto pill = button(ui::Button::Type::Custom, "Stretched", Rect(x + 160, by + 44, 140, 30));
  pill->setBackgroundImage(stretchableBackground(), ui::Control::Normal);
  pill->setTitleColor(Color::white(), ui::Control::Normal);
  page.addSubview(pill);

  double sy = by + 86;
  auto on = std::make_shared<ui::Switch>(Rect(x, sy, 94, 27));
  on->setOn(true);
  page.addSubview(on);
  page.addSubview(std::make_shared<ui::Switch>(Rect(x + 104, sy, 94, 27)));
  auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"All", "Mentions", "Lists"});
  segments->setFrame(Rect(x, sy + 36, 300, 30));
  segments->setSelectedSegmentIndex(1);
  page.addSubview(segments);
  auto barSegments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Day", "Week"});
  barSegments->setFrame(Rect(x, sy + 72, 160, 30));
  barSegments->setSegmentedControlStyle(ui::SegmentedControl::Bar);
  barSegments->setSelectedSegmentIndex(0);
  page.addSubview(barSegments);

  double fy = sy + 112;
  const ui::TextField::BorderStyle borders[] = {ui::TextField::BorderStyle::None, ui::TextField::BorderStyle::Line,
                                               ui::TextField::BorderStyle::Bezel, ui::TextField::BorderStyle::RoundedRect};
  // One text for each border style, in the same order. The first is empty so that its placeholder
  // is visible.
  const char* texts[] = {"", "Line border", "bob", "secret"};
  for (int i = 0; i < 4; ++i) {
    // Lays four fields out in two columns and two rows: i = 3 gives column 1 and row 1, so its
    // corner is (x + 154, fy + 38).
    auto field = std::make_shared<ui::TextField>(Rect(x + (i % 2) * 154, fy + (i / 2) * 38, 146, 31));
    field->setBorderStyle(borders[i]);
    field->setPlaceholder("Placeholder");
    field->setText(texts[i]);
    field->setFont(Font::systemFont(15));
    // The field without a border shows the page behind it and so follows the theme. The others use
    // black in both themes, and the Line field is given a white fill below to keep that readable
    // on a dark page.
    field->setTextColor(borders[i] == ui::TextField::BorderStyle::None ? p.text : Color::black());
    if (borders[i] == ui::TextField::BorderStyle::Line) field->setBackgroundColor(Color::white());
    if (i == 2) field->setClearButtonMode(ui::TextField::ViewMode::Always);
    if (i == 3) field->setSecureTextEntry(true);
    page.addSubview(field);
  }

  double py = fy + 84;
  const double progress[] = {0, 0.5, 1};
  for (int i = 0; i < 3; ++i) {
    // Each amount is shown twice, in the Default style and, 16 lower, in the Bar style. The steps
    // of 102 leave gaps of 8 between bars 94 wide.
    auto bar = std::make_shared<ui::ProgressView>(Rect(x + i * 102, py, 94, 11), ui::ProgressView::Default);
    bar->setProgress(progress[i]);
    page.addSubview(bar);
    auto thin = std::make_shared<ui::ProgressView>(Rect(x + i * 102, py + 16, 94, 9), ui::ProgressView::Bar);
    thin->setProgress(progress[i]);
    page.addSubview(thin);
  }
  // The loop counter is itself the style value, so it relies on the three styles being numbered 0
  // to 2.
  for (int style = 0; style < 3; ++style) {
    double side = style == ui::ActivityIndicator::WhiteLarge ? 37 : 20;
    auto spinner = std::make_shared<ui::ActivityIndicator>(Rect(x + style * 50, py + 34, side, side), style);
    spinner->startAnimating();
    // A white spinner would vanish on the light page, so all but the Gray style get a dark square
    // behind them.
    if (style != ui::ActivityIndicator::Gray) spinner->setBackgroundColor(Color::fromWhite(0.3));
    page.addSubview(spinner);
  }
  auto picture = std::make_shared<ui::ImageView>(Rect(x + 160, py + 30, 48, 48));
  picture->setImage(Gallery::avatar(48, 7));
  page.addSubview(picture);
  // Layer looks: rounded corners, a border, a shadow, a turn, half alpha, a pattern.
  auto card = std::make_shared<View>(Rect(x + 220, py + 30, 80, 48));
  card->setBackgroundColor(Color(0.95, 0.75, 0.3));
  card->layer().setCornerRadius(10);
  card->layer().setBorderWidth(2);
  card->layer().setBorderColor(Color(0.6, 0.3, 0));
  card->layer().setShadowOpacity(0.5);
  card->layer().setShadowOffset({0, 3});
  // The angle is in radians, about 5.7 degrees. Turned, the card needs about 56 units of height
  // instead of 48, which the gap before the next view allows for.
  card->setTransform(platform::graphics::AffineTransform::makeRotation(0.1));
  page.addSubview(card);
  auto faded = std::make_shared<View>(Rect(x + 230, py + 88, 60, 20));
  // The picture is only 8 pixels wide, far smaller than the view, so the pattern has to repeat to
  // cover it.
  faded->setBackgroundColor(Color::fromPatternImage(Gallery::avatar(8, 2)));
  faded->setAlpha(0.5);
  page.addSubview(faded);
}

}  // namespace

// Draws a pale head and shoulders on a coloured ground. The result depends only on size and seed,
// so the same arguments give the same pixels on each run.
Image Gallery::avatar(int size, int seed) {
  std::vector<std::uint8_t> rgba(std::size_t(size) * std::size_t(size) * 4);
  // Picks each channel from the last digit of a product, which for seeds from 0 up gives 0.3 to
  // 0.84. Seed 3 yields digits 1, 9 and 3, so 0.36, 0.84 and 0.48. Seeds that differ by 10 get the
  // same colour.
  double r = 0.3 + 0.6 * ((seed * 37) % 10) / 10.0, g = 0.3 + 0.6 * ((seed * 53) % 10) / 10.0, b = 0.3 + 0.6 * ((seed * 71) % 10) / 10.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Runs from 0.7 in the top row to 1.0 in the bottom one. The max avoids a division by zero
      // for a picture one pixel high.
      double shade = 0.7 + 0.3 * double(y) / std::max(1, size - 1);
      bool head = std::hypot(x - size / 2.0, y - size * 0.4) < size * 0.2;
      // The circle's centre lies below the picture, so only its top shows as shoulders. At size 48
      // it begins at 50.4 - 21.6 = 28.8, just where the head ends (19.2 + 9.6).
      bool body = std::hypot(x - size / 2.0, y - size * 1.05) < size * 0.45;
      std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
      // The figure ignores the shading and keeps a flat 0.95, while the ground is darkened further
      // by 0.8 so that the figure stands out.
      double k = head || body ? 1.0 : shade * 0.8;
      p[0] = std::uint8_t(255 * std::min(1.0, (head || body ? 0.95 : r) * k));
      p[1] = std::uint8_t(255 * std::min(1.0, (head || body ? 0.95 : g) * k));
      p[2] = std::uint8_t(255 * std::min(1.0, (head || body ? 0.95 : b) * k));
      p[3] = 255;
    }
  return Image::fromRGBA(size, size, rgba.data());
}

// Lays the whole page out by hand for either orientation. Portrait has the controls on the left
// with the search bar and text view under them, and the tables and map on the right. Landscape has
// three columns: controls, then plain table with search bar and map, then grouped table with text
// view.
std::shared_ptr<View> Gallery::page(int theme, bool portrait) {
  double width = portrait ? ui::Screen::kWidth : ui::Screen::kHeight;
  // Landscape swaps the screen's two sides. The status bar's height is taken off in both cases,
  // because the page's frame starts below it; positions inside the page count from there.
  double height = (portrait ? ui::Screen::kHeight : ui::Screen::kWidth) - ui::Screen::kStatusBarHeight;
  Palette p = palette(theme);
  auto page = std::make_shared<View>(Rect(0, ui::Screen::kStatusBarHeight, width, height));
  page->setBackgroundColor(p.background);

  auto navigation = std::make_shared<ui::NavigationBar>(Rect(0, 0, width, 44));
  // Home goes in first so that Gallery has an item beneath it, which a navigation bar needs before
  // it can offer a way back.
  navigation->pushNavigationItem(std::make_shared<ui::NavigationItem>("Home"));
  auto top = std::make_shared<ui::NavigationItem>("Gallery");
  top->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Compose));
  navigation->pushNavigationItem(top);
  page->addSubview(navigation);
  page->addSubview(toolbar(Rect(0, 44, width, 44), {0, 1, 2, 3, 5, 4, 7, 8, 9, 10, 11, 12}));
  // The navigation bar and the two toolbars are 44 high each and end at 132, so the content below
  // starts at 142.
  page->addSubview(toolbar(Rect(0, 88, width, 44), {13, 14, 15, 16, 5, 17, 18, 19, 20, 6, 21, 22, 23}));

  double column = portrait ? 0 : 10;
  addControls(*page, theme, column + 10, 142);

  // In portrait the table runs to 10 short of the right edge (330 + width - 340). In landscape it
  // stops at 670, leaving the third column to start at 680.
  double tableX = portrait ? 330 : 330, tableWidth = portrait ? width - 340 : 340;
  double tableTop = 142, tableHeight = portrait ? 330 : 340;
  page->addSubview(std::make_shared<TableHolder>(Rect(tableX, tableTop, tableWidth, tableHeight), ui::TableView::Style::Plain, theme));
  double rightX = portrait ? 330 : 680, rightWidth = portrait ? width - 340 : width - 690;
  // In portrait the grouped table goes under the plain one, at 142 + 330 + 10 = 482. In landscape
  // it stands beside it at 142.
  double rightTop = portrait ? tableTop + tableHeight + 10 : tableTop;
  auto grouped = std::make_shared<TableHolder>(Rect(rightX, rightTop, rightWidth, 260), ui::TableView::Style::Grouped, theme);
  // Only this table is in editing mode, so the page shows both the normal and the editing look of
  // the same rows.
  grouped->table()->setEditing(true);
  page->addSubview(grouped);

  // The next free height: 482 + 260 + 10 = 752 in portrait, below the grouped table, and 142 + 340
  // + 10 = 492 in landscape, below the plain one.
  double lowerTop = portrait ? rightTop + 270 : tableTop + tableHeight + 10;
  auto search = std::make_shared<ui::SearchBar>(Rect(portrait ? 10 : tableX, lowerTop, portrait ? 310 : tableWidth, 88));
  search->setPlaceholder("Search");
  search->setText("veltrin");
  search->setShowsCancelButton(true);
  search->setScopeButtonTitles({"Tweets", "People"});
  search->setShowsScopeBar(true);
  page->addSubview(search);

  // Goes 8 below the search bar in portrait, at 848, and 10 below the grouped table in landscape,
  // at 412. The accented letters in its text also exercise characters beyond ASCII.
  auto text = std::make_shared<ui::TextView>(Rect(portrait ? 10 : rightX, portrait ? lowerTop + 96 : rightTop + 270, portrait ? 310 : rightWidth, 90));
  text->setText("A text view holds many lines of text. Grüße @bob, #tags and links wrap at word boundaries as they would on the device.");
  text->setFont(Font::systemFont(14));
  text->setTextColor(p.text);
  text->setBackgroundColor(p.panel);
  page->addSubview(text);

  // A map's pins, one with its callout.
  double pinTop = portrait ? rightTop + 270 : lowerTop + 98;
  // In portrait this sits beside the search bar, at 752 in the right column. In landscape it goes
  // below the search bar, at 492 + 88 + 10 = 590.
  auto ground = std::make_shared<View>(Rect(portrait ? rightX : tableX, pinTop, 300, 100));
  ground->setBackgroundColor(Color(0.85, 0.9, 0.8));
  // The callout of a selected pin may reach beyond this strip, which is only 100 high, and
  // clipping would cut it off.
  ground->setClipsToBounds(false);
  const int colours[] = {ui::PinAnnotationView::Red, ui::PinAnnotationView::Green, ui::PinAnnotationView::Purple};
  for (int i = 0; i < 3; ++i) {
    auto pin = std::make_shared<ui::PinAnnotationView>(std::make_shared<Place>("Café Central", "Vienna"), "pin");
    pin->setFrame(Rect(40 + i * 90, 50, ui::PinAnnotationView::kWidth, ui::PinAnnotationView::kHeight));
    pin->setPinColor(colours[i]);
    pin->setCanShowCallout(true);
    // Only the middle pin is selected, so one callout is open and does not cover those of its
    // neighbours.
    pin->setSelected(i == 1);
    ground->addSubview(pin);
  }
  page->addSubview(ground);

  // Aligned with the page's bottom edge. The height used here already excludes the status bar.
  auto tabs = std::make_shared<ui::TabBar>(Rect(0, height - ui::TabBar::kHeight, width, ui::TabBar::kHeight));
  std::vector<std::shared_ptr<ui::TabBarItem>> items;
  for (int i = 0; i < 12; ++i) {
    // The index is cast to the system item, so the loop relies on values 0 to 11 all being valid,
    // and it is passed on as the second argument as well.
    auto item = std::make_shared<ui::TabBarItem>(static_cast<ui::TabBarItem::SystemItem>(i), i);
    // A badge of one digit here and of two below, to show both widths. This item is also the
    // selected one, so a badge is seen on a selected tab.
    if (i == 1) item->setBadgeValue("3");
    if (i == 4) item->setBadgeValue("12");
    items.push_back(item);
  }
  tabs->setItems(items);
  tabs->setSelectedItem(items[1]);
  page->addSubview(tabs);
  return page;
}

// Lists one case for each combination worth seeing alone: four button states, three amounts of
// progress and three cell accessories. The name identifies a case, so names must stay distinct.
std::vector<Gallery::Case> Gallery::stateCases() {
  std::vector<Case> cases;
  const std::pair<const char*, int> states[] = {{"normal", ui::Control::Normal}, {"highlighted", ui::Control::Highlighted},
                                                {"disabled", ui::Control::Disabled}, {"selected", ui::Control::Selected}};
  for (auto [name, state] : states) {
    // The state is captured by value because the builder runs after this loop, and the array it
    // came from, are gone.
    cases.push_back({std::string("button-") + name, [state](int theme) -> std::shared_ptr<View> {
                       auto holder = std::make_shared<View>(Rect(0, 0, 140, 50));
                       holder->setBackgroundColor(palette(theme).background);
                       auto b = button(ui::Button::Type::RoundedRect, "Follow", Rect(10, 7, 120, 37));
                       // Every button gets all of its state colours; the flags set below decide
                       // which of them is shown.
                       b->setTitleColor(Color(0.6, 0.6, 0.6), ui::Control::Disabled);
                       b->setTitleColor(Color(0.9, 0.4, 0.1), ui::Control::Selected);
                       // Each flag is read from its own bit of the state, and enabled is the
                       // reverse of the Disabled bit.
                       b->setHighlighted(state & ui::Control::Highlighted);
                       b->setEnabled(!(state & ui::Control::Disabled));
                       b->setSelected(state & ui::Control::Selected);
                       holder->addSubview(b);
                       return holder;
                     }});
  }
  for (double progress : {0.0, 0.5, 1.0}) {
    // Names use tenths, cut to a whole number: progress-0, progress-5 and progress-10. Amounts
    // such as 0.2 and 0.25 would share a name.
    cases.push_back({"progress-" + std::to_string(int(progress * 10)), [progress](int theme) -> std::shared_ptr<View> {
                       auto holder = std::make_shared<View>(Rect(0, 0, 120, 30));
                       holder->setBackgroundColor(palette(theme).background);
                       auto bar = std::make_shared<ui::ProgressView>(Rect(10, 10, 100, 11));
                       bar->setProgress(progress);
                       holder->addSubview(bar);
                       return holder;
                     }});
  }
  const std::pair<const char*, ui::TableViewCell::AccessoryType> accessories[] = {
      {"disclosure", ui::TableViewCell::AccessoryType::DisclosureIndicator},
      {"detail", ui::TableViewCell::AccessoryType::DetailDisclosureButton},
      {"checkmark", ui::TableViewCell::AccessoryType::Checkmark}};
  for (auto [name, accessory] : accessories) {
    cases.push_back({std::string("cell-") + name, [accessory](int theme) -> std::shared_ptr<View> {
                       auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, "c");
                       // No table is there to size the cell, so its frame is set by hand.
                       cell->setFrame(Rect(0, 0, 320, 52));
                       Palette p = palette(theme);
                       cell->setBackgroundColor(p.background);
                       cell->textLabel()->setText("@alice");
                       cell->textLabel()->setTextColor(p.text);
                       cell->textLabel()->setBackgroundColor(Color::clear());
                       // Used without the null test made in SampleTable, because the cell is
                       // always built in the Subtitle style.
                       cell->detailTextLabel()->setText("Alice Example");
                       cell->detailTextLabel()->setTextColor(p.secondary);
                       cell->detailTextLabel()->setBackgroundColor(Color::clear());
                       cell->imageView()->setImage(avatar(40, 5));
                       cell->setAccessoryType(accessory);
                       return cell;
                     }});
  }
  return cases;
}

namespace {

// Supplies popovers and sheets with content that is nothing but a coloured view.
class PlainController : public ui::ViewController {
 public:
  explicit PlainController(Color color, Size size = {}) : color_(color), size_(size) {}
  void loadView() override {
    // Only the width decides whether a size was given. The default Size{} has none, so the view
    // becomes 320 by 200.
    auto view = std::make_shared<View>(Rect(Point{}, size_.width > 0 ? size_ : Size{320, 200}));
    view->setBackgroundColor(color_);
    setView(view);
  }

 private:
  Color color_;
  Size size_;
};

}  // namespace

// Each case puts its content into the given window and returns a function for taking it down. The
// caller should run that before starting the next case in the same window, or the two will
// overlap.
std::vector<Gallery::WindowCase> Gallery::windowCases() {
  std::vector<WindowCase> cases;
  for (int buttons = 1; buttons <= 3; ++buttons) {
    cases.push_back({"alert-" + std::to_string(buttons), [buttons](ui::Window& window, int theme) -> std::function<void()> {
                       auto background = std::make_shared<View>(window.bounds());
                       background->setBackgroundColor(palette(theme).background);
                       window.addSubview(background);
                       std::vector<std::string> others;
                       // OK is passed separately, so the list holds one title fewer than the
                       // total: none for alert-1, Retry for alert-2, Retry and Details for
                       // alert-3.
                       for (int i = 1; i < buttons; ++i) others.push_back(i == 1 ? "Retry" : "Details");
                       // An empty weak pointer stands for no delegate, as nothing here reacts to
                       // the buttons.
                       auto alert = std::make_shared<ui::AlertView>("Could not send", "The connection was lost.",
                                                                    std::weak_ptr<ui::AlertViewDelegate>(), "OK", others);
                       alert->show();
                       // The captured pointers keep the alert and the background alive until this
                       // runs. The alert goes without animation, so that no fade is still running
                       // when the next case is drawn.
                       return [alert, background] {
                         alert->dismissWithClickedButtonIndex(0, false);
                         background->removeFromSuperview();
                       };
                     }});
  }
  const std::pair<const char*, int> arrows[] = {{"up", ui::Popover::ArrowUp}, {"down", ui::Popover::ArrowDown},
                                                {"left", ui::Popover::ArrowLeft}, {"right", ui::Popover::ArrowRight}};
  for (auto [name, arrow] : arrows) {
    cases.push_back({std::string("popover-") + name, [arrow](ui::Window& window, int theme) -> std::function<void()> {
                       auto background = std::make_shared<View>(window.bounds());
                       background->setBackgroundColor(palette(theme).background);
                       window.addSubview(background);
                       auto popover = std::make_shared<ui::Popover>(std::make_shared<PlainController>(palette(theme).panel));
                       popover->setPopoverContentSize({240, 160});
                       // The rectangle's centre is (384, 512), the middle of a 768 by 1024 window,
                       // which leaves room for the 240 by 160 content on each side. Its
                       // coordinates are those of the background, which fills the window.
                       popover->presentPopoverFromRect(Rect(364, 492, 40, 40), background.get(), arrow, false);
                       return [popover, background] {
                         popover->dismissPopoverAnimated(false);
                         background->removeFromSuperview();
                       };
                     }});
  }
  // A popover as wide as the settings from a button in the window's corner: kept inside the window.
  cases.push_back({"popover-from-corner", [](ui::Window& window, int theme) -> std::function<void()> {
                     auto background = std::make_shared<View>(window.bounds());
                     background->setBackgroundColor(palette(theme).background);
                     window.addSubview(background);
                     auto popover = std::make_shared<ui::Popover>(std::make_shared<PlainController>(palette(theme).panel));
                     popover->setPopoverContentSize({320, 400});
                     // The button's centre is at x = 22, so content 320 wide and centred on it
                     // would start at -138. The popover has to shift to stay in view, and ArrowAny
                     // leaves the side to it.
                     popover->presentPopoverFromRect(Rect(0, 20, 44, 44), background.get(), ui::Popover::ArrowAny, false);
                     return [popover, background] {
                       popover->dismissPopoverAnimated(false);
                       background->removeFromSuperview();
                     };
                   }});
  // A row's sheet from a row at the bottom: above the row, its arrow down to it, every button on screen.
  cases.push_back({"sheet-from-row", [](ui::Window& window, int theme) -> std::function<void()> {
                     auto background = std::make_shared<View>(window.bounds());
                     background->setBackgroundColor(palette(theme).background);
                     window.addSubview(background);
                     auto sheet = std::make_shared<ui::ActionSheet>(
                         "@someone", std::weak_ptr<ui::ActionSheetDelegate>(), "Cancel", "",
                         std::vector<std::string>{"Reply", "Retweet", "Email Tweet", "UnFavorite", "Translate"});
                     // The row ends at 930 + 74 = 1004, which in a window 1024 high leaves just 20
                     // below it, too little for the buttons. Its centre is at x = 384.
                     sheet->showFromRect(Rect(200, 930, 368, 74), background.get(), false);
                     return [sheet, background] {
                       sheet->dismissWithClickedButtonIndex(-1, false);
                       background->removeFromSuperview();
                     };
                   }});
  // A detail toolbar: working items bright, the disabled one dimmed, whatever ink their images have.
  cases.push_back({"toolbar-items", [](ui::Window& window, int theme) -> std::function<void()> {
                     auto background = std::make_shared<View>(window.bounds());
                     background->setBackgroundColor(palette(theme).background);
                     window.addSubview(background);
                     auto bar = std::make_shared<ui::Toolbar>(Rect(114, 490, 540, 44));
                     std::vector<std::shared_ptr<ui::BarButtonItem>> items;
                     // Grey discs and rings on clear, as the detail's images are drawn.
                     auto glyph = [](int seed) {
                       // Starts with all bytes at zero, so a pixel the loop skips stays fully
                       // clear.
                       std::vector<std::uint8_t> rgba(22 * 22 * 4, 0);
                       for (int y = 0; y < 22; ++y)
                         for (int x = 0; x < 22; ++x) {
                           double d = std::hypot(x - 10.5, y - 10.5);
                           // Even seeds give a full disc of radius 10, odd ones a ring with the
                           // inner 6 left clear. The pixel (10, 10) is about 0.7 from the centre,
                           // so it is filled for seed 0 and clear for seed 1.
                           if (d > 10 || (seed % 2 == 1 && d < 6)) continue;
                           std::uint8_t* p = &rgba[std::size_t(y * 22 + x) * 4];
                           p[0] = 0x8b, p[1] = 0x91, p[2] = 0x9a, p[3] = 255;
                         }
                       return Image::fromRGBA(22, 22, rgba.data());
                     };
                     for (int i = 0; i < 5; ++i) {
                       auto item = ui::BarButtonItem::withImage(glyph(i));
                       // The last glyph is disabled, as is the trash item below, so the dimmed
                       // look is seen on a custom image and on a system item.
                       item->setEnabled(i != 4);
                       items.push_back(item);
                       // A flexible space follows each glyph, the last one included, which spreads
                       // the six visible items over the bar's width.
                       items.push_back(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace));
                     }
                     auto trash = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Trash);
                     trash->setEnabled(false);
                     items.push_back(trash);
                     bar->setItems(items);
                     background->addSubview(bar);
                     // The bar is a subview of the background, so removing the background takes
                     // the bar with it.
                     return [background] { background->removeFromSuperview(); };
                   }});
  cases.push_back({"form-sheet", [](ui::Window& window, int theme) -> std::function<void()> {
                     auto root = std::make_shared<PlainController>(palette(theme).background);
                     // The root must be in the window before it can present the sheet, so this
                     // call comes first.
                     ui::ViewController::setRootViewController(window, root);
                     auto sheet = std::make_shared<PlainController>(palette(theme).panel);
                     sheet->setModalPresentationStyle(ui::ViewController::FormSheet);
                     root->presentModalViewController(sheet, false);
                     // The sheet is dismissed through the controller that presented it, so
                     // capturing the root is enough.
                     return [root] { root->dismissModalViewControllerAnimated(false); };
                   }});
  return cases;
}

}  // namespace veltrin::gallery

/*
 * Sets up one process-wide Pango font map and context on a fontconfig configuration, then hands
 * out layouts, font metrics and direction decisions based on them. Text headed for a layout first
 * gains invisible direction marks, so offsets in the source and in the laid-out text differ; the
 * recorded mark positions bridge the two, and attributes added afterwards go through a caller's
 * mapping. Metrics are read once per font name at a fixed size and scaled on request, which relies
 * on the constructor turning hinting and rounding off. Some methods take the engine's lock and may
 * nest, while the layout and mark helpers take none themselves.
 */
#include "platform/graphics/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessEnvironment.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"

namespace platform::graphics {

namespace {

// Unit metrics are divided by this after reading, so what is cached is the value per point of
// size.
constexpr double kUnitSize = 100.0;  // the size unit metrics are read at

}  // namespace

TextEngine& TextEngine::shared() {
  static TextEngine* engine = new TextEngine();  // lives for the whole process: fonts outlive every user
  return *engine;
}

// Builds the font map and context that every later call uses. A configuration that is unnamed,
// fails to parse or fails to build leaves config null, and the font map then keeps its default
// setup.
TextEngine::TextEngine() {
  configFile_ = foundation::ProcessEnvironment::bundledFontSetup();
  FcConfig* config = nullptr;
  if (!configFile_.empty()) {
    config = FcConfigCreate();
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile_.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
      FcConfigDestroy(config);
      config = nullptr;
    }
  }
  if (config) {
    // As the current configuration it is the one the font maps start on (GTK's too), instead of each
    // reading it afresh (Pango's font map waits for that read before its first font). The web engine's
    // processes find it named in the environment (ProcessEnvironment).
    FcConfigSetCurrent(config);
  } else {
    foundation::log("fonts: the bundled fontconfig setup is missing; measurements use the system's fonts");
    // An empty path is also the sign configFolders() goes by to report nothing when the bundled
    // setup is not in use.
    configFile_.clear();
  }
  fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (config) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    FcConfigDestroy(config);  // the font map keeps its own reference
  }
  // At 72 dots per inch one point equals one device unit, so point sizes need no conversion when
  // drawing.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 72.0);
  context_ = pango_font_map_create_context(fontMap_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Without hinting or rounded glyph positions, outlines and advances scale in proportion to the
  // size; snapping to whole pixels would make widths depend on it.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, FALSE);
  pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
}

// Gives the folder holding the bundled setup followed by the configuration's cache folders, or an
// empty list when the system's fonts are in use.
std::vector<std::string> TextEngine::configFolders() {
  auto lockHeld = lock();
  std::vector<std::string> folders;
  if (configFile_.empty()) return folders;
  folders.push_back(std::filesystem::path(configFile_).parent_path().string());
  // The configuration stays the font map's, so it is not released here; the list of cache folders
  // is ours and must be closed with FcStrListDone.
  FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap_));
  if (FcStrList* caches = config ? FcConfigGetCacheDirs(config) : nullptr) {
    while (FcChar8* folder = FcStrListNext(caches)) folders.emplace_back(reinterpret_cast<const char*>(folder));
    FcStrListDone(caches);
  }
  return folders;
}

// The caller owns the returned layout and must unref it. The attribute list set here switches off
// the hyphens Pango would insert at breaks; a later pango_layout_set_attributes replaces the whole
// list, so code adding attributes has to start from a copy, as placeMarks does.
PangoLayout* TextEngine::newLayout() {
  PangoLayout* layout = pango_layout_new(context_);
  // Each paragraph takes the direction of its first strong letter; against the context's left-to-right
  // base, Pango then sets a right-to-left paragraph's lines against the right edge.
  pango_layout_set_auto_dir(layout, TRUE);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  return layout;
}

// Finds the first strong character outside isolates and says whether it is right-to-left. Text
// with none, such as digits or an empty string, reads left-to-right. The stretches are byte ranges
// relative to `text` and must be in ascending order, because the cursor over them only moves
// forward.
bool TextEngine::readsRightToLeft(std::string_view text, const std::vector<std::pair<std::size_t, std::size_t>>& isolated) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  int depth = 0;  // of the text's own isolate marks
  auto skipped = isolated.begin();
  int32_t i = 0;
  while (i < length) {
    const std::size_t at = std::size_t(i);
    while (skipped != isolated.end() && skipped->second <= at) ++skipped;
    if (skipped != isolated.end() && skipped->first <= at) {
      // Jumps over the whole stretch, so with {0, 5} isolated the search starts at byte 5. The end
      // is capped in case the stretch runs past the text.
      i = int32_t(std::min(skipped->second, text.size()));
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT gives a negative value for malformed bytes but still advances, so they are passed
    // over without stalling the loop.
    if (c < 0) continue;
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE: ++depth; break;
      // A closing mark without an opening one is ignored; letting depth go negative would hide the
      // strong letters after it.
      case U_POP_DIRECTIONAL_ISOLATE: if (depth > 0) --depth; break;
      case U_BLOCK_SEPARATOR: return false;
      case U_LEFT_TO_RIGHT: if (depth == 0) return false; break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC: if (depth == 0) return true; break;
      default: break;
    }
  }
  return false;
}

// Returns the text with a direction mark at each paragraph's start and isolate marks around the
// given stretches. `marks` receives the source offset of every inserted mark, in ascending order.
// For "abc" with {1, 2} isolated, the result is U+200E, a, U+2068, b, U+2069, c and the offsets
// are 0, 1, 2.
std::string TextEngine::withDirectionMarks(std::string_view text, const IsolatedStretches& isolated,
                                           std::vector<std::size_t>* marks) {
  struct Insert {
    std::size_t at;
    int rank;  // at one place: an isolate's closing mark, a paragraph's, embeddings' closing ones, an opening one
    const char* bytes;
  };
  std::vector<Insert> inserts;
  // One round per paragraph. Text ending in a line break gets a last, empty paragraph with its own
  // mark, and so does empty text.
  for (std::size_t start = 0;;) {
    std::size_t stop = start, next = text.size();
    while (stop < text.size()) {
      if (text[stop] == '\n') { next = stop + 1; break; }
      // A carriage return with a line feed counts as one break, so no mark lands between the two.
      if (text[stop] == '\r') { next = stop + (text.substr(stop, 2) == "\r\n" ? 2 : 1); break; }
      if (text.substr(stop, 3) == "\u2029") { next = stop + 3; break; }
      ++stop;
    }
    std::vector<std::pair<std::size_t, std::size_t>> within;  // relative to the paragraph
    std::size_t outsideFrom = start;  // where the text outside the isolated stretches resumed
    for (const auto& [from, to] : isolated) {
      // An isolate ends with its paragraph, so a stretch crossing a break is clipped and marked
      // separately in each. Stretches must be ascending and must not overlap, since the text
      // outside them is measured from the end of the previous one.
      const std::size_t a = std::max(from, start), b = std::min(to, stop);
      if (a >= b) continue;
      within.push_back({a - start, b - start});
      // An embedding or override the text left open stops at the stretch rather than running on past it.
      for (std::size_t n = foundation::text::openEmbeddings(text.substr(outsideFrom, a - outsideFrom)); n > 0; --n)
        inserts.push_back({a, 2, "\u202C"});
      inserts.push_back({a, 3, "\u2068"});
      inserts.push_back({b, 0, "\u2069"});
      outsideFrom = b;
    }
    const bool rightToLeft = readsRightToLeft(text.substr(start, stop - start), within);
    // This mark is the first strong character of the paragraph, so Pango's automatic direction
    // settles on the answer found here instead of on a letter inside an isolated stretch.
    inserts.push_back({start, 1, rightToLeft ? "\u200F" : "\u200E"});
    if (stop >= text.size()) break;
    start = next;
  }
  // Marks were gathered out of order, the paragraph's last. At equal offsets the rank decides: two
  // stretches meeting at byte 4 give the first one's closing mark, then the second one's opening
  // mark, so they stay siblings rather than nesting.
  std::stable_sort(inserts.begin(), inserts.end(),
                   [](const Insert& a, const Insert& b) { return a.at != b.at ? a.at < b.at : a.rank < b.rank; });
  std::string laid;
  laid.reserve(text.size() + inserts.size() * kMarkBytes);
  if (marks) marks->reserve(marks->size() + inserts.size());
  std::size_t copied = 0;
  for (const Insert& insert : inserts) {
    laid.append(text.substr(copied, insert.at - copied));
    copied = insert.at;
    laid.append(insert.bytes);
    if (marks) marks->push_back(insert.at);
  }
  laid.append(text.substr(copied));
  return laid;
}

// Returns the byte ranges of combining marks that the font lacks although it draws their base
// letter. With a font lacking U+0301, "e" plus that mark is left out if the font has the composed
// é, while "x" plus it gives {1, 3}. Adjacent ranges merge, so a second missing two-byte mark
// makes it {1, 5}.
IsolatedStretches TextEngine::marksItCannotPlace(std::string_view text, const Font& font) {
  IsolatedStretches marks;
  PangoFont* loaded = nullptr;  // only once a mark turns up: most texts have none
  const icu::Normalizer2* composer = nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  UChar32 letter = -1;    // the letter the marks so far went on, as composed with them
  bool known = false;     // whether the font is known to draw `letter`
  bool composed = true;   // whether every mark so far went into the letter
  for (int32_t i = 0; i < length;) {
    const int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // Only the marks the fallbacks are kept from drawing (resources/fonts).
    const bool mark = (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
                      (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
    if (!mark) {
      letter = c, known = false, composed = true;
      continue;
    }
    // Marks with no usable base, at the start of the text or after malformed bytes, are left
    // alone.
    if (letter < 0) continue;
    if (!loaded && !(loaded = loadUnitFont(font.fontName()))) return marks;
    if (!known && !pango_font_has_char(loaded, gunichar(letter))) {
      letter = -1;  // another font's letter: its marks are that font's to draw
      continue;
    }
    known = true;
    if (pango_font_has_char(loaded, gunichar(c))) continue;
    if (!composer) {
      UErrorCode status = U_ZERO_ERROR;
      composer = icu::Normalizer2::getNFCInstance(status);
      if (U_FAILURE(status)) composer = nullptr;
    }
    // Composing goes on from the previous result, so a letter can absorb several marks in turn.
    // Once one has failed, later marks are not tried, as they would join a letter that lacks the
    // failed one.
    const UChar32 together = composed && composer ? composer->composePair(letter, c) : -1;
    if (together >= 0 && pango_font_has_char(loaded, gunichar(together))) {
      letter = together;
      continue;
    }
    composed = false;
    if (!marks.empty() && marks.back().second == std::size_t(at)) marks.back().second = std::size_t(i);
    else marks.push_back({std::size_t(at), std::size_t(i)});
  }
  if (loaded) g_object_unref(loaded);
  return marks;
}

// Assigns the marks found in `text` to a family of their own. `text` is the source text, and
// `toLayout` turns its offsets into the layout's, which inserted direction marks have shifted. The
// layout's text attributes should be set beforehand, since setting a new list later would drop
// these.
void TextEngine::placeMarks(PangoLayout* layout, std::string_view text, const Font& font,
                            const std::function<std::size_t(std::size_t)>& toLayout) {
  const IsolatedStretches marks = marksItCannotPlace(text, font);
  if (marks.empty()) return;
  // The list belongs to the layout, so a copy is extended and set back, which keeps the attributes
  // already there.
  PangoAttrList* attrs = pango_attr_list_copy(pango_layout_get_attributes(layout));
  for (const auto& [from, to] : marks) {
    PangoAttribute* a = pango_attr_family_new(kMarksFamily);
    a->start_index = unsigned(toLayout(from));
    a->end_index = unsigned(toLayout(to));
    pango_attr_list_insert(attrs, a);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

// The caller frees the description. An absolute size ignores the resolution: 13 points become 13 ×
// 1024 Pango units. Zero or negative sizes become 0.
PangoFontDescription* TextEngine::describe(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.fontName().c_str());
  double size = font.pointSize() > 0 ? font.pointSize() : 0.0;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

TextEngine::Metrics TextEngine::metrics(PangoFont* font) {
  auto lockHeld = lock();
  auto found = metricsByFont_.find(font);
  if (found != metricsByFont_.end()) return found->second;
  Metrics m;
  if (hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr) {
    hb_font_extents_t extents;
    hb_font_get_h_extents(hb, &extents);
    hb_position_t gap = 0;
    hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
    // Pango's HarfBuzz fonts are scaled in Pango units.
    m.ascent = double(extents.ascender) / PANGO_SCALE;
    // HarfBuzz gives the descender as negative below the baseline; flipping it makes descent a
    // positive distance that can be added to the ascent.
    m.descent = double(-extents.descender) / PANGO_SCALE;
    m.leading = double(gap) / PANGO_SCALE;
  }
  // The cache is keyed by address, so it holds a reference for good; otherwise a freed font's
  // address could be reused and return another font's metrics.
  if (font) g_object_ref(font);
  metricsByFont_.emplace(font, m);
  return m;
}

// The caller must unref the result, which is null when the font map finds no font.
PangoFont* TextEngine::loadUnitFont(const std::string& name) {
  PangoFontDescription* d = describe(Font(name, kUnitSize));
  PangoFont* font = pango_font_map_load_font(fontMap_, context_, d);
  pango_font_description_free(d);
  return font;
}

// Scales cached per-point metrics, so all sizes of a name share one entry. An ascender of 90 read
// at size 100 is stored as 0.9 and gives 11.7 at 13 points. A name that fails to load is cached
// too and not tried again.
TextEngine::Metrics TextEngine::metrics(const Font& font) {
  auto lockHeld = lock();
  auto found = unitMetricsByName_.find(font.fontName());
  if (found == unitMetricsByName_.end()) {
    Metrics unit;
    if (PangoFont* loaded = loadUnitFont(font.fontName())) {
      // This overload locks again while the lock is held, so the mutex has to be recursive.
      Metrics m = metrics(loaded);
      unit = {m.ascent / kUnitSize, m.descent / kUnitSize, m.leading / kUnitSize};
      g_object_unref(loaded);
    }
    found = unitMetricsByName_.emplace(font.fontName(), unit).first;
  }
  double s = font.pointSize() > 0 ? font.pointSize() : 0.0;
  return {found->second.ascent * s, found->second.descent * s, found->second.leading * s};
}

// Asks the loaded font for its family, which can differ from the requested name when fontconfig
// substitutes another. The result is empty if nothing loads.
std::string TextEngine::resolvedFamily(const Font& font) {
  auto lockHeld = lock();
  std::string family;
  if (PangoFont* loaded = loadUnitFont(font.fontName())) {
    PangoFontDescription* d = pango_font_describe(loaded);
    if (const char* f = pango_font_description_get_family(d)) family = f;
    pango_font_description_free(d);
    g_object_unref(loaded);
  }
  return family;
}

bool TextEngine::resolvesToBold(const Font& font) {
  auto lockHeld = lock();
  bool bold = false;
  if (PangoFont* loaded = loadUnitFont(font.fontName())) {
    PangoFontDescription* d = pango_font_describe(loaded);
    // Judges the font actually loaded, not the name asked for; weights from 700 up count as bold.
    bold = pango_font_description_get_weight(d) >= PANGO_WEIGHT_BOLD;
    pango_font_description_free(d);
    g_object_unref(loaded);
  }
  return bold;
}

}  // namespace platform::graphics

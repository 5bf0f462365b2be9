#pragma once
// The shared Pango set-up behind fonts, measuring and layout: one font map on the program's own
// fontconfig configuration, 72 units per inch (one unit per point), no hinting and unrounded glyph
// positions, so every machine measures alike. Pango is not thread-safe: hold lock() around every call.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/IsolatedStretches.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFont PangoFont;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace platform::graphics {

class Font;

class TextEngine {
 public:
  struct Metrics {
    double ascent = 0;   // points above the baseline
    double descent = 0;  // points below it (positive)
    double leading = 0;  // line gap
  };

  static TextEngine& shared();

  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock<std::recursive_mutex>(mutex_); }

  // With the lock held.
  PangoContext* context() const { return context_; }
  PangoFontMap* fontMap() const { return fontMap_; }
  // A new layout for the program's text (the caller unrefs it). Each paragraph reads in the direction of
  // its first strong letter (left to right without one), and runs of other directions are ordered within
  // it by the bidirectional algorithm; the layout's left alignment stands for the paragraph's natural
  // side, so a right-to-left paragraph is set against the right edge. A word broken across lines shows
  // only its own characters: no hyphen the text does not hold is added at the break. Attributes the
  // caller adds go into a copy of the layout's own list.
  PangoLayout* newLayout();
  // Whether a paragraph reads right to left: whether its first strong letter is a right-to-left one,
  // passing over the stretches `isolated` (byte ranges, begin and end) and whatever lies between an
  // isolate mark of the text and its closing mark, as the bidirectional algorithm does. A paragraph with
  // no strong letter reads left to right. Only the first paragraph of `text` counts.
  static bool readsRightToLeft(std::string_view text,
                               const std::vector<std::pair<std::size_t, std::size_t>>& isolated = {});
  // The text as a layout takes it: each paragraph's direction (found passing over its isolated stretches)
  // as a mark at its start, since Pango would read into them, and each isolated stretch between FSI and
  // PDI, split where a paragraph ends; an embedding or override the text left open before a stretch is
  // closed (PDF) at its start, so it never runs on past the stretch. Every mark is kMarkBytes long; `marks`
  // gets where each went, in bytes of `text`, in the order they stand.
  static constexpr std::size_t kMarkBytes = 3;
  static std::string withDirectionMarks(std::string_view text, const IsolatedStretches& isolated,
                                        std::vector<std::size_t>* marks = nullptr);
  // The combining marks of `text` (byte ranges, begin and end) that `font` draws neither alone nor composed
  // with the letter before them, where it draws that letter: left to the fallbacks, which draw no such
  // marks, each would stand beside its letter as a box; drawn from kMarksFamily, it sits on its letter.
  // With the lock held.
  static constexpr const char* kMarksFamily = "Symbola";
  IsolatedStretches marksItCannotPlace(std::string_view text, const Font& font);
  // Sets those marks of `text` in kMarksFamily in `layout`, whose text holds `text`; `toLayout` takes a
  // byte of `text` to the layout's. With the lock held.
  void placeMarks(PangoLayout* layout, std::string_view text, const Font& font,
                  const std::function<std::size_t(std::size_t)>& toLayout);
  // A new description for the font (the caller frees it with pango_font_description_free).
  PangoFontDescription* describe(const Font& font);
  // Metrics of a font Pango chose for a run, in points.
  Metrics metrics(PangoFont* font);
  // Metrics of a named font at a size.
  Metrics metrics(const Font& font);
  // The family and boldness a name resolves to.
  std::string resolvedFamily(const Font& font);
  bool resolvesToBold(const Font& font);
  // The fontconfig file in use; empty when the program's own was not found and the system's serves.
  const std::string& configFile() const { return configFile_; }
  // The folders another process of the program (a sandboxed web page's) must be able to read to set its
  // fonts up as this one does: the configuration's own and its font caches. Empty without the bundled
  // configuration.
  std::vector<std::string> configFolders();

  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

 private:
  TextEngine();
  PangoFont* loadUnitFont(const std::string& name);

  std::recursive_mutex mutex_;
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::string configFile_;
  std::map<std::string, Metrics> unitMetricsByName_;  // per point
  std::map<PangoFont*, Metrics> metricsByFont_;       // the fonts are kept referenced so keys stay unique
};

}  // namespace platform::graphics

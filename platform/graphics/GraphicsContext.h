#pragma once
// A drawing context that records what is drawn as a display list (for tests to inspect) and can
// rasterise it with Cairo. User space starts as the bitmap's: origin at the top left, y downward, one
// unit per point. Drawing calls follow the platform's low-level drawing model: the current path is built
// through the transform in force, filling, stroking and clipping consume it, and save/restore keep the
// transform, clip, colours, line width and alpha.
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawCommand.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextLayout.h"

typedef struct _cairo cairo_t;

namespace platform::graphics {

class GraphicsContext {
 public:
  // A bitmap context of `size` points; the bitmap has ceil(size × scale) pixels a side.
  explicit GraphicsContext(Size size, double scale = 1.0);

  Size size() const { return size_; }
  double scale() const { return scale_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }

  // --- State
  void saveGState();
  void restoreGState();  // ignored without a matching save
  void concatCTM(const AffineTransform& transform);
  void translateCTM(double dx, double dy) { concatCTM(AffineTransform::makeTranslation(dx, dy)); }
  void scaleCTM(double sx, double sy) { concatCTM(AffineTransform::makeScale(sx, sy)); }
  void rotateCTM(double radians) { concatCTM(AffineTransform::makeRotation(radians)); }
  AffineTransform ctm() const { return state_.back().ctm; }
  void setAlpha(double alpha);
  double alpha() const { return state_.back().alpha; }
  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  Color fillColor() const { return state_.back().fill; }
  Color strokeColor() const { return state_.back().stroke; }
  void setLineWidth(double width);

  // --- Paths
  void beginPath();
  void moveToPoint(double x, double y);
  void addLineToPoint(double x, double y);
  void addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
  // An arc about (x, y) from startAngle to endAngle (radians); clockwise as the platform counts it, where
  // angles grow from the x axis towards the y axis. A line joins the current point to the arc's start.
  void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
  // A line from the current point towards (x1, y1), rounded into (x2, y2)'s direction by an arc of
  // `radius` tangent to both lines.
  void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
  void addRect(const Rect& rect);
  void closePath();
  void fillPath();
  void eoFillPath();
  void strokePath();
  void clip();
  void eoClip();
  void clipToRect(const Rect& rect);
  void fillRect(const Rect& rect);
  void strokeRect(const Rect& rect);
  void clearRect(const Rect& rect);

  // --- Images
  // The image upright in `rect` (orientation applied; stretchable caps keep their size).
  void drawImage(const Image& image, const Rect& rect);
  // The image at its own size with its top left at `point`.
  void drawImage(const Image& image, Point point);
  // The raster alone, as the platform's low-level image drawing places it: first row at the rectangle's
  // largest y (so in this y-down space it shows upside down unless the transform flips it).
  void drawRawImage(const Image& image, const Rect& rect);

  // --- Text (see StringDrawing for measuring and for the text drawing calls)
  void drawTextLayout(const std::shared_ptr<const TextLayout>& layout);
  void record(DrawCommand command);  // for StringDrawing and other recorders

  // --- Rasterising
  // The picture so far; the null image (with the error) when the context has no pixels.
  Image makeImage(foundation::Error* error = nullptr) const;
  // Replays the display list onto a Cairo context (whose transform maps this context's user space).
  void replay(cairo_t* cr) const;

  // Sees each display list replayed on the thread it is installed on (the views' drawings and what the
  // display's painters draw), for a program that reads a drawn screen text by text; the drawing is the
  // same without one.
  class ReplayObserver {
   public:
    virtual ~ReplayObserver() = default;
    // `commands` about to be replayed onto `cr`: the list to draw in their place, if not them.
    virtual std::optional<std::vector<DrawCommand>> replaying(const std::vector<DrawCommand>& commands, cairo_t* cr) = 0;
  };
  // Installs `observer` on this thread (null: none); returns the one it replaces.
  static ReplayObserver* observeReplays(ReplayObserver* observer);

  // --- The current context, as the toolkit keeps it per thread
  static void pushContext(std::shared_ptr<GraphicsContext> context);
  static void popContext();
  static std::shared_ptr<GraphicsContext> currentContext();  // nullptr when none
  // Pushes a new bitmap context of `size` (scale 1); the image of the current one; pops it.
  static void beginImageContext(Size size);
  static Image imageFromCurrentImageContext();
  static void endImageContext();

 private:
  struct State {
    AffineTransform ctm;
    Color fill = Color::black();
    Color stroke = Color::black();
    double lineWidth = 1;
    double alpha = 1;
  };
  void add(DrawCommand::Kind kind);

  Size size_;
  double scale_ = 1;
  std::vector<DrawCommand> commands_;
  std::vector<State> state_{State{}};
};

}  // namespace platform::graphics

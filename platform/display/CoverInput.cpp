/*
 * A GTK widget subclass whose hit test is a list of rectangles: setCovered replaces the list, and
 * GTK's picking asks coverInputContains, which answers from it.
 */
#include "platform/display/CoverInput.h"

#include <gtk/gtk.h>

#include <algorithm>

using CoverRect = platform::graphics::Rect;

// Held behind a pointer because GObject hands out the instance as zeroed memory and runs no C++
// constructors, so a vector placed directly in it would never be constructed.
struct CoverInputState {
  std::vector<CoverRect> covered;
};

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(VeltrinCoverInput, veltrin_cover_input, VELTRIN, COVER_INPUT, GtkWidget)
G_END_DECLS

struct _VeltrinCoverInput {
  GtkWidget parent_instance;
  CoverInputState* state;
};

G_DEFINE_FINAL_TYPE(VeltrinCoverInput, veltrin_cover_input, GTK_TYPE_WIDGET)

namespace {

// Asks for no space, so the cover never makes its parent larger; its size comes from the fill
// alignment set in init.
void coverInputMeasure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
  *minimum = 0;
  *natural = 0;
}

// The point is in the cover's own coordinates. With an empty list the answer is false, and the
// pointer goes to whatever lies beneath.
gboolean coverInputContains(GtkWidget* cover, double x, double y) {
  const auto& covered = VELTRIN_COVER_INPUT(cover)->state->covered;
  return std::any_of(covered.begin(), covered.end(), [x, y](const CoverRect& r) { return r.contains({x, y}); });
}

void coverInputFinalize(GObject* object) {
  delete VELTRIN_COVER_INPUT(object)->state;
  // The parent's finalize must still run, after our state is gone, to release what GTK keeps for
  // the widget.
  G_OBJECT_CLASS(veltrin_cover_input_parent_class)->finalize(object);
}

}  // namespace

static void veltrin_cover_input_class_init(VeltrinCoverInputClass* type) {
  GTK_WIDGET_CLASS(type)->measure = coverInputMeasure;
  GTK_WIDGET_CLASS(type)->contains = coverInputContains;
  G_OBJECT_CLASS(type)->finalize = coverInputFinalize;
}

static void veltrin_cover_input_init(VeltrinCoverInput* cover) {
  cover->state = new CoverInputState;
  gtk_widget_set_halign(GTK_WIDGET(cover), GTK_ALIGN_FILL);
  gtk_widget_set_valign(GTK_WIDGET(cover), GTK_ALIGN_FILL);
}

namespace platform::display {

GtkWidget* CoverInput::create() { return GTK_WIDGET(g_object_new(veltrin_cover_input_get_type(), nullptr)); }

void CoverInput::setCovered(GtkWidget* cover, const std::vector<graphics::Rect>& covered) {
  VELTRIN_COVER_INPUT(cover)->state->covered = covered;
}

std::vector<graphics::Rect> CoverInput::covered(GtkWidget* cover) { return VELTRIN_COVER_INPUT(cover)->state->covered; }

}  // namespace platform::display

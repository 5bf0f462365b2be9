/*
 * Defines a GTK widget type that puts its child at a given rectangle and draws it clipped to a
 * list of parts. setPlace stores both in the widget's RegionBoxState and queues a new allocation
 * or a redraw; GTK later calls the functions set in class_init, which read that state. The focus
 * function moves no focus itself and only reports through walkedOff.
 */
#include "platform/display/RegionBox.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

using BoxRect = platform::graphics::Rect;

// Kept behind a pointer because GObject allocates the instance as plain memory and runs no C++
// constructors: init creates it with new and finalize deletes it.
struct RegionBoxState {
  BoxRect child;
  std::vector<BoxRect> parts;
  platform::display::RegionBox::WalkedOff walkedOff;
};

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(VeltrinRegionBox, veltrin_region_box, VELTRIN, REGION_BOX, GtkWidget)
G_END_DECLS

struct _VeltrinRegionBox {
  GtkWidget parent_instance;
  RegionBoxState* state;
};

G_DEFINE_FINAL_TYPE(VeltrinRegionBox, veltrin_region_box, GTK_TYPE_WIDGET)

namespace {

RegionBoxState& boxStateOf(GtkWidget* widget) { return *VELTRIN_REGION_BOX(widget)->state; }

void regionBoxMeasure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
  // Its size is its size request alone: a page larger than the part that shows must not stretch it.
  *minimum = 0;
  *natural = 0;
}

void regionBoxAllocate(GtkWidget* box, int, int, int) {
  const BoxRect& place = boxStateOf(box).child;
  for (GtkWidget* child = gtk_widget_get_first_child(box); child; child = gtk_widget_get_next_sibling(child)) {
    int ignored = 0;
    // GTK expects a child to be measured before it is allocated. The results are dropped, as the
    // size comes from setPlace alone.
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &ignored, nullptr, nullptr, nullptr);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &ignored, nullptr, nullptr, nullptr);
    // Rounded to whole pixels and never below 1, so a width of 0.3 is allocated as 1.
    GtkAllocation allocation{int(std::lround(place.minX())), int(std::lround(place.minY())),
                             std::max(1, int(std::lround(place.width()))), std::max(1, int(std::lround(place.height())))};
    gtk_widget_size_allocate(child, &allocation, -1);
  }
}

// The child drawn once into each part: the parts do not overlap, so each of its pixels shows at most once.
void regionBoxSnapshot(GtkWidget* box, GtkSnapshot* snapshot) {
  for (GtkWidget* child = gtk_widget_get_first_child(box); child; child = gtk_widget_get_next_sibling(child)) {
    // With no parts the child is not drawn at all, though it keeps its allocation.
    for (const BoxRect& part : boxStateOf(box).parts) {
      graphene_rect_t clip = GRAPHENE_RECT_INIT(float(part.minX()), float(part.minY()), float(part.width()),
                                                float(part.height()));
      gtk_snapshot_push_clip(snapshot, &clip);
      gtk_widget_snapshot_child(box, child, snapshot);
      gtk_snapshot_pop(snapshot);
    }
  }
}

// FALSE, when the focus is not in the child, lets GTK's walk pass the box by. TRUE claims the move
// as handled, so the focus stays; this holds for the arrow directions too, but only Tab is
// reported.
gboolean regionBoxFocus(GtkWidget* box, GtkDirectionType direction) {
  GtkWidget* child = gtk_widget_get_first_child(box);
  GtkRoot* root = gtk_widget_get_root(box);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  if (!child || !focus || (focus != child && !gtk_widget_is_ancestor(focus, child))) return FALSE;
  const bool tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
  if (tab && boxStateOf(box).walkedOff) boxStateOf(box).walkedOff(child, direction == GTK_DIR_TAB_BACKWARD);
  return TRUE;
}

// Children must be unparented before the box is finalized. Dispose may run more than once; a
// second run finds no child left.
void regionBoxDispose(GObject* object) {
  GtkWidget* box = GTK_WIDGET(object);
  while (GtkWidget* child = gtk_widget_get_first_child(box)) gtk_widget_unparent(child);
  G_OBJECT_CLASS(veltrin_region_box_parent_class)->dispose(object);
}

void regionBoxFinalize(GObject* object) {
  // Freed here and not in dispose, after which the widget's functions may still read the state.
  delete VELTRIN_REGION_BOX(object)->state;
  G_OBJECT_CLASS(veltrin_region_box_parent_class)->finalize(object);
}

}  // namespace

static void veltrin_region_box_class_init(VeltrinRegionBoxClass* type) {
  auto* widget = GTK_WIDGET_CLASS(type);
  widget->measure = regionBoxMeasure;
  widget->size_allocate = regionBoxAllocate;
  widget->snapshot = regionBoxSnapshot;
  widget->focus = regionBoxFocus;
  G_OBJECT_CLASS(type)->dispose = regionBoxDispose;
  G_OBJECT_CLASS(type)->finalize = regionBoxFinalize;
}

static void veltrin_region_box_init(VeltrinRegionBox* box) {
  box->state = new RegionBoxState;
  GtkWidget* widget = GTK_WIDGET(box);
  // Nothing of the child reaches past the box's bounds, for the pointer either.
  gtk_widget_set_overflow(widget, GTK_OVERFLOW_HIDDEN);
  // Start alignment keeps a parent with room to spare from stretching the box beyond its size
  // request.
  gtk_widget_set_halign(widget, GTK_ALIGN_START);
  gtk_widget_set_valign(widget, GTK_ALIGN_START);
}

namespace platform::display {

using graphics::Rect;

GtkWidget* RegionBox::create(WalkedOff walkedOff) {
  GtkWidget* box = GTK_WIDGET(g_object_new(veltrin_region_box_get_type(), nullptr));
  // The state already exists here, as g_object_new has run init.
  boxStateOf(box).walkedOff = std::move(walkedOff);
  return box;
}

// Values equal to the stored ones queue nothing, so repeated calls cost little. A moved child
// needs a new allocation; changed parts need only a redraw.
void RegionBox::setPlace(GtkWidget* box, const Rect& child, const std::vector<Rect>& parts) {
  RegionBoxState& state = boxStateOf(box);
  if (!(state.child == child)) {
    state.child = child;
    gtk_widget_queue_allocate(box);
  }
  if (state.parts != parts) {
    state.parts = parts;
    gtk_widget_queue_draw(box);
  }
}

std::vector<Rect> RegionBox::parts(GtkWidget* box) { return boxStateOf(box).parts; }

}  // namespace platform::display

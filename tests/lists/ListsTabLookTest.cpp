// The lists tab before a list is picked: its top toolbar holds the Lists button and shows no title box.
#include <gtest/gtest.h>

#include "Classes/lists/ListsView.h"
#include "ListsTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "support/GoldenImage.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

class ListsTabLookTest : public ListScreenTest {};

TEST_F(ListsTabLookTest, TheTopToolbarBeforeAPick) {
  auto screen = ListsView::create();
  screen->view();
  screen->viewWillAppear(false);
  platform::display::ViewRenderer renderer;
  EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*screen->topToolBar), veltrin::testing::sourceDir() + "/tests/lists/golden", "lists-tab-top"));
}

}  // namespace
}  // namespace veltrin::testing

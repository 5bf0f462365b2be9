/*
 * Decides whether an alert on screen says what a test expects by comparing pictures, not fields.
 * It builds a second alert from the expected texts, renders both through one renderer and compares
 * the pixels. The alert's own title and message are read only to word the failure.
 */
#include "support/controls/AlertDrawing.h"

#include "platform/display/ViewRenderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace veltrin::testing {

namespace ui = platform::ui;

::testing::AssertionResult AlertDrawing::shows(ui::AlertView& alert, const std::string& title,
                                               const std::string& message, const std::vector<std::string>& buttons) {
  ui::Window* window = ui::Window::keyWindow();
  // The alert must sit directly in the key window; one nested in another view counts as not up.
  if (!alert.isVisible() || !window || alert.superview() != window)
    return ::testing::AssertionFailure() << "the alert is not up in the key window";
  // The same alert, never shown, at the same place: drawn alike only when it says the same.
  auto expected = std::make_shared<ui::AlertView>(
      title, message, std::weak_ptr<ui::AlertViewDelegate>(), buttons.empty() ? "" : buttons.front(),
      std::vector<std::string>(buttons.empty() ? buttons.end() : buttons.begin() + 1, buttons.end()));
  // The same frame gives both pictures the same size and layout, so a difference comes from the
  // content.
  expected->setFrame(alert.frame());
  platform::display::ViewRenderer renderer;
  const auto drawn = renderer.renderToImage(alert);
  const auto wanted = renderer.renderToImage(*expected);
  // A picture of no width is refused first, since two empty pictures would compare equal and pass.
  if (drawn.pixelWidth() == 0 || drawn.rgba() != wanted.rgba())
    return ::testing::AssertionFailure() << "the alert is drawn unlike one titled \"" << title << "\" saying \""
                                         << message << "\" (it is titled \"" << alert.title() << "\" and says \""
                                         << alert.message() << "\")";
  return ::testing::AssertionSuccess();
}

}  // namespace veltrin::testing

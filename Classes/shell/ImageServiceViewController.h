/*
 * Supplies the shared single-choice screen with five photo services and the setting that holds the
 * chosen one.
 */
#pragma once
// Where attached photos are uploaded.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class ImageServiceViewController : public SingleChoiceViewController {
 public:
  // Each name carries its own number, so keep the pairs intact when reordering the list.
  ImageServiceViewController()
      : SingleChoiceViewController({"Image Service", std::nullopt, std::nullopt,
                                    {{"yFrog", 0}, {"TwitPic", 1}, {"Posterous", 2}, {"Mobypicture", 3}, {"Twitgoo", 4}},
                                    SettingsKeys::imageService, &VeltrinHDAppDelegate::imageService, AfterChoice::None}) {}
};

}  // namespace veltrin

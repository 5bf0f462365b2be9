#pragma once
// The keyboard settings of text inputs (the platform's values).
namespace platform::ui {

struct TextInputTraits {
  enum ReturnKeyType : int { Default = 0, Go = 1, Google = 2, Join = 3, Next = 4, Route = 5, Search = 6, Send = 7,
                             Yahoo = 8, Done = 9, EmergencyCall = 10 };
  int returnKeyType = Default;
  int keyboardType = 0;            // 0 default, 1 ASCII, 2 numbers and punctuation, 3 URL, 4 number pad, ...
  int autocorrectionType = 0;      // 0 default, 1 no, 2 yes
  int autocapitalizationType = 2;  // 0 none, 1 words, 2 sentences, 3 all characters
  int keyboardAppearance = 0;      // 0 default, 1 alert
  bool enablesReturnKeyAutomatically = false;
  bool secureTextEntry = false;
};

}  // namespace platform::ui

#pragma once
// A key as the person pressed it: when (the monotonic clock; negative for now) and whether holding the key
// repeated it. An alert takes neither a repeated key nor one pressed before it had been seen.
namespace platform::display {

struct PressedKey {
  double time = -1;
  bool repeated = false;
};

}  // namespace platform::display

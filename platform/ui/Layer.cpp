/*
 * Keeps a tree of layers and the animations running on each. Parents own their sublayers, while
 * the pointer back up is a plain one that must be cleared whenever the tie ends. Each animation is
 * stored by key with a main run loop task that ends it; it leaves the map either through that task
 * or by removal, and its didStop is told which.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/ui/AnimationLog.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Sublayers may outlive this layer through other owners, so their back pointers are cleared.
// Pending tasks are cancelled and no didStop is called.
Layer::~Layer() {
  for (auto& [key, running] : animations_)
    if (running.task) foundation::RunLoop::main().cancel(running.task);
  for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

Rect Layer::frame() const { return view_ ? view_->frame() : frame_; }

void Layer::setFrame(const Rect& frame) {
  if (view_)
    view_->setFrame(frame);
  else
    frame_ = frame;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  // Detaching first keeps a layer under one parent; adding it again to the same parent moves it to
  // the end.
  layer->removeFromSuperlayer();
  layer->superlayer_ = this;
  sublayers_.push_back(layer);
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  auto& siblings = superlayer_->sublayers_;
  // Holds the layer alive: the erase may drop its last other owner, and superlayer_ is still
  // written afterwards.
  auto keep = shared_from_this();
  siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
  superlayer_ = nullptr;
}

void Layer::setNullActions(const std::vector<std::string>& keys) {
  nullActions_.clear();
  nullActions_.insert(keys.begin(), keys.end());
}

void Layer::addAnimation(LayerAnimation animation, const std::string& key) {
  // An animation already under this key gets its didStop(false) before the new one is logged or
  // stored.
  removeAnimation(key);
  AnimationLog::Entry entry;
  entry.kind = AnimationLog::Kind::LayerAnimation;
  entry.name = key;
  entry.type = animation.type.empty() ? animation.keyPath : animation.type;
  entry.subtype = animation.subtype;
  entry.timing = animation.timing;
  entry.duration = animation.duration;
  entry.target = this;
  AnimationLog::record(entry);

  // The task holds the layer weakly, so a waiting animation does not prolong its life.
  std::weak_ptr<Layer> weak = weak_from_this();
  Running running{std::move(animation), 0};
  double duration = running.animation.duration;
  auto& slot = animations_[key] = std::move(running);
  slot.task = foundation::RunLoop::main().performAfter(std::max(0.0, duration), [weak, key] {
    if (auto self = weak.lock()) self->finishAnimation(key);
  });
}

void Layer::finishAnimation(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  // Taken out before the erase and called last, so the callback finds the key free and may add a
  // new animation under it.
  auto didStop = std::move(it->second.animation.didStop);
  animations_.erase(it);
  if (didStop) didStop(true);
}

// The pointer leads into the map and is good only until that animation ends or is replaced.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : &it->second.animation;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, running] : animations_) keys.push_back(key);
  return keys;
}

void Layer::removeAnimation(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  foundation::RunLoop::main().cancel(it->second.task);
  auto didStop = std::move(it->second.animation.didStop);
  // From removeAllAnimations() the key is a reference into this very entry, so it must not be used
  // after the erase.
  animations_.erase(it);
  if (didStop) didStop(false);
}

void Layer::removeAllAnimations() {
  while (!animations_.empty()) removeAnimation(animations_.begin()->first);
}

}  // namespace platform::ui

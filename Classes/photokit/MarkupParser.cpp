/*
 * Builds an element tree while the scanner delivers chunks. Preparing a parse resets the state and
 * puts the root at the bottom of the tag stack; each scan then resumes at the end of the last
 * chunk and hands its chunks to buildElementTreeWithChunk(), which opens and closes elements.
 * Whole texts and texts in pieces share this path and end in closeAllTags(). The tag stack and the
 * stack of folded names must change together, and lastOpened_ and lastClosedBeforeOpen_ tell where
 * the next element is linked.
 */
#include "MarkupParser.h"

#include <array>
#include <atomic>

#include "CSSSelector.h"
#include "CSSSelectorMatcher.h"
#include "HTMLString.h"
#include "MarkupWorkMeter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {

// Folds ASCII letters only. Opening and closing both go through it, so their keys agree.
std::u16string foldedName(std::u16string_view name) {
  std::u16string folded(name);
  for (auto& u : folded) {
    if (u >= 'A' && u <= 'Z') u = static_cast<char16_t>(u + 32);
  }
  return folded;
}

bool isVoidName(std::string_view key) {
  static const std::array<std::string_view, 13> voidNames = {"img",  "meta",  "br",    "hr",      "area",
                                                            "base", "basefont", "col", "frame", "input",
                                                            "isindex", "link", "param"};
  for (auto name : voidNames) {
    if (name == key) return true;
  }
  return false;
}

// Atomic, so parsers on different threads still give their trees different numbers.
std::atomic<std::uint64_t> nextTreeIdentifier{1};

}  // namespace

MarkupParser::MarkupParser() { tagStack_.reserve(24); }

MarkupParser::~MarkupParser() = default;

std::shared_ptr<DocumentRoot> MarkupParser::parseHTML(const MarkupText& source) { return parseWhole(source, kModeHTML); }

std::shared_ptr<DocumentRoot> MarkupParser::parseXML(const MarkupText& source) { return parseWhole(source, kModeXML); }

std::shared_ptr<DocumentRoot> MarkupParser::parseWhole(const MarkupText& source, std::int32_t mode) {
  if (!source) return nullptr;
  mode_ = mode;
  prepareParseWithString(source);
  parseMoreWithPartial(false);
  closeAllTags();
  return root_;
}

// Starts from a string of its own, so appended pieces do not touch a caller's text. The mode is
// left as it was, so set it beforehand.
std::shared_ptr<DocumentRoot> MarkupParser::beginParsing() {
  prepareParseWithString(std::make_shared<std::u16string>());
  return root_;
}

void MarkupParser::continueParsingString(std::u16string_view more) {
  if (!root_) beginParsing();
  // Pieces are appended to one growing text, so earlier positions stay valid. A tag cut in two,
  // "<di" and then "v>", waits and is scanned again from its '<'.
  root_->source()->append(more);
  parseMoreWithPartial(true);
}

void MarkupParser::finishParsing() {
  if (!root_) return;
  // Scans once more without `partial`, so that a construct still waiting for text is settled
  // before the closing.
  parseMoreWithPartial(false);
  closeAllTags();
}

const MarkupText& MarkupParser::source() const {
  static const MarkupText none;
  return root_ ? root_->source() : none;
}

void MarkupParser::performSelector(ElementCallback callback, std::string_view selectorText) {
  // Callback and matcher share an index in two vectors, so they must be added in pairs.
  callbackMethods_.push_back(std::move(callback));
  callbackMatchers_.push_back(std::make_unique<CSSSelectorMatcher>(std::make_shared<CSSSelector>(selectorText)));
}

void MarkupParser::prepareParseWithString(MarkupText source) {
  tagStack_.clear();
  openNameCounts_.clear();
  openFoldedNames_.clear();
  lastOpened_ = nullptr;
  lastClosedBeforeOpen_ = nullptr;
  root_ = std::make_shared<DocumentRoot>(std::move(source), MarkupRange{0, 0});
  treeIdentifier_ = nextTreeIdentifier.fetch_add(1);
  lastOrder_ = 1;
  root_->setDocumentOrder(treeIdentifier_, lastOrder_);
  lastOpened_ = root_.get();
  lastChunk_.reset();
  tagStack_.push_back(root_);
  // The root gets an empty name to keep both stacks the same length. It is not counted as open, so
  // no closing tag finds it by name.
  openFoldedNames_.emplace_back();
}

void MarkupParser::parseMoreWithPartial(bool partial) {
  if (!root_) return;
  std::int32_t start = lastChunk_ ? static_cast<std::int32_t>(lastChunk_->end()) : 0;
  root_->setContentsLength(static_cast<std::int32_t>(root_->source()->size()));
  veltrin::parseHTML(
      root_->source(), [this](Chunk& chunk, void* context) { return buildElementTreeWithChunk(chunk, context); },
      this, &start, partial, this);
}

bool MarkupParser::buildElementTreeWithChunk(Chunk& chunk, void*) {
  lastChunk_ = chunk.range();
  const char* kind = chunk.kind();
  if (kind != ChunkKindText && lastOpened_) lastOpened_->setContainsMarkup(true);
  if (kind == ChunkKindTag) {
    auto& tag = static_cast<TagChunk&>(chunk);
    if (tag.isCloseTag()) {
      closeElementWithTag(&tag);
    } else {
      auto element = std::make_shared<Element>(tag, mode_ == kModeXML);
      if (element->isEmptyTag() || shouldBeEmptyElement(*element)) {
        // Opening and closing at once links the element into the tree but leaves nothing on the
        // stack, so what follows becomes its sibling, not its child.
        openElement(element);
        closeElementWithTag(element.get());
      } else {
        auto parent = parentElement();
        if (parent && !element->acceptsParent(*parent)) closeElementWithTag(parent.get());
        openElement(element);
      }
    }
  }
  return true;
}

void MarkupParser::pushOpen(const std::shared_ptr<Element>& element) {
  tagStack_.push_back(element);
  openFoldedNames_.push_back(foldedName(element->tagName()));
  ++openNameCounts_[openFoldedNames_.back()];
}

void MarkupParser::popOpen() {
  auto found = openNameCounts_.find(openFoldedNames_.back());
  // Counts that reach zero are erased, because closeElementWithTag() takes mere presence to mean
  // that such an element is open.
  if (found != openNameCounts_.end() && --found->second == 0) openNameCounts_.erase(found);
  openFoldedNames_.pop_back();
  tagStack_.pop_back();
}

// Links the element three ways: to its parent, from the element opened before it, and from the
// last one closed since then. After <p><i></i></p>, p closed last, so a following element becomes
// the sibling of p, not of i. Clearing the last link leaves a first child without a preceding
// sibling.
void MarkupParser::openElement(const std::shared_ptr<Element>& element) {
  if (!element || tagStack_.empty()) return;
  element->setParent(tagStack_.back());
  element->setDocumentOrder(treeIdentifier_, ++lastOrder_);
  if (lastOpened_) lastOpened_->setNextElement(element);
  if (lastClosedBeforeOpen_) lastClosedBeforeOpen_->setNextSybling(element);
  pushOpen(element);
  lastOpened_ = element.get();
  lastClosedBeforeOpen_ = nullptr;
}

// Finds the nearest open element that the tag closes, then closes it and whatever is still open
// above it. Index 0 is the root, which is not closed here, so a search that ends there changes
// nothing.
void MarkupParser::closeElementWithTag(const TagChunk* tag) {
  auto i = static_cast<std::int64_t>(tagStack_.size()) - 1;
  if (tag) {
    // An Element is a tag chunk too and may be passed to close itself. A closing tag's name keeps
    // its slash, so "/div" is looked up as "div".
    bool isElement = dynamic_cast<const Element*>(tag) != nullptr;
    if (!isElement && tag->tagName().size() >= 1 &&
        !openNameCounts_.contains(foldedName(std::u16string_view(tag->tagName()).substr(1)))) {
      return;  // closes no open element
    }
    while (i > 0 && !tag->closesTag(*tagStack_[static_cast<std::size_t>(i)])) {
      MarkupWorkMeter::step();
      --i;
    }
  }
  if (i <= 0) return;
  while (static_cast<std::int64_t>(tagStack_.size()) > i) {
    // A copy, because popOpen() below releases the stack's own reference while the element is
    // still needed for matching.
    std::shared_ptr<Element> element = tagStack_.back();
    MarkupWorkMeter::step();
    std::int64_t length;
    if (!tag) {
      length = static_cast<std::int64_t>(lastChunk_ ? lastChunk_->location : 0) - element->range().end();
    } else if (tag == element.get()) {
      length = 0;
    } else {
      // Contents run from the end of the opening tag to the start of the closing one. In
      // <div><b>x</div> the closing tag is at 9, so b, whose tag ends at 8, gets 1 and div, ending
      // at 5, gets 4.
      length = static_cast<std::int64_t>(tag->range().location) - element->range().end();
    }
    element->setContentsLength(static_cast<std::int32_t>(length));
    if (!tag && length == 0) warning(-2, "Contents may not be right", *element);
    // Elements opened inside this one have numbers up to this value, so its descendants form one
    // unbroken range.
    element->setLastDescendantOrder(lastOrder_);
    lastClosedBeforeOpen_ = element.get();
    popOpen();
    if (!delegate_.expired() && !callbackMethods_.empty()) matchElement(element);
  }
}

void MarkupParser::closeAllTags() {
  // Stops at one entry because the root stays on the stack.
  while (tagStack_.size() > 1) {
    warning(-1, "document left tag open", *tagStack_.back());
    closeElementWithTag(nullptr);
  }
}

bool MarkupParser::shouldBeEmptyElement(Element& element) const {
  if (mode_ == kModeXML) return false;
  return isVoidName(element.key());
}

void MarkupParser::matchElement(const std::shared_ptr<Element>& element) {
  // Locked for the whole loop, so the delegate cannot die between callbacks. Matchers run in the
  // order registered, and the last non-null result becomes the domain object.
  auto keepAlive = delegate_.lock();
  if (!keepAlive) return;
  for (std::size_t i = 0; i < callbackMatchers_.size(); ++i) {
    if (callbackMatchers_[i]->matchElement(element)) {
      if (auto result = callbackMethods_[i](element)) element->setDomainObject(std::move(result));
    }
  }
}

void MarkupParser::info(const std::string& message, int index) {
  platform::foundation::log(text::format("INFO [index: %i]: %s", index, message.c_str()));
}

void MarkupParser::warning(std::int32_t, const std::string& message, const Chunk& chunk) {
  platform::foundation::log(text::format("WARN [index: %i]: %s\n%s", static_cast<int>(chunk.range().location),
                                         message.c_str(), chunk.description().c_str()));
}

std::string MarkupParser::description() const {
  std::string text;
  if (!root_) return text;
  // Follows the links in opening order and starts after the root, which is left out of the text.
  for (Element* element = root_->nextElement().get(); element; element = element->nextElement().get()) {
    text += element->description();
  }
  return text;
}

}  // namespace veltrin

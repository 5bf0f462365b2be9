// The chunk scanner: one pass over the text in windows of at most 60,000 units, each construct handed to
// the delegate the moment it is recognised.
#include "HTMLString.h"

#include <algorithm>

#include "MarkupParser.h"
#include "MarkupWorkMeter.h"
#include "TagChunk.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {

// Either chunk and length are set, or chunk is null and failedKind says what was attempted. The
// length counts units from the opening unit through the closing delimiter.
struct Recognised {
  Chunk* chunk = nullptr;
  std::int32_t length = 0;
  const char* failedKind = nullptr;  // the human name of the kind that could not be read
};

// One chunk of each kind serves the whole scan, which saves an allocation per construct. The next
// construct of the same kind overwrites its range, so a delegate must copy what it needs later.
struct ScanChunks {
  explicit ScanChunks(const MarkupText& text)
      : tag(std::make_shared<TagChunk>(text, MarkupRange{}, std::u16string())),
        comment(std::make_shared<CommentChunk>(text, MarkupRange{})),
        entity(std::make_shared<EntityChunk>(text, MarkupRange{})),
        doctype(std::make_shared<DoctypeChunk>(text, MarkupRange{})),
        instruction(std::make_shared<ProcessingInstructionChunk>(text, MarkupRange{})),
        cdata(std::make_shared<CDataChunk>(text, MarkupRange{})),
        txt(std::make_shared<TxtChunk>(text, MarkupRange{})) {}
  // Chunks a delegate kept must not point at the buffer once the scan has ended.
  ~ScanChunks() {
    for (Chunk* chunk : std::initializer_list<Chunk*>{tag.get(), comment.get(), entity.get(), doctype.get(),
                                                      instruction.get(), cdata.get(), txt.get()}) {
      chunk->setBuffer(nullptr);
    }
  }
  std::shared_ptr<TagChunk> tag;
  std::shared_ptr<CommentChunk> comment;
  std::shared_ptr<EntityChunk> entity;
  std::shared_ptr<DoctypeChunk> doctype;
  std::shared_ptr<ProcessingInstructionChunk> instruction;
  std::shared_ptr<CDataChunk> cdata;
  std::shared_ptr<TxtChunk> txt;
};

// Decides the kind from the first units at p and measures the construct, without moving the scan
// or setting a range. A failure may only mean that the window ends too soon, which the caller has
// to decide.
Recognised recognise(ScanBuffer& buffer, std::int32_t p, char16_t u, ScanChunks& chunks) {
  if (u == '<') {
    std::int32_t n = tagNameLength(buffer, p + 1);
    if (n > 0) {
      // The length is the '<', the name and everything through '>': for "<b>" that is 1 + 1 + 1 =
      // 3.
      std::int32_t through = lengthThroughLiteral(buffer, p + 1 + n, ">");
      if (through == 0) return {nullptr, 0, TagChunk::humanName()};
      chunks.tag->setTagName(createSubstring(buffer, p + 1, n));
      return {chunks.tag.get(), 1 + n + through, nullptr};
    }
    if (matchesLiteralAt(buffer, p + 1, "!--")) {
      // A result of 3 would be the closing literal alone, so at least one unit of content is
      // required. "<!--a-->" gives 4 + 4 = 8.
      std::int32_t through = lengthThroughLiteral(buffer, p + 4, "-->");
      if (through <= 3) return {nullptr, 0, CommentChunk::humanName()};
      return {chunks.comment.get(), 4 + through, nullptr};
    }
    if (matchesLiteralAt(buffer, p + 1, "![CDATA[")) {
      // The opening "<![CDATA[" takes 9 units, so "<![CDATA[x]]>" measures 9 + 4 = 13.
      std::int32_t through = lengthThroughLiteral(buffer, p + 9, "]]>");
      if (through <= 3) return {nullptr, 0, CDataChunk::humanName()};
      return {chunks.cdata.get(), 9 + through, nullptr};
    }
    if (matchesLiteralAt(buffer, p + 1, "?")) {
      std::int32_t through = lengthThroughLiteral(buffer, p + 2, ">");
      if (through <= 1) return {nullptr, 0, ProcessingInstructionChunk::humanName()};
      return {chunks.instruction.get(), 2 + through, nullptr};
    }
    if (matchesLiteralAt(buffer, p + 1, "!DOCTYPE")) {
      std::int32_t declaration = doctypeLength(buffer, p + 9);
      if (declaration < 2) return {nullptr, 0, DoctypeChunk::humanName()};
      return {chunks.doctype.get(), 9 + declaration, nullptr};
    }
    // A '<' that opens nothing known is reported as a failed tag.
    return {nullptr, 0, TagChunk::humanName()};
  }
  if (u == '&') {
    std::int32_t length = entityLength(buffer, p);
    if (length < 3) return {nullptr, 0, EntityChunk::humanName()};
    return {chunks.entity.get(), length, nullptr};
  }
  // The first unit is neither '<' nor '&', so it is counted without a test and a text run has at
  // least one unit: "hi<b>" gives 1 + 1 = 2.
  return {chunks.txt.get(), 1 + lengthUntilDelimiters(buffer, p + 1, '<', '&'), nullptr};
}

void sendInfo(MarkupParser* target, const std::string& message, std::int64_t index) {
  if (target) target->info(message, static_cast<int>(index));
}

}  // namespace

// The index is both input and output: the scan starts there and leaves the place it reached. With
// partial set, an unfinished construct at the end is left unreported, so a caller can scan again
// from that index once more text is there.
void parseHTML(const MarkupText& source, const ChunkDelegate& delegate, void* context, std::int32_t* index,
               bool partial, MarkupParser* infoTarget) {
  if (!source || !index) return;
  const auto textLength = static_cast<std::int64_t>(source->size());
  ScanChunks chunks(source);
  ScanBuffer buffer(source.get());
  std::int32_t position = *index;
  bool stopped = false;

  // Each new window starts where the last one stopped, so a construct cut by the window's end is
  // read again from its first unit.
  while (!stopped && advanceScanWindow(buffer, buffer.location + position)) {
    // Positions count from the start of the window, which has just moved.
    position = 0;
    while (!stopped) {
      char16_t u = buffer.unitAt(position);
      // A zero unit is how the end of the window shows, and it is the way out of this loop once
      // the whole window has been used.
      if (u == 0) break;
      Recognised found = recognise(buffer, position, u, chunks);
      if (!found.chunk) {
        // A failure counts as malformed only when the window reaches the end of the text and the
        // scan is complete. With a window of 0 to 60,000 in a text of 100,000, an unclosed tag at
        // 59,990 just leads to a new window starting there.
        bool windowEndsEarly = static_cast<std::int64_t>(buffer.location) + buffer.length < textLength;
        if (windowEndsEarly || partial) break;
        std::int32_t constructIndex = buffer.location + position;
        std::u16string head = source->substr(static_cast<std::size_t>(constructIndex), 8);
        sendInfo(infoTarget,
                 "Unable to parse '" + text::fromUtf16(head) + "' as " + std::string(found.failedKind),
                 constructIndex);
        // The malformed construct becomes text up to the next delimiter, so the scan moves on by
        // at least one unit: "a < b" is reported as "a " and "< b".
        found.chunk = chunks.txt.get();
        found.length = 1 + lengthUntilDelimiters(buffer, position + 1, '<', '&');
      }
      // The delegate gets a range within the whole text, hence the added window location.
      found.chunk->setRange({static_cast<std::uint32_t>(buffer.location + position),
                             static_cast<std::uint32_t>(found.length)});
      found.chunk->setBuffer(&buffer);
      MarkupWorkMeter::step();
      // The position moves on even when the delegate stops the scan, so the returned index lies
      // behind the construct it has already seen.
      if (!delegate(*found.chunk, context)) stopped = true;
      position += found.length;
    }
  }

  std::int64_t stoppedAt = static_cast<std::int64_t>(buffer.location) + position;
  if (stopped) {
    sendInfo(infoTarget, "delegate stopped the parsing", stoppedAt);
  } else if (!partial && stoppedAt < textLength) {
    // A construct longer than a window, or a unit 0, ends a complete scan before the end of the text.
    sendInfo(infoTarget, "scan ended before the end of the text: a construct longer than a window or a zero unit",
             stoppedAt);
  }
  *index = static_cast<std::int32_t>(stoppedAt);
}

// Scans the whole text from its start as complete input; notices and the final index are dropped.
void parseHTML(const MarkupText& text, const ChunkDelegate& delegate, void* context) {
  std::int32_t index = 0;
  parseHTML(text, delegate, context, &index, false, nullptr);
}

}  // namespace veltrin

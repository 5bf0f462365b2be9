/*
 * Defines the chunk kind constants and turns a chunk's ranges into source text or into positions
 * within the scan buffer's window.
 */
#include "Chunk.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace veltrin {

const char* const ChunkKindText = "ChunkKindText";
const char* const ChunkKindTag = "ChunkKindTag";
const char* const ChunkKindComment = "ChunkKindComment";
const char* const ChunkKindCData = "ChunkKindCData";
const char* const ChunkKindPI = "ChunkKindPI";
const char* const ChunkKindDoctype = "ChunkKindDoctype";
const char* const ChunkKindEntity = "ChunkKindEntity";
const char* const ChunkKindDocument = "ChunkKindDocument";

std::string Chunk::sourceText(MarkupRange range) const {
  if (!source_) return {};
  std::size_t size = source_->size();
  // Clamping keeps substr within the source: with 10 units, a range of 5 from 8 yields the last 2,
  // and one starting at 12 yields an empty text.
  std::size_t first = std::min<std::size_t>(range.location, size);
  std::size_t count = std::min<std::size_t>(range.length, size - first);
  return platform::foundation::text::fromUtf16(std::u16string_view(*source_).substr(first, count));
}

std::string Chunk::interiorString() const { return sourceText(interiorRange()); }

std::string Chunk::description() const { return sourceText(range_); }

BufferRange Chunk::toBuffer(MarkupRange range) const {
  if (!buffer_) return {};
  // Source positions become relative to the window's start: location 120 in a window starting at
  // 100 gives 20.
  return {static_cast<std::int32_t>(range.location) - buffer_->location, static_cast<std::int32_t>(range.length)};
}

}  // namespace veltrin

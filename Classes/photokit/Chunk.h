#pragma once
// A construct found by the chunk scanner, described as a range of the scanned text. The scanner delivers
// text runs, tags, comments, CDATA sections, processing instructions, declarations and entity references;
// the classes without fields of their own live here beside their base.
#include <cstdint>
#include <string>

#include "ScanBuffer.h"

namespace veltrin {

struct MarkupRange {
  std::uint32_t location = 0;
  std::uint32_t length = 0;
  std::uint32_t end() const { return location + length; }
  bool operator==(const MarkupRange&) const = default;
};

// A range in window positions; (-1, 0) when the chunk is not being delivered.
struct BufferRange {
  std::int32_t location = -1;
  std::int32_t length = 0;
  bool operator==(const BufferRange&) const = default;
};

// The kind constants: chunks compare kinds by identity.
extern const char* const ChunkKindText;
extern const char* const ChunkKindTag;
extern const char* const ChunkKindComment;
extern const char* const ChunkKindCData;
extern const char* const ChunkKindPI;
extern const char* const ChunkKindDoctype;
extern const char* const ChunkKindEntity;
extern const char* const ChunkKindDocument;

class Chunk {
 public:
  Chunk(MarkupText source, MarkupRange range) : source_(std::move(source)), range_(range) {}
  virtual ~Chunk() = default;
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  MarkupRange range() const { return range_; }
  virtual void setRange(MarkupRange range) { range_ = range; }
  const MarkupText& source() const { return source_; }
  void setSource(MarkupText source) { source_ = std::move(source); }
  ScanBuffer* buffer() const { return buffer_; }
  void setBuffer(ScanBuffer* buffer) { buffer_ = buffer; }

  virtual MarkupRange interiorRange() const { return range_; }
  std::string interiorString() const;
  BufferRange rangeInBuffer() const { return toBuffer(range()); }
  BufferRange interiorRangeInBuffer() const { return toBuffer(interiorRange()); }
  // The base has no kind: asking is a programming error, answered with an empty text.
  virtual const char* kind() const { return ""; }
  bool isKind(const char* kindConstant) const { return kind() == kindConstant; }
  // The source text of the range.
  virtual std::string description() const;
  virtual const char* instanceHumanName() const { return humanName(); }
  static const char* humanName() { return "generic"; }

 protected:
  MarkupRange insetRange(std::uint32_t head, std::uint32_t delimiters) const {
    return {range_.location + head, range_.length >= delimiters ? range_.length - delimiters : 0};
  }
  std::string sourceText(MarkupRange range) const;

 private:
  BufferRange toBuffer(MarkupRange range) const;

  ScanBuffer* buffer_ = nullptr;
  MarkupText source_;
  MarkupRange range_;
};

class TxtChunk : public Chunk {
 public:
  using Chunk::Chunk;
  const char* kind() const override { return ChunkKindText; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "text"; }
};

class CommentChunk : public Chunk {
 public:
  using Chunk::Chunk;
  MarkupRange interiorRange() const override { return insetRange(4, 7); }
  const char* kind() const override { return ChunkKindComment; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "comment"; }
};

class CDataChunk : public Chunk {
 public:
  using Chunk::Chunk;
  MarkupRange interiorRange() const override { return insetRange(9, 12); }
  const char* kind() const override { return ChunkKindCData; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "cdata"; }
};

class ProcessingInstructionChunk : public Chunk {
 public:
  using Chunk::Chunk;
  MarkupRange interiorRange() const override { return insetRange(2, 3); }
  const char* kind() const override { return ChunkKindPI; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "processing instruction"; }
};

class DoctypeChunk : public Chunk {
 public:
  using Chunk::Chunk;
  MarkupRange interiorRange() const override { return insetRange(9, 10); }
  const char* kind() const override { return ChunkKindDoctype; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "doctype"; }
};

class EntityChunk : public Chunk {
 public:
  using Chunk::Chunk;
  MarkupRange interiorRange() const override { return insetRange(1, 2); }
  const char* kind() const override { return ChunkKindEntity; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "entity"; }
};

}  // namespace veltrin

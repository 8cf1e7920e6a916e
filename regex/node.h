// Syntax tree of a pattern and the parser that builds it. Trees are left-deep
// for alternation and concatenation; every node but the shared empty node is
// owned by its parent through NodePtr, or, when it comes from a NodePool,
// by the pool.
#ifndef FLATTEN_REGEX_NODE_H
#define FLATTEN_REGEX_NODE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "regex/set.h"

enum RegexNodeKind : std::uint8_t {
  RN_EMPTY = 0,
  RN_CHAR = 1,
  RN_NOT_CHAR = 2,
  RN_STRING = 3,
  RN_SET = 4,
  RN_WORD = 5,
  RN_NOT_WORD = 6,
  RN_DIGIT = 7,
  RN_NOT_DIGIT = 8,
  RN_SPACE = 9,
  RN_NOT_SPACE = 10,
  RN_ANY = 11,
  RN_OPTIONAL = 12,
  RN_PLUS = 13,
  RN_STAR = 14,
  RN_COUNTED = 15,
  RN_ALT = 16,
  RN_CONCAT = 17,
  RN_GROUP = 18,
  RN_TEXT_START = 19,
  RN_TEXT_END = 20,
  RN_WORD_START = 21,
  RN_WORD_END = 22,
  RN_NOT_BOUNDARY = 23,
  RN_BOUNDARY = 24,
  RN_BACKREF = 25,
};

struct RegexNode;

// Frees a whole tree of any depth without allocating; passes over the
// shared empty node and pooled nodes.
struct RegexNodeDeleter {
  void operator()(RegexNode* node) const;
};
using NodePtr = std::unique_ptr<RegexNode, RegexNodeDeleter>;

constexpr std::uint32_t REGEX_NO_MAXIMUM = 0xFFFFFFFFu;

struct RegexNode {
  RegexNodeKind kind = RN_EMPTY;
  unsigned char character = 0;                    // RN_CHAR, RN_NOT_CHAR
  bool pooled = false;                            // freed by its NodePool, not by its owner
  const unsigned char* string = nullptr;          // RN_STRING: length byte, then the characters
  std::unique_ptr<unsigned char[]> string_store;  // holds `string` unless the node is pooled
  std::unique_ptr<RegexSet> set;                  // RN_SET
  int group = 0;                                  // RN_BACKREF, 0 to 8
  std::uint32_t min = 0;                          // RN_COUNTED
  std::uint32_t max = 0;                          // RN_COUNTED, REGEX_NO_MAXIMUM for none
  NodePtr child;                                  // repetitions, RN_GROUP
  NodePtr left;                                   // RN_ALT, RN_CONCAT
  NodePtr right;
};

// The one node of kind RN_EMPTY; shared, never freed, never changed.
extern RegexNode regex_empty_node;

// The nodes of one tree, freed all at once with the pool, which must outlive
// every NodePtr to them: the tree of an ordinary pattern then costs no
// allocation of its own.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool();

  // A new node, marked pooled. Throws std::bad_alloc.
  RegexNode* make();
  // Room for `count` bytes (at most kSpillBytes), as long as the pool.
  // Throws std::bad_alloc.
  unsigned char* bytes(std::size_t count);

 private:
  static constexpr std::size_t kInline = 64;
  static constexpr std::size_t kSpill = 256;  // nodes per block beyond the inline ones
  alignas(RegexNode) unsigned char inline_[kInline * sizeof(RegexNode)];
  std::size_t inline_used_ = 0;
  std::vector<std::unique_ptr<RegexNode[]>> spill_;
  std::size_t spill_used_ = kSpill;  // in the last block
  static constexpr std::size_t kInlineBytes = 256;
  static constexpr std::size_t kSpillBytes = 1024;
  unsigned char inline_bytes_[kInlineBytes];
  unsigned char* bytes_at_ = inline_bytes_;
  std::size_t bytes_left_ = kInlineBytes;
  std::vector<std::unique_ptr<unsigned char[]>> spill_bytes_;
};

// Entry point of the parser. Stops at the end of the pattern or at a ")"
// that closes nothing, leaving *end on that token. Null with *error set on
// failure.
NodePtr regex_parse_alternation(const char* position, const char** end, int flags, int* error,
                                NodePool* pool = nullptr);

// Tree walkers.
// From the pool when one is given, else on the heap.
NodePtr regex_node_new(NodePool* pool = nullptr);
// Room for the node's string of `length` characters after its length byte,
// which it sets: from the pool that made the node, else on the heap.
unsigned char* regex_node_string_new(RegexNode* node, int length, NodePool* pool = nullptr);
std::uint32_t regex_node_min_length(const RegexNode* node);
int regex_node_group_count(const RegexNode* node);
bool regex_node_has_backref(const RegexNode* node);
NodePtr regex_node_strip_groups(NodePtr node);

#endif  // FLATTEN_REGEX_NODE_H

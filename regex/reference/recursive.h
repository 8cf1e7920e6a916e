// The parse, the tree walkers and the construction written as the grammar
// and the construction table read: plain recursion, one call per level.
// They define what the product's heap-stack versions must give; their depth
// grows with the pattern, so they are only for patterns of a few thousand
// characters.
#ifndef FLATTEN_REGEX_REFERENCE_RECURSIVE_H
#define FLATTEN_REGEX_REFERENCE_RECURSIVE_H

#include <cstdint>

#include "regex/node.h"
#include "regex/program.h"

NodePtr regex_parse_recursive(const char* position, const char** end, int flags, int* error);
std::uint32_t regex_node_min_length_recursive(const RegexNode* node);
int regex_node_group_count_recursive(const RegexNode* node);
bool regex_node_has_backref_recursive(const RegexNode* node);
NodePtr regex_node_strip_groups_recursive(NodePtr node);
int program_build_recursive(const RegexNode* node, RegexProgram* program, int* start, int* end);

#endif  // FLATTEN_REGEX_REFERENCE_RECURSIVE_H

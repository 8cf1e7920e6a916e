// Tree walkers: release, minimum length, group count, back-reference test and
// group stripping. Recursion depth is bounded by the parser's depth limit.
#include <algorithm>

#include "regex/node.h"

RegexNode regex_empty_node;

void RegexNodeDeleter::operator()(RegexNode* node) const {
  if (node != &regex_empty_node) delete node;
}

NodePtr regex_node_new() {
  return NodePtr(new RegexNode());
}

std::uint32_t regex_node_min_length(const RegexNode* node) {
  switch (node->kind) {
    case RN_CHAR:
    case RN_NOT_CHAR:
    case RN_SET:
    case RN_WORD:
    case RN_NOT_WORD:
    case RN_DIGIT:
    case RN_NOT_DIGIT:
    case RN_SPACE:
    case RN_NOT_SPACE:
    case RN_ANY:
      return 1;
    case RN_STRING:
      return node->string[0];
    case RN_PLUS:
    case RN_GROUP:
      return regex_node_min_length(node->child.get());
    case RN_COUNTED:
      return node->min * regex_node_min_length(node->child.get());
    case RN_ALT:
      return std::min(regex_node_min_length(node->left.get()),
                      regex_node_min_length(node->right.get()));
    case RN_CONCAT:
      return regex_node_min_length(node->left.get()) + regex_node_min_length(node->right.get());
    default:
      return 0;  // empty, optional, star, anchors, back-references
  }
}

int regex_node_group_count(const RegexNode* node) {
  switch (node->kind) {
    case RN_GROUP:
      return 1 + regex_node_group_count(node->child.get());
    case RN_OPTIONAL:
    case RN_PLUS:
    case RN_STAR:
    case RN_COUNTED:
      return regex_node_group_count(node->child.get());
    case RN_ALT:
    case RN_CONCAT:
      return regex_node_group_count(node->left.get()) + regex_node_group_count(node->right.get());
    default:
      return 0;
  }
}

bool regex_node_has_backref(const RegexNode* node) {
  switch (node->kind) {
    case RN_BACKREF:
      return true;
    case RN_OPTIONAL:
    case RN_PLUS:
    case RN_STAR:
    case RN_COUNTED:
      return regex_node_has_backref(node->child.get());
    case RN_ALT:
    case RN_CONCAT:
      return regex_node_has_backref(node->left.get()) || regex_node_has_backref(node->right.get());
    default:
      return false;  // a nested group's own back-references do not count
  }
}

NodePtr regex_node_strip_groups(NodePtr node) {
  switch (node->kind) {
    case RN_GROUP:
      return std::move(node->child);  // the group node goes, its child stays whole
    case RN_OPTIONAL:
    case RN_PLUS:
    case RN_STAR:
    case RN_COUNTED:
      node->child = regex_node_strip_groups(std::move(node->child));
      break;
    case RN_ALT:
    case RN_CONCAT:
      node->left = regex_node_strip_groups(std::move(node->left));
      node->right = regex_node_strip_groups(std::move(node->right));
      break;
    default:
      break;
  }
  return node;
}

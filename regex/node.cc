// Tree walkers: release, minimum length, group count, back-reference test and
// group stripping. Trees can be as deep as a pattern is long, so every walk
// keeps its pending nodes on the heap, and release needs no memory at all.
#include <algorithm>
#include <new>

#include "regex/node.h"
#include "regex/small_stack.h"

RegexNode regex_empty_node;

namespace {

NodePtr* first_slot(RegexNode* node) {
  return node->child ? &node->child : &node->left;
}

using NodeStack = SmallStack<const RegexNode*>;

// Pushes the operands of a node in pattern order, so that they pop last first.
void operands_push(const RegexNode* node, NodeStack& pending) {
  if (node->child) pending.push(node->child.get());
  if (node->right) pending.push(node->right.get());
  if (node->left) pending.push(node->left.get());
}

}  // namespace

// Rotates each node's first operand up until the node has none, then frees it
// and goes on with its right operand: a walk that needs no stack, so that
// release cannot fail on any tree.
void RegexNodeDeleter::operator()(RegexNode* node) const {
  while (node && node != &regex_empty_node && !node->pooled) {
    NodePtr* first = first_slot(node);
    if (first->get() == &regex_empty_node) {
      first->release();
    } else if (*first) {
      RegexNode* up = first->release();
      *first = std::move(up->right);
      up->right.reset(node);
      node = up;
    } else {
      RegexNode* next = node->right.release();
      delete node;
      node = next;
    }
  }
}

NodePtr regex_node_new(NodePool* pool) {
  return NodePtr(pool ? pool->make() : new RegexNode());
}

// The links between pooled nodes are cut first, so that no node's
// destruction looks at another node that is already gone.
NodePool::~NodePool() {
  auto links_cut = [](RegexNode& node) {
    (void)node.child.release();
    (void)node.left.release();
    (void)node.right.release();
  };
  auto inline_node = [this](std::size_t i) {
    return std::launder(reinterpret_cast<RegexNode*>(inline_ + i * sizeof(RegexNode)));
  };
  for (std::size_t i = 0; i < inline_used_; ++i) links_cut(*inline_node(i));
  for (const auto& block : spill_)
    for (std::size_t i = 0; i < kSpill; ++i) links_cut(block[i]);
  for (std::size_t i = 0; i < inline_used_; ++i) inline_node(i)->~RegexNode();
}

unsigned char* NodePool::bytes(std::size_t count) {
  if (count > bytes_left_) {
    spill_bytes_.push_back(std::make_unique<unsigned char[]>(kSpillBytes));
    bytes_at_ = spill_bytes_.back().get();
    bytes_left_ = kSpillBytes;
  }
  unsigned char* at = bytes_at_;
  bytes_at_ += count;
  bytes_left_ -= count;
  return at;
}

unsigned char* regex_node_string_new(RegexNode* node, int length, NodePool* pool) {
  const auto size = static_cast<std::size_t>(length) + 1;
  unsigned char* string = nullptr;
  if (pool) {
    string = pool->bytes(size);
  } else {
    node->string_store = std::make_unique<unsigned char[]>(size);
    string = node->string_store.get();
  }
  string[0] = static_cast<unsigned char>(length);
  node->string = string;
  return string;
}

RegexNode* NodePool::make() {
  RegexNode* node = nullptr;
  if (inline_used_ < kInline) {
    node = new (inline_ + inline_used_ * sizeof(RegexNode)) RegexNode();
    ++inline_used_;
  } else {
    if (spill_used_ == kSpill) {
      spill_.push_back(std::make_unique<RegexNode[]>(kSpill));
      spill_used_ = 0;
    }
    node = &spill_.back()[spill_used_++];
  }
  node->pooled = true;
  return node;
}

std::uint32_t regex_node_min_length(const RegexNode* root) {
  // A node is met twice: first to queue its operands, then (combined) to
  // fold their lengths, which lie on top of `lengths` in pattern order.
  struct Visit {
    const RegexNode* node;
    bool combine;
  };
  SmallStack<Visit> pending;
  SmallStack<std::uint32_t> lengths;
  pending.push({root, false});
  while (!pending.empty()) {
    const Visit visit = pending.pop();
    const RegexNode* node = visit.node;
    if (visit.combine) {
      switch (node->kind) {
        case RN_COUNTED:
          lengths.back() *= node->min;  // 32-bit product
          break;
        case RN_ALT:
        case RN_CONCAT: {
          const std::uint32_t right = lengths.pop();
          lengths.back() =
              node->kind == RN_ALT ? std::min(lengths.back(), right) : lengths.back() + right;
          break;
        }
        default:
          break;  // RN_PLUS, RN_GROUP: the child's length
      }
      continue;
    }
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
        lengths.push(1);
        break;
      case RN_STRING:
        lengths.push(node->string[0]);
        break;
      case RN_PLUS:
      case RN_GROUP:
      case RN_COUNTED:
        pending.push({node, true});
        pending.push({node->child.get(), false});
        break;
      case RN_ALT:
      case RN_CONCAT:
        pending.push({node, true});
        pending.push({node->right.get(), false});
        pending.push({node->left.get(), false});
        break;
      default:
        lengths.push(0);  // empty, optional, star, anchors, back-references
        break;
    }
  }
  return lengths.back();
}

// Every group is counted, nested ones included: no other kind adds any.
int regex_node_group_count(const RegexNode* root) {
  int count = 0;
  NodeStack pending;
  pending.push(root);
  while (!pending.empty()) {
    const RegexNode* node = pending.pop();
    if (node->kind == RN_GROUP) ++count;
    operands_push(node, pending);
  }
  return count;
}

bool regex_node_has_backref(const RegexNode* root) {
  NodeStack pending;
  pending.push(root);
  while (!pending.empty()) {
    const RegexNode* node = pending.pop();
    if (node->kind == RN_BACKREF) return true;
    // A nested group's own back-references do not count.
    if (node->kind != RN_GROUP) operands_push(node, pending);
  }
  return false;
}

NodePtr regex_node_strip_groups(NodePtr root) {
  if (root->kind == RN_GROUP) return std::move(root->child);
  SmallStack<NodePtr*> pending;
  auto operands_push = [&pending](RegexNode* node) {
    for (NodePtr* slot : {&node->child, &node->left, &node->right})
      if (*slot) pending.push(slot);
  };
  operands_push(root.get());
  while (!pending.empty()) {
    NodePtr* slot = pending.pop();
    if ((*slot)->kind != RN_GROUP) {
      operands_push(slot->get());
      continue;
    }
    // The group node goes, its child stays whole and is not looked into.
    NodePtr group = std::move(*slot);
    *slot = std::move(group->child);
  }
  return root;
}

#include <cstring>

#include "files/files.h"

const char* extension_find(const char* name) {
  // Only '/' ends a directory here, in every flavour.
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr || std::strchr(dot, '/') != nullptr) return nullptr;
  return dot;
}

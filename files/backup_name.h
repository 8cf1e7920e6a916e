// The ending both flavours' backup_filename_make share: ".bak" in place of
// the name's extension, in the layer's backup area.
#pragma once

#include <cstddef>

// `area` holds the name, `length` characters long, and `extension` points at
// its extension in `area` (null for none). Gives `area` with ".bak" in its
// place, or null when the extension is ".bak" already (as `compare` sees
// it) or the result would exceed the limit.
const char* backup_extension_put(char* area, std::size_t length, const char* extension,
                                 int (*compare)(const char*, const char*));

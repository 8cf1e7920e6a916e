/*
 * Expands a marker template into the output in one pass, a byte at a time. The scan carries one
 * piece of state, whether it stands between double quotes, and that decides if the name goes out
 * whole or escaped byte by byte.
 */
#include "core/line_marker.h"

#include <string>

void line_marker_write(Output& output, std::string_view marker_template, std::string_view name,
                       std::uint64_t line, LineEnd end) {
  bool quoted = false;
  for (std::size_t at = 0; at < marker_template.size(); ++at) {
    const char c = marker_template[at];
    // Only the template's own quotes count here, so a quote in the name cannot flip this.
    if (c == '"') quoted = !quoted;
    // A '%' that ends the template is written as itself, which also keeps the ++at below in range.
    if (c != '%' || at + 1 == marker_template.size()) {
      output.put(c);
      continue;
    }
    switch (marker_template[++at]) {
      case 'd':
        output.write(std::to_string(line));
        break;
      case 's':
        if (!quoted) {
          output.write(name);
          break;
        }
        for (const char n : name) {
          if (n == '\\' || n == '"') output.put('\\');
          output.put(n);
        }
        break;
      case '%':
        output.put('%');
        break;
      default:  // not in a template the table takes
        output.put('%');
        output.put(marker_template[at]);
    }
  }
  if (end == LineEnd::crlf) output.put('\r');
  output.put('\n');
}

/*
 * Finds caret pairs and breaks them up in formula text.
 */
#include "core/TexCode.h"

bool HoldsCaretPair(std::string_view text) { return text.find("^^") != std::string_view::npos; }

void AppendMathText(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  for (const char c : text) {
    if (!TexReadsByte(static_cast<unsigned char>(c))) continue;
    // Looks at out, so carets parted only by a dropped byte count too.
    if (c == '^' && !out.empty() && out.back() == '^') out += "{}{}";
    out += c == '\r' ? ' ' : c;
  }
}

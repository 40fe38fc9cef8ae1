#pragma once
// The first element of a markup file, which the detection checks of HTML, SVG, DocBook and Accent
// know a file by: what a browser passes over before it (blanks, declarations, comments, META tags)
// is passed over here too, and only the first characters are looked at.
#include <cstddef>
#include <optional>
#include <string_view>

#include "utils/ByteView.h"

// How the text before the first element is read.
struct PrologRules {
  std::size_t limit;  // characters looked at: an element whose tag closes later is not found
  // Declarations ("<!" and "<?" to ">", a DOCTYPE's internal subset "[" to "]" whose declarations
  // hold ">" of their own) and META tags are passed over; false: the first tag is the element.
  bool skipsProlog = true;
  // "<!--" opens a comment that only "-->" closes; otherwise the first ">" closes any "<!".
  bool comments = false;
  // A META tag goes on after a space character only; otherwise after any blank.
  bool metaAfterSpaceOnly = false;
};

// The first element's tag between "<" and ">" (its name and attributes as they stand); nothing when
// anything but blanks and the prolog comes first, or the tag does not close within the limit.
std::optional<std::string_view> FirstElement(std::string_view text, const PrologRules& rules);
// The same from the start of the input, wherever its cursor stands.
std::optional<std::string_view> FirstElement(const ByteView& input, const PrologRules& rules);

// True when the tag begins with the name, letters compared without regard to case.
bool TagBeginsWith(std::string_view tag, std::string_view name);

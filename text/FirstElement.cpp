/*
 * Finds the first tag of a markup text by walking a bounded window one character at a time, with a
 * state that tells which part of the prolog it is in. The walk ends at the first tag that is not
 * passed over, at other text between tags, or at the window's end, and only the first of these can
 * give a result. The result is a view into the caller's bytes, not a copy, so they must outlive
 * it.
 */
#include "text/FirstElement.h"

#include <algorithm>
#include <span>

#include "utils/CharClass.h"

namespace {

// Where the reading of the prolog stands.
enum class Prolog {
  Text,         // between tags: blanks only
  Open,         // after "<"
  Bang,         // after "<!", when comments are told
  BangDash,     // after "<!-"
  Comment,      // inside "<!--"
  Declaration,  // inside a declaration or a META tag, up to its ">"
  Subset,       // inside a DOCTYPE's internal subset, up to its "]"
};

constexpr std::string_view Meta = "META";

}  // namespace

bool TagBeginsWith(std::string_view tag, std::string_view name) {
  // The size test must come first, since std::equal reads as many characters of the tag as the
  // name has. Only the beginning is compared: "METADATA" passes for "META", so the caller has to
  // look at the next character itself.
  return tag.size() >= name.size() && std::equal(name.begin(), name.end(), tag.begin(), [](char a, char b) {
           return ToUpperAscii(static_cast<unsigned char>(a)) == ToUpperAscii(static_cast<unsigned char>(b));
         });
}

std::optional<std::string_view> FirstElement(std::string_view text, const PrologRules& rules) {
  const std::string_view window = text.substr(0, std::min(rules.limit, text.size()));
  Prolog state = Prolog::Text;
  int dashes = 0;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(window[i]);
    switch (state) {
      case Prolog::Text:
        if (IsSpace(c)) break;
        if (c != '<') return std::nullopt;
        state = Prolog::Open;
        break;
      case Prolog::Open: {
        if (rules.skipsProlog && c == '!') {
          state = rules.comments ? Prolog::Bang : Prolog::Declaration;
          break;
        }
        if (rules.skipsProlog && c == '?') {
          state = Prolog::Declaration;
          break;
        }
        // The tag runs to its ">"; a META tag closes at once or goes on after a blank.
        const std::size_t after = i + Meta.size();
        // The strict bound keeps window[after] readable.
        if (rules.skipsProlog && after < window.size() && TagBeginsWith(window.substr(i), Meta)) {
          const unsigned char next = static_cast<unsigned char>(window[after]);
          if (next == '>') {
            // Leaves i on the ">", which the loop then steps over: in "<META><p>" i goes from 1 to
            // 5, and reading resumes at 6.
            i = after;
            state = Prolog::Text;
            break;
          }
          if (rules.metaAfterSpaceOnly ? next == ' ' : IsSpace(next)) {
            i = after;
            state = Prolog::Declaration;
            break;
          }
        }
        // For "<html>" i is 1 and close is 5, which gives "html". An end tag keeps its slash.
        const std::size_t close = window.find('>', i);
        if (close == std::string_view::npos) return std::nullopt;
        return window.substr(i, close - i);
      }
      case Prolog::Bang:
        if (c == '>') {
          state = Prolog::Text;
        } else {
          state = c == '-' ? Prolog::BangDash : Prolog::Declaration;
        }
        break;
      case Prolog::BangDash:
        // The dashes of the opening "<!--" do not count towards the closing mark, so "<!-->"
        // leaves the comment open.
        dashes = 0;
        state = c == '-' ? Prolog::Comment : c == '>' ? Prolog::Text : Prolog::Declaration;
        break;
      case Prolog::Comment:
        // At least two, so that "--->" closes a comment as well.
        if (c == '>' && dashes >= 2) {
          state = Prolog::Text;
        } else {
          dashes = c == '-' ? dashes + 1 : 0;
        }
        break;
      case Prolog::Declaration:
        if (c == '[') state = Prolog::Subset;
        if (c == '>') state = Prolog::Text;
        break;
      case Prolog::Subset:
        // Back to the declaration, whose own ">" is still to come.
        if (c == ']') state = Prolog::Declaration;
        break;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> FirstElement(const ByteView& input, const PrologRules& rules) {
  const std::span<const u8> bytes = input.Bytes();
  return FirstElement(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rules);
}

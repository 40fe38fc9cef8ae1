#include "core/Messages.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifndef VARNELLE_LOCALEDIR
#error "VARNELLE_LOCALEDIR must name the installed catalogue directory (set by the build)"
#endif

namespace {

// A variable that refers to itself, directly or through others (A="$(A)x"), would be expanded for
// ever, and one that holds its own reference twice would grow at every round. So the number of
// replacements is bounded, and so is the length of the result: no real path comes near either.
// Whatever is left at the limit stays unexpanded.
constexpr int MaxReplacements = 64;
constexpr int MaxExpandedLength = 32768;

// The header entry of a catalogue is the translation of the empty text. Looked up through this
// name rather than a literal "" so that xgettext does not collect the empty text as a message.
constexpr const char* HeaderEntryId = "";

// Index of the last "/" or "\\" in path, -1 when there is none. Backslashes count too, because a
// path typed for DOS or Windows may reach us unchanged.
int LastPathSeparator(const char* path) {
  int last = -1;
  for (int i = 0; path != nullptr && path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\') last = i;
  }
  return last;
}

}  // namespace

DynString ShownName(const char* name) {
  if (name == nullptr) return DynString();
  const std::size_t length = std::strlen(name);
  if (length <= static_cast<std::size_t>(ShownNameLimit)) return DynString(name);
  int cut = ShownNameLimit - 3;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return DynString(name, cut) + "...";
}

DynString ExpandEnvVars(const DynString& text) {
  DynString s(text);
  for (int replacements = 0; replacements < MaxReplacements; ++replacements) {
    const char* start = SafeStrStr(s.Text(), "$(");
    if (start == nullptr) break;
    const char* close = SafeStrChr(start + 2, ')');
    if (close == nullptr) break;  // unterminated: keep what has been expanded so far

    int nameLength = static_cast<int>(close - start - 2);
    DynString name(start + 2, nameLength);
    if (name.Length() != nameLength) break;  // out of memory: stop where we are
    // The name runs to the first ")", so references do not nest: in "$(A$(B))" the name is "A$(B",
    // which names no variable, and the reference goes away like that of an unset one.
    DynString value;
    if (!name.IsEmpty() && SafeStrStr(name.Text(), "$(") == nullptr) {
      const char* raw = std::getenv(name.Text());
      value = raw;  // a copy: the environment's storage is not ours to keep or change
      if (value.Length() != SafeStrLen(raw)) break;
    }

    int before = static_cast<int>(start - s.Text());
    const char* rest = close + 1;
    int after = s.Length() - static_cast<int>(rest - s.Text());
    long long length = static_cast<long long>(before) + value.Length() + after;
    if (length > MaxExpandedLength && length > s.Length()) break;  // may shrink, never grow past it
    DynString next(static_cast<int>(length));
    if (next.Capacity() < length) break;  // out of memory: stop where we are
    next.Append(s.Text(), before).Append(value.Text(), value.Length()).Append(rest, after);
    s = std::move(next);
  }
  return s;
}

void InitMessageCatalogue(const char* domain) {
  DynString dir = ExpandEnvVars("$(LOCALEDIR)");
  if (dir.IsEmpty()) dir = VARNELLE_LOCALEDIR;

  // Only the categories the program uses come from the environment: the character classes (and the
  // character set the catalogue converts to) and the messages. Loading all of them was a third of
  // the start of a run.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  // Numbers are always written with a decimal point, whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");

  bindtextdomain(domain, dir.Text());
  // Messages are printed as UTF-8 even when the locale's own character set is another.
  bind_textdomain_codeset(domain, "UTF-8");
  textdomain(domain);
}

void FallbackLocaleDir(const char* programPath, const char* domain) {
  // gettext gives the empty header back only when it found no catalogue for the domain.
  const char* header = dgettext(domain, HeaderEntryId);
  if (header != nullptr && *header != '\0') return;

  DynString dir;
  int separator = LastPathSeparator(programPath);
  if (separator >= 0) {
    // A shell that quoted the program path may leave the opening quote in it.
    int start = programPath[0] == '"' ? 1 : 0;
    dir = SubText(programPath, start, separator - start);
    dir += "/locale";
  } else {
    dir = "./locale";
  }
  bindtextdomain(domain, dir.Text());
}

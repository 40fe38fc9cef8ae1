#pragma once
// The message catalogue: every user-visible text is looked up in the text domain "varnelle".
#include <libintl.h>

#include "utils/DynString.h"

#define _(text) gettext(text)
// Marks a text for the catalogue where it is looked up later, through _().
#define N_(text) text

constexpr const char* TextDomain = "varnelle";

// Selects the character classes and the messages of the locale the environment names (numbers
// always with a decimal point), binds the text domain to the directory that $(LOCALEDIR) expands
// to, or when that is empty to the catalogue directory chosen when the program was built, has its
// messages given in UTF-8, and makes it the current text domain.
void InitMessageCatalogue(const char* domain);
// When no catalogue was found, binds the domain to a "locale" directory beside the program (the
// program path up to its last slash or backslash, a leading double quote dropped), or to "./locale"
// when the path has no directory part.
void FallbackLocaleDir(const char* programPath, const char* domain);
// Replaces every $(NAME) by the value of the environment variable NAME (nothing when it is unset),
// left to right; a value that holds references is expanded in turn. The name runs to the first ")",
// so references do not nest. A reference without its ")" ends the expansion, keeping what was done;
// a text without any completed reference comes back unchanged. So that a variable that refers to
// itself cannot expand for ever, at most 64 references are replaced and no replacement may make the
// text longer than 32768 characters; whatever is left at either limit stays as it is.
DynString ExpandEnvVars(const DynString& text);

// The most bytes of a name that a message shows: a document may name a picture with megabytes.
constexpr int ShownNameLimit = 256;
// The name as a message shows it: whole when it fits ShownNameLimit, else its beginning, cut between
// characters of UTF-8, and "...".
DynString ShownName(const char* name);

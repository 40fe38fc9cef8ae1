#pragma once
// Text of a document that goes out as TeX code, a formula as the document spells it: whatever it
// holds, TeX reads no command in it that the program did not write. TeX reads a caret pair ("^^")
// and what follows it as another character before it reads anything else: "^^5c" is a backslash,
// "^^M" a line end and "^^25" a comment sign, so a text that only looks free of commands can hold
// any. A caret pair is also the only way to write such a character without a backslash: text that
// holds none, and none of TeX's special signs, is read as it looks.
#include <string>
#include <string_view>

// Whether text holds a caret pair.
bool HoldsCaretPair(std::string_view text);

// Whether TeX reads the byte as a character of the text at all. Control characters other than the
// blanks and line ends, and DEL, are not: TeX stops at them or takes them for commands (a form feed
// is a paragraph end that no argument may hold).
constexpr bool TexReadsByte(unsigned char c) { return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r'; }

// Appends formula text in math mode to out so that TeX reads its scripts as scripts and nothing
// else: a caret right after another gets an empty base of its own ("^{}{}^", the two scripts the
// document spelled, where TeX would otherwise read a character), also when the caret before it is
// the last of what out already holds; a carriage return, which TeX takes for a line end where the
// text file has none, is a blank, and the bytes TeX does not read are left out.
void AppendMathText(std::string& out, std::string_view text);

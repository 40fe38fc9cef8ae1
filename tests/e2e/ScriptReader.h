#pragma once
// A reader for the tests only: it takes a small script of text and handler calls instead of a
// document, so that pass 1 and pass 2 can be tested end to end without a real reader.
//
// One command per line; "#" starts a comment line. Commands:
//   text <LaTeX text>        the rest of the line, written as converted text
//   chars <text>             the rest of the line character by character through CharToLatex
//   char <hex code>          one internal character through CharToLatex
//   hrt | srt | hpg | newline | center | flushright | dotleader | indent | endindent
//   justify <0-5>            left, full, centre, right, full all lines, decimal
//   tab <position>           a tab to that position (WordPerfect units from the page edge)
//   on <code> | off <code>   attribute on or off
//   envelope <char>          how the current line is wrapped ('B' starts a table row)
//   cell | row <kind> | endtable | columns <n> | hline | hyph <0|1> | linenum <0|1>
//   date | pagenum | index | color (red)
//   header <occurrence> | footer <occurrence>   (0 never, 1 all, 2 odd, 4 even pages; the text
//                            that follows, up to a "text }", is its content)
//   toc <level> | endtoc <level>                contents mark of that level around a heading
//   language <code>          a two-letter WordPerfect language code such as DE
#include <string>

#include "core/DocumentReader.h"

class ScriptReader : public DocumentReader {
 public:
  explicit ScriptReader(std::string script) : script_(std::move(script)) {}
  int ConvertFirstPass() override;

  // Commands that the script did not know; empty when all were run.
  const std::string& Unknown() const { return unknown_; }

 private:
  // One internal character, converted as a reader converts its text.
  void Character(u16 code);
  bool Run(const std::string& command, const std::string& argument);

  std::string script_;
  std::string unknown_;
};

// Runs pass 1 with a ScriptReader over the script and pass 2 over its intermediate files; gives
// the LaTeX document. Settings are those in force when it is called.
std::string ConvertScript(const std::string& script, std::string* unknown = nullptr);

/*
 * Turns a small text script into LaTeX by calling the converter's own handlers, without a
 * word-processor document. ConvertScript runs both passes over temporary files: ConvertFirstPass
 * splits the script into lines and Run maps each command to a handler call on this reader. The
 * second pass then reads the text and table files that the first one filled, so it must come after
 * FinishFirstPass and the rewinds.
 */
#include "tests/e2e/ScriptReader.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "charsets/latex/CharToLatex.h"
#include "core/FeatureHandlers.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/TableFile.h"
#include "core/Tables.h"
#include "tests/support/TempFile.h"
#include "core/TextHandlers.h"

void ScriptReader::Character(u16 code) {
  // Set anew for each character, so that a script chosen for an earlier one does not carry over
  // into this lookup.
  WantedScript = ScriptLatin;
  CharacterStr(*this, CharToLatex(code, this, nullptr).Text());
}

// The argument's meaning depends on the command: plain text, a decimal number, a hex code or a
// single letter. "language" packs two letters with the first in the low byte, so "de" gives
// 0x6564; another length gives 0.
bool ScriptReader::Run(const std::string& command, const std::string& argument) {
  // A missing or non-numeric argument gives 0, so "justify" equals "justify 0".
  int number = std::atoi(argument.c_str());
  if (command == "text") CharacterStr(*this, argument.c_str());
  else if (command == "chars") {
    // Each byte is one code. Unsigned matters: a signed 0xE9 would widen to 0xFFE9.
    for (unsigned char c : argument) Character(c);
  } else if (command == "char") Character(static_cast<u16>(std::strtol(argument.c_str(), nullptr, 16)));
  else if (command == "hrt") HardReturn(*this);
  else if (command == "srt") SoftReturn(*this);
  else if (command == "hpg") HardPage(*this);
  else if (command == "newline") NewLine(*this);
  else if (command == "center") CenterLine(*this);
  else if (command == "flushright") FlushRight(*this, 0);
  else if (command == "dotleader") FlushRight(*this, 1);
  else if (command == "indent") IndentTo(*this, TabStops[0]);
  else if (command == "endindent") EndIndent(*this);
  else if (command == "justify") Justify(*this, number & 3);
  else if (command == "tab") TabTo(*this, TabTarget{TabAlign::Plain, number});
  else if (command == "on") SwitchAttributeOn(*this, number);
  else if (command == "off") SwitchAttributeOff(*this, number);
  else if (command == "envelope")
    LineEnvelope = static_cast<Envelope>(argument.empty() ? ' ' : argument[0]);
  else if (command == "cell") TableCell(*this);
  else if (command == "row") TableRow(*this, number);
  else if (command == "endtable") EndTable(*this);
  else if (command == "columns") SetColumns(*this, static_cast<i8>(number));
  else if (command == "hline") DrawHorizontalLine(*this, HorizontalRule{3, 0, 16, 0});
  else if (command == "hyph") SetHyphenation(*this, number);
  else if (command == "linenum") LineNumbering(*this, static_cast<u8>(number));
  else if (command == "date") InsertDate(*this);
  else if (command == "pagenum") InsertPageNumber(*this);
  else if (command == "header") HeaderFooter(*this, 0, number);
  else if (command == "footer") HeaderFooter(*this, 2, number);
  else if (command == "toc") OpenTocMark(*this, number);
  else if (command == "endtoc") CloseTocMark(*this, number);
  else if (command == "language")
    SelectLanguage(*this, static_cast<u16>(argument.size() == 2 ? (argument[0] | argument[1] << 8) : 0));
  else if (command == "index") PrintIndex(*this);
  else if (command == "color") {
    ColorRecord red{255, 0, 0};
    ApplyColor(*this, red);
  } else return false;
  return true;
}

int ScriptReader::ConvertFirstPass() {
  std::istringstream lines(script_);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t space = line.find(' ');
    std::string command = line.substr(0, space);
    // Everything behind the first space belongs to the argument, further spaces included.
    std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    // An unknown command does not stop the script; its name is collected for the caller.
    if (!Run(command, argument)) unknown_ += command + " ";
  }
  FinishFirstPass();
  return 1;
}

std::string ConvertScript(const std::string& script, std::string* unknown) {
  TempFile input, table, text, output;
  SelectAttributeTable();
  ScriptReader reader(script);
  reader.BindFiles(input.get(), table.get(), text.get(), nullptr, ThisRun().MessageStream);
  reader.ConvertFirstPass();
  if (unknown != nullptr) *unknown = reader.Unknown();
  std::fflush(text.get());
  std::fflush(table.get());
  // Writing left both streams at their ends; the second pass has to start at the first byte.
  std::rewind(text.get());
  std::rewind(table.get());
  SecondPass(text.get(), table.get(), output.get(), nullptr, ThisRun().MessageStream);
  return output.Contents();
}

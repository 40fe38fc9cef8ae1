// The program as a user meets it on the command line: information options, file names, the
// environment, the log and the exit statuses.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "RunProgram.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};
  std::vector<std::pair<std::string, std::string>> files = {};  // made before the run ("dir/" makes a directory)
  int status = 0;
  std::vector<std::string> out = {};     // fragments expected on standard output
  std::vector<std::string> err = {};     // fragments expected on standard error
  std::vector<std::string> notOut = {};  // fragments that must not appear on standard output
  std::vector<std::pair<std::string, std::string>> after = {};  // files and how their contents begin afterwards
  std::vector<std::string> absent = {};                           // files that must not exist afterwards
  std::string input = {};                                    // standard input
};

const std::string Doc = "plain text that no reader takes";
// WordPerfect 5.1 and 6.1 headers (the document starts right after them) and a word of text.
const std::string Wp51 = std::string("\xFFWPC\x10\0\0\0\x01\x0A\0\x01\0\0\0\0", 16) + "Hello";
const std::string Wp61 = std::string("\xFFWPC\x10\0\0\0\x01\x0A\x02\x01\0\0\0\0", 16) + "Hello";

const Case Cases[] = {
    {"version listing", {"-v"}, {}, {}, 0, {}, {"varnelle ", "  modules:(WP5.FarEast,WP5.x)\n", "  Supported code pages: unicode koi8_r", " wp5 wp4a\n"}},
    {"help", {"--help"}, {}, {}, 0,
     {">>>Varnelle<<< Conversion program", "Parameters: VARNELLE [switches] [input_file [output_file]] [switches]",
      "   -graphicx    *Use style graphicx.sty", "   -epsfig      -Use style epsfig.sty", "\n   -latexsym \t*Use latexsym"}},
    {"help by question mark", {"-?"}, {}, {}, 0, {"   -v           Get info about version.\n"}},
    {"copyright", {"-copyright"}, {}, {}, 0, {"Important note: Conversions performed by varnelle are only partial."}},
    {"unknown argument", {"-bogus", "doc.txt", "-S"}, {}, {{"doc.txt", Doc}}, 66, {}, {"Warning: Unknown argument \"-bogus\"!"}},
    {"third plain argument", {"doc.txt", "out.tex", "extra", "-S"}, {}, {{"doc.txt", Doc}}, 66, {},
     {"Warning: Unknown argument \"extra\"!"}},
    {"missing file", {"nothere.wp", "-S"}, {}, {}, 2, {}, {"Error: File nothere.wp not found.\n"}},
    {"unsupported format", {"doc.txt", "-S"}, {}, {{"doc.txt", Doc}}, 66, {}, {"\nError: Unsupported format (Unknown type)!\n"},
     {}, {{"doc.txt", Doc}}, {"doc.STR", "doc.TBL", "doc.tex"}},
    {"detected format without a reader", {"doc.wp", "-S", "-l", "doc.log"}, {}, {{"doc.wp", Wp61}}, 66, {},
     {"\nError: Unsupported format (WordPerfect Document r6.1)!\n"}, {},
     {{"doc.log", "% log file for converted file doc.wp, WordPerfect Document ver 6.1\n"}}},
    {"WordPerfect 5.1 document", {"doc.wp", "-S", "-l", "doc.log"}, {}, {{"doc.wp", Wp51}}, 0, {}, {}, {},
     {{"doc.log", "% log file for converted file doc.wp, WordPerfect Document ver 5.1\n"},
      {"doc.tex", "% This file has been created by the Varnelle program"}},
     {"doc.STR", "doc.TBL"}},
    {"unsupported format keeps temporaries", {"doc.txt", "-S", "-no-erase-strip"}, {}, {{"doc.txt", Doc}}, 66, {}, {},
     {}, {{"doc.STR", ""}, {"doc.TBL", ""}}},
    {"log header", {"doc.txt", "-S", "-l", "doc.log"}, {}, {{"doc.txt", Doc}}, 66, {}, {}, {},
     {{"doc.log", "% log file for converted file doc.txt, Unknown type ver 0.0\n% conversion program Varnelle v. "}}},
    {"no clobber option", {"-no-clobber", "doc.txt", "-S"}, {}, {{"doc.txt", Doc}, {"doc.STR", "keep"}}, 4, {},
     {"Error: File 'doc.STR' protected against overwritting.", "\nError: File doc.STR can not be created."}, {},
     {{"doc.STR", "keep"}}},
    {"no clobber environment", {"doc.txt", "-S"}, {"noclobber=1"}, {{"doc.txt", Doc}, {"doc.TBL", "keep"}}, 4, {},
     {"protected against overwritting"}, {}, {{"doc.TBL", "keep"}}, {"doc.STR"}},
    {"log equal to input", {"doc.txt", "-S", "-l", "doc.txt"}, {}, {{"doc.txt", Doc}}, 66, {},
     {"\nError: Log filename equals document filename. This could erase original document!"}, {}, {{"doc.txt", Doc}}},
    {"log is the input under another name", {"doc.txt", "-S", "-l", "./doc.txt"}, {}, {{"doc.txt", Doc}}, 66, {},
     {"Log filename equals document filename"}, {}, {{"doc.txt", Doc}}},
    {"output is the input", {"doc.txt", "./doc.txt", "-S"}, {}, {{"doc.txt", Doc}}, 4, {},
     {"Error: File ./doc.txt is the input document; it will not be overwritten."}, {}, {{"doc.txt", Doc}}},
    {"input named like the text file", {"x.STR", "-S"}, {}, {{"x.STR", Doc}}, 4, {}, {"is the input document"}, {},
     {{"x.STR", Doc}}},
    {"figure directory", {"in/doc.txt", "out/doc.tex", "-fig-output-dir", "figs/", "-S"}, {},
     {{"in/", ""}, {"out/", ""}, {"in/doc.txt", Doc}}, 66, {}, {}, {}, {{"out/figs/", ""}}},
    {"environment before command line", {"doc.txt", "-amssymb"}, {"varnelle=-S -LaTeX2"}, {{"doc.txt", Doc}}, 66, {},
     {"Package \"amssymb\" should not be used in LaTeX 2.09!"}, {">>>Varnelle<<<"}},
    {"command line wins over environment", {"doc.txt", "-LaTeX2"}, {"VARNELLE=-amssymb\t-S"}, {{"doc.txt", Doc}}, 66,
     {}, {}, {">>>Varnelle<<<"}},
    {"standard output silences the banner", {"doc.txt", "-o", "-"}, {}, {{"doc.txt", Doc}}, 66, {}, {"Unsupported format"},
     {">>>Varnelle<<<", "Converting"}},
    {"absolute path is a file name", {"/nonexistent-dir/doc.wp", "-S"}, {}, {}, 2, {},
     {"Error: File /nonexistent-dir/doc.wp not found."}},
    {"slash option", {"doc.txt", "/S"}, {}, {{"doc.txt", Doc}}, 66, {}, {}, {">>>Varnelle<<<"}},
    {"forced module unknown", {"-FORCE-XYZ", "doc.txt", "-S"}, {}, {{"doc.txt", Doc}}, 64, {},
     {"\nError: FORCED conversion module \"XYZ\" was not found!\nType \"varnelle -v\" to see a list of available modules."},
     {}, {}, {"doc.STR"}},
    {"fallback module unknown", {"-force", "XYZ", "doc.txt", "-S"}, {}, {{"doc.txt", Doc}}, 64, {},
     {"\nError: forced conversion module \"XYZ\" was not found!"}},
    {"no file name", {}, {}, {}, 64, {"\nWordPerfect-filename []: "}, {"Error: No filename entered!\n"}},
    {"prompts end with the input", {"doc.txt"}, {}, {{"doc.txt", Doc}}, 66,
     {"\nWordPerfect-filename [doc.txt]: ", "LaTeX-filename [doc.tex]: "}, {"Unsupported format"}},
    {"prompt answer replaces the name", {"doc.txt"}, {}, {{"other.txt", Doc}}, 66, {}, {"Unsupported format"}, {}, {},
     {}, "other.txt\n\n"},
    {"unknown output code page", {"doc.txt", "-cp", "EBCDIC", "-S"}, {}, {{"doc.txt", Doc}}, 66,
     {"Warning: Unknown output codepage \"EBCDIC\"!"}},
    {"missing option value", {"doc.txt", "-S", "-fig-output-dir"}, {}, {{"doc.txt", Doc}}, 66, {},
     {"\nMissing argument fig-output-dir!"}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Run) {
  const Case& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, bytes] : c.files) {
    if (name.back() == '/') {
      std::filesystem::create_directory(dir / name);
    } else {
      dir.Write(name, bytes);
    }
  }
  ProgramResult result = RunProgram(VARNELLE_BINARY, c.args, dir.Path(), c.env, c.input);
  EXPECT_EQ(result.status, c.status) << result.err;
  for (const std::string& fragment : c.out) EXPECT_NE(result.out.find(fragment), std::string::npos) << fragment << "\nin:\n" << result.out;
  for (const std::string& fragment : c.err) EXPECT_NE(result.err.find(fragment), std::string::npos) << fragment << "\nin:\n" << result.err;
  for (const std::string& fragment : c.notOut) EXPECT_EQ(result.out.find(fragment), std::string::npos) << fragment;
  for (const auto& [name, start] : c.after) {
    ASSERT_TRUE(dir.Exists(name)) << name;
    if (name.back() != '/') {
      EXPECT_EQ(dir.Read(name).substr(0, start.size()), start) << name;
    }
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(dir.Exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(Cases), CaseName());

}  // namespace

// The program as a user meets it on the command line: information options, file names, the
// environment, the log and the exit statuses.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/ReaderRegistry.h"
#include "readers/ReaderList.h"
#include "tests/support/CaseName.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WpEncipher.h"

namespace {

// A table of command lines drives one parameterized test. Each row holds what a run is given
// (arguments, environment, files, standard input and output) and what is expected of it. The test
// body builds a scratch folder from the row, runs the program once in it, then compares the exit
// status, both output streams and the files left behind. An expectation left at its default is not
// checked, except the exit status, which must then be 0. A separate test at the end works out the
// version listing's modules line from the reader list in the test's own process and looks for it
// in what the program prints.
struct Case {
  const char* name;
  // One element is one argument: an option with a separate value takes two ("-l", "doc.log"),
  // while "-FORCE-XYZ" is a single one. The order matters, as several rows test switches before,
  // between and after the file names.
  std::vector<std::string> args = {};
  // Entries have the form NAME=value. The rows use this for switches (varnelle or VARNELLE), for
  // noclobber and for TMPDIR.
  std::vector<std::string> env = {};
  // Made before the run: "dir/" makes a directory, "name=file" a hard link, "name->file" a symbolic link.
  std::vector<std::pair<std::string, std::string>> files = {};
  // The rows expect 2 for an input that cannot be read, 4 for an output or log that is refused, 6
  // for temporary files that cannot be made, 16 for a broken pipe, 32 for a full or closed
  // standard output, 64 for a missing file name or an unknown module, 66 for an unsupported format
  // and 67 for a wrong password.
  int status = 0;
  std::vector<std::string> out = {};     // fragments expected on standard output
  // An empty list does not ask for silence: a warning that the row does not mention goes unnoticed
  // unless notErr names it.
  std::vector<std::string> err = {};     // fragments expected on standard error
  std::vector<std::string> notOut = {};  // fragments that must not appear on standard output
  // A name that ends in "/" is checked for existence alone. For other files just the length of the
  // given text is compared, so "keep" would also match a file that begins with "keep" and goes on.
  std::vector<std::pair<std::string, std::string>> after = {};  // files and how their contents begin afterwards
  std::vector<std::string> absent = {};                           // files that must not exist afterwards
  // This is a std::string and not a C string because documents such as Wp51 contain zero bytes.
  std::string input = {};                                    // standard input
  bool terminal = false;                                     // standard input is a terminal
  // Full, Closed and BrokenPipe stand for a standard output that fails in different ways. The
  // first two are expected to end with status 32, the last with 16.
  StandardOutput output = StandardOutput::File;
  // When not empty: exactly the names in the directory afterwards, so nothing else of the run stays.
  std::vector<std::string> names = {};
  std::vector<std::string> notErr = {};                                 // fragments that must not appear on standard error
  // Unlike after, the fragment may stand anywhere in the file. This suits text that comes behind
  // the preamble, such as "\begin{document}\nHello\n".
  std::vector<std::pair<std::string, std::string>> contains = {};  // files and a fragment of their contents
  // Both edges of the output are checked: it must begin with the document's first comment line and
  // end with "\end{document}\n", so a banner before the document or a message after it fails the
  // row.
  bool outIsDocument = false;  // standard output holds the LaTeX document and nothing else
};

// Detection refuses this text with status 66, yet the WP4.x and WP1.x readers convert it when they
// are forced, so it serves both kinds of row.
const std::string Doc = "plain text that no reader takes";
// WordPerfect 5.1 and 6.1 headers (the document starts right after them) and a word of text.
const std::string Wp51 = std::string("\xFFWPC\x10\0\0\0\x01\x0A\0\x01\0\0\0\0", 16) + "Hello";
// Byte 10 is 2 here and 0 in Wp51; the rest is the same. Byte 4 holds 0x10, which is 16, the
// offset where "Hello" starts. The length 16 has to be passed because the literal contains zero
// bytes: without it the string would end after the first five.
const std::string Wp61 = std::string("\xFFWPC\x10\0\0\0\x01\x0A\x02\x01\0\0\0\0", 16) + "Hello";
// A 6.1 document protected by a password (the checksum in bytes 12-13): no reader takes it.
const std::string Wp61Protected = std::string("\xFFWPC\x10\0\0\0\x01\x0A\x02\x01\x34\x12\0\0", 16) + "Hello";

// As long as a file name may be with its extension: the intermediate files' names must still fit.
const std::string LongName(240, 'n');

// Joins copies of a byte sequence, and gives an empty string when times is zero or less. The row
// about repeated faults appends 100 copies of a four-byte sequence, 400 bytes, and expects 80
// messages to be counted and not shown, which leaves 20 shown at one fault a copy.
std::string Repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

// Rows without member names are filled by position, so a row that sets names must first spell out
// absent, input, terminal and output, even as {}, {}, false and StandardOutput::File. A member
// inserted in the middle of the struct would shift the values of those rows. Rows with member
// names may leave members out but must keep the order of declaration. The strings used here have
// to be defined above the table, as objects of one source file are initialized in the order of
// their definitions.
const Case Cases[] = {
    {"version listing",
     {"-v"},
     {},
     {},
     0,
     {"varnelle ", "  modules:(", ")\n",
      "  Supported Image formats:.SVG[R]; .EMF[R]; .WMF[R]; .PNG[R]; .WBMP[R]; .JPEG[R]; .JPG[R]; .XPM[R]; .XPM[R]; .TXT[R]; "
      ".TXT[R]; "
      ".TIFF[R]; .TIF[R]; .VST[R]; .VDA[R]; .ICB[R]; .TGA[R]; .RAS[R]; .RAS[R]; .PCX[R]; .PPM[R]; .PGM[R]; "
      ".PDB[R]; .PBM[R]; .OKO[R]; .MAT[R]; .MAT[R]; .MAC[R]; .ICO[R]; .HRZ[R]; .GIF[R]; .FTS[R]; .FITS[R]; "
      ".PS[RW]; .EPS[RW]; .DIB[R]; .CUT[R]; .CSV[R]; .RLE[R]; .BMP[R]; .AVS[R]; .ART[R]; .AAI[R]\n",
      "  Supported code pages: mtef2 Wingdings symbol html unicode koi8_r", " kam MacRoman wp6 wp5_cz wp5 wp4a\n"}},
    // The picture formats, newest first, each with what can be done with it.
    {"help images",
     {"-help", "images"},
     {},
     {},
     0,
     {">>>Varnelle<<< Conversion program"},
     {"Supported image formats:\n.SVG R; \n.EMF R; \n.WMF R; \n.PNG R; +EXIF(duplicated)\n.WBMP R; \n",
      "\n.MAT#r4 R; (duplicated)\n", ".AAI R; \n"},
     {"Parameters: VARNELLE"}},
    {"version by its long name",
     {"--version"},
     {},
     {},
     0,
     {"  modules:(", "\n  Supported Image formats:"}},
    {"help",
     {"--help"},
     {},
     {},
     0,
     {">>>Varnelle<<< Conversion program", "Parameters: VARNELLE [switches] [input_file [output_file]] [switches]",
      "   -graphicx    *Use style graphicx.sty", "   -epsfig      -Use style epsfig.sty",
      "\n   -latexsym \t*Use latexsym"}},
    {"help by question mark", {"-?"}, {}, {}, 0, {"   -v  --version  Get info about version.\n"}},
    {"help lists what works",
     {"-h"},
     {},
     {},
     0,
     {"   -no-interactive Never ask", "extract-images, fancyhdr", "   -texchars    Do not interpret",
      "   --           End of switches"},
     {},
     {"extractWPG", "-texchars    *"}},
    {"copyright", {"-copyright"}, {}, {}, 0, {"Important note: Conversions performed by varnelle are only partial."}},
    {"unknown argument",
     {"-bogus", "doc.txt", "-S"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"Warning: Unknown argument \"-bogus\"!\n"}},
    {"third plain argument",
     {"doc.txt", "out.tex", "extra", "-S"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"Warning: Unknown argument \"extra\"!"}},
    {"missing file", {"nothere.wp", "-S"}, {}, {}, 2, {}, {"Error: File nothere.wp not found.\n"}},
    {"unsupported format",
     {"doc.txt", "-S"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"\nError: Unsupported format (Unknown type)!\n"},
     {},
     {{"doc.txt", Doc}},
     {"doc.STR", "doc.TBL", "doc.tex"}},
    {"detected format without a reader",
     {"doc.wp", "-S", "-l", "doc.log"},
     {},
     {{"doc.wp", Wp61Protected}},
     66,
     {},
     {"\nError: Unsupported format (Password-protected WordPerfect Document r6.1)!\n"},
     {},
     {{"doc.log", "% log file for converted file doc.wp, Password-protected WordPerfect Document ver 6.1\n"}}},
    {"WordPerfect 6.1 document",
     {"doc.wp", "-S", "-l", "doc.log"},
     {},
     {{"doc.wp", Wp61}},
     0,
     {},
     {},
     {},
     {{"doc.log", "% log file for converted file doc.wp, WordPerfect Document ver 6.1\n"},
      {"doc.tex", "% This file has been created by the Varnelle program"}},
     {"doc.STR", "doc.TBL"}},
    {"WordPerfect 5.1 document",
     {"doc.wp", "-S", "-l", "doc.log"},
     {},
     {{"doc.wp", Wp51}},
     0,
     {},
     {},
     {},
     {{"doc.log", "% log file for converted file doc.wp, WordPerfect Document ver 5.1\n"},
      {"doc.tex", "% This file has been created by the Varnelle program"}},
     {"doc.STR", "doc.TBL"}},
    {"unsupported format keeps temporaries",
     {"doc.txt", "-S", "-no-erase-strip"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"Info: The intermediate files are kept: doc-", ".STR doc-", ".TBL\n"}},
    {"log header",
     {"doc.txt", "-S", "-l", "doc.log"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {},
     {},
     {{"doc.log", "% log file for converted file doc.txt, Unknown type ver 0.0\n% conversion program Varnelle v. "}}},
    {"no clobber option",
     {"-no-clobber", "doc.wp", "-S"},
     {},
     {{"doc.wp", Wp51}, {"doc.tex", "keep"}},
     4,
     {},
     {"Error: File 'doc.tex' protected against overwritting.", "\nError: File doc.tex can not be created."},
     {},
     {{"doc.tex", "keep"}},
     {},
     {},
     false,
     StandardOutput::File,
     {"doc.tex", "doc.wp"}},
    {"no clobber environment",
     {"doc.wp", "-S"},
     {"noclobber=1"},
     {{"doc.wp", Wp51}, {"doc.tex", "keep"}},
     4,
     {},
     {"protected against overwritting"},
     {},
     {{"doc.tex", "keep"}},
     {},
     {},
     false,
     StandardOutput::File,
     {"doc.tex", "doc.wp"}},
    {"log equal to input",
     {"doc.txt", "-S", "-l", "doc.txt"},
     {},
     {{"doc.txt", Doc}},
     4,
     {},
     {"\nError: Log filename equals document filename. This could erase original document!"},
     {},
     {{"doc.txt", Doc}},
     {},
     {},
     false,
     StandardOutput::File,
     {"doc.txt"}},
    {"log is the input under another name",
     {"doc.txt", "-S", "-l", "./doc.txt"},
     {},
     {{"doc.txt", Doc}},
     4,
     {},
     {"Log filename equals document filename"},
     {},
     {{"doc.txt", Doc}}},
    {"output is the input",
     {"doc.txt", "./doc.txt", "-S"},
     {},
     {{"doc.txt", Doc}},
     4,
     {},
     {"Error: File ./doc.txt is the input document; it will not be overwritten."},
     {},
     {{"doc.txt", Doc}}},
    {"input named like a text file of old",
     {"x.STR", "-S"},
     {},
     {{"x.STR", Wp51}},
     0,
     {},
     {},
     {},
     {{"x.STR", Wp51}, {"x.tex", "% This file"}},
     {},
     {},
     false,
     StandardOutput::File,
     {"x.STR", "x.tex"}},
    {"output named like a text file of old",
     {"-S", "d.wp", "d.STR"},
     {},
     {{"d.wp", Wp51}},
     0,
     {},
     {},
     {},
     {{"d.STR", "% This file"}},
     {},
     {},
     false,
     StandardOutput::File,
     {"d.STR", "d.wp"}},
    {"log named like a table file of old",
     {"-S", "d.wp", "-l", "d.TBL"},
     {},
     {{"d.wp", Wp51}},
     0,
     {},
     {},
     {},
     {{"d.TBL", "% log file"}, {"d.tex", "% This file"}},
     {},
     {},
     false,
     StandardOutput::File,
     {"d.TBL", "d.tex", "d.wp"}},
    {"log is the output",
     {"-S", "d.wp", "out.tex", "-l", "./out.tex"},
     {},
     {{"d.wp", Wp51}},
     4,
     {},
     {"Log filename equals output filename", "\nError: File ./out.tex can not be created."},
     {},
     {},
     {},
     {},
     false,
     StandardOutput::File,
     {"d.wp"}},
    {"output is a hard link to the input",
     {"-S", "d.wp", "twin.wp"},
     {},
     {{"d.wp", Wp51}, {"twin.wp=d.wp", ""}},
     4,
     {},
     {"is the input document"},
     {},
     {{"d.wp", Wp51}, {"twin.wp", Wp51}}},
    {"output is a symbolic link to the input",
     {"-S", "d.wp", "link.tex"},
     {},
     {{"d.wp", Wp51}, {"link.tex->d.wp", ""}},
     4,
     {},
     {"is the input document"},
     {},
     {{"d.wp", Wp51}}},
    {"figure directory",
     {"in/doc.txt", "out/doc.tex", "-fig-output-dir", "figs/", "-S"},
     {},
     {{"in/", ""}, {"out/", ""}, {"in/doc.txt", Doc}},
     66,
     {},
     {},
     {},
     {{"out/figs/", ""}}},
    {"environment before command line",
     {"doc.txt", "-amssymb"},
     {"varnelle=-S -LaTeX2"},
     {{"doc.txt", Doc}},
     66,
     {},
     {"Package \"amssymb\" should not be used in LaTeX 2.09!"},
     {">>>Varnelle<<<"}},
    {"command line wins over environment",
     {"doc.txt", "-LaTeX2"},
     {"VARNELLE=-amssymb\t-S"},
     {{"doc.txt", Doc}},
     66,
     {},
     {},
     {">>>Varnelle<<<"}},
    {"standard output silences the banner",
     {"doc.txt", "-o", "-"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"Unsupported format"},
     {">>>Varnelle<<<", "Converting"}},
    {"absolute path is a file name",
     {"/nonexistent-dir/doc.wp", "-S"},
     {},
     {},
     2,
     {},
     {"Error: File /nonexistent-dir/doc.wp not found."}},
    {"slash option", {"doc.txt", "/S"}, {}, {{"doc.txt", Doc}}, 66, {}, {}, {">>>Varnelle<<<"}},
    {"forced module unknown",
     {"-FORCE-XYZ", "doc.txt", "-S"},
     {},
     {{"doc.txt", Doc}},
     64,
     {},
     {"\nError: FORCED conversion module \"XYZ\" was not found!\nType \"varnelle -v\" to see a list of available "
      "modules."},
     {},
     {},
     {"doc.STR"}},
    {"fallback module unknown",
     {"-force", "XYZ", "doc.txt", "-S"},
     {},
     {{"doc.txt", Doc}},
     64,
     {},
     {"\nError: forced conversion module \"XYZ\" was not found!"}},
    {"no file name and no terminal",
     {},
     {},
     {},
     64,
     {},
     {"Error: No filename entered!\n"},
     {"filename"},
     {},
     {},
     "doc.wp\n"},
    {"a script's input is not read",
     {"doc.wp"},
     {},
     {{"doc.wp", Wp51}, {"two.wp", Wp51}},
     0,
     {},
     {},
     {"filename ["},
     {{"doc.tex", "% This file"}, {"two.wp", Wp51}},
     {},
     "two.wp\nthree.wp\n",
     false,
     StandardOutput::File,
     {"doc.tex", "doc.wp", "two.wp"}},
    {"names asked at a terminal",
     {},
     {},
     {{"other.wp", Wp51}},
     0,
     {"\nWordPerfect-filename []: ", "LaTeX-filename [other.tex]: "},
     {},
     {},
     {{"out.tex", "% This file"}},
     {},
     "other.wp\nout.tex\n",
     true,
     StandardOutput::File,
     {"other.wp", "out.tex"}},
    {"no question at a terminal when the input is named",
     {"doc.wp"},
     {},
     {{"doc.wp", Wp51}},
     0,
     {},
     {},
     {"filename ["},
     {{"doc.tex", "% This file"}},
     {},
     "",
     true},
    {"unknown output code page",
     {"doc.txt", "-cp", "EBCDIC", "-S"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"Warning: Unknown output codepage \"EBCDIC\"!\n"}},
    {"missing option value",
     {"doc.txt", "-S", "-fig-output-dir"},
     {},
     {{"doc.txt", Doc}},
     66,
     {},
     {"\nMissing argument fig-output-dir!"}},
    // Standard output: the document and nothing else, however the arguments are ordered.
    {.name = "lone dash is standard output",
     .args = {"-bogus", "-cp", "EBCDIC", "doc.wp", "-"},
     .files = {{"doc.wp", Wp51}},
     .err = {"Unknown argument \"-bogus\"!", "Unknown output codepage"},
     .names = {"doc.wp"},
     .outIsDocument = true},
    {.name = "standard output named by an option",
     .args = {"-V", "doc.wp", "-o", "-"},
     .files = {{"doc.wp", Wp51}},
     .names = {"doc.wp"},
     .outIsDocument = true},
    {.name = "full standard output",
     .args = {"doc.wp", "-"},
     .files = {{"doc.wp", Wp51}},
     .status = 32,
     .err = {"Error: Output device is full."},
     .output = StandardOutput::Full,
     .names = {"doc.wp"}},
    {.name = "closed standard output",
     .args = {"doc.wp", "-"},
     .files = {{"doc.wp", Wp51}},
     .status = 32,
     .output = StandardOutput::Closed,
     .names = {"doc.wp"}},
    {.name = "broken pipe",
     .args = {"doc.wp", "-"},
     .files = {{"doc.wp", Wp51}},
     .status = 16,
     .err = {"Info: Program was aborted."},
     .output = StandardOutput::BrokenPipe,
     .names = {"doc.wp"}},
    // Standard input: the document, whose LaTeX then goes to standard output unless named.
    {.name = "lone dash is standard input", .args = {"-"}, .input = Wp51, .outIsDocument = true},
    {.name = "standard input into a named output",
     .args = {"-", "out.tex", "-S"},
     .input = Wp51,
     .names = {"out.tex"},
     .contains = {{"out.tex", "\\begin{document}\nHello\n"}}},
    {.name = "protected document on standard input",
     .args = {"-", "-s", "abc"},
     .out = {"\\begin{document}\nHello\n"},
     .input = ProtectWp5(Wp51, "abc"),
     .outIsDocument = true},
    // No one can be asked: standard input is the document.
    {.name = "wrong password on standard input",
     .args = {"-", "-s", "xyz"},
     .status = 67,
     .input = ProtectWp5(Wp51, "abc"),
     .notErr = {"Enter Password"}},
    {.name = "empty standard input", .args = {"-", "out.tex"}, .out = {"Input file is empty"}, .absent = {"out.tex"}},
    {.name = "empty file",
     .args = {"empty.wp"},
     .files = {{"empty.wp", ""}},
     .out = {"Input file is empty"},
     .names = {"empty.wp"}},
    {.name = "switches end at a double dash",
     .args = {"-S", "--", "-dash.wp"},
     .files = {{"-dash.wp", Wp51}},
     .names = {"-dash.tex", "-dash.wp"}},
    // What the environment and a configuration file may do.
    {.name = "environment carries switches only",
     .args = {"B.wp", "out.tex"},
     .env = {"varnelle=A.wp -S"},
     .files = {{"A.wp", Wp51}, {"B.wp", Wp51}},
     .err = {"Warning: \"A.wp\" in the environment variable is not a switch; it is ignored."},
     .after = {{"A.wp", Wp51}, {"out.tex", "% This file"}},
     .names = {"A.wp", "B.wp", "out.tex"}},
    {.name = "configuration file that is a folder",
     .args = {"doc.wp", "-S", "-@", "conf"},
     .files = {{"doc.wp", Wp51}, {"conf/", ""}},
     .err = {"Error: Configuration file conf can not be read: Is a directory."}},
    {.name = "configuration file that is missing",
     .args = {"doc.wp", "-S", "-configfile", "none.cfg"},
     .files = {{"doc.wp", Wp51}},
     .err = {"Error: Configuration file none.cfg can not be read: No such file or directory."}},
    // Files that cannot be read or written, and what the run says about them.
    {.name = "input that is a folder",
     .args = {"adir", "-S"},
     .files = {{"adir/", ""}},
     .status = 2,
     .err = {"Error: File adir can not be read: Is a directory."},
     .names = {"adir"}},
    {.name = "output that is no writable file",
     .args = {"doc.wp", "/proc/version", "-S"},
     .files = {{"doc.wp", Wp51}},
     .status = 4,
     .err = {"Error: File /proc/version can not be created: "},
     .names = {"doc.wp"},
     .notErr = {"device is full"}},
    {.name = "output that is a folder",
     .args = {"doc.wp", "adir", "-S"},
     .files = {{"doc.wp", Wp51}, {"adir/", ""}},
     .status = 4,
     .err = {"Error: File adir can not be created: Is a directory."},
     .names = {"adir", "doc.wp"}},
    {.name = "output through a symbolic link",
     .args = {"doc.wp", "link.tex", "-S"},
     .files = {{"doc.wp", Wp51}, {"real.tex", "old"}, {"link.tex->real.tex", ""}},
     .after = {{"real.tex", "% This file"}},
     .names = {"doc.wp", "link.tex", "real.tex"}},
    {.name = "temporary files that cannot be created",
     .args = {"doc.wp", "-"},
     .env = {"TMPDIR=/nonexistent-dir"},
     .files = {{"doc.wp", Wp51}},
     .status = 6,
     .err = {"Error: Temporary file /nonexistent-dir/doc-XXXXXX.STR cannot be created: No such file or directory!"}},
    {.name = "input and output with very long names",
     .args = {LongName + ".wp", LongName + ".tex", "-S"},
     .files = {{LongName + ".wp", Wp51}},
     .names = {LongName + ".tex", LongName + ".wp"}},
    {.name = "input in another folder leaves nothing there",
     .args = {"in/doc.wp", "doc.tex", "-S"},
     .files = {{"in/", ""}, {"in/doc.wp", Wp51}},
     .names = {"doc.tex", "in"}},
    // Readers named by the user.
    {.name = "fallback module unknown with a readable document",
     .args = {"-force-XYZ", "doc.wp", "-S"},
     .files = {{"doc.wp", Wp51}},
     .status = 64,
     .err = {"\nError: forced conversion module \"XYZ\" was not found!"},
     .names = {"doc.wp"}},
    {.name = "forced reader starts at the document",
     .args = {"-FORCE-WP5.x", "doc.wp", "-S"},
     .files = {{"doc.wp", Wp51}},
     .err = {"Conversion module WP5.x is FORCED."},
     .names = {"doc.tex", "doc.wp"},
     .notErr = {"consistency check failed"},
     .contains = {{"doc.tex", "\\begin{document}\nHello\n"}}},
    // Plain text is no 4.x or 1.x document (the unsupported-format case above), but those readers
    // convert it when named.
    {.name = "plain text forced to 4.x",
     .args = {"-FORCE-WP4.x", "doc.txt", "-S"},
     .files = {{"doc.txt", Doc}},
     .err = {"Conversion module WP4.x is FORCED."},
     .contains = {{"doc.tex", "\\begin{document}\nplain text that no reader takes\n"}}},
    {.name = "plain text forced to 1.x",
     .args = {"-FORCE-WP1.x", "doc.txt", "-S"},
     .files = {{"doc.txt", Doc}},
     .err = {"Conversion module WP1.x is FORCED."},
     .contains = {{"doc.tex", "\\begin{document}\nplain text that no reader takes\n"}}},
    // The console: progress into a file, and faults that repeat.
    {.name = "progress into a file shows no percentages",
     .args = {"doc.wp"},
     .files = {{"doc.wp", Wp51}},
     .out = {"First pass WP 5.x:", "Second pass:"},
     .notOut = {"\b", "100%"}},
    {.name = "repeated faults are counted",
     .args = {"doc.wp", "-S"},
     .files = {{"doc.wp", Wp51 + Repeated("\xC0xy.", 100)}},
     .err = {"Info: 80 more messages \"consistency check failed\" were not shown."}},
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as Case. Without it a failure would show the parameter as raw bytes instead of
// the row's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fixture holds no state. What a row needs is local to the test body, so rows do not depend on
// each other or on the order in which they run.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

// The steps are to create the files, run the program, then check status, streams and files. Nearly
// all checks are EXPECT, so one failing run reports everything that differs at once.
TEST_P(CommandLineTest, Run) {
  const Case& c = GetParam();
  // The folder is also handed to the program as the place to run in, which is why the rows can use
  // plain relative names such as "doc.wp".
  ScratchDir dir;
  // Entries are made in the order listed, so the target of a hard link must come before the link:
  // "twin.wp=d.wp" works because d.wp is already written. For links and directories the second
  // string is ignored, hence the "" in those rows.
  for (const auto& [name, bytes] : c.files) {
    // The kind of entry is read from its name, with "->" looked for first, then "=", then a final
    // "/". A plain file therefore cannot have "->" or "=" in its name. In "link.tex->d.wp" the
    // arrow is at 8, so the link is the first 8 characters and the target starts at 10.
    if (std::size_t arrow = name.find("->"); arrow != std::string::npos) {
      // The target is stored as written, without the folder, and is resolved from where the link
      // lies. A relative target thus points to its neighbour in the scratch folder, wherever that
      // folder is.
      std::filesystem::create_symlink(name.substr(arrow + 2), dir / name.substr(0, arrow));
    } else if (std::size_t equals = name.find('='); equals != std::string::npos) {
      // Here both paths need the folder in front, as a bare name would be looked up in the test's
      // own working directory. For "twin.wp=d.wp" the sign is at 7, giving the existing file d.wp
      // and the new name twin.wp. A link that cannot be made throws, which fails the row before
      // the program runs.
      std::filesystem::create_hard_link(dir / name.substr(equals + 1), dir / name.substr(0, equals));
    } else if (name.back() == '/') {
      // One level is created at a time, so a nested folder needs its parent listed first. The test
      // for the final "/" reads the last character, so an entry's name must not be empty.
      std::filesystem::create_directory(dir / name);
    } else {
      dir.Write(name, bytes);
    }
  }
  // The settings in braces go by position: environment, standard input, terminal, standard output.
  // RunningProgram is used in place of the shorter RunProgram call so that the last three can be
  // passed too. Wait ends the run and returns its result, so the file checks below see the
  // finished state.
  ProgramResult result =
      RunningProgram(VARNELLE_BINARY, c.args, dir.Path(), {c.env, c.input, c.terminal, c.output}).Wait();
  // Standard error is added to the failure because it usually holds the program's own reason for
  // an unexpected status.
  EXPECT_EQ(result.status, c.status) << result.err;
  // Each fragment is searched for from the start of the output, so the order of the fragments is
  // not checked. A fragment that begins or ends with "\n" ties the text to the edge of a line, as
  // "\nError: " does in the loop below.
  for (const std::string& fragment : c.out) EXPECT_NE(result.out.find(fragment), std::string::npos) << fragment << "\nin:\n" << result.out;
  for (const std::string& fragment : c.err) EXPECT_NE(result.err.find(fragment), std::string::npos) << fragment << "\nin:\n" << result.err;
  // This proves the absence of the exact text alone. The progress row, for example, forbids "\b"
  // and "100%", and would not notice a percentage such as 50% printed without a backspace.
  for (const std::string& fragment : c.notOut) EXPECT_EQ(result.out.find(fragment), std::string::npos) << fragment;
  for (const std::string& fragment : c.notErr) EXPECT_EQ(result.err.find(fragment), std::string::npos) << fragment;
  // There is no separate check that the file exists; the fragment has to be found in whatever Read
  // returns for the name.
  for (const auto& [name, fragment] : c.contains) EXPECT_NE(dir.Read(name).find(fragment), std::string::npos) << name;
  if (c.outIsDocument) {
    // Searching backwards from position 0 can match at position 0 and nowhere else, which makes
    // this a test of the beginning. If anything comes first the result is npos, not 0.
    EXPECT_EQ(result.out.rfind("% This file has been created by the Varnelle program", 0), 0u) << result.out;
    // The final line break belongs to the expected ending, so not even an empty line may follow
    // the document.
    EXPECT_TRUE(result.out.ends_with("\\end{document}\n")) << result.out;
  }
  // An empty list means "not checked", so a row cannot use it to ask for an empty folder.
  if (!c.names.empty()) {
    // The lists are compared element by element, so a row must give its names in the order Names
    // returns them, which in the rows is ascending: "doc.tex" before "doc.wp". Input files and
    // links count as well, and a folder counts as one name, "in", without the files inside it.
    EXPECT_EQ(dir.Names(), c.names);
  }
  for (const auto& [name, start] : c.after) {
    // ASSERT leaves the test at the first missing file, before its contents are read. The
    // remaining entries and the absent list are then not checked for this row.
    ASSERT_TRUE(dir.Exists(name)) << name;
    // A folder has no contents to compare, so for "out/figs/" its existence is the whole check.
    if (name.back() != '/') {
      // If the file is shorter than the expected start, substr gives what there is and the
      // comparison fails with both texts shown, without an exception. An expected start of ""
      // matches any contents.
      EXPECT_EQ(dir.Read(name).substr(0, start.size()), start) << name;
    }
  }
  // This rules out the listed names and no others. A row that must catch any leftover, such as an
  // intermediate file with a generated name, needs the names list instead.
  for (const std::string& name : c.absent) EXPECT_FALSE(dir.Exists(name)) << name;
}

// Makes one test out of each row, so a new row needs no code of its own. CaseName() supplies the
// test names, which GoogleTest requires to be unique within the suite, so two rows should not
// share a name.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(Cases), CaseName());

// The modules line names every reader of the reader list, in the list's order: a reader added to
// the list appears without a copy of the line to keep up.
TEST(VersionListing, NamesEveryRegisteredReader) {
  // This fills the list in the test's process; the program runs as a process of its own. It must
  // come before the loop, because an empty list would give the expected line "  modules:()".
  RegisterAllReaders();
  std::string expected = "  modules:(";
  // Empty before the first name and a comma from then on, so two readers A and B give "(A,B)" with
  // no comma at either end.
  const char* separator = "";
  // The list is linked through its nodes and ends at a null pointer, so an empty list skips the
  // loop. The order of the nodes becomes the order expected in the output.
  for (ReaderRegistration* node = ReaderRegistrationList; node != nullptr; node = node->Next()) {
    // An entry without a factory is left out of the expected line. It is skipped before the
    // separator changes, so such an entry at the head of the list leaves no stray comma.
    if (node->Row().factory == nullptr) continue;
    expected = expected + separator + node->Row().name;
    separator = ",";
  }
  // The closing bracket and the line break are part of the text searched for. Together with the
  // opening "modules:(" they make the match cover the whole list, so one reader too many, too few
  // or out of place makes the search fail.
  expected += ")\n";
  ScratchDir dir;
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"-v"}, dir.Path());
  EXPECT_EQ(run.status, 0);
  // The rest of the version listing is ignored, as this is a search within the output. A failure
  // prints the expected line and the full output, so that the differing name can be found by
  // comparing them.
  EXPECT_NE(run.out.find(expected), std::string::npos) << "expected " << expected << "in\n" << run.out;
}

}  // namespace

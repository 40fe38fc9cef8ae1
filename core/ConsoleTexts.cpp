#include "core/ConsoleTexts.h"

#include <cstdio>

#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {
// The mark of a picture style: the selected one shows '*' ('+' once a picture used it).
char ImageStyleMark(u8 style) {
  if ((Setting().ImageStyle & ~1u) != style) return PackageFlagMark(PackageState::Refused);
  return PackageFlagMark((Setting().ImageStyle & 1u) != 0 ? PackageState::Used : PackageState::WhenNeeded);
}

const char* Star(bool set) { return set ? "*" : ""; }
}  // namespace

char PackageFlagMark(PackageState state) {
  return state < PackageState::WhenNeeded ? '-' : state > PackageState::WhenNeeded ? '+' : '*';
}

void PrintBanner() {
  if (ThisRun().BannerShown) return;
  ThisRun().BannerShown = true;
  if (Setting().Verbosity <= 0) return;
  std::fprintf(ThisRun().ConsoleStream,
               _("\n>>>Varnelle<<< Conversion program: From Wordperfect to LaTeX Version %s \n"), VersionText);
  std::fputs(_("      Made by the varnelle developers, 2026\n"), ThisRun().ConsoleStream);
}

void PrintPackageList() {
  std::printf("%s", _("\nAdditional package list: (-disabled, +always, *used when necessary)"));
  for (int i = 0; i < PackageTableSize; ++i) {
    const PackageOption& entry = PackageTable[i];
    if (entry.help != nullptr)
      std::printf("\n   -%s \t%c%s", entry.name, PackageFlagMark(Setting().PackageFlags[entry.package]), _(entry.help));
  }
}

void PrintUsage() {
  std::printf("%s\n", _("Please report problems and send suggestions to the varnelle developers."));
  std::printf("%s\n", _("\nPackage signalling: '-' disabled, '+' enable on demand, '*' enabled always."));
  u32 dialect = Setting().LatexVersion & 0xFF00;
  std::printf(_("\nParameters: VARNELLE [switches] [input_file [output_file]] [switches]\n"
                "   -?  -h  --help   Display this help page.\n"
                "   --           End of switches: every later argument is a file name.\n"
                "   -configfile -@ filename   Load an external configuration file.\n"
                "   -copyright   Display information about Copyright of Varnelle.\n"
                "   -cp-codepage Use \"codepage\" for output text. Supported code pages are\n"
                "         \"852\"(ISO8), \"866\"(Russ), \"895\"(Kamenicky), \"1250\"(Win),\n"
                "         \"1251\"(WinRuss), \"ISO8859-1\", \"ISO8859-2\", \"KOI8R\", \"UTF8\".\n"
                "   -cp-styles   Turn on special styles for codepages.\n"
                "   -CurrentFontSet  codepage    Change codepage for a current font.\n"
                "               \"Magical\" WP's codepage 12. Same argunents as -cp-\n"
                "   -epsfig      %cUse style epsfig.sty for PostScript images.\n"
                "   -extract-images %sImages will be extracted into separate files.\n"
                "   -fancyhdr    Use package fancyhdr.sty for headers and footers\n"
                "   -fig-output-dir Use this directory for storing images. Prefer relative path.\n"
                "   -fix-spaces  Try to fix multiple spaces by ~.\n"
                "   -force-xxx   Force of defined format xxx, a module that \"varnelle -v\" lists\n"
                "   -FORCE-xxx   Like -force but override any attempt of autodetection.\n"
                "   -graphics    %cUse style graphics.sty for PostScript images.\n"
                "   -graphicx    %cUse style graphicx.sty for PostScript images.\n"
                "   -charset1    %sSwitch internal WordPerfect charset to set 1.\n"
                "   -charsetCZ   %sSwitch internal WordPerfect charset to keybcs.\n"
                "   -i; -o; -l   Explicitly define an input; output; log file\n"
                "                \"-\" as the input file reads the document from standard input\n"
                "                (the output is then standard output unless named); \"-\" as the\n"
                "                output file writes the document to standard output.\n"
                "   -ignore-tabs %sRemove all [TAB] symbols from WP document.\n"
                "   -image-path PATH/  Add one item to searching path for images.\n"
                "   -input-PS    %cUse PostScript features in the LaTeX (mainly images).\n"
                "   -L LANGUAGE  Switch message translations to language LANGUAGE.\n"
                "   -LaTeX2      %sOptimize output for LaTeX 2.09.\n"
                "   -LaTeX3      %sOptimize output for LaTeX 2e or LaTeX 3.0\n"
                "   -LuaLaTeX    %sOptimize output for LuaLaTeX%s\n"
                "   -no-FEATURE  Disable given feature. Available features are (accents, amssymb,\n"
                "                 bbm, columns, extract-images, fancyhdr, latexsym, texchars, wasy).\n"
                "   -no-erase-strip Keep the intermediate files and say where they are.\n"
                "   -no-interactive Never ask for file names (asked only at a terminal anyway).\n"
                "   -no-lang-XXX Disable language XXX in LaTeX.\n"
                "   -no-safemode Disable checking features - faster conversion.\n"
                "   -safemode    %sCheck safely consistency of each object and try to fix all\n"
                "                incorrect things. Good for corrupted WP files.\n"
                "   -s \"password\" Password for decoding WP document (WP4.x & WP5.x only).\n"
                "   -S -silent   %sSwitch to the silent mode.\n"
                "   -texchars    %sDo not interpret TeX macros (all chars 32-128 will not be\n"
                "                converted to TeX sequences).\n"
                "   -use-all     Use all character styles available (some graphic styles\n"
                "                are mutually exclusive).\n"
                "   -v  --version  Get info about version.\n"),
              ImageStyleMark(ImageStyleEpsfig), Star(Setting().ExtractImages > 0), ImageStyleMark(ImageStyleGraphics),
              ImageStyleMark(ImageStyleGraphicx), Star(Setting().WpCharsetChoice == 1),
              Star(Setting().WpCharsetChoice == 2), Star(Setting().KeepTabs == 0), ImageStyleMark(ImageStylePostScript),
              Star(dialect == 0x200), Star(dialect == 0x300), Star(dialect == 0x400), "", Star(Setting().SafeMode == 1),
              Star(Setting().Verbosity <= 0), Star(Setting().TexCharsMode != 0));
  PrintPackageList();
  std::printf("%s\n", _("\nPlease send me a postcard. Run \"varnelle -copyright\" for more details."));
}

void PrintCopyright() {
  std::printf("%s\n", _("\nCopyright (C) 2026 the varnelle developers.\n"
                        "This program is free software: you may use, copy, modify and distribute it.\n"
                        "It comes with ABSOLUTELY NO WARRANTY, to the extent permitted by law."));
  std::printf("%s\n", _("\nHistory: varnelle was written to rescue decades of word-processor documents into\n"
                        "LaTeX that compiles, starting with WordPerfect and growing into other formats."));
  std::printf("%s\n", _("\nImportant note: Conversions performed by varnelle are only partial.\n"
                        "Print the resulting document and compare carefully with original.\n"
                        "In all but the simplest documents you will have to do further editing.\n"
                        "Or you may wish to edit the WordPerfect document to remove unwanted\n"
                        "codes (such as Tab, Tab Set), then run it through varnelle again."));
  std::printf("%s\n", _("\nAcknowledgements: thanks to everyone who sent documents, reports and fixes."));
}

#include "core/ConsoleTexts.h"

#include <cstdio>

#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/SwitchList.h"

namespace {
// The mark of a picture style: the selected one shows "*" ("+" once a picture used it), the others "-".
const char* ImageStyleMark(u8 style) {
  // The lowest bit of ImageStyle records the use and the other bits name the style, so it is
  // masked off before comparing: with ImageStyle 5, style 4 gets "+"; with 4 it gets "*". A style
  // passed in must have that bit clear, or it could not match.
  if ((Setting().ImageStyle & ~1u) != style) return "-";
  return (Setting().ImageStyle & 1u) != 0 ? "+" : "*";
}

const char* Star(bool set) { return set ? "*" : ""; }
}  // namespace

char PackageFlagMark(PackageState state) {
  // Relies on the order of the PackageState values: where a state stands relative to WhenNeeded
  // decides its mark.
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
    // The flag is looked up by the entry's package, not by its place in the table, so reordering
    // the rows changes only the order of the list.
    if (entry.help != nullptr)
      std::printf("\n   -%s \t%c%s", entry.name, PackageFlagMark(Setting().PackageFlags[entry.package]), _(entry.help));
  }
}

void PrintUsage() {
  std::printf("%s\n", _("Please report problems and send suggestions to the varnelle developers."));
  std::printf("%s\n", _("\nPackage signalling: '-' disabled, '+' enable on demand, '*' enabled always."));
  // Keeps the high byte, which tells the dialect: 0x0301 becomes 0x300, so at most one of the
  // three dialect switches below gets a star.
  u32 dialect = Setting().LatexVersion & 0xFF00;
  // Designated initializers must follow the order in which the struct declares its fields. Silent
  // and batch overlap: Verbosity 0 stars only silent, -1 stars both.
  PrintSwitchList({.epsfig = ImageStyleMark(ImageStyleEpsfig),
                   .extractImages = Star(Setting().ExtractImages > 0),
                   .graphics = ImageStyleMark(ImageStyleGraphics),
                   .graphicx = ImageStyleMark(ImageStyleGraphicx),
                   .charset1 = Star(Setting().WpCharsetChoice == 1),
                   .charsetCZ = Star(Setting().WpCharsetChoice == 2),
                   .ignoreTabs = Star(Setting().KeepTabs == 0),
                   .inputPS = ImageStyleMark(ImageStylePostScript),
                   .latex2 = Star(dialect == 0x200),
                   .latex3 = Star(dialect == 0x300),
                   .luaLatex = Star(dialect == 0x400),
                   .safemode = Star(Setting().SafeMode == 1),
                   .silent = Star(Setting().Verbosity <= 0),
                   .batch = Star(Setting().Verbosity < 0),
                   .texchars = Star(Setting().TexCharsMode != 0)});
  PrintPackageList();
  std::printf("%s\n", _("\nPlease send me a postcard. Run \"varnelle -copyright\" for more details."));
}

void PrintCopyright() {
  // The adjacent literals join into one string before _() gets it, so each paragraph is a single
  // message with its line breaks inside.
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

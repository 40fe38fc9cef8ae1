#include "core/Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/Console.h"
#include "core/ConsoleTexts.h"
#include "core/ExitProgram.h"
#include "core/FileUtils.h"
#include "core/Languages.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/TextScan.h"

namespace {

bool Is(const char* name, std::initializer_list<const char*> alternatives) {
  for (const char* alternative : alternatives)
    if (std::strcmp(name, alternative) == 0) return true;
  return false;
}

// The text after a prefix, or null when the name does not start with it.
const char* AfterPrefix(const char* name, const char* prefix) {
  std::size_t length = std::strlen(prefix);
  return std::strncmp(name, prefix, length) == 0 ? name + length : nullptr;
}

const char* WithoutOneDash(const char* text) { return *text == '-' ? text + 1 : text; }

const PackageOption* FindPackageOption(const char* name) {
  for (int i = 0; i < PackageTableSize; ++i)
    if (std::strcmp(PackageTable[i].name, name) == 0) return &PackageTable[i];
  return nullptr;
}

void WarnUnknownArgument(const char* argument) {
  PrintBanner();
  PutMessage(ThisRun().MessageStream, _("Warning: Unknown argument \"%s\"!\n"), argument);
}

// "/" starts an option only when what follows could be one: an absolute path such as
// "/home/u/x.wp" is a file name.
bool IsSlashOption(const char* argument) {
  struct stat info;
  return std::strchr(argument + 1, '/') == nullptr && stat(argument, &info) != 0;
}

// Asked for, like the help text, so it goes to standard output where it can be read or piped.
void PrintVersionListing() {
  std::printf("varnelle %s   %s\n  modules:(", VersionText, BuildDate);
  const char* separator = "";
  for (ReaderRegistration* node = ReaderRegistrationList; node != nullptr; node = node->Next()) {
    if (node->Row().factory == nullptr) continue;  // a check of its own, no module
    std::printf("%s%s", separator, node->Row().name);
    separator = ",";
  }
  std::fputs(")\n", stdout);
  std::fputs(_("  Supported Image formats:"), stdout);
  if (PrintImageFormatEntries != nullptr) PrintImageFormatEntries(stdout, true);
  std::fputs(_("\n  Supported code pages:"), stdout);
  for (CharsetConverter* c = CharsetConverterList; c != nullptr; c = c->Older()) {
    const char* at = std::strstr(c->Name(), "TOinternal");
    if (at != nullptr) std::printf(" %.*s", static_cast<int>(at - c->Name()), c->Name());
  }
  std::fputs("\n", stdout);
}

// The words of the environment variable "varnelle" (or "VARNELLE"), split at blanks and tabs.
TextList EnvironmentWords() {
  TextList words;
  const char* value = std::getenv("varnelle");
  if (value == nullptr || *value == '\0') value = std::getenv("VARNELLE");
  if (value == nullptr) return words;
  // Split a copy: the environment's own storage is never written.
  DynString text(value);
  for (int start = 0; start < text.Length();) {
    int end = start;
    while (end < text.Length() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > start) words.Append(SubString(text, start, end - start).Text());
    start = end + 1;
  }
  return words;
}

// One walk over an argument vector.
class OptionParser {
 public:
  // fromEnvironment: the arguments are the words of the environment variable, which may hold
  // switches only.
  OptionParser(int argc, const char* const* argv, bool fromEnvironment)
      : argc_(argc), argv_(argv), fromEnvironment_(fromEnvironment) {}

  void ParseAll() {
    bool switchesEnded = false;
    for (index_ = 1; index_ < argc_; ++index_) {
      const char* argument = argv_[index_];
      if (argument == nullptr || *argument == '\0') continue;
      // After "--" every argument is a file name, so that "-dash.wp" can be named; a lone "-" is
      // one anyway: standard input as the input, standard output as the output.
      if (switchesEnded || std::strcmp(argument, "-") == 0) {
        Plain(argument);
        continue;
      }
      if (std::strcmp(argument, "--") == 0) {
        switchesEnded = true;
        continue;
      }
      bool dash = *argument == '-';
      if (dash || (*argument == '/' && IsSlashOption(argument))) {
        if (!Option(argument + 1)) {
          if (dash) WarnUnknownArgument(argument);
          else Plain(argument);
        }
      } else {
        Plain(argument);
      }
    }
    if (ReadsStandardInput()) {
      // The document is standard input: nothing can be asked there, and the LaTeX goes to standard
      // output unless an output is named.
      EditSettings().Interactive = 0;
      if (EditSettings().OutputName.IsEmpty()) EditSettings().OutputName = "-";
    }
    if (WritesToStandardOutput()) EditSettings().Verbosity = 0;
    if (EditSettings().PackageFlags[PackageAmsSymb] >= PackageState::WhenNeeded &&
        IsLatex209(EditSettings().LatexVersion))
      PutMessageText(ThisRun().MessageStream, _("\nWarning: Package \"amssymb\" should not be used in LaTeX 2.09!"));
  }

 private:
  void Plain(const char* argument) {
    if (fromEnvironment_) {
      // A name there would be converted - or overwritten - in every run that does not name its own.
      PrintBanner();
      PutMessage(ThisRun().MessageStream,
                 _("Warning: \"%s\" in the environment variable is not a switch; it is ignored.\n"), argument);
    } else if (EditSettings().InputName.IsEmpty())
      EditSettings().InputName = argument;
    else if (EditSettings().OutputName.IsEmpty())
      EditSettings().OutputName = argument;
    else WarnUnknownArgument(argument);
  }

  // Moves to the option's value; false (with a message) when there is none.
  bool CheckArgument(const char* option) {
    if (index_ + 1 < argc_ && argv_[index_ + 1] != nullptr) {
      ++index_;
      return true;
    }
    if (ThisRun().MessageStream != nullptr) {
      PrintBanner();
      PutMessage(ThisRun().MessageStream, _("\nMissing argument%s%s!"), option != nullptr ? " " : "",
                 option != nullptr ? option : "");
    }
    return false;
  }

  const char* Value() const { return argv_[index_]; }

  // A value glued to its option ("-cpUTF8", "-cp-UTF8") or given as the next argument.
  const char* GluedValue(const char* rest, const char* option) {
    rest = WithoutOneDash(rest);
    if (*rest != '\0') return rest;
    return CheckArgument(option) ? Value() : nullptr;
  }

  // False when no row of the option table matched.
  bool Option(const char* name) {
    if (const PackageOption* package = FindPackageOption(name)) {
      EditSettings().PackageFlags[package->package] = PackageState::WhenNeeded;
      return true;
    }
    if (Is(name, {"configfile", "@"})) {
      if (CheckArgument(name)) ReadStyleFile(Value());
      return true;
    }
    if (Is(name, {"copyright", "-copyright"})) {
      PrintBanner();
      PrintCopyright();
      ExitProgram(ExitHelpShown);
    }
    if (const char* rest = AfterPrefix(name, "cp")) {
      if (const char* value = GluedValue(rest, name)) OutputCodePageOption(value);
      return true;
    }
    if (Is(name, {"epsfig"})) return EditSettings().ImageStyle = ImageStyleEpsfig, true;
    if (Is(name, {"extract-images", "extractImages", "extractimages", "Extract-Images"}))
      return EditSettings().ExtractImages = 1, true;
    if (Is(name, {"extractWPG", "extract-WPG", "extract-wpg", "Extract-WPG"})) {
      PutMessageText(ThisRun().MessageStream, _("\n-extract-WPG is deprecated, use -extract-images instead."));
      return EditSettings().ExtractImages = 1, true;
    }
    if (Is(name, {"CurrentFontSet"})) {
      if (CheckArgument(name))
        EditSettings().UserFontSetTable = GetCharsetConverter((DynString(Value()) + "TOinternal").Text());
      return true;
    }
    if (Is(name, {"fig-output-dir", "figoutputdir"})) {
      if (CheckArgument(name)) EditSettings().FigureDir = Value();
      return true;
    }
    if (Is(name, {"fix-spaces", "fixspaces", "-fix-spaces", "-fixspaces"})) return EditSettings().FixSpaces = 1, true;
    if (const char* rest = AfterPrefix(name, "force")) {
      if (const char* value = GluedValue(rest, name)) EditSettings().FallbackReaderName = value;
      return true;
    }
    if (const char* rest = AfterPrefix(name, "FORCE")) {
      if (const char* value = GluedValue(rest, name)) EditSettings().ForcedReaderName = value;
      return true;
    }
    if (Is(name, {"graphics"})) return EditSettings().ImageStyle = ImageStyleGraphics, true;
    if (Is(name, {"graphicx"})) return EditSettings().ImageStyle = ImageStyleGraphicx, true;
    if (Is(name, {"charset1"})) return EditSettings().WpCharsetChoice = 1, true;
    if (Is(name, {"charsetCZ", "charsetCS"})) return EditSettings().WpCharsetChoice = 2, true;
    if (Is(name, {"ignore-tabs", "ignoretabs"})) return EditSettings().KeepTabs = 0, true;
    if (Is(name, {"image-path", "imagepath"})) {
      if (CheckArgument(name)) EditSettings().ImageSearchPath.AppendUnique(Value());
      return true;
    }
    if (Is(name, {"input-PS", "inputPS"})) return EditSettings().ImageStyle = ImageStylePostScript, true;
    if (Is(name, {"L"})) {
      // setenv copies; the variable stays set for the rest of the run.
      if (CheckArgument(name)) setenv("LANGUAGE", Value(), 1);
      return true;
    }
    if (Is(name, {"LaTeX2", "latex2", "latex209"})) {
      EditSettings().LatexVersion = Latex209;
      EditSettings().PackageFlags[PackageAmsSymb] = PackageState::Refused;
      if (EditSettings().ColumnsFlag == 1) EditSettings().ColumnsFlag = 0;
      return true;
    }
    if (Is(name, {"LaTeX3", "latex3"})) return EditSettings().LatexVersion = Latex2e, true;
    if (Is(name, {"LuaLaTeX", "lualatex"})) return EditSettings().LatexVersion = LuaLatex, true;
    if (Is(name, {"NFSS", "nfss"})) return EditSettings().UseNfss = 1, true;
    if (const char* rest = AfterPrefix(name, "no")) {
      if (NegativeOption(rest)) return true;
    }
    return LaterOption(name);
  }

  // -no-NAME and -noNAME; false when nothing matched.
  bool NegativeOption(const char* rest) {
    if (*rest == '-') {
      ++rest;
      if (const PackageOption* package = FindPackageOption(rest)) {
        EditSettings().PackageFlags[package->package] = PackageState::Refused;
        return true;
      }
      if (const char* language = AfterPrefix(rest, "lang")) {
        language = WithoutOneDash(language);
        if (!ExcludeLanguage(EditSettings().ExcludedLanguages, language) && ThisRun().MessageStream != nullptr)
          PutMessage(ThisRun().MessageStream, _("\nLanguage \"%s\" not present."), language);
        return true;
      }
      if (Is(rest, {"interactive"})) return EditSettings().Interactive = 0, true;
    }
    if (Is(rest, {"clobber"})) return EditSettings().NoClobber = 1, true;
    if (Is(rest, {"erase-strip", "erasestrip"})) return EditSettings().EraseTemporaries = 0, true;
    if (Is(rest, {"extract-images", "extractImages", "extractimages"})) return EditSettings().ExtractImages = -1, true;
    if (Is(rest, {"extract-WPG", "extractWPG", "extractwpg"})) {
      if (ThisRun().MessageStream != nullptr)
        PutMessageText(ThisRun().MessageStream, _("\n-no-extract-WPG is deprecated, use -no-extract-images instead."));
      return EditSettings().ExtractImages = -1, true;
    }
    if (Is(rest, {"fix-spaces", "fixspaces"})) return EditSettings().FixSpaces = 0, true;
    if (Is(rest, {"columns", "Columns"})) return EditSettings().ColumnsFlag = -1, true;
    if (Is(rest, {"inputPS", "InputPS"})) return EditSettings().ImageStyle = ImageStyleNone, true;
    if (Is(rest, {"NFSS", "nfss"})) return EditSettings().UseNfss = 0, true;
    if (Is(rest, {"optimize-section", "optimizesection", "Optimize-Section"}))
      return EditSettings().OptimizeSections = 0, true;
    if (Is(rest, {"safemode", "safe-mode"})) return EditSettings().SafeMode = 0, true;
    if (Is(rest, {"shrink-images", "shrinkimages"})) return EditSettings().ShrinkImages = -1, true;
    if (Is(rest, {"texchars", "TeXchars"})) return EditSettings().TexCharsMode = 0, true;
    if (Is(rest, {"textcomp"})) return EditSettings().PackageFlags[PackageTextComp] = PackageState::Refused, true;
    if (Is(rest, {"undoredo", "UndoRedo"})) return EditSettings().UndoRedoFlag = 0, true;
    return false;
  }

  // The rows after the negative options; false when nothing matched.
  bool LaterOption(const char* name) {
    if (Is(name, {"optimize-section", "optimizesection"})) return EditSettings().OptimizeSections = 1, true;
    if (Is(name, {"shrink-images", "shrinkimages"})) return EditSettings().ShrinkImages = 1, true;
    if (const char* rest = AfterPrefix(name, "rus-yo")) {
      rest = WithoutOneDash(rest);
      if (Is(rest, {"no"}))
        EditSettings().RusYo = RussianYoForm::WithoutDiaeresis;
      else if (Is(rest, {"TeX", "tex"}))
        EditSettings().RusYo = RussianYoForm::TexDiaeresis;
      else if (*rest == '\0')
        EditSettings().RusYo = RussianYoForm::OwnByte;
      return true;
    }
    if (Is(name, {"texchars"})) return EditSettings().TexCharsMode = 1, true;
    if (Is(name, {"textcomp"})) return EditSettings().PackageFlags[PackageTextComp] = PackageState::Used, true;
    if (Is(name, {"safemode"})) return EditSettings().SafeMode = 1, true;
    if (Is(name, {"s"})) {
      if (CheckArgument(name)) EditSettings().DocumentPassword = Value();
      return true;
    }
    if (Is(name, {"S", "Silent", "silent"})) return EditSettings().Verbosity = 0, true;
    if (Is(name, {"SS", "SSilent", "ssilent"})) return EditSettings().Verbosity = -1, true;
    if (Is(name, {"V", "Verbose", "verbose"})) return EditSettings().Verbosity = 2, true;
    if (Is(name, {"undoredo", "UndoRedo"})) return EditSettings().UndoRedoFlag = 1, true;
    if (Is(name, {"use-all", "useall"})) {
      for (Package package : {PackageAmsSymb, PackageAmsMath, PackageBbm, PackageEndnotes, PackageFontencT1, PackageTipa,
                              PackageLatexsym, PackageLineno, PackagePifont, PackageRsfs, PackageTextComp, PackageUlem,
                              PackageWasy})
        EditSettings().PackageFlags[package] = PackageState::WhenNeeded;
      EditSettings().ColumnsFlag = 1;
      if (EditSettings().ImageStyle == ImageStyleNone) EditSettings().ImageStyle = ImageStyleGraphics;
      return true;
    }
    if (Is(name, {"v", "-version"})) {
      PrintVersionListing();
      ExitProgram(ExitVersionShown);
    }
    if (Is(name, {"-help", "?", "help", "h"})) {
      FallbackLocaleDir(argv_[0], TextDomain);
      PrintBanner();
      if (index_ + 1 < argc_ && SafeStrCmp(argv_[index_ + 1], "images") == 0) PrintImageFormats();
      else PrintUsage();
      ExitProgram(ExitHelpShown);
    }
    if (Is(name, {"i"})) {
      if (CheckArgument(name)) EditSettings().InputName = Value();
      return true;
    }
    if (Is(name, {"o"})) {
      if (CheckArgument(name)) {
        EditSettings().OutputName = Value();
        if (SafeStrCmp(Value(), "-") == 0) EditSettings().Verbosity = 0;
      }
      return true;
    }
    if (Is(name, {"l"})) {
      if (index_ + 1 < argc_ && argv_[index_ + 1] != nullptr) {
        EditSettings().LogName = argv_[++index_];
      } else {
        if (!EditSettings().InputName.IsEmpty()) {
          const char* extension = FindExtension(EditSettings().InputName.Text());
          EditSettings().LogName =
              SubString(EditSettings().InputName, 0, static_cast<int>(extension - EditSettings().InputName.Text())) +
              ".log";
        }
        if (EditSettings().Interactive && isatty(STDIN_FILENO)) AskLogName(EditSettings().LogName);
      }
      return true;
    }
    return false;
  }

  void OutputCodePageOption(const char* value) {
    for (int i = 0; i < OutputCodePageTableSize; ++i) {
      const OutputCodePageEntry& entry = OutputCodePageTable[i];
      if (std::strcmp(entry.name, value) != 0) continue;
      EditSettings().OutputCodePage = entry.code;
      if (entry.converter != nullptr) EditSettings().OutputCharset = GetCharsetConverter(entry.converter);
      EditSettings().CodePageStyles = entry.styles;
      return;
    }
    if (Is(value, {"Styles", "styles"})) {
      EditSettings().CodePageStyles = 1;
      return;
    }
    EditSettings().OutputCodePage = 0;
    EditSettings().CodePageStyles = 0;
    EditSettings().OutputCharset = nullptr;
    PrintBanner();
    PutMessage(ThisRun().MessageStream, _("Warning: Unknown output codepage \"%s\"!\n"), value);
  }

  int argc_;
  const char* const* argv_;
  bool fromEnvironment_;
  int index_ = 1;
};

}  // namespace

int ParseOptions(int argc, const char* const* argv) {
  OptionParser(argc, argv, false).ParseAll();
  return 0;
}

void ReadEnvironmentOptions() {
  const char* noclobber = std::getenv("noclobber");
  if (noclobber != nullptr && *noclobber != '\0') EditSettings().NoClobber = 1;
  TextList words = EnvironmentWords();
  if (words.Count() == 0) return;
  std::vector<const char*> argv = {"varnelle"};
  for (int i = 0; i < words.Count(); ++i) argv.push_back(words[i]);
  OptionParser(static_cast<int>(argv.size()), argv.data(), true).ParseAll();
}

bool ArgumentsNameStandardOutput(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (SafeStrCmp(argv[i], "-") == 0) return true;
  TextList words = EnvironmentWords();
  for (int i = 0; i < words.Count(); ++i)
    if (SafeStrCmp(words[i], "-") == 0) return true;
  return false;
}

void ReadStyleFile(const char* name) {
  FILE* file = std::fopen(name, "r");
  struct stat info;
  // A folder opens as a file but never reads to its end; either way the user named a file that
  // configures nothing and should hear so.
  if (file == nullptr || fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    int error = file == nullptr ? errno : EISDIR;
    if (file != nullptr) std::fclose(file);
    PutMessage(ThisRun().MessageStream, _("\nError: Configuration file %s can not be read: %s.\n"), name,
               std::strerror(error));
    return;
  }
  bool inFonts = false;
  DynString line;
  while (!std::feof(file) && !std::ferror(file)) {
    ReadLine(file, line, 0);
    line.Trim();
    if (line.IsEmpty()) continue;
    if (inFonts)
      EditSettings().FontList.Append(line.Text());
    else if (SafeStrCmp(line.Text(), "[Fonts]") == 0) inFonts = true;
  }
  std::fclose(file);
}

namespace {

// The characters a picture folder may hold: TeX reads the folder's name in \FigDir, in the option
// lists of \epsfig and \includegraphics and in \graphicspath, where each of the others is a command,
// a comment, a parameter, a group, a list separator, an active character or a byte of an encoding
// that the folder was not made in. A backslash separates folders, as in a name typed for DOS.
bool FolderTakesInLatex(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("/._-+", c) != nullptr;
}

// A picture folder whose name LaTeX would not read as the folder made ends the run before anything
// is converted.
void RefuseUnreadableFigureDir() {
  const DynString dir = FigureDirForLatex();
  for (int i = 0; i < dir.Length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(dir[i]);
    if (FolderTakesInLatex(c)) continue;
    char shown[8];
    if (c >= 0x20 && c < 0x7F)
      std::snprintf(shown, sizeof shown, "%c", c);
    else
      std::snprintf(shown, sizeof shown, "\\x%02X", c);
    PutMessage(ThisRun().MessageStream,
               _("\nError: The picture folder %s holds the character '%s', which LaTeX cannot read in a file "
                 "name; use letters, digits and \"-_.+/\" only."),
               ShownName(Setting().FigureDir.Text()).Text(), shown);
    ExitProgram(ExitCannotCreate, ShownName(Setting().FigureDir.Text()).Text());
  }
}

}  // namespace

DynString FigureDirForLatex() {
  DynString dir = Setting().FigureDir;
  if (IsAbsolutePath(dir.Text()) == 1 && !Setting().OutputDir.IsEmpty() &&
      SafeStrNCmp(dir.Text(), Setting().OutputDir.Text(), Setting().OutputDir.Length()) == 0)
    dir = "./" + DynString(dir.Text() + Setting().OutputDir.Length());
  // TeX reads "\\" as a command: the path is written with "/" whatever system named it.
  for (int i = 0; i < dir.Length(); ++i)
    if (dir[i] == '\\') dir[i] = '/';
  return dir;
}

void PrepareFigureDir() {
  if (EditSettings().FigureDir.Length() > 0 &&
      (EditSettings().FigureDir[EditSettings().FigureDir.Length() - 1] == '/' ||
       EditSettings().FigureDir[EditSettings().FigureDir.Length() - 1] == '\\'))
    EditSettings().FigureDir = SubString(EditSettings().FigureDir, 0, EditSettings().FigureDir.Length() - 1);
  if (EditSettings().InputName.IsEmpty()) return;
  int separator = LastSeparatorPos(EditSettings().InputName.Text());
  if (separator > 0) {
    EditSettings().InputDir = SubString(EditSettings().InputName, 0, separator + 1);
    EditSettings().ImageSearchPath.AppendUnique(EditSettings().InputDir.Text());
  }
  // The figures of a document written to standard output go below the working folder.
  separator = WritesToStandardOutput() ? 0 : LastSeparatorPos(EditSettings().OutputName.Text());
  if (separator > 0) EditSettings().OutputDir = SubString(EditSettings().OutputName, 0, separator + 1);
  if (SafeStrCmp(EditSettings().FigureDir.Text(), ".") == 0) return;
  // The folder is made as LaTeX names it: TeX would read a backslash as a command.
  for (int i = 0; i < EditSettings().FigureDir.Length(); ++i)
    if (EditSettings().FigureDir[i] == '\\') EditSettings().FigureDir[i] = '/';
  RefuseUnreadableFigureDir();
  DynString full = MergePaths(EditSettings().OutputDir, EditSettings().FigureDir, false);
  if (full.Length() > 0 && (full[full.Length() - 1] == '/' || full[full.Length() - 1] == '\\'))
    full = SubString(full, 0, full.Length() - 1);
  mkdir(full.Text(), 0700);
}

ImageFormatPrinter PrintImageFormatEntries = nullptr;

void PrintImageFormats() {
  PutMessageText(ThisRun().MessageStream, _("Supported image formats:\n"));
  if (PrintImageFormatEntries != nullptr) PrintImageFormatEntries(ThisRun().MessageStream, false);
}

#pragma once
// The state of the one conversion that a run performs: its streams and file names, what pass 1 found
// that the preamble must declare, its counters and the memories of its messages. A run starts from a
// fresh value (StartRun), so nothing of an earlier run can be left over.
#include <sys/types.h>

#include <array>
#include <bitset>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "utils/DynString.h"
#include "core/FormatInfo.h"
#include "core/Languages.h"
#include "core/MessageLimit.h"
#include "core/Settings.h"
#include "utils/TextList.h"
#include "utils/typedfs.h"

struct AttributeEntry;
class MappedInput;
class NestedText;
struct PictureFilesRead;

// The user-defined symbols met while no font set (-CurrentFontSet) gives their characters. A
// document set in such a font holds one for nearly every character: the first symbol is warned
// about, and the characters and the different symbols are counted for one line at the run's end.
struct UnsetUserSymbolTally {
  // A document in a font of user symbols holds a hundred different ones: one warning says it.
  bool warned = false;
  i32 characters = 0;
  std::bitset<256> symbols;
};

// A file by what it is rather than by its name: known is false for one that could not be looked at.
struct PictureIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};

struct RunState {
  // The intermediate text and table files: unique names made from the input's base name, ending in
  // ".STR" and ".TBL"; empty until the run has created them.
  DynString StrName;
  DynString TblName;
  // Where the output goes in the end: its name with every symbolic link resolved, so that the work
  // file replaces the file a link points to and the link itself stays.
  DynString OutputTarget;
  // The private file the output is written to until it is complete and takes the output's place;
  // empty when the output goes straight to its stream (standard output, a device) or is not open.
  DynString OutputWorkName;
  // An output file stood under the target's name when the run began: the work file reaches the disk
  // before it takes that file's place, so that a crash leaves the old document rather than an empty
  // one. A new name has nothing to keep, and a batch of small documents is spared a flush each.
  bool ReplacesOutput = false;

  FILE* StrFile = nullptr;
  FILE* TblFile = nullptr;
  FILE* LogFile = nullptr;
  FILE* OutputFile = nullptr;
  FILE* MessageStream = stderr;  // warnings and errors of the conversion
  // Banner, prompts and progress: standard output, or standard error when the document itself goes
  // to standard output, which must then hold nothing else.
  FILE* ConsoleStream = stdout;

  // The record of the run's input (and, during a nested conversion, of the embedded document).
  FormatInfo DetectedFormat;
  // The nested conversions in progress, the bytes of embedded documents the run may still convert
  // (set by the first nested conversion) and whether the user has heard that the limit was reached.
  struct NestedConversionTally {
    int depth = 0;
    bool budgetSet = false;
    u64 bytesLeft = 0;
    bool limitWarned = false;
  } NestedConversions;
  // The text that nested texts may still write (set by the first nested text the run meets), the
  // innermost nested text open now, and whether the user has heard that the budget is spent.
  struct NestedTextTally {
    bool budgetSet = false;
    u64 bytesLeft = 0;
    NestedText* innermost = nullptr;
    bool limitWarned = false;
  } NestedTexts;
  // The packages as the options left them, raised as the document needs them.
  PackageStates PackageFlags = StartPackageStates;
  // The output code page of the options; labels are written with none, in plain ASCII.
  u16 OutputCodePage = 0;
  // The picture style of the options; bit 0 is set once a picture used it.
  u8 ImageStyle = ImageStyleGraphicx;
  // The column mode (the option's, raised by the document's columns).
  i8 ColumnsFlag = 1;
  // Whether objects are checked before they are converted: the option's choice, turned on when a
  // reader is forced on a file or the user chooses to ignore a fault.
  u8 SafeMode = 1;
  std::bitset<LanguageCount> LanguagesUsed;
  // The attribute table of the target dialect, chosen before pass 1 by SelectAttributeTable.
  const AttributeEntry* AttributeTablePtr = nullptr;

  // What pass 1 found that the preamble must declare.
  u8 TwoSided = 0;   // headers, footers or page numbers differ between odd and even pages
  u8 IndexUsed = 0;  // the document holds index entries
  // The lines of the tallest header and of the tallest footer text: the page gives them room.
  i32 TallestHeader = 0;
  i32 TallestFooter = 0;

  i32 UnconvertedCharCount = 0;
  i32 IgnoredObjectCount = 0;
  i32 CorruptedObjectCount = 0;
  UnsetUserSymbolTally UnsetUserSymbols;
  // The line count of the last pass 1: the range of pass 2's progress.
  i32 FirstPassLineCount = 0;
  // The counters and user lists the document defines; the preamble declares them.
  TextList CounterNames;
  TextList UserListNames;
  // The last name generated for a picture that has none of its own ("00_img.wpg" before the first).
  std::array<char, 16> EmbeddedImageName = {"00_img.wpg"};
  // The picture files the run has written or named so far, so that no two pictures of a run share
  // one, and for each base name the number of the last name handed out for it ("x_3" is 3).
  std::unordered_set<std::string> PictureFiles;
  std::unordered_map<std::string, int> PictureNameNumbers;
  // The pixels of the figures written so far, against the document's budget, and the figure written
  // for each picture's bytes (by their key), which a use of the same bytes again is placed from.
  u64 FigurePixels = 0;
  std::unordered_map<std::string, std::string> FiguresOfPictures;
  // The header line that names the document the run's figures belong to (empty when none can be
  // named); worked out for the first figure.
  std::optional<std::string> FigureOwner;
  // The picture files being read, each inside the one before (a drawing that shows a picture by its
  // file): none is read again inside itself.
  std::vector<PictureIdentity> PicturesBeingRead;
  // The pictures of files read inside the outermost picture being read, by file identity: a drawing
  // that shows another many times reads it once. Kept by the pictures while the chain is not empty.
  std::shared_ptr<PictureFilesRead> PicturesRead;
  // The user's umask, read for the first file the run gives a mode.
  std::optional<mode_t> CreationMask;
  // The number of the equation being converted, counted over the whole document; formula warnings
  // name it.
  int FormulaNumber = 0;
  // The LINE records of the run's MathType equations, numbered in the log across all of them.
  int MtefLineCount = 0;
  // The last feature reported as not converted, so that a run of them is reported once.
  DynString LastUnimplemented;
  MessageTally Messages;
  bool BannerShown = false;
  // The last code the container library reported, and its object: a repeat is not shown again.
  unsigned LastLibraryErrorCode = 0;
  const void* LastLibraryErrorObject = nullptr;
  // The input that detection runs over, while it runs, when it is a mapped file: the checks that
  // search far ahead give back the memory of what they passed.
  const MappedInput* DetectionInput = nullptr;
};

// The run in progress.
RunState& ThisRun();
// Replaces the run's state by a fresh one; the streams must have been closed.
void StartRun();
// Takes over what the settings decide for the run and the run may change: the packages, the output
// code page, the picture style, the column mode and safe mode.
void AdoptSettings();

inline bool PackageRefused(Package package) { return ThisRun().PackageFlags[package] < PackageState::WhenNeeded; }
inline bool PackageInUse(Package package) { return ThisRun().PackageFlags[package] > PackageState::WhenNeeded; }
// Marks a package as needed by the document, unless the user refused it.
inline void UsePackage(Package package) {
  if (!PackageRefused(package)) ThisRun().PackageFlags[package] = PackageState::Used;
}

// Writes with another output code page from here to the end of the scope, and puts the run's own
// back on every way out. A label key, or the text of a picture, is plain LaTeX whatever page the
// document is written in: a raw byte would break a key, and a picture's text is PostScript's.
class OutputCodePageScope {
 public:
  explicit OutputCodePageScope(u16 page) : saved_(ThisRun().OutputCodePage) { ThisRun().OutputCodePage = page; }
  ~OutputCodePageScope() { ThisRun().OutputCodePage = saved_; }
  OutputCodePageScope(const OutputCodePageScope&) = delete;
  OutputCodePageScope& operator=(const OutputCodePageScope&) = delete;

 private:
  u16 saved_;
};

// The program's version text and build date, as the banner, the log and the listing show them.
extern const char* const VersionText;
extern const char* const BuildDate;

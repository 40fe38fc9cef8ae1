#pragma once
// Pass 2: turns the intermediate text and table files into the final LaTeX document. It walks the
// text lines together with their records and decides, one line ahead and sometimes two, where the
// LaTeX environments begin and end, where paragraphs and forced line breaks go, and how the text
// attributes open at a line are closed around environment boundaries and reopened after them.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentReader.h"
#include "core/Progress.h"
#include "core/TableFile.h"
#include "utils/ByteView.h"
#include "utils/MappedInput.h"
#include "utils/typedfs.h"

// The environments pass 2 has begun and not yet ended, innermost last. A nested text on lines of
// its own (a header, a note, a table: the lines from a '!' line to its '^' line) is a level of its
// own: what it begins ends with it, and the environment it stands in goes on after it, or ends
// there when the line after it stands in no or another environment.
struct OpenEnvironments {
  std::string envelopes;            // the envelope of each environment begun, innermost last
  std::vector<std::size_t> levels;  // where each nested text's environments begin in it

  std::size_t LevelStart() const { return levels.empty() ? 0 : levels.back(); }
  // Whether an environment of the current level is open, and the innermost one.
  bool OpenHere() const { return envelopes.size() > LevelStart(); }
  char Innermost() const { return envelopes.empty() ? ' ' : envelopes.back(); }
};

// Where TeX stands after the output written so far: inside a paragraph (or a line, a cell, a box)
// that has set something since it began, or not. An italic correction anywhere else corrects no
// letter, and between paragraphs LaTeX stops at it ("You can't use \/ in vertical mode"), which
// pass 1 cannot foresee: what ends a paragraph (a blank line, an environment, a page break) is
// written in pass 2, and a group of italics may close after it.
class ParagraphTracker {
 public:
  // Follows the text about to be written and gives it back without the italic corrections that
  // would stand where nothing has been set; scratch holds the text when one was left out.
  std::string_view Follow(std::string_view text, std::string& scratch);
  // Whether the last thing written (but for blanks and braces) ends an environment that sets
  // paragraphs of its own, Arabic's RLtext: TeX stands between paragraphs, where "\\" has no line
  // to end.
  bool AfterParagraphEnvironment() const { return afterParagraphs_; }
  // Where TeX stands, as a value: a text written again from the same place ends at the same place.
  struct Place {
    bool open, lineBlank, afterParagraphs;
    bool operator==(const Place&) const = default;
  };
  Place Now() const { return {open_, lineBlank_, afterParagraphs_}; }
  void MoveTo(Place place) {
    open_ = place.open;
    lineBlank_ = place.lineBlank;
    afterParagraphs_ = place.afterParagraphs;
  }

 private:
  bool open_ = false;             // something has been set since the last break
  bool lineBlank_ = true;         // the output line so far holds only blanks
  bool afterParagraphs_ = false;  // see AfterParagraphEnvironment
};

struct SecondPassState {
  SecondPassState(FILE* textStream, FILE* table, FILE* output, FILE* logStream, FILE* messages);

  PassTwoLine& Prev() { return lines[ring[0]]; }
  PassTwoLine& Cur() { return lines[ring[1]]; }
  PassTwoLine& Next() { return lines[ring[2]]; }
  PassTwoLine& Next2() { return lines[ring[3]]; }
  FILE* Output() const { return records.output; }
  FILE* Messages() const { return records.messages; }

  PercentProgress progress;
  i32 lineCounter = 1;   // lines processed, for the progress display
  u8 LanguageCount = 0;  // babel languages that the preamble declared
  std::array<PassTwoLine, 4> lines;
  u16 TabStops[TabStopCapacity] = {};  // the tab stops in force
  OpenEnvironments environments;
  i32 TabCount = 0;                    // valid entries of TabStops
  u8 ColumnBreaks = 1;                 // columns begun on the current page of multi-column text
  bool TextWritten = false;            // a line of the body has been written
  int HeadingDepth = 0;                // braces of a sectioning title still open after the line written
  ParagraphTracker paragraph;          // where TeX stands after the output written
  std::string followed;                // scratch of the tracker
  i16 ring[4] = {0, 1, 2, 3};          // which of the lines is PREV, CUR, NEXT and NEXT2
  // The stop line that opened the last tabbing, and the stops it was written for: a document's
  // tabbings mostly repeat their stops, and formatting every stop's width costs more than the text.
  std::string TabbingStops;
  std::vector<u16> TabbingStopsFor;
  // Where the tracker stood before and after the stop line was written last (it holds no italic
  // correction, so it is written as it stands): written again from the same place, it is not read.
  bool TabbingStopsFollowed = false;
  ParagraphTracker::Place TabbingStopsFrom{}, TabbingStopsTo{};
  FILE* text;
  // The text file in memory, read through its cursor; when it could not be had, lines come from the
  // stream itself.
  MappedInput textBytes;
  ByteView textLines;
  bool textMapped = false;
  bool textEnded = false;  // the last line read from memory ended with the text
  FILE* log;
  TableReadState records;  // the table stream, the output, the messages and the last line spacing
};

// The whole pass: preamble, every line, document end. Without an output stream it does nothing. A
// failed write ends the program with ExitDeviceFull.
void SecondPass(FILE* text, FILE* table, FILE* output, FILE* log, FILE* messages);
// The same on a state made by the caller (whose progress display may be redirected).
void SecondPass(SecondPassState& state);

// Write to the output; a failed write ends the program with ExitDeviceFull.
void WriteOutput(SecondPassState& state, const char* text);
void WriteOutput(SecondPassState& state, std::string_view text);
void WriteFormatted(SecondPassState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// 1 when the line holds nothing printable: blanks, braces, font switches, penalties, vertical
// spaces, labels, language switches and the like; 0 as soon as anything else is met.
int IsEmptyLatexLine(const char* text);
int IsEmptyLatexLine(std::string_view text);
// Where the line's first italic correction ("\\/") stands when nothing printable comes before it
// (IsEmptyLatexLine of the text before it): it corrects no letter of its line, and in front of a
// paragraph LaTeX refuses it. -1 when there is none.
int QuietItalicCorrection(const char* text);
int QuietItalicCorrection(std::string_view text);
// 1 when the line holds nothing but blanks, "}", section and subsection titles and
// "\tableofcontents".
int IsHeadingOnlyLine(const char* text);

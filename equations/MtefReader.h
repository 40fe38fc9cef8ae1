#pragma once
// The MathType equation reader ("MTEF"): one equation in the binary format of MathType and of the
// Equation Editor becomes one displayed formula. The records form a tree (lines, characters,
// templates with their slots, piles, matrices); the reader walks it once and builds the LaTeX of
// the whole equation, expanding templates and embellishments through the equation converter's
// template language, then repairs the braces and places the formula.
//
// What the real equations show, where they differ from an older reading of the format:
// - MTEF 5 data starts with five bytes, the key "DSMT6" and an options byte; MTEF 2 and 3 data with
//   five bytes. MTEF 5 records carry their tag and options in two bytes, MTEF 2 and 3 in the two
//   nibbles of one.
// - MTEF 5 records of tag 100 and above carry their length; COLOR, COLOR_DEF and the styles of
//   EQN_PREFS have contents of their own.
// - An MTEF 5 character may hold a font position after its code and an embellishment list; MTEF 3
//   closes a character's embellishments with a second END (Equation Editor's equations show it).
// - MTEF 4 (MathType 3.5 and 3.6) gives a character one byte in its typeface's encoding, closes its
//   embellishments with one END, and writes the ruler that a line or pile announces without a tag.
// - A pile in a slot is one operand, its lines stacked; at the top of the equation its lines are
//   the equation's lines.
//
// A displayed equation of several lines is written a line at a time, as each ends, so that a long
// one is never held whole: nothing read later reaches back past the start of its line (an operand
// taken from before a template stops there), and each line gets the braces it lacks.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "core/Floats.h"
#include "equations/FormulaPlacement.h"
#include "equations/FormulaScan.h"

// How deep records may nest. Each level adds a group or two to the formula, and TeX gives up long
// before a few hundred; deeper records are skipped without recursion, the rest is converted.
constexpr int MtefNestingLimit = 40;

class MtefReader : public DocumentReader {
 public:
  int ConvertFirstPass() override;

 private:
  // The tags of MTEF records.
  enum Tag : u8 {
    TagEnd = 0,
    TagLine = 1,
    TagChar = 2,
    TagTmpl = 3,
    TagPile = 4,
    TagMatrix = 5,
    TagEmbell = 6,
    TagRuler = 7,
    TagFontStyle = 8,
    TagSize = 9,
    TagFull = 10,
    TagSub = 11,
    TagSub2 = 12,
    TagSubSym = 14,
    TagColor = 15,
    TagColorDef = 16,
    TagFontDef = 17,
    TagEqnPrefs = 18,
    TagEncodingDef = 19,
    FirstTagWithLength = 100,
  };

  int FirstPassMtef();
  // Reads and converts the record at the input position; returns its tag (TagEnd when the data
  // ends inside it).
  u8 ReadMtefRecord();
  // Reads records until one that writes something, or an END, has been read; returns its tag.
  u8 ReadContentRecord();
  // Reads records up to and including the END of the list.
  void ReadObjectList();

  void ReadMtefLine(u8 options);
  void ReadMtefChar(u8 options);
  void ReadMtefTmpl(u8 options);
  void ReadMtefPile(u8 options);
  void ReadMtefMatrix(u8 options);
  void ReadMtefEmbell(u8 options);
  // The records that set sizes, fonts, colours and preferences: read and passed over.
  void ReadMtefProperty(u8 tag);

  // The fields of the records, shared by the conversion and the skipping of records nested too
  // deep. Each returns whether a list of records follows.
  bool ReadLineFields(u8 options);
  bool ReadCharFields(u8 options, u8& typeface, u16& code);
  // Where characters are single bytes (MTEF 2 and 4, read as typeface x 256 + the byte), what the
  // typeface makes of one: the code and the converter it goes through; false where it prints nothing.
  bool ByteCharacter(u8 typeface, u16& code, CharsetConverter*& charset) const;
  void ReadTmplFields(u8 options, u8& selector, u16& variation);
  void ReadPileFields(u8 options, u8& alignment);
  void ReadMtefNudge(u8 options);
  u16 ReadMtefNumber();
  void ReadRuler();
  void SkipName();
  void SkipMtefDimensions();

  // Enters a list one level deeper; at the limit, skips the list instead and returns false.
  bool EnterList();
  void LeaveList();
  void SkipList();
  // After the END of an MTEF 2 or 3 character's embellishments: reads the second END that closes
  // them, or warns where there is none.
  void CloseEmbellishments();

  std::string CharacterText(u16 code, CharsetConverter* charset);
  // Adds a character to the script group that the text ends with, or opens one (mark "^" or "_").
  void AppendScriptCharacter(u16 code, CharsetConverter* charset, char mark);
  // Adds a letter to the function name that the text ends with, or starts one.
  void AppendFunctionLetter(char letter);
  // Cuts the operand that a template or embellishment takes from before it ("0").
  void TakeOperandZero(std::string& head, const char* formulaTemplate, std::string& operand);
  void ExpandAccentKeywords(std::string& text);
  // The text of the equation's line has ended: written when the equation is displayed, else held
  // until the equation ends.
  void EndEquationLine();
  // Writes a line of the displayed equation with its braces completed and its accents expanded.
  void PutEquationLine(std::string& text);
  // A warning on the message stream, shown for the first few of its kind.
  void Warn(const char* kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The text of the equation's current line; the lines before it are written or held.
  std::string EquationText;
  std::string heldLines_;
  BoxDescriptor box_{};
  std::optional<DisplayedFormula> display_;
  bool bracesWarned_ = false;
  // The input before this offset has been given back.
  u64 forgotten_ = 0;
  u8 MtefVersion = 0;
  bool longForm_ = false;
  // MTEF 2 and 4 give a character as one byte; MTEF 3 and 5 as a word.
  bool byteCharacters_ = false;
  // MTEF 2 and 3 close a character's embellishments with a second END.
  bool secondEmbellEnd_ = false;
  // The font of the letters, digits and signs of the text typefaces: that of the platform the
  // equation was written on.
  CharsetConverter* textFont_ = nullptr;
  int depth_ = 0;
  ScanBudget budget_{0};
  // The function name being spelled, where its LaTeX starts in EquationText and what it is.
  std::string functionName_;
  std::size_t functionStart_ = std::string::npos;
  std::string functionForm_;
  // Whether a size record chose a script size in the current line; the vertical nudge of the
  // record being read; the script group that AppendScriptCharacter wrote last.
  bool scriptSize_ = false;
  std::array<bool, MtefNestingLimit> outerScriptSizes_{};
  int nudgeY_ = 0;
  std::string scriptGroup_;
  // The math forms of the characters that TextToMath makes over, by their LaTeX text form.
  std::unordered_map<std::string, std::string> mathForms_;
};

std::unique_ptr<DocumentReader> CreateMtefReader(const FormatInfo&);
// Registers the converters "symbolTOinternal", "WingdingsTOinternal" and "mtef2TOinternal" and the
// reader "MTEF"; later calls do nothing.
void RegisterMtefReader();

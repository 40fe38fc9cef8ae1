#pragma once
// Text attributes as LaTeX groups. A reader pushes an attribute when the document switches it on;
// its opening text is written only before the next converted text, so an attribute switched on and
// off around nothing leaves no trace. Closing texts are written when the attribute ends, and around
// anything that forces the groups closed; such a group stays on the stack and reopens before the
// next text.
#include <array>
#include <cstdio>

#include "utils/DynString.h"
#include "utils/typedfs.h"

constexpr int AttributeStackSize = 18;
constexpr int AttributeCodeCount = 32;

enum AttributeCode : u8 {
  AttrExtraLarge = 0,
  AttrVeryLarge = 1,
  AttrLarge = 2,
  AttrSmall = 3,
  AttrFine = 4,
  AttrSuperscript = 5,
  AttrSubscript = 6,
  AttrOutline = 7,
  AttrItalic = 8,
  AttrShadow = 9,
  AttrRedline = 10,
  AttrDoubleUnderline = 11,
  AttrBold = 12,
  AttrStrikeout = 13,
  AttrUnderline = 14,
  AttrSmallCaps = 15,
  AttrTypewriter = 16,
  AttrPartTitle = 17,
  AttrSectionTitle = 19,  // the top table-of-contents level
  AttrSubparagraphTitle = 23,
  AttrGroup = 24,
  AttrTocGroup = 25,
  AttrHidden = 26,
  AttrCyrillic = 27,
  AttrHebrew = 28,
  AttrLineNumbering = 29,
  AttrGeorgian = 30,
  AttrRightToLeft = 31,
};

struct AttributeStack {
  i32 mathStart = 0;  // 0, or 1 + the index of the attribute whose opening text began math mode
  i32 opened = 0;     // the first opened codes have their opening text written
  i32 count = 0;
  u8 codes[AttributeStackSize] = {};
};

struct AttributeEntry {
  const char* on;
  const char* off;
  const char* mathOn;   // null: the text form is used in math too
  const char* mathOff;
};

extern const std::array<AttributeEntry, AttributeCodeCount> AttributeTable209;
extern const std::array<AttributeEntry, AttributeCodeCount> AttributeTable2e;
// Chooses the run's attribute table for the target dialect before pass 1; with ulem refused, its
// variant whose underlines need no package.
void SelectAttributeTable();

void AttrStackInit(AttributeStack& stack);
// Takes the first opened codes (kept within the stack) as written, and the math mode they leave with
// them: a stack read back or trimmed closes and reopens its math forms as the text it stands for.
void AttrSetOpened(AttributeStack& stack, int opened);
// Ignored when the code is on the stack already, is no attribute code, or the stack is full. Marks
// the package an attribute's texts need (ulem for the underlines, the script packages) as used.
void AttrPush(AttributeStack& stack, int code);
// Index of the code searched from the top; -1 when absent.
int AttrFind(const AttributeStack& stack, int code);
// Whether the code opens with a command that reads the text as its argument (an underline, the
// colour of redline, hidden text), which cannot hold a paragraph's end. Titles are not among them:
// they are set apart from the paragraphs around them.
bool AttrTakesArgument(int code);
// Writes the openings still pending; gives the last one written, null when there was none.
const char* AttrEmitOpens(AttributeStack& stack, FILE* stream);
void AttrEmitOpensStr(AttributeStack& stack, DynString& out);
// Closes the open attributes above level (0: all); they stay on the stack, to reopen later.
void AttrCloseTo(AttributeStack& stack, FILE* stream, int level);
void AttrCloseToStr(AttributeStack& stack, DynString& out, int level);
// Takes one code off the stack, closing it and the open ones above it.
void AttrRemove(AttributeStack& stack, int code, FILE* stream);
void AttrRemoveStr(AttributeStack& stack, int code, DynString& out);
// Makes the stack equal to target, closing what differs; what opens is pushed, to open before the
// next text.
void AttrSwitchTo(AttributeStack& stack, const AttributeStack& target, FILE* stream);
void AttrSwitchToStr(AttributeStack& stack, const AttributeStack& target, DynString& out);

// The handlers of the document's own structure: table-of-contents marks, which become sectioning
// commands, paragraph numbers, and the definition marks that place the table of contents, the index
// and user lists.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/Labels.h"
#include "core/MarkupBlocks.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"

namespace {
// The outline levels of paragraph numbers, as many as the style package counts.
constexpr int ParNumLevels = 8;

// Stack index of the lowest sectioning, group or contents entry attribute, -1 when none is pushed. A
// title cannot hold another title, and text inside one is not numbered.
int FindSectioning(const AttributeStack& stack) {
  for (int i = 0; i < stack.count && i < AttributeStackSize; ++i)
    if (stack.codes[i] >= AttrPartTitle && stack.codes[i] <= AttrTocGroup) return i;
  return -1;
}

// The sectioning attribute of a level, -1 for a level that has none. Only the sectioning and group
// codes qualify: any other code would push a plain attribute, and SectionNames has no entry for it.
int TocCode(const DocumentReader& reader, int level) {
  long long relative = level;
  if (level != 0) relative -= reader.TocLevelOffset;
  long long code = AttrSectionTitle + relative;
  return code >= AttrPartTitle && code <= AttrGroup ? static_cast<int>(code) : -1;
}

// Stack index of the heading among the first entries of the stack, -1 when none is there.
int HeadingAmong(const AttributeStack& stack, int entries) {
  for (int i = 0; i < std::clamp(entries, 0, AttributeStackSize); ++i)
    if (stack.codes[i] >= AttrPartTitle && stack.codes[i] <= AttrTocGroup) return i;
  return -1;
}

// Stack index of the heading whose opening text is written, -1 when none is.
int OpenHeading(const AttributeStack& stack) { return HeadingAmong(stack, stack.opened); }

// Whether the mark's text becomes the title (of the sectioning code) itself or only the
// table-of-contents entry beside it. A sectioning command stands between paragraphs of the page: in
// a list it leaves the item with no text, and one that runs into its text (a paragraph's title) in a
// centred, flush or indented block (lists to LaTeX) leaves that with no item: LaTeX stops at its end.
bool TocEntryOnly(const DocumentReader& reader, int code) {
  switch (reader.LineEnvelope) {
    case Envelope::TableRow: return true;
    case Envelope::Centred:
    case Envelope::FlushLeft:
    case Envelope::FlushRight:
    case Envelope::Indented:
    case Envelope::IndentedAlt:
      if (code >= AttrSubparagraphTitle - 1) return true;
      break;
    default: break;
  }
  return Setting().OptimizeSections == 0 || reader.OpenList != nullptr;
}
// The text stays where it stands (in its table cell, its block, or as a plain paragraph) and also
// enters the contents: \addcontentsline alone would take it out of the document.
void BeginTocEntry(DocumentReader& reader, int code) {
  // In a list the text stands in an item.
  if (reader.OpenList != nullptr) reader.OpenList->EnsureItem();
  // The text is the command's argument from the start, even when none follows: the groups still to
  // open come first, not between the command and its argument.
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  std::fprintf(reader.TextStream, "\\TocEntry{%s}", SectionNames[code - AttrPartTitle]);
  AttrPush(reader.Attributes, AttrTocGroup);
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  // The entry is text of the line (of a row's cell: what ends the row ends the cell first).
  reader.LineState = LineStatus::HasText;
}
}  // namespace

void OpenTocMark(DocumentReader& reader, int level) {
  reader.Describe("Start MarkToC %d", level);
  int open = FindSectioning(reader.Attributes);
  if (open >= 0) {
    if (reader.MessageOut != nullptr) {
      reader.progress.ProgressEnd();
      PutMessage(reader.MessageOut, _("\nWarning: Double MarkToC %d inside %d, second one will be ignored!"), level,
                 reader.Attributes.codes[open] - AttrPartTitle);
    }
    return;
  }
  // The first mark tells whether the document counts its levels from 1 or from 0.
  if (reader.TocLevelOffset > 100) reader.TocLevelOffset = level == 1 ? 1 : 0;
  int code = TocCode(reader, level);
  if (code < 0) return;
  if (reader.LineEnvelope != Envelope::TableRow) NewLine(reader);
  AttributeStack& stack = reader.Attributes;
  if (TocEntryOnly(reader, code)) {
    BeginTocEntry(reader, code);
    return;
  }
  AttrPush(stack, code);
  // The sectioning command must open first and enclose the attributes already pushed, since they
  // cannot enclose it.
  if (stack.count > 1 && stack.codes[stack.count - 1] == code) {
    AttrCloseTo(stack, reader.TextStream, 0);
    std::swap(stack.codes[0], stack.codes[stack.count - 1]);
  }
}

void CountHeadingsFrom(DocumentReader& reader, int sectionLevel) {
  reader.TocLevelOffset = static_cast<i16>(sectionLevel);
}

void CloseTocMark(DocumentReader& reader, int level) {
  reader.Describe("End MarkToC %d", level);
  int code = TocCode(reader, level);
  if (code < 0) return;
  // The entry stays one, whatever block its end is met in.
  AttrRemoveAndWrite(reader, AttrFind(reader.Attributes, AttrTocGroup) >= 0 ? AttrTocGroup : code);
}

bool HeadingTextOpen(const DocumentReader& reader) { return OpenHeading(reader.Attributes) >= 0; }

void EndHeadingText(DocumentReader& reader) {
  const int open = OpenHeading(reader.Attributes);
  if (open < 0) return;
  AttrRemoveAndWrite(reader, reader.Attributes.codes[open]);
  reader.Describe("!End MarkToC");
}

void HeadingEntersBlock(DocumentReader& reader) {
  AttributeStack& stack = reader.Attributes;
  const int at = HeadingAmong(stack, stack.count);
  if (at < 0 || at < stack.opened || stack.codes[at] > AttrGroup || !TocEntryOnly(reader, stack.codes[at])) return;
  const int code = stack.codes[at];
  // Its opening is not written, nor any above it: taking it off writes nothing.
  DynString unwritten;
  AttrRemoveStr(stack, code, unwritten);
  BeginTocEntry(reader, code);
}

void PlaceParagraphNumber(DocumentReader& reader, std::optional<int> explicitLevel) {
  const bool automatic = !explicitLevel;
  const int level = explicitLevel.value_or(0);
  if (automatic)
    reader.Describe("ParNum:Auto");
  else
    reader.Describe("ParNum:%d", level);
  if (FindSectioning(reader.Attributes) >= 0) return;
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  if (automatic) {
    // WordPerfect gives an automatic number the level of its place: one more than the tab stops
    // before it. \ParNum counts each level itself, the deeper ones starting again under a new number.
    std::fprintf(reader.TextStream, "\\ParNum{%d}", std::clamp(reader.LastTabIndex, 0, ParNumLevels - 1) + 1);
  } else {
    long long index = level;
    if (level != 0) index -= reader.TocLevelOffset;
    index += AttrSectionTitle - AttrPartTitle;
    // Down to the subparagraph; the group has no counter.
    if (index < 0 || index > AttrSubparagraphTitle - AttrPartTitle) return;
    std::fprintf(reader.TextStream, "\\the%s ", SectionNames[index]);
  }
  reader.LineState = LineStatus::HasText;
}

void PrintIndex(DocumentReader& reader) {
  ThisRun().IndexUsed = 1;
  reader.LineEndCode = 's';
  if (reader.LineState != LineStatus::Empty) NewLine(reader);
  UsePackage(PackageMakeidx);
  // \printindex is makeidx's own: refused, the place stays marked in a comment, where the user can
  // take it up with the package of his choice.
  std::fprintf(reader.TextStream, "%s\\printindex\t%%here should be placed index",
               PackageInUse(PackageMakeidx) ? "" : "%");
  NewLine(reader);
  reader.Describe("Def Mark:Index");
}

void PlaceDefinitionMark(DocumentReader& reader, int kind, int listLevel) {
  // What the mark places stands on lines of its own.
  if (reader.LineState == LineStatus::HasText || reader.Attributes.opened > 0) {
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    NewLine(reader);
  }
  switch (kind < 0 ? -1 : kind / 16) {
    case 0:
      std::fputs("\\tableofcontents ", reader.TextStream);
      NewLine(reader);
      reader.Describe("Def Mark:ToC");
      break;
    case 1:
      PrintIndex(reader);
      break;
    case 2: {
      const int level = listLevel;
      int list = (kind & 15) + 1;
      DynString name(_("List "));
      name += list;
      // The preamble declares list i under the same letters.
      int index = ThisRun().UserListNames.AppendUnique(name.Text());
      if (index < 0) {
        OutOfMemoryNote(&reader);
        reader.Describe("!Def Mark:List,%d:%d", list, level + 1);
        break;
      }
      std::fprintf(reader.TextStream, "\\ShowUserList{l%s}{%s}", LetterLabel(index, 'a').Text(), name.Text());
      NewLine(reader);
      reader.Describe("Def Mark:List,%d:%d", list, level + 1);
      break;
    }
    case 3:
      reader.Describe("!Def Mark:ToA,%d", kind & 0x10);
      break;
    default:
      reader.Describe("Def Mark:?Unknown");
      break;
  }
}

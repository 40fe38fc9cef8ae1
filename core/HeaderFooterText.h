#pragma once
// The text of a header or footer, written where the reader meets it, outside the environment of the
// body it interrupts. On lines of its own (the default): the line before it ends, the attributes in
// force close, HeaderFooter opens it on a line of its own, and the text inside starts with no
// attribute, in the nested-text mode; closing ends its last line and writes the closing brace on
// the line that ends the nested text. In the line (RTF's headers, which stand in a paragraph's
// text): the header goes on in the line it interrupts, and steps out of it onto lines of its own in
// a centred, aligned or indented block or a table's row: the block's environment would end inside
// the header's argument. Either way closing puts back what stood before.
#include "core/NestedText.h"

class DocumentReader;

// Whether the lines of a header count for the room the preamble gives the tallest
// (HeaderFooterEnded).
enum class HeaderLines : bool { Uncounted, Counted };

class HeaderFooterText {
 public:
  enum class Layout : bool { OwnLines, InLine };
  // The "%" that ends a line a centring left open before the header: a comment in the text, or a
  // structural line that the table file marks too, which the second pass then leaves out.
  enum class CentredLineEnd : bool { Comment, StructuralLine };
  // The attributes in force before a header on lines of its own: closed before it, or left open,
  // their group then holding the header's.
  enum class OuterAttributes : bool { Closed, LeftOpen };
  // The script inside: the one in force, which comes back after the header; the Latin one in place
  // of a switched one (Cyrillic to Arabic), the one in force coming back after; or the one in force,
  // the one the header's text ends in going on after it.
  enum class ScriptInside : u8 { Kept, Latin, Carried };

  // How a reader's headers differ; all but the layout are for headers on lines of their own.
  struct Options {
    Layout layout = Layout::OwnLines;
    HeaderLines lines = HeaderLines::Counted;
    CentredLineEnd centredLineEnd = CentredLineEnd::Comment;
    OuterAttributes outerAttributes = OuterAttributes::Closed;
    ScriptInside script = ScriptInside::Kept;
  };

  // kind (a HeaderFooterSlot) and occurrence as HeaderFooter takes them. Callers check
  // NestingAllowed first.
  HeaderFooterText(DocumentReader& reader, int kind, int occurrence, const Options& options);
  HeaderFooterText(DocumentReader& reader, int kind, int occurrence, Layout layout = Layout::OwnLines)
      : HeaderFooterText(reader, kind, occurrence, Options{.layout = layout}) {}
  ~HeaderFooterText() { Close(); }
  HeaderFooterText(const HeaderFooterText&) = delete;
  HeaderFooterText& operator=(const HeaderFooterText&) = delete;

  // The alignment of the header's text, of those Justify gives (centred or flush right; any other
  // is the default). The header is one paragraph: the alignment its last text stood in holds.
  void Align(Envelope alignment) { alignment_ = alignment; }

  // Later calls do nothing.
  void Close();

 private:
  // Ends the line before the header; returns the reader for the scope.
  static DocumentReader& EndLineBefore(DocumentReader& reader, const Options& options);
  // Whether the envelope's lines stand in an environment of the body that the header leaves.
  static bool InBodyEnvironment(Envelope envelope);
  static void LeaveBodyEnvironment(DocumentReader& reader);
  static unsigned Keeps(const Options& options);
  // Whether an in-line header stands on lines of its own in the envelope around it.
  static bool StepsOutOf(Envelope envelope);
  void CloseInLine();
  void CloseOwnLines();
  // Before the header's closing brace, outside every group of its text.
  void WriteAlignment();
  void WriteHeaderFooter(int kind, int occurrence);

  DocumentReader& reader_;
  Options options_;
  NestedText scope_;
  Envelope alignment_ = Envelope::Plain;
  bool global_ = false;  // the settings wrapped to outlast the group the header stands in
  bool closed_ = false;
};

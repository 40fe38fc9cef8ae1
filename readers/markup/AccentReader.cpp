#include "readers/markup/AccentReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/FeatureHandlers.h"
#include "core/Floats.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "pictures/Pictures.h"
#include "readers/markup/MarkupChecks.h"
#include "readers/markup/TaggedDocumentReader.h"

namespace {

// The most characters of a picture's extension kept.
constexpr std::size_t MaxExtension = 8;

// The actions that are Accent's own.
constexpr u8 ActEmbeddedImage = ActHtmlStart;

// Names upper-cased. B, I, S and U switch their attribute off when the rest of the tag holds
// "/B", "/I", "/S" or "/U" ("<B /B>").
constexpr MarkupTagRow StartRows[] = {
    {"AC", ActJustify, 0x82},
    {"AJ", ActJustify, 0x81},
    {"AL", ActJustify, 0x80},
    {"AR", ActJustify, 0x83},
    {"B", ActAttributeOn, AttrBold},
    {"BIG", ActAttributeOn, AttrLarge},
    {"BR", ActLineBreak, 0},
    {"DD", ActIndentStart, 0},
    {"FLD", ActEmbeddedImage, 0},
    {"H1", ActHeadingStart, 1},
    {"H2", ActHeadingStart, 2},
    {"H3", ActHeadingStart, 3},
    {"H4", ActHeadingStart, 4},
    {"H5", ActHeadingStart, 5},
    {"H6", ActHeadingStart, 6},
    {"HR", ActRule, 0},
    {"I", ActAttributeOn, AttrItalic},
    {"IMG", ActImage, 0},
    {"LANG", ActCodePage, 0},
    {"META", ActMeta, 0},
    {"P", ActParagraphStart, 0},
    {"S", ActAttributeOn, AttrStrikeout},
    {"SMALL", ActAttributeOn, AttrSmall},
    {"SCRIPT", ActScript, 0},
    {"SUB", ActAttributeOn, AttrSubscript},
    {"SUP", ActAttributeOn, AttrSuperscript},
    {"T", ActTable, TableStart},
    {"TD", ActTable, CellStart},
    {"TH", ActTable, HeaderStart},
    {"TR", ActTable, RowStart},
    {"TT", ActAttributeOn, AttrTypewriter},
    {"U", ActAttributeOn, AttrUnderline},
};

constexpr MarkupTagRow EndRows[] = {
    {"B", ActAttributeOff, AttrBold},
    {"BIG", ActAttributeOff, AttrLarge},
    {"DD", ActIndentEnd, 0},
    {"DL", ActIndentEnd, 0},
    {"H1", ActHeadingEnd, 1},
    {"H2", ActHeadingEnd, 2},
    {"H3", ActHeadingEnd, 3},
    {"H4", ActHeadingEnd, 4},
    {"H5", ActHeadingEnd, 5},
    {"H6", ActHeadingEnd, 6},
    {"I", ActAttributeOff, AttrItalic},
    {"P", ActParagraphEnd, 0},
    {"S", ActAttributeOff, AttrStrikeout},
    {"SMALL", ActAttributeOff, AttrSmall},
    {"SCRIPT", ActScript, 1},
    {"SUB", ActAttributeOff, AttrSubscript},
    {"SUP", ActAttributeOff, AttrSuperscript},
    {"T", ActTable, TableEnd},
    {"TD", ActTable, CellEnd},
    {"TH", ActTable, HeaderEnd},
    {"TR", ActTable, RowEnd},
    {"TT", ActAttributeOff, AttrTypewriter},
    {"U", ActAttributeOff, AttrUnderline},
};
constexpr MarkupTagTable StartTags(StartRows);
constexpr MarkupTagTable EndTags(EndRows);

// The code pages that a LANG tag names by its language identifier.
constexpr u32 CentralEuropean = 0x2D171800;
constexpr u32 HebrewLanguage = 0x4F1B4A00;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

class AccentReader : public TaggedDocumentReader {
 public:
  AccentReader() : TaggedDocumentReader(_("First pass Accent:"), true) { DecodeAttributeReferences = false; }

 private:
  void StartDocument() override {}
  void Classify(u8& action, u8& subcode) override;
  void Perform(u8 action, u8 subcode) override;
  // The text of the tag after its name, as Accent writes it: its words parted by blanks.
  std::string TagRest() const;
  void AccentCodePage();
  void AccentEmbeddedImage();

  std::string prepared_;
};

std::string AccentReader::TagRest() const {
  std::string rest;
  for (const MarkupAttribute& pair : TagAttributes) {
    if (!rest.empty()) rest += ' ';
    rest += pair.key;
    if (!pair.value.empty()) rest += "=" + pair.value;
  }
  return rest;
}

void AccentReader::Classify(u8& action, u8& subcode) {
  if (TextAction(false, action)) return;
  if (TokenKind == MarkupTokenKind::Entity) {
    // Entities stand as they are written: the ampersand and the name, each character as text.
    prepared_.clear();
    for (const char c : TokenText) prepared_ += CharToLatex(static_cast<u8>(c), this, IdentityConverter()).Text();
    entityText_ = prepared_.c_str();
    action = ActEntity;
    return;
  }
  TagAction(StartTags, EndTags, action, subcode);
  if (action == ActAttributeOn && TagName().size() == 1) {
    const char closing[] = {'/', TagName().front(), '\0'};
    if (TagRest().find(closing) != std::string::npos) action = ActAttributeOff;
  }
}

void AccentReader::Perform(u8 action, u8 subcode) {
  if (PerformCommon(action, subcode)) return;
  switch (action) {
    // A table tag opens no tabular: rows become lines and cells blanks between words.
    case ActTable: TableAction(subcode); return;
    case ActEmbeddedImage: AccentEmbeddedImage(); return;
    case ActCodePage: AccentCodePage(); return;
    default: return;
  }
}

void AccentReader::AccentCodePage() {
  const std::string rest = TagRest();
  std::string_view number = SkipBlanks(rest);
  int base = 10;
  if (number.starts_with("0x") || number.starts_with("0X")) {
    number.remove_prefix(2);
    base = 16;
  }
  u32 value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value, base);
  if (value == CentralEuropean) {
    ChooseCharset("cp1250");
  } else if (value == HebrewLanguage) {
    ChooseCharset("cp1255");
  } else {
    CharReader.Select(TextCharset{TextEncoding::SingleByte, IdentityConverter(), DynString()});
    InputCharset = CurrentCharset();
  }
  Describe("Language");
}

void AccentReader::AccentEmbeddedImage() {
  const std::string rest = TagRest();
  std::string_view field = SkipBlanks(rest);
  if (field.starts_with("GRAPHIC")) field = SkipBlanks(field.substr(7));
  // The extension names the picture's type and goes into the name of its file: a few characters, in
  // lower case as the loaders know them.
  std::string extension = ".";
  while (!field.empty() && std::isalnum(static_cast<unsigned char>(field.front())) != 0) {
    if (extension.size() <= MaxExtension)
      extension += static_cast<char>(std::tolower(static_cast<unsigned char>(field.front())));
    field.remove_prefix(1);
  }
  field = SkipBlanks(field);
  u64 length = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), length);
  if (error != std::errc() || end == field.data()) {
    if (MessageOut != nullptr) {
      progress.ProgressEnd();
      PutMessageText(MessageOut, _("\nError: Length of embedded image is not specified!"));
    }
    return;
  }
  // The picture's bytes follow the line end after the tag, never beyond the input's end; the text
  // goes on after them.
  u64 at = MarkupPosition();
  const ByteView& bytes = CharReader.Bytes();
  if (bytes.Sub(at, 1).Peek() == '\r') ++at;
  if (bytes.Sub(at, 1).Peek() == '\n') ++at;
  at = std::min<u64>(at, bytes.Size());
  const u64 stop = std::min<u64>(at + std::min<u64>(length, bytes.Size()), bytes.Size());
  // The picture is read from its bytes, never from a file that happens to stand beside the input.
  PictureBytes picture;
  picture.bytes = bytes.Sub(at, stop - at);
  picture.extension = extension.c_str();
  BoxDescriptor box = DocumentPictureBox();
  if (picture.bytes.Failed() || !IncludePicture(*this, picture, box)) IncludeImage(*this, nullptr, box);
  SeekMarkup(stop);
  Describe("!Embedded image");
}

}  // namespace

std::unique_ptr<DocumentReader> CreateAccentReader(const FormatInfo&) { return std::make_unique<AccentReader>(); }

void RegisterAccentReader() { static ReaderRegistration accent({"Accent", CheckAccent, CreateAccentReader, AccentOrder}); }

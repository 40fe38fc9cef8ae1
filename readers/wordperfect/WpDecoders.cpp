/*
 * Decodes the data fields of Macintosh 3.x, 4.x, 5.x and 6.x codes and hands the values to shared
 * feature handlers. The decoders read from a cursor passed by reference and advance it, so the
 * order of their reads and skips is the field layout. The entry points at the end take the view by
 * value, choose a decoder by format and pass its result on, for example to SetPageCounter or
 * ApplyColor. In several of them the format argument can instead carry the value itself, such as a
 * language code or a negated contents level.
 */
#include "readers/wordperfect/WpDecoders.h"

#include <algorithm>
#include <climits>

#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/Languages.h"
#include "core/TextHandlerSupport.h"

namespace {
// The document counts its notes from 1, LaTeX's counter holds the number of the last note; a
// document number of 0 is taken as 1 rather than wrapping around.
u16 LastNoteBefore(u16 next) { return next > 0 ? static_cast<u16>(next - 1) : 0; }

// Up to 5.x the positions end at 8; anything above places the number nowhere.
PageNumberPlace UpTo8(u8 position) { return {static_cast<u8>(position > 8 ? 0 : position), 0}; }

// The suppress flags of Macintosh 3.x, 5.x and 6.x.
SuppressedParts PartsOf(u8 flags) {
  // The bits are listed in the field order of SuppressedParts, not in bit order: 0x02 fills the
  // last field, so flags 0x06 set the first and the last.
  return {(flags & 0x04) != 0, (flags & 0x08) != 0, (flags & 0x10) != 0, (flags & 0x20) != 0, (flags & 0x02) != 0};
}
}  // namespace

// ---------------------------------------------------------------- Macintosh 3.x

u16 Mac3DecodePageNumber(ByteView& fields) {
  // The new number lies at offset 4, big-endian as in the other Macintosh and 4.x words; 5.x and
  // 6.x store theirs little-endian.
  fields.Skip(1);
  fields.BE16();  // the old number
  fields.Skip(1);
  return fields.BE16();
}

u16 Mac3DecodeNoteNumber(ByteView& fields) {
  fields.BE16();  // the old number
  // Returned as stored, without the step down by one that the 5.x and 6.x note decoders make
  // through LastNoteBefore.
  return fields.BE16();
}

PageNumberPlace Mac3DecodePageNumberPosition(ByteView& fields) {
  fields.Skip(1);
  return UpTo8(fields.U8());
}

SuppressedParts Mac3DecodeSuppress(ByteView& fields) {
  fields.Skip(2);
  // The flags are the low byte of a big-endian word, which is the byte at offset 3.
  return PartsOf(static_cast<u8>(fields.BE16()));
}

ColorRecord Mac3DecodeColor(ByteView& fields) {
  // The components lie two bytes apart, at offsets 6, 8 and 10; the byte after red and the one
  // after green are passed over.
  fields.Skip(6);
  ColorRecord color{};
  color.red = fields.U8();
  fields.Skip(1);
  color.green = fields.U8();
  fields.Skip(1);
  color.blue = fields.U8();
  return color;
}

u16 Mac3DecodeLanguage(ByteView& fields) {
  fields.Skip(1);
  fields.U8();
  fields.Skip(3);
  // A missing number matches nothing; neither does 0xFF the table's -1 (none).
  if (fields.AtEnd()) return 0;
  const u8 number = fields.U8();
  // The first entry with this number wins, so the table's order matters if two entries share one.
  // A number not in the table gives 0, as missing data does.
  for (const LanguageEntry& entry : LanguageTable)
    if (entry.macNumber == number)
      return LanguageCode(entry.code);
  return 0;
}

int Mac3DecodeJustification(ByteView& fields) {
  fields.Skip(1);
  const int code = fields.U8();
  // Renumbers the Macintosh codes to those Justify takes: 1 becomes 2, 2 becomes 3 and 3 becomes
  // 1. A code of 4 or more passes unchanged, which also keeps the index inside the table.
  static const int fromMac[4] = {0, 2, 3, 1};
  return code < 4 ? fromMac[code] : code;
}

TabTarget Mac3DecodeTab(ByteView& fields) {
  // The low four bits select the alignment, so 0x12 is handled like 2. No position is read here;
  // each result carries 0.
  switch (fields.U8() & 0x0F) {
    case 1: return {TabAlign::Center, 0};
    case 2: return {TabAlign::Right, 0};
    case 0:
    case 3:
    case 4: return {TabAlign::Decimal, 0};
    default: return {TabAlign::Plain, 0};
  }
}

// ---------------------------------------------------------------- 4.x

u16 Wp4DecodePageNumber(ByteView& fields) {
  fields.BE16();  // the old number
  // The top bit is not part of the number: 0x8005 gives page 5.
  return fields.BE16() & 0x7FFF;
}

u16 Wp4DecodeNoteNumber(ByteView& fields) { return Mac3DecodeNoteNumber(fields); }

u16 Wp4DecodeFootnoteWord(ByteView& fields) { return fields.BE16(); }

PageNumberPlace Wp4DecodePageNumberPosition(ByteView& fields) { return Mac3DecodePageNumberPosition(fields); }

SuppressedParts Wp4DecodeSuppress(ByteView& fields) {
  const u8 flags = fields.U8();
  // The bits are laid out differently from those PartsOf takes, and 0x20 sets both the second and
  // the fourth part.
  return {(flags & 0x10) != 0, (flags & 0x20) != 0, (flags & 0x40) != 0, (flags & 0x20) != 0, (flags & 0x04) != 0};
}

int Wp4DecodeFontSize(ByteView& fields) {
  fields.Skip(2);
  // The new pitch; a proportional one is stored negative (the real 4.2 documents hold 0xF6 for a
  // proportional pitch of 10).
  const i8 pitch = static_cast<i8>(fields.U8());
  // 0xF6 is -10 as a signed byte, so it gives 10 * 50 = 500, the same as a stored 10. The sign is
  // dropped after promotion to int, so even -128 has a positive counterpart.
  return (pitch < 0 ? -pitch : pitch) * 50;
}

i32 Wp4DecodeIndent(ByteView& fields) { return fields.BE16(); }

int Wp4DecodeJustification(ByteView& fields) { return fields.U8(); }

DefinitionMarkFields Wp4DecodeDefinitionMark(ByteView& fields) { return {static_cast<i8>(fields.U8()), 0}; }

// ---------------------------------------------------------------- 5.x

u16 Wp5DecodePageNumber(ByteView& fields) {
  fields.LE16();  // the old number
  return fields.LE16();
}

u16 Wp5DecodeNoteNumber(ByteView& fields) {
  fields.LE16();  // the old number
  // A stored new number of 5 gives 4, so that the next note, which steps the counter first, comes
  // out as 5.
  return LastNoteBefore(fields.LE16());
}

PageNumberPlace Wp5DecodePageNumberPosition(ByteView& fields) {
  fields.Skip(3);
  return UpTo8(fields.U8());
}

SuppressedParts Wp5DecodeSuppress(ByteView& fields) {
  fields.Skip(1);
  return PartsOf(fields.U8());
}

ColorRecord Wp5DecodeColor(ByteView& fields) {
  fields.Skip(3);
  ColorRecord color{};
  color.red = fields.U8();
  color.green = fields.U8();
  color.blue = fields.U8();
  return color;
}

int Wp5DecodeFontSize(ByteView& fields) {
  fields.Skip(28);
  return fields.LE16();
}

u16 Wp5DecodeLanguage(ByteView& fields) {
  fields.Skip(2);
  const u16 code = fields.LE16();
  fields.Skip(2);
  return code;
}

i32 Wp5DecodeIndent(ByteView& fields) {
  fields.Skip(1 + 2 + 2);  // flag, old and new margin
  return fields.LE16();
}

int Wp5DecodeJustification(ByteView& fields) {
  fields.Skip(1);
  return fields.U8();
}

TabTarget Wp5DecodeTab(ByteView& fields, u8 flag) {
  // The whole flag byte must match; any other value keeps the default alignment of TabTarget. The
  // same byte can mean something else in 6.x: 0x48 is right here but centre in Wp6DecodeTab.
  TabTarget target;
  switch (flag) {
    case 0x48: target.align = TabAlign::Right; break;
    case 0x40: target.align = TabAlign::Decimal; break;
    case 0xC8: target.align = TabAlign::Center; break;
    default: break;
  }
  fields.Skip(2);
  target.position = fields.LE16();
  return target;
}

HorizontalRule Wp5DecodeHorizontalLine(ByteView& fields) {
  // The rule's fields lie at fixed offsets from the start of the group's data.
  HorizontalRule rule;
  // Placement is the low three bits of byte 3; width, thickness and position follow as words at
  // offsets 4, 6 and 8. The 6.x layout has thickness before width.
  fields.Skip(2);
  fields.U8();  // vertical position
  rule.placement = fields.U8() & 7;
  rule.width = fields.LE16();
  rule.thickness = fields.LE16();
  rule.position = fields.LE16();
  fields.LE16();
  fields.Skip(20);
  fields.U8();  // gray shade
  return rule;
}

int Wp5DecodeTocLevel(ByteView& fields) { return fields.U8(); }

std::optional<int> Wp5DecodeParagraphNumber(ByteView& fields) {
  const u8 value = fields.U8();
  // The top bit tells whether a level is given: 0x83 gives level 3, while 0x03 gives no level at
  // all.
  if ((value & 0x80) == 0) return std::nullopt;
  return value & 0x7F;
}

DefinitionMarkFields Wp5DecodeDefinitionMark(ByteView& fields) {
  DefinitionMarkFields mark;
  mark.kind = static_cast<i8>(fields.U8());
  // A list level byte follows for kinds 0x20 to 0x2F. Bytes from 0x80 up are negative after the
  // cast and take no second byte.
  if (mark.kind >= 0 && mark.kind / 16 == 2) mark.listLevel = fields.U8();
  return mark;
}

// Missing data gives -1, which cannot be confused with attribute 0.
int Wp5DecodeAttribute(ByteView& fields) { return fields.AtEnd() ? -1 : fields.U8(); }

// ---------------------------------------------------------------- 6.x

u16 Wp6DecodePageNumber(ByteView& fields) {
  // The number at offset 5 is returned as stored; unlike the note number below, it is not lowered
  // by one.
  fields.Skip(5);
  const u16 number = fields.LE16();
  fields.Skip(1);
  fields.LE16();
  return number;
}

u16 Wp6DecodeNoteNumber(ByteView& fields) {
  // Prefix ids: a count when the flag's top bit is set, two bytes each.
  const u8 flags = fields.U8();
  const u8 count = (flags & 0x80) != 0 ? fields.U8() : 0;
  // The ids move the number: with flags 0x80 and a count of 2, it lies at offset 2 + 4 + 4 = 10;
  // with the top bit clear there is no count byte and it lies at offset 5.
  fields.Skip(2 * u64{count} + 4);
  return LastNoteBefore(fields.LE16());
}

PageNumberPlace Wp6DecodePageNumberPosition(ByteView& fields) {
  fields.U8();
  const u8 count = fields.U8();
  // The count is read here whatever the first byte holds. With a count of 0 the font flags start
  // at offset 16, and each id moves them on by two bytes.
  fields.Skip(2 * u64{count} + 14);
  PageNumberPlace place;
  // Four bytes are consumed but the low 16 bits kept; the step back below counts on all four
  // having been read.
  place.fontFlags = static_cast<u16>(fields.LE32());
  // The position byte lies before the font flags: with a count of 0 the cursor goes from 20 back
  // to 11. The minimum keeps the unsigned subtraction from wrapping when short data leaves the
  // cursor below 9.
  fields.Seek(fields.Position() - std::min<u64>(fields.Position(), 9));
  // Not passed through UpTo8, so 6.x positions above 8 reach PlacePageNumber.
  place.position = fields.U8();
  return place;
}

SuppressedParts Wp6DecodeSuppress(ByteView& fields) {
  fields.Skip(3);
  return PartsOf(fields.U8());
}

int Wp6DecodeFontSize(ByteView& fields) {
  fields.Skip(6);
  return fields.LE16();
}

u16 Wp6DecodeLanguage(ByteView& fields) {
  fields.Skip(2);
  return fields.LE16();
}

i32 Wp6DecodeIndent(ByteView& fields) {
  fields.Skip(3);
  return fields.LE16();
}

int Wp6DecodeJustification(ByteView& fields) {
  fields.Skip(3);
  return fields.U8();
}

TabTarget Wp6DecodeTab(ByteView& fields, u8 subcode) {
  TabTarget target;
  // The division drops the low three bits, so eight neighbouring subcodes share an alignment: 0x90
  // to 0x97 are right, 0x10 to 0x17 decimal and 0x48 to 0x4F centre.
  switch (subcode / 8) {
    case 18: target.align = TabAlign::Right; break;
    case 2: target.align = TabAlign::Decimal; break;
    case 9: target.align = TabAlign::Center; break;
    default: break;
  }
  fields.Skip(3);
  target.position = fields.LE16();
  return target;
}

std::optional<HorizontalRule> Wp6DecodeHorizontalLine(ByteView& fields) {
  // Prefix ids: a count when the flag's top bit is set, two bytes each.
  if ((fields.U8() & 0x80) != 0) fields.Skip(2 * u64{fields.U8()});
  fields.Skip(18);
  // A set low bit means the line is not horizontal; HorizontalLine then describes the object as a
  // vertical line and draws nothing.
  if ((fields.U8() & 1) != 0) return std::nullopt;
  HorizontalRule rule;
  // Placement is held in bits 2 and 3: 0x08 gives 2.
  rule.placement = (fields.U8() >> 2) & 3;
  fields.Skip(6);
  rule.thickness = fields.LE16();
  rule.width = fields.LE16();
  return rule;
}

int Wp6DecodeWidowOrphan(ByteView& fields) {
  fields.Skip(3);
  const int value = fields.U8();
  // A stored 1 is turned into 3; other values go to SetWidowOrphan as they are.
  return value == 1 ? 3 : value;
}

int Wp6DecodeTocLevel(ByteView& fields) {
  fields.Skip(3);
  return fields.U8();
}

// ---------------------------------------------------------------- entry points

namespace {
// The note number of a format; false for a format that has none.
bool DecodeNoteNumber(ByteView& fields, int format, u16& number) {
  // Returning false leaves number untouched, so SetFootnoteNumber can leave the counter alone for
  // a format without a note number.
  switch (format) {
    case FormatMac3: number = Mac3DecodeNoteNumber(fields); return true;
    case FormatWp4: number = Wp4DecodeNoteNumber(fields); return true;
    case FormatFootnoteWord: number = Wp4DecodeFootnoteWord(fields); return true;
    case FormatWp5: number = Wp5DecodeNoteNumber(fields); return true;
    case FormatWp6: number = Wp6DecodeNoteNumber(fields); return true;
    default: return false;
  }
}
}  // namespace

void SetPageNumber(DocumentReader& reader, ByteView fields, int format) {
  u16 number = 0;
  switch (format) {
    case FormatMac3: number = Mac3DecodePageNumber(fields); break;
    case FormatWp4: number = Wp4DecodePageNumber(fields); break;
    case FormatWp5: number = Wp5DecodePageNumber(fields); break;
    case FormatWp6: number = Wp6DecodePageNumber(fields); break;
    default: break;
  }
  // A format not listed above reaches this call with 0, so the page counter is still set, unlike
  // the footnote counter.
  SetPageCounter(reader, number);
}

void SetFootnoteNumber(DocumentReader& reader, ByteView fields, int format) {
  u16 number = 0;
  if (DecodeNoteNumber(fields, format, number)) SetFootnoteCounter(reader, number);
}

void SetEndnoteNumber(DocumentReader& reader, ByteView fields, int format) {
  // This list is narrower than DecodeNoteNumber's: 4.x and FormatFootnoteWord are turned away
  // here. The three formats let through all decode, so the result below needs no test.
  if (format != FormatMac3 && format != FormatWp5 && format != FormatWp6) return;
  u16 number = 0;
  DecodeNoteNumber(fields, format, number);
  SetEndnoteCounter(reader, number);
}

void PageNumberPosition(DocumentReader& reader, ByteView fields, int format) {
  PageNumberPlace place;
  switch (format) {
    case FormatMac3: place = Mac3DecodePageNumberPosition(fields); break;
    case FormatWp4: place = Wp4DecodePageNumberPosition(fields); break;
    case FormatWp5: place = Wp5DecodePageNumberPosition(fields); break;
    case FormatWp6: place = Wp6DecodePageNumberPosition(fields); break;
    // Other formats hold the position in their first byte. The numeric order of the format
    // constants matters here: up to FormatWp5 the position is limited to 8, above it the byte is
    // taken whole.
    default: place = format <= FormatWp5 ? UpTo8(fields.U8()) : PageNumberPlace{fields.U8(), 0}; break;
  }
  PlacePageNumber(reader, place.position, place.fontFlags);
}

void SuppressPageNumbering(DocumentReader& reader, ByteView fields, int format) {
  switch (format) {
    case FormatMac3: SuppressPageParts(reader, Mac3DecodeSuppress(fields)); break;
    case FormatWp4: SuppressPageParts(reader, Wp4DecodeSuppress(fields)); break;
    case FormatWp5: SuppressPageParts(reader, Wp5DecodeSuppress(fields)); break;
    case FormatWp6: SuppressPageParts(reader, Wp6DecodeSuppress(fields)); break;
    default: break;
  }
}

void SetColor(DocumentReader& reader, ByteView fields, int format) {
  // Formats other than Macintosh 3.x, 6.x included, are read with the 5.x layout: three bytes
  // skipped, then red, green and blue.
  ApplyColor(reader, format == FormatMac3 ? Mac3DecodeColor(fields) : Wp5DecodeColor(fields));
}

void SetFontSize(DocumentReader& reader, ByteView fields, int format) {
  int size = 0;
  switch (format) {
    case FormatWp4: size = Wp4DecodeFontSize(fields); break;
    case FormatWp5: size = Wp5DecodeFontSize(fields); break;
    case FormatWp6: size = Wp6DecodeFontSize(fields); break;
    default: break;
  }
  ApplyFontSize(reader, size);
}

void SetLanguage(DocumentReader& reader, ByteView fields, int formatOrCode) {
  switch (formatOrCode) {
    case FormatMac3: SelectLanguage(reader, Mac3DecodeLanguage(fields)); break;
    case FormatWp5: SelectLanguage(reader, Wp5DecodeLanguage(fields)); break;
    case FormatWp6: SelectLanguage(reader, Wp6DecodeLanguage(fields)); break;
    // Any other value is the language code itself and no field is read. A code equal to one of the
    // three format constants would be taken for that format.
    default: SelectLanguage(reader, static_cast<u16>(formatOrCode)); break;
  }
}

void StartIndent(DocumentReader& reader, ByteView fields, int format) {
  switch (format) {
    // Format 0 reads no data, while format 20 takes the argument for IndentToTabStop from the
    // first data byte.
    case 0: IndentToTabStop(reader, 0); break;
    case FormatWp4: IndentTo(reader, Wp4DecodeIndent(fields)); break;
    case FormatWp5: IndentTo(reader, Wp5DecodeIndent(fields)); break;
    case FormatWp6: IndentTo(reader, Wp6DecodeIndent(fields)); break;
    case 20: IndentToTabStop(reader, fields.U8()); break;
    default: IndentTo(reader, 0); break;
  }
}

void SetJustification(DocumentReader& reader, ByteView fields, int format) {
  int code = 0;
  // With bit 0x80 set, the low two bits are the justification and the data is not read: 0x82 gives
  // 2.
  if ((format & 0x80) != 0) code = format & 3;
  else if (format == 1 || format == FormatMac3) code = Mac3DecodeJustification(fields);
  else if (format == FormatWp5) code = Wp5DecodeJustification(fields);
  else if (format == FormatWp6) code = Wp6DecodeJustification(fields);
  else code = Wp4DecodeJustification(fields);
  Justify(reader, code);
}

void TabChar(DocumentReader& reader, ByteView fields, int format, u8 subcode) {
  switch (format) {
    case FormatMac3: TabTo(reader, Mac3DecodeTab(fields)); break;
    case FormatWp5: TabTo(reader, Wp5DecodeTab(fields, subcode)); break;
    case FormatWp6: TabTo(reader, Wp6DecodeTab(fields, subcode)); break;
    // Formats without a tab decoder, 4.x among them, pass no target instead of a made-up position.
    default: TabTo(reader, std::nullopt); break;
  }
}

void HorizontalLine(DocumentReader& reader, ByteView fields, int format) {
  if (format == FormatWp5) {
    // Taken before decoding, because the decoder moves the cursor: this is the file offset where
    // the rule's data starts.
    reader.ObjectPosition = static_cast<u32>(fields.Origin() + fields.Position());
    DrawHorizontalLine(reader, Wp5DecodeHorizontalLine(fields));
  } else if (format == FormatWp6) {
    const std::optional<HorizontalRule> rule = Wp6DecodeHorizontalLine(fields);
    if (rule) DrawHorizontalLine(reader, *rule);
    else reader.Describe("!VLine");
  } else {
    HorizontalRule rule = DefaultRule;
    // Any other non-zero format is itself the thickness, stored negated: 3 gives -3. Format 0
    // keeps the thickness of DefaultRule.
    if (format != 0) rule.thickness = -format;
    DrawHorizontalLine(reader, rule);
  }
}

void WidowOrphan(DocumentReader& reader, ByteView fields, int value) {
  // Unless it equals FormatWp6, value is the setting itself and the data is not read.
  SetWidowOrphan(reader, value == FormatWp6 ? Wp6DecodeWidowOrphan(fields) : value);
}

namespace {
int TocLevel(ByteView& fields, int levelOrFormat) {
  // Zero or a negative argument is the level negated, so -2 means level 2. INT_MIN has no positive
  // counterpart and negating it would overflow, hence INT_MAX.
  if (levelOrFormat <= 0) return levelOrFormat == INT_MIN ? INT_MAX : -levelOrFormat;
  // Every positive argument other than FormatWp6 reads the level from the first data byte, as 5.x
  // does.
  return levelOrFormat == FormatWp6 ? Wp6DecodeTocLevel(fields) : Wp5DecodeTocLevel(fields);
}
}  // namespace

void StartTocMark(DocumentReader& reader, ByteView fields, int levelOrFormat) {
  // EndTocMark finds its level through the same helper, so a pair given the same argument and data
  // opens and closes the same level.
  OpenTocMark(reader, TocLevel(fields, levelOrFormat));
}

void EndTocMark(DocumentReader& reader, ByteView fields, int levelOrFormat) {
  CloseTocMark(reader, TocLevel(fields, levelOrFormat));
}

void ParagraphNumber(DocumentReader& reader, ByteView fields) {
  PlaceParagraphNumber(reader, Wp5DecodeParagraphNumber(fields));
}

void DefinitionMark(DocumentReader& reader, ByteView fields, int format) {
  // The comparison relies on the order of the format constants. Formats up to FormatWp4 give a
  // list level of 0, since their decoder reads one byte.
  const DefinitionMarkFields mark = format > FormatWp4 ? Wp5DecodeDefinitionMark(fields) : Wp4DecodeDefinitionMark(fields);
  PlaceDefinitionMark(reader, mark.kind, mark.listLevel);
}

void AttributeOn(DocumentReader& reader, ByteView fields, int code) {
  // 0xFF says that the attribute number is in the data, so 0xFF cannot itself be passed as an
  // attribute. With no data, -1 is handed on.
  SwitchAttributeOn(reader, code == 0xFF ? Wp5DecodeAttribute(fields) : code);
}

void AttributeOff(DocumentReader& reader, ByteView fields, int code) {
  SwitchAttributeOff(reader, code == 0xFF ? Wp5DecodeAttribute(fields) : code);
}

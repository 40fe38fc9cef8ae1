#include "core/CharFormat.h"

#include <cstdio>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/Settings.h"

namespace {
using AttributeSet = u32;  // bit n: attribute code n
static_assert(AttributeCodeCount <= 32);

constexpr AttributeSet Bit(int code) { return AttributeSet{1} << code; }

// The order in which attributes that open together nest, from the outside in. Hidden text encloses
// the rest, so that TeX skips their groups with it; the size encloses the shapes it scales; the
// script position comes innermost, so that the other attributes keep their text forms around its math.
constexpr AttributeCode NestingOrder[] = {
    AttrHidden,
    AttrExtraLarge, AttrVeryLarge, AttrLarge, AttrSmall, AttrFine,
    AttrBold, AttrItalic, AttrSmallCaps, AttrOutline, AttrShadow,
    AttrUnderline, AttrDoubleUnderline, AttrStrikeout,
    AttrSuperscript, AttrSubscript,
};

constexpr AttributeSet FormatAttributes = [] {
  AttributeSet set = 0;
  for (AttributeCode code : NestingOrder) set |= Bit(code);
  return set;
}();

// The nearest LaTeX size of the 11 pt class by the ratio of size to normal: the bounds are the
// geometric means of neighbouring sizes (9, 10, 10.95, 12, 14.4, 17.28 pt) over 10.95 pt, in
// ten-thousandths.
int SizeAttribute(u16 size, u16 normal) {
  if (size == 0 || normal == 0) return -1;
  static constexpr struct {
    i64 below;
    int code;
  } steps[] = {{8664, AttrFine}, {9556, AttrSmall}, {10468, -1}, {12005, AttrLarge}, {14406, AttrVeryLarge}};
  const i64 ratio = i64{size} * 10000;
  for (const auto& step : steps)
    if (ratio < i64{normal} * step.below) return step.code;
  return AttrExtraLarge;
}

AttributeSet WantedAttributes(const CharFormat& format, u16 normalSize) {
  AttributeSet set = 0;
  if (format.bold) set |= Bit(AttrBold);
  if (format.italic) set |= Bit(AttrItalic);
  switch (format.underline) {
    case Underline::None: break;
    case Underline::Single:
    case Underline::Word: set |= Bit(AttrUnderline); break;
    case Underline::Double: set |= Bit(AttrDoubleUnderline); break;
  }
  if (format.strikeout) set |= Bit(AttrStrikeout);
  if (format.smallCaps) set |= Bit(AttrSmallCaps);
  if (format.outline && !IsLatex209(Setting().LatexVersion)) set |= Bit(AttrOutline);
  if (format.shadow) set |= Bit(AttrShadow);
  switch (format.position) {
    case ScriptPosition::Baseline: break;
    case ScriptPosition::Superscript: set |= Bit(AttrSuperscript); break;
    case ScriptPosition::Subscript: set |= Bit(AttrSubscript); break;
  }
  if (int code = SizeAttribute(format.size, normalSize); code >= 0) set |= Bit(code);
  if (format.hidden) set |= Bit(AttrHidden);
  return set;
}

bool SameCodes(const AttributeStack& a, const AttributeStack& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.codes[i] != b.codes[i]) return false;
  return true;
}

ColorRecord ColorOf(u32 rgb) { return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF}; }
}  // namespace

void ApplyCharFormat(DocumentReader& reader, const CharFormat& format) {
  reader.FontCharset = format.fontCharset;
  CharFormatContext& written = reader.FormatContext;
  // ApplyColor writes outside the open groups itself; a language switch written inside one would
  // end with it.
  if (format.color != written.color) {
    ApplyColor(reader, ColorOf(format.color));
    written.color = format.color;
  }
  if (format.language != 0 && format.language != written.language) {
    if (LanguageSelectable(format.language)) AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    SelectLanguage(reader, format.language);
    written.language = format.language;
  }

  // The target keeps the stack's codes in their order, less the format's attributes that go, and
  // adds the new ones on top: only what lies above a closed attribute closes with it.
  const AttributeSet wanted = WantedAttributes(format, written.normalSize);
  AttributeStack& stack = reader.Attributes;
  AttributeStack target;
  AttributeSet kept = 0;
  for (int i = 0; i < stack.count; ++i) {
    const u8 code = stack.codes[i];
    if ((FormatAttributes & Bit(code)) != 0) {
      if ((wanted & Bit(code)) == 0) continue;
      kept |= Bit(code);
    }
    target.codes[target.count++] = code;
  }
  // Most changes open one attribute or none: the walk stops when no new one is left.
  AttributeSet opening = wanted & ~kept;
  for (AttributeCode code : NestingOrder) {
    if (opening == 0 || target.count == AttributeStackSize) break;
    if ((opening & Bit(code)) == 0) continue;
    target.codes[target.count++] = code;
    opening &= ~Bit(code);
  }
  if (SameCodes(stack, target)) return;
  AttrSwitchTo(stack, target, reader.TextStream);
}

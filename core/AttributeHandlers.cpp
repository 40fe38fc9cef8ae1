/*
 * Turns a document's attribute switches into changes of the reader's attribute stack and writes a
 * log line for each. WordPerfect codes enter through SwitchAttributeOn and SwitchAttributeOff,
 * which mask them and pass those in range to StartAttribute and EndAttribute. Starting only pushes
 * the code, while ending may write closing texts to the reader's text file at once. The run's
 * package flags are shared state: starting red text marks the colour package, and ending it relies
 * on that mark.
 */
#include "core/AttributeHandlers.h"

#include <cstdio>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {
// LaTeX 2.09 knows no outline font.
bool HasOutline() { return (Setting().LatexVersion & 0xFF00) > 0x2FF; }
}  // namespace

void AttrRemoveAndWrite(DocumentReader& reader, int code) {
  AttrRemove(reader.Attributes, code, reader.TextStream);
  // The script falls back to Latin only if the attribute ended is the one of the current script;
  // ending Hebrew during Cyrillic text leaves Cyrillic current.
  if ((code == AttrHebrew && reader.CurrentScript == ScriptHebrew) ||
      (code == AttrCyrillic && reader.CurrentScript == ScriptCyrillic) ||
      (code == AttrGeorgian && reader.CurrentScript == ScriptGeorgian) ||
      (code == AttrRightToLeft && reader.CurrentScript == ScriptArabic))
    reader.CurrentScript = ScriptLatin;
}

void StartAttribute(DocumentReader& reader, AttributeCode code) {
  if (code == AttrOutline && !HasOutline()) {
    reader.Describe("!Attr Outlin On");
    return;
  }
  if (code == AttrRedline) {
    if (PackageRefused(PackageColor)) {
      reader.Describe("!Attr Red On");
      return;
    }
    // The mark must be set before the attribute ends, since EndAttribute leaves redline on the
    // stack while colour is not in use.
    ThisRun().PackageFlags[PackageColor] = PackageState::Used;
  }
  AttrPush(reader.Attributes, code);
  reader.Describe("Attr %d On", static_cast<int>(code));
}

void EndAttribute(DocumentReader& reader, AttributeCode code) {
  bool unconverted = (code == AttrRedline && !PackageInUse(PackageColor)) || (code == AttrOutline && !HasOutline());
  if (!unconverted) AttrRemoveAndWrite(reader, code);
  reader.Describe("Attr %d Off", static_cast<int>(code));
}

void SwitchAttributeOn(DocumentReader& reader, int code) {
  code &= 0x7F;
  if (code <= AttrSmallCaps) {
    StartAttribute(reader, static_cast<AttributeCode>(code));
    return;
  }
  if (reader.MessageOut != nullptr && ShowMessageOfKind(N_("strange attribute"))) {
    reader.progress.ProgressEnd();
    PutMessage(reader.MessageOut, _("\nWarning: Strange attribute %d!"), code);
  }
  reader.Describe("Attr %d On", code);
}

void SwitchAttributeOff(DocumentReader& reader, int code) {
  code &= 0x7F;
  if (code <= AttrSmallCaps) EndAttribute(reader, static_cast<AttributeCode>(code));
  else reader.Describe("Attr %d Off", code);
}

void LineNumbering(DocumentReader& reader, u8 flag) {
  if (flag == 0) {
    // No test for a refused package is needed here, because removing a code that is not on the
    // stack does nothing.
    AttrRemoveAndWrite(reader, AttrLineNumbering);
  } else if (!PackageRefused(PackageLineno)) {
    ThisRun().PackageFlags[PackageLineno] = PackageState::Used;
    AttrPush(reader.Attributes, AttrLineNumbering);
  }
  // Readers pass the bit of their format unchanged (5.x: 0x80), so the log tests the flag as the
  // switch above does.
  reader.Describe("%sLine Num:%s", PackageRefused(PackageLineno) ? "!" : "", flag != 0 ? "On" : "Off");
}

DynString FontFlagsToLatex(u16 flags) {
  static const struct {
    u16 bit;
    const char* size;
  } sizes[] = {{0x1, "\\LARGE"}, {0x2, "\\Large"}, {0x4, "\\large"}, {0x8, "\\small"}, {0x10, "\\footnotesize"}};
  DynString out;
  for (const auto& size : sizes) {
    // The largest size wins and the rest are ignored: flags 0x103 give "\\LARGE\\it".
    if (flags & size.bit) {
      out += size.size;
      break;
    }
  }
  if (flags & 0x100) out += "\\it";
  // The mask drops the minor version: 0x209 becomes 0x200 and gets no colour.
  if ((flags & 0x400) && (Setting().LatexVersion & 0xFF00) >= 0x300 && !PackageRefused(PackageColor)) {
    out += "\\color{red}";
    ThisRun().PackageFlags[PackageColor] = PackageState::Used;
  }
  if (flags & 0x1000) out += "\\bf";
  if (flags & 0x8000) out += "\\sc";
  return out;
}

// The accents alone, the Latin letters (0x7F-0xFE) and the phonetic diacritics (0xFF-0x110). Most
// letters are an accent command over the base letter, from LetterForms; the few that choose among
// packages have a rule here.
#include "charsets/latex/LatinFormTables.h"
#include "charsets/latex/LatinForms.h"

namespace {

// The letters whose rules are not the table's.
const char* OwnLetterRule(u16 code, const DocumentReader& reader) {
  switch (code) {
    case 0x87:  // double acute alone
      return InTabbing(reader) ? "\\a'{}\\kern-0.2em\\a'{}" : "\\'{}\\kern-0.2em\\'{}";
    // Eth and thorn: wasy has them for every font encoding, T1 only in its own.
    case 0xC5: return InUseFirst(PackageWasy, "\\Dh ", PackageFontencT1, "\\DH ");
    case 0xC6: return InUseFirst(PackageWasy, "\\dh ", PackageFontencT1, "\\dh ");
    case 0xC7: return InUseFirst(PackageWasy, "\\Thorn ", PackageFontencT1, "\\TH ");
    case 0xC8: return InUseFirst(PackageWasy, "\\thorn ", PackageFontencT1, "\\th ");
    default: return nullptr;
  }
}

// The diacritics of the phonetic alphabet, from tipa; a few have a stand-in without it.
const char* PhoneticDiacriticForm(u16 code) {
  switch (code) {
    case 0xFF: return WithPackageOr(PackageTipa, "\\textsubumlaut{~}", "\\d{~}\\kern-0.12em\\d{~}");
    case 0x100:  // the stand-in is a lowered ring accent, which LaTeX 2.09 sets by number
      if (NeedPackage(PackageTipa)) return "\\textsubring{~}";
      return Latex2eForms() ? "\\raisebox{-1.2ex}{\\r{}}" : "\\raisebox{-1.2ex}{\\accent23{}}";
    // \raisebox rather than \lower, which cannot begin a paragraph.
    case 0x101: return WithPackageOr(PackageTipa, "\\textsubcircum{~}", "\\raisebox{-1.2ex}{\\^{~}}");
    case 0x102: return WithPackage(PackageTipa, "\\textsc{k}");
    case 0x103:
      if (NeedPackage(PackageTipa)) return "\\raisebox{-1.4ex}{\\textrevapostrophe}";
      return GraphicsStyle() ? "\\reflectbox{,}" : nullptr;
    case 0x104: return WithPackage(PackageFontencT1, "\\k{~}");
    case 0x105: return WithPackage(PackageTipa, "\\textpalhook{}");
    case 0x106: return WithPackage(PackageTipa, "\\textrthook{}");
    case 0x107: return WithPackage(PackageTipa, "\\textprimstress{}");
    case 0x108: return WithPackage(PackageTipa, "\\textsubacute{~}");
    case 0x109: return WithPackage(PackageTipa, "\\textbottomtiebar{}");
    case 0x10A: return WithPackage(PackageTipa, "\\textdotbreve{}");
    case 0x10B: return Latex2eForms() ? "\\r{}" : "\\accent23{}";  // LaTeX 2.09 has no \r
    case 0x10C: return WithPackage(PackageTipa, "\\textsublhalfring{~}");
    case 0x10D: return WithPackage(PackageTipa, "\\textraising{~}");
    case 0x10E: return WithPackage(PackageTipa, "\\textlowering{~}");
    case 0x10F: return WithPackage(PackageTipa, "\\textsubplus{~}");
    case 0x110: return WithPackage(PackageTipa, "\\textsubbridge{~}");
    default: return nullptr;
  }
}

}  // namespace

const char* AccentLetterForm(u16 code, const DocumentReader& reader) {
  if (code > LastLetterCode) return PhoneticDiacriticForm(code);
  const LetterForm& form = LetterForms[code - FirstLetterCode];
  switch (form.kind) {
    case LetterPlain: return form.text;
    // \' \` \= set tabs inside tabbing, where \a' \a` \a= are the accents.
    case LetterTabbing: return InTabbing(reader) ? form.tabbing : form.text;
    case LetterRing: return Latex2eForms() ? form.text : form.latex209;
    case LetterFontencT1: return WithPackage(PackageFontencT1, form.text);
    case LetterOwnRule: return OwnLetterRule(code, reader);
  }
  return nullptr;
}

// Typographic symbols (0x1BB-0x1E6), iconic symbols (0x1E7-0x1FA) and the Zapf dingbats
// (0x1FB-0x2BE). Many come from textcomp, wasy or pifont and have a drawn stand-in without them;
// the program's style package supplies \Bullet, \circchar, \trademark and the like.
#include "charsets/latex/LatinFormTables.h"
#include "charsets/latex/LatinForms.h"
#include "core/RunState.h"

namespace {

// A white mark on a black square, with the colour package.
constexpr const char* WhiteOnBlackBullet =
    "{\\ooalign{\\rule[-0.1ex]{0.9em}{.9em}\\crcr\\hfil\\raise.3ex\\hbox{\\color{white}$\\bullet$}\\hfil}}";
// \ooalign stacks its two rows in one box: \crcr ends the row with the black square of 0.9em, and
// the \hfil on both sides centres the ring over it. The colour is what makes the ring visible; in
// the text colour it would vanish into the square.
constexpr const char* WhiteOnBlackCircle =
    "{\\ooalign{\\rule[-0.1ex]{0.9em}{.9em}\\crcr\\hfil\\raise.3ex\\hbox{\\color{white}$\\circ$}\\hfil}}";

// A command that ends in a letter is closed by a blank or by {}, or a letter after it would join
// its name: "\\S " before "a" gives the sign and then the a, where "\\Sa" would be another
// command. A code without a case gives nullptr.
const char* TypographicForm(u16 code) {
  switch (code) {
    case 0x1BB: return "\\Bullet{0.75ex}";
    case 0x1BC: return "\\S ";
    // TeX's text fonts hold the inverted marks as ligatures of ! or ? with a backquote, so no
    // package is needed.
    case 0x1BD: return "!`";
    case 0x1BE: return "?`";
    // The old OT1 encoding has no guillemets, hence the math relations as second choice.
    case 0x1BF: return WithPackageOr(PackageFontencT1, "\\guillemotleft ", "$\\ll$");
    case 0x1C0: return WithPackageOr(PackageFontencT1, "\\guillemotright ", "$\\gg$");
    case 0x1C1: return "\\pounds{}";
    case 0x1C2: return WithPackage(PackageTextComp, "\\textyen{}");
    case 0x1C3: return WithPackageOr(PackageTextComp, "\\textordfeminine{}", "\\astrike ");
    case 0x1C4: return WithPackageOr(PackageTextComp, "\\textordmasculine{}", "\\ostrike ");
    case 0x1C5: return WithPackageOr(PackageTextComp, "\\textonehalf ", "$\\frac{1}{2}$");
    case 0x1C6: return WithPackageOr(PackageTextComp, "\\textonequarter ", "$\\frac{1}{4}$");
    case 0x1C7:
      // The last resort builds the sign: \llap gives the slash no width and lets it reach left
      // over the c.
      return OrElse(InUseFirst(PackageWasy, "\\cent ", PackageTextComp, "\\textcentoldstyle{}"), "{c}\\llap{/}");
    case 0x1C8: return WithPackageOr(PackageTextComp, "\\textregistered ", "\\circchar{R}");
    case 0x1C9: return "\\copyright ";
    case 0x1CA: return InUseFirst(PackageWasy, "\\currency ", PackageTextComp, "\\textcurrency{}");
    case 0x1CB: return WithPackageOr(PackageTextComp, "\\textthreequarters{}", "$\\frac{3}{4}$");
    case 0x1CC: return "`";
    case 0x1CD: return "``";
    // German comes first because its language support brings \flq and \frq, so fontenc need not be
    // asked for.
    case 0x1CE: return GermanUsed() ? "\\flq " : WithPackageOr(PackageFontencT1, "\\guilsinglleft ", "$<$");
    case 0x1CF: return GermanUsed() ? "\\frq " : WithPackageOr(PackageFontencT1, "\\guilsinglright ", "$>$");
    case 0x1D0: return "\\HollowBullet{1.5ex}";
    case 0x1D1: return WithPackage(PackageAmsSymb, "$\\square$");
    case 0x1D2: return "\\trademark ";
    case 0x1D3: return "\\servicemark ";
    case 0x1D4: return WithPackage(PackageTextComp, "\\textrecipe{}");
    case 0x1D5: return "\\Bullet{1.5ex}";
    case 0x1D6: return "\\HollowBullet{.75ex}";
    case 0x1D7: return WithPackageOr(PackageAmsSymb, "$\\blacksquare$", "\\rule{1.5ex}{1.5ex}");
    case 0x1D8:
      if (NeedPackage(PackageAmsSymb)) return "$\\square$";
      // LaTeX 2e defines \Box only through a package such as latexsym, so it too goes through a
      // helper instead of being returned as plain text.
      return LatexSymbol("$\\Box$");
    case 0x1D9: return WithPackage(PackageTextComp, "\\textdollaroldstyle{}");
    case 0x1DA: return WithPackageOr(PackageTextComp, "\\textsf{\\texteuro}", "Euro ");
    case 0x1DB: return WithPackage(PackageTextComp, "\\textlira{}");
    case 0x1DC: return "\\circchar{M}";
    case 0x1DD: return "\\circchar{P}";
    case 0x1DE: return "\\circchar{U}";
    case 0x1DF:  // per mille: whichever font that has it is loaded already, else wasy first
      if (PackageInUse(PackageTextComp) || PackageInUse(PackageFontencT1)) return "\\textperthousand{}";
      if (NeedPackage(PackageWasy)) return "\\permil ";
      // Both packages define the same command, so fontenc is asked for only when textcomp cannot
      // be had.
      if (NeedPackage(PackageTextComp) || NeedPackage(PackageFontencT1)) return "\\textperthousand{}";
      return nullptr;
    // The fraction with a blank denominator serves to raise a small o behind the N.
    case 0x1E0: return WithPackageOr(PackageTextComp, "\\textnumero{}", "N$\\frac{o}{~}$");
    case 0x1E1: return "\\twottchars(HT)";
    case 0x1E2: return "\\twottchars(FF)";
    case 0x1E3: return "\\twottchars(CR)";
    case 0x1E4: return "\\twottchars(LF)";
    case 0x1E5: return "\\twottchars(NL)";
    case 0x1E6: return "\\twottchars(VT)";
    default: return nullptr;
  }
}

const char* IconicForm(u16 code) {
  switch (code) {
    case 0x1E7: return WithPackage(PackageWasy, "\\male ");
    case 0x1E8: return WithPackage(PackageWasy, "\\female ");
    case 0x1E9: return WithPackage(PackageWasy, "\\sun ");
    case 0x1EA: return WithPackage(PackageWasy, "\\smiley ");
    case 0x1EB: return WithPackage(PackageWasy, "\\blacksmiley ");
    case 0x1EC: return WithPackage(PackageWasy, "\\eighthnote ");
    case 0x1ED: return WithPackage(PackageWasy, "\\twonotes ");
    case 0x1EE: return WithPackage(PackageWasy, "$\\invneg$");
    case 0x1EF: return WithPackage(PackageAmsSymb, "$\\llcorner$");
    case 0x1F0: return WithPackage(PackageColor, WhiteOnBlackBullet);
    case 0x1F1: return WithPackage(PackageColor, WhiteOnBlackCircle);
    // The arrow is lowered by .5ex, and the negative kern pulls the upright rule back onto its
    // right end, which forms the hook.
    case 0x1F2: return "\\raisebox{-.5ex}{$\\leftarrow$}\\kern-.2ex\\rule{.15ex}{.9ex}";  // return arrow
    case 0x1F5: return WithPackage(PackageWasy, "\\checked ");
    case 0x1F6: return WithPackage(PackageWasy, "\\XBox ");
    case 0x1F7: return WithPackage(PackageWasy, "\\frownie ");
    case 0x1F8: return WithPackage(PackageWasy, "\\phone ");
    case 0x1F9: return WithPackage(PackageWasy, "\\clock ");
    // Turned upright, the bow tie becomes an hourglass. \rotatebox belongs to the graphics
    // package, and there is no substitute when GraphicsStyle() is false.
    case 0x1FA: return GraphicsStyle() ? "\\rotatebox{90}{$\\bowtie$}" : nullptr;
    default: return nullptr;
  }
}

// A dingbat of pifont; one pointing the other way is mirrored by the graphics package.
const char* DingbatCharForm(u16 code) {
  // The index is not checked here: the code must be at least FirstDingbatCode and lie within the
  // table.
  const DingbatForm& form = DingbatForms[code - FirstDingbatCode];
  // A mirrored entry has no second choice. The graphics test stands first, so pifont is not
  // requested for a form that could not be used anyway.
  if (form.mirrored) return GraphicsStyle() && NeedPackage(PackagePifont) ? form.ding : nullptr;
  if (NeedPackage(PackagePifont)) return form.ding;
  // Only a substitute flagged otherwiseWasy depends on wasy; another one is returned as it stands.
  return form.otherwiseWasy ? WithPackage(PackageWasy, form.otherwise) : form.otherwise;
}

}  // namespace

const char* SymbolForm(u16 code) {
  if (code < 0x1E7) return TypographicForm(code);
  // Codes 0x1F5 to 0x1FA belong to the icons even where they are not below FirstDingbatCode: 0x1F8
  // gives \phone and must not index the dingbat table.
  if (code < FirstDingbatCode || (code > 0x1F4 && code < 0x1FB)) return IconicForm(code);
  return DingbatCharForm(code);
}

// The mathematical symbols 0x2BF-0x316. Most come from amssymb, with a stand-in from the base
// fonts or the program's style package (\degrees, \identical, \image, ...) where there is one.
#include "charsets/latex/LatinForms.h"
#include "core/RunState.h"

namespace {

// A symbol of amssymb, or the text that stands in for it (null: none).
const char* AmsSymbol(const char* form, const char* otherwise = nullptr) {
  return WithPackageOr(PackageAmsSymb, form, otherwise);
}

// Two arrows over each other, for \rightleftarrows and its kin without amssymb.
constexpr const char* RightOverLeft = "\\raisebox{0.6ex}{$\\rightarrow$}\\llap{\\raisebox{-0.3ex}{$\\leftarrow$}}";
// \llap sets its text without width, reaching back to the left, so the second arrow lies over the
// first and the pair is one arrow wide. The raises 0.6ex and -0.3ex hold them 0.9ex apart.
constexpr const char* LeftOverRight = "\\raisebox{0.6ex}{$\\leftarrow$}\\llap{\\raisebox{-0.3ex}{$\\rightarrow$}}";
constexpr const char* RightOverRight = "\\raisebox{0.6ex}{$\\rightarrow$}\\llap{\\raisebox{-0.3ex}{$\\rightarrow$}}";
constexpr const char* LeftOverLeft = "\\raisebox{0.6ex}{$\\leftarrow$}\\llap{\\raisebox{-0.3ex}{$\\leftarrow$}}";

const char* ArrowsAndShapes(u16 code) {
  switch (code) {
    case 0x2BF: return AmsSymbol("$\\diagup$", "/");
    case 0x2C0: return AmsSymbol("$\\diagdown$", "$\\setminus$");
    // These commands stand in text, so the blank ends the command name; without it a following
    // letter would be read as part of the name.
    case 0x2C1: return WithPackage(PackageWasy, "\\RIGHTarrow ");
    case 0x2C2: return WithPackage(PackageWasy, "\\LEFTarrow ");
    case 0x2C3: return WithPackage(PackageWasy, "\\UParrow ");
    case 0x2C4: return WithPackage(PackageWasy, "\\DOWNarrow ");
    case 0x2C5: return WithPackageOr(PackageTextComp, "\\textperiodcentered{}", "$\\mathsmaller{\\cdot}$");
    // Braces after the name let a following blank of the document survive, while the blank after
    // \degrees is swallowed by TeX as the end of the name.
    case 0x2C6: return WithPackageOr(PackageTextComp, "\\textdegree{}", "\\degrees ");
    case 0x2C7: return Latex2eForms() ? "{\\ELFont e}" : "$\\cal e$";
    case 0x2C8: return Latex2eForms() ? "{\\ELFont l}" : "$\\ell$";
    case 0x2C9: return AmsSymbol("$\\rightleftarrows$", RightOverLeft);
    case 0x2CA: return AmsSymbol("$\\leftrightarrows$", LeftOverRight);
    // Only where the document loads amssymb anyway: the rule is as good a black square.
    case 0x2CB: return PackageInUse(PackageAmsSymb) ? "$\\blacksquare$" : "\\rule{1.5ex}{1.5ex}";
    case 0x2CC: return AmsSymbol("$\\lozenge$", "$\\diamondsuit$");
    case 0x2CD: return AmsSymbol("$\\blacklozenge$", "$\\diamondsuit$");
    case 0x2CE: return AmsSymbol("$\\because$", "\\because ");
    case 0x2CF: return AmsSymbol("$\\therefore$", "\\therefore ");
    case 0x2D0: return "\\identical ";
    case 0x2D1: return WithPackage(PackageRsfs, "$\\mathscr{L}$");
    case 0x2D2: return AmsSymbol("$\\mathfrak C$");
    case 0x2D3: return AmsSymbol("$\\mathfrak Z$");
    case 0x2D4: return LatexSymbol("$\\Diamond$");
    // Each \! is a negative thin space; two between neighbouring signs pull the three together so
    // that they read as one symbol.
    case 0x2D5: return AmsSymbol("$\\lll$", "$<\\!\\!<\\!\\!<$");
    case 0x2D6: return AmsSymbol("$\\ggg$", "$>\\!\\!>\\!\\!>$");
    case 0x2D7: return AmsSymbol("$\\varsubsetneq$");
    case 0x2D8: return AmsSymbol("$\\varsupsetneq$");
    case 0x2D9: return LatexSymbol("$\\sqsubset$");
    case 0x2DA: return LatexSymbol("$\\sqsupset$");
    case 0x2DB:
      // Asking for a package marks it, so latexsym is asked only after amssymb was refused. With
      // LaTeX 2e forms and both refused, the result is null.
      if (NeedPackage(PackageAmsSymb)) return "$\\rightsquigarrow$";
      return LatexSymbol("$\\leadsto$");
    case 0x2DC:
      if (NeedPackage(PackageAmsSymb)) return "$\\leftrightharpoons$";
      // The mirror image of \rightleftharpoons is the wanted symbol. GraphicsStyle() comes last
      // because asking marks the picture style even if the answer is no.
      return GraphicsStyle() ? "\\reflectbox{$\\rightleftharpoons$}" : nullptr;
    case 0x2DD: return AmsSymbol("$\\upharpoonleft$", "$\\uparrow$");
    case 0x2DE: return AmsSymbol("$\\upharpoonright$", "$\\uparrow$");
    case 0x2DF: return AmsSymbol("$\\downharpoonleft$", "$\\downarrow$");
    case 0x2E0: return AmsSymbol("$\\downharpoonright$", "$\\downarrow$");
    case 0x2E1: return AmsSymbol("$\\rightrightarrows$", RightOverRight);
    case 0x2E2: return AmsSymbol("$\\leftleftarrows$", LeftOverLeft);
    default: return nullptr;
  }
}

const char* OperatorsAndRelations(u16 code) {
  switch (code) {
    case 0x2E3: return AmsSymbol("$\\Cup$");
    case 0x2E4: return AmsSymbol("$\\Cap$");
    case 0x2E5: return AmsSymbol("$\\Subset$");
    case 0x2E6: return AmsSymbol("$\\Supset$");
    case 0x2E7: return AmsSymbol("$\\circledcirc$", "\\circchar{O}");
    case 0x2E8: return AmsSymbol("$\\circledast$", "\\circchar{*}");
    case 0x2E9: return AmsSymbol("$\\circleddash$", "\\circchar{-}");
    case 0x2EA: return LatexSymbol("$\\mho$");
    case 0x2EB: return AmsSymbol("$\\measuredangle$", "$\\angle$");
    case 0x2EC: return AmsSymbol("$\\sphericalangle$", "$\\angle$");
    case 0x2ED:
      // LaTeX 2.09 has \lhd built in, so no package is asked for. Otherwise latexsym comes first,
      // and only its refusal leads to amssymb's own triangle, the reverse of the order at 0x2DB.
      // The next case follows the same steps.
      if (!Latex2eForms()) return "$\\lhd$";
      if (NeedPackage(PackageLatexsym)) return "$\\lhd$";
      return AmsSymbol("$\\vartriangleleft$");
    case 0x2EE:
      if (!Latex2eForms()) return "$\\rhd$";
      if (NeedPackage(PackageLatexsym)) return "$\\rhd$";
      return AmsSymbol("$\\vartriangleright$");
    case 0x2EF: return AmsSymbol("$\\dotplus$", "$\\dot{+}$");
    case 0x2F0: return AmsSymbol("$\\fallingdotseq$", "\\image ");
    case 0x2F1: return AmsSymbol("$\\risingdotseq$", "\\rimage ");
    case 0x2F2: return AmsSymbol("$\\Bumpeq$");
    case 0x2F3: return AmsSymbol("$\\triangleq$", "$\\stackrel{\\triangle}{=}$");
    case 0x2F4: return AmsSymbol("$\\between$", "\\between ");
    case 0x2F5: return AmsSymbol("$\\bigstar$", "$\\star$");
    case 0x2F6: return AmsSymbol("$\\nparallel$", "$\\not\\parallel$");
    // \not has no width and strikes through the relation after it, so the negated sign can be
    // built from base symbols.
    case 0x2F7: return AmsSymbol("$\\nmid$", "$\\not\\mid$");
    case 0x2F8: return AmsSymbol("$\\not\\Bumpeq$");
    case 0x2F9: return WithPackageOr(PackageRsfs, "$\\mathscr{E}$", "{\\rm E}");
    // Unlike the script L at 0x2D1, which becomes null without rsfs, these two fall back to a
    // roman letter. The braces keep \rm from reaching the text that follows.
    case 0x2FA: return WithPackageOr(PackageRsfs, "$\\mathscr{F}$", "{\\rm F}");
    // The number sets: bbm's double-struck letters, or amssymb's, whichever the document loads.
    case 0x2FB: return OrElse(InUseFirst(PackageBbm, "$\\mathbbm{C}$", PackageAmsSymb, "$\\mathbb{C}$"), "{\\rm C}");
    // If the document uses amssymb but not bbm, this gives \mathbb{I} and bbm stays unmarked. If
    // it uses neither, bbm is asked first. OrElse turns the null of two refusals into the roman
    // letter.
    case 0x2FC: return OrElse(InUseFirst(PackageBbm, "$\\mathbbm{I}$", PackageAmsSymb, "$\\mathbb{I}$"), "{\\rm I}");
    case 0x2FD: return OrElse(InUseFirst(PackageBbm, "$\\mathbbm{N}$", PackageAmsSymb, "$\\mathbb{N}$"), "{\\rm N}");
    case 0x2FE: return OrElse(InUseFirst(PackageBbm, "$\\mathbbm{R}$", PackageAmsSymb, "$\\mathbb{R}$"), "{\\rm R}");
    // \strut is invisible but as tall as a line, so the arrow is set at the height it would have
    // above real text.
    case 0x2FF: return WithPackage(PackageAmsMath, "$\\overleftrightarrow{\\strut}$");
    case 0x300: return AmsSymbol("$\\lesssim$");
    case 0x301: return AmsSymbol("$\\gtrsim$");
    default: return nullptr;
  }
}

const char* LettersAndSigns(u16 code, const DocumentReader& reader) {
  switch (code) {
    // The answer depends on the place in the text, as at 0x308 and 0x316, so these forms must be
    // chosen anew each time. SteadyLatinForm refuses codes above the letters, which keeps them
    // from being stored.
    case 0x302: return InTabbing(reader) ? "\\a={x}" : "\\={x}";
    case 0x303: return "$\\bigominus$";
    // This code and the next give the same forms as 0x2E1 and 0x2E2, so a change to one pair
    // belongs in the other too.
    case 0x304: return AmsSymbol("$\\rightrightarrows$", RightOverRight);
    case 0x305: return AmsSymbol("$\\leftleftarrows$", LeftOverLeft);
    case 0x306: return "\\bigsqcap ";
    case 0x307: return AmsSymbol("$\\varkappa$");
    case 0x308: return InTabbing(reader) ? "\\a`{}" : "\\`{}";
    case 0x309: return WithPackage(PackageFontencT1, "\\k{$\\alpha$}");
    case 0x30A: return WithPackage(PackageFontencT1, "\\k{$\\eta$}");
    case 0x30B: return WithPackage(PackageFontencT1, "\\k{$\\omega$}");
    case 0x30C: return AmsSymbol("$\\digamma$");
    case 0x30D: return WithPackage(PackageArevMath, "$\\Koppa$");
    case 0x30E: return WithPackage(PackageArevMath, "$\\Sampi$");
    // Greek capitals with tonos.
    case 0x30F: return "\\primechar{A}";
    case 0x310: return "\\primechar{E}";
    case 0x311: return "\\primechar{H}";
    case 0x312: return "\\primechar{I}";
    case 0x313: return "\\primechar{O}";
    case 0x314: return "\\primechar{Y}";
    // The capitals above are written with Latin letters of the same shape; Omega has none and is
    // taken from math.
    case 0x315: return "\\primechar{$\\Omega$}";
    case 0x316: return InTabbing(reader) ? "\\a'{o}" : "\\'{o}";
    default: return nullptr;
  }
}

}  // namespace

// Each bound is the last code of its group: 0x2E2 still goes to the arrows, 0x2E3 to the
// operators, 0x302 to the last group. A case added to a group whose range does not hold its code
// is never reached. Codes below 0x2BF are not checked for here and end as null in the first group.
const char* MathForm(u16 code, const DocumentReader& reader) {
  if (code <= 0x2E2) return ArrowsAndShapes(code);
  if (code <= 0x301) return OperatorsAndRelations(code);
  return LettersAndSigns(code, reader);
}

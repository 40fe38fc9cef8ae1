/*
 * Translates entity names and Unicode code points into LaTeX for use in mathematics. One constant
 * table serves both lookups, so a row added to it is found by name and by code alike. Each lookup
 * walks the table from the top and returns the text of the first match, or null when there is
 * none, which leaves the fallback to the caller.
 */
#include "readers/markup/MathEntities.h"

namespace {

struct MathEntity {
  std::string_view name;  // HTML's name of the character
  i32 code;               // its code point
  // With the empty group, a squared sign after x^{2} gives x^{2}{}^{2}, which LaTeX accepts, where
  // x^{2}^{2} is a double superscript error. Commands carry no trailing space, so a letter written
  // straight after one would become part of its name: \alpha and b would read as \alphab.
  const char* latex;      // in mathematics; a superscript opens a group of its own, so that it never doubles one
};

// Names and codes are unique here, but LaTeX texts are not: middot and sdot both give \cdot, so
// the table cannot be read backwards. Greek letters that look like Latin ones, such as Alpha or
// omicron, are plain letters because standard LaTeX has no commands for them.
constexpr MathEntity MathEntities[] = {
    // Greek
    {"alpha", 0x3B1, "\\alpha"}, {"beta", 0x3B2, "\\beta"}, {"gamma", 0x3B3, "\\gamma"}, {"delta", 0x3B4, "\\delta"},
    {"epsilon", 0x3B5, "\\epsilon"}, {"zeta", 0x3B6, "\\zeta"}, {"eta", 0x3B7, "\\eta"}, {"theta", 0x3B8, "\\theta"},
    {"iota", 0x3B9, "\\iota"}, {"kappa", 0x3BA, "\\kappa"}, {"lambda", 0x3BB, "\\lambda"}, {"mu", 0x3BC, "\\mu"},
    {"nu", 0x3BD, "\\nu"}, {"xi", 0x3BE, "\\xi"}, {"omicron", 0x3BF, "o"}, {"pi", 0x3C0, "\\pi"}, {"rho", 0x3C1, "\\rho"},
    {"sigmaf", 0x3C2, "\\varsigma"}, {"sigma", 0x3C3, "\\sigma"}, {"tau", 0x3C4, "\\tau"}, {"upsilon", 0x3C5, "\\upsilon"},
    {"phi", 0x3C6, "\\phi"}, {"chi", 0x3C7, "\\chi"}, {"psi", 0x3C8, "\\psi"}, {"omega", 0x3C9, "\\omega"},
    {"thetasym", 0x3D1, "\\vartheta"}, {"piv", 0x3D6, "\\varpi"},
    {"Alpha", 0x391, "A"}, {"Beta", 0x392, "B"}, {"Gamma", 0x393, "\\Gamma"}, {"Delta", 0x394, "\\Delta"},
    {"Epsilon", 0x395, "E"}, {"Zeta", 0x396, "Z"}, {"Eta", 0x397, "H"}, {"Theta", 0x398, "\\Theta"}, {"Iota", 0x399, "I"},
    {"Kappa", 0x39A, "K"}, {"Lambda", 0x39B, "\\Lambda"}, {"Mu", 0x39C, "M"}, {"Nu", 0x39D, "N"}, {"Xi", 0x39E, "\\Xi"},
    {"Omicron", 0x39F, "O"}, {"Pi", 0x3A0, "\\Pi"}, {"Rho", 0x3A1, "P"}, {"Sigma", 0x3A3, "\\Sigma"}, {"Tau", 0x3A4, "T"},
    {"Upsilon", 0x3A5, "\\Upsilon"}, {"Phi", 0x3A6, "\\Phi"}, {"Chi", 0x3A7, "X"}, {"Psi", 0x3A8, "\\Psi"},
    {"Omega", 0x3A9, "\\Omega"},
    // the signs of XML and of the Latin-1 page
    {"amp", 0x26, "\\&"}, {"lt", 0x3C, "<"}, {"gt", 0x3E, ">"}, {"apos", 0x27, "'"}, {"nbsp", 0xA0, " "},
    {"not", 0xAC, "\\neg"}, {"deg", 0xB0, "{}^{\\circ}"}, {"plusmn", 0xB1, "\\pm"}, {"sup2", 0xB2, "{}^{2}"},
    {"sup3", 0xB3, "{}^{3}"}, {"middot", 0xB7, "\\cdot"}, {"sup1", 0xB9, "{}^{1}"}, {"times", 0xD7, "\\times"},
    {"divide", 0xF7, "\\div"},
    // relations and operators
    {"prime", 0x2032, "{}^{\\prime}"}, {"Prime", 0x2033, "{}^{\\prime\\prime}"}, {"hellip", 0x2026, "\\ldots"},
    {"larr", 0x2190, "\\leftarrow"}, {"uarr", 0x2191, "\\uparrow"}, {"rarr", 0x2192, "\\rightarrow"},
    {"darr", 0x2193, "\\downarrow"}, {"harr", 0x2194, "\\leftrightarrow"}, {"lArr", 0x21D0, "\\Leftarrow"},
    {"rArr", 0x21D2, "\\Rightarrow"}, {"hArr", 0x21D4, "\\Leftrightarrow"}, {"forall", 0x2200, "\\forall"},
    {"part", 0x2202, "\\partial"}, {"exist", 0x2203, "\\exists"}, {"empty", 0x2205, "\\emptyset"},
    {"nabla", 0x2207, "\\nabla"}, {"isin", 0x2208, "\\in"}, {"notin", 0x2209, "\\notin"}, {"ni", 0x220B, "\\ni"},
    {"prod", 0x220F, "\\prod"}, {"sum", 0x2211, "\\sum"}, {"minus", 0x2212, "-"}, {"lowast", 0x2217, "*"},
    {"radic", 0x221A, "\\surd"}, {"prop", 0x221D, "\\propto"}, {"infin", 0x221E, "\\infty"}, {"ang", 0x2220, "\\angle"},
    {"and", 0x2227, "\\wedge"}, {"or", 0x2228, "\\vee"}, {"cap", 0x2229, "\\cap"}, {"cup", 0x222A, "\\cup"},
    {"int", 0x222B, "\\int"}, {"sim", 0x223C, "\\sim"}, {"cong", 0x2245, "\\cong"}, {"asymp", 0x2248, "\\approx"},
    {"ne", 0x2260, "\\neq"}, {"equiv", 0x2261, "\\equiv"}, {"le", 0x2264, "\\leq"}, {"ge", 0x2265, "\\geq"},
    {"sub", 0x2282, "\\subset"}, {"sup", 0x2283, "\\supset"}, {"sube", 0x2286, "\\subseteq"},
    {"supe", 0x2287, "\\supseteq"}, {"oplus", 0x2295, "\\oplus"}, {"otimes", 0x2297, "\\otimes"},
    {"perp", 0x22A5, "\\perp"}, {"sdot", 0x22C5, "\\cdot"}, {"lceil", 0x2308, "\\lceil"}, {"rceil", 0x2309, "\\rceil"},
    {"lfloor", 0x230A, "\\lfloor"}, {"rfloor", 0x230B, "\\rfloor"}, {"lang", 0x2329, "\\langle"},
    {"rang", 0x232A, "\\rangle"},
};

}  // namespace

// The name is compared whole and with its case, without the ampersand and semicolon: "sigma" gives
// \sigma, "Sigma" gives \Sigma, and "sup" is not mistaken for "sup2". A numeric reference such as
// "#945" finds nothing here; its code belongs in MathCharacterLatex. The result points to a string
// literal, so it stays valid and must not be freed.
const char* MathEntityLatex(std::string_view name) {
  for (const MathEntity& entity : MathEntities)
    if (entity.name == name) return entity.latex;
  return nullptr;
}

// Code 0x3B1 gives \alpha, as the name "alpha" does. Ordinary letters and digits have no rows, so
// 0x61 gives null: that means no special form is listed, not that the character is invalid.
const char* MathCharacterLatex(i32 code) {
  for (const MathEntity& entity : MathEntities)
    if (entity.code == code) return entity.latex;
  return nullptr;
}

/*
 * Holds the one settings object of the process and the two constant tables that turn option names
 * into packages and output code pages. Both tables are plain rows, and several names may lead to
 * the same value. Option parsing writes through EditSettings(), and readers get the same object as
 * const through Setting(), so a change shows at once to whoever holds a reference.
 */
#include "core/Settings.h"

#include <iterator>

#include "core/Messages.h"

// Each row names its package itself, so rows need not follow the order of the enum. Of the
// spellings of one package at most one carries a help text, which keeps the package list free of
// repeats: "amssymb" has null and "Amssymb" has the text. Color, textcomp, rotate and
// newunicodechar have no row.
const PackageOption PackageTable[] = {
    {"accents", PackageAccents, N_("Use accents to support additional accents.")},
    {"amssymb", PackageAmsSymb, nullptr},
    {"Amssymb", PackageAmsSymb, N_("Use AMSsymb with special characters.")},
    {"arabtex", PackageArabTex, N_("Use arabtex.sty to support arrabic glyphs.")},
    {"arevmath", PackageArevMath, nullptr},
    {"Arevmath", PackageArevMath, N_("Use arevmath with special characters.")},
    {"amsmath", PackageAmsMath, nullptr},
    {"AmsMath", PackageAmsMath, N_("Use AmsMath with special characters.")},
    {"bbm", PackageBbm, nullptr},
    {"Bbm", PackageBbm, N_("Use Bbm with special characters.")},
    {"cjhebrew", PackageCjHebrew, nullptr},
    {"cjHebrew", PackageCjHebrew, nullptr},
    {"cyrillic", PackageCyrillic, nullptr},
    {"Cyrillic", PackageCyrillic, N_("Use cyrillic.sty to support cyrillic script.")},
    {"endnotes", PackageEndnotes, nullptr},
    {"Endnotes", PackageEndnotes, nullptr},
    {"fancyhdr", PackageFancyhdr, nullptr},
    {"Fancyhdr", PackageFancyhdr, nullptr},
    {"FancyHdr", PackageFancyhdr, nullptr},
    {"fontenc-T1", PackageFontencT1, nullptr},
    {"FontEnc-T1", PackageFontencT1, N_("Use package fontenc.sty [T1] with additional characters")},
    {"LaTeXsym", PackageLatexsym, nullptr},
    {"latexsym", PackageLatexsym, N_("Use latexsym with special characters.")},
    {"LineNo", PackageLineno, nullptr},
    {"lineno", PackageLineno, nullptr},
    {"longtable", PackageLongtable, nullptr},
    {"LongTable", PackageLongtable, N_("Use longtable for better tables.")},
    {"makeidx", PackageMakeidx, nullptr},
    {"MakeIdx", PackageMakeidx, N_("Use makeidx for placing index.")},
    {"mxedruli", PackageMxedruli, N_("Use mxedruli for Georgia characters.")},
    {"pifont", PackagePifont, nullptr},
    {"PiFont", PackagePifont, N_("Use additional package pifont.")},
    {"rsfs", PackageRsfs, nullptr},
    {"Rsfs", PackageRsfs, N_("Use mathrsfs with special characters.")},
    {"scalerel", PackageScalerel, N_("Use additional package scalerel.")},
    {"tipa", PackageTipa, nullptr},
    {"TIPA", PackageTipa, N_("Use TIPA.sty for IPA and other phonetic characters")},
    {"ulem", PackageUlem, nullptr},
    {"Ulem", PackageUlem, N_("Use ulem for underlining and striking out.")},
    {"wasy", PackageWasy, nullptr},
    {"Wasy", PackageWasy, N_("Use Wasy2 with special characters.")},
};
// The header declares the table without a bound, so other files cannot work out its length and
// need this count.
const int PackageTableSize = static_cast<int>(std::size(PackageTable));

// Spellings of one page must agree in every other column, as "UTF8" and "UTF-8" do. The code is
// not always the number in the name: KOI8R is 8, and "none" and "plaintext" share 0, which is
// NoOutputCodePage.
const OutputCodePageEntry OutputCodePageTable[] = {
    {"852", "internalTOcp852", 852, 1},
    // The Cyrillic pages write their letters as raw bytes, which LaTeX reads only when told the
    // encoding: they declare it as the pages with a converter do.
    {"866", nullptr, 866, 1},
    {"895", nullptr, 895, 0},
    {"1250", "internalTOcp1250", 1250, 1},
    {"1251", nullptr, 1251, 1},
    {"ISO8859-1", "internalTOiso_8859_1", 1, 1},
    {"ISO-8859-1", "internalTOiso_8859_1", 1, 1},
    {"ISO8859-2", "internalTOiso_8859_2", 2, 1},
    {"ISO-8859-2", "internalTOiso_8859_2", 2, 1},
    {"KOI8R", nullptr, 8, 1},
    {"UTF8", "internalTOunicode", OutputUtf8, 1},
    {"UTF-8", "internalTOunicode", OutputUtf8, 1},
    {"none", nullptr, 0, 0},
    {"plaintext", nullptr, 0, 0},
};
const int OutputCodePageTableSize = static_cast<int>(std::size(OutputCodePageTable));

namespace {
// Static initializers in other files should not use it, as they may run before it is constructed.
Settings CurrentSettings;
}  // namespace

const Settings& Setting() { return CurrentSettings; }
Settings& EditSettings() { return CurrentSettings; }
// Assigns over the same object, so references from Setting() stay valid and then show the start
// values. The converter pointers become null; nothing is deleted here.
void ResetSettings() { CurrentSettings = Settings{}; }

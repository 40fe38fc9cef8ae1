/*
 * Holds the PostScript source of the procedures and fill patterns as constant data, each text
 * paired with a single flag bit of its own, so that a writer can pick the parts a drawing needs.
 * The macro joins literals at compile time into a pattern dictionary, instantiates it with
 * makepattern and defines it under its name. Several procedures lean on names set outside their
 * own text: rlecmapimage reads cmap, the colorimage fallback reads grays, npixls and rgbindx, and
 * DrawEllipse fills a matrix called mtrx. Those names must exist by the time the procedure runs,
 * not when it is defined.
 */
#include "images/eps/PsProlog.h"

// Each named pattern is uncoloured (the fill gives the colour through setpattern) and tiles its box
// at the given steps; the paint procedures draw the motif the name says.
#define VARNELLE_PATTERN(name, box, xstep, ystep, paint)                                              \
  "\n<< /PaintType 2 /PatternType 1 /TilingType 1\n   /BBox [" box "] /XStep " xstep " /YStep " ystep \
  "\n   /PaintProc { pop\n" paint "\n   } bind\n>> matrix makepattern /" name " exch def\n\n"

// Table order is the order of writing and does not follow the bit values; a new entry also changes
// the array size in the header. accentshow shifts by half the width difference: letters 10 wide
// under an accent 4 wide move it 3 right. latin1show leaves out FID, which a copied font
// dictionary must not carry. In rlecmapimage the largest block is 255 - 127 = 128 indices of 3
// bytes, just the 384 of block. The gray weights 20, 32 and 12 add up to 64, so white stays 255.
// TriangleFill and SmSquareFill step further than their boxes, leaving gaps between tiles.
const PsPrologPart PsPrologTable[21] = {
    {0x8,
     "\n% show an accent string centred over the width of the letters that follow, then the letters\n"
     "/accentshow { % accent letters\n"
     "  /AccLetters exch def /AccString exch def\n"
     "  currentpoint\n"
     "  AccLetters stringwidth pop AccString stringwidth pop sub 2 div 0 rmoveto\n"
     "  AccString show\n"
     "  moveto AccLetters show\n"
     "} bind def\n\n"},
    {0x10,
     "\n% the same over capitals: the accent is raised by 3 units\n"
     "/ACCENTSHOW { % accent letters\n"
     "  /AccLetters exch def /AccString exch def\n"
     "  currentpoint\n"
     "  AccLetters stringwidth pop AccString stringwidth pop sub 2 div 3 rmoveto\n"
     "  AccString show\n"
     "  moveto AccLetters show\n"
     "} bind def\n\n"},
    {0x100000,
     "\n% show a string in the current font encoded as ISO Latin-1: the letters that the standard\n"
     "% encoding lacks (eth, thorn)\n"
     "/latin1show { % string\n"
     "  currentfont exch\n"
     "  currentfont dup length dict begin\n"
     "    { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
     "    /Encoding ISOLatin1Encoding def\n"
     "  currentdict end /Latin1Font exch definefont setfont\n"
     "  show setfont\n"
     "} bind def\n\n"},
    {0x4,
     "\n% rlecmapimage expects to have 'w h bits matrix' on stack; the data are run blocks of indices\n"
     "% into the string cmap: a header of 128 or more is followed by header - 127 indices, a smaller\n"
     "% one by one index repeated header + 1 times\n"
     "/rlecmapimage {\n"
     "  /buffer 1 string def\n"
     "  /rgbval 3 string def\n"
     "  /block  384 string def\n"
     "  { currentfile buffer readhexstring pop\n"
     "    /bcount exch 0 get store\n"
     "    bcount 128 ge\n"
     "    { 0 1 bcount 128 sub\n"
     "      { currentfile buffer readhexstring pop pop\n"
     "        /rgbval cmap buffer 0 get 3 mul 3 getinterval store\n"
     "        block exch 3 mul rgbval putinterval\n"
     "      } for\n"
     "      block 0 bcount 127 sub 3 mul getinterval\n"
     "    }\n"
     "    { currentfile buffer readhexstring pop pop\n"
     "      /rgbval cmap buffer 0 get 3 mul 3 getinterval store\n"
     "      0 1 bcount { block exch 3 mul rgbval putinterval } for\n"
     "      block 0 bcount 1 add 3 mul getinterval\n"
     "    } ifelse\n"
     "  }\n"
     "  false 3 colorimage\n"
     "} bind def\n\n"},
    {0x1,
     "\n% x y xrad yrad startangle endangle: an elliptic arc drawn in a scaled coordinate system\n"
     "/DrawEllipse {\n"
     "  /endangle exch def\n"
     "  /startangle exch def\n"
     "  /yrad exch def\n"
     "  /xrad exch def\n"
     "  /y exch def\n"
     "  /x exch def\n"
     "  % a flat ellipse still needs an invertible matrix\n"
     "  xrad 0 eq { /xrad 0.0001 def } if\n"
     "  yrad 0 eq { /yrad 0.0001 def } if\n"
     "  /savematrix mtrx currentmatrix def\n"
     "  x y translate xrad yrad scale 0 0 1 startangle endangle arc\n"
     "  savematrix setmatrix\n"
     "} def\n\n"},
    {0x2,
     "\n% define colorimage where the interpreter lacks it: RGB rows become gray\n"
     "/colorimage where\n"
     "  { pop }\n"
     "  {\n"
     "    /colortogray {\n"
     "      /rgbdata exch store\n"
     "      rgbdata length 3 idiv\n"
     "      /npixls exch store\n"
     "      /rgbindx 0 store\n"
     "      0 1 npixls 1 sub {\n"
     "        grays exch\n"
     "        rgbdata rgbindx       get 20 mul\n"
     "        rgbdata rgbindx 1 add get 32 mul\n"
     "        rgbdata rgbindx 2 add get 12 mul\n"
     "        add add 64 idiv\n"
     "        put\n"
     "        /rgbindx rgbindx 3 add store\n"
     "      } for\n"
     "      grays 0 npixls getinterval\n"
     "    } bind def\n"
     "    % two procedures on the stack become one\n"
     "    /mergeprocs {\n"
     "      dup length\n"
     "      3 -1 roll\n"
     "      dup\n"
     "      length\n"
     "      dup\n"
     "      5 1 roll\n"
     "      3 -1 roll\n"
     "      add\n"
     "      array cvx\n"
     "      dup\n"
     "      3 -1 roll\n"
     "      0 exch\n"
     "      putinterval\n"
     "      dup\n"
     "      4 2 roll\n"
     "      putinterval\n"
     "    } bind def\n"
     "    /colorimage {\n"
     "      pop pop\n"
     "      {colortogray} mergeprocs\n"
     "      image\n"
     "    } bind def\n"
     "  } ifelse\n\n"},
    {0x20, VARNELLE_PATTERN("BoxFill1", "-4 -4 4 4", "8", "8", "     -2 -2 4 4 rectfill")},
    {0x40, VARNELLE_PATTERN("BoxFill2", "-8 -8 8 8", "16", "16", "     -5 -5 10 10 rectfill")},
    {0x800, VARNELLE_PATTERN("BrickFill", "-4 -4 4 4", "8", "8",
                             "     0.4 setlinewidth\n"
                             "     -4 -4 moveto 8 0 rlineto -4 0 moveto 8 0 rlineto\n"
                             "     -4 -4 moveto 0 4 rlineto 0 0 moveto 0 4 rlineto stroke")},
    {0x1000, VARNELLE_PATTERN("DiagBrickFill", "-4 -4 4 4", "8", "8",
                              "     0.4 setlinewidth\n"
                              "     -4 -4 moveto 8 8 rlineto -4 4 moveto 4 -4 rlineto stroke")},
    {0x2000, VARNELLE_PATTERN("HoneycombFill", "-3 -4 3 4", "6", "8",
                              "     0.4 setlinewidth\n"
                              "     -3 0 moveto -1.5 0 lineto -0.75 2 lineto 0.75 2 lineto 1.5 0 lineto 3 0 lineto\n"
                              "     -1.5 0 moveto -0.75 -2 lineto 0.75 -2 lineto 1.5 0 lineto\n"
                              "     -0.75 2 moveto -0.75 4 lineto 0.75 -2 moveto 0.75 -4 lineto stroke")},
    {0x80, VARNELLE_PATTERN("PlusFill", "-5 -5 5 5", "10", "10", "     -3 -0.5 6 1 rectfill -0.5 -3 1 6 rectfill")},
    {0x200, VARNELLE_PATTERN("TriangleFill", "-3 -3 3 3", "8", "8",
                             "     -3 -3 moveto 3 -3 lineto 0 3 lineto closepath fill")},
    {0x400, VARNELLE_PATTERN("SmSquareFill", "-2 -2 2 2", "5", "5", "     0.5 setlinewidth -1.5 -1.5 3 3 rectstroke")},
    {0x100,
     VARNELLE_PATTERN("BallsFill", "-5 -5 5 5", "10", "10", "     0.4 setlinewidth 0 0 4 0 360 arc closepath stroke")},
    {0x4000, VARNELLE_PATTERN("FishscaleFill", "-3 -3 3 3", "6", "6",
                              "     0.4 setlinewidth\n"
                              "     -3 3 moveto 0 3 3 180 360 arc\n"
                              "     -3 0 moveto -3 3 3 270 360 arc 3 0 moveto 3 3 3 270 180 arcn stroke")},
    {0x8000, VARNELLE_PATTERN("ArchFill", "-3 -3 3 3", "6", "6",
                              "     0.4 setlinewidth\n"
                              "     3 -3 moveto 0 -3 3 0 180 arc stroke")},
    {0x10000, VARNELLE_PATTERN("ChainlinkFill", "-2 -3 2 3", "4", "6",
                               "     0.4 setlinewidth\n"
                               "     1 1 moveto 0 1 1 0 180 arc 0 -1 1 180 360 arc closepath stroke")},
    {0x20000, VARNELLE_PATTERN("PatioFill", "-3 -3 3 3", "6", "6",
                               "     0.4 setlinewidth\n"
                               "     2 0 moveto 0 0 2 0 360 arc closepath\n"
                               "     -3 0 moveto -2 0 lineto 2 0 moveto 3 0 lineto\n"
                               "     0 -3 moveto 0 -2 lineto 0 2 moveto 0 3 lineto stroke")},
    {0x40000, VARNELLE_PATTERN("WeaveFill", "-4 -4 4 4", "8", "8",
                               "     0.4 setlinewidth\n"
                               "     -4 -3 moveto 0 -3 lineto -4 -1 moveto 0 -1 lineto\n"
                               "     0 1 moveto 4 1 lineto 0 3 moveto 4 3 lineto\n"
                               "     1 -4 moveto 1 0 lineto 3 -4 moveto 3 0 lineto\n"
                               "     -3 0 moveto -3 4 lineto -1 0 moveto -1 4 lineto stroke")},
    {0x80000, VARNELLE_PATTERN("WavesFill", "-4 -4 4 4", "8", "8",
                               "     0.4 setlinewidth\n"
                               "     -4 0 moveto -2 0 2 180 360 arc 2 0 2 180 0 arcn stroke")},
};

#undef VARNELLE_PATTERN

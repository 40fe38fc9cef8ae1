/*
 * Turns pen settings, fill codes, fonts and colours into PostScript text appended to a DynString.
 * One table lookup serves both the drawing of a fill and its prolog flag, so the two agree on
 * which pattern procedure is needed. The PsState carries what is in force from call to call: its
 * dirty bits mark the pen settings still to be written, and filling can set one of them again. A
 * caller writes the pen settings first, then the path, and then calls PsStrokeFill, which uses the
 * path up.
 */
#include "images/vector/PsExport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "images/eps/PsNumbers.h"
#include "images/vector/CoordFormat.h"

namespace {

enum class FillFamily : u8 {
  None,
  Solid,
  RisingRight,
  RisingLeft,
  Crossed,
  Vertical,
  Horizontal,
  Grid,
  Dots,
  Plaid,
  Pattern
};

// Pattern and flag are filled in for the Pattern family alone; the spacing matters to the hatch
// and dot families.
struct FillRow {
  FillFamily family;
  float spacing;  // negative: the state's hatch spacing
  const char* pattern;
  u32 flag;
};

// Expects the code without its top bit. A code with no row, such as 0 or 50, gives None, so the
// shape gets no foreground fill. The flags share one word with PrologFeature and use 0x20 to
// 0x80000, between its 0x10 and 0x100000; a new pattern needs a bit that neither uses.
FillRow FillOf(u8 code) {
  switch (code) {
    case 1: return {FillFamily::Solid, 0, nullptr, 0};
    // Sloping lines are spaced along the horizontal but run at 45 degrees, so 2.8, 5.7 and 11.3
    // put them about 2, 4 and 8 points apart, like the upright families.
    case 2: return {FillFamily::RisingRight, 2.8f, nullptr, 0};
    case 3: return {FillFamily::RisingRight, 5.7f, nullptr, 0};
    case 4: return {FillFamily::RisingRight, 11.3f, nullptr, 0};
    case 5: return {FillFamily::Crossed, 2.8f, nullptr, 0};
    case 6: return {FillFamily::Crossed, 5.7f, nullptr, 0};
    case 7: return {FillFamily::Crossed, 11.3f, nullptr, 0};
    case 8: return {FillFamily::Vertical, 2, nullptr, 0};
    case 9: return {FillFamily::Vertical, 4, nullptr, 0};
    case 10: return {FillFamily::Vertical, 8, nullptr, 0};
    case 11: return {FillFamily::Dots, 16, nullptr, 0};
    case 12: return {FillFamily::Dots, 8, nullptr, 0};
    case 13: return {FillFamily::Dots, 4, nullptr, 0};
    case 14: return {FillFamily::Dots, 2, nullptr, 0};
    case 15: return {FillFamily::Dots, 1, nullptr, 0};
    case 16: return {FillFamily::Dots, 0.75f, nullptr, 0};
    case 20: return {FillFamily::Horizontal, 2, nullptr, 0};
    case 21: return {FillFamily::Horizontal, 4, nullptr, 0};
    case 22: return {FillFamily::Horizontal, 8, nullptr, 0};
    case 23: return {FillFamily::Grid, 2, nullptr, 0};
    case 24: return {FillFamily::Grid, 4, nullptr, 0};
    case 25: return {FillFamily::Grid, 8, nullptr, 0};
    case 26: return {FillFamily::RisingLeft, 2.8f, nullptr, 0};
    case 27: return {FillFamily::RisingLeft, 5.7f, nullptr, 0};
    case 28: return {FillFamily::RisingLeft, 11.4f, nullptr, 0};
    case 37: return {FillFamily::Pattern, 0, "BoxFill1", 0x20};
    // From here to 99 the -1 is only a mark: PsStrokeFill replaces a negative spacing with
    // HatchSpacing.
    case 94: return {FillFamily::Grid, -1, nullptr, 0};
    case 95: return {FillFamily::RisingLeft, -1, nullptr, 0};
    case 96: return {FillFamily::Crossed, -1, nullptr, 0};
    case 97: return {FillFamily::RisingRight, -1, nullptr, 0};
    case 98: return {FillFamily::Vertical, -1, nullptr, 0};
    case 99: return {FillFamily::Horizontal, -1, nullptr, 0};
    case 107: return {FillFamily::Pattern, 0, "BoxFill2", 0x40};
    case 108: return {FillFamily::Pattern, 0, "PlusFill", 0x80};
    case 109: return {FillFamily::Pattern, 0, "BallsFill", 0x100};
    case 110: return {FillFamily::Plaid, 10, nullptr, 0};
    case 111: return {FillFamily::Pattern, 0, "TriangleFill", 0x200};
    case 112: return {FillFamily::Pattern, 0, "SmSquareFill", 0x400};
    case 113: return {FillFamily::Pattern, 0, "BrickFill", 0x800};
    case 114: return {FillFamily::Pattern, 0, "DiagBrickFill", 0x1000};
    case 115: return {FillFamily::Pattern, 0, "HoneycombFill", 0x2000};
    case 116: return {FillFamily::Pattern, 0, "FishscaleFill", 0x4000};
    case 117: return {FillFamily::Pattern, 0, "ArchFill", 0x8000};
    case 118: return {FillFamily::Pattern, 0, "ChainlinkFill", 0x10000};
    case 119: return {FillFamily::Pattern, 0, "PatioFill", 0x20000};
    case 120: return {FillFamily::Pattern, 0, "WeaveFill", 0x40000};
    case 121: return {FillFamily::Pattern, 0, "WavesFill", 0x80000};
    default: return {FillFamily::None, 0, nullptr, 0};
  }
}

void AppendColourLine(DynString& out, RgbColour c) { AppendPsRgb(out, "\n", c, " setrgbcolor"); }

// Start, step and limit of a PostScript "for", then its body. The loop pushes its value before
// each pass, so here it serves as the x of moveto; in the horizontal format it is the y, and
// "exch" puts x beneath it.
const char* const kRisingFormat = "\n%2.2f %2.1f %2.2f {%2.2f moveto %2.2f %2.2f rlineto}";
const char* const kVerticalFormat = "\n%2.2f %2.1f %2.2f {%2.2f moveto 0 %2.2f rlineto}";
const char* const kHorizontalFormat = "\n%2.2f %2.1f %2.2f {%2.2f exch moveto %2.2f 0 rlineto}";

// The loops of a line or dot family; the caller closes the last one with "for".
void AppendLoops(DynString& out, FillFamily family, double s, double x1, double x2, double y1, double y2) {
  // The loops run over the box: one past any figure (its edges from infinities) would loop without
  // end. The shape clips the hatch, no figure reaches past 2e4 points, and a hatch of more than a
  // few thousand lines across is spaced wider.
  const auto reach = [](double v) { return v != v ? 0.0 : std::clamp(v, -2e4, 2e4); };
  x1 = reach(x1), x2 = reach(x2), y1 = reach(y1), y2 = reach(y2);
  // At least 1/5000 of width plus height: a box of 20000 by 20000 raises a spacing of 2 to 8,
  // while one of 100 by 100 needs only 0.04 and keeps its 2.
  s = std::max(PsFinite(s), (std::fabs(x2 - x1) + std::fabs(y2 - y1)) / 5000);
  const double w = x2 - x1;
  const double h = y2 - y1;
  switch (family) {
    // Starting h left of the box covers the upper left corner. For x 0 to 100 and y 0 to 50 the
    // starts run from -50, whose line ends at (0, 50). RisingLeft mirrors this and runs on to 150,
    // whose line ends at (100, 50).
    case FillFamily::RisingRight: out.AppendPrintf(kRisingFormat, x1 - h, s, x2, y1, h, h); break;
    case FillFamily::RisingLeft: out.AppendPrintf(kRisingFormat, x1, s, x2 + h, y1, -h, h); break;
    case FillFamily::Crossed:
      out.AppendPrintf(kRisingFormat, x1 - h, s, x2, y1, h, h);
      out += "for";
      out.AppendPrintf(kRisingFormat, x1, s, x2 + h, y1, -h, h);
      break;
    case FillFamily::Vertical: out.AppendPrintf(kVerticalFormat, x1, s, x2, y1, h); break;
    case FillFamily::Horizontal: out.AppendPrintf(kHorizontalFormat, y1, s, y2, x1, w); break;
    case FillFamily::Grid:
      out.AppendPrintf(kHorizontalFormat, y1, s, y2, x1, w);
      out += "for";
      out.AppendPrintf(kVerticalFormat, x1, s, x2, y1, h);
      break;
    case FillFamily::Dots:
      // The dash turns vertical lines into marks of 0.5 repeating every s. Each pass draws two
      // columns, the second s / 2 to the right and starting s / 2 lower, which staggers the dots:
      // with s = 8 the first has marks at y1 and y1 + 8, the second at y1 - 4 and y1 + 4. The clip
      // removes what falls below the shape.
      out.AppendPrintf(
          "\n[0.5 %2.1f] 0 setdash\n %2.2f %2.1f %2.2f {%2.2f moveto 0 %2.2f rlineto %2.2f %2.2f rmoveto 0 %2.2f "
          "rlineto}",
          s - 0.5, x1, s, x2, y1, h, s / 2, -s / 2 - h, h + s / 2);
      break;
    case FillFamily::Plaid:
      out.AppendPrintf("\n%2.2f %2.1f %2.2f {%2.2f exch moveto %2.2f 0 rlineto", y1, 10.0, y2, x1, w);
      out.AppendPrintf(" 0 %2.2f rmoveto %2.2f 0 rlineto", 5.0 / 3, -w);
      out.AppendPrintf(" 0 %2.2f rmoveto %2.2f 0 rlineto}for", 5.0 / 3, w);
      out.AppendPrintf("\n%2.2f %2.1f %2.2f {%2.2f moveto 0 %2.2f rlineto", x1, 10.0, x2, y1, h);
      out.AppendPrintf(" %2.2f 0 rmoveto 0 %2.2f rlineto", 5.0 / 3, -h);
      out.AppendPrintf(" %2.2f 0 rmoveto 0 %2.2f rlineto}", 5.0 / 3, h);
      break;
    default: break;
  }
}

}  // namespace

// The mask must match the one in PsStrokeFill: 37 and 165 (128 + 37) draw the same pattern and
// both need 0x20.
u32 FillStylePrologFlag(u8 fillStyle) { return FillOf(fillStyle & 0x7F).flag; }

// Style 0 means no line to PsStrokeFill but still yields a valid solid dash here, as does a style
// of 20 or more.
const char* PsDashPattern(u8 lineStyle) {
  static const char* const kDashes[20] = {
      "\n[]0",
      "\n[]0",
      "\n[12 4]0",
      "\n[2 2]0",
      "\n[8 3 2 3]0",
      "\n[8 8]0",
      "\n[6 2 2 2 2 2]0",
      "\n[4 4]0",
      "\n[8 2 3 2]0",
      "\n[14 2]0",
      "\n[1 1]0",
      "\n[1 3]0",
      "\n[3 5]0",
      "\n[8 2 4 2]0",
      "\n[2 2 10 2]0",
      "\n[10 2 2 2]0",
      "\n[10 2 2 2 2 2]0",
      "\n[12 4 12 4 4 4]0",
      "\n[12 2 12 2 3 2 3 2]0",
      "\n[1 2 1 2 1 5]0",
  };
  return lineStyle < 20 ? kDashes[lineStyle] : kDashes[0];
}

// Clearing the bits records the settings as in force, so the text must reach the output in order;
// if it were dropped, later objects would be drawn with the wrong pen.
void PsWritePenSettings(DynString& out, PsState& state) {
  if (state.Dirty & PsDirtyPenColour) AppendColourLine(out, state.PenColour);
  if (state.Dirty & PsDirtyLineStyle) {
    out += PsDashPattern(state.LineStyle);
    out += " setdash";
  }
  if (state.Dirty & PsDirtyLineCap) out.AppendPrintf("\n%u setlinecap", unsigned{state.LineCap});
  if (state.Dirty & PsDirtyLineJoin) out.AppendPrintf("\n%u setlinejoin", unsigned{state.LineJoin});
  if (state.Dirty & PsDirtyLineWidth) AppendFixed2(out, "\n", {state.LineWidth}, " setlinewidth");
  state.Dirty &=
      static_cast<u8>(~(PsDirtyPenColour | PsDirtyLineStyle | PsDirtyLineCap | PsDirtyLineJoin | PsDirtyLineWidth));
}

// Draws background, then fill, then line, so that the line lies on top. The path gives the shape;
// the bounds only set how far the hatch loops run. The state may come back changed, in its
// foreground colour or dirty bits.
void PsStrokeFill(float x1, float x2, float y1, float y2, DynString& out, PsState* state) {
  if (state == nullptr) {
    out += "\nstroke";
    return;
  }
  const bool line = state->LineStyle != 0;
  // Without a line the path is dropped: "stroke" would draw it in the pen left in force.
  const char* const finish = line ? "\nstroke" : "\nnewpath";
  if (state->FillStyle == 0) {
    out += finish;
    return;
  }
  // A hatch in its own background colour would not show, so the foreground is complemented: white
  // on white becomes black on white. The new colour stays in the state, and clearing the flag
  // keeps a later call from inverting again.
  if (state->InvertOnEqual && state->FillForeground == state->FillBackground) {
    state->FillForeground.Red = static_cast<u8>(~state->FillForeground.Red);
    state->FillForeground.Green = static_cast<u8>(~state->FillForeground.Green);
    state->FillForeground.Blue = static_cast<u8>(~state->FillForeground.Blue);
    state->InvertOnEqual = 0;
  }
  // The even-odd rule leaves holes where contours overlap, whatever their direction.
  const char* const fillOp = state->EvenOdd ? "\neofill" : "\nfill";
  const char* const clipOp = state->EvenOdd ? " eoclip" : " clip";
  // Above 128 the background is painted first: 130 is hatch 2 over a filled background, while
  // plain 2 lets what lies beneath show through. Painting uses up the path, and grestore brings it
  // back for the steps below.
  if (state->FillStyle > 128) {
    out += "\ngsave";
    AppendColourLine(out, state->FillBackground);
    out += fillOp;
    out += " grestore";
  }
  // Shapes given top below bottom still fill their area from its low corner.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const FillRow fill = FillOf(state->FillStyle & 0x7F);
  switch (fill.family) {
    case FillFamily::None: break;
    case FillFamily::Solid:
      // The line still needs the path and the pen colour, and the fill would take the one and
      // replace the other.
      if (line) out += "\ngsave";
      AppendColourLine(out, state->FillForeground);
      out += fillOp;
      if (line) {
        out += " grestore";
        break;
      }
      // The fill took the path and left its colour in force for the next stroke.
      state->Dirty |= PsDirtyPenColour;
      return;
    case FillFamily::Pattern: {
      const RgbColour c = state->FillForeground;
      out += "\ngsave";
      // Clipping leaves the path in place, so the plain "fill" below can use it; the clip already
      // keeps the even-odd holes. The colour goes on the stack before the pattern, as setpattern
      // expects for an uncoloured one.
      out += clipOp;
      out += "\n[/Pattern /DeviceRGB] setcolorspace";
      AppendPsRgb(out, "\n", c, " ");
      out += fill.pattern;
      out += " setpattern\nfill\ngrestore";
      break;
    }
    default: {
      // Clip, width, colour and dash of the hatch end with its grestore, with or without a line.
      const double s = fill.spacing < 0 ? state->HatchSpacing : fill.spacing;
      out += "\ngsave";
      out += clipOp;
      // The path outlives the clip, and without "newpath" the shape's outline would be stroked
      // along with the hatch. The grestore returns it for the final stroke.
      out += " newpath 0 setlinewidth\n";
      AppendColourLine(out, state->FillForeground);
      AppendLoops(out, fill.family, s, x1, x2, y1, y2);
      out += "for\nstroke grestore";
      break;
    }
  }
  out += finish;
}

// Sizes up to 0.005, which two decimals would show as zero, get no scalefont. Size 12 is written
// as 12 and 10.5 with two decimals, but above 50 the fraction is cut: 72.5 becomes 72.
void PsFontSelect(DynString& out, float size, const char* fontName) {
  out += "/";
  out += fontName;
  out += " findfont";
  if (size > 0.005f) {
    // Whole sizes are written as integers; one past an int's range (damage) as any other number.
    const bool whole = size > 50.0f || (size > 1.0f && std::fabs(size - std::trunc(size)) < 0.00999f);
    if (whole && size < static_cast<float>(INT_MAX)) {
      out += ' ';
      AppendPsInteger(out, static_cast<int>(size));
    } else {
      AppendFixed2(out, " ", {size}, "");
    }
    out += " scalefont";
  }
  out += " setfont";
}

void PsAppendRgb(DynString& out, RgbColour c) {
  AppendPsRgb(out, "", c, " setrgbcolor");
}

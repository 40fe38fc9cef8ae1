// Builds a drawing of N mixed objects (rectangles, rounded rectangles, ellipses, pies, polygons,
// curves, texts, paths) and writes it as an EPS figure: the yardstick of the vector export.
//
//   vector_export N OUT.eps     build and write
//   vector_export N -           build only (the memory the objects take)
//
// Exit status: 0 written, 2 the output could not be written, 3 wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "images/VectorImage.h"
#include "images/eps/EpsWriter.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorText.h"

namespace {

VectorObject* MakeObject(long i, PsState& state) {
  const float x = static_cast<float>(i % 100) * 6;
  const float y = static_cast<float>((i / 100) % 100) * 8;
  state.FillStyle = static_cast<u8>((i * 7) % 122);
  state.LineStyle = static_cast<u8>(i % 20);
  state.PenColour = {static_cast<u8>(i), static_cast<u8>(i >> 8), 0};
  switch (i % 8) {
    case 0: {
      auto* r = new VectorRectangle(y, y + 5, x, x + 4);
      r->SetAttributesFromState(state);
      return r;
    }
    case 1: {
      auto* r = new VectorRoundRect(y, y + 5, x, x + 4, 1, 2);
      r->SetAttributesFromState(state);
      return r;
    }
    case 2: {
      auto* e = new VectorEllipse(y, y + 5, x + 4, x);
      e->SetAttributesFromState(state);
      return e;
    }
    case 3: {
      auto* p = new VectorPie(y, y + 5, x + 4, x);
      p->EndAngle = 270;
      p->SetAttributesFromState(state);
      return p;
    }
    case 4: {
      auto* p = new VectorPolygon(6);
      for (int k = 0; k < 6; ++k) p->Points[k] = {x + (k % 3) * 2.0f, y + (k / 3) * 4.0f};
      p->Closed = 1;
      p->SetAttributesFromState(state);
      return p;
    }
    case 5: {
      auto* c = new VectorCurve(7);
      for (int k = 0; k < 7; ++k) c->Points[k] = {x + k * 0.6f, y + (k % 2) * 5.0f};
      c->SetAttributesFromState(state);
      return c;
    }
    case 6: {
      auto* t = new TextContainer;
      t->x = x;
      t->y = y;
      state.FontSize = 2;
      t->AddTimesText(i % 3 == 0 ? "caf\\'{e}" : "text", state);
      return t;
    }
    default: {
      auto* path = new VectorPath;
      for (int k = 0; k < 3; ++k) {
        auto* line = new VectorPolyLine(3);
        for (int j = 0; j < 3; ++j) line->Points[j] = {x + j * 1.0f + k, y + j * 1.5f};
        path->AddObject(line);
      }
      path->SetAttributesFromState(state);
      return path;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vector_export N OUT.eps|-\n", stderr);
    return 3;
  }
  const long n = std::atol(argv[1]);
  ImageObj image;
  auto* drawing = new VectorImage;
  PsState state;
  for (long i = 0; i < n; ++i) drawing->AddObject(MakeObject(i, state));
  image.AttachVecImg(drawing);
  image.Width = image.Height = 200;
  if (std::strcmp(argv[2], "-") == 0) return 0;
  return WriteImageEPS(argv[2], image) == 0 ? 0 : 2;
}

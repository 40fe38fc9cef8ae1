// Text elements with their tspans, as text runs placed along their lines, and image elements: a
// picture carried as a data URI or named by file, placed as a raster or as the drawing it holds.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <tuple>

#include "charsets/CharsetConverter.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "images/ImageFormats.h"
#include "images/VectorImage.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/Base64.h"
#include "pictures/ExternalImage.h"
#include "pictures/FigureBudget.h"
#include "pictures/PictureChain.h"
#include "pictures/PictureText.h"
#include "pictures/Pictures.h"
#include "pictures/svg/SvgReader.h"
#include "text/NamedEntities.h"
#include "utils/CharReader.h"

namespace {

bool IsBlank(i32 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first number of a coordinate list ("10 20 30" places the first character at 10).
bool FirstCoordinate(const SvgReader& reader, std::string_view name, float& value) {
  const std::string* text = reader.SvgAttribute(name);
  float read = 0;
  if (text == nullptr || !ParseSvgLength(*text, read) || std::isnan(read)) return false;
  value = read;
  return true;
}

}  // namespace

// The text element being read: the pen position, the run collecting characters, the blank waiting
// for the next character.
struct SvgTextState {
  float x = 0, y = 0;
  TextContainer* run = nullptr;
  bool pendingBlank = false;
  bool started = false;  // a character was placed: blanks before it are left out
  int anchor = 0;        // text-anchor: 0 start, 1 middle, 2 end
  SvgTransform transform;
  bool transformed = false;
  // Characters that the text font shows as single bytes, waiting to join the run at once: a run
  // grows by one piece rather than one a character.
  std::string plain;
};

void SvgReader::FlushSvgPlainText(SvgTextState& text) {
  if (text.plain.empty() || text.run == nullptr) return;
  text.run->AddTimesText(text.plain.c_str(), PaintState);
  text.plain.clear();
}

void SvgReader::FlushSvgTextRun(SvgTextState& text) {
  FlushSvgPlainText(text);
  TextContainer* run = text.run;
  text.run = nullptr;
  if (run == nullptr) return;
  if (run->IsEmpty()) {
    delete run;
    return;
  }
  float width = 0, height = 0;
  EstimateTextExtent(*run, width, height);
  // The estimate is in units of the runs' sizes, which stand for 1/2.66 of the font's size.
  const float advance = width * 2.66f;
  run->x = text.x - (text.anchor == 1 ? advance / 2 : text.anchor == 2 ? advance : 0.0f);
  run->y = text.y;
  text.x += advance;
  if (text.transformed) {
    float x = run->x, y = run->y;
    text.transform.TransformPoint(x, y);
    run->x = x;
    run->y = y;
    const double scale = text.transform.LengthScale();
    for (int i = 0; i < run->RunCount; ++i)
      if (run->Runs[i] != nullptr) run->Runs[i]->Size = static_cast<float>(run->Runs[i]->Size * scale);
    // SVG turns clockwise on its downward axis: on the page's upward one the angle changes sign.
    run->Angle = static_cast<float>(-std::atan2(text.transform.b, text.transform.a) * 180.0 / 3.14159265358979323846);
  }
  AddToDrawing(run);
}

void SvgReader::AddSvgCharacter(SvgTextState& text, u16 code, bool blank, bool withoutForm) {
  if (blank) {
    text.pendingBlank = text.started;
    return;
  }
  if (code == 0 && !withoutForm) return;
  if (text.run == nullptr) {
    text.run = new (std::nothrow) TextContainer;
    if (text.run == nullptr) return;
  }
  if (text.pendingBlank) PutSvgCharacter(text, ' ');
  text.pendingBlank = false;
  text.started = true;
  if (withoutForm) {
    FlushSvgPlainText(text);
    UnconvertedPsChar(*text.run, PaintState);
    return;
  }
  PutSvgCharacter(text, code);
}

void SvgReader::AddMarkupCharacter(SvgTextState& text, i32 c) {
  const u16 code = CharReader.Internal(c);
  AddSvgCharacter(text, code, IsBlank(c), code == 0 && c != 0);
}

bool SvgReader::AddDeclaredText(SvgTextState& text, std::string_view name) {
  const std::string* declared = DeclaredEntity(name);
  if (declared == nullptr || declaredOutput_ >= MaxDeclaredEntityOutput) return false;
  declaredOutput_ += declared->size();
  // The text is in the document's bytes, and in UTF-8 where the document is Unicode; the references
  // it holds to entities declared before it are replaced already.
  const TextEncoding encoding =
      CharReader.Encoding() == TextEncoding::SingleByte ? TextEncoding::SingleByte : TextEncoding::Utf8;
  ::CharReader chars(ByteView(std::string_view(*declared)), encoding);
  for (i32 c = chars.Next(); c >= 0; c = chars.Next()) {
    if (c == '&') {
      const std::string_view rest = std::string_view(*declared).substr(chars.Position());
      const std::size_t end = rest.substr(0, MaxEntityName + 1).find(';');
      if (end != std::string_view::npos) {
        AddSvgCharacter(text, SvgEntityCode(rest.substr(0, end)), false);
        chars.Bytes().Seek(chars.Position() + end + 1);
        continue;
      }
    }
    AddMarkupCharacter(text, c);
  }
  return true;
}

void SvgReader::PutSvgCharacter(SvgTextState& text, u16 code) {
  // What CharToPsText makes of a character the text font has, a backslash escaped.
  if (const u16 byte = PsCodeTable != nullptr ? PsCodeTable->ConvertCode(code) : 0; byte != 0 && byte < 0x100) {
    if (byte == '\\') text.plain += '\\';
    text.plain += static_cast<char>(byte);
    return;
  }
  FlushSvgPlainText(text);
  CharToPsText(*text.run, code, PsCodeTable, SymbolCodeTable, *this, PaintState);
}

void SvgReader::SvgTextPosition(SvgTextState& text) {
  float value = 0;
  const bool moves = SvgAttribute("x") != nullptr || SvgAttribute("y") != nullptr || SvgAttribute("dx") != nullptr ||
                     SvgAttribute("dy") != nullptr;
  if (moves) FlushSvgTextRun(text);
  if (FirstCoordinate(*this, "x", value)) text.x = value;
  if (FirstCoordinate(*this, "y", value)) text.y = value;
  if (FirstCoordinate(*this, "dx", value)) text.x += value;
  if (FirstCoordinate(*this, "dy", value)) text.y += value;
  std::string_view anchor;
  if (SvgProperty("text-anchor", anchor)) text.anchor = anchor == "middle" ? 1 : anchor == "end" ? 2 : 0;
}

void SvgReader::SvgTextPaint() {
  // Text is painted with its fill, which its tspans inherit with the font.
  ApplySvgPaint(PaintState, Opacity);
  PaintState.TextColour = BlendOnWhite(PaintState.FillForeground, Opacity.Fill * Opacity.Group);
}

void SvgReader::SvgText() {
  if (!HasContentToRead("text", "Text")) return;
  const PsState saved = PaintState;
  const SvgOpacity savedOpacity = Opacity;
  SvgTextState text;
  text.transformed = ElementTransform(text.transform);
  SvgTextPaint();
  SvgTextPosition(text);
  ++Depth;
  int spans = 0;  // tspans open
  std::vector<std::pair<PsState, SvgOpacity>> spanStates;
  for (;;) {
    const MarkupTokenKind kind = ReadMarkupToken(false);
    if (kind == MarkupTokenKind::End) break;
    if (kind == MarkupTokenKind::EndTag && TagName() == "text") break;
    switch (kind) {
      case MarkupTokenKind::Character:
      case MarkupTokenKind::WideCharacter:
        AddMarkupCharacter(text, TokenChar);
        break;
      case MarkupTokenKind::Entity:
        if (!AddDeclaredText(text, EntityName())) AddSvgCharacter(text, SvgEntityCode(EntityName()), false);
        break;
      case MarkupTokenKind::StartTag:
      case MarkupTokenKind::EmptyElement:
        if (TagName() == "tspan" && spans < MaxSvgNesting) {
          // A tspan's own font and colour make a run of their own; without x or y it goes on where
          // the text before it ended.
          FlushSvgTextRun(text);
          spanStates.emplace_back(PaintState, Opacity);
          SvgTextPaint();
          SvgTextPosition(text);
          if (kind == MarkupTokenKind::StartTag) {
            ++spans;
          } else {
            std::tie(PaintState, Opacity) = spanStates.back();
            spanStates.pop_back();
          }
        }
        break;
      case MarkupTokenKind::EndTag:
        if (TagName() == "tspan" && spans > 0) {
          FlushSvgTextRun(text);
          --spans;
          std::tie(PaintState, Opacity) = spanStates.back();
          spanStates.pop_back();
        }
        break;
      default: break;
    }
  }
  FlushSvgTextRun(text);
  --Depth;
  PaintState = saved;
  Opacity = savedOpacity;
  Describe("Text");
}

u16 SvgReader::SvgEntityCode(std::string_view name) {
  if (name == "apos") return '\'';
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF) return 0;
    CharsetConverter* unicode = GetCharsetConverter("unicodeTOinternal");
    return unicode != nullptr ? unicode->ConvertCode(static_cast<u16>(value)) : 0;
  }
  const int index = HtmlEntityIndex(name);
  if (index < 0 || EntityCharset == nullptr) return 0;
  return EntityCharset->ConvertCode(static_cast<u16>(index));
}

void SvgReader::SvgImage() {
  float x = 0, y = 0, width = 0, height = 0;
  SvgFloatAttribute("x", x);
  SvgFloatAttribute("y", y);
  SvgFloatAttribute("width", width);
  SvgFloatAttribute("height", height);
  const std::string* source = SvgAttribute("xlink:href");
  if (source == nullptr) source = SvgAttribute("href");
  if (source == nullptr) source = SvgAttribute("src");
  if (source == nullptr) source = SvgAttribute("SRC");
  if (source == nullptr) {
    Describe("!Image");
    return;
  }
  ImageObj image;
  DynString shown;
  if (const DataUriRow* row = FindDataUri(*source)) {
    if (!MayReadPicture(nullptr, "data:")) {
      ContentLeftOut = true;
      Describe("!Image");
      return;
    }
    const std::string bytes = DataUriBytes(*source, *row);
    PictureBytes picture;
    picture.bytes = ByteView(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    picture.extension = row->extension;
    image = ReadPicture(*this, picture, shown);
  } else if (!source->starts_with("data:")) {
    // A picture named by file: beside the drawing, then along the image search path.
    std::string name = *source;
    if (name.starts_with("file://")) name.erase(0, 7);
    shown = name.c_str();
    std::error_code error;
    const std::filesystem::path beside = std::filesystem::path(BaseDirectory) / name;
    const bool besideDrawing = !BaseDirectory.empty() && !std::filesystem::path(name).is_absolute() &&
                               std::filesystem::is_regular_file(beside, error);
    const std::string file = besideDrawing ? beside.string() : name;
    if (!MayReadPicture(file.c_str(), name.c_str())) {
      ContentLeftOut = true;
      Describe("!Image");
      return;
    }
    image = ReadPictureFileOnce(file.c_str(), [&] {
      return besideDrawing ? LoadImage(file.c_str()) : ReadExternalImage(*this, file.c_str());
    });
  }
  if (!image.IsEmpty()) {
    ReduceLargePicture(*this, image, shown.Text());
    ReportDamagedRasters(*this, image, shown.Text());
  }
  if (!PlaceSvgImage(image, x, y, width, height)) {
    if (!shown.IsEmpty() && ShowMessageOfKind(N_("Cannot load image file")))
      ReportSvg(_("\nError: Cannot load image file: \"%s\"."), shown.Text());
    Describe("!Image");
    return;
  }
  Describe("Image");
}

bool SvgReader::PlaceSvgImage(const ImageObj& image, float x, float y, float width, float height) {
  if (image.IsEmpty()) return false;
  SvgTransform transform;
  const bool transformed = ElementTransform(transform);
  if (image.Raster != nullptr) {
    // Without a size the picture takes its own, one pixel a unit: the size it had before any
    // reduction.
    const std::optional<RasterReduction> reduced = FindRasterReduction(image);
    if (width <= 0) width = static_cast<float>(reduced ? reduced->Width : image.Raster->GetSize());
    if (height <= 0) height = static_cast<float>(reduced ? reduced->Height : image.Raster->RowCount());
    auto* raster = new (std::nothrow) VectorRaster(x + width / 2, y + height / 2, width, height, 0.0f);
    if (raster == nullptr) return false;
    // The drawing's y axis points down until the picture is finished: the raster's top edge is its
    // upper row there too.
    raster->TopY = y;
    raster->AttachRaster(image.Raster);
    raster->AttachPalette(image.Palette);
    if (transformed) raster->Transform(transform);
    AddToDrawing(raster);
    return true;
  }
  if (image.VecImage == nullptr) return false;
  // A drawing (an SVG or metafile picture) is fitted into the rectangle: its objects stand on an
  // upward axis, ours on a downward one.
  FloatBBox box;
  image.VecImage->CalcBBox(box);
  if (box.IsEmpty() || box.MaxX <= box.MinX || box.MaxY <= box.MinY) return false;
  if (width <= 0) width = static_cast<float>(box.MaxX - box.MinX);
  if (height <= 0) height = static_cast<float>(box.MaxY - box.MinY);
  // A picture past the drawing's room is left out before it is copied.
  const u64 count = DrawnCount(*image.VecImage);
  if (!FitsDrawing(count)) return true;
  VectorObject* clone = image.VecImage->VectorList::Clone();
  auto* objects = dynamic_cast<VectorList*>(clone);
  if (objects == nullptr) {
    delete clone;
    return false;
  }
  SvgTransform fit;
  fit.a = width / (box.MaxX - box.MinX);
  fit.d = -height / (box.MaxY - box.MinY);
  fit.e = x - box.MinX * fit.a;
  fit.f = y + height - box.MinY * fit.d;
  if (transformed) {
    fit = transform.After(fit);
    ScaleLineWidths(*objects, transform.LengthScale());
  }
  objects->Transform(fit);
  AddToDrawing(objects, count);
  return true;
}

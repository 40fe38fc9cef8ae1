// Drawn objects of Word 97 documents: a shape stands in the text as character 8, anchored at its
// character position by the shape tables of the body and of the headers (a position, then the
// shape's id and its place on the page). The shapes themselves are the drawings' records: a
// shape's record names its id, and its properties may hold text of its own (WordArt: a watermark,
// a banner) or name the text box whose words the text box story holds. A shape with text of its
// own converts that text where it stands; a text box shape writes nothing there (its words follow
// in the text box story); any other shape stands as the placeholder figure.
#include <algorithm>

#include "charsets/latex/CharToLatex.h"
#include "core/TextHandlers.h"
#include "readers/office/WordReader.h"

namespace {

// One shape anchor: its id, then its place (four 32-bit values), flags and a count.
constexpr u32 AnchorSize = 26;
// The record types of the drawings: a shape's container, its id record and its properties.
constexpr u16 ShapeRecord = 0xF00A;
constexpr u16 PropertiesRecord = 0xF00B;
// Properties: the text box a shape shows, and WordArt's text.
constexpr u16 TextBoxProperty = 0x0080;
constexpr u16 DrawingTextProperty = 0x00C0;
// A drawing's text is read at most this far.
constexpr u32 DrawingTextLimit = 64 * 1024;

std::vector<WordShapeAnchor> ReadAnchors(ByteView bytes) {
  std::vector<WordShapeAnchor> anchors;
  if (bytes.Size() < 4 + AnchorSize) return anchors;
  const u64 count = (bytes.Size() - 4) / (4 + AnchorSize);
  ByteView positions = bytes.Sub(0, 4 * (count + 1)), shapes = bytes.From(4 * (count + 1));
  for (u64 i = 0; i < count; ++i) {
    const u32 cp = positions.LE32();
    const u32 spid = shapes.LE32();
    shapes.Skip(AnchorSize - 4);
    if (positions.Failed() || shapes.Failed()) break;
    anchors.push_back({cp, spid});
  }
  std::sort(anchors.begin(), anchors.end(), [](const auto& a, const auto& b) { return a.cp < b.cp; });
  return anchors;
}

}  // namespace

void WordReader::ReadDrawings(const ByteView& anchorsMain, const ByteView& anchorsHeaders, const ByteView& drawings) {
  shapesMain_ = ReadAnchors(anchorsMain);
  shapesHeaders_ = ReadAnchors(anchorsHeaders);
  if (shapesMain_.empty() && shapesHeaders_.empty()) return;
  // The records one after another: a container's records follow its header, so the walk steps into
  // every container and over every other record. The drawings of the body and of the headers each
  // follow one byte that says which they are: a place where no record header fits is stepped over
  // one byte at a time. Every step moves on by at least a byte.
  bool haveShape = false;
  u32 spid = 0;
  for (u64 at = 0; at + 8 <= drawings.Size();) {
    ByteView header = drawings.Sub(at, 8);
    const u16 versionAndInstance = header.LE16();
    const u16 type = header.LE16();
    const u32 length = header.LE32();
    if (type < 0xF000 || type > 0xF122) {
      ++at;
      continue;
    }
    if ((versionAndInstance & 0xF) == 0xF) {
      at += 8;
      continue;
    }
    ByteView data = drawings.Sub(at + 8, length);
    at += 8 + static_cast<u64>(length);
    if (data.Failed()) break;
    if (type == ShapeRecord) {
      spid = data.LE32();
      haveShape = !data.Failed();
    } else if (type == PropertiesRecord && haveShape) {
      // The properties' table (six bytes each), then the data of the complex ones in their order.
      const u32 count = versionAndInstance >> 4;
      u64 complexAt = static_cast<u64>(count) * 6;
      for (u32 i = 0; i < count && data.Has(6); ++i) {
        const u16 id = data.LE16();
        const u32 value = data.LE32();
        const bool complex = (id & 0x8000) != 0;
        if ((id & 0x3FFF) == TextBoxProperty) textBoxShapes_.insert(spid);
        if ((id & 0x3FFF) == DrawingTextProperty && complex) {
          ByteView text = data.Sub(complexAt, std::min<u32>(value, DrawingTextLimit));
          std::u16string& wide = shapeTexts_[spid];
          wide.clear();
          while (text.Has(2)) {
            const u16 c = text.LE16();
            if (c == 0) break;
            wide += static_cast<char16_t>(c);
          }
        }
        if (complex) complexAt += value;
      }
      haveShape = false;
    }
  }
}

void WordReader::WordDrawnObject() {
  Describe("!Drawn object");
  if (storyShapes_ != nullptr && cp_ >= storyBegin_) {
    const u32 cp = cp_ - storyBegin_;
    const auto anchor = std::lower_bound(storyShapes_->begin(), storyShapes_->end(), cp,
                                         [](const WordShapeAnchor& a, u32 value) { return a.cp < value; });
    if (anchor != storyShapes_->end() && anchor->cp == cp) {
      if (const auto text = shapeTexts_.find(anchor->spid); text != shapeTexts_.end() && !text->second.empty()) {
        Describe("Drawing text");
        WantedScript = ScriptLatin;
        for (char16_t c : text->second) {
          if (c < 32) {
            if (c == 10 || c == 11 || c == 13) HardReturn(*this);
            continue;
          }
          CharacterStr(*this, c == ' ' ? " " : CharToLatex(c, this, unicode_).Text());
        }
        return;
      }
      if (textBoxShapes_.contains(anchor->spid)) {
        Describe("Text box");
        return;
      }
    }
  }
  WordObjectPlaceholder();
}

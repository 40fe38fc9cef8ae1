#include "tests/support/DviText.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Washington's Cyrillic encoding, code by code in UTF-8, as LaTeX's OT2 encoding names it: the
// letters that the fonts' ligatures make of the transliteration ("Zh", "shch", "Ya") among them.
// The accents (\" at 32, \U at 36, \' at 38, \u at 64), which TeX sets as characters of their
// own, read as nothing.
constexpr const char* Ot2[128] = {
    "\u040A", "\u0409", "\u040F", "\u042D", "\u0406", "\u0404", "\u0402", "\u040B",  //   0 Њ Љ Џ Э І Є Ђ Ћ
    "\u045A", "\u0459", "\u045F", "\u044D", "\u0456", "\u0454", "\u0452", "\u045B",  //   8 њ љ џ э і є ђ ћ
    "\u042E", "\u0416", "\u0419", "\u0401", "\u0474", "\u0472", "\u0405", "\u042F",  //  16 Ю Ж Й Ё Ѵ Ѳ Ѕ Я
    "\u044E", "\u0436", "\u0439", "\u0451", "\u0475", "\u0473", "\u0455", "\u044F",  //  24 ю ж й ё ѵ ѳ ѕ я
    "",       "!",      "\u201D", "\u0462", "",       "%",      "",       "\u2019",  //  32 ¨ ! ” Ѣ ˘ % ´ ’
    "(",      ")",      "*",      "\u0463", ",",      "-",      ".",      "/",       //  40 ( ) * ѣ , - . /
    "0",      "1",      "2",      "3",      "4",      "5",      "6",      "7",       //  48
    "8",      "9",      ":",      ";",      "\u00AB", "\u0131", "\u00BB", "?",       //  56 8 9 : ; « ı » ?
    "",       "\u0410", "\u0411", "\u0426", "\u0414", "\u0415", "\u0424", "\u0413",  //  64 ˘ А Б Ц Д Е Ф Г
    "\u0425", "\u0418", "\u0408", "\u041A", "\u041B", "\u041C", "\u041D", "\u041E",  //  72 Х И Ј К Л М Н О
    "\u041F", "\u0427", "\u0420", "\u0421", "\u0422", "\u0423", "\u0412", "\u0429",  //  80 П Ч Р С Т У В Щ
    "\u0428", "\u042B", "\u0417", "[",      "\u201C", "]",      "\u042C", "\u042A",  //  88 Ш Ы З [ “ ] Ь Ъ
    "\u2018", "\u0430", "\u0431", "\u0446", "\u0434", "\u0435", "\u0444", "\u0433",  //  96 ‘ а б ц д е ф г
    "\u0445", "\u0438", "\u0458", "\u043A", "\u043B", "\u043C", "\u043D", "\u043E",  // 104 х и ј к л м н о
    "\u043F", "\u0447", "\u0440", "\u0441", "\u0442", "\u0443", "\u0432", "\u0449",  // 112 п ч р с т у в щ
    "\u0448", "\u044B", "\u0437", "\u2013", "\u2014", "\u2116", "\u044C", "\u044A",  // 120 ш ы з – — № ь ъ
};

// Whether the font is one of Washington's encoding: the AMS's wncyr and its family, and the LH
// bundle's wnr, wnbx, wnss, ... with their variants lwnss, iwntt, ilwnss.
bool IsOt2Font(std::string_view name) {
  if (name.starts_with('i')) name.remove_prefix(1);
  if (name.starts_with('l')) name.remove_prefix(1);
  return name.starts_with("wn");
}

// The DVI file's bytes from a place on, each read checked against the file's end.
class DviBytes {
 public:
  explicit DviBytes(std::string_view bytes) : bytes_(bytes) {}
  bool Unsigned(std::size_t size, std::uint32_t& value) {
    if (size > 4 || bytes_.size() - at_ < size) return false;
    value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  bool Signed(std::size_t size, std::int32_t& value) {
    std::uint32_t raw = 0;
    if (size == 0 || !Unsigned(size, raw)) return false;
    const std::uint32_t sign = 1u << (8 * size - 1);
    value = static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign));
    return true;
  }
  bool Text(std::size_t size, std::string_view& text) {
    if (bytes_.size() - at_ < size) return false;
    text = bytes_.substr(at_, size);
    at_ += size;
    return true;
  }
  bool Skip(std::size_t size) {
    std::string_view ignored;
    return Text(size, ignored);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct Font {
  bool cyrillic = false;
  // A font of Latin text (Computer Modern's text and math italic fonts, the EC fonts), whose codes
  // of letters and digits are the ASCII ones; its symbol, extension and companion fonts set other
  // signs there.
  bool latin = false;
  std::int32_t size = 0;  // in the file's units, as its moves
};

bool IsLatinFont(std::string_view name) {
  if (name.starts_with("ec")) return true;
  if (!name.starts_with("cm")) return false;
  for (const char* symbols : {"cmsy", "cmbsy", "cmex"})
    if (name.starts_with(symbols)) return false;
  return true;
}

// Gathers the Cyrillic letters as the file sets them, with a blank between two words.
class CyrillicWords {
 public:
  // A character of the current font.
  void Set(const Font* font, std::uint32_t code) {
    if (font == nullptr || !font->cyrillic || code >= 128) {
      Apart();
      return;
    }
    if (*Ot2[code] == '\0') {
      // An accent stands where its letter does: the kerns around it move back over it.
      afterAccent_ = true;
      return;
    }
    // A move of more than a sixth of the font's size is a space: kerns and italic corrections
    // are smaller, a space shrunk as far as TeX shrinks one is larger.
    if (!afterAccent_ && std::abs(moved_) * 6 > font->size) apart_ = true;
    if (apart_ && !text_.empty()) text_ += ' ';
    text_ += Ot2[code];
    apart_ = afterAccent_ = false;
    moved_ = 0;
  }
  void MoveRight(std::int32_t by) { moved_ += by; }
  // A line's end, a rule, a page's end, text in another font.
  void Apart() {
    apart_ = true;
    afterAccent_ = false;
    moved_ = 0;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool apart_ = false;
  bool afterAccent_ = false;
  std::int64_t moved_ = 0;
};

// Walks the pages of a DVI file, telling reader each character set (Set), each move to the right
// (MoveRight) and each break between words that is no horizontal move (Apart).
template <typename Reader>
void WalkDvi(const std::string& dvi, Reader& words) {
  DviBytes in(dvi);
  std::map<std::uint32_t, Font> fonts;
  const Font* font = nullptr;
  // The spacing registers w and x, which push and pop save and restore.
  struct Spacing {
    std::int32_t w = 0, x = 0;
  };
  Spacing spacing;
  std::vector<Spacing> saved;
  const auto selectFont = [&](std::uint32_t number) {
    const auto found = fonts.find(number);
    font = found == fonts.end() ? nullptr : &found->second;
  };
  // A file cut short or holding a code DVI does not define ends the reading: what it set so far stays.
  std::uint32_t op = 0;
  while (in.Unsigned(1, op)) {
    std::uint32_t value = 0;
    std::int32_t move = 0;
    if (op <= 127) {
      words.Set(font, op);
    } else if (op <= 131 || (op >= 133 && op <= 136)) {  // set1-4, put1-4
      if (!in.Unsigned(op <= 131 ? op - 127 : op - 132, value)) break;
      words.Set(font, value);
    } else if (op == 132 || op == 137) {  // set_rule, put_rule
      if (!in.Skip(8)) break;
      words.Apart();
    } else if (op == 138) {  // nop
    } else if (op == 139) {  // bop
      if (!in.Skip(44)) break;
      words.Apart();
      saved.clear();
      spacing = {};
    } else if (op == 140) {  // eop
      words.Apart();
    } else if (op == 141) {  // push
      saved.push_back(spacing);
    } else if (op == 142) {  // pop
      if (saved.empty()) break;
      spacing = saved.back();
      saved.pop_back();
    } else if (op <= 146) {  // right1-4
      if (!in.Signed(op - 142, move)) break;
      words.MoveRight(move);
    } else if (op <= 151) {  // w0, w1-4
      if (op > 147 && !in.Signed(op - 147, spacing.w)) break;
      words.MoveRight(spacing.w);
    } else if (op <= 156) {  // x0, x1-4
      if (op > 152 && !in.Signed(op - 152, spacing.x)) break;
      words.MoveRight(spacing.x);
    } else if (op <= 170) {  // down1-4, y0, y1-4, z0, z1-4
      const std::uint32_t size = op <= 160 ? op - 156 : op <= 165 ? op - 161 : op - 166;
      if (!in.Skip(size)) break;
      words.Apart();
    } else if (op <= 234) {  // fnt_num_0-63
      selectFont(op - 171);
    } else if (op <= 238) {  // fnt1-4
      if (!in.Unsigned(op - 234, value)) break;
      selectFont(value);
    } else if (op <= 242) {  // xxx1-4: a special
      if (!in.Unsigned(op - 238, value) || !in.Skip(value)) break;
    } else if (op <= 246) {  // fnt_def1-4
      std::uint32_t number = 0, size = 0, area = 0, length = 0;
      std::string_view name;
      if (!in.Unsigned(op - 242, number) || !in.Skip(4) || !in.Unsigned(4, size) || !in.Skip(4) ||
          !in.Unsigned(1, area) || !in.Unsigned(1, length) || !in.Skip(area) || !in.Text(length, name))
        break;
      fonts[number] = {IsOt2Font(name), IsLatinFont(name), static_cast<std::int32_t>(size)};
    } else if (op == 247) {  // pre
      std::uint32_t comment = 0;
      if (!in.Skip(13) || !in.Unsigned(1, comment) || !in.Skip(comment)) break;
    } else {  // post: the pages are over
      break;
    }
  }
}

// Gathers the letters and digits that Latin fonts set.
class LatinLetters {
 public:
  void Set(const Font* font, std::uint32_t code) {
    if (font != nullptr && font->latin && code < 128 && std::isalnum(static_cast<int>(code)))
      text_ += static_cast<char>(code);
  }
  void MoveRight(std::int32_t) {}
  void Apart() {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

std::string CyrillicText(const std::string& dvi) {
  CyrillicWords words;
  WalkDvi(dvi, words);
  return words.Text();
}

std::string LatinLettersOnPages(const std::string& dvi) {
  LatinLetters letters;
  WalkDvi(dvi, letters);
  return letters.Text();
}

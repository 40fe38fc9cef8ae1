#include "pictures/svg/SvgAttributes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

std::string_view Trimmed(std::string_view text) {
  SkipBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The number at the start of the text: sign, digits, fraction, exponent. A plain decimal (no
// exponent) keeps its digits as an integer while they fit one, and how many stand after the point.
struct ScannedNumber {
  std::size_t length = 0;  // 0 when no number stands there
  u64 digits = 0;
  int significant = 0;
  int fraction = 0;
  bool plain = true;
};

ScannedNumber ScanNumber(std::string_view text) {
  ScannedNumber number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  const auto take = [&number](char c) {
    if (number.significant == 19) {
      number.plain = false;  // past what the integer holds
      return;
    }
    number.digits = number.digits * 10 + static_cast<u64>(c - '0');
    if (number.digits != 0) ++number.significant;
  };
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) take(text[i]);
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits, ++number.fraction) take(text[i]);
  }
  if (digits == 0) return number;
  // An exponent only when digits follow: "1em" is a number and its unit.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
      number.plain = false;
    }
  }
  number.length = i;
  return number;
}

// Powers of ten that a double holds exactly.
constexpr double ExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal whose digits make an integer a double holds exactly (up to 2^53), divided by an
// exact power of ten: one rounding, so the same double as from_chars gives, at a fraction of its
// cost. Drawings are made of such numbers. False for any other; past 63 characters the slow path
// cuts the text as strtod's buffer does.
bool PlainDecimal(std::string_view text, const ScannedNumber& number, double& value) {
  if (!number.plain || text.size() > 63 || number.digits > u64{1} << 53 ||
      number.fraction >= static_cast<int>(std::size(ExactTens)))
    return false;
  value = static_cast<double>(number.digits) / ExactTens[number.fraction];
  if (text.front() == '-') value = -value;
  return true;
}

// The number of the given length, converted without locale and without reading past it, as strtod
// reads its first 63 characters. Values beyond a float become the largest float of their sign: a
// figure cannot use them, and infinities would make every box and transform after them useless.
float ConvertNumber(std::string_view text, const ScannedNumber& number) {
  if (double plain = 0; PlainDecimal(text, number, plain)) return static_cast<float>(plain);
  char buffer[64];
  text = text.substr(0, sizeof buffer - 1);
  // from_chars rounds as strtod does, without its locale and its arbitrary precision; it takes no
  // plus sign, and leaves a value past a double to strtod, which says what it becomes.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  double value = 0;
  if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc{}) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    value = std::strtod(buffer, nullptr);
  }
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -3.0e38, 3.0e38));
}

// A colour component of rgb(): a number, or a percentage of 255; clamped to 0-255.
bool ReadComponent(std::string_view& text, u8& component) {
  SkipBlanks(text);
  float value = 0;
  if (!ParseSvgNumber(text, value) || std::isnan(value)) return false;
  if (!text.empty() && text.front() == '%') {
    text.remove_prefix(1);
    value = value * 255.0f / 100.0f;
  }
  component = static_cast<u8>(std::lround(std::clamp(value, 0.0f, 255.0f)));
  SkipBlanks(text);
  if (!text.empty() && text.front() == ',') text.remove_prefix(1);
  return true;
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SvgTransform::TransformPoint(float& x, float& y) {
  const double x0 = x, y0 = y;
  // Transforms nested deep enough throw a point past every page, or past every number a float
  // holds: it becomes one just past the pages, which the drawing drops.
  x = BoundedCoordinate(a * x0 + c * y0 + e);
  y = BoundedCoordinate(b * x0 + d * y0 + f);
}

SvgTransform SvgTransform::After(const SvgTransform& first) const {
  SvgTransform m;
  m.a = a * first.a + c * first.b;
  m.b = b * first.a + d * first.b;
  m.c = a * first.c + c * first.d;
  m.d = b * first.c + d * first.d;
  m.e = a * first.e + c * first.f + e;
  m.f = b * first.e + d * first.f + f;
  return m;
}

// Bounded like the points: a map that throws them past every page widens pens no further.
double SvgTransform::LengthScale() const {
  const double scale = std::sqrt(std::fabs(a * d - b * c));
  return scale <= FarthestCoordinate ? scale : FarthestCoordinate;
}

bool ParseSvgNumber(std::string_view& cursor, float& value) {
  std::string_view text = cursor;
  SkipBlanks(text);
  const ScannedNumber number = ScanNumber(text);
  const std::size_t length = number.length;
  if (length == 0) {
    if (text.starts_with("nan")) {
      value = std::nanf("");
      cursor = text.substr(3);
      SkipBlanks(cursor);
      return true;
    }
    value = 0.0f;
    return false;
  }
  value = ConvertNumber(text.substr(0, length), number);
  cursor = text.substr(length);
  SkipBlanks(cursor);
  return true;
}

bool ParseSvgLength(std::string_view text, float& value) {
  SkipBlanks(text);
  float number = 0;
  if (!ParseSvgNumber(text, number)) return false;
  struct Unit {
    const char* name;
    float factor;
  };
  static constexpr Unit units[] = {
      {"px", 1.0f}, {"in", 96.0f}, {"cm", 96.0f / 2.54f}, {"mm", 96.0f / 25.4f}, {"pt", 96.0f / 72.0f}, {"pc", 16.0f},
  };
  for (const Unit& unit : units)
    if (text.starts_with(unit.name)) {
      number *= unit.factor;
      break;
    }
  value = number;
  return true;
}

bool ParseSvgOpacity(std::string_view text, float& value) {
  SkipBlanks(text);
  float number = 0;
  if (!ParseSvgNumber(text, number) || std::isnan(number)) return false;
  if (text.starts_with("%")) number /= 100;
  value = std::clamp(number, 0.0f, 1.0f);
  return true;
}

RgbColour BlendOnWhite(RgbColour colour, float alpha) {
  auto blend = [alpha](u8 c) { return static_cast<u8>(std::lround(c * alpha + 255 * (1 - alpha))); };
  return {blend(colour.Red), blend(colour.Green), blend(colour.Blue)};
}

SvgPaint ParseSvgColour(RgbColour& colour, std::string_view text) {
  text = Trimmed(text);
  if (text.starts_with("rgb")) {
    text.remove_prefix(3);
    SkipBlanks(text);
    if (text.empty() || text.front() != '(') return SvgPaint::NotColour;
    text.remove_prefix(1);
    RgbColour read;
    if (!ReadComponent(text, read.Red) || !ReadComponent(text, read.Green) || !ReadComponent(text, read.Blue))
      return SvgPaint::NotColour;
    colour = read;
    return SvgPaint::Colour;
  }
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
    int digits[6];
    std::size_t count = 0;
    while (count < text.size() && count < 7 && HexValue(text[count]) >= 0) {
      if (count < 6) digits[count] = HexValue(text[count]);
      ++count;
    }
    if (count == 3) {
      colour = {static_cast<u8>(digits[0] * 17), static_cast<u8>(digits[1] * 17), static_cast<u8>(digits[2] * 17)};
      return SvgPaint::Colour;
    }
    if (count == 6) {
      colour = {static_cast<u8>(digits[0] * 16 + digits[1]), static_cast<u8>(digits[2] * 16 + digits[3]),
                static_cast<u8>(digits[4] * 16 + digits[5])};
      return SvgPaint::Colour;
    }
    return SvgPaint::NotColour;
  }
  std::size_t letters = 0;
  while (letters < text.size() && IsLetter(text[letters])) ++letters;
  const std::string_view word = text.substr(0, letters);
  if (word.empty()) return SvgPaint::NotColour;
  if (word == "none") return SvgPaint::None;
  const SvgColourName* end = SvgColourNames + SvgColourCount;
  const SvgColourName* found = std::lower_bound(SvgColourNames, end, word,
                                                [](const SvgColourName& row, std::string_view key) { return row.name < key; });
  if (found == end || found->name != word) return SvgPaint::NotColour;
  colour = {static_cast<u8>(found->value >> 16), static_cast<u8>(found->value >> 8), static_cast<u8>(found->value)};
  return SvgPaint::Colour;
}

std::string_view SvgReferenceId(std::string_view text) {
  text = Trimmed(text);
  if (!text.starts_with("url(#")) return {};
  text.remove_prefix(5);
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return {};
  return Trimmed(text.substr(0, close));
}

SvgPaint ParseSvgPaint(RgbColour& colour, std::string_view text) {
  if (Trimmed(text).starts_with("url(#")) return SvgPaint::Reference;
  return ParseSvgColour(colour, text);
}

int SvgLineCap(std::string_view text) {
  text = Trimmed(text);
  return text == "butt" ? 0 : text == "round" ? 1 : text == "square" ? 2 : -1;
}

int SvgLineJoin(std::string_view text) {
  text = Trimmed(text);
  return text == "miter" || text == "miter-clip" ? 0 : text == "round" ? 1 : text == "bevel" ? 2 : -1;
}

bool NextSvgDeclaration(std::string_view& style, std::string_view& name, std::string_view& value) {
  while (!style.empty()) {
    const std::size_t end = std::min(style.find(';'), style.size());
    const std::string_view declaration = style.substr(0, end);
    style.remove_prefix(std::min(end + 1, style.size()));
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    name = Trimmed(declaration.substr(0, colon));
    value = Trimmed(declaration.substr(colon + 1));
    // "!important" has no weight here beyond the order.
    if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) value = Trimmed(value.substr(0, bang));
    return true;
  }
  return false;
}

bool SvgStyleProperty(std::string_view style, std::string_view name, std::string_view& value) {
  bool found = false;
  std::string_view key, declared;
  while (NextSvgDeclaration(style, key, declared)) {
    if (key != name) continue;
    value = declared;
    found = true;
  }
  return found;
}

std::vector<FloatPoint> ParseSvgPoints(std::string_view text) {
  std::vector<FloatPoint> points;
  float pending = 0;
  bool half = false;
  while (!text.empty()) {
    float value = 0;
    if (IsBlank(text.front()) || text.front() == ',' || !ParseSvgNumber(text, value)) {
      // Whatever is no number is stepped over, one character at a time.
      if (!text.empty()) text.remove_prefix(1);
      continue;
    }
    if (std::isnan(value)) value = 0.0f;
    if (half) points.push_back({pending, value});
    else pending = value;
    half = !half;
  }
  return points;
}

bool ParseSvgTransform(std::string_view text, SvgTransform& transform, std::string& problem) {
  problem.clear();
  transform = SvgTransform();
  SkipBlanks(text);
  if (text.empty()) return false;
  constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;
  while (!text.empty()) {
    if (IsBlank(text.front()) || text.front() == ',') {
      text.remove_prefix(1);
      continue;
    }
    const std::string_view item = text;
    std::size_t letters = 0;
    while (letters < text.size() && IsLetter(text[letters])) ++letters;
    const std::string_view keyword = text.substr(0, letters);
    text.remove_prefix(letters);
    SkipBlanks(text);
    // The numbers between the brackets.
    float numbers[6];
    int count = 0;
    bool usable = !keyword.empty() && !text.empty() && text.front() == '(';
    if (usable) {
      text.remove_prefix(1);
      while (count < 6 && ParseSvgNumber(text, numbers[count])) {
        if (!std::isfinite(numbers[count])) usable = false;
        ++count;
        if (!text.empty() && text.front() == ',') text.remove_prefix(1);
      }
      SkipBlanks(text);
      usable = usable && !text.empty() && text.front() == ')';
    }
    SvgTransform m;
    if (usable) {
      if (keyword == "matrix" && count == 6) {
        m.a = numbers[0], m.b = numbers[1], m.c = numbers[2], m.d = numbers[3], m.e = numbers[4], m.f = numbers[5];
      } else if (keyword == "translate" && (count == 1 || count == 2)) {
        m.e = numbers[0];
        m.f = count == 2 ? numbers[1] : 0.0;
      } else if (keyword == "translateX" && count == 1) {
        m.e = numbers[0];
      } else if (keyword == "translateY" && count == 1) {
        m.f = numbers[0];
      } else if (keyword == "scale" && (count == 1 || count == 2)) {
        m.a = numbers[0];
        m.d = count == 2 ? numbers[1] : numbers[0];
      } else if (keyword == "scaleX" && count == 1) {
        m.a = numbers[0];
      } else if (keyword == "scaleY" && count == 1) {
        m.d = numbers[0];
      } else if (keyword == "rotate" && (count == 1 || count == 3)) {
        const double r = numbers[0] * DegreesToRadians;
        m.a = m.d = std::cos(r);
        m.b = std::sin(r);
        m.c = -m.b;
        if (count == 3) {
          // About a centre: move it to the origin, turn, move it back.
          const double cx = numbers[1], cy = numbers[2];
          m.e = cx - m.a * cx - m.c * cy;
          m.f = cy - m.b * cx - m.d * cy;
        }
      } else if (keyword == "skewX" && count == 1) {
        m.c = std::tan(numbers[0] * DegreesToRadians);
      } else if (keyword == "skewY" && count == 1) {
        m.b = std::tan(numbers[0] * DegreesToRadians);
      } else {
        usable = false;
      }
    }
    // An item that takes the map past every number (a scale of 1e38 upon another) is refused like
    // one not understood: the map so far stays.
    if (usable) {
      const SvgTransform next = transform.After(m);
      usable = std::isfinite(next.a + next.b + next.c + next.d + next.e + next.f);
      if (usable) transform = next;
    }
    if (!usable && problem.empty()) {
      problem = std::string(item.substr(0, std::min<std::size_t>(item.size(), 64)));
    }
    // On after the item's closing bracket, or past the word that was no item.
    const std::size_t close = text.find(')');
    text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
  }
  return true;
}

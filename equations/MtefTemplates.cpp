#include "equations/MtefTemplates.h"

#include <array>
#include <vector>

#include "core/RunState.h"
#include "equations/MtefTables.h"

namespace {

// Whether the row applies; a row that picks a package's form marks the package used.
bool Applies(MtefCondition condition, int mtefVersion) {
  switch (condition) {
    case MtefAlways: return true;
    case MtefVersion2: return mtefVersion <= 2;
    case MtefVersion3: return mtefVersion >= 3;
    case MtefWasy:
      if (PackageRefused(PackageWasy)) return false;
      UsePackage(PackageWasy);
      return true;
    case MtefNoWasy: return PackageRefused(PackageWasy);
    case MtefAms:
      if (PackageRefused(PackageAmsMath)) return false;
      UsePackage(PackageAmsMath);
      return true;
    case MtefNoAms: return PackageRefused(PackageAmsMath);
  }
  return false;
}

// The rows of each selector in the order of the table, so that finding a template reads only the
// rows of its own selector.
template <class Row, std::size_t Count>
const std::vector<const Row*>& RowsOf(const Row (&rows)[Count], int selector) {
  static const std::array<std::vector<const Row*>, 256> bySelector = [&rows] {
    std::array<std::vector<const Row*>, 256> table;
    for (const Row& row : rows) table[row.selector].push_back(&row);
    return table;
  }();
  static const std::vector<const Row*> none;
  return selector >= 0 && selector < 256 ? bySelector[static_cast<std::size_t>(selector)] : none;
}

bool Mtef3Template(int selector, int variation, int mtefVersion, std::string& text) {
  for (const MtefTemplateRow* row : RowsOf(MtefTemplateRows, selector)) {
    if (row->variation == variation && Applies(row->condition, mtefVersion)) {
      text = row->text;
      return true;
    }
  }
  return false;
}

bool Mtef5Template(int selector, int variation, std::string& text) {
  for (const Mtef5TemplateRow* row : RowsOf(Mtef5TemplateRows, selector)) {
    if ((variation & row->mask) == row->value) {
      text = row->text;
      return true;
    }
  }
  // Integrals and big operators: the variation says which limits there are and where they stand.
  constexpr int Below = 0x10;
  constexpr int Above = 0x20;
  constexpr int UnderAndOver = 0x40;
  for (const Mtef5SignRow* row : RowsOf(Mtef5SignRows, selector)) {
    if ((variation & row->mask) != row->value) continue;
    text = row->sign;
    if ((variation & (Below | Above)) != 0) text += (variation & UnderAndOver) != 0 ? "\\limits" : "\\nolimits";
    if ((variation & Below) != 0) text += "_{2}";
    if ((variation & Above) != 0) text += "^{3}";
    text += row->after;
    return true;
  }
  return false;
}

}  // namespace

bool MtefTemplate(int selector, int variation, int mtefVersion, std::string& text) {
  return mtefVersion >= FirstMtefVersionOf5 ? Mtef5Template(selector, variation, text)
                                            : Mtef3Template(selector, variation, mtefVersion, text);
}

const char* MtefEmbellTemplate(unsigned number) {
  return number < static_cast<unsigned>(MtefEmbellCount) ? MtefEmbellTemplates[number] : nullptr;
}

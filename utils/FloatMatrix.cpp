/*
 * Keeps a matrix of floats as a table of pointers to separately allocated rows, and does
 * arithmetic, elimination and solving on it. Sizes are given columns first, while storage and
 * elimination go by rows. SetSize makes the storage and Erase frees it; operations that return a
 * matrix answer mismatched sizes, singular systems and failed allocations with an empty one, so
 * callers test Rows(). Inverse goes through Solve, and both Solve and PivotProduct go through
 * ForwardEliminate.
 */
#include "utils/FloatMatrix.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "utils/Alloc.h"
#include "utils/typedfs.h"

namespace {
// Stands in for elements that do not exist. It is shared by all matrices and set to 0 on each such
// access, so a pointer to it must not be kept for storing a value.
float scratchElement;

// Below this a pivot counts as zero and the system as singular.
constexpr float SingularPivot = 1e-12f;

std::size_t RowBytes(int cols) { return static_cast<std::size_t>(cols) * sizeof(float); }
}  // namespace

// Asking for the size already there keeps the contents; any other size discards them and gives
// zeros. Callers that need zeros therefore start from an empty matrix. A size of 0 in either
// direction succeeds and leaves the matrix empty, while a negative size or a failed allocation
// leaves it empty and returns false.
bool FloatMatrix::SetSize(int cols, int rows) {
  if (row_ != nullptr && cols == cols_ && rows == rows_) return true;
  Erase();
  if (cols < 0 || rows < 0) return false;
  if (cols == 0 || rows == 0) return true;
  row_ = static_cast<float**>(AllocBytes(static_cast<std::size_t>(rows) * sizeof(float*)));
  if (row_ == nullptr) return false;
  // Erase walks the whole table when a row cannot be allocated, so the entries not yet filled must
  // be null rather than whatever the memory held.
  std::memset(row_, 0, static_cast<std::size_t>(rows) * sizeof(float*));
  // The size is set first so that Erase frees whatever rows exist when one allocation fails.
  rows_ = rows;
  cols_ = cols;
  for (int i = rows - 1; i >= 0; --i) {
    row_[i] = static_cast<float*>(AllocBytes(RowBytes(cols)));
    if (row_[i] == nullptr) {
      Erase();
      return false;
    }
    std::memset(row_[i], 0, RowBytes(cols));
  }
  return true;
}

void FloatMatrix::Erase() {
  if (row_ != nullptr) {
    for (int i = 0; i < rows_; ++i) FreeBytes(row_[i]);
    FreeBytes(row_);
  }
  row_ = nullptr;
  rows_ = cols_ = 0;
}

// Takes the table over without freeing the present one, so this matrix must be empty when it is
// called.
void FloatMatrix::Adopt(FloatMatrix& other) noexcept {
  rows_ = other.rows_;
  cols_ = other.cols_;
  row_ = other.row_;
  other.row_ = nullptr;
  other.rows_ = other.cols_ = 0;
}

FloatMatrix::FloatMatrix(int cols, int rows) { SetSize(cols, rows); }

FloatMatrix::FloatMatrix(int cols, int rows, float value) {
  SetSize(cols, rows);
  SetAll(value);
}

FloatMatrix::FloatMatrix(float value) { *this = value; }

// The source is an array of row pointers, each with at least cols values. A null entry leaves its
// row at zero, because SetRow skips it.
FloatMatrix::FloatMatrix(int cols, int rows, const float* const* data) {
  if (data == nullptr || !SetSize(cols, rows)) return;
  for (int i = 0; i < rows_; ++i) SetRow(i, data[i]);
}

FloatMatrix::FloatMatrix(const FloatMatrix& other) { *this = other; }

FloatMatrix::FloatMatrix(FloatMatrix&& other) noexcept { Adopt(other); }

// When the sizes agree the existing rows are reused and only their values copied. If the storage
// cannot be had this matrix ends up empty, not with its old contents.
FloatMatrix& FloatMatrix::operator=(const FloatMatrix& other) {
  if (this == &other) return *this;
  if (!SetSize(other.cols_, other.rows_) || other.row_ == nullptr) return *this;
  for (int i = 0; i < rows_; ++i) SetRow(i, other.row_[i]);
  return *this;
}

FloatMatrix& FloatMatrix::operator=(FloatMatrix&& other) noexcept {
  if (this != &other) {
    Erase();
    Adopt(other);
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator=(float value) {
  if (SetSize(1, 1)) row_[0][0] = value;
  return *this;
}

// Never returns null: a position outside the matrix yields the scratch element, which reads as 0.
float* FloatMatrix::Element(int col, int row) {
  if (row_ == nullptr || col < 0 || col >= cols_ || row < 0 || row >= rows_ || row_[row] == nullptr) {
    scratchElement = 0.0f;
    return &scratchElement;
  }
  return &row_[row][col];
}

const float* FloatMatrix::Element(int col, int row) const { return const_cast<FloatMatrix*>(this)->Element(col, row); }

float* FloatMatrix::Row(int i) { return (row_ != nullptr && i >= 0 && i < rows_) ? row_[i] : nullptr; }

const float* FloatMatrix::Row(int i) const { return (row_ != nullptr && i >= 0 && i < rows_) ? row_[i] : nullptr; }

void FloatMatrix::SetRow(int i, const float* values) {
  float* target = Row(i);
  if (target != nullptr && values != nullptr) std::memcpy(target, values, RowBytes(cols_));
}

// Exchanges the two pointers and copies no elements, so a row pointer fetched earlier follows its
// values to the new index.
void FloatMatrix::SwapRows(int i, int j) {
  if (Row(i) == nullptr || Row(j) == nullptr) return;
  float* held = row_[i];
  row_[i] = row_[j];
  row_[j] = held;
}

void FloatMatrix::SetAll(float value) {
  for (int i = 0; i < rows_ && row_ != nullptr; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] = value;
  }
}

void FloatMatrix::SetIdentity() {
  for (int i = 0; i < rows_ && row_ != nullptr; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] = i == j ? 1.0f : 0.0f;
  }
}

// A size mismatch empties this matrix instead of leaving a partial sum; ExpSeries relies on this
// to notice a term that has become empty.
FloatMatrix& FloatMatrix::operator+=(const FloatMatrix& other) {
  if (!SameSize(other)) {
    Erase();
    return *this;
  }
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] += other.row_[i][j];
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator-=(const FloatMatrix& other) {
  if (!SameSize(other)) {
    Erase();
    return *this;
  }
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] -= other.row_[i][j];
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator+=(float value) {
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] += value;
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator-=(float value) {
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] -= value;
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator*=(float value) {
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] *= value;
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator/=(float value) {
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) row_[i][j] /= value;
  }
  return *this;
}

// The product is complete in its own storage before it is moved in, so other may be this same
// matrix.
FloatMatrix& FloatMatrix::operator*=(const FloatMatrix& other) { return *this = *this * other; }

// Multiplies by the inverse from the right. A singular divisor has an empty inverse, and the
// product with that is empty too.
FloatMatrix& FloatMatrix::operator/=(const FloatMatrix& other) { return *this = *this * Inverse(other); }

// Compares exactly, with no tolerance, so results of different roundings differ and a matrix
// holding a NaN is not equal even to itself.
bool FloatMatrix::operator==(const FloatMatrix& other) const {
  if (!SameSize(other)) return false;
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) {
      if (row_[i][j] != other.row_[i][j]) return false;
    }
  }
  return true;
}

FloatMatrix operator*(const FloatMatrix& m, float value) {
  FloatMatrix result(m);
  return result *= value;
}

FloatMatrix operator/(const FloatMatrix& m, float value) {
  FloatMatrix result(m);
  return result /= value;
}

// Needs as many columns in a as rows in b: 3 columns by 2 rows times 4 columns by 3 rows gives 4
// columns by 2 rows. The sums start from the zeros that SetSize puts into a new matrix.
FloatMatrix operator*(const FloatMatrix& a, const FloatMatrix& b) {
  FloatMatrix result;
  if (a.Cols() != b.Rows() || !result.SetSize(b.Cols(), a.Rows())) return result;
  for (int i = 0; i < result.Rows(); ++i) {
    float* target = result.Row(i);
    const float* left = a.Row(i);
    for (int j = 0; j < result.Cols(); ++j) {
      for (int k = 0; k < a.Cols(); ++k) target[j] += left[k] * b.Row(k)[j];
    }
  }
  return result;
}

// Puts a and b side by side in one matrix of n + m columns and brings the left part to upper
// triangular form, with each row operation carried through to b. An empty b is allowed and gives m
// = 0. Only the first n columns of a are used. The width is checked in 64 bits because n + m could
// exceed int.
FloatMatrix ForwardEliminate(const FloatMatrix& a, const FloatMatrix& b) {
  int n = a.Rows();
  int m = b.Rows() > 0 ? b.Cols() : 0;
  if (n == 0 || a.Cols() < n || (m > 0 && b.Rows() != n) || static_cast<i64>(n) + m > INT_MAX) return FloatMatrix();
  int width = n + m;
  FloatMatrix eliminated(width, n);
  if (eliminated.Rows() != n) return eliminated;
  for (int i = 0; i < n; ++i) {
    std::memcpy(eliminated.Row(i), a.Row(i), RowBytes(n));
    if (m > 0) std::memcpy(eliminated.Row(i) + n, b.Row(i), RowBytes(m));
  }
  for (int c = 0; c < n; ++c) {
    // Picks the row with the largest absolute value in column c, which keeps the factors at 1 or
    // below in size and limits rounding errors. For rows (2, 1) and (4, 4) the second becomes the
    // pivot row.
    int pivotRow = c;
    float largest = std::fabs(eliminated.Row(c)[c]);
    for (int r = c + 1; r < n; ++r) {
      float size = std::fabs(eliminated.Row(r)[c]);
      if (size > largest) {
        largest = size;
        pivotRow = r;
      }
    }
    if (pivotRow > c) eliminated.SwapRows(c, pivotRow);
    // Fetched after the swap, since a pointer taken before would still refer to the old pivot row.
    const float* pivotLine = eliminated.Row(c);
    float pivot = pivotLine[c];
    if (std::fabs(pivot) <= SingularPivot) return FloatMatrix();
    for (int r = n - 1; r > c; --r) {
      float* line = eliminated.Row(r);
      if (line[c] == 0.0f) continue;
      float factor = line[c] / pivot;
      // Starts at c because the columns to the left are already done. With pivot row (4, 4 | 12)
      // and row (2, 1 | 4) the factor is 0.5 and the row becomes (0, -1 | -2).
      for (int j = c; j < width; ++j) line[j] -= factor * pivotLine[j];
    }
  }
  return eliminated;
}

// Finds x with a * x = b for all columns of b at once, working upwards from the last row.
// Continuing the example, -2 / -1 gives 2 for the second unknown; 12 - 4 * 2 = 4 is left in the
// row above, and 4 / 4 gives 1 for the first.
FloatMatrix Solve(const FloatMatrix& a, const FloatMatrix& b) {
  int n = a.Rows();
  if (n == 0 || a.Cols() != n || b.Rows() != n) return FloatMatrix();
  FloatMatrix eliminated = ForwardEliminate(a, b);
  if (eliminated.Rows() == 0) return eliminated;
  int m = b.Cols();
  for (int i = n - 1; i >= 0; --i) {
    float* line = eliminated.Row(i);
    float pivot = line[i];
    for (int j = n; j < n + m; ++j) line[j] /= pivot;
    for (int r = 0; r < i; ++r) {
      float* above = eliminated.Row(r);
      float factor = above[i];
      // Only the right part is updated. The left part is not cleared, as its entries above the
      // diagonal are each read once, as factor, and not needed afterwards.
      for (int j = n; j < n + m; ++j) above[j] -= factor * line[j];
    }
  }
  FloatMatrix x(m, n);
  for (int i = 0; i < x.Rows(); ++i) x.SetRow(i, eliminated.Row(i) + n);
  return x;
}

// Solves against the identity, so column j of the result is the solution for the j-th unit vector.
// A matrix that is not square or counts as singular gives an empty result.
FloatMatrix Inverse(const FloatMatrix& a) {
  int n = a.Rows();
  if (n == 0 || a.Cols() != n) return FloatMatrix();
  FloatMatrix identity(n, n);
  identity.SetIdentity();
  return Solve(a, identity);
}

// Multiplies the diagonal left by elimination, with the rows in the order that pivoting gave them:
// rows (0, 1) and (1, 0) give 1. An empty, non-square or singular matrix gives 0.
float FloatMatrix::PivotProduct(const FloatMatrix& a) {
  int n = a.Rows();
  if (n == 0 || a.Cols() != n) return 0.0f;
  FloatMatrix eliminated = ForwardEliminate(a, FloatMatrix());
  if (eliminated.Rows() == 0) return 0.0f;
  float product = 1.0f;
  for (int i = 0; i < n; ++i) product *= eliminated.Row(i)[i];
  return product;
}

// Sums the first n terms of I + a + a^2/2! + ..., though never fewer than two. Each term comes
// from the one before by multiplying with a and dividing by k, so no factorial is formed. For the
// 1 by 1 matrix 1 and n = 3 the sum is 1 + 1 + 0.5 = 2.5.
FloatMatrix ExpSeries(const FloatMatrix& a, int n) {
  int size = a.Rows();
  if (size == 0 || a.Cols() != size) return FloatMatrix();
  FloatMatrix sum(size, size);
  sum.SetIdentity();
  FloatMatrix term(a);
  // k runs from 2 to n with at least one round; written so that k never passes n (n may be INT_MAX).
  for (int k = 2;; ++k) {
    sum += term;  // out of memory somewhere has made term empty, and now sum
    if (k >= n || sum.Rows() == 0) break;
    term = term * a * (1.0f / static_cast<float>(k));
  }
  return sum;
}

// Checks the structure, not the values, and leaves the matrix usable or empty. The sizes are
// tested before the rows because the loop and Erase both depend on rows_. One missing row costs
// the whole matrix, as the other functions assume that each row exists.
UnitErrorCode FloatMatrix::Validate() {
  if (row_ == nullptr) {
    UnitErrorCode result = (rows_ != 0 || cols_ != 0) ? MakeUnitError(UnitMatrix, 2) : 0;
    rows_ = cols_ = 0;
    return result;
  }
  if (rows_ <= 0 || cols_ <= 0) {
    // The table's size is unknown, so it is let go rather than freed.
    row_ = nullptr;
    rows_ = cols_ = 0;
    return MakeUnitError(UnitMatrix, 4);
  }
  for (int i = 0; i < rows_; ++i) {
    if (row_[i] == nullptr) {
      Erase();
      return MakeUnitError(UnitMatrix, 3);
    }
  }
  return 0;
}

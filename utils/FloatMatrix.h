#pragma once
// A dense matrix of single-precision floats, with Gaussian elimination (partial pivoting) for
// solving linear systems, inversion and matrix division. The image code keeps affine transforms as
// 3 x 3 matrices and multiplies point lists, one point per row, by them.
//
// Sizes are always given as (columns, rows) and elements addressed as (column, row). Every row is a
// separate zero-filled block, so rows can be swapped by exchanging pointers. The empty matrix is
// 0 x 0 without row table; it is also what an operation gives when memory runs out, when sizes do
// not match, or when a system is singular. Negative sizes count as the empty matrix.
#include "utils/UnitError.h"

class FloatMatrix {
 public:
  FloatMatrix() noexcept = default;
  FloatMatrix(int cols, int rows);
  FloatMatrix(int cols, int rows, float value);
  explicit FloatMatrix(float value);
  // A copy of rows arrays of cols floats; a null table gives the empty matrix, a null row a zero row.
  FloatMatrix(int cols, int rows, const float* const* data);
  FloatMatrix(const FloatMatrix& other);
  FloatMatrix(FloatMatrix&& other) noexcept;
  ~FloatMatrix() { Erase(); }

  FloatMatrix& operator=(const FloatMatrix& other);
  FloatMatrix& operator=(FloatMatrix&& other) noexcept;
  // The matrix becomes 1 x 1 holding value.
  FloatMatrix& operator=(float value);

  // Keeps the elements when the size is already that one; otherwise the matrix is rebuilt zeroed
  // (empty for a size with a 0). False when the size was refused or memory ran out: the matrix is
  // then empty.
  bool SetSize(int cols, int rows);
  void Erase();

  // Out-of-range indices give a shared scratch float, zeroed at each such call, so a stray write
  // lands outside every matrix.
  float* Element(int col, int row);
  const float* Element(int col, int row) const;
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Null when i is not a row.
  float* Row(int i);
  const float* Row(int i) const;
  // Copies Cols() floats into row i; nothing when i is not a row.
  void SetRow(int i, const float* values);
  void SwapRows(int i, int j);
  void SetAll(float value);
  void Zero() { SetAll(0.0f); }
  // 1 where the row index equals the column index, 0 elsewhere, whatever the shape.
  void SetIdentity();

  // Element-wise; a size mismatch empties this matrix.
  FloatMatrix& operator+=(const FloatMatrix& other);
  FloatMatrix& operator-=(const FloatMatrix& other);
  FloatMatrix& operator+=(float value);
  FloatMatrix& operator-=(float value);
  FloatMatrix& operator*=(float value);
  FloatMatrix& operator/=(float value);
  // This matrix times other, or times the inverse of other.
  FloatMatrix& operator*=(const FloatMatrix& other);
  FloatMatrix& operator/=(const FloatMatrix& other);
  bool operator==(const FloatMatrix& other) const;

  // The product of the pivots of ForwardEliminate(a, empty): the determinant up to the sign of the
  // row exchanges. 0 when a is not square, is empty, or is singular.
  static float PivotProduct(const FloatMatrix& a);

  UnitErrorCode Validate();

 private:
  friend struct FloatMatrixInternals;  // lets the tests damage a matrix to exercise Validate

  void Adopt(FloatMatrix& other) noexcept;
  bool SameSize(const FloatMatrix& other) const { return rows_ == other.rows_ && cols_ == other.cols_; }

  int rows_ = 0;
  int cols_ = 0;
  float** row_ = nullptr;
};

FloatMatrix operator*(const FloatMatrix& m, float value);
FloatMatrix operator/(const FloatMatrix& m, float value);
// A x B: A's rows, B's columns; empty when A's column count differs from B's row count.
FloatMatrix operator*(const FloatMatrix& a, const FloatMatrix& b);

// The n x n part of A (n = A's row count) with the n rows of B (which may be empty) beside it,
// brought to upper triangular form by Gaussian elimination with partial pivoting. Empty when the
// shapes do not fit or A is singular.
FloatMatrix ForwardEliminate(const FloatMatrix& a, const FloatMatrix& b);
// X with A X = B, for a square A with as many columns as B has rows.
FloatMatrix Solve(const FloatMatrix& a, const FloatMatrix& b);
FloatMatrix Inverse(const FloatMatrix& a);
// I + A + A^2/2! + ... + A^(n-1)/(n-1)!, at least I + A; empty unless A is square and not empty.
FloatMatrix ExpSeries(const FloatMatrix& a, int n);

/*
 * Checks FloatMatrix from construction and element access through arithmetic to elimination,
 * solving, inversion and the exponential series. Make and Read turn matrices into nested vectors
 * and back, so that expected values stand row by row, while the class itself takes columns before
 * rows in its constructor and in Element. Failure shows up the same way throughout: a bad size, a
 * mismatched operand, a singular matrix or a lack of memory gives the 0 x 0 matrix, which IsEmpty
 * recognises. FloatMatrixInternals breaks the private fields for the Validate test, which then has
 * to free by hand whatever the matrix has lost track of.
 */
#include "utils/FloatMatrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "utils/Alloc.h"

// Damages a matrix's fields the way a stray write would, so that Validate has something to repair.
struct FloatMatrixInternals {
  static void SetRows(FloatMatrix& m, int rows) { m.rows_ = rows; }
  static void SetCols(FloatMatrix& m, int cols) { m.cols_ = cols; }
  // Returned by reference so that a test can save row pointers and also replace them. The table
  // and each row are separate allocations.
  static float**& Table(FloatMatrix& m) { return m.row_; }
};

namespace {

using Rows = std::vector<std::vector<float>>;

// A matrix written row by row, as it reads on paper.
FloatMatrix Make(const Rows& rows) {
  // The first row sets the width. SetRow is given no length, so a shorter row further down would
  // be read past its end.
  int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  FloatMatrix m(cols, static_cast<int>(rows.size()));
  for (int i = 0; i < m.Rows(); ++i) m.SetRow(i, rows[static_cast<std::size_t>(i)].data());
  return m;
}

// An empty matrix yields no rows, so comparing the result checks the shape along with the values.
// The comparison is exact, which suits whole numbers and binary fractions; results that may be
// rounded go through ExpectNear.
Rows Read(const FloatMatrix& m) {
  Rows rows;
  for (int i = 0; i < m.Rows(); ++i) rows.emplace_back(m.Row(i), m.Row(i) + m.Cols());
  return rows;
}

void ExpectNear(const FloatMatrix& got, const Rows& want, float tolerance, const char* what) {
  // The size checks are ASSERTs because the loops index want by the size of the matrix. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(got.Rows(), static_cast<int>(want.size())) << what;
  for (int i = 0; i < got.Rows(); ++i) {
    ASSERT_EQ(got.Cols(), static_cast<int>(want[static_cast<std::size_t>(i)].size())) << what;
    for (int j = 0; j < got.Cols(); ++j) {
      // Element takes the column first, while want is indexed by row first.
      EXPECT_NEAR(*got.Element(j, i), want[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], tolerance)
          << what << " at column " << j << ", row " << i;
    }
  }
}

// Both sizes must be 0: a matrix asked for as 0 x 3 is expected to collapse completely, not to
// keep its 3 rows.
bool IsEmpty(const FloatMatrix& m) { return m.Rows() == 0 && m.Cols() == 0 && m.Row(0) == nullptr; }

TEST(FloatMatrixTest, SizesAreColumnsThenRows) {
  struct Case {
    int cols;
    int rows;
    int wantCols;
    int wantRows;
  } cases[] = {
      {3, 2, 3, 2}, {1, 1, 1, 1}, {0, 3, 0, 0}, {3, 0, 0, 0}, {-1, 3, 0, 0}, {3, -1, 0, 0}, {INT_MIN, INT_MIN, 0, 0},
  };
  // One size of zero or less makes both sizes zero. The sign of their product could not decide
  // this, since two negative sizes multiply to a positive number.
  for (const Case& c : cases) {
    FloatMatrix m(c.cols, c.rows);
    EXPECT_EQ(m.Cols(), c.wantCols) << c.cols << " x " << c.rows;
    EXPECT_EQ(m.Rows(), c.wantRows) << c.cols << " x " << c.rows;
    for (int i = 0; i < m.Rows(); ++i) {
      for (int j = 0; j < m.Cols(); ++j) EXPECT_EQ(*m.Element(j, i), 0.0f);
    }
  }
  EXPECT_EQ(Read(FloatMatrix(2, 2, 7.5f)), (Rows{{7.5f, 7.5f}, {7.5f, 7.5f}}));
  EXPECT_EQ(Read(FloatMatrix(2.5f)), (Rows{{2.5f}}));
  EXPECT_TRUE(IsEmpty(FloatMatrix(-2, 2, 1.0f)));
}

TEST(FloatMatrixTest, FromRowTable) {
  float first[] = {1, 2, 3};
  float second[] = {4, 5, 6};
  float* table[] = {first, second};
  EXPECT_EQ(Read(FloatMatrix(3, 2, table)), (Rows{{1, 2, 3}, {4, 5, 6}}));
  // A size smaller than the table takes its upper left corner, here two columns of the first row.
  EXPECT_EQ(Read(FloatMatrix(2, 1, table)), (Rows{{1, 2}}));
  float* withHole[] = {first, nullptr};
  EXPECT_EQ(Read(FloatMatrix(3, 2, withHole)), (Rows{{1, 2, 3}, {0, 0, 0}})) << "a missing row reads as zeros";
  EXPECT_TRUE(IsEmpty(FloatMatrix(3, 2, static_cast<float**>(nullptr))));
  first[0] = 99;
  EXPECT_EQ(*FloatMatrix(3, 2, table).Element(0, 0), 99.0f);
}

TEST(FloatMatrixTest, OutOfRangeElementsGoToTheScratchFloat) {
  FloatMatrix m(3, 3, 1.0f);
  struct Case {
    int col;
    int row;
  } cases[] = {{3, 0}, {0, 3}, {-1, 0}, {0, -1}, {INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    // The scratch float has to be zeroed on each access out of range, or the 42 stored in one
    // round would be read back in the next. A value written through such a pointer therefore does
    // not last.
    float* scratch = m.Element(c.col, c.row);
    EXPECT_EQ(*scratch, 0.0f) << c.col << ", " << c.row;
    *scratch = 42.0f;
    EXPECT_EQ(Read(m), (Rows{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}})) << c.col << ", " << c.row;
  }
  EXPECT_EQ(m.Element(3, 0), FloatMatrix().Element(0, 0)) << "one scratch float shared by all matrices";
  const FloatMatrix& constant = m;
  EXPECT_EQ(*constant.Element(2, 2), 1.0f);
  EXPECT_EQ(*constant.Element(5, 5), 0.0f);
  EXPECT_EQ(m.Row(3), nullptr);
  EXPECT_EQ(m.Row(-1), nullptr);
}

TEST(FloatMatrixTest, SetSizeKeepsOnlyTheSameSize) {
  FloatMatrix m(3, 3, 5.0f);
  EXPECT_TRUE(m.SetSize(3, 3));
  EXPECT_EQ(*m.Element(2, 2), 5.0f) << "same size: elements kept";
  // A different size starts from zeros: nothing is carried over, although the old 3 x 3 elements
  // would fit into the new matrix.
  EXPECT_TRUE(m.SetSize(4, 3));
  EXPECT_EQ(Read(m), (Rows{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
  // Zero is a valid request for the empty matrix and succeeds; the negative size further down ends
  // in the same state but reports failure.
  EXPECT_TRUE(m.SetSize(0, 3));
  EXPECT_TRUE(IsEmpty(m));
  EXPECT_TRUE(m.SetSize(2, 2));
  EXPECT_FALSE(m.SetSize(-2, 2));
  EXPECT_TRUE(IsEmpty(m)) << "a refused size leaves the empty matrix";
}

TEST(FloatMatrixTest, RowOperations) {
  FloatMatrix m = Make({{1, 2}, {3, 4}, {5, 6}});
  m.SwapRows(0, 2);
  EXPECT_EQ(Read(m), (Rows{{5, 6}, {3, 4}, {1, 2}}));
  // A swap that names a missing row does nothing, even though the other row exists.
  m.SwapRows(0, 3);
  m.SwapRows(-1, 0);
  EXPECT_EQ(Read(m), (Rows{{5, 6}, {3, 4}, {1, 2}}));
  float values[] = {8, 9};
  m.SetRow(1, values);
  m.SetRow(3, values);
  m.SetRow(0, nullptr);
  EXPECT_EQ(Read(m), (Rows{{5, 6}, {8, 9}, {1, 2}}));
  m.SetAll(2);
  EXPECT_EQ(Read(m), (Rows{{2, 2}, {2, 2}, {2, 2}}));
  m.Zero();
  EXPECT_EQ(Read(m), (Rows{{0, 0}, {0, 0}, {0, 0}}));

  FloatMatrix wide(3, 2, 7.0f);
  // The ones go down the diagonal as far as the shorter side allows, and the 7s must be cleared
  // everywhere else.
  wide.SetIdentity();
  EXPECT_EQ(Read(wide), (Rows{{1, 0, 0}, {0, 1, 0}}));
  FloatMatrix tall(2, 3, 7.0f);
  tall.SetIdentity();
  EXPECT_EQ(Read(tall), (Rows{{1, 0}, {0, 1}, {0, 0}}));
}

TEST(FloatMatrixTest, CopyMoveAndAssign) {
  FloatMatrix a = Make({{1, 2}, {3, 4}});
  FloatMatrix copy(a);
  *copy.Element(0, 0) = 9;
  EXPECT_EQ(*a.Element(0, 0), 1.0f) << "copies share no rows";
  EXPECT_TRUE(IsEmpty(FloatMatrix(FloatMatrix())));

  FloatMatrix target(5, 5, 1.0f);
  target = a;
  EXPECT_EQ(Read(target), Read(a));
  FloatMatrix& alias = target;
  // Assigning a matrix to itself must not free the rows it is about to copy.
  target = alias;
  EXPECT_EQ(Read(target), Read(a));
  target = FloatMatrix();
  EXPECT_TRUE(IsEmpty(target));
  target = 3.5f;
  EXPECT_EQ(Read(target), (Rows{{3.5f}}));

  // The rows change owner, the 9 written above included. The source has to be reset, or both
  // destructors would free the same rows.
  FloatMatrix moved(std::move(copy));
  EXPECT_EQ(*moved.Element(0, 0), 9.0f);
  EXPECT_TRUE(IsEmpty(copy));  // NOLINT(bugprone-use-after-move): the move must leave it empty
  target = std::move(moved);   // the target's own rows are freed (the leak checker would object)
  EXPECT_EQ(*target.Element(0, 0), 9.0f);
  EXPECT_TRUE(IsEmpty(moved));  // NOLINT(bugprone-use-after-move)
}

TEST(FloatMatrixTest, ElementWiseArithmetic) {
  FloatMatrix m = Make({{1, 2}, {3, 4}});
  m += Make({{10, 20}, {30, 40}});
  EXPECT_EQ(Read(m), (Rows{{11, 22}, {33, 44}}));
  m -= Make({{1, 2}, {3, 4}});
  EXPECT_EQ(Read(m), (Rows{{10, 20}, {30, 40}}));
  // Taken together, 10 becomes (10 + 1 - 2) * 2 / 4 = 4.5 and 40 becomes 39 * 2 / 4 = 19.5. Floats
  // hold these values exactly, so no tolerance is needed.
  m += 1;
  m -= 2;
  m *= 2;
  m /= 4;
  EXPECT_EQ(Read(m), (Rows{{4.5f, 9.5f}, {14.5f, 19.5f}}));
  EXPECT_EQ(Read(Make({{1, 2}}) * 3.0f), (Rows{{3, 6}}));
  EXPECT_EQ(Read(Make({{1, 2}}) / 2.0f), (Rows{{0.5f, 1}}));
  EXPECT_TRUE(IsEmpty(FloatMatrix() * 3.0f));

  struct Case {
    const char* name;
    FloatMatrix other;
  } mismatches[] = {
      {"2 x 2 from 3 x 3", FloatMatrix(2, 2, 1.0f)},
      {"3 x 2 from 3 x 3", FloatMatrix(3, 2, 1.0f)},
      {"2 x 3 from 3 x 3", FloatMatrix(2, 3, 1.0f)},
      {"empty from 3 x 3", FloatMatrix()},
  };
  // A mismatch empties the left operand instead of leaving it unchanged, and one matching
  // dimension is not enough.
  for (const Case& c : mismatches) {
    FloatMatrix minus(3, 3, 1.0f);
    minus -= c.other;
    EXPECT_TRUE(IsEmpty(minus)) << c.name;
    FloatMatrix plus(3, 3, 1.0f);
    plus += c.other;
    EXPECT_TRUE(IsEmpty(plus)) << c.name;
  }
}

TEST(FloatMatrixTest, Equality) {
  FloatMatrix a = Make({{1, 2}, {3, 4}});
  EXPECT_TRUE(a == Make({{1, 2}, {3, 4}}));
  EXPECT_FALSE(a == Make({{1, 2}, {3, 5}}));
  EXPECT_FALSE(Make({{1, 2}}) == Make({{1}, {2}})) << "same elements, other shape";
  EXPECT_TRUE(FloatMatrix() == FloatMatrix());
  EXPECT_FALSE(FloatMatrix(1, 1, NAN) == FloatMatrix(1, 1, NAN)) << "elements compare as floats";
}

TEST(FloatMatrixTest, Product) {
  FloatMatrix a = Make({{1, 2, 3}, {4, 5, 6}});       // 3 columns, 2 rows
  FloatMatrix b = Make({{7, 8}, {9, 10}, {11, 12}});  // 2 columns, 3 rows
  // The left operand's columns must equal the right operand's rows, and the product has the rows
  // of the left and the columns of the right. Its first element is 1 * 7 + 2 * 9 + 3 * 11 = 58.
  EXPECT_EQ(Read(a * b), (Rows{{58, 64}, {139, 154}}));
  EXPECT_EQ(Read(b * a), (Rows{{39, 54, 69}, {49, 68, 87}, {59, 82, 105}}));

  FloatMatrix square(3, 3, 1.0f);
  // With columns given first, this operand has 3 rows and fits the square; FloatMatrix(3, 2) below
  // has only 2 rows and is refused.
  FloatMatrix product = square * FloatMatrix(2, 3, 1.0f);
  EXPECT_EQ(product.Cols(), 2);
  EXPECT_EQ(product.Rows(), 3);
  EXPECT_TRUE(IsEmpty(square * FloatMatrix(3, 2, 1.0f)));
  EXPECT_TRUE(IsEmpty(square * FloatMatrix()));
  EXPECT_TRUE(IsEmpty(FloatMatrix() * square));

  // A point list, one point per row, through an affine transform.
  FloatMatrix points = Make({{1, 1, 1}, {2, 0, 1}});
  // Points are row vectors, so the offset stands in the last row: (1, 1, 1) becomes (1 * 2 + 10, 1
  // * 3 + 20, 1) = (12, 23, 1).
  FloatMatrix shift = Make({{2, 0, 0}, {0, 3, 0}, {10, 20, 1}});
  EXPECT_EQ(Read(points * shift), (Rows{{12, 23, 1}, {14, 20, 1}}));
  points *= shift;
  EXPECT_EQ(Read(points), (Rows{{12, 23, 1}, {14, 20, 1}}));
}

TEST(FloatMatrixTest, DivisionMultipliesByTheInverse) {
  FloatMatrix m = Make({{4, 7}, {2, 6}});
  FloatMatrix quotient = Make({{1, 2}, {3, 4}});
  quotient /= m;
  // [1 2; 3 4] * inverse([4 7; 2 6]) = [1 2; 3 4] * [0.6 -0.7; -0.2 0.4]
  ExpectNear(quotient, {{0.2f, 0.1f}, {1.0f, -0.5f}}, 1e-5f, "quotient");
  FloatMatrix bySingular = Make({{1, 2}, {3, 4}});
  // The second row is twice the first, so no inverse exists and the dividend ends up empty.
  bySingular /= Make({{1, 2}, {2, 4}});
  EXPECT_TRUE(IsEmpty(bySingular));
}

TEST(FloatMatrixTest, ForwardEliminationPivotsOnTheLargestValue) {
  // The zero in the upper left cannot be a pivot, so the rows must be exchanged. An empty second
  // argument means there is no right-hand side to carry along.
  FloatMatrix swapped = ForwardEliminate(Make({{0, 1}, {1, 0}}), FloatMatrix());
  EXPECT_EQ(Read(swapped), (Rows{{1, 0}, {0, 1}}));

  // The 3 is the largest value in the first column, so its row moves up. A third of {3, 4, 6} is
  // then subtracted from {1, 2, 5}, which leaves {0, 2/3, 3}.
  FloatMatrix m = ForwardEliminate(Make({{1, 2}, {3, 4}}), Make({{5}, {6}}));
  ExpectNear(m, {{3, 4, 6}, {0, 2.0f / 3.0f, 3}}, 1e-6f, "augmented");

  FloatMatrix ties = ForwardEliminate(Make({{-2, 1}, {2, 5}}), FloatMatrix());
  EXPECT_EQ(Read(ties)[0], (std::vector<float>{-2, 1})) << "among equal sizes the first row stays";

  // Only the n x n part of A takes part: the surplus column is ignored.
  FloatMatrix wideA = ForwardEliminate(Make({{2, 0, 99}, {0, 3, 99}}), FloatMatrix());
  EXPECT_EQ(Read(wideA), (Rows{{2, 0}, {0, 3}}));

  struct Case {
    const char* name;
    FloatMatrix a;
    FloatMatrix b;
  } failures[] = {
      {"singular", Make({{1, 2}, {2, 4}}), FloatMatrix()},
      {"tiny pivot", Make({{1e-13f, 0}, {0, 1}}), FloatMatrix()},
      {"fewer columns than rows", Make({{1}, {2}}), FloatMatrix()},
      {"B with other rows", Make({{1, 0}, {0, 1}}), Make({{1, 2, 3}})},
      {"empty A", FloatMatrix(), Make({{1}})},
  };
  // The tiny pivot shows that a matrix is refused before it is exactly singular: 1e-13 is not
  // zero, yet it is too small to divide by. In the singular case, half of {2, 4} taken from {1, 2}
  // leaves zero as the second pivot.
  for (const Case& c : failures) EXPECT_TRUE(IsEmpty(ForwardEliminate(c.a, c.b))) << c.name;
}

TEST(FloatMatrixTest, SolveAndInverse) {
  // 2x + y = 5 and x + 3y = 10; the second right-hand side is the first times 2.
  FloatMatrix x = Solve(Make({{2, 1}, {1, 3}}), Make({{5, 10}, {10, 20}}));
  // Each column of B is a system of its own, and its solution stands in the same column of the
  // result. The first gives x = 1 and y = 3, since 2 * 1 + 3 = 5 and 1 + 3 * 3 = 10.
  ExpectNear(x, {{1, 2}, {3, 6}}, 1e-5f, "solution");

  FloatMatrix a = Make({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}});
  FloatMatrix inverse = Inverse(a);
  ExpectNear(inverse, {{0.75f, 0.5f, 0.25f}, {0.5f, 1, 0.5f}, {0.25f, 0.5f, 0.75f}}, 1e-5f, "inverse");
  ExpectNear(a * inverse, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1e-5f, "a times its inverse");

  // An exchange of two rows undoes itself, so this matrix is its own inverse. It also starts with
  // a zero pivot, which makes the inversion swap rows.
  EXPECT_EQ(Read(Inverse(Make({{0, 1}, {1, 0}}))), (Rows{{0, 1}, {1, 0}}));

  struct Case {
    const char* name;
    FloatMatrix got;
  } failures[] = {
      {"inverse with a zero row", Inverse(Make({{1, 2}, {0, 0}}))},
      {"inverse of a non-square", Inverse(FloatMatrix(3, 2, 1.0f))},
      {"inverse of empty", Inverse(FloatMatrix())},
      {"solve with non-square A", Solve(FloatMatrix(3, 2, 1.0f), FloatMatrix(1, 2, 1.0f))},
      {"solve with B of other rows", Solve(Make({{1, 0}, {0, 1}}), FloatMatrix(1, 3, 1.0f))},
      {"solve with empty B", Solve(Make({{1, 0}, {0, 1}}), FloatMatrix())},
      {"solve singular", Solve(Make({{1, 1}, {1, 1}}), Make({{1}, {2}}))},
  };
  for (const Case& c : failures) EXPECT_TRUE(IsEmpty(c.got)) << c.name;
}

// The result is the product of the pivots left by elimination, not the determinant. For {{1, 2},
// {3, 4}} the pivots are 3 and 2/3, giving 2 where the determinant is -2, because the row exchange
// is not counted. A negative pivot keeps its sign, as the 1 x 1 case shows.
TEST(FloatMatrixTest, PivotProduct) {
  struct Case {
    const char* name;
    FloatMatrix a;
    float want;
  } cases[] = {
      {"diagonal", Make({{2, 0}, {0, 3}}), 6},
      {"row exchange loses the sign", Make({{0, 1}, {1, 0}}), 1},
      {"pivoted", Make({{1, 2}, {3, 4}}), 2},
      {"1 x 1", Make({{-4}}), -4},
      {"singular", Make({{1, 2}, {2, 4}}), 0},
      {"not square", FloatMatrix(3, 2, 1.0f), 0},
      {"empty", FloatMatrix(), 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(FloatMatrix::PivotProduct(c.a), c.want, 1e-5f) << c.name;
}

TEST(FloatMatrixTest, ExpSeries) {
  // The second argument counts terms, with the identity as the first: 4 gives 1 + 1 + 1/2 + 1/6 =
  // 8/3. Anything below 2 still gives the first two terms.
  struct Case {
    int n;
    float want;
  } scalar[] = {{-5, 2}, {1, 2}, {2, 2}, {3, 2.5f}, {4, 8.0f / 3.0f}, {30, std::exp(1.0f)}};
  for (const Case& c : scalar) EXPECT_NEAR(*ExpSeries(Make({{1}}), c.n).Element(0, 0), c.want, 1e-6f) << "n = " << c.n;

  // A nilpotent A: every power from A^2 on is zero, so the series is I + A however long.
  EXPECT_EQ(Read(ExpSeries(Make({{0, 1}, {0, 0}}), 10)), (Rows{{1, 1}, {0, 1}}));
  // A rotation generator: exp gives cos and sin.
  float c = std::cos(1.0f);
  float s = std::sin(1.0f);
  ExpectNear(ExpSeries(Make({{0, -1}, {1, 0}}), 25), {{c, -s}, {s, c}}, 1e-6f, "rotation");
  EXPECT_TRUE(IsEmpty(ExpSeries(FloatMatrix(2, 3, 1.0f), 5)));
  EXPECT_TRUE(IsEmpty(ExpSeries(FloatMatrix(), 5)));
}

TEST(FloatMatrixTest, ValidateRepairs) {
  FloatMatrix healthy(2, 2);
  EXPECT_EQ(healthy.Validate(), 0);

  FloatMatrix holed(3, 3, 1.0f);
  // The row pointer is saved before the table loses it. Validate can no longer reach that row, so
  // the test frees it, and only it.
  float* detached = FloatMatrixInternals::Table(holed)[1];
  FloatMatrixInternals::Table(holed)[1] = nullptr;
  EXPECT_EQ(*holed.Element(0, 1), 0.0f) << "a missing row reads as the scratch float";
  EXPECT_EQ(holed.Validate(), 0x403);
  EXPECT_TRUE(IsEmpty(holed));
  FreeBytes(detached);

  FloatMatrix noRows(2, 2);
  // Saved now because the matrix no longer leads to its table once Validate has emptied it.
  float** table = FloatMatrixInternals::Table(noRows);
  FloatMatrixInternals::SetRows(noRows, 0);
  EXPECT_EQ(noRows.Validate(), 0x404);
  EXPECT_TRUE(IsEmpty(noRows));
  // Validate lets the table go without freeing it.
  FreeBytes(table[0]);
  FreeBytes(table[1]);
  // The table goes last, since the row pointers are read from it.
  FreeBytes(table);

  struct Case {
    int rows;
    int cols;
    UnitErrorCode want;
  } tableless[] = {{3, 0, 0x402}, {0, 3, 0x402}, {-1, -1, 0x402}, {0, 0, 0}};
  // Without a table only 0 x 0 is consistent. Any other size, negative ones included, is reported
  // and reset to zero.
  for (const Case& c : tableless) {
    FloatMatrix m;
    FloatMatrixInternals::SetRows(m, c.rows);
    FloatMatrixInternals::SetCols(m, c.cols);
    EXPECT_EQ(m.Validate(), c.want) << c.rows << " x " << c.cols;
    EXPECT_TRUE(IsEmpty(m));
  }
}

// Out of memory, the matrix concerned is empty and nothing leaks.
TEST(FloatMatrixTest, AllocationFailureGivesTheEmptyMatrix) {
  long failuresBefore = AllocationFailureCount();
  // Failing at each position in turn covers every partly built state: at 4, the table and two rows
  // already exist and have to be released again.
  for (int failAt = 1; failAt <= 4; ++failAt) {
    FailAllocationAfter(failAt);  // the table, then each of the three rows
    FloatMatrix m(2, 3, 1.0f);
    EXPECT_TRUE(IsEmpty(m)) << "allocation " << failAt;
  }
  FloatMatrix a = Make({{1, 2}, {3, 4}});
  // The second allocation of the copy is its first row, so the new table is already there when the
  // failure strikes.
  FailAllocationAfter(2);
  EXPECT_TRUE(IsEmpty(FloatMatrix(a)));
  FailAllocationAfter(1);
  EXPECT_TRUE(IsEmpty(a * a));
  FailAllocationAfter(1);
  EXPECT_TRUE(IsEmpty(Inverse(a)));
  FailAllocationAfter(0);
  // Four failures come from the loop and one each from the copy, the product and the inverse. The
  // operand itself must come through all of them unchanged.
  EXPECT_EQ(AllocationFailureCount() - failuresBefore, 7);
  EXPECT_EQ(Read(a), (Rows{{1, 2}, {3, 4}}));
}

}  // namespace

#pragma once
// Result of the containers' consistency checks: 0 when all was well, otherwise
// unit * 256 + kind. The checks repair what they can before they return.

using UnitErrorCode = int;

enum ErrorUnit : int {
  UnitString = 1,
  UnitSet = 2,
  UnitList = 3,
  UnitMatrix = 4,
  UnitStack = 5,
  UnitInterval = 6,
  UnitRaster = 7,
  UnitDoubleList = 8,
};

constexpr UnitErrorCode MakeUnitError(ErrorUnit unit, int kind) { return unit * 256 + kind; }
constexpr ErrorUnit UnitOf(UnitErrorCode code) { return static_cast<ErrorUnit>(code >> 8); }

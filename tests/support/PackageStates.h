#pragma once
// Short names of the package states for the tables of cases.
#include "core/Settings.h"

constexpr PackageState RefusedButNeeded = PackageState::RefusedButNeeded;
constexpr PackageState Refused = PackageState::Refused;
constexpr PackageState WhenNeeded = PackageState::WhenNeeded;
constexpr PackageState Used = PackageState::Used;
constexpr PackageState Placed = PackageState::Placed;

// gtest prints a state by its number, as the package listing's marks stand for them.
inline void PrintTo(PackageState state, std::ostream* out) { *out << static_cast<int>(state); }

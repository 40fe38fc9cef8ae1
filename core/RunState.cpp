/*
 * Keeps a run's one state object, built with the 2.09 attribute table in place of the header's
 * null pointer.
 */
#include "core/RunState.h"

#include "core/AttributeStack.h"

namespace {
RunState FreshRun() {
  RunState run;
  run.AttributeTablePtr = AttributeTable209.data();
  return run;
}

RunState CurrentRun = FreshRun();
}  // namespace

RunState& ThisRun() { return CurrentRun; }
// Assigns in place: references from ThisRun stay valid, but settings adopted earlier revert to
// their defaults until AdoptSettings copies them again.
void StartRun() { CurrentRun = FreshRun(); }

void AdoptSettings() {
  CurrentRun.PackageFlags = Setting().PackageFlags;
  CurrentRun.OutputCodePage = Setting().OutputCodePage;
  CurrentRun.ImageStyle = Setting().ImageStyle;
  CurrentRun.ColumnsFlag = Setting().ColumnsFlag;
  CurrentRun.SafeMode = Setting().SafeMode;
}

const char* const VersionText = VARNELLE_VERSION;
const char* const BuildDate = VARNELLE_BUILD_DATE;

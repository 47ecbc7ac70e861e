#include "base/placeholder.h"
#include "base/region_fatal.h"
#include "input/kread.h"
#include "sediment/bed_concentration.h"
#include "state/globals.h"
#include "surface/groundwater.h"

void ResetGlobals() {
    ArrayBase::ReleaseAllGlobals();
    ResetStatus();
    ClearRegionFatal();
    ForgetUnavailableReports();
    ResetCohesiveNotices();
    GridChangedFlag = 0;
    StoreAllDefaults();
    // The groundwater driver keeps its levels between its calls of one run.
    ResetGroundwaterState();
}

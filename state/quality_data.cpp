/*
 * Defines the global water-quality arrays, each built with ArrayBase::kGlobal.
 */
#include "state/quality_data.h"

Array2<double> Components{ArrayBase::kGlobal};
Array2<double> ComponentsOld{ArrayBase::kGlobal};
Array2<double> ComponentWork{ArrayBase::kGlobal};

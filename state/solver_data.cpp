/*
 * Defines the solver work arrays declared in the header, each built with the kGlobal flag, and the
 * ColumnBlockLimits table, which starts zeroed at namespace scope.
 */
#include "state/solver_data.h"

Array1<double> Cwork{ArrayBase::kGlobal};
Array1<double> CinvCap{ArrayBase::kGlobal};
Array1<double> CtdmaP{ArrayBase::kGlobal};
Array1<double> CtdmaQ{ArrayBase::kGlobal};
Array1<double> BlockCorrLineA{ArrayBase::kGlobal};
Array1<double> BlockCorrLineB{ArrayBase::kGlobal};
Array2<int> Cchildren{ArrayBase::kGlobal};
Array2<double> InvApMulti{ArrayBase::kGlobal};
Array2<double> CfMulti{ArrayBase::kGlobal};
Array2<double> CsourceMulti{ArrayBase::kGlobal};
int ColumnBlockLimits[kColumnBlockLimits];

// Every global of the engine, subsystem by subsystem.
#pragma once

#include "base/arrays.h"
#include "base/status.h"
#include "state/boundary_profiles.h"
#include "state/drivers_data.h"
#include "state/flow_data.h"
#include "state/grid_data.h"
#include "state/inspace_data.h"
#include "state/output_data.h"
#include "state/params_f1.h"
#include "state/params_f100.h"
#include "state/params_f150.h"
#include "state/params_f200.h"
#include "state/params_f250.h"
#include "state/params_f300.h"
#include "state/params_f50.h"
#include "state/params_g.h"
#include "state/params_k.h"
#include "state/params_letters.h"
#include "state/params_q.h"
#include "state/params_w.h"
#include "state/quality_data.h"
#include "state/run_state.h"
#include "state/sediment_data.h"
#include "state/solver_data.h"
#include "state/surface_data.h"
#include "state/timei_data.h"
#include "state/vegdata_data.h"

// Returns every array to "not allocated" and every scalar to its start
// value, so one process can run the engine more than once.
void ResetGlobals();

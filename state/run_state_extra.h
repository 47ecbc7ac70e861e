// Run state that few parts share, kept apart from run_state.h so that a
// change here does not touch every file of the engine. Both are cleared with
// the run state.
#pragma once

// The water that the levels of the last F 36 = 9 update by option (F 323)
// left unbalanced, as a share of the inflow; 0 after any other update.
extern double SurfaceEquationImbalance;

// The largest move of a node in the last free-surface update (m, as it
// moved, after relaxation) and the outer iteration of that update.
extern double SurfaceLevelMove;
extern int SurfaceMoveIteration;

// The simulated time of the `result` that letter R restarted from (s); the
// next unsteady flow run starts there and clears it.
extern double RestartTime;

// Set once the fast driver (F 170) has named the options it has no term
// for: a run whose sediment steps call it again warns once.
extern bool FastDriverWarnedFlag;

// True while the default flow driver runs, the only one that takes the
// pressure-velocity couplings of F 171: its values 2 to 5 solve the pressure
// themselves, and the SIMPLE corrections then leave it as it is. Under the
// other drivers the corrections move the pressure whatever F 171 says.
extern bool CouplingVariantsActive;

// Sets the simulated time at the start of an unsteady flow run: 0, or the
// time of the `result` that letter R restarted from, once (a later flow run
// of the same pass starts at 0 again).
void StartUnsteadyClock();

// A steady run, or a run in time steps that stops once it has converged
// (F 221 1): its steps are its way to a steady state, so its threshold nodes
// are held, its stall is watched, and its last step short of convergence is
// a run that did not converge.
bool SeeksSteadyState();

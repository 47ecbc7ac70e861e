// The diagonals, sources and residuals of the five fields that the fast
// driver solves together: rows 0..4 (U, V, W, k, epsilon) of `InvApMulti`,
// `CsourceMulti` and `CfMulti`. While the pass assembles, a row of
// `InvApMulti` holds a_P; CheckResidualFast expects 1/a_P there.
#pragma once

inline constexpr int kFastRows = 5;

// The eddy viscosities of the k and epsilon passes where they differ from
// the momentum equations' (epsilon's divided by 1.3 under the standard
// model), for the two kernels after it. Call before the momentum viscosity
// is computed: it leaves Ceddyvisc with the last pass's values.
void KeepTurbulenceViscosities();
// Gradient production and dissipation of k and epsilon over the active cells.
void ComputeKEpsilonSourcesFast();
// Wall friction of U, V, W and the wall values of k and epsilon: the wall
// laws of the default driver, equation by equation.
void ComputeWallLawsFast();
// The k and epsilon rows share the momentum coefficients. Where their own
// equations diffuse otherwise (the Prandtl numbers, epsilon's smaller
// viscosity), the difference of the face conductances enters their sources
// with the present values, so that each row converges to its own equation.
void AddOwnTurbulenceDiffusion();
// Pressure force of U, V and W from grid-direction pressure differences.
void ComputePressureGradients();
// Inflow terms of the discharge groups and the group marks of their cells.
void SetInflowBoundaryConditionsFast();
// Residuals of the five rows into MaxResidual[1, 2, 3, 5, 6]; CfMulti keeps
// the field values.
void CheckResidualFast();

// True when every five-row array holds rows 0..4 for all cells.
bool FastArraysReady();

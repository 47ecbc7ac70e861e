// Water-quality component operations used by the drivers.
#pragma once

int WriteCompresFile();
// Reaction, exchange and inflow terms of component Equation - 8, added to
// Cap and Csource of the cells.
void ComputeComponentSources();
// Solves the assembled equation of a component into Cf: the two solves of
// every component step, and in an unsteady step more, until the residual
// left in the cells no longer makes or loses a noticeable part of what they
// store.
void SolveComponentEquation();

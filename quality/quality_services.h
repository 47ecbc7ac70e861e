// Water-quality component operations used by the drivers.
#pragma once

int WriteCompresFile();
// Reaction, exchange and inflow terms of component Equation - 8, added to
// Cap and Csource of the cells.
void ComputeComponentSources();

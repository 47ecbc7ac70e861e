/*
 * Holds the cyclic and inflow-file boundary profiles and zeroes every one of them for a fresh run.
 */
#include "state/boundary_profiles.h"

#include <cstring>
#include <initializer_list>

double CyclicU[kCyclicLevels];
double CyclicK[kCyclicLevels];
double CyclicE[kCyclicLevels];

double InflowFileU[kInflowPoints][kInflowLevels];
double InflowFileV[kInflowPoints][kInflowLevels];
double InflowFileW[kInflowPoints][kInflowLevels];
double InflowFileK[kInflowPoints][kInflowLevels];
double InflowFileE[kInflowPoints][kInflowLevels];

void ResetBoundaryProfiles() {
    for (double* a : {CyclicU, CyclicK, CyclicE}) std::memset(a, 0, sizeof CyclicU);
    // Each table decays to a pointer to its first row, and sizeof InflowFileU spans all 501 by 51
    // entries, so each table is cleared whole.
    for (auto* a : {InflowFileU, InflowFileV, InflowFileW, InflowFileK, InflowFileE}) std::memset(a, 0, sizeof InflowFileU);
}

/*
 * Names the unstruc grid file from the partition number, and lists the arrays of a cell or surface
 * line in the order they stand on the line.
 */
#include "grid/unstruc_format.h"

#include "state/globals.h"

std::string UnstrucFileName(bool forReading) {
    // A read with PartitionRunFlag 1 takes the plain name; otherwise part 3 gives "unstruc.mpi3"
    // and part 0 gives "unstruc".
    const bool partition = MpiPart != 0 && !(forReading && PartitionRunFlag == 1);
    return partition ? "unstruc.mpi" + std::to_string(MpiPart) : "unstruc";
}

std::array<Array1<int>*, kUnstrucCellInts> UnstrucCellLine() {
    return {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8, &Csurfs, &Csurfe,
            &Csurfn,  &Csurfw,  &Csurfb,  &Csurft,  &Ccells,  &Ccelle,  &Ccelln,  &Ccellw,  &Ccellb, &Ccellt};
}

std::array<Array1<int>*, kUnstrucSurfaceInts> UnstrucSurfaceLine() {
    return {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4, &Fcell1, &Fcell2};
}

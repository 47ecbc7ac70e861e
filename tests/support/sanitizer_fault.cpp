// A program that makes one deliberate fault, for the sanitizer build's
// tests: linked as the engine's programs are, it shows the status a
// sanitizer report ends with. `address`: a read past a heap block;
// `undefined`: a signed overflow.
#include <climits>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    volatile int index = 4;
    if (std::strcmp(argv[1], "address") == 0) {
        int* block = new int[4]();
        const int past = block[index];
        delete[] block;
        return past;
    }
    if (std::strcmp(argv[1], "undefined") == 0) {
        volatile int largest = INT_MAX;
        const int over = largest + index;
        return over == 0 ? 3 : 4;
    }
    return 2;
}

#include "app/run_driver.h"

int main() { return RunEngine(); }

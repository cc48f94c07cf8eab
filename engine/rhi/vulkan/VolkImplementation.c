// volk's function definitions, compiled once for the whole program.
#define VOLK_IMPLEMENTATION
#include <volk.h>

#pragma once

// The one way engine code sees Vulkan: volk's function pointers (loaded at run time, never linked) over
// the Khronos headers. Tests may swap any of these pointers for a spy.

#include <volk.h>

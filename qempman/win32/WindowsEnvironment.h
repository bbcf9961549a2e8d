#pragma once
// The process environment as Windows keeps it. The DLL has its own C runtime,
// whose copy of the environment misses what the program sets after start-up.
#include "SimulatorSettings.h"

namespace korvel::sim {

EnvironmentReader WindowsEnvironment();

}  // namespace korvel::sim

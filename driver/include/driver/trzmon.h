#pragma once
// The monitor driver's entry points, for the process that hosts it.
#include "platform/nt/kernel.h"

namespace trzmon {

// Creates the control device "\Device\TrzMon" with its link "\??\TrzMon" and
// attaches a filter device to every port "\??\COM1" to "\??\COM32" that
// exists and is not open elsewhere.
nt::NTSTATUS DriverEntry(nt::DRIVER_OBJECT* DriverObject, const std::string& RegistryPath);

}  // namespace trzmon

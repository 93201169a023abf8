/*
 * Joins an IdentityProbes object to the core identity functions by wrapping its probes in
 * callbacks, so the core decides when a wrapped probe runs.
 */
#include "platform/identity.h"

#include "core/identity.h"

namespace qelv {

std::string ComposePcId(std::string_view guid, std::string_view time, IdentityProbes& probes) {
    return ComposePcId(
        guid, time, [&probes] { return probes.GetCpuId(); },
        [&probes] { return probes.GetDiskId(); }, [&probes] { return probes.GetNetId(); });
}

std::string MachineTypeText(IdentityProbes& probes) {
    // Read up front, while the battery flag is handed over as a callback for MachineType to call.
    const int chassis = probes.GetChassisType();
    return std::to_string(MachineType(chassis, [&probes] { return probes.GetBatteryFlag(); }));
}

std::string DiagnosticsText(std::string_view pcId, IdentityProbes& probes) {
    return DiagnosticsText(
        pcId, [&probes] { return probes.GetPcName(); }, [&probes] { return probes.GetCpuId(); },
        [&probes] { return probes.GetDiskId(); }, [&probes] { return probes.GetNetId(); });
}

}  // namespace qelv

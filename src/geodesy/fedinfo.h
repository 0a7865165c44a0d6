#pragma once
// Clutter height of a land-cover code of the terrain model: the highest of the bits 7 to
// 14 that is set decides it; codes below 128 (no data) count as 15 m.

namespace qaltin::geodesy {

// Metres.
int fedinfo_to_fedmag(int code);

}  // namespace qaltin::geodesy

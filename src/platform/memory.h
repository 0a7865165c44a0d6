#pragma once
// How the process's heap gives memory back to the system.

namespace qaltin::platform {

// From now on the heap keeps up to a few megabytes it has freed instead of handing them
// back to the system at once. A long run that allocates and frees the same buffers over and
// over (every statement of an export opens and closes its sort tables) would
// otherwise make the system hand out and zero the same pages thousands of times. The memory
// kept is bounded, so a run's peak stays as it was. Called once at the start of a program.
void keep_freed_memory();

}  // namespace qaltin::platform

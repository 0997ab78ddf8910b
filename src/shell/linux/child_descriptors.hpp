#pragma once

namespace nimbara {

// Marks every descriptor of the program above the standard three close-on-exec, so that none
// reaches a program started after it unless the starter hands it over on purpose (GLib's spawner
// dup2s such a descriptor, which clears the mark). The web engine starts its processes with every
// descriptor inherited, and libraries open some without the mark (libcurl's internal socket
// pairs, for one), so the host calls this right before each load that may start one. A descriptor
// another thread opens between this call and the start can still go along.
void close_descriptors_on_exec();

}  // namespace nimbara

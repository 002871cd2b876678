// How the process hands memory back. The game's big blocks (decoded pictures, the GL driver's
// textures, decoded sounds) come and go with the scenes; with the C library's defaults they are
// carved out of long-lived heaps whose freed space stays with the process, so its footprint only
// grows from scene to scene.
#pragma once

namespace eng {

// Big blocks from their own mappings (returned to the system when freed), few heaps for the
// worker threads. Once per process, before the first picture; nothing where the C library has no
// such settings.
void tuneAllocator();
// Gives the freed space at the heaps' ends and their free whole pages back to the system (after a
// scene change: the replaced scene's nodes and pictures are gone by then).
void releaseFreedMemory();

}  // namespace eng

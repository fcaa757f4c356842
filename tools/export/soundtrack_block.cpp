// The exporter's own soundtrack_pcm: a zeroed, writable block in .bss (no bytes on disk)
// that soundtrack_made() fills from the composer. Readers (the SDL voice, the clip writer)
// see it through audio/soundtrack.h, as the show sees its embedded copy. Because this
// object file defines the name, the linker never takes the assets library's member that
// embeds the 34.6 MB PCM into the exporter; that member also defines soundtrack_pcm_end,
// so a reader of that name here would fail the link with a duplicate symbol instead of
// bringing the copy back. This file leaves the header out: it declares the bytes const.
#include "tools/export/soundtrack_block.h"

extern "C" {
alignas(16) unsigned char soundtrack_pcm[SOUNDTRACK_BLOCK_BYTES];
}

unsigned char* soundtrack_block() { return soundtrack_pcm; }

// The soundtrack for the exporter's commands that play or write it. The exporter carries
// no copy of it: the composer makes it on first use, byte for byte what the show embeds.
#pragma once

// The soundtrack's SOUNDTRACK_BYTES bytes (also what soundtrack_pcm holds from then on),
// made once per process on the first call. A progress line goes to stderr while it takes
// more than a moment.
const unsigned char* soundtrack_made();

// What the web platform adds to the seam: the WebGL context's loss and restoration.
#pragma once

// The picture's state: drawing; hidden (the page is not shown: a browser may still run
// some animation frames, which draw nothing); lost (nothing can be drawn until the browser
// restores the context); or restored (every GL object is gone: the programs, atlases and
// targets must be made again before the next frame).
enum class WebPicture { drawing, hidden, lost, restored };

WebPicture web_picture();

// The GL objects of the lost context are forgotten (nothing of them is deleted, which a
// restored context refuses) and the picture counts as drawing again.
void web_picture_rebuilt();

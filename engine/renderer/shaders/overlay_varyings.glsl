// What the overlay vertex shader hands to the text and UI fragment shaders.
#ifdef OVERLAY_FRAGMENT_SIDE
#define OVERLAY_VARYING in
#else
#define OVERLAY_VARYING out
#endif
layout(location = 0) OVERLAY_VARYING vec4 vColor;   // rgb and alpha
layout(location = 1) OVERLAY_VARYING vec2 vUv;      // glyph atlas coordinate
layout(location = 2) OVERLAY_VARYING vec2 vLocal;   // corner coordinate 0..1, or the sprite's UV
layout(location = 3) OVERLAY_VARYING vec3 vShape;   // width, height (pixels), radius code or sprite marker
layout(location = 4) OVERLAY_VARYING float vBorder; // frame width in pixels, 0 for a filled shape
